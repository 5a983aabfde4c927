/*
 * Pairs each device class with its name in the object class registry, so that a device can be made
 * where only its class name is known. The template supplies one creator per class; nothing is
 * built until the registry calls it.
 */
#include "devices/XDeviceClasses.h"

#include "devices/X3rdPartyDevice.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "devices/XDanteDevice.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "devices/XGenericDevice.h"
#include "devices/XHalvoranDSPDevice.h"
#include "devices/XHalvoranMiniDevice.h"
#include "devices/XHalvoranPCDevice.h"
#include "devices/XHalvoranSMDevice.h"
#include "devices/XHalvoranTouchDevice.h"
#include "devices/XPelmaDevice.h"
#include "devices/XPlexconDevice.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename DeviceType>
    void registerDevice (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context arrives untyped and static_cast checks nothing, so whoever creates an
            // object by these names must pass a DiscoveredDevice pointer or null.
            return std::make_unique<DeviceType> (static_cast<DiscoveredDevice*> (context));
        });
    }
}

void XregisterDeviceClasses()
{
    // Type and string are paired by hand and the compiler cannot compare them, so each line needs
    // matching text.
    registerDevice<XGenericDevice> ("XGenericDevice");
    registerDevice<XDanteDevice> ("XDanteDevice");
    registerDevice<XDanteConnectionDetailDevice> ("XDanteConnectionDetailDevice");
    registerDevice<X3rdPartyDevice> ("X3rdPartyDevice");
    registerDevice<XDravikControlDevice> ("XDravikControlDevice");
    registerDevice<XDravikDSPDevice> ("XDravikDSPDevice");
    registerDevice<XPelmaDevice> ("XPelmaDevice");
    registerDevice<XHalvoranTouchDevice> ("XHalvoranTouchDevice");
    registerDevice<XHalvoranPCDevice> ("XHalvoranPCDevice");
    registerDevice<XHalvoranMiniDevice> ("XHalvoranMiniDevice");
    registerDevice<XHalvoranDSPDevice> ("XHalvoranDSPDevice");
    registerDevice<XHalvoranSMDevice> ("XHalvoranSMDevice");
    registerDevice<XPlexconDevice> ("XPlexconDevice");
}
