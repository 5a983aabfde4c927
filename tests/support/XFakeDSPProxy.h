#pragma once

#include "model/DSPProxyRoles.h"
#include "model/XDSPTavrinParameterID.h"

#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

/**
    A DSP parameter proxy for tests: its state and value are set by the test,
    from any thread (a worker thread stands for the proxies' workers), and
    each change is broadcast as the real proxies do, as an asynchronous change
    message. It records what the model side asks of it, and keeps the answers
    of answered writes for the test to give (answerWrites). Header only.
*/
class XFakeDSPProxy final : public DSPParameterProxy
{
public:
    struct Write
    {
        juce::var value;
        bool force = false;
        int networkDelay = 0;
    };

    explicit XFakeDSPProxy (std::unique_ptr<XDSPParameterID> identifierToUse = {})
        : identifier (std::move (identifierToUse)) {}

    /** Any thread: the device's answer state, then a change message. */
    void setState (bool isOnlineNow, bool isReadyNow)
    {
        online = isOnlineNow;
        ready = isReadyNow;
        sendChangeMessage();
    }

    /** Any thread: a value received from the device (the proxy is then
        value-ready), then a change message. */
    void receiveValue (const juce::var& newValue)
    {
        {
            const juce::ScopedLock lock (valueLock);
            value = confirmedValue = newValue;
        }

        ready = true;
        sendChangeMessage();
    }

    bool isOnline() const override          { return online; }
    bool isValueReady() const override      { return ready; }

    juce::var copyValue() const override
    {
        const juce::ScopedLock lock (valueLock);
        return value;
    }

    juce::var copyConfirmedValue() const override
    {
        const juce::ScopedLock lock (valueLock);
        return confirmedValue;
    }

    /** Recorded as a forced write; its answer waits for answerWrites. */
    void writeAnswered (const juce::var& newValue, WriteAnswer answer) override
    {
        {
            const juce::ScopedLock lock (valueLock);
            value = newValue;
        }

        writes.push_back ({ newValue, true, keptDelay });
        answers.push_back (std::move (answer));
    }

    /** Any thread: the device confirms the answered writes so far (its value is then the last
        of them, with a change message) or fails them. */
    void answerWrites (bool confirmed)
    {
        if (confirmed && ! writes.empty())
        {
            const juce::ScopedLock lock (valueLock);
            confirmedValue = writes.back().value;
        }

        auto given = std::move (answers);
        answers.clear();

        if (confirmed)
            sendChangeMessage();

        for (auto& answer : given)
            answer (confirmed);
    }

    XDSPParameterID* getParameterID() const override        { return identifier.get(); }

    void XupdateNetwork (const juce::var& newValue, bool force) override
    {
        writes.push_back ({ newValue, force, keptDelay });
    }

    void XreadProxyDSPValueFromNetwork() override           { ++readRequests; }
    bool isSubscribable() const override                     { return subscribable; }
    void XsetSubscription (bool subscribe) override          { subscriptions.push_back (subscribe); }
    int getUsageCount() const override                       { return usageCount; }
    void addUser() override                                  { ++usageCount; }
    int releaseUser() override                               { usageCount = juce::jmax (0, usageCount - 1); return usageCount; }

    void addActionListenerLocked (juce::ActionListener* listener) override
    {
        const juce::ScopedLock lock (actionLock);
        actionListeners.addIfNotAlreadyThere (listener);
    }

    void removeActionListenerLocked (juce::ActionListener* listener) override
    {
        const juce::ScopedLock lock (actionLock);
        actionListeners.removeFirstMatchingValue (listener);
    }

    int getNumActionListeners() const
    {
        const juce::ScopedLock lock (actionLock);
        return actionListeners.size();
    }

    std::vector<Write> writes;
    std::vector<WriteAnswer> answers;
    std::vector<bool> subscriptions;
    int readRequests = 0;
    bool subscribable = true;

protected:
    void setNetworkDelay (int delay) override               { keptDelay = delay; }

private:
    std::unique_ptr<XDSPParameterID> identifier;
    std::atomic<bool> online { false }, ready { false };
    juce::CriticalSection valueLock, actionLock;
    juce::var value, confirmedValue;
    juce::Array<juce::ActionListener*> actionListeners;
    int usageCount = 0;
    int keptDelay = DSPParameterProxy::noNetworkDelay;

    JUCE_DECLARE_NON_COPYABLE (XFakeDSPProxy)
};

//==============================================================================
/**
    Stands in for the DSP proxy manager while it lives: registers itself on
    construction (putting back the one before when it goes), makes one fake
    proxy per (device key, 32-bit parameter key) on first use and keeps it,
    and refuses every request from a chosen one on. Header only.
*/
class XFakeDSPProxyManager final : public DSPProxyManagerRole
{
public:
    XFakeDSPProxyManager() : previous (DSPProxyManagerRole::setInstance (this)) {}
    ~XFakeDSPProxyManager() override { DSPProxyManagerRole::setInstance (previous); }

    DSPParameterProxy* XobtainDSPProxy (juce::uint64 deviceKey, XDSPParameterID& identifier) override
    {
        if (refuseFrom >= 0 && requests >= refuseFrom)
            return nullptr;

        ++requests;
        const std::pair<juce::uint64, juce::int32> where { deviceKey, identifier.XgetPackedAddress() };
        auto& proxy = proxies[where];

        if (proxy == nullptr)
        {
            std::unique_ptr<XDSPParameterID> copy;

            if (dynamic_cast<XDSPTavrinParameterID*> (&identifier) != nullptr)
            {
                copy = std::make_unique<XDSPTavrinParameterID>();
                copy->XcopyFrom (identifier);
            }

            proxy = std::make_unique<XFakeDSPProxy> (std::move (copy));
        }

        return proxy.get();
    }

    void requestPurge() override                { ++purgeRequests; }

    /** The proxy made for the device and parameter key; null before. */
    XFakeDSPProxy* find (juce::uint64 deviceKey, juce::int32 parameterKey) const
    {
        const auto found = proxies.find ({ deviceKey, parameterKey });
        return found != proxies.end() ? found->second.get() : nullptr;
    }

    int requests = 0;
    int refuseFrom = -1;
    int purgeRequests = 0;

private:
    DSPProxyManagerRole* previous;
    std::map<std::pair<juce::uint64, juce::int32>, std::unique_ptr<XFakeDSPProxy>> proxies;

    JUCE_DECLARE_NON_COPYABLE (XFakeDSPProxyManager)
};
