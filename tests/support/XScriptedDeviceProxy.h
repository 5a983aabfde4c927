#pragma once

#include "proxies/XDeviceProxy.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

/**
    A device proxy whose remote commands a test scripts. It records every
    command it runs (number, arguments, thread) and, in one list, the
    references the workers take and release around them, and counts the
    network-timer ticks that reach it. The protected settings of the device
    proxy are open to the test.

    Set the script before the first command and leave it while commands run;
    a test that lets a worker run must wait for it before the proxy goes.
    Header only: the test program links the proxies library.
*/
class XScriptedDeviceProxy : public XDeviceProxy
{
public:
    struct Call
    {
        int command = 0;
        juce::Array<juce::var> arguments;
        juce::Thread::ThreadID thread = {};
        juce::Thread* worker = nullptr;
        int runningCommands = 0;
    };

    explicit XScriptedDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn = std::make_unique<XDeviceID>())
        : XDeviceProxy (std::move (identityToOwn))
    {
        XobjectInitialize();
    }

    /** Runs for every command; answers the command's result. Without one every command succeeds. */
    std::function<bool (const Call&)> onCommand;

    using XDeviceProxy::setHeartbeatGrace;
    using XDeviceProxy::setStepTotal;

    //==============================================================================
    bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3, juce::var a4, juce::var a5,
                                juce::var a6, juce::var a7, juce::var a8) override
    {
        return record (c, { a1, a2, a3, a4, a5, a6, a7, a8 });
    }

    bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3, juce::var a4, juce::var a5,
                                juce::var a6, juce::var a7) override
    {
        return record (c, { a1, a2, a3, a4, a5, a6, a7 });
    }

    bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3, juce::var a4, juce::var a5,
                                juce::var a6) override
    {
        return record (c, { a1, a2, a3, a4, a5, a6 });
    }

    bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3, juce::var a4, juce::var a5) override
    {
        return record (c, { a1, a2, a3, a4, a5 });
    }

    bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3, juce::var a4) override
    {
        return record (c, { a1, a2, a3, a4 });
    }

    bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3) override
    {
        return record (c, { a1, a2, a3 });
    }

    bool XperformRemoteCommand (int c, juce::var a1, juce::var a2) override  { return record (c, { a1, a2 }); }
    bool XperformRemoteCommand (int c, juce::var a1) override                { return record (c, { a1 }); }
    bool XperformRemoteCommand (int c) override                              { return record (c, {}); }

    void XaddProxyReference() override
    {
        addEvent ("add");
        XDeviceProxy::XaddProxyReference();
    }

    void XreleaseProxyReference() override
    {
        addEvent ("release");
        XDeviceProxy::XreleaseProxyReference();
    }

    void XnetworkTimerCallback() override
    {
        ++ticksReceived;
        XDeviceProxy::XnetworkTimerCallback();
    }

    //==============================================================================
    std::vector<Call> getCalls() const
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        return calls;
    }

    /** "add", "run <command>" and "release", in the order they happened. */
    juce::StringArray getEvents() const
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        return events;
    }

    int getNumCommandsRun() const
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        return (int) calls.size();
    }

    std::atomic<int> ticksReceived { 0 };

private:
    bool record (int c, std::initializer_list<juce::var> arguments)
    {
        Call call;
        call.command = c;
        call.arguments.addArray (arguments);
        call.thread = juce::Thread::getCurrentThreadId();
        call.worker = juce::Thread::getCurrentThread();
        call.runningCommands = getNumRunningCommands();

        {
            const std::lock_guard<std::mutex> guard (recordLock);
            calls.push_back (call);
            events.add ("run " + juce::String (c));
        }

        return onCommand == nullptr || onCommand (call);
    }

    void addEvent (const juce::String& event)
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        events.add (event);
    }

    mutable std::mutex recordLock;
    std::vector<Call> calls;
    juce::StringArray events;
};
