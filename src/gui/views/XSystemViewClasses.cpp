/*
 * Connects class names to constructors for the system-view blocks and the Dante view's components.
 * Each registration stores a creator in the object class registry; when it runs, it turns its
 * context back into a data model and builds the block on it.
 */
#include "gui/views/XSystemViewClasses.h"

#include "gui/views/XDVDanteDetailGUIComponent.h"
#include "gui/views/XDVDanteIOLabelGUIComponent.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "gui/views/XDanteDeviceGUIComponent.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/views/XDravikDSPDeviceGUIComponent.h"
#include "gui/views/XDravikControlDeviceGUIComponent.h"
#include "gui/views/XHalvoranFamilyBlocks.h"
#include "gui/views/XPlainDeviceGUIComponents.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    // Each block type gets its own instantiation and with it its own creator.
    template <typename BlockType>
    void registerBlock (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The static_cast is valid only if the caller converted an XBaseObject pointer to
            // void; a derived pointer converted directly could be off under multiple inheritance.
            // A null context stays null through both casts.
            return std::make_unique<BlockType> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        });
    }
}

void XregisterSystemViewClasses()
{
    // The compiler does not check the string against the template argument, so renaming a class
    // means changing both.
    registerBlock<XDeviceGUIComponent> ("XDeviceGUIComponent");
    registerBlock<XHalvoranDeviceGUIComponent> ("XHalvoranDeviceGUIComponent");
    registerBlock<XHalvoranDSPDeviceGUIComponent> ("XHalvoranDSPDeviceGUIComponent");
    registerBlock<XHalvoranMiniDeviceGUIComponent> ("XHalvoranMiniDeviceGUIComponent");
    registerBlock<XHalvoranTouchDeviceGUIComponent> ("XHalvoranTouchDeviceGUIComponent");
    registerBlock<XHalvoranPCDeviceGUIComponent> ("XHalvoranPCDeviceGUIComponent");
    registerBlock<XHalvoranSMDeviceGUIComponent> ("XHalvoranSMDeviceGUIComponent");
    registerBlock<XDanteDeviceGUIComponent> ("XDanteDeviceGUIComponent");
    registerBlock<XDravikDSPDeviceGUIComponent> ("XDravikDSPDeviceGUIComponent");
    registerBlock<XDravikControlDeviceGUIComponent> ("XDravikControlDeviceGUIComponent");
    registerBlock<X3rdPartyDeviceGUIComponent> ("X3rdPartyDeviceGUIComponent");
    registerBlock<XIP232DeviceGUIComponent> ("XIP232DeviceGUIComponent");
    registerBlock<XGenericDeviceGUIComponent> ("XGenericDeviceGUIComponent");
    registerBlock<XPelmaDeviceGUIComponent> ("XPelmaDeviceGUIComponent");
    registerBlock<XDVDanteOverviewGUIComponent> ("XDVDanteOverviewGUIComponent");
    registerBlock<XDVDanteDetailGUIComponent> ("XDVDanteDetailGUIComponent");
    registerBlock<XDVDanteHorTransmitterGUIComponent> ("XDVDanteHorTransmitterGUIComponent");
    registerBlock<XDVDanteVerReceiverGUIComponent> ("XDVDanteVerReceiverGUIComponent");
}
