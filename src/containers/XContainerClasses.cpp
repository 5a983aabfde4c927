/*
 * Ties class names to creators in XObjectClassRegistry, so that objects can be made at run time
 * without the caller naming the C++ type. The registerClass template makes one creator per type,
 * and XregisterContainerClasses goes through the whole list. Nothing here registers itself during
 * static initialisation, so these creators are missing until that function has run.
 */
#include "containers/XContainerClasses.h"

#include "containers/XCANControllerContainer.h"
#include "containers/XControlPanelCANContainer.h"
#include "containers/XControlPanelMiniContainer.h"
#include "containers/XControlPanelPCContainer.h"
#include "containers/XControlPanelTouchContainer.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XDravikControlPanelContainer.h"
#include "containers/XExpandableControlPanelContainer.h"
#include "containers/XPelmaPanelContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "containers/XProjectWebServerContainer.h"
#include "containers/XSystemComponent.h"
#include "containers/XSystemIO.h"
#include "containers/XSystemLink.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    // ObjectType must be a complete type with a default constructor and convert to XBaseObject
    // through its pointer, or the instantiation does not compile. That is why the headers of the
    // listed classes are included above.
    template <typename ObjectType>
    void registerClass (const char* className)
    {
        // The creator ignores both its arguments, so whoever asks for an object has to fill it in
        // and attach it, as XCANControllerContainer::XcreateSpecificChild does with the name, the
        // bus ID and XaddChild. It captures nothing and so stays usable after registerClass has
        // returned.
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<ObjectType>();
        });
    }
}

void XregisterContainerClasses()
{
    // The type and the text must name the same class, and the compiler does not compare them: a
    // mistyped text still compiles but leaves the intended name without a creator, and a wrong
    // type builds the wrong class. The names are all different, so the order of these calls does
    // not matter.
    registerClass<XControlPanelTouchContainer> ("XControlPanelTouchContainer");
    registerClass<XControlPanelPCContainer> ("XControlPanelPCContainer");
    registerClass<XControlPanelMiniContainer> ("XControlPanelMiniContainer");
    registerClass<XControlPanelWebContainer> ("XControlPanelWebContainer");
    registerClass<XDravikControlPanelContainer> ("XDravikControlPanelContainer");
    // XcreateSpecificChild casts what the factory returns to this class; another type registered
    // here would make the cast null and end in its error log.
    registerClass<XControlPanelCANContainer> ("XControlPanelCANContainer");
    registerClass<XCANControllerContainer> ("XCANControllerContainer");
    registerClass<XExpandableControlPanelContainer> ("XExpandableControlPanelContainer");
    registerClass<XPelmaPanelContainer> ("XPelmaPanelContainer");
    registerClass<XProjectContainer> ("XProjectContainer");
    registerClass<XProjectPresetContainer> ("XProjectPresetContainer");
    registerClass<XProjectPreset> ("XProjectPreset");
    registerClass<XProjectScheduleContainer> ("XProjectScheduleContainer");
    registerClass<XProjectScheduleComponent> ("XProjectScheduleComponent");
    registerClass<XProjectWebServerContainer> ("XProjectWebServerContainer");
    registerClass<XProjectThirdPartyControlContainer> ("XProjectThirdPartyControlContainer");
    registerClass<XProjectThirdPartyControlComponent> ("XProjectThirdPartyControlComponent");

    registerClass<XSystemComponent> ("XSystemComponent");

    // The general IO class is registered beside its special kinds, so it must itself stay
    // constructible and not become abstract.
    registerClass<XSystemIO> ("XSystemIO");
    registerClass<XSystemNetworkAudioIO> ("XSystemNetworkAudioIO");
    registerClass<XSystemNetworkLogicIO> ("XSystemNetworkLogicIO");
    registerClass<XSystemAudioIO> ("XSystemAudioIO");
    registerClass<XSystemLogicIO> ("XSystemLogicIO");
    registerClass<XSystemNetworkControlIO> ("XSystemNetworkControlIO");
    registerClass<XSystemControlIO> ("XSystemControlIO");
    registerClass<XSystemEthernetIO> ("XSystemEthernetIO");
    registerClass<XSystemRS232IO> ("XSystemRS232IO");
    registerClass<XSystemRS485IO> ("XSystemRS485IO");
    registerClass<XSystemPotIO> ("XSystemPotIO");
    registerClass<XSystemDanteConnectionDetailIO> ("XSystemDanteConnectionDetailIO");

    // The link kinds mirror the IO kinds above, name for name: XSystemPotIO has XSystemPotLink,
    // for instance. When a kind is added or renamed, compare both lists.
    registerClass<XSystemLink> ("XSystemLink");
    registerClass<XSystemNetworkAudioLink> ("XSystemNetworkAudioLink");
    registerClass<XSystemNetworkLogicLink> ("XSystemNetworkLogicLink");
    registerClass<XSystemAudioLink> ("XSystemAudioLink");
    registerClass<XSystemLogicLink> ("XSystemLogicLink");
    registerClass<XSystemNetworkControlLink> ("XSystemNetworkControlLink");
    registerClass<XSystemControlLink> ("XSystemControlLink");
    registerClass<XSystemEthernetLink> ("XSystemEthernetLink");
    registerClass<XSystemRS232Link> ("XSystemRS232Link");
    registerClass<XSystemRS485Link> ("XSystemRS485Link");
    registerClass<XSystemPotLink> ("XSystemPotLink");
    registerClass<XSystemDanteConnectionDetailLink> ("XSystemDanteConnectionDetailLink");
}
