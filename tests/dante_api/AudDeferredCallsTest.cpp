/*
 * Checks the queue of calls that an event loop puts off until its next run. The tests queue onCall
 * with a Probe as context; the callback adds a record to the fixture's list, which is then
 * compared with the expected order. The queue swaps between two arrays, so a call queued during a
 * run waits for the next one, and ids come in two ranges. Calls still queued when the loop is
 * deleted run at that point, so their probes have to outlive it.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    struct Call
    {
        int argument;
        uint32_t id;
        std::string name;
    };

    /** A deferred call's context: what it records, and what it does then. */
    struct Probe
    {
        std::string name;
        // Points to the fixture's list, not owned; onCall uses it without a check, so it must be
        // set before the call runs.
        std::vector<Call>* calls = nullptr;
        aud_event_loop_t* expectedOwner = nullptr;
        std::function<void()> action;
    };

    // Records the call before running the action, so whatever the action sets off appears later in
    // the list.
    void onCall (int argument, aud_event_loop_t* owner, uint32_t id, void* context)
    {
        auto* probe = static_cast<Probe*> (context);
        EXPECT_EQ (owner, probe->expectedOwner) << probe->name;
        probe->calls->push_back ({ argument, id, probe->name });

        if (probe->action)
            probe->action();
    }

    // Gives the cancel test a callback that differs from onCall.
    void otherCallback (int, aud_event_loop_t*, uint32_t, void*) {}

    class AudDeferredCalls : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (aud_event_loop_new (&loop), AUD_SUCCESS);
        }

        void TearDown() override
        {
            // Null when a test has deleted the loop itself. Otherwise the delete runs calls still
            // queued, which use calls and probes; both are members and so still exist here.
            if (loop != nullptr)
            {
                EXPECT_EQ (aud_event_loop_delete (loop), AUD_SUCCESS);
            }
        }

        Probe& probe (const std::string& name, std::function<void()> action = {})
        {
            // Each Probe has its own allocation, so references and queued context pointers stay
            // valid when the vector grows.
            probes.push_back (std::make_unique<Probe> (Probe { name, &calls, loop, std::move (action) }));
            return *probes.back();
        }

        // The queue hands the address of context to onCall later, so the Probe must live until the
        // call has run or been cancelled.
        uint32_t queue (Probe& context)
        {
            uint32_t id = 0;
            EXPECT_EQ (aud_deferred_call_add (&loop->deferred, &id, &onCall, &context), AUD_SUCCESS);
            return id;
        }

        unsigned int run()
        {
            unsigned int count = 0;
            EXPECT_EQ (aud_deferred_calls_run (&loop->deferred, 0, &count), AUD_SUCCESS);
            return count;
        }

        std::vector<std::string> names() const
        {
            std::vector<std::string> result;

            for (const auto& call : calls)
                result.push_back (call.name);

            return result;
        }

        aud_event_loop_t* loop = nullptr;
        std::vector<Call> calls;
        std::vector<std::unique_ptr<Probe>> probes;
    };
}

TEST_F (AudDeferredCalls, CancellingWithTheWrongContextIsRefusedAndTheCallStillRuns)
{
    auto& kept = probe ("kept");
    auto& cancelled = probe ("cancelled");
    const auto keptId = queue (kept);
    const auto cancelledId = queue (cancelled);

    // A cancel needs id, callback and context to match. With two calls queued the ids are 1 and 2,
    // so 3 names nothing.
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, keptId, &onCall, &cancelled), AUD_ERR_NOTFOUND);
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, keptId, &otherCallback, &kept), AUD_ERR_NOTFOUND);
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, 3, &onCall, &kept), AUD_ERR_NOTFOUND);
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, cancelledId, &onCall, &cancelled), AUD_SUCCESS);

    EXPECT_EQ (run(), 1u);
    EXPECT_EQ (names(), (std::vector<std::string> { "kept" }));
    EXPECT_EQ (calls[0].id, keptId);
    EXPECT_EQ (calls[0].argument, 0);

    // Once run, the id names nothing.
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, keptId, &onCall, &kept), AUD_ERR_NOTFOUND);
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, 0, &onCall, &kept), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, keptId, nullptr, &kept), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (AudDeferredCalls, ACallQueuedInsideACallRunsInTheNextRun)
{
    auto& inner = probe ("inner");
    // Queues inner while the run is under way. It lands in the other array, so the first run
    // counts 1 and leaves one call pending.
    auto& outer = probe ("outer", [&] { queue (inner); });
    queue (outer);

    EXPECT_TRUE (aud_deferred_calls_pending (&loop->deferred));
    EXPECT_EQ (run(), 1u);
    EXPECT_EQ (names(), (std::vector<std::string> { "outer" }));
    EXPECT_TRUE (aud_deferred_calls_pending (&loop->deferred));

    EXPECT_EQ (run(), 1u);
    EXPECT_EQ (names(), (std::vector<std::string> { "outer", "inner" }));
    EXPECT_FALSE (aud_deferred_calls_pending (&loop->deferred));
    EXPECT_EQ (run(), 0u);
}

TEST_F (AudDeferredCalls, ACallCancelledByAnEarlierOneInTheSameRunIsSkipped)
{
    // Captured by reference because the id is not known until later has been queued, and earlier
    // must go first to run first.
    uint32_t laterId = 0;
    auto& later = probe ("later");
    auto& earlier = probe ("earlier", [&]
    {
        EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, laterId, &onCall, &later), AUD_SUCCESS);
        // A run inside a run is refused, and the outer one still finishes.
        EXPECT_EQ (aud_deferred_calls_run (&loop->deferred, 0, nullptr), AUD_ERR_INVALIDSTATE);
    });
    queue (earlier);
    laterId = queue (later);

    EXPECT_EQ (run(), 1u);
    EXPECT_EQ (names(), (std::vector<std::string> { "earlier" }));
}

TEST_F (AudDeferredCalls, ReleasingTheQueueRunsPendingCallsWithArgumentOne)
{
    auto& pending = probe ("pending");
    auto& cancelled = probe ("cancelled");
    queue (pending);
    const auto id = queue (cancelled);
    aud_deferred_call_cancel (&loop->deferred, id, &onCall, &cancelled);

    // Calls made on release get 1 where a normal run passes 0, so a callback can tell the two
    // apart.
    EXPECT_EQ (aud_event_loop_delete (loop), AUD_SUCCESS);
    // Keeps TearDown from deleting the loop a second time.
    loop = nullptr;

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].name, "pending");
    EXPECT_EQ (calls[0].argument, 1);

    // A queue of one's own, released directly.
    aud_deferred_queue_t own {};
    ASSERT_EQ (aud_deferred_queue_init (&own, nullptr, AUD_DEFERRED_CALL_CAPACITY), AUD_SUCCESS);
    auto& direct = probe ("direct");
    // This queue is set up without an owner, so the callback must receive null instead of the
    // loop.
    direct.expectedOwner = nullptr;
    ASSERT_EQ (aud_deferred_call_add (&own, nullptr, &onCall, &direct), AUD_SUCCESS);
    EXPECT_EQ (aud_deferred_queue_release (&own), AUD_SUCCESS);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1].argument, 1);
    EXPECT_EQ (aud_deferred_queue_release (&own), AUD_ERR_NOTINITIALISED);
}

TEST_F (AudDeferredCalls, IdsOfTheSecondArrayCarryBitThirtyOne)
{
    auto& context = probe ("call");
    // Ids count from 1 within an array and start over when it is next filled, so an old id can
    // come to name a new call.
    EXPECT_EQ (queue (context), 1u);
    EXPECT_EQ (queue (context), 2u);
    run();

    // The arrays swapped: new calls go to the second one.
    EXPECT_EQ (queue (context), 0x80000001u);
    EXPECT_EQ (queue (context), 0x80000002u);
    run();
    EXPECT_EQ (queue (context), 1u);
    run();

    std::vector<uint32_t> ids;

    for (const auto& call : calls)
        ids.push_back (call.id);

    EXPECT_EQ (ids, (std::vector<uint32_t> { 1, 2, 0x80000001u, 0x80000002u, 1 }));

    // An id of the second array cancels there only.
    const auto second = queue (context);
    EXPECT_EQ (second, 0x80000001u);
    // Without bit 31 the id is 1 and refers to the first array, where nothing is queued.
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, second & ~AUD_DEFERRED_CALL_SECOND_ARRAY, &onCall, &context),
               AUD_ERR_NOTFOUND);
    EXPECT_EQ (aud_deferred_call_cancel (&loop->deferred, second, &onCall, &context), AUD_SUCCESS);
}

TEST_F (AudDeferredCalls, GrowsPastSixteenCallsAndKeepsTheirOrder)
{
    std::vector<std::string> expected;

    for (int i = 0; i < 40; ++i)
    {
        queue (probe ("call " + std::to_string (i)));
        expected.push_back ("call " + std::to_string (i));
    }

    // Forty calls are too many for 16 or 32 places; doubling gets to 64.
    EXPECT_EQ (loop->deferred.arrays[0].capacity, 64u);
    EXPECT_EQ (run(), 40u);
    EXPECT_EQ (names(), expected);

    // The second array starts at the larger capacity.
    queue (probe ("after"));
    // The call stays queued here and runs when TearDown deletes the loop.
    EXPECT_EQ (loop->deferred.arrays[1].capacity, 64u);
}

TEST_F (AudDeferredCalls, AQueueThatIsNotSetUpAnswersNotInitialised)
{
    // All zero and never set up. The arguments passed with it are otherwise valid, which leaves
    // the queue's state as the reason for each refusal.
    aud_deferred_queue_t unset {};
    auto& context = probe ("call");

    EXPECT_EQ (aud_deferred_call_add (&unset, nullptr, &onCall, &context), AUD_ERR_NOTINITIALISED);
    EXPECT_EQ (aud_deferred_call_cancel (&unset, 1, &onCall, &context), AUD_ERR_NOTINITIALISED);
    EXPECT_EQ (aud_deferred_calls_run (&unset, 0, nullptr), AUD_ERR_NOTINITIALISED);
    EXPECT_EQ (aud_deferred_call_add (&loop->deferred, nullptr, nullptr, &context), AUD_ERR_INVALIDPARAMETER);
    EXPECT_FALSE (aud_deferred_calls_pending (&unset));
}
