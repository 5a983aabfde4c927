#include "proxies/ProxyRetirement.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XProxyProcessorPool.h"

#include "XProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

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

TEST_F (ProxyRetirementTest, AProxyWhoseLastReferenceGoesOnAnotherThreadIsDeletedOnTheMessageThread)
{
    WatchedProxy::Record record;
    std::shared_ptr<XDeviceProxy> proxy (new WatchedProxy (record), ProxyRetirement::deleteOnceIdle);

    // A service thread drops the last reference while the message thread is busy elsewhere.
    std::thread service ([&proxy] { proxy.reset(); });
    service.join();
    EXPECT_FALSE (record.deleted) << "deleted while the message thread may read its posted messages";

    EXPECT_TRUE (waitUntil ([&] { dispatchPendingMessages(); return record.deleted.load(); }));
    EXPECT_EQ (record.deletingThread.load(), std::this_thread::get_id());
}

TEST_F (ProxyRetirementTest, AProxyWhoseCommandRunsIsLetGoAtOnceAndDeletedOnceTheCommandEnds)
{
    WatchedProxy::Record record;
    auto* proxy = new WatchedProxy (record);
    proxy->XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (proxy->isListeningToNetworkTimer());

    // Stands in for a worker in the middle of a fetch.
    proxy->XaddProxyReference();
    std::atomic<bool> released { false };

    std::thread worker ([proxy, &released]
    {
        juce::Thread::sleep (500);
        released = true;
        proxy->XreleaseProxyReference();
    });

    ProxyRetirement::deleteOnceIdle (proxy);
    EXPECT_FALSE (released) << "the caller waited for the command";

    // Still there for the command, which finds it retired; the timer no longer reaches it.
    EXPECT_FALSE (record.deleted);
    EXPECT_TRUE (proxy->isRetired());
    EXPECT_FALSE (proxy->isListeningToNetworkTimer());

    // The message thread deletes it once handed it, as the framework reads
    // the proxy's posted action messages there.
    EXPECT_TRUE (waitUntil ([&] { dispatchPendingMessages(); return record.deleted.load(); }));
    EXPECT_EQ (record.deletingThread.load(), std::this_thread::get_id());
    worker.join();
}

TEST_F (ProxyRetirementTest, EveryProxyHandedOverIsDeletedOnlyOnceItsOwnCommandsHaveEnded)
{
    WatchedProxy::Record slowRecord, quickRecord;
    auto* slow = new WatchedProxy (slowRecord);
    auto* quick = new WatchedProxy (quickRecord);
    slow->XaddProxyReference();
    quick->XaddProxyReference();

    // Handed over in this order, the quick one is deleted once its command ends,
    // while the slow one's still runs.
    ProxyRetirement::deleteOnceIdle (quick);
    ProxyRetirement::deleteOnceIdle (slow);

    quick->XreleaseProxyReference();
    EXPECT_TRUE (waitUntil ([&] { dispatchPendingMessages(); return quickRecord.deleted.load(); }));
    EXPECT_FALSE (slowRecord.deleted) << "deleted while its command ran";

    slow->XreleaseProxyReference();
    ProxyRetirement::waitUntilAllDeleted();
    EXPECT_TRUE (slowRecord.deleted);
    EXPECT_TRUE (quickRecord.deleted);

    // Handed over once the thread has nothing left to do.
    WatchedProxy::Record laterRecord;
    auto* later = new WatchedProxy (laterRecord);
    later->XaddProxyReference();
    ProxyRetirement::deleteOnceIdle (later);
    EXPECT_FALSE (laterRecord.deleted);

    later->XreleaseProxyReference();
    ProxyRetirement::waitUntilAllDeleted();
    EXPECT_TRUE (laterRecord.deleted);
}

TEST_F (ProxyRetirementTest, ProxiesLetGoAreRetiredOnTheRetirementThreadAndDeletedOnTheMessageThreadOnceNobodyHoldsThem)
{
    WatchedProxy::Record onlyRecord, sharedRecord;
    std::shared_ptr<XDeviceProxy> only (new WatchedProxy (onlyRecord), ProxyRetirement::deleteOnceIdle);
    std::shared_ptr<XDeviceProxy> shared (new WatchedProxy (sharedRecord), ProxyRetirement::deleteOnceIdle);
    only->XsetDeviceOnlineStatus (true);
    shared->XsetDeviceOnlineStatus (true);

    // A service thread still using one of them keeps it alive.
    auto stillUsed = shared;
    std::vector<std::shared_ptr<XDeviceProxy>> handedOver;
    handedOver.push_back (std::move (only));
    handedOver.push_back (std::move (shared));
    ProxyRetirement::letGo (std::move (handedOver));
    ProxyRetirement::waitUntilAllDeleted();

    EXPECT_TRUE (onlyRecord.deleted);
    EXPECT_EQ (onlyRecord.deletingThread.load(), std::this_thread::get_id());

    EXPECT_FALSE (sharedRecord.deleted);
    EXPECT_TRUE (stillUsed->isRetired());
    EXPECT_FALSE (stillUsed->isListeningToNetworkTimer());

    stillUsed.reset();
    EXPECT_TRUE (sharedRecord.deleted);
}


TEST_F (ProxyRetirementTest, ProxiesLetGoAtAShutDownWithoutAnyCommandAreDeletedWithThePoolThatWasNeverMade)
{
    XProxyProcessorPool::XdeleteInstance();

    // A manager deleted soon after it brought its devices back: no command ever ran.
    WatchedProxy::Record record;
    std::vector<std::shared_ptr<XDeviceProxy>> handedOver;
    handedOver.emplace_back (new WatchedProxy (record), ProxyRetirement::deleteOnceIdle);
    ProxyRetirement::letGo (std::move (handedOver));

    // The shut-down deletes the pool next; the message loop does not turn again.
    XProxyProcessorPool::XdeleteInstance();
    EXPECT_TRUE (record.deleted);
    EXPECT_EQ (record.deletingThread.load(), std::this_thread::get_id());
}
