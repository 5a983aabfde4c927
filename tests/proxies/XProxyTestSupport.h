#pragma once

#include "proxies/XBaseProxy.h"
#include "transport/XNetworkTimerManager.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

/** Helpers shared by the tests of the proxies library. */
namespace XProxyTestSupport
{
    /** Polls the condition every millisecond for up to timeoutMilliseconds. */
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** Listens to nothing; only tells when the network timer passes ticks on. */
    struct TickProbe final : public XNetworkTimerListener
    {
        void XnetworkTimerCallback() override { reached = true; }
        bool reached = false;
    };

    /** The network timer, once its ticks reach listeners (they do once its
        watchdog thread runs). The tests call its tick themselves: nothing
        dispatches the framework timer's messages except a message pump. */
    inline XNetworkTimerManager* startedNetworkTimer()
    {
        auto* timer = XNetworkTimerManager::XgetInstance();

        if (timer == nullptr)
            return nullptr;

        TickProbe probe;
        timer->XaddListener (&probe);

        const bool reached = waitUntil ([&]
        {
            timer->timerCallback();
            return probe.reached;
        });

        timer->XremoveListener (&probe);
        return reached ? timer : nullptr;
    }

    /** Collects a proxy's action messages as the message thread receives them. */
    class ActionRecorder final : public juce::ActionListener
    {
    public:
        explicit ActionRecorder (XBaseProxy& broadcasterToWatch)
            : broadcaster (broadcasterToWatch)
        {
            broadcaster.addActionListener (this);
        }

        ~ActionRecorder() override
        {
            broadcaster.removeActionListener (this);
        }

        /** The messages delivered so far, after delivering those still pending. */
        juce::StringArray deliveredMessages()
        {
            dispatchPendingMessages();
            return messages;
        }

        void actionListenerCallback (const juce::String& message) override
        {
            messages.add (message);
        }

    private:
        XBaseProxy& broadcaster;
        juce::StringArray messages;
    };

    /** Calls the XprocessRemoteCommand overload with count arguments: 10, 11, 12, ... */
    inline bool processWithCount (XBaseProxy& proxy, int mode, int command, int count)
    {
        const juce::var a[] = { 10, 11, 12, 13, 14, 15, 16, 17 };

        switch (count)
        {
            case 0:  return proxy.XprocessRemoteCommand (mode, command);
            case 1:  return proxy.XprocessRemoteCommand (mode, command, a[0]);
            case 2:  return proxy.XprocessRemoteCommand (mode, command, a[0], a[1]);
            case 3:  return proxy.XprocessRemoteCommand (mode, command, a[0], a[1], a[2]);
            case 4:  return proxy.XprocessRemoteCommand (mode, command, a[0], a[1], a[2], a[3]);
            case 5:  return proxy.XprocessRemoteCommand (mode, command, a[0], a[1], a[2], a[3], a[4]);
            case 6:  return proxy.XprocessRemoteCommand (mode, command, a[0], a[1], a[2], a[3], a[4], a[5]);
            case 7:  return proxy.XprocessRemoteCommand (mode, command, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
            case 8:  return proxy.XprocessRemoteCommand (mode, command, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
            default: ADD_FAILURE() << "no overload takes " << count << " arguments"; return false;
        }
    }

    /** Calls the XperformRemoteCommand overload with count arguments, as processWithCount. */
    inline bool performWithCount (XBaseProxy& proxy, int command, int count)
    {
        const juce::var a[] = { 10, 11, 12, 13, 14, 15, 16, 17 };

        switch (count)
        {
            case 0:  return proxy.XperformRemoteCommand (command);
            case 1:  return proxy.XperformRemoteCommand (command, a[0]);
            case 2:  return proxy.XperformRemoteCommand (command, a[0], a[1]);
            case 3:  return proxy.XperformRemoteCommand (command, a[0], a[1], a[2]);
            case 4:  return proxy.XperformRemoteCommand (command, a[0], a[1], a[2], a[3]);
            case 5:  return proxy.XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4]);
            case 6:  return proxy.XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4], a[5]);
            case 7:  return proxy.XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
            case 8:  return proxy.XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
            default: ADD_FAILURE() << "no overload takes " << count << " arguments"; return false;
        }
    }
}
