// A proxy a manager makes reads its cache files on the cache reader's thread,
// never on the thread that handles the report, and its commands wait for it.

#include "proxies/CacheFileReading.h"
#include "proxies/ProxyRetirement.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"

#include "foundation/XLog.h"

#include "XProxyManagerTestSupport.h"
#include "XLogCapture.h"
#include "XProxyTestSupport.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace XProxyManagerTest;
using XProxyTestSupport::waitUntil;

namespace
{
    constexpr juce::uint64 key = 0x001DC1000101ULL;
    const juce::String reportedHash ("0123456789abcdef0123456789abcdef");

    /** Keeps the cache reader busy with a reading of its own until released. */
    class HeldReader
    {
    public:
        HeldReader()
        {
            reading.queue (holder, [this] { released.get_future().wait(); });
        }

        ~HeldReader()
        {
            release();
            reading.waitUntilDone();
        }

        void release()
        {
            if (! isReleased.exchange (true))
                released.set_value();
        }

    private:
        XDeviceProxy holder { nullptr };
        CacheFileReading reading;
        std::promise<void> released;
        std::atomic<bool> isReleased { false };
    };

    class CacheFileReadingOfManagers : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            XregisterProxyClasses();
            libraries = std::make_unique<XScopedDefinitionLibraries> (libraryDocuments());
        }

        void TearDown() override
        {
            XDravikDeviceProxyManager::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            ProxyRetirement::waitUntilAllDeleted();
            dispatchPendingMessages();
            libraries.reset();
        }

        static XDravikDeviceProxyManager& rack()        { return *XDravikDeviceProxyManager::XgetInstance(); }

        /** A report of a rack DSP device that says its netlist has the hash; it has no cache file. */
        static void report()
        {
            auto record = rackReport (key, "Stage Rack", rackDSP);
            record->XsetNetlistHash (reportedHash);
            rack().XDeviceInfoReceived (key, record.get(), false);
        }

        static juce::String netlistHashOf (XDravikDSPDeviceProxy& proxy)
        {
            const juce::ScopedLock sl (proxy.getIdentityLock());
            return proxy.getRackIdentity()->XgetNetlistHash();
        }

        std::unique_ptr<XScopedDefinitionLibraries> libraries;
    };
}

TEST_F (CacheFileReadingOfManagers, AReportedDeviceIsListedBeforeItsCacheFilesAreReadAndItsCommandsWaitForThem)
{
    HeldReader held;
    report();

    const auto proxy = rack().findDeviceProxy (key);
    auto* dsp = dynamic_cast<XDravikDSPDeviceProxy*> (proxy.get());
    ASSERT_NE (dsp, nullptr) << "the report waited for the cache files";
    EXPECT_EQ (netlistHashOf (*dsp), reportedHash) << "the cache files were read on the reporting thread";

    std::atomic<bool> commandMayRun { false };
    std::thread command ([&] { dsp->waitUntilReadyForCommands(); commandMayRun = true; });
    EXPECT_FALSE (waitUntil ([&] { return commandMayRun.load(); }, 200)) << "a command ran before the cache files were read";

    held.release();

    // No netlist in the cache: the hash the report gave is no copy's, and goes.
    EXPECT_TRUE (waitUntil ([&] { return netlistHashOf (*dsp).isEmpty(); }));
    EXPECT_TRUE (waitUntil ([&] { return commandMayRun.load(); }));
    command.join();
}

TEST_F (CacheFileReadingOfManagers, AProxyRemovedBeforeItsTurnIsKeptUntilItAndNotRead)
{
    XLogCapture log (XUtility::XlogError);

    {
        HeldReader held;
        report();

        auto proxy = rack().findDeviceProxy (key);
        auto* dsp = dynamic_cast<XDravikDSPDeviceProxy*> (proxy.get());
        ASSERT_NE (dsp, nullptr);

        rack().xremoveDeviceProxy (key);
        EXPECT_TRUE (dsp->isRetired());
        EXPECT_EQ (dsp->getNumRunningCommands(), 1) << "the queued reading does not keep the proxy";

        // The last reference goes while the reading waits for its turn.
        proxy.reset();
        dispatchPendingMessages();
    }

    // Deleted once its turn has passed (the sanitizer sees a reading of a deleted proxy).
    ProxyRetirement::waitUntilAllDeleted();
    EXPECT_FALSE (log.getMessages().joinIntoString ("\n").contains ("XloadFromCacheFile")) << "a retired proxy was read";
}
