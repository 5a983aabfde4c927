/*
 * Tests the pool whose workers run proxies' remote commands on their own threads. A command takes
 * an idle worker or a new one and holds its proxy from the moment it is queued until it has run or
 * been dropped. A timer tick turns a finished worker idle, and an idle worker is deleted at the
 * thirtieth tick after that. The pool runs up to runningLimit commands at once and queues the
 * rest, letting one more run per tick while the queue stays stuck. The tests make the ticks
 * themselves and steer commands through a scripted proxy whose callback can block, throw or look
 * at its worker.
 */
#include "proxies/XProxyProcessorPool.h"

#include "XLogCapture.h"
#include "XProxyTestSupport.h"
#include "XScriptedDeviceProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace XProxyTestSupport;

namespace
{
    // Starts each test with a new pool, so that the idle and busy counts begin at zero.
    class ProxyProcessorPool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            timer = startedNetworkTimer();
            ASSERT_NE (timer, nullptr);

            // Workers of a pool left from earlier would be counted too. The pointer taken below is
            // not renewed, so a test that deletes the pool must not use it afterwards.
            XProxyProcessorPool::XdeleteInstance();
            pool = XProxyProcessorPool::XgetInstance();
        }

        void TearDown() override
        {
            XProxyProcessorPool::XdeleteInstance();
        }

        // Calls the timer's callback directly, so that time passes in ticks the test controls
        // instead of in real waiting.
        void tick()     { timer->timerCallback(); }

        /** Runs one command on a worker and answers the worker once its thread has ended. */
        juce::Thread* runToTheEnd (XScriptedDeviceProxy& proxy, int command)
        {
            // Read before the command goes out, since a worker may run it at once.
            const int before = proxy.getNumCommandsRun();
            EXPECT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, command));
            EXPECT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() > before; })) << "command " << command;

            // A command counts as run while its thread is still going, so the thread's end is
            // waited for separately. Without that, a tick made right afterwards could still find
            // the worker busy. The last call is this command's as long as nothing else runs on the
            // proxy.
            auto* worker = proxy.getCalls().back().worker;
            EXPECT_TRUE (waitUntil ([&] { return ! worker->isThreadRunning(); })) << "command " << command;
            return worker;
        }

        XNetworkTimerManager* timer = nullptr;
        XProxyProcessorPool* pool = nullptr;
    };
}

TEST_F (ProxyProcessorPool, WorkersAreNamedAndRunTheCommandBetweenTakingAndReleasingTheProxy)
{
    XScriptedDeviceProxy proxy;
    juce::String threadName;
    // Written on the worker's thread; the test reads the name after runToTheEnd has seen that
    // thread end.
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call& call) { threadName = call.worker->getThreadName(); return true; };

    runToTheEnd (proxy, 3);

    EXPECT_EQ (threadName, "Proxy_Processor");
    EXPECT_EQ (proxy.getEvents().joinIntoString (","), "add,run 3,release");
    EXPECT_EQ (proxy.getCalls().front().runningCommands, 1);
    EXPECT_EQ (proxy.getNumRunningCommands(), 0);
}

TEST_F (ProxyProcessorPool, TwoCommandsFiveSecondsApartUseTheSameWorker)
{
    XScriptedDeviceProxy proxy;
    auto* first = runToTheEnd (proxy, 1);

    // The first tick turns the worker idle and the other four age it, well short of the thirty
    // that would delete it.
    for (int second = 0; second < 5; ++second)
        tick();

    EXPECT_EQ (pool->getNumIdleProcessors(), 1);
    auto* next = runToTheEnd (proxy, 2);

    EXPECT_EQ (next, first);
    EXPECT_EQ (pool->getNumIdleProcessors(), 0);
    // The command has ended, but its worker counts as busy until the next tick.
    EXPECT_EQ (pool->getNumBusyProcessors(), 1);
}

TEST_F (ProxyProcessorPool, AFinishedWorkerTurnsIdleAtTheNextTickAndGoesAtTheThirtiethAfterThat)
{
    XScriptedDeviceProxy proxy;
    runToTheEnd (proxy, 1);

    EXPECT_EQ (pool->getNumBusyProcessors(), 1);
    EXPECT_EQ (pool->getNumIdleProcessors(), 0);

    tick();
    EXPECT_EQ (pool->getNumBusyProcessors(), 0);
    EXPECT_EQ (pool->getNumIdleProcessors(), 1);

    // Ticks 1 to 29 leave the idle worker alone; the one after the loop is the thirtieth and
    // deletes it.
    for (int t = 1; t < 30; ++t)
    {
        tick();
        ASSERT_EQ (pool->getNumIdleProcessors(), 1) << "tick " << t << " after retirement";
    }

    tick();
    EXPECT_EQ (pool->getNumIdleProcessors(), 0);
    EXPECT_EQ (pool->getNumBusyProcessors(), 0);
}

TEST_F (ProxyProcessorPool, ACommandTakingAnIdleWorkerKeepsItFromBeingDeleted)
{
    XScriptedDeviceProxy proxy;
    auto* worker = runToTheEnd (proxy, 1);
    tick();

    for (int t = 0; t < 29; ++t)
        tick();

    // One tick before its deletion a command takes the worker back.
    EXPECT_EQ (runToTheEnd (proxy, 2), worker);

    // The age starts over: the first of these ticks turns the worker idle and the other 29 are one
    // too few to delete it. Had the 29 ticks before the second command still counted, it would be
    // gone.
    for (int t = 0; t < 30; ++t)
        tick();

    EXPECT_EQ (pool->getNumIdleProcessors(), 1);
    EXPECT_EQ (pool->getNumBusyProcessors(), 0);
}

TEST_F (ProxyProcessorPool, ARunningWorkerIsNeverRetiredAndABurstGetsAWorkerPerCommand)
{
    XScriptedDeviceProxy proxy;
    // Stays signalled until it is reset, so one signal lets all three blocked commands go.
    juce::WaitableEvent release (true);
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&) { return release.wait (30000); };

    for (int command = 0; command < 3; ++command)
        EXPECT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, command));

    EXPECT_TRUE (waitUntil ([&] { return proxy.getNumRunningCommands() == 3; }));

    // Enough ticks to turn a free worker idle and delete it, so the blocked ones must stay busy
    // throughout.
    for (int t = 0; t < 40; ++t)
        tick();

    EXPECT_EQ (pool->getNumBusyProcessors(), 3);
    EXPECT_EQ (pool->getNumIdleProcessors(), 0);

    release.signal();
    EXPECT_TRUE (proxy.waitForRunningCommands (5000));

    // Ticking while waiting would retire the first worker to end before a late third one is idle.
    for (const auto& call : proxy.getCalls())
        EXPECT_TRUE (waitUntil ([&] { return ! call.worker->isThreadRunning(); }));

    tick();
    EXPECT_EQ (pool->getNumIdleProcessors(), 3);
}

TEST_F (ProxyProcessorPool, AnArgumentCountOfNineSkipsTheCommandButStillTakesAndReleasesTheProxy)
{
    XScriptedDeviceProxy proxy;
    const XLogCapture log (1);

    // Taken by hand, because the test sets the argument count itself: command 5 with a count of 9.
    auto* worker = pool->XacquireProcessor();
    worker->setTarget (&proxy, 5, 9);
    ASSERT_TRUE (worker->startCommand());
    ASSERT_TRUE (waitUntil ([&] { return ! worker->isThreadRunning(); }));

    EXPECT_TRUE (log.hasMessage ("XProxyProcessor->run: Invalid number of argument :9 Operation Skipped"));
    // Only the run is left out. Without the release, anyone waiting for the proxy's commands would
    // go on waiting.
    EXPECT_EQ (proxy.getEvents().joinIntoString (","), "add,release");
    EXPECT_EQ (proxy.getNumCommandsRun(), 0);

    tick();
    EXPECT_EQ (pool->getNumIdleProcessors(), 1);
}

TEST_F (ProxyProcessorPool, AWorkerWithoutAProxyEndsAtOnce)
{
    auto* worker = pool->XacquireProcessor();
    // Busy as soon as it is handed out, before it has a command, so a tick in between does not
    // turn it idle.
    EXPECT_TRUE (worker->isBusy());

    worker->XsetCommand (nullptr, 3, 1, 2);
    // Starting succeeds even with no proxy. The run then has nothing to call but must still clear
    // the busy flag, or no tick would turn the worker idle.
    ASSERT_TRUE (worker->startCommand());
    ASSERT_TRUE (waitUntil ([&] { return ! worker->isThreadRunning(); }));

    EXPECT_FALSE (worker->isBusy());
    tick();
    EXPECT_EQ (pool->getNumIdleProcessors(), 1);
}

TEST_F (ProxyProcessorPool, ACommandThatThrowsStillReleasesTheProxyAndItsWorker)
{
    XScriptedDeviceProxy proxy;
    // Thrown on the worker's thread, where an exception that nobody catches would end the whole
    // process. The worker has to catch it and still release the proxy.
    proxy.onCommand = [] (const XScriptedDeviceProxy::Call&) -> bool { throw std::runtime_error ("device vanished"); };
    const XLogCapture log (1);

    runToTheEnd (proxy, 8);

    EXPECT_TRUE (log.hasMessage ("XProxyProcessor->run: command 8 ended with an exception"));
    EXPECT_EQ (proxy.getEvents().joinIntoString (","), "add,run 8,release");
    tick();
    EXPECT_EQ (pool->getNumIdleProcessors(), 1);
}

TEST_F (ProxyProcessorPool, ManyShortCommandsInARowOnARecycledWorkerAreNoneLost)
{
    // Each worker is retired the moment its run has cleared its busy flag and
    // handed out again at once, often while its thread is still ending.
    XScriptedDeviceProxy proxy;
    constexpr int commands = 300;

    for (int i = 0; i < commands; ++i)
    {
        ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, i)) << "command " << i;

        // Ticks without a pause, to catch the worker between its run and its thread's end.
        const auto end = juce::Time::getMillisecondCounter() + 2000;

        // Calls the pool directly instead of going through the timer. A lost command would leave
        // its worker busy, so the time limit turns that into a failure instead of an endless loop.
        while (pool->getNumBusyProcessors() != 0 && juce::Time::getMillisecondCounter() < end)
            pool->XnetworkTimerCallback();

        ASSERT_EQ (pool->getNumBusyProcessors(), 0) << "command " << i << " was lost";
    }

    EXPECT_EQ (proxy.getNumCommandsRun(), commands);
}

TEST_F (ProxyProcessorPool, AWorkerHandedOutBeforeItsThreadHasEndedStillRunsItsNextCommand)
{
    XScriptedDeviceProxy proxy;
    juce::WaitableEvent release;
    // Command 1 blocks until the signal; command 2 passes without waiting.
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call& call) { return call.command != 1 || release.wait (5000); };

    auto* worker = pool->XacquireProcessor();
    worker->XsetCommand (&proxy, 1);
    ASSERT_TRUE (worker->startCommand());
    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == 1; }));

    // As if its run had just cleared the busy flag: the tick retires it and
    // the next command takes it while its thread is still going.
    worker->setBusy (false);
    // The tick goes by the busy flag, so the worker turns idle although its thread is still inside
    // command 1.
    tick();
    ASSERT_EQ (pool->XacquireProcessor(), worker);

    // Signals from another thread after a delay, so that startCommand below meets a thread that is
    // still running. A signal given here beforehand could let the thread end first, and the
    // overlap would not be tested.
    std::thread releaser ([&] { juce::Thread::sleep (100); release.signal(); });
    worker->XsetCommand (&proxy, 2);
    EXPECT_TRUE (worker->startCommand());
    releaser.join();

    EXPECT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == 2 && proxy.getNumRunningCommands() == 0; }));
    // The second command holds the proxy from its start, before the first has let go.
    EXPECT_EQ (proxy.getEvents().joinIntoString (","), "add,run 1,add,release,run 2,release");
}

TEST_F (ProxyProcessorPool, AQueuedCommandHoldsItsProxyBeforeItsWorkerThreadRuns)
{
    XScriptedDeviceProxy proxy;
    // Resets itself after letting one wait through, so the next command blocks again. While it
    // blocks, the running count of 1 cannot drop before it is read.
    juce::WaitableEvent release;
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&) { return release.wait (30000); };

    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, i));

        // An owner waiting for the proxy's commands right now must wait for this one.
        EXPECT_EQ (proxy.getNumRunningCommands(), 1) << "command " << i;
        release.signal();
        ASSERT_TRUE (proxy.waitForRunningCommands (5000)) << "command " << i;
        EXPECT_EQ (proxy.getNumCommandsRun(), i + 1) << "command " << i;
    }
}

TEST_F (ProxyProcessorPool, DeletingThePoolWaitsForARunningCommand)
{
    XScriptedDeviceProxy proxy;
    std::atomic<bool> askedToExit { false }, finished { false };

    // A command that runs on after the deletion has asked it to end: the rest of its work takes a while.
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&)
    {
        askedToExit = waitUntil ([] { return juce::Thread::currentThreadShouldExit(); }, 10000);
        // Work that goes on after the request to exit: a deletion that only asked and did not wait
        // would return with finished still false.
        juce::Thread::sleep (100);
        finished = true;
        return true;
    };

    ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, 1));
    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumRunningCommands() == 1; }));

    // The running command uses this function's variables by reference, so it must have ended
    // before they go.
    XProxyProcessorPool::XdeleteInstance();

    EXPECT_TRUE (askedToExit) << "the deletion did not ask the running command to end";
    EXPECT_TRUE (finished) << "the deletion returned while the command still ran";
    EXPECT_EQ (proxy.getEvents().joinIntoString (","), "add,run 1,release");
}

TEST_F (ProxyProcessorPool, AFirstUseFromManyThreadsAtOnceMakesOnePool)
{
    // SetUp has already made a pool; without this the threads would only find that one instead of
    // competing to create it.
    XProxyProcessorPool::XdeleteInstance();

    constexpr int threads = 8;
    std::atomic<int> ready { 0 };
    // Each thread writes its own slot, and the slots are read after the joins.
    std::vector<XProxyProcessorPool*> seen (threads, nullptr);
    std::vector<std::thread> users;

    for (int i = 0; i < threads; ++i)
        users.emplace_back ([&, i]
        {
            ++ready;
            // Spins until all eight threads have come this far, so that their calls fall as close
            // together as possible.
            while (ready < threads) {}
            seen[(size_t) i] = XProxyProcessorPool::XgetInstance();
        });

    for (auto& user : users)
        user.join();

    for (int i = 0; i < threads; ++i)
        EXPECT_EQ (seen[(size_t) i], seen[0]) << "thread " << i;

    EXPECT_NE (seen[0], nullptr);
}

TEST_F (ProxyProcessorPool, ABurstBeyondTheLimitRunsAtMostTheLimitAtOnceAndEveryCommandInTheEnd)
{
    XScriptedDeviceProxy proxy;
    juce::WaitableEvent release (true);
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&) { return release.wait (10000); };
    // Twelve more than may run at once, so 12 have to wait while the others are blocked.
    constexpr int burst = XProxyProcessorPool::runningLimit + 12;

    for (int command = 0; command < burst; ++command)
        ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, command));

    // The pool decides at once which run and which wait: only the running ones ever begin.
    EXPECT_EQ (pool->getNumRunningCommands(), XProxyProcessorPool::runningLimit);
    EXPECT_EQ (pool->getNumQueuedCommands(), 12);
    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == XProxyProcessorPool::runningLimit; }));
    EXPECT_EQ (pool->getNumRunningCommands(), XProxyProcessorPool::runningLimit);
    EXPECT_EQ (pool->getNumQueuedCommands(), 12);
    EXPECT_EQ (proxy.getNumRunningCommands(), burst) << "a queued command holds its proxy";

    release.signal();
    ASSERT_TRUE (proxy.waitForRunningCommands (10000));
    EXPECT_EQ (proxy.getNumCommandsRun(), burst);
    // The proxy's count may reach zero before the pool's does, so this one gets a wait of its own.
    EXPECT_TRUE (waitUntil ([&] { return pool->getNumRunningCommands() == 0; }));
    EXPECT_EQ (pool->getNumQueuedCommands(), 0);

    std::vector<int> ran;

    for (const auto& call : proxy.getCalls())
        ran.push_back (call.command);

    // The threads begin their commands in no fixed order. Once sorted, finding number n at place
    // n, with the total equal to the burst, shows that each ran exactly once.
    std::sort (ran.begin(), ran.end());

    for (int command = 0; command < burst; ++command)
        EXPECT_EQ (ran[(size_t) command], command);
}

TEST_F (ProxyProcessorPool, CommandsWaitingForRoomRunOnTheThreadsAlreadyRunningAndTheirWorkersStayBusyUntilDone)
{
    XScriptedDeviceProxy proxy;
    juce::WaitableEvent release (true);
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call& call)
    {
        // Commands numbered below the limit hold their threads until the signal; the queued ones
        // after them return at once.
        return call.command >= XProxyProcessorPool::runningLimit || release.wait (10000);
    };

    constexpr int burst = XProxyProcessorPool::runningLimit * 4;
    std::vector<XProxyProcessor*> workers;

    for (int command = 0; command < burst; ++command)
    {
        // Acquired by hand to keep the pointers. No tick comes in between, so no worker is reused
        // and each command has its own.
        auto* worker = pool->XacquireProcessor();
        worker->XsetCommand (&proxy, command);
        ASSERT_TRUE (worker->startCommand());
        workers.push_back (worker);
    }

    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == XProxyProcessorPool::runningLimit; }));

    for (int i = XProxyProcessorPool::runningLimit; i < burst; ++i)
        EXPECT_TRUE (workers[(size_t) i]->isBusy()) << "a queued worker is busy until its command ran";

    release.signal();
    ASSERT_TRUE (proxy.waitForRunningCommands (10000));
    EXPECT_EQ (proxy.getNumCommandsRun(), burst);

    std::set<juce::Thread*> threads;

    // This is the thread that ran the command, which for a queued one is not the worker the
    // command was set on.
    for (const auto& call : proxy.getCalls())
        threads.insert (call.worker);

    EXPECT_LE ((int) threads.size(), XProxyProcessorPool::runningLimit) << "no thread was started per waiting command";

    for (int i = XProxyProcessorPool::runningLimit; i < burst; ++i)
        EXPECT_FALSE (workers[(size_t) i]->isThreadRunning()) << "a worker whose command was taken over never ran a thread";

    // The flags may clear a little after the proxy is released, and a tick before that would leave
    // some workers counted as busy.
    EXPECT_TRUE (waitUntil ([&] { return std::none_of (workers.begin(), workers.end(), [] (auto* w) { return w->isBusy(); }); }));
    tick();
    EXPECT_EQ (pool->getNumIdleProcessors(), burst) << "every worker is free again";
    EXPECT_EQ (pool->getNumBusyProcessors(), 0);
    EXPECT_EQ (pool->getNumRunningCommands(), 0);
}

TEST_F (ProxyProcessorPool, CommandsStuckThroughATickLetOneMoreRunPerTickUntilTheQueueEmpties)
{
    XScriptedDeviceProxy proxy;
    juce::WaitableEvent release (true);
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&) { return release.wait (10000); };
    constexpr int limit = XProxyProcessorPool::runningLimit;

    for (int command = 0; command < limit + 3; ++command)
        ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, command));

    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == limit; }));

    // The first tick only finds them waiting; each one after lets one more run (a tick starts it before it returns).
    tick();
    EXPECT_EQ (pool->getNumRunningCommands(), limit);
    EXPECT_EQ (pool->getNumQueuedCommands(), 3);
    EXPECT_EQ (proxy.getNumCommandsRun(), limit);

    // None of the blocked commands has ended, so the number begun grows through the ticks alone:
    // limit + 1, then + 2, then + 3.
    for (int grown = 1; grown <= 3; ++grown)
    {
        tick();
        EXPECT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == limit + grown; })) << grown;
    }

    tick();
    EXPECT_EQ (pool->getNumRunningCommands(), limit + 3) << "nothing waits any more";

    // Once they end, the room is the limit again.
    release.signal();
    ASSERT_TRUE (proxy.waitForRunningCommands (10000));
    EXPECT_TRUE (waitUntil ([&] { return pool->getNumRunningCommands() == 0; }));
    // Otherwise the event would stay signalled and the second batch would run straight through
    // without filling the room.
    release.reset();

    for (int command = 0; command < limit + 1; ++command)
        ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, command));

    // The first round ran limit + 3 commands and the second can begin limit more, which makes 2 *
    // limit + 3. The last one waits, so the extra room of the first round is gone.
    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == 2 * limit + 3; }));
    EXPECT_EQ (pool->getNumQueuedCommands(), 1);
    release.signal();
    ASSERT_TRUE (proxy.waitForRunningCommands (10000));
}

TEST_F (ProxyProcessorPool, DeletingThePoolDropsTheCommandsStillWaitingAndReleasesTheirProxies)
{
    XScriptedDeviceProxy proxy;
    juce::WaitableEvent release (true);
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&) { return release.wait (10000); };
    constexpr int limit = XProxyProcessorPool::runningLimit;

    for (int command = 0; command < limit + 5; ++command)
        ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, command));

    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumCommandsRun() == limit; }));

    // The deletion waits for the blocked commands, so the signal has to come from another thread.
    // The delay gives it time to drop the five waiting ones before a running command ends and
    // makes room for them.
    std::thread releaser ([&] { juce::Thread::sleep (200); release.signal(); });
    XProxyProcessorPool::XdeleteInstance();
    releaser.join();

    EXPECT_EQ (proxy.getNumCommandsRun(), limit) << "none of the waiting ones started";
    // The five dropped commands had held the proxy since they were queued, so without their
    // release this count would stay at 5.
    EXPECT_EQ (proxy.getNumRunningCommands(), 0);
}
