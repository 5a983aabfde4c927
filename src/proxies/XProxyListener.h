#pragma once

class XBaseProxy;

/**
    How a proxy manager announces the device proxies it creates, refreshes and
    removes. The physical-device manager implements it. Managers call it on the
    message thread only, so that a listener may change shared model objects;
    the proxy stays valid for the whole call.
*/
class XProxyListener
{
public:
    virtual ~XProxyListener() = default;

    /** A manager has created and registered a new device proxy. */
    virtual void XproxyAddedHandler (XBaseProxy* proxy) = 0;

    /** A manager is removing a device proxy. */
    virtual void XproxyRemovedHandler (XBaseProxy* proxy) = 0;

    /** An existing device proxy was updated from a new device report. */
    virtual void XproxyUpdatedHandler (XBaseProxy* proxy) = 0;
};
