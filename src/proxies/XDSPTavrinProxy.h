#pragma once

#include "proxies/DeviceProxyManagerBase.h"
#include "proxies/XDSPProxy.h"
#include "transport/LockedListenerList.h"

class XDSPTavrinParameterID;

/**
    Hears when a subscribable parameter's device subscription starts or ends.
    The DSP proxy manager implements it to keep its per-device subscription
    lists. Called on the thread that changed the subscription.
*/
class XDSPTavrinProxyListener
{
public:
    virtual ~XDSPTavrinProxyListener() = default;

    virtual void XDSPSubscriptionStateChangedHandler (juce::uint64 deviceKey, const juce::String& targetPath,
                                                      bool subscribed) = 0;
};

//==============================================================================
/**
    The DSP parameter proxy of a parameter of the maker's own rack and compact
    devices (type identifier 310001): it writes and reads the parameter with
    the family's request (compact DSP write and read; rack "Set"/"Get" for DSP
    parameters, "SetStr"/"GetStr" with the value as text for CTL and DSP_BIN
    parameters) and subscribes rack parameters of module type 1 or 9 for
    pushed values.

    The owning device proxy is found on demand (compact manager first) and
    held until XreleaseDeviceID, which its device proxy manager triggers
    before the device proxy goes; so the identity a request uses stays valid
    for the request. Ownership and threads as XDSPProxy; the send lock
    serialises this proxy's requests.
*/
class XDSPTavrinProxy final : public XDSPProxy
{
public:
    XDSPTavrinProxy();
    ~XDSPTavrinProxy() override;

    /** Copies a device-parameter identifier (others are logged and refused),
        resolves the device and takes the data type from the manager. */
    void XinitializeDSPProxyObject (XDSPParameterID* identifier) override;

    XDeviceID* XobtainDeviceID() override;
    void XreleaseDeviceID() override;

    /** Forgets the device proxy and hands it over, so that the caller can let
        it go after leaving its locks (the last holder deletes it). */
    DeviceProxyManagerBase::ProxyPointer takeDeviceProxy();

    void XobtainDSPWriteCommandString (const juce::var& value, juce::String& text) override;
    void XobtainDSPReadCommandString (juce::String& text) override;

    /** Counts a subscriber in or out; the first subscribes the device to the
        target path, the last unsubscribes it. Only subscribable parameters. */
    void XsetSubscription (bool subscribe) override;
    bool isSubscribable() const override;

    void XaddProxyListener (XDSPTavrinProxyListener* listener);
    void XremoveProxyListener (XDSPTavrinProxyListener* listener);

    /** The rack target path; empty without a device-parameter identifier. */
    juce::String XgetTargetPath() const;
    int XgetDataType() const noexcept                       { return dataType; }
    int getSubscribers() const noexcept                     { return subscribers.load(); }

    /** The identifier as a device parameter, or null. */
    XDSPTavrinParameterID* getTavrinParameterID() const;

    /** Whether the identifier is a rack parameter of module type 1 or 9. */
    static bool isSubscribableParameter (const XDSPParameterID* identifier);

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;

private:
    /** Whether a write may go to the device, and on which of its
        connections (0: as it stands): see DesignHoldingProxy::admitParameterWrite.
        Devices of other kinds always admit it. */
    static bool admitWrite (XDeviceProxy& device, juce::uint64& connection);

    DeviceProxyManagerBase::ProxyPointer obtainDeviceProxy();
    void tellListeners (bool subscribed);

    std::atomic<int> subscribers { 0 };
    int dataType = 0;
    LockedListenerList<XDSPTavrinProxyListener> proxyListeners;
    juce::CriticalSection sendLock, deviceLock;
    DeviceProxyManagerBase::ProxyPointer deviceProxy;
    juce::String targetPath;
    juce::uint64 deviceKey = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPTavrinProxy)
};
