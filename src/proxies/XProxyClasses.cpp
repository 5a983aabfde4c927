/*
 * Fills the class registry with creators, so that proxies and physical devices can be made from a
 * class name given as text. Three templates each build a captureless lambda of the same signature,
 * and they differ in what they do with the untyped context pointer: take it over, borrow it or
 * ignore it. XregisterProxyClasses then pairs each name with a creator for the concrete type.
 * Because the context is a void pointer, the compiler cannot check it, so whoever creates an
 * object must pass what that name's creator expects.
 */
#include "proxies/XProxyClasses.h"

#include "model/XObjectClassRegistry.h"
#include "proxies/XDSP3rdPartyProxy.h"
#include "proxies/XDSPGenericProxy.h"
#include "proxies/XDSPTavrinProxy.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XRackPanelProxies.h"

namespace
{
    /** A device proxy takes over the identity the factory is given as context. */
    template <typename ProxyType>
    XObjectClassRegistry::XCreator makeDeviceProxyCreator()
    {
        // The explicit return type turns the concrete pointer into a base pointer inside the
        // lambda, so the signature stays the same for every ProxyType.
        return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context must point to a heap-allocated XDeviceID and have been converted to
            // void* from exactly that pointer type, as the cast adjusts nothing. Ownership passes
            // here, before the proxy is built, so the caller must not delete the identity
            // afterwards, even if construction throws. A null context reaches the constructor as
            // an empty pointer.
            return std::make_unique<ProxyType> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
        };
    }

    /** A physical device takes the device proxy the factory is given as context (not owned). */
    template <typename DeviceType>
    XObjectClassRegistry::XCreator makePhysicalDeviceCreator()
    {
        return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // No smart pointer is wrapped around the context here: the same proxy stays with its
            // owner. Passing an XDeviceID instead would compile and give undefined behaviour.
            return std::make_unique<DeviceType> (static_cast<XDeviceProxy*> (context));
        };
    }

    // For classes built without arguments. Both parameters are ignored, so a context passed by
    // mistake is neither used nor freed.
    template <typename ProxyType>
    XObjectClassRegistry::XCreator makePlainCreator()
    {
        return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ProxyType>(); };
    }
}

void XregisterProxyClasses()
{
    // Name and template argument are matched by hand: a mismatch still compiles and would yield
    // another class under that name.
    XObjectClassRegistry::XregisterClass ("XDeviceProxy", makeDeviceProxyCreator<XDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XHalvoranDeviceProxy", makeDeviceProxyCreator<XHalvoranDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XHalvoranDSPDeviceProxy", makeDeviceProxyCreator<XHalvoranDSPDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XHalvoranMiniDeviceProxy", makeDeviceProxyCreator<XHalvoranMiniDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XHalvoranTouchDeviceProxy", makeDeviceProxyCreator<XHalvoranTouchDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XHalvoranPCDeviceProxy", makeDeviceProxyCreator<XHalvoranPCDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XHalvoranSMDeviceProxy", makeDeviceProxyCreator<XHalvoranSMDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XDravikControlDeviceProxy", makeDeviceProxyCreator<XDravikControlDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XLumoraDeviceProxy", makeDeviceProxyCreator<XLumoraDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XPelmaDeviceProxy", makeDeviceProxyCreator<XPelmaDeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XIP232DeviceProxy", makeDeviceProxyCreator<XIP232DeviceProxy>());
    XObjectClassRegistry::XregisterClass ("XDravikDSPDeviceProxy", makeDeviceProxyCreator<XDravikDSPDeviceProxy>());
    // These three take no identity: creating "XDSPTavrinProxy" default-constructs it, whereas
    // "XIP232DeviceProxy" above consumes an XDeviceID.
    XObjectClassRegistry::XregisterClass ("XDSPTavrinProxy", makePlainCreator<XDSPTavrinProxy>());
    XObjectClassRegistry::XregisterClass ("XDSP3rdPartyProxy", makePlainCreator<XDSP3rdPartyProxy>());
    XObjectClassRegistry::XregisterClass ("XDSPGenericProxy", makePlainCreator<XDSPGenericProxy>());

    // From here on the context is an existing XDeviceProxy, so the proxy has to be created before
    // its physical device.
    XObjectClassRegistry::XregisterClass ("XPhysicalDevice", makePhysicalDeviceCreator<XPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XHalvoranPhysicalDevice", makePhysicalDeviceCreator<XHalvoranPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XHalvoranDSPPhysicalDevice", makePhysicalDeviceCreator<XHalvoranDSPPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XHalvoranMiniPhysicalDevice", makePhysicalDeviceCreator<XHalvoranMiniPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XHalvoranTouchPhysicalDevice", makePhysicalDeviceCreator<XHalvoranTouchPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XHalvoranPCPhysicalDevice", makePhysicalDeviceCreator<XHalvoranPCPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XHalvoranSMPhysicalDevice", makePhysicalDeviceCreator<XHalvoranSMPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XDantePhysicalDevice", makePhysicalDeviceCreator<XDantePhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XDravikDSPPhysicalDevice", makePhysicalDeviceCreator<XDravikDSPPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XDravikControlPhysicalDevice", makePhysicalDeviceCreator<XDravikControlPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XIP232PhysicalDevice", makePhysicalDeviceCreator<XIP232PhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XLumoraPhysicalDevice", makePhysicalDeviceCreator<XLumoraPhysicalDevice>());
    XObjectClassRegistry::XregisterClass ("XPelmaPhysicalDevice", makePhysicalDeviceCreator<XPelmaPhysicalDevice>());
}
