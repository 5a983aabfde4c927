/*
 * Gives the object class registry one creator per network-view tile class. A creator receives an
 * untyped context pointer, recovers the data model from it and returns a new tile built on that
 * model.
 */
#include "gui/views/XNetworkViewClasses.h"

#include "gui/views/XNVDravikControlDeviceGUIComponent.h"
#include "gui/views/XNVDravikDSPDeviceGUIComponent.h"
#include "gui/views/XNVHalvoranDSPDeviceGUIComponent.h"
#include "gui/views/XNVHalvoranPanelDeviceGUIComponents.h"
#include "gui/views/XNVSetupItemDeviceGUIComponents.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    // The tile type is fixed by the template argument, so the creator needs no captures.
    template <typename Tile>
    void registerTile (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // A void pointer keeps no type, so the context must have been an XBaseObject pointer
            // when it was passed in. The dynamic_cast then yields null for an object that is not
            // an XComponent, and the tile's constructor gets that null.
            return std::make_unique<Tile> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        });
    }
}

void XregisterNetworkViewClasses()
{
    registerTile<XNVDeviceGUIComponent> ("XNVDeviceGUIComponent");
    registerTile<XNVHalvoranDeviceGUIComponent> ("XNVHalvoranDeviceGUIComponent");
    registerTile<XNVHalvoranDSPDeviceGUIComponent> ("XNVHalvoranDSPDeviceGUIComponent");
    registerTile<XNVHalvoranMiniDeviceGUIComponent> ("XNVHalvoranMiniDeviceGUIComponent");
    registerTile<XNVHalvoranTouchDeviceGUIComponent> ("XNVHalvoranTouchDeviceGUIComponent");
    registerTile<XNVHalvoranPCDeviceGUIComponent> ("XNVHalvoranPCDeviceGUIComponent");
    registerTile<XNVHalvoranSMDeviceGUIComponent> ("XNVHalvoranSMDeviceGUIComponent");
    registerTile<XNVDanteDeviceGUIComponent> ("XNVDanteDeviceGUIComponent");
    registerTile<XNVDravikDSPDeviceGUIComponent> ("XNVDravikDSPDeviceGUIComponent");
    registerTile<XNVDravikControlDeviceGUIComponent> ("XNVDravikControlDeviceGUIComponent");
    registerTile<XNVIP232DeviceGUIComponent> ("XNVIP232DeviceGUIComponent");
    registerTile<XNVPelmaDeviceGUIComponent> ("XNVPelmaDeviceGUIComponent");
}
