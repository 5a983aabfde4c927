#include "transport/XNetworkThreadCleanupManager.h"

#include "foundation/XLog.h"

namespace
{
    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    XNetworkThreadCleanupManager* instance = nullptr;

    constexpr int stopTimeOutMilliseconds = 10000;
    constexpr int slowStopMilliseconds = 200;

    // Short waits keep every stop far below the time-out at which JUCE kills a thread.
    constexpr int idleWaitMilliseconds = 50;
}

XNetworkThreadCleanupManager* XNetworkThreadCleanupManager::XgetInstance()
{
    // Created under a lock: two threads handing over at once must not make two managers.
    const juce::ScopedLock sl (creationLock());

    if (instance == nullptr)
    {
        instance = new XNetworkThreadCleanupManager();
        instance->startThread();
    }

    return instance;
}

void XNetworkThreadCleanupManager::XshutdownInstance()
{
    static juce::CriticalSection shutdownLock;
    const juce::ScopedLock shuttingDown (shutdownLock);

    XNetworkThreadCleanupManager* manager = nullptr;

    {
        const juce::ScopedLock sl (creationLock());
        manager = instance;
    }

    if (manager == nullptr)
        return;

    // Without the creation lock: a thread being stopped may still hand over others.
    manager->stopThread (stopTimeOutMilliseconds);

    while (auto thread = manager->xtakeFirst())
        xstopAndDelete (std::move (thread));

    {
        const juce::ScopedLock sl (creationLock());
        instance = nullptr;
    }

    delete manager;
}

XNetworkThreadCleanupManager::XNetworkThreadCleanupManager()
    : juce::Thread ("XNetworkCleanupThrad")
{
}

XNetworkThreadCleanupManager::~XNetworkThreadCleanupManager()
{
    stopThread (stopTimeOutMilliseconds);
}

void XNetworkThreadCleanupManager::XaddThread (std::unique_ptr<juce::Thread> thread)
{
    if (thread == nullptr)
        return;

    {
        const juce::ScopedLock sl (queueLock);
        queue.push_back (std::move (thread));
    }

    notify();
}

std::unique_ptr<juce::Thread> XNetworkThreadCleanupManager::xtakeFirst()
{
    const juce::ScopedLock sl (queueLock);

    if (queue.empty())
        return {};

    auto first = std::move (queue.front());
    queue.pop_front();
    return first;
}

void XNetworkThreadCleanupManager::run()
{
    while (! threadShouldExit())
    {
        if (auto thread = xtakeFirst())
            xstopAndDelete (std::move (thread));
        else
            wait (idleWaitMilliseconds);
    }
}

void XNetworkThreadCleanupManager::xstopAndDelete (std::unique_ptr<juce::Thread> thread)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    thread->stopThread (stopTimeOutMilliseconds);
    const auto elapsed = juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started);

    if (elapsed > slowStopMilliseconds)
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XNetworkThreadCleanupManager::run: **** Thread stopped using more than 200ms : "
                                         + juce::String (elapsed));

    thread.reset();
}
