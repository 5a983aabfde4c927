#include "proxies/ProxyRetirement.h"
#include "proxies/XDeviceProxy.h"

#include "XProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace XProxyTestSupport;

namespace
{
    /** Tells when and on which thread it is deleted. */
    class WatchedProxy final : public XDeviceProxy
    {
    public:
        struct Record
        {
            std::atomic<bool> deleted { false };
            std::atomic<std::thread::id> deletingThread {};
        };

        explicit WatchedProxy (Record& recordToUse)
            : XDeviceProxy (std::make_unique<XDeviceID>()), record (recordToUse)
        {
            XobjectInitialize();
        }

        ~WatchedProxy() override
        {
            record.deletingThread = std::this_thread::get_id();
            record.deleted = true;
        }

    private:
        Record& record;
    };

    class ProxyRetirementTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (startedNetworkTimer(), nullptr);
        }

        void TearDown() override
        {
            ProxyRetirement::waitUntilAllDeleted();
        }
    };
}

TEST_F (ProxyRetirementTest, AProxyWithoutRunningCommandsIsDeletedAtOnceOnTheCallersThread)
{
    WatchedProxy::Record record;
    auto* proxy = new WatchedProxy (record);
    proxy->XsetDeviceOnlineStatus (true);

    ProxyRetirement::deleteOnceIdle (proxy);

    EXPECT_TRUE (record.deleted);
    EXPECT_EQ (record.deletingThread.load(), std::this_thread::get_id());
}

TEST_F (ProxyRetirementTest, AProxyWhoseCommandRunsIsLetGoAtOnceAndDeletedElsewhereOnceTheCommandEnds)
{
    WatchedProxy::Record record;
    auto* proxy = new WatchedProxy (record);
    proxy->XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (proxy->isListeningToNetworkTimer());

    // Stands in for a worker in the middle of a fetch.
    proxy->XaddProxyReference();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    ProxyRetirement::deleteOnceIdle (proxy);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0);

    // Still there for the command, which finds it retired; the timer no longer reaches it.
    EXPECT_FALSE (record.deleted);
    EXPECT_TRUE (proxy->isRetired());
    EXPECT_FALSE (proxy->isListeningToNetworkTimer());

    std::thread worker ([proxy]
    {
        juce::Thread::sleep (200);
        proxy->XreleaseProxyReference();
    });

    ProxyRetirement::waitUntilAllDeleted();
    EXPECT_TRUE (record.deleted);
    EXPECT_NE (record.deletingThread.load(), std::this_thread::get_id());
    EXPECT_NE (record.deletingThread.load(), worker.get_id());
    worker.join();
}

TEST_F (ProxyRetirementTest, EveryProxyHandedOverIsDeletedOnlyOnceItsOwnCommandsHaveEnded)
{
    WatchedProxy::Record slowRecord, quickRecord;
    auto* slow = new WatchedProxy (slowRecord);
    auto* quick = new WatchedProxy (quickRecord);
    slow->XaddProxyReference();
    quick->XaddProxyReference();

    ProxyRetirement::deleteOnceIdle (slow);
    ProxyRetirement::deleteOnceIdle (quick);

    quick->XreleaseProxyReference();
    juce::Thread::sleep (100);
    EXPECT_FALSE (slowRecord.deleted);

    slow->XreleaseProxyReference();
    ProxyRetirement::waitUntilAllDeleted();
    EXPECT_TRUE (slowRecord.deleted);
    EXPECT_TRUE (quickRecord.deleted);

    // Handed over after the thread had gone: a new one takes it.
    WatchedProxy::Record laterRecord;
    auto* later = new WatchedProxy (laterRecord);
    later->XaddProxyReference();
    ProxyRetirement::deleteOnceIdle (later);
    EXPECT_FALSE (laterRecord.deleted);

    later->XreleaseProxyReference();
    ProxyRetirement::waitUntilAllDeleted();
    EXPECT_TRUE (laterRecord.deleted);
}
