// The lock-free way from any thread to the message thread.

#include "foundation/MessageThreadMailbox.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    /** A message manager on the test's thread for one test, shut down as the
        framework shuts down (its DeletedAtShutdown objects first). */
    class MessageThreadMailboxTest : public ::testing::Test
    {
    protected:
        // The first call creates the manager and makes the calling thread its message thread, so
        // the calls run on the test's own thread whenever it dispatches.
        void SetUp() override       { juce::MessageManager::getInstance(); }

        void TearDown() override
        {
            juce::DeletedAtShutdown::deleteAll();
            juce::MessageManager::deleteInstance();
        }

        /** Dispatches until the condition holds, for at most five seconds. */
        template <typename Condition>
        static bool deliverUntil (Condition&& condition)
        {
            const auto end = juce::Time::getMillisecondCounter() + 5000;

            // Sleeps only after a round that dispatched nothing, so waiting messages are taken
            // without delay and an idle wait does not spin.
            while (! condition() && juce::Time::getMillisecondCounter() < end)
                if (dispatchPendingMessages() == 0)
                    juce::Thread::sleep (1);

            // Asked once more, so that a condition met by the last round before the time ran out
            // still counts.
            return condition();
        }

        // Returns only when the call has been posted. Calls posted one after another through this
        // function therefore have a fixed order, though each comes from a thread of its own.
        static void postFromAnotherThread (std::function<void()> call)
        {
            std::thread poster ([&] { MessageThreadMailbox::post (std::move (call)); });
            poster.join();
        }
    };
}

TEST_F (MessageThreadMailboxTest, CallsFromManyThreadsAllRunOnTheMessageThreadEachThreadsInTheOrderPosted)
{
    constexpr int threads = 8, perThread = 2000;
    // The map and the counters need no lock, because only the posted calls change them and those
    // are expected on the test's thread. Only the start flag is shared with the posters.
    std::map<int, int> next;
    int received = 0, outOfOrder = 0, offTheMessageThread = 0;
    std::atomic<bool> go { false };
    std::vector<std::thread> posters;

    for (int t = 0; t < threads; ++t)
        posters.emplace_back ([&, t]
        {
            // Holds each thread until all have been started, so that their posts really overlap.
            while (! go) {}

            for (int n = 0; n < perThread; ++n)
                MessageThreadMailbox::post ([&, t, n]
                {
                    // next[t] is the number expected from thread t, so its calls must come as 0,
                    // 1, 2 and so on. The order between threads is left open.
                    outOfOrder += n != next[t]++ ? 1 : 0;
                    offTheMessageThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
                    ++received;
                });
        });

    // Delivered while they post, so that the first wakes go through the
    // framework's queue and the later ones through the mailbox's descriptor.
    go = true;
    EXPECT_TRUE (deliverUntil ([&] { return received == threads * perThread; })) << "received " << received;

    for (auto& poster : posters)
        poster.join();

    // All 16000 calls have arrived by now. One more round gives a call delivered twice the chance
    // to push the count above that.
    dispatchPendingMessages();
    EXPECT_EQ (received, threads * perThread) << "a call ran twice";
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (offTheMessageThread, 0);
}

TEST_F (MessageThreadMailboxTest, ACallPostedByARunningCallRunsAfterTheCallsAlreadyWaiting)
{
    std::vector<juce::String> ran;
    postFromAnotherThread ([&] { ran.push_back ("opening"); });
    ASSERT_TRUE (deliverUntil ([&] { return ran.size() == 1; }));
    // Takes what the opening call may have left in the framework's queue, so that it cannot wake
    // the mailbox for the calls below.
    dispatchPendingMessages();
    ran.clear();

    // The framework's queue is empty now: only the mailbox's own wake brings these.
    postFromAnotherThread ([&]
    {
        ran.push_back ("first");
        // Posted from the message thread while "second" already waits, so it has to go behind it.
        MessageThreadMailbox::post ([&] { ran.push_back ("posted by first"); });
    });
    postFromAnotherThread ([&] { ran.push_back ("second"); });

    EXPECT_TRUE (deliverUntil ([&] { return ran.size() == 3; }));
    EXPECT_EQ (ran, std::vector<juce::String> ({ "first", "second", "posted by first" }));
}

TEST_F (MessageThreadMailboxTest, ACallThatDispatchesMessagesItselfDoesNotRunLaterCallsBeforeThoseWaiting)
{
    std::vector<juce::String> ran;
    postFromAnotherThread ([&]
    {
        ran.push_back ("dispatching");
        postFromAnotherThread ([&] { ran.push_back ("posted meanwhile"); });
        // The inner post has been made by now, so this nested dispatch could bring it at once,
        // ahead of the two calls that have waited longer. The order checked below rules that out.
        dispatchPendingMessages();
    });
    postFromAnotherThread ([&] { ran.push_back ("waiting 1"); });
    postFromAnotherThread ([&] { ran.push_back ("waiting 2"); });

    EXPECT_TRUE (deliverUntil ([&] { return ran.size() == 4; }));
    EXPECT_EQ (ran, std::vector<juce::String> ({ "dispatching", "waiting 1", "waiting 2", "posted meanwhile" }));
}

TEST_F (MessageThreadMailboxTest, CallsWaitingAtShutDownAreDroppedAndTheNextMessageManagerGetsLaterOnes)
{
    bool ranFirst = false;
    postFromAnotherThread ([&] { ranFirst = true; });
    // One delivered call first, so that the mailbox is already set up with this message manager
    // when the next call is posted.
    ASSERT_TRUE (deliverUntil ([&] { return ranFirst; }));

    // Posted while the descriptor is watched, never delivered.
    auto token = std::make_shared<int> (0);
    bool ranWaiting = false;
    postFromAnotherThread ([&ranWaiting, token] { ranWaiting = true; });
    // One reference is held here and one by the waiting call. The count thus shows whether that
    // call still exists without running it.
    EXPECT_EQ (token.use_count(), 2);

    // The test shuts the first manager down itself. TearDown does the same for the second one,
    // created below.
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_EQ (token.use_count(), 1) << "the waiting call was kept";
    juce::MessageManager::deleteInstance();
    EXPECT_FALSE (ranWaiting);

    juce::MessageManager::getInstance();
    bool ranLater = false;
    postFromAnotherThread ([&] { ranLater = true; });
    EXPECT_TRUE (deliverUntil ([&] { return ranLater; }));
    // Checked again after the new manager has dispatched, as a call kept over the shut-down would
    // run only then.
    EXPECT_FALSE (ranWaiting);
}
