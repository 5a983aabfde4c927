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

    // Without the creation lock: a thread being stopped may still hand over
    // others, and they join this queue while the instance is still the one.
    manager->stopThread (stopTimeOutMilliseconds);

    for (;;)
    {
        std::unique_ptr<juce::Thread> thread;

        {
            const juce::ScopedLock sl (creationLock());
            thread = manager->xtakeFirst();

            if (thread == nullptr)
            {
                // The last look at the queue: from here on nothing is queued here.
                manager->exited = true;
                instance = nullptr;
                break;
            }
        }

        xstopAndDelete (std::move (thread));
    }

    delete manager;
}

void XNetworkThreadCleanupManager::handOver (std::unique_ptr<juce::Thread> thread)
{
    if (thread == nullptr)
        return;

    // One hold of the creation lock spans the look-up and the hand-over, so a
    // shut-down cannot delete the instance in between.
    const juce::ScopedLock sl (creationLock());
    XgetInstance()->XaddThread (std::move (thread));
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
        const juce::ScopedLock sl (creationLock());

        if (! exited)
        {
            {
                const juce::ScopedLock ql (queueLock);
                queue.push_back (std::move (thread));
            }

            notify();
            return;
        }
    }

    // Handed over after the shut-down's last look at the queue: nobody else will stop it.
    xstopAndDelete (std::move (thread));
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
