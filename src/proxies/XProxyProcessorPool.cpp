#include "proxies/XProxyProcessorPool.h"

#include "proxies/ProxyRetirement.h"
#include "transport/XNetworkTimerManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace
{
    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection creation;
        return creation;
    }

    std::atomic<XProxyProcessorPool*> instance { nullptr };

    constexpr int stopTimeOutMilliseconds = 10000;
    constexpr int runningCommandCheckMilliseconds = 10;

    std::unique_ptr<XProxyProcessor> takeAt (std::vector<std::unique_ptr<XProxyProcessor>>& list, size_t index)
    {
        auto processor = std::move (list[index]);
        list.erase (list.begin() + (std::ptrdiff_t) index);
        return processor;
    }
}

XProxyProcessorPool* XProxyProcessorPool::XgetInstance()
{
    if (auto* existing = instance.load())
        return existing;

    XProxyProcessorPool* created = nullptr;

    {
        // Created under a lock: two first uses on different threads must not make two pools.
        const juce::ScopedLock sl (creationLock());

        if (auto* existing = instance.load())
            return existing;

        created = new XProxyProcessorPool();
        instance = created;
    }

    // Outside the creation lock: a tick holds the timer's lock and may itself
    // be asking for the pool.
    created->registerWithTimer();
    return created;
}

void XProxyProcessorPool::XdeleteInstance()
{
    XProxyProcessorPool* pool = nullptr;

    {
        const juce::ScopedLock sl (creationLock());
        pool = instance.exchange (nullptr);
    }

    // Its deletion deletes the proxies let go (the managers go first); without
    // one, when no command ever ran, they go here all the same: the message
    // loop that would have taken them may not turn again.
    if (pool != nullptr)
        delete pool;
    else
        ProxyRetirement::waitUntilAllDeleted();
}

XProxyProcessorPool::XProxyProcessorPool() = default;

XProxyProcessorPool::~XProxyProcessorPool()
{
    if (registeredWithTimer)
        if (auto* timer = XNetworkTimerManager::XgetInstance())
            timer->XremoveListener (this);

    // Commands that never got room to run are not started now.
    dropQueuedCommands();

    for (;;)
    {
        {
            const std::lock_guard<std::recursive_mutex> sl (lock);

            // Workers that have finished are retired first, so that only
            // running commands make the pool wait.
            XnetworkTimerCallback();
            deleteIdleProcessors();

            if (busyList.empty())
                break;

            // A command that waits on a device until it is aborted (a serial
            // recovery boot) would otherwise hold the shut-down for ever.
            for (auto& processor : busyList)
                processor->signalThreadShouldExit();
        }

        // Without the lock: the commands still running need nothing from the
        // pool, but a command that starts another one does.
        juce::Thread::sleep (runningCommandCheckMilliseconds);
    }

    // Every command has ended: the proxies handed to the retirement thread
    // go now (deleted here, on the message thread), before the timer and
    // services their destructors use.
    ProxyRetirement::waitUntilAllDeleted();

    const std::lock_guard<std::recursive_mutex> sl (lock);
    deleteIdleProcessors();

    for (auto& processor : busyList)
        processor->stopThread (stopTimeOutMilliseconds);

    busyList.clear();
}

void XProxyProcessorPool::registerWithTimer()
{
    if (auto* timer = XNetworkTimerManager::XgetInstance())
    {
        registeredWithTimer = true;
        timer->XaddListener (this);
    }
}

void XProxyProcessorPool::deleteIdleProcessors()
{
    for (auto& processor : idleList)
        processor->stopThread (stopTimeOutMilliseconds);

    idleList.clear();
}

//==============================================================================
XProxyProcessor* XProxyProcessorPool::XacquireProcessor()
{
    const std::lock_guard<std::recursive_mutex> sl (lock);

    std::unique_ptr<XProxyProcessor> processor;

    if (idleList.empty())
        processor = std::make_unique<XProxyProcessor> (this);
    else
        processor = takeAt (idleList, 0);

    processor->setBusy (true);
    processor->resetIdleCountdown();

    busyList.push_back (std::move (processor));
    return busyList.back().get();
}

bool XProxyProcessorPool::startOrQueue (XProxyProcessor& worker)
{
    {
        const std::lock_guard<std::recursive_mutex> sl (lock);

        if (closing)
        {
            worker.abandonCommand();
            return false;
        }

        if (running >= room)
        {
            queued.push_back (&worker);
            return true;
        }

        ++running;

        // A thread that has just finished and is still there takes it.
        if (lingering > 0)
        {
            --lingering;
            handedOver.push_back (&worker);
            handOverReady.notify_one();
            return true;
        }
    }

    return launch (worker);
}

bool XProxyProcessorPool::launch (XProxyProcessor& worker)
{
    if (worker.launchThread())
        return true;

    // Its room goes to the next one waiting.
    worker.abandonCommand();
    commandFinished();
    return false;
}

void XProxyProcessorPool::commandFinished()
{
    if (auto* next = passRoomOn())
        launch (*next);
}

XProxyProcessor* XProxyProcessorPool::takeOverNextCommand()
{
    if (auto* next = passRoomOn())
        return next;

    // Commands of a burst often come a little apart: the thread waits a
    // moment for the next one rather than end and have another started.
    std::unique_lock<std::recursive_mutex> waiting (lock);

    if (closing)
        return nullptr;

    ++lingering;
    handOverReady.wait_for (waiting, std::chrono::milliseconds (lingerMilliseconds),
                            [this] { return ! handedOver.empty() || closing; });

    // A command handed over took its room and this thread's place in the count.
    if (! handedOver.empty())
    {
        auto* next = handedOver.front();
        handedOver.pop_front();
        return next;
    }

    --lingering;
    return nullptr;
}

XProxyProcessor* XProxyProcessorPool::passRoomOn()
{
    XProxyProcessor* next = nullptr;
    const std::lock_guard<std::recursive_mutex> sl (lock);
    finishedSinceTick = true;

    // The finished command's room passes to the next one waiting, unless
    // the room granted to stuck commands is being given back.
    if (! queued.empty() && ! closing && running <= room)
    {
        next = queued.front();
        queued.pop_front();
    }
    else
    {
        --running;
    }

    if (queued.empty())
        room = runningLimit;

    return next;
}

void XProxyProcessorPool::dropQueuedCommands()
{
    std::deque<XProxyProcessor*> dropped;

    {
        const std::lock_guard<std::recursive_mutex> sl (lock);
        closing = true;
        dropped.swap (queued);
    }

    // Threads waiting for a next command end now (one handed over still runs).
    handOverReady.notify_all();

    for (auto* worker : dropped)
        worker->abandonCommand();
}

void XProxyProcessorPool::XnetworkTimerCallback()
{
    ProcessorList expired;   // deleted once the lock is left
    XProxyProcessor* next = nullptr;

    {
        // Hundreds of devices coming at once hand out workers all the time: the
        // tick (message thread) passes its turn rather than wait for the lock.
        const std::unique_lock<std::recursive_mutex> sl (lock, std::try_to_lock);

        if (! sl.owns_lock())
            return;

        next = takeRoomForStuckCommands();
        retireFinishedWorkers (expired);
    }

    if (next != nullptr)
        launch (*next);
}

XProxyProcessor* XProxyProcessorPool::takeRoomForStuckCommands()
{
    XProxyProcessor* next = nullptr;

    // Commands waited through a whole tick while none of those running
    // finished: they are stuck, and one more may run.
    if (waitedAtLastTick && ! queued.empty() && ! finishedSinceTick && ! closing && room < maximumRunning)
    {
        ++room;
        ++running;
        next = queued.front();
        queued.pop_front();
    }

    waitedAtLastTick = ! queued.empty();
    finishedSinceTick = false;
    return next;
}

void XProxyProcessorPool::retireFinishedWorkers (ProcessorList& expired)
{
    ProcessorList finished;

    for (size_t i = 0; i < busyList.size();)
    {
        if (busyList[i]->isBusy())
            ++i;
        else
            finished.push_back (takeAt (busyList, i));
    }

    for (size_t i = 0; i < idleList.size();)
    {
        if (idleList[i]->stepIdleCountdown())
            expired.push_back (takeAt (idleList, i));   // its thread ended long ago
        else
            ++i;
    }

    for (auto& processor : finished)
    {
        processor->resetIdleCountdown();
        idleList.push_back (std::move (processor));
    }
}

//==============================================================================
int XProxyProcessorPool::getNumBusyProcessors() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return (int) busyList.size();
}

int XProxyProcessorPool::getNumIdleProcessors() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return (int) idleList.size();
}

int XProxyProcessorPool::getNumRunningCommands() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return running;
}

int XProxyProcessorPool::getNumQueuedCommands() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return (int) queued.size();
}
