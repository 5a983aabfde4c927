/*
 * Checks how an event loop registers sockets and serves them, above all when callbacks change the
 * registrations while a pass is running. A pass has three stages: collecting the registered
 * sockets into an array, dispatching the ones in it that are ready, and finishing, which carries
 * out postponed removals. The tests mostly skip the waiting and hand the ready array over
 * directly, so plain numbers can stand in for real sockets. Callbacks write names to a shared list
 * whose order shows who was served and when. Some tests also look into the loop's own lists and
 * counters.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"

#include "DanteApiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

using namespace DanteApiTest;

namespace
{
    /** A socket registration's context: its name goes to the log when it is served, then its action runs. */
    struct Probe
    {
        std::string name;
        // Points to the fixture's served list, so that the names of different probes end up in one
        // sequence.
        std::vector<std::string>* log = nullptr;
        // Optional. It runs inside the dispatch, which lets a test add, remove or delete from
        // within a callback.
        std::function<void()> action;
    };

    // The callback behind the registrations here, which tells them apart by context. A suffix
    // marks a write interest or a cause other than 0, so a plain name in served also proves that
    // it was called for another interest than writing and with cause 0.
    void onSocket (int cause, aud_socket_t, int interest, void* context)
    {
        auto* probe = static_cast<Probe*> (context);
        probe->log->push_back (probe->name + (interest == AUD_INTEREST_WRITE ? " (write)" : "")
                               + (cause != 0 ? " (other cause)" : ""));

        if (probe->action)
            probe->action();
    }

    // Owns one loop for each test, along with the probes registered in it. The loop is deleted in
    // TearDown, before the probes are destroyed, so registrations do not outlive their contexts.
    class AudSocketSet : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (aud_event_loop_new (&loop), AUD_SUCCESS);
        }

        void TearDown() override
        {
            // Succeeds only when no dispatch is left open, so a test that dispatches by hand also
            // has to call aud_event_loop_finish_dispatch.
            EXPECT_EQ (aud_event_loop_delete (loop), AUD_SUCCESS);
        }

        Probe* probe (const std::string& name, std::function<void()> action = {})
        {
            probes.push_back ({ name, &served, std::move (action) });
            // The registration keeps this pointer as its context. A std::list does not move its
            // elements when it grows, even if a callback adds a probe in the middle of a pass.
            return &probes.back();
        }

        aud_error_t add (aud_socket_t socket, Probe* context, int mode = AUD_SOCKET_ADD_OR_REPLACE,
                         int interest = AUD_INTEREST_READ)
        {
            return aud_event_loop_set_socket (loop, socket, interest, &onSocket, context, mode);
        }

        // A null callback means removal. With the default mode, removing a socket that is not
        // registered gives AUD_ERR_NOTFOUND instead of passing silently.
        aud_error_t remove (aud_socket_t socket, int mode = AUD_SOCKET_MODIFY_ONLY, int interest = AUD_INTEREST_READ)
        {
            return aud_event_loop_set_socket (loop, socket, interest, nullptr, nullptr, mode);
        }

        /** One dispatch of the read set over the sockets given as ready, and its end. */
        void dispatchReady (std::initializer_list<aud_socket_t> ready)
        {
            aud_socket_array_t array {};

            for (auto socket : ready)
                aud_socket_array_add (&array, socket);

            // The loop goes by the array alone and does not check whether a socket is really
            // readable.
            EXPECT_EQ (aud_event_loop_dispatch_sockets (loop, AUD_INTEREST_READ, &array), AUD_SUCCESS);
            EXPECT_EQ (aud_event_loop_finish_dispatch (loop), AUD_SUCCESS);
        }

        // Looks directly into the loop's structures, since the tests also check what is registered
        // and not just what is served.
        const aud_interest_set_t& readSet() const { return loop->sockets->interests[AUD_INTEREST_READ]; }

        aud_event_loop_t* loop = nullptr;
        std::vector<std::string> served;
        std::list<Probe> probes;
    };
}

TEST_F (AudSocketSet, RegistrationAnswersByModeAndWhatIsRegistered)
{
    struct Case
    {
        const char* name;
        // Whether socket 7 is already registered, with the "before" probe as context, when the
        // call under test is made.
        bool registeredBefore;
        int mode;
        bool withCallback;
        int interest;
        aud_socket_t socket;
        aud_error_t expected;
        // Expected number of entries in the set, which shows that a refused call adds and removes
        // nothing.
        uint32_t registrationsAfter;
    };

    const Case cases[] = {
        { "add only on a known socket", true, AUD_SOCKET_ADD_ONLY, true, 0, 7, AUD_ERR_ALREADY, 1 },
        { "add only, removing a known socket", true, AUD_SOCKET_ADD_ONLY, false, 0, 7, AUD_ERR_ALREADY, 1 },
        { "modify only on an unknown socket", false, AUD_SOCKET_MODIFY_ONLY, true, 0, 7, AUD_ERR_NOTFOUND, 0 },
        { "modify only, removing an unknown socket", false, AUD_SOCKET_MODIFY_ONLY, false, 0, 7, AUD_ERR_NOTFOUND, 0 },
        { "add or replace, removing an unknown socket", false, AUD_SOCKET_ADD_OR_REPLACE, false, 0, 7, AUD_SUCCESS, 0 },
        { "add only on an unknown socket", false, AUD_SOCKET_ADD_ONLY, true, 0, 7, AUD_SUCCESS, 1 },
        { "modify only on a known socket", true, AUD_SOCKET_MODIFY_ONLY, true, 0, 7, AUD_SUCCESS, 1 },
        { "modify only, removing a known socket", true, AUD_SOCKET_MODIFY_ONLY, false, 0, 7, AUD_SUCCESS, 0 },
        { "add or replace on a known socket", true, AUD_SOCKET_ADD_OR_REPLACE, true, 0, 7, AUD_SUCCESS, 1 },
        { "the exception set", false, AUD_SOCKET_ADD_ONLY, true, 2, 7, AUD_SUCCESS, 1 },
        { "interest set 3", false, AUD_SOCKET_ADD_ONLY, true, 3, 7, AUD_ERR_INVALIDPARAMETER, 0 },
        { "socket -1", false, AUD_SOCKET_ADD_ONLY, true, 0, -1, AUD_ERR_INVALIDPARAMETER, 0 },
        { "mode 3", false, 3, true, 0, 7, AUD_ERR_INVALIDPARAMETER, 0 },
    };

    for (const auto& c : cases)
    {
        // A fresh loop for each case, so that a registration from one row cannot affect the next.
        aud_event_loop_t* own = nullptr;
        ASSERT_EQ (aud_event_loop_new (&own), AUD_SUCCESS);
        auto* before = probe ("before");
        auto* after = probe ("after");
        // Interest 3 is outside the array of sets. Such a case looks at set 0 instead, which has
        // to be empty.
        const int interest = c.interest < AUD_NUM_INTERESTS ? c.interest : 0;

        if (c.registeredBefore)
        {
            ASSERT_EQ (aud_event_loop_set_socket (own, 7, interest, &onSocket, before, AUD_SOCKET_ADD_ONLY), AUD_SUCCESS) << c.name;
        }

        EXPECT_EQ (aud_event_loop_set_socket (own, c.socket, c.interest, c.withCallback ? &onSocket : nullptr, after, c.mode),
                   c.expected) << c.name;

        const auto& set = own->sockets->interests[interest];
        EXPECT_EQ (set.registrations.count, c.registrationsAfter) << c.name;
        // The registration list and the socket array are two views of the same set and have to
        // change together.
        EXPECT_EQ (set.sockets.count, c.registrationsAfter) << c.name;

        if (c.registrationsAfter == 1)
        {
            const auto* registration = static_cast<aud_socket_registration_t*> (set.registrations.head->data);
            // The new context is expected only after a successful call with a callback. Adding
            // with AUD_SOCKET_ADD_ONLY on a known socket gives AUD_ERR_ALREADY and keeps "before",
            // while modifying it puts "after" in its place.
            const bool replaced = c.expected == AUD_SUCCESS && c.withCallback;
            EXPECT_EQ (registration->context, replaced ? after : before) << c.name;
        }

        EXPECT_EQ (aud_event_loop_delete (own), AUD_SUCCESS) << c.name;
    }

    EXPECT_EQ (aud_event_loop_set_socket (nullptr, 7, 0, &onSocket, nullptr, 0), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (AudSocketSet, ASocketRemovedByItsOwnCallbackIsNotCalledAgain)
{
    SocketPair pair;
    ASSERT_TRUE (pair.isOpen());
    ASSERT_EQ (add (pair.near(), probe ("self-removing", [&] { EXPECT_EQ (remove (pair.near()), AUD_SUCCESS); })),
               AUD_SUCCESS);
    ASSERT_TRUE (pair.sendToNear());

    aud_socket_array_t ready {};
    // Collecting lists the registered sockets without waiting for them, so the array holds this
    // one socket.
    ASSERT_EQ (aud_event_loop_collect_sockets (loop, AUD_INTEREST_READ, &ready), AUD_SUCCESS);
    ASSERT_EQ (ready.count, 1u);
    ready.sockets[1] = pair.near();     // as if the wait had reported it twice
    ready.count = 2;

    // The first entry calls the probe, which removes itself. The second entry for the same socket
    // must then find nothing to call.
    ASSERT_EQ (aud_event_loop_dispatch_sockets (loop, AUD_INTEREST_READ, &ready), AUD_SUCCESS);
    EXPECT_EQ (served, (std::vector<std::string> { "self-removing" }));

    // Pending until the end of dispatch, then gone.
    ASSERT_EQ (readSet().registrations.count, 1u);
    // During a dispatch a removal just marks the entry, so the list being walked keeps its links.
    // Finishing the dispatch takes the marked entry out.
    EXPECT_EQ (static_cast<aud_socket_registration_t*> (readSet().registrations.head->data)->state,
               AUD_SOCKET_REMOVAL_PENDING);
    EXPECT_EQ (aud_event_loop_finish_dispatch (loop), AUD_SUCCESS);
    EXPECT_EQ (readSet().registrations.count, 0u);
    EXPECT_EQ (readSet().sockets.count, 0u);

    // Still readable, but no longer served.
    dispatchReady ({ pair.near() });
    EXPECT_EQ (served.size(), 1u);
    // The callback did not read, so the byte is still waiting. That the probe was not served again
    // is due to the removal, not to a lack of data.
    EXPECT_EQ (pair.receiveAtNear(), "x");
}

TEST_F (AudSocketSet, ASocketAddedDuringDispatchIsNotCalledInThatPass)
{
    // The walk meets the added registration after the one behind the adder.
    ASSERT_EQ (add (10, probe ("first", [&] { EXPECT_EQ (add (11, probe ("added")), AUD_SUCCESS); })), AUD_SUCCESS);
    ASSERT_EQ (add (12, probe ("behind")), AUD_SUCCESS);

    dispatchReady ({ 10, 11, 12 });
    // Socket 11 is in the ready array and registered by the time the walk ends, yet it has to wait
    // for the next pass.
    EXPECT_EQ (served, (std::vector<std::string> { "first", "behind" }));
    EXPECT_EQ (readSet().registrations.count, 3u);
    EXPECT_TRUE (aud_socket_array_contains (&readSet().sockets, 11));

    served.clear();
    // Without this the first probe would register socket 11 again in the second pass and replace
    // the "added" entry.
    probes.front().action = nullptr;
    dispatchReady ({ 10, 11, 12 });
    // The walk follows the order of registration, so the latest entry comes last although 11 is
    // the middle number.
    EXPECT_EQ (served, (std::vector<std::string> { "first", "behind", "added" }));
}

TEST_F (AudSocketSet, ReRegisteringAPendingRemovalRevivesItWithTheNewCallback)
{
    auto* revived = probe ("revived");
    // Socket 20 has to be registered before 21, so that its callback runs while 21 is still to
    // come in the same pass.
    ASSERT_EQ (add (20, probe ("reviver", [&]
    {
        EXPECT_EQ (remove (21), AUD_SUCCESS);
        // A pending removal already counts as gone: removing it again finds nothing, and
        // AUD_SOCKET_ADD_ONLY does not answer AUD_ERR_ALREADY.
        EXPECT_EQ (remove (21), AUD_ERR_NOTFOUND);
        EXPECT_EQ (add (21, revived, AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);
    })), AUD_SUCCESS);
    ASSERT_EQ (add (21, probe ("original")), AUD_SUCCESS);

    dispatchReady ({ 20, 21 });
    // Neither callback of socket 21 runs in this pass: the original was removed and the revived
    // one counts as newly added.
    EXPECT_EQ (served, (std::vector<std::string> { "reviver" }));
    // The marked entry was reused, so there is no third one, and finishing did not delete it.
    ASSERT_EQ (readSet().registrations.count, 2u);

    served.clear();
    // Outside a dispatch the removal takes effect at once. The reviver has to go, or it would
    // remove and revive socket 21 once more.
    ASSERT_EQ (remove (20), AUD_SUCCESS);
    dispatchReady ({ 20, 21 });
    EXPECT_EQ (served, (std::vector<std::string> { "revived" }));
}

TEST_F (AudSocketSet, ASocketRegisteredTwiceIsServedOncePerPass)
{
    SocketPair pair;
    ASSERT_TRUE (pair.isOpen());
    ASSERT_EQ (add (pair.near(), probe ("first")), AUD_SUCCESS);
    // Replaces the callback context of the existing entry. The write registration below succeeds
    // with AUD_SOCKET_ADD_ONLY because every interest has a set of its own.
    ASSERT_EQ (add (pair.near(), probe ("second")), AUD_SUCCESS);
    ASSERT_EQ (add (pair.near(), probe ("writer"), AUD_SOCKET_ADD_ONLY, AUD_INTEREST_WRITE), AUD_SUCCESS);
    EXPECT_EQ (readSet().registrations.count, 1u);

    aud_socket_array_t readable {};
    aud_socket_array_add (&readable, pair.near());
    aud_socket_array_t writable = readable;

    ASSERT_EQ (aud_event_loop_dispatch_sockets (loop, AUD_INTEREST_READ, &readable), AUD_SUCCESS);
    ASSERT_EQ (aud_event_loop_dispatch_sockets (loop, AUD_INTEREST_WRITE, &writable), AUD_SUCCESS);
    EXPECT_EQ (served, (std::vector<std::string> { "second", "writer (write)" }));
    // Dispatching takes the served sockets out of the array, so the caller can see what was left
    // over.
    EXPECT_EQ (readable.count, 0u);
    EXPECT_EQ (writable.count, 0u);
    // Two callbacks ran but the value is 3, which fits a mask with one bit for the read set and
    // one for the write set. Finishing resets it.
    EXPECT_EQ (loop->sockets->dispatched, 3u);

    EXPECT_EQ (aud_event_loop_finish_dispatch (loop), AUD_SUCCESS);
    EXPECT_EQ (loop->sockets->dispatched, 0u);
}

TEST_F (AudSocketSet, TheSocketAfterTheThousandTwentyFourthIsRefusedAndNothingRegistered)
{
    auto* context = probe ("many");

    // Fills the set to its last place. The numbers are not open sockets, and nothing is
    // dispatched, so one shared probe is enough.
    for (aud_socket_t socket = 5000; socket < 5000 + (aud_socket_t) AUD_SOCKET_SET_SIZE; ++socket)
        ASSERT_EQ (add (socket, context, AUD_SOCKET_ADD_ONLY), AUD_SUCCESS) << socket;

    EXPECT_EQ (add (9999, context), AUD_ERR_NOBUFS);
    // The refused socket must be missing from the list and from the array alike. An entry in just
    // one of them would leave the two out of step.
    EXPECT_EQ (readSet().registrations.count, AUD_SOCKET_SET_SIZE);
    EXPECT_EQ (readSet().sockets.count, AUD_SOCKET_SET_SIZE);
    EXPECT_FALSE (aud_socket_array_contains (&readSet().sockets, 9999));

    // A registered one can still be replaced, and room made.
    EXPECT_EQ (add (5000, context), AUD_SUCCESS);
    EXPECT_EQ (remove (5000), AUD_SUCCESS);
    EXPECT_EQ (add (9999, context), AUD_SUCCESS);
    // Removing socket 5000 moves the later ones down by one place, so 5001 is now first and the
    // newcomer takes the last place.
    EXPECT_EQ (readSet().sockets.sockets[AUD_SOCKET_SET_SIZE - 1], 9999);
    EXPECT_EQ (readSet().sockets.sockets[0], 5001);
}

TEST_F (AudSocketSet, CollectingMergesWithoutDuplicatesUpToTheLimit)
{
    auto* context = probe ("collected");

    for (aud_socket_t socket : { 3, 4, 5 })
        ASSERT_EQ (add (socket, context), AUD_SUCCESS);

    ASSERT_EQ (add (6, context, AUD_SOCKET_ADD_ONLY, AUD_INTEREST_WRITE), AUD_SUCCESS);
    // Four sockets were added, so this is no count of them. The 3 fits a mask with a bit each for
    // the read and the write set.
    EXPECT_EQ (loop->sockets->changed, 3u);

    aud_socket_array_t array {};
    // Socket 4 is registered as well and must not appear twice, while 9 is unknown to the loop and
    // must be kept. The missing 3 and 5 are appended, and 6 stays out as it waits for writing.
    aud_socket_array_add (&array, 4);
    aud_socket_array_add (&array, 9);
    ASSERT_EQ (aud_event_loop_collect_sockets (loop, AUD_INTEREST_READ, &array), AUD_SUCCESS);
    EXPECT_EQ (std::vector<aud_socket_t> (array.sockets, array.sockets + array.count),
               (std::vector<aud_socket_t> { 4, 9, 3, 5 }));
    EXPECT_EQ (loop->sockets->changed, 0u);

    aud_socket_array_t full {};

    // Leaves one place free. Socket 3, registered first, gets it; 4 and 5 no longer fit and are
    // left out, and the call still succeeds.
    for (aud_socket_t socket = 100; full.count < AUD_SOCKET_SET_SIZE - 1; ++socket)
        aud_socket_array_add (&full, socket);

    ASSERT_EQ (aud_event_loop_collect_sockets (loop, AUD_INTEREST_READ, &full), AUD_SUCCESS);
    EXPECT_EQ (full.count, AUD_SOCKET_SET_SIZE);
    EXPECT_EQ (full.sockets[AUD_SOCKET_SET_SIZE - 1], 3);

    EXPECT_EQ (aud_event_loop_collect_sockets (loop, 3, &array), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_event_loop_collect_sockets (loop, 0, nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (AudSocketSet, TheSetCannotBeDeletedWhileItDispatches)
{
    ASSERT_EQ (add (30, probe ("vandal", [&]
    {
        // Deleting the set or the loop from inside a callback is refused, because the walk still
        // needs the list after the callback returns. The loop stays usable, and TearDown can
        // delete it once the dispatch is finished.
        EXPECT_EQ (aud_socket_set_delete (loop->sockets), AUD_ERR_INVALIDSTATE);
        EXPECT_EQ (aud_event_loop_delete (loop), AUD_ERR_INVALIDSTATE);
    })), AUD_SUCCESS);

    dispatchReady ({ 30 });
    // Proves that the callback ran, since the two checks in it would otherwise be skipped
    // unnoticed.
    EXPECT_EQ (served.size(), 1u);
}
