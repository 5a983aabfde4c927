#include "transport/SocketPoller.h"

#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
    using namespace XTransportTest;

    /** A connection with no socket whose passes wait until the gate opens. */
    class GatedConnection final : public SocketPoller::Connection
    {
    public:
        explicit GatedConnection (juce::WaitableEvent& gateToUse, std::atomic<int>& insideCount)
            : gate (gateToUse), inside (insideCount) {}

        SocketPoller::Next servePass (bool) override
        {
            ++inside;
            gate.wait (10000);
            --inside;
            ++passes;
            return {};
        }

        std::atomic<int> passes { 0 };

    private:
        juce::WaitableEvent& gate;
        std::atomic<int>& inside;
    };

    constexpr int poolSize = 3;
}

TEST (SocketPoller, RunsOnlyItsWaitingThreadUntilPassesComeAndThenNoMorePassThreadsThanItsPool)
{
    SocketPoller poller (poolSize);
    EXPECT_EQ (poller.getNumThreads(), 1) << "no pass has asked for a thread yet";

    juce::WaitableEvent gate (true);
    std::atomic<int> inside { 0 };
    std::vector<std::unique_ptr<GatedConnection>> connections;

    for (int i = 0; i < 3 * poolSize; ++i)
    {
        connections.push_back (std::make_unique<GatedConnection> (gate, inside));
        poller.add (*connections.back(), -1, {});
        poller.wake (*connections.back());
    }

    ASSERT_TRUE (waitUntil ([&] { return inside == poolSize; }));
    juce::Thread::sleep (100);
    EXPECT_EQ (inside.load(), poolSize) << "the others wait for a pool thread";
    EXPECT_EQ (poller.getNumThreads(), 1 + poolSize);

    gate.signal();

    for (auto& connection : connections)
        EXPECT_TRUE (waitUntil ([&] { return connection->passes == 1; }));

    EXPECT_LE (poller.getNumThreads(), 1 + poolSize);

    for (auto& connection : connections)
        poller.remove (*connection);
}
