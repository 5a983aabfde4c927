/*
 * Drives the proxy's UDP and TCP link tests by hand: remote commands start and stop them, timer
 * callbacks are called directly and UDP replies are injected, so timeouts pass without real
 * waiting. Ticks decide when a message counts as lost, while the clock only sets the measured
 * round trip; moving one doesn't move the other. Outcomes are read from the counters, the
 * histogram, the test state and the delivered action messages.
 */
#include "XHalvoranProxyTestSupport.h"

#include <atomic>
#include <numeric>

using namespace XHalvoranProxyTest;

namespace
{
    /** A proxy whose round trips are timed on a clock the test moves. */
    class HalvoranDeviceProxyNetwork : public ProxyFixture
    {
    protected:
        void SetUp() override
        {
            ProxyFixture::SetUp();
            proxy->setMillisecondClock ([this] { return clock.load(); });
        }

        // Calls the timer callback directly and leaves the clock where it is, so a test that needs
        // a round trip has to advance the clock itself.
        void ticks (int count)
        {
            for (int i = 0; i < count; ++i)
                proxy->XnetworkTimerCallback();
        }

        std::vector<int> histogram() const
        {
            std::vector<int> buckets;

            for (int i = 0; i < XHalvoranDeviceProxy::numHistogramBuckets; ++i)
                buckets.push_back (proxy->getUdpTestHistogram (i));

            return buckets;
        }

        // Buckets not named stay at zero, so comparing with this also proves that nothing landed
        // elsewhere. Indices aren't checked and must be below numHistogramBuckets; a bucket named
        // twice keeps the last count.
        static std::vector<int> bucketsWith (std::initializer_list<std::pair<int, int>> counts)
        {
            std::vector<int> buckets ((size_t) XHalvoranDeviceProxy::numHistogramBuckets, 0);

            for (const auto& [bucket, count] : counts)
                buckets[(size_t) bucket] = count;

            return buckets;
        }

        // Atomic so that a read from another thread is well defined while the test advances it.
        // Only differences matter, not the starting value.
        std::atomic<juce::int64> clock { 1000000 };
    };
}

//==============================================================================
TEST_F (HalvoranDeviceProxyNetwork, ARepeatedTestCountsASilentDeviceLostEveryFiveTicksAndSendsAgainAtOnce)
{
    ASSERT_TRUE (proxy->XperformRemoteCommand (11, juce::var ("127.0.0.1")));
    EXPECT_TRUE (proxy->isUdpTestRepeating());
    EXPECT_EQ (proxy->getUdpTestInterface(), "127.0.0.1");
    ASSERT_TRUE (device.waitForCount (1));

    ticks (4);
    EXPECT_EQ (proxy->getUdpTestLost(), 0);
    EXPECT_EQ (proxy->getUdpTestSent(), 1);

    // The fifth silent tick does two things: it books the loss, which also adds one to bucket 12,
    // and it sends message 2. The count then starts over, so the next loss needs five more ticks.
    ticks (1);
    EXPECT_EQ (proxy->getUdpTestLost(), 1);
    EXPECT_EQ (proxy->getUdpTestSent(), 2) << "the next message goes out on the same tick";
    EXPECT_EQ (histogram(), bucketsWith ({ { 12, 1 } }));

    ticks (5);
    EXPECT_EQ (proxy->getUdpTestLost(), 2);
    EXPECT_EQ (proxy->getUdpTestSent(), 3);
    EXPECT_EQ (histogram(), bucketsWith ({ { 12, 2 } }));
    EXPECT_TRUE (device.waitForCount (3));
    EXPECT_EQ (proxy->getUdpTestState(), XHalvoranDeviceProxy::testRunning);

    EXPECT_TRUE (proxy->XperformRemoteCommand (12));
    EXPECT_FALSE (proxy->isUdpTestRepeating());
    EXPECT_EQ (proxy->getUdpTestState(), XHalvoranDeviceProxy::testIdle);
    ticks (10);
    EXPECT_EQ (proxy->getUdpTestSent(), 3) << "a stopped test sends nothing";
}

TEST_F (HalvoranDeviceProxyNetwork, RoundTripsFallIntoTheFirstBucketTheyFitAndLateRepliesAreIgnored)
{
    ASSERT_TRUE (proxy->XperformRemoteCommand (11, juce::var ("127.0.0.1")));

    // Each pass answers the outstanding message, then ticks once to send another. With the first
    // message from command 11 that makes 1 + 3 = 4 sent, but 3 received, since the duplicate
    // replies don't count. 3 ms lands in bucket 2; 2500 and 5000 ms share bucket 12 with losses.
    for (const int roundTrip : { 3, 2500, 5000 })
    {
        clock += roundTrip;
        proxy->XudpTestResponseReceived();
        EXPECT_EQ (proxy->getUdpTestSeconds(), -1) << roundTrip;

        proxy->XudpTestResponseReceived();   // a second reply to the same message
        ticks (1);                           // sends the next one
        EXPECT_EQ (proxy->getUdpTestSeconds(), 0) << roundTrip;
    }

    EXPECT_EQ (proxy->getUdpTestReceived(), 3);
    EXPECT_EQ (proxy->getUdpTestSent(), 4);
    EXPECT_EQ (histogram(), bucketsWith ({ { 2, 1 }, { 12, 2 } }));

    ticks (5);
    EXPECT_EQ (proxy->getUdpTestLost(), 1);
    EXPECT_EQ (histogram(), bucketsWith ({ { 2, 1 }, { 12, 3 } }));
}

TEST_F (HalvoranDeviceProxyNetwork, RoundTripsAreTimedOnTheMonotonicClock)
{
    // An empty function drops the test's clock. This must happen before the command, so that
    // sending and receiving are timed on the same clock.
    proxy->setMillisecondClock ({});
    ASSERT_TRUE (proxy->XperformRemoteCommand (11, juce::var ("127.0.0.1")));
    proxy->XudpTestResponseReceived();

    const auto fast = histogram();
    // Sums the first ten buckets instead of naming one, because the real delay varies from run to
    // run.
    EXPECT_EQ (std::accumulate (fast.begin(), fast.begin() + 10, 0), 1) << "well under 500 ms";
}

TEST_F (HalvoranDeviceProxyNetwork, ASingleTestFailsAtTheSixtySecondSilentTickAndPassesOnAReply)
{
    EXPECT_TRUE (proxy->XperformRemoteCommand (10));
    EXPECT_EQ (proxy->getUdpTestState(), XHalvoranDeviceProxy::testRunning);
    ASSERT_TRUE (device.waitForCount (1));

    ticks (61);
    EXPECT_EQ (proxy->getUdpTestState(), XHalvoranDeviceProxy::testRunning);
    // Tick 62 ends the test: 61 silent ticks still leave it running. Unlike a repeated test, it
    // sends no second message, so the sent count stays at 1.
    ticks (1);
    EXPECT_EQ (proxy->getUdpTestState(), XHalvoranDeviceProxy::testFailed);
    EXPECT_EQ (proxy->getUdpTestSeconds(), -1);
    EXPECT_EQ (proxy->getUdpTestSent(), 1);

    EXPECT_TRUE (proxy->XperformRemoteCommand (10));
    proxy->XudpTestResponseReceived();
    EXPECT_EQ (proxy->getUdpTestState(), XHalvoranDeviceProxy::testPassed);

    const auto messages = actions->deliveredMessages();
    EXPECT_EQ (messages, juce::StringArray ({ "h", "h", "h", "h" })) << "sent, failed, sent, passed";
}

TEST_F (HalvoranDeviceProxyNetwork, ATcpTestPassesWhenTheDeviceAnswersAndFailsWhenItRefuses)
{
    EXPECT_TRUE (proxy->XperformRemoteCommand (9));
    EXPECT_EQ (proxy->getTcpTestState(), XHalvoranDeviceProxy::testPassed);

    // Queued after the first test has passed, so the refusal meets only the second. Each TCP test
    // delivers one message, whether it passes or fails.
    device.queueResultCodes ({ 5 });
    EXPECT_FALSE (proxy->XperformRemoteCommand (9));
    EXPECT_EQ (proxy->getTcpTestState(), XHalvoranDeviceProxy::testFailed);
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ({ "g", "g" }));
}
