#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class XDSPParameterID;

/**
    One DSP parameter proxy as panel controls and control-logic IO modules
    use it: the live value of one parameter of one device. The proxies
    library implements it (its DSP proxy classes); this library declares it
    so that the model side can hold and drive proxies without linking them.

    A proxy is shared by every object bound to its parameter and counts its
    users; whoever stops using it lowers the count and, at 0, raises the
    manager's purge request. Change messages (online, value-ready and value
    changes) are broadcast through the framework's change broadcaster, so
    listeners hear them on the message thread even though worker threads
    update the proxy. The value is guarded by the proxy's own lock: read it
    with copyValue, never by reference. Action listeners are added and
    removed under the proxy's action-listener lock.

    Writes never block on the network: the proxy sends on its own workers
    and replaces a value still waiting to be written. A write that must be
    reported on the device's word (a preset recalled from a panel) carries
    an answer, which the proxy gives once the device confirmed the value or
    the write failed.
*/
class DSPParameterProxy : public juce::ChangeBroadcaster
{
public:
    /** Network delays a proxy keeps; any other is replaced by noNetworkDelay. */
    static constexpr int minimumNetworkDelay = 100;
    static constexpr int maximumNetworkDelay = 2000;
    static constexpr int noNetworkDelay = -1;

    ~DSPParameterProxy() override = default;

    /** Set while the device answers. */
    virtual bool isOnline() const = 0;

    /** Set once a value was read or received since the proxy went online. */
    virtual bool isValueReady() const = 0;

    /** A copy of the value, taken under the proxy's value lock: the one a
        control last wrote, even before the device took it. */
    virtual juce::var copyValue() const = 0;

    /** The value the device last reported or confirmed; void while none is known. */
    virtual juce::var copyConfirmedValue() const = 0;

    /** The identifier the proxy stands for; null when it has none. */
    virtual XDSPParameterID* getParameterID() const = 0;

    /** Writes the value when it differs from the proxy's own or force is set. */
    virtual void XupdateNetwork (const juce::var& newValue, bool force) = 0;

    /** What the device made of one write: given once, on any thread, true
        once the device confirmed the value, false when the write failed or
        the value was never sent. A write whose value a newer one replaced
        before it was sent is answered as the newer write is. */
    using WriteAnswer = std::function<void (bool confirmed)>;

    /** Writes the value whether it changed or not, and gives the answer what
        the device made of it. */
    virtual void writeAnswered (const juce::var& newValue, WriteAnswer answer) = 0;

    /** Keeps the network delay when it lies in 100..2000 (else -1), then
        writes as XupdateNetwork. */
    void XupdateNetworkWithDelay (const juce::var& newValue, bool force, int networkDelay)
    {
        setNetworkDelay (keptNetworkDelay (networkDelay));
        XupdateNetwork (newValue, force);
    }

    /** The delay a proxy keeps for a requested one. */
    static int keptNetworkDelay (int requested) noexcept
    {
        return requested >= minimumNetworkDelay && requested <= maximumNetworkDelay ? requested : noNetworkDelay;
    }

    /** Asks the device for the value; the answer arrives as a change. */
    virtual void XreadProxyDSPValueFromNetwork() = 0;

    /** Whether the proxy can subscribe its device to pushed values (own-device
        proxies can); XsetSubscription does nothing on the others. */
    virtual bool isSubscribable() const = 0;

    /** Counts a subscriber in (true) or out (false); the device is subscribed
        on the first and unsubscribed on the last. */
    virtual void XsetSubscription (bool subscribe) = 0;

    /** The users' count: bound controls and blocks, and the proxy's own
        running work, which counts itself on other threads. */
    virtual int getUsageCount() const = 0;

    /** Counts one user in, or out, as one step with the proxy's own counting;
        releasing answers how many users remain (never below 0). Any thread. */
    virtual void addUser() = 0;
    virtual int releaseUser() = 0;

    /** Adds or removes an action listener under the action-listener lock. */
    virtual void addActionListenerLocked (juce::ActionListener* listener) = 0;
    virtual void removeActionListenerLocked (juce::ActionListener* listener) = 0;

protected:
    /** Stores the delay the next writes wait before sending. */
    virtual void setNetworkDelay (int delay) = 0;
};

//==============================================================================
/**
    Where DSP parameter proxies come from: the proxies library registers its
    manager here when it is made; until then nothing can be obtained and
    callers take their "Cannot obtain DSP Proxy" path. Message thread only.
*/
class DSPProxyManagerRole
{
public:
    virtual ~DSPProxyManagerRole() = default;

    /** The proxy of the parameter in the device of that 64-bit key, created
        on first use; null when none can be made. The manager owns it. */
    virtual DSPParameterProxy* XobtainDSPProxy (juce::uint64 deviceKey, XDSPParameterID& identifier) = 0;

    /** Asks the manager to delete, on its own timer, the proxies nobody uses. */
    virtual void requestPurge() = 0;

    /** Makes the manager the one callers use (null: none) and returns the one
        registered before. The manager must outlive its use. */
    static DSPProxyManagerRole* setInstance (DSPProxyManagerRole* manager) noexcept;

    /** The registered manager, or null. */
    static DSPProxyManagerRole* getInstance() noexcept;
};
