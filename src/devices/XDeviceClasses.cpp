#include "devices/XDeviceClasses.h"

#include "devices/X3rdPartyDevice.h"
#include "devices/XGenericDevice.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename DeviceType>
    void registerDevice (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<DeviceType> (static_cast<DiscoveredDevice*> (context));
        });
    }
}

void XregisterDeviceClasses()
{
    registerDevice<XGenericDevice> ("XGenericDevice");
    registerDevice<X3rdPartyDevice> ("X3rdPartyDevice");
}
