/*
 * Runs a one-second tick on the message thread and a second thread that checks that ticks still
 * come. The two meet in one atomic countdown: a tick sets it back to 4000, a watchdog step takes
 * 1000 off, and a value below zero posts a timer restart. The creation lock guards making and
 * deleting the instance, and the exited flag, once set, keeps XgetInstance from making another.
 */
#include "transport/XNetworkTimerManager.h"

#include "foundation/XLog.h"

#include <iostream>

namespace
{
    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    XNetworkTimerManager* instance = nullptr;

    // Set when the watchdog ends: the network timer is never created again.
    std::atomic<bool> exited { false };

    // Short waits keep every stop far below the time-out at which JUCE kills a thread.
    constexpr int watchdogSliceMilliseconds = 50;
    constexpr juce::uint32 watchdogStepMilliseconds = 1000;
}

XNetworkTimerManager* XNetworkTimerManager::XgetInstance()
{
    const juce::ScopedLock sl (creationLock());

    if (exited)
        return nullptr;

    if (instance == nullptr)
    {
        instance = new XNetworkTimerManager();
        instance->startTimer (tickPeriodMilliseconds);
        instance->startThread();
        instance->countdown = countdownStartMilliseconds;
    }

    return instance;
}

void XNetworkTimerManager::XshutdownInstance()
{
    const juce::ScopedLock sl (creationLock());

    if (instance == nullptr)
        return;

    instance->exiting = true;
    instance->stopThread (2000);
    exited = true;

    delete instance;
    instance = nullptr;
}

XNetworkTimerManager::XNetworkTimerManager()
    : juce::Thread ("XNetworkTimerThrad")
{
}

XNetworkTimerManager::~XNetworkTimerManager()
{
    stopTimer();
    stopThread (2000);
}

void XNetworkTimerManager::XaddListener (XNetworkTimerListener* listener)
{
    listeners.add (listener);
}

void XNetworkTimerManager::XremoveListener (XNetworkTimerListener* listener)
{
    listeners.remove (listener);
}

void XNetworkTimerManager::timerCallback()
{
    countdown = countdownStartMilliseconds;

    if (exiting)
        return;

    listeners.call ([] (XNetworkTimerListener& listener)
    {
        listener.XnetworkTimerCallback();
    });
}

void XNetworkTimerManager::XwatchdogStep()
{
    countdown -= (int) watchdogStepMilliseconds;

    // Without a tick, four steps bring 4000 down to 0, which is not yet below zero; the fifth
    // gives -1000 and asks for the restart.
    if (countdown < 0 && ! exiting)
        xrestartTimer();
}

void XNetworkTimerManager::xrestartTimer()
{
    static constexpr const char* line = "***** Detected failed timer, need to restart timer";
    XUtility::XlogMessage (XUtility::XlogError, line);
    std::cout << line << std::endl;

    // Counted from the request: while the message thread stays away, the
    // line comes again every five seconds, and the request waits once.
    countdown = countdownStartMilliseconds;
    restart.triggerAsyncUpdate();
}

void XNetworkTimerManager::TimerRestart::handleAsyncUpdate()
{
    // A request can still be waiting when the watchdog ends; restarting then would undo the stop
    // made at the end of run.
    if (manager.exiting)
        return;

    manager.stopTimer();
    manager.startTimer (tickPeriodMilliseconds);
}

void XNetworkTimerManager::run()
{
    // The flag starts out true, so ticks before this point reset the countdown but call no
    // listener.
    exiting = false;
    auto lastStep = juce::Time::getMillisecondCounter();

    while (! threadShouldExit() && ! exiting)
    {
        wait (watchdogSliceMilliseconds);

        if (juce::Time::getMillisecondCounter() - lastStep < watchdogStepMilliseconds)
            continue;

        // Adding a fixed step, not taking the current time, keeps late wake-ups from adding up: a
        // step made at 1030 ms leaves the next due at 2000, not 2030.
        lastStep += watchdogStepMilliseconds;
        XwatchdogStep();
    }

    stopTimer();
    XUtility::XlogMessage (XUtility::XlogInfo, "XNetworkTimerManager::run: exited");
    exiting = true;
    exited = true;
}
