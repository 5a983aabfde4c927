/*
 * Checks when PeriodicServiceThread runs its steps and how a run ends. Steps run on the shared
 * SocketPoller's threads, and the value a step returns sets the milliseconds until the next one,
 * or ends the run if it is -1. CountingService therefore passes its observations to the test
 * thread through atomics and one string under a mutex. The tests set the wanted timing before
 * startThread() and then poll with waitFor(). The last test starts two real services and compares
 * thread counts.
 */
#include "services/PeriodicServiceThread.h"
#include "services/XGenericDSPService.h"
#include "services/XIP232Service.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace
{
    /** Steps that count themselves, note the system's name of their thread and
        take the time the test gives them; the next comes after nextStep. */
    class CountingService final : public PeriodicServiceThread
    {
    public:
        explicit CountingService (int firstDelay) : PeriodicServiceThread ("Counting Service"), firstStepDelay (firstDelay) {}
        // The stop belongs in this destructor: a step under way still uses this class's members
        // and its runStep(), and both are gone by the time the base destructor runs.
        ~CountingService() override    { stopThread(); }

        std::atomic<int> steps { 0 };
        std::atomic<int> nextStep { 100 };
        std::atomic<int> stepMilliseconds { 0 };
        std::atomic<bool> inStep { false };

        std::string stepThreadName()
        {
            // A step writes the string on a poller thread, so the copy is made under the same
            // lock.
            const std::lock_guard<std::mutex> guard (lock);
            return threadName;
        }

        using PeriodicServiceThread::stepSoon;

    private:
        int runStep() override
        {
            inStep = true;
            // Linux limits a thread name to 15 characters and a terminating zero, so 16 bytes hold
            // any name.
            char name[16] {};
            pthread_getname_np (pthread_self(), name, sizeof (name));

            {
                const std::lock_guard<std::mutex> guard (lock);
                threadName = name;
            }

            // The sleep lies between the two writes of inStep, which lets a test catch a step in
            // progress. The count rises before inStep falls, so a finished step has been counted.
            std::this_thread::sleep_for (std::chrono::milliseconds (stepMilliseconds.load()));
            ++steps;
            inStep = false;
            return nextStep;
        }

        int getFirstStepDelay() const override    { return firstStepDelay; }

        const int firstStepDelay;
        std::mutex lock;
        std::string threadName;
    };

    bool waitFor (const std::function<bool()>& condition, int milliseconds = 5000)
    {
        // The steady clock keeps changes of the system time out of the wait. The condition is
        // tried before the deadline is looked at, so one that already holds returns true without a
        // sleep.
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > giveUpAt)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    /** The process's threads other than the shared poller's. */
    int threadsBesideThePoller (SocketPoller& poller)
    {
        // The two numbers are not read at one instant; a pool that changes in between shifts the
        // difference, so a caller has to try more than once.
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories) - poller.getNumThreads();
    }
}

TEST (PeriodicServiceThread, StepsRunOnThePollersThreadsAtTheTimesTheyAskFor)
{
    CountingService service (0);
    EXPECT_EQ (service.getThreadName(), "Counting Service");
    EXPECT_FALSE (service.isThreadRunning());

    ASSERT_TRUE (service.startThread());
    EXPECT_TRUE (service.isThreadRunning());
    ASSERT_TRUE (waitFor ([&] { return service.steps >= 1; }, 1000)) << "the first step waited";
    EXPECT_EQ (service.stepThreadName(), "Poller Pass");

    // Steps 100 ms apart keep their beat: the poller's 50 ms time steps must
    // not stretch each period (twenty would then take three seconds).
    const int first = service.steps;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (waitFor ([&] { return service.steps >= first + 20; }));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
    // The clock may start partway through a period, so a little less than 20 x 100 ms = 2000 ms is
    // accepted. The upper limit leaves room for scheduling delays.
    EXPECT_GE (elapsed, 1800);
    EXPECT_LE (elapsed, 2600);
}

TEST (PeriodicServiceThread, AStepMayEndTheRunAndAStartBeginsANewOne)
{
    CountingService service (0);
    service.nextStep = -1;

    ASSERT_TRUE (service.startThread());
    ASSERT_TRUE (waitFor ([&] { return ! service.isThreadRunning(); }));
    // Gives a second step, had one been scheduled in spite of the -1, time to show up in the
    // count.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (service.steps, 1);

    ASSERT_TRUE (service.startThread());
    EXPECT_TRUE (waitFor ([&] { return service.steps == 2; }));
}

TEST (PeriodicServiceThread, AStopWaitsForTheStepUnderWayAndNoStepFollows)
{
    CountingService service (0);
    service.stepMilliseconds = 300;
    // With 0 the next step is due at once. One that slipped past the stop would start immediately
    // and, at 300 ms a step, be counted within the 400 ms pause below.
    service.nextStep = 0;

    ASSERT_TRUE (service.startThread());
    ASSERT_TRUE (waitFor ([&] { return service.inStep.load(); }));

    service.stopThread();
    EXPECT_FALSE (service.inStep) << "the stop returned during a step";
    EXPECT_FALSE (service.isThreadRunning());

    const int stepsAtStop = service.steps;
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    EXPECT_EQ (service.steps, stepsAtStop);
}

TEST (PeriodicServiceThread, TheFirstStepWaitsItsDelayAndStepSoonBringsTheNextForward)
{
    CountingService service (10000);
    // Both delays are ten seconds, so a step seen within the two-second waits below can only have
    // been brought forward by stepSoon().
    service.nextStep = 10000;

    service.stepSoon();     // outside a run: nothing
    ASSERT_TRUE (service.startThread());
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (service.steps, 0) << "the first step came before its delay";

    service.stepSoon();
    ASSERT_TRUE (waitFor ([&] { return service.steps == 1; }, 2000));

    service.stepSoon();
    EXPECT_TRUE (waitFor ([&] { return service.steps == 2; }, 2000));
}

TEST (PeriodicServiceThread, TheSerialBridgeAndGenericServicesRunWithoutAThreadOfTheirOwn)
{
    const auto poller = SocketPoller::getShared();
    // Counted before this test touches the services, so a thread begun by creating them would show
    // up as well as one begun by startThread().
    const int before = threadsBesideThePoller (*poller);

    PeriodicServiceThread* services[] = { &XIP232Service::getInstance(), &XGenericDSPService::getInstance() };

    for (auto* service : services)
    {
        ASSERT_TRUE (service->startThread());
        EXPECT_TRUE (service->isThreadRunning()) << service->getThreadName();
    }

    // The poller's pool may grow or shrink between the two counts: one of a few tries must agree.
    bool noNewThread = false;

    for (int i = 0; i < 5 && ! noNewThread; ++i)
    {
        noNewThread = threadsBesideThePoller (*poller) == before;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    EXPECT_TRUE (noNewThread) << "a service started a thread of its own";

    for (auto* service : services)
    {
        service->stopThread();
        EXPECT_FALSE (service->isThreadRunning()) << service->getThreadName();
    }

    XIP232Service::deleteInstance();
    XGenericDSPService::deleteInstance();
}
