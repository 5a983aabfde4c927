#include "proxies/XProxyClasses.h"

#include "model/XObjectClassRegistry.h"
#include "proxies/XDSP3rdPartyProxy.h"
#include "proxies/XDSPGenericProxy.h"
#include "proxies/XDSPTavrinProxy.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XRackPanelProxies.h"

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

    XObjectClassRegistry::XregisterClass ("XHalvoranDSPDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranDSPDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XHalvoranMiniDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranMiniDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XHalvoranTouchDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranTouchDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XHalvoranPCDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranPCDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XHalvoranSMDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranSMDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XDravikControlDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDravikControlDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XLumoraDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XLumoraDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XPelmaDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XPelmaDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XIP232DeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XIP232DeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    XObjectClassRegistry::XregisterClass ("XDSPTavrinProxy", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDSPTavrinProxy>();
    });

    XObjectClassRegistry::XregisterClass ("XDSP3rdPartyProxy", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDSP3rdPartyProxy>();
    });

    XObjectClassRegistry::XregisterClass ("XDSPGenericProxy", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDSPGenericProxy>();
    });
}
