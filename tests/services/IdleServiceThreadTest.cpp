/*
 * Checks that a service built on IdleServiceThread reports itself as running from its start to its
 * end, and that running costs the process no thread. A small subclass lets the first test raise
 * the stop request and end the run itself. The second test starts three real services and compares
 * the number of entries under /proc/self/task before and after, which ties it to Linux.
 */
#include "services/IdleServiceThread.h"
#include "services/X3rdPartyService.h"
#include "services/XDravikService.h"
#include "services/XHalvoranService.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    class ServiceWithStopRequest final : public IdleServiceThread
    {
    public:
        ServiceWithStopRequest() : IdleServiceThread ("Quiet Service") {}

        void requestStop()
        {
            // The flag goes up before the run ends and nothing lowers it again, so a later start
            // of the same object still finds the request set.
            stopRequested = true;
            endRun();
        }

        std::atomic<bool> stopRequested { false };

    private:
        bool isStopRequested() const noexcept override  { return stopRequested; }
    };

    int threadsOfTheProcess()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }
}

TEST (IdleServiceThread, RunsFromItsStartUntilItIsStoppedOrTheServiceAsksToStop)
{
    ServiceWithStopRequest service;
    EXPECT_EQ (service.getThreadName(), "Quiet Service");
    EXPECT_FALSE (service.isThreadRunning()) << "running before its start";

    EXPECT_TRUE (service.startThread());
    EXPECT_TRUE (service.isThreadRunning());
    service.stopThread();
    EXPECT_FALSE (service.isThreadRunning());

    // A later start runs again, until the service's stop request ends the run.
    EXPECT_TRUE (service.startThread());
    EXPECT_TRUE (service.isThreadRunning());
    service.requestStop();
    EXPECT_FALSE (service.isThreadRunning());

    // A start while the stop request is still set ends at once, as a run loop that checks it first.
    EXPECT_TRUE (service.startThread());
    EXPECT_FALSE (service.isThreadRunning());
}

TEST (IdleServiceThread, TheCompactRackAndThirdPartyServicesRunWithoutAThreadOfTheirOwn)
{
    IdleServiceThread* services[] = { &XHalvoranService::getInstance(), &XDravikService::getInstance(),
                                      &X3rdPartyService::getInstance() };
    // Counted after the getInstance() calls above, so a thread begun while an instance is created
    // is not charged to startThread().
    const int threadsBefore = threadsOfTheProcess();

    for (auto* service : services)
    {
        ASSERT_TRUE (service->startThread());
        EXPECT_TRUE (service->isThreadRunning()) << service->getThreadName();
    }

    EXPECT_EQ (threadsOfTheProcess(), threadsBefore) << "a service started a thread that would only idle";

    for (auto* service : services)
    {
        service->stopThread();
        EXPECT_FALSE (service->isThreadRunning()) << service->getThreadName();
    }

    XHalvoranService::deleteInstance();
    XDravikService::deleteInstance();
    X3rdPartyService::deleteInstance();
}
