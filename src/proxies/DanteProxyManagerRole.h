#pragma once

#include <juce_core/juce_core.h>

class XDanteDeviceID;
class XDeviceProxy;
class XProxyListener;

/**
    How the physical-device layer reaches the Dante device proxy manager,
    which belongs to the Dante control library above this one: look-ups by
    device name or 64-bit ID, the added and removed listener lists, the
    removal of an offline proxy and the seeding with saved devices.

    The Dante manager registers itself when it is made and takes itself away
    when it is deleted. Without one registered, callers find nothing and take
    their failure path. Lists and removal are message-thread calls; look-ups
    may come from any thread, and the proxy they give stays valid until the
    manager removes it (on the message thread).
*/
class DanteProxyManagerRole
{
public:
    virtual ~DanteProxyManagerRole() = default;

    /** The proxy of the device name, or null (an empty name finds nothing). */
    virtual XDeviceProxy* XgetDeviceProxyByName (const juce::String& name) const = 0;

    /** The proxy entered under the 64-bit device key, or null. */
    virtual XDeviceProxy* XgetDeviceProxyByID (juce::uint64 id) const = 0;

    /** Null is ignored, as is a listener already listed. */
    virtual void XaddProxyAddedListener (XProxyListener* listener) = 0;
    virtual void XremoveProxyAddedListener (XProxyListener* listener) = 0;
    virtual void XaddProxyRemovedListener (XProxyListener* listener) = 0;
    virtual void XremoveProxyRemovedListener (XProxyListener* listener) = 0;

    /** Removes and deletes the key's proxy when it is offline; false, logged,
        when there is none or it is online. */
    virtual bool XremoveOfflineProxy (juce::uint64 id) = 0;

    /** Makes an announced, offline proxy of a saved Dante device under its key. */
    virtual void XaddKnownDevice (juce::uint64 key, const XDanteDeviceID& saved) = 0;

    /** Makes the manager the one callers use (null: none) and returns the one
        registered before. The manager must outlive its use. */
    static DanteProxyManagerRole* setInstance (DanteProxyManagerRole* manager) noexcept;

    /** The registered manager, or null. */
    static DanteProxyManagerRole* getInstance() noexcept;
};
