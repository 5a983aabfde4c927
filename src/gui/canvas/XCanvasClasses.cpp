#include "gui/canvas/XCanvasClasses.h"

#include "gui/canvas/XGUICTLIO.h"
#include "gui/canvas/XGUICTLLink.h"
#include "gui/canvas/XGUICTLModuleComponent.h"
#include "gui/canvas/XGUIDSPIO.h"
#include "gui/canvas/XGUIDSPIOModuleComponent.h"
#include "gui/canvas/XGUIDSPLink.h"
#include "gui/canvas/XGUIDSPModuleComponent.h"
#include "gui/canvas/XGUIDSPPhysicalIOCardComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUISystemComponent.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailIO.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailLink.h"
#include "gui/canvas/XGUISystemIO.h"
#include "gui/canvas/XGUISystemLink.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename CanvasClass>
    void registerCanvasClass (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<CanvasClass> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        });
    }
}

void XregisterCanvasClasses()
{
    registerCanvasClass<XGUIIO> ("XGUIIO");
    registerCanvasClass<XGUILink> ("XGUILink");
    registerCanvasClass<XGUISystemIO> ("XGUISystemIO");
    registerCanvasClass<XGUISystemAudioIO> ("XGUISystemAudioIO");
    registerCanvasClass<XGUISystemLogicIO> ("XGUISystemLogicIO");
    registerCanvasClass<XGUISystemControlIO> ("XGUISystemControlIO");
    registerCanvasClass<XGUISystemNetworkAudioIO> ("XGUISystemNetworkAudioIO");
    registerCanvasClass<XGUISystemNetworkLogicIO> ("XGUISystemNetworkLogicIO");
    registerCanvasClass<XGUISystemNetworkControlIO> ("XGUISystemNetworkControlIO");
    registerCanvasClass<XGUISystemRS232IO> ("XGUISystemRS232IO");
    registerCanvasClass<XGUISystemRS485IO> ("XGUISystemRS485IO");
    registerCanvasClass<XGUISystemPotIO> ("XGUISystemPotIO");
    registerCanvasClass<XGUISystemEthernetIO> ("XGUISystemEthernetIO");
    registerCanvasClass<XGUISystemLink> ("XGUISystemLink");
    registerCanvasClass<XGUISystemNetworkLink> ("XGUISystemNetworkLink");
    registerCanvasClass<XGUISystemDanteConnectionDetailIO> ("XGUISystemDanteConnectionDetailIO");
    registerCanvasClass<XGUISystemDanteConnectionDetailLink> ("XGUISystemDanteConnectionDetailLink");
    registerCanvasClass<XGUISystemComponent> ("XGUISystemComponent");
    registerCanvasClass<XGUIDSPModuleComponent> ("XGUIDSPModuleComponent");
    registerCanvasClass<XGUIDSPIOModuleComponent> ("XGUIDSPIOModuleComponent");
    registerCanvasClass<XGUIDSPPhysicalIOCardComponent> ("XGUIDSPPhysicalIOCardComponent");
    registerCanvasClass<XGUIDSPIO> ("XGUIDSPIO");
    registerCanvasClass<XGUIDSPLocalAudioIO> ("XGUIDSPLocalAudioIO");
    registerCanvasClass<XGUIDSPLocalLogicIO> ("XGUIDSPLocalLogicIO");
    registerCanvasClass<XGUIDSPLocalControlIO> ("XGUIDSPLocalControlIO");
    registerCanvasClass<XGUIDSPPhysicalAudioIO> ("XGUIDSPPhysicalAudioIO");
    registerCanvasClass<XGUIDSPPhysicalLogicIO> ("XGUIDSPPhysicalLogicIO");
    registerCanvasClass<XGUIDSPPhysicalControlIO> ("XGUIDSPPhysicalControlIO");
    registerCanvasClass<XGUIDSPLink> ("XGUIDSPLink");
    registerCanvasClass<XGUIDSPLocalAudioLink> ("XGUIDSPLocalAudioLink");
    registerCanvasClass<XGUIDSPLocalLogicLink> ("XGUIDSPLocalLogicLink");
    registerCanvasClass<XGUIDSPLocalControlLink> ("XGUIDSPLocalControlLink");
    registerCanvasClass<XGUICTLModuleComponent> ("XGUICTLModuleComponent");
    registerCanvasClass<XGUICTLIOModuleComponent> ("XGUICTLIOModuleComponent");
    registerCanvasClass<XGUICTLFeedbackModuleComponent> ("XGUICTLFeedbackModuleComponent");
    registerCanvasClass<XGUICTLIO> ("XGUICTLIO");
    registerCanvasClass<XGUICTLLogicIO> ("XGUICTLLogicIO");
    registerCanvasClass<XGUICTLNumericIO> ("XGUICTLNumericIO");
    registerCanvasClass<XGUICTLByteStreamIO> ("XGUICTLByteStreamIO");
    registerCanvasClass<XGUICTLLink> ("XGUICTLLink");
    registerCanvasClass<XGUICTLLogicLink> ("XGUICTLLogicLink");
    registerCanvasClass<XGUICTLNumericLink> ("XGUICTLNumericLink");
    registerCanvasClass<XGUICTLByteStreamLink> ("XGUICTLByteStreamLink");
}
