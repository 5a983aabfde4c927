#include "proxies/XProxyClasses.h"

#include "model/XObjectClassRegistry.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XIP232DeviceProxy.h"

void XregisterProxyClasses()
{
    XObjectClassRegistry::XregisterClass ("XDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XHalvoranDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XIP232DeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XIP232DeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });
}
