/*
 * Drives a domain provider and its watchers through their C interface, with a fake in place of the
 * API handle. A test changes the fields of the fixture's FakeHandle and tells the provider, which
 * reads the new values back through the callback table. Watchers made with watch() then report
 * through onEvent into one shared log, which the test can read as soon as the call returns. The
 * fixture creates the provider before each test and deletes the remaining watchers and then the
 * provider afterwards, so a test that deletes either itself must leave the fixture's pointers in a
 * state TearDown can handle.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DapiDomainWatchers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // Fills the whole identity with one value, so a test can recognise it by its first byte alone.
    // The fill must not be 0xFF, because that is how the ad hoc identity starts.
    aud_id_t managedDomain (uint8_t fill)
    {
        aud_id_t identity;
        std::memset (identity.bytes, fill, sizeof (identity.bytes));
        return identity;
    }

    /** What the API handle would answer the provider with; tests change it, then tell the provider. */
    struct FakeHandle
    {
        int mode = 2;
        // Together with status 3 this is the same pair a watcher takes when pinned to ad hoc, so
        // pinning under these defaults changes nothing and raises no event.
        aud_id_t identity = aud_id_adhoc();
        uint32_t status = 3;
        uint32_t connectionState = 1;
        bool hasDispatcher = false;
        // Keeps the addresses of the messages, not their contents, so an entry must not be
        // dereferenced once the sender's message has gone.
        std::vector<std::pair<uint16_t, const void*>> sent;

        // Lambdas without captures convert to plain function pointers, so each one finds its state
        // through the handle pointer given to dapi_domain_provider_new. That pointer must
        // therefore be a FakeHandle.
        static dapi_domain_provider_callbacks_t callbacks()
        {
            dapi_domain_provider_callbacks_t c {};
            c.getMode = [] (void* h) { return static_cast<FakeHandle*> (h)->mode; };
            c.getDomain = [] (void* h, aud_id_t* domainIdentity, uint32_t* domainStatus)
            {
                *domainIdentity = static_cast<FakeHandle*> (h)->identity;
                *domainStatus = static_cast<FakeHandle*> (h)->status;
            };
            c.getConnectionState = [] (void* h) { return static_cast<FakeHandle*> (h)->connectionState; };
            // The fake has no dispatcher object; its own address serves as the non-null answer.
            c.getDispatcher = [] (void* h) -> void* { return static_cast<FakeHandle*> (h)->hasDispatcher ? h : nullptr; };
            c.send = [] (void* h, uint16_t id, const void* message) -> aud_error_t
            {
                static_cast<FakeHandle*> (h)->sent.emplace_back (id, message);
                return AUD_SUCCESS;
            };
            return c;
        }
    };

    // A copy of what the watcher showed during the callback. It stays readable after the watcher
    // is deleted, and it holds the changing flag, which has another value once the pass has moved
    // on.
    struct Event
    {
        std::string watcher;
        uint32_t kind;
        uint8_t firstByte;
        uint32_t status;
        bool changing;
    };

    /** A watcher's context: its name, the shared log and what it does on an event. */
    struct Probe
    {
        std::string name;
        std::vector<Event>* log = nullptr;
        std::function<void (dapi_domain_watcher_t*, const dapi_domain_watcher_event_t*)> action;
    };

    // Needs a Probe as the watcher's context, because it is dereferenced unchecked. The event is
    // logged before the action runs, since the action may delete the watcher and nothing may be
    // read from it after that.
    void onEvent (dapi_domain_watcher_t* watcher, const dapi_domain_watcher_event_t* event)
    {
        auto* probe = static_cast<Probe*> (dapi_domain_watcher_get_context (watcher));
        probe->log->push_back ({ probe->name, event->kind, event->identity.bytes[0], event->status,
                                 dapi_domain_watcher_is_changing (watcher) });

        if (probe->action)
            probe->action (watcher, event);
    }

    class DapiDomainWatchers : public testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto callbacks = FakeHandle::callbacks();
            // The 10 is an id the provider keeps back, so the first watcher of a test gets 11.
            ASSERT_EQ (dapi_domain_provider_new (&callbacks, &handle, 10, &provider), AUD_SUCCESS);
        }

        void TearDown() override
        {
            // Watchers go first because a provider that still has any refuses deletion with
            // AUD_ERR_INVALIDSTATE.
            for (auto* watcher : watchers)
                dapi_domain_watcher_delete (watcher);

            EXPECT_EQ (dapi_domain_provider_delete (provider), AUD_SUCCESS);
        }

        // Creates a watcher that logs under the given name, then runs the optional action on each
        // event. Pass kept as false when the action deletes the watcher; otherwise TearDown would
        // delete it a second time.
        dapi_domain_watcher_t* watch (const std::string& name,
                                      std::function<void (dapi_domain_watcher_t*, const dapi_domain_watcher_event_t*)> action = {},
                                      bool kept = true)
        {
            // Each probe has its own heap allocation because the watcher holds its raw address,
            // which must not move when the vector grows.
            probes.push_back (std::make_unique<Probe> (Probe { name, &events, std::move (action) }));
            auto* watcher = dapi_domain_watcher_new (provider, probes.back().get(), &onEvent, nullptr);
            EXPECT_NE (watcher, nullptr);
            dapi_domain_watcher_enable_callbacks (watcher, true);

            if (kept)
                watchers.push_back (watcher);

            return watcher;
        }

        std::vector<uint32_t> kinds() const
        {
            std::vector<uint32_t> result;

            for (const auto& event : events)
                result.push_back (event.kind);

            return result;
        }

        // The provider holds the address of this member and the probes hold the address of events.
        // TearDown runs before members are destroyed, so both outlive the watchers and the
        // provider.
        FakeHandle handle;
        dapi_domain_provider_t* provider = nullptr;
        std::vector<dapi_domain_watcher_t*> watchers;
        std::vector<std::unique_ptr<Probe>> probes;
        std::vector<Event> events;
    };
}

TEST_F (DapiDomainWatchers, PinningToAManagedDomainIsRefusedAndToAdHocStopsFollowing)
{
    handle.identity = managedDomain (0x22);
    handle.status = 7;
    ASSERT_EQ (dapi_domain_provider_domain_changed (provider), AUD_SUCCESS);

    // Created after the change, so it starts with the managed domain and logs no event for it; the
    // log is still empty after the refused pin below.
    auto* watcher = watch ("pinned");
    EXPECT_EQ (dapi_domain_watcher_get_identity (watcher)->bytes[0], 0x22);

    const auto managed = managedDomain (0x33);
    EXPECT_EQ (dapi_domain_watcher_pin (watcher, &managed), AUD_ERR_NOTSUPPORTED);
    EXPECT_TRUE (dapi_domain_watcher_is_following (watcher));
    EXPECT_TRUE (events.empty());

    const auto adhoc = aud_id_adhoc();
    EXPECT_EQ (dapi_domain_watcher_pin (watcher, &adhoc), AUD_SUCCESS);
    EXPECT_FALSE (dapi_domain_watcher_is_following (watcher));
    EXPECT_EQ (kinds(), (std::vector<uint32_t> { DAPI_DOMAIN_EVENT_CHANGING, DAPI_DOMAIN_EVENT_CHANGED }));
    EXPECT_EQ (dapi_domain_watcher_get_identity (watcher)->bytes[0], 0xFF);
    // Status 3 comes with the ad hoc identity; the provider still reports 7.
    EXPECT_EQ (dapi_domain_watcher_get_status (watcher), 3u);

    // The provider's domain no longer reaches it.
    events.clear();
    // The status stays 7 in the handle, which is why 7 is expected again once the watcher follows.
    handle.identity = managedDomain (0x44);
    dapi_domain_provider_domain_changed (provider);
    EXPECT_TRUE (events.empty());

    // Following again takes the current domain.
    EXPECT_EQ (dapi_domain_watcher_pin (watcher, nullptr), AUD_SUCCESS);
    EXPECT_TRUE (dapi_domain_watcher_is_following (watcher));
    EXPECT_EQ (dapi_domain_watcher_get_identity (watcher)->bytes[0], 0x44);
    EXPECT_EQ (dapi_domain_watcher_get_status (watcher), 7u);
    EXPECT_EQ (kinds(), (std::vector<uint32_t> { DAPI_DOMAIN_EVENT_CHANGING, DAPI_DOMAIN_EVENT_CHANGED }));
}

TEST_F (DapiDomainWatchers, ADomainChangeIsToldBeforeAndAfterWithTheNewIdentity)
{
    watch ("first");
    auto* quiet = watch ("quiet");
    // watch() switched the callbacks on, so they have to be switched off again here, before the
    // change.
    dapi_domain_watcher_enable_callbacks (quiet, false);
    watch ("second");

    handle.identity = managedDomain (0x5A);
    handle.status = 1;
    ASSERT_EQ (dapi_domain_provider_domain_changed (provider), AUD_SUCCESS);

    ASSERT_EQ (events.size(), 4u);
    // Each watcher hears both events before the next one hears its first, in order of creation.
    // The new identity and status are already in place at the "changing" event, and only the
    // changing flag tells the two events apart.
    const Event expected[] = {
        { "first", DAPI_DOMAIN_EVENT_CHANGING, 0x5A, 1, true },
        { "first", DAPI_DOMAIN_EVENT_CHANGED, 0x5A, 1, false },
        { "second", DAPI_DOMAIN_EVENT_CHANGING, 0x5A, 1, true },
        { "second", DAPI_DOMAIN_EVENT_CHANGED, 0x5A, 1, false },
    };

    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ (events[i].watcher, expected[i].watcher) << i;
        EXPECT_EQ (events[i].kind, expected[i].kind) << i;
        EXPECT_EQ (events[i].firstByte, expected[i].firstByte) << i;
        EXPECT_EQ (events[i].status, expected[i].status) << i;
        EXPECT_EQ (events[i].changing, expected[i].changing) << i;
    }

    // A disabled watcher still keeps up.
    EXPECT_EQ (dapi_domain_watcher_get_identity (quiet)->bytes[0], 0x5A);
    EXPECT_EQ (dapi_domain_watcher_get_status (quiet), 1u);
}

TEST_F (DapiDomainWatchers, AnUnchangedIdentityWithANewStatusDeliversOnlyTheStatus)
{
    watch ("watcher");
    // Only the status moves, from 3 to 9, while the identity stays ad hoc, so no changing and
    // changed pair is due.
    handle.status = 9;
    ASSERT_EQ (dapi_domain_provider_domain_changed (provider), AUD_SUCCESS);
    EXPECT_EQ (kinds(), (std::vector<uint32_t> { DAPI_DOMAIN_EVENT_STATUS }));
    EXPECT_EQ (events[0].status, 9u);

    // Nothing new: nothing told.
    dapi_domain_provider_domain_changed (provider);
    EXPECT_EQ (events.size(), 1u);
}

TEST_F (DapiDomainWatchers, AWatcherFreedInItsOwnCallbackGoesAfterThePass)
{
    watch ("leaver", [this] (dapi_domain_watcher_t* self, const dapi_domain_watcher_event_t*)
    {
        // The id is read first, because self must not be used once it has been deleted.
        const auto id = dapi_domain_watcher_get_id (self);
        dapi_domain_watcher_delete (self);
        // The id stops resolving at once, although the pass that called this action is still
        // running.
        EXPECT_EQ (dapi_domain_provider_find_watcher (provider, id), nullptr);
        // Refused from inside a callback; the stayer also still belongs to the provider at this
        // point.
        EXPECT_EQ (dapi_domain_provider_delete (provider), AUD_ERR_INVALIDSTATE);
    }, false);
    auto* stayer = watch ("stayer");

    handle.identity = managedDomain (0x01);
    ASSERT_EQ (dapi_domain_provider_domain_changed (provider), AUD_SUCCESS);

    // The leaver heard "changing" only; the stayer heard both, and is alone now.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].watcher, "leaver");
    EXPECT_EQ (events[0].kind, DAPI_DOMAIN_EVENT_CHANGING);
    EXPECT_EQ (events[1].watcher, "stayer");
    EXPECT_EQ (events[2].watcher, "stayer");

    dapi_domain_watcher_delete (stayer);
    // The stayer was deleted by hand, so its pointer must leave the list before TearDown walks it.
    watchers.clear();
    // Success also shows that the leaver is really gone, because a watcher left behind would make
    // this call fail.
    EXPECT_EQ (dapi_domain_provider_delete (provider), AUD_SUCCESS);
    provider = nullptr;

    // TearDown expects its delete to succeed and a null provider is refused, so a new provider
    // takes the place of the deleted one.
    const auto callbacks = FakeHandle::callbacks();
    ASSERT_EQ (dapi_domain_provider_new (&callbacks, &handle, 10, &provider), AUD_SUCCESS);
}

TEST_F (DapiDomainWatchers, AWatcherFreedInItsOwnCallbackWhilePinnedIsFreedAfterwards)
{
    // The provider has to be managed first. Pinning to ad hoc is then a real change; from ad hoc
    // it would raise no event and the watcher would never delete itself.
    handle.identity = managedDomain (0x02);
    dapi_domain_provider_domain_changed (provider);
    auto* watcher = watch ("leaver", [] (dapi_domain_watcher_t* self, const dapi_domain_watcher_event_t*)
    {
        dapi_domain_watcher_delete (self);
    }, false);

    const auto adhoc = aud_id_adhoc();
    // Here the pin call delivers the events, not a pass of the provider. The watcher is deleted
    // during the first event, so "changed" never follows, and its pointer must not be used after
    // this call.
    EXPECT_EQ (dapi_domain_watcher_pin (watcher, &adhoc), AUD_SUCCESS);
    EXPECT_EQ (kinds(), (std::vector<uint32_t> { DAPI_DOMAIN_EVENT_CHANGING }));

    // Gone: the provider can be torn down.
    EXPECT_EQ (dapi_domain_provider_delete (provider), AUD_SUCCESS);
    provider = nullptr;
    const auto callbacks = FakeHandle::callbacks();
    ASSERT_EQ (dapi_domain_provider_new (&callbacks, &handle, 10, &provider), AUD_SUCCESS);
}

TEST_F (DapiDomainWatchers, NeverGivesIdsZeroOneAllOnesOrTheReservedOne)
{
    struct Case
    {
        const char* name;
        // The reserved id: the provider starts counting after it and does not give it to a
        // watcher.
        uint16_t firstId;
        std::vector<uint16_t> expected;
    };

    // For 0xFFFD the first id is 0xFFFE; the counter then passes over 0xFFFF, 0 and 1, so the next
    // ids are 2 and 3. For 0xFFFE the first step already lands on 0xFFFF, so the ids start at 2.
    const Case cases[] = {
        { "counting up from the reserved id", 10, { 11, 12, 13 } },
        { "wrapping past all ones", 0xFFFD, { 0xFFFE, 2, 3 } },
        { "starting just before the wrap", 0xFFFE, { 2, 3, 4 } },
        { "starting at zero", 0, { 2, 3, 4 } },
        { "starting at one", 1, { 2, 3, 4 } },
    };

    const auto callbacks = FakeHandle::callbacks();

    for (const auto& c : cases)
    {
        // Each case needs a provider of its own, because the reserved id is set at creation and
        // the fixture's provider has 10.
        dapi_domain_provider_t* own = nullptr;
        ASSERT_EQ (dapi_domain_provider_new (&callbacks, &handle, c.firstId, &own), AUD_SUCCESS) << c.name;
        std::vector<dapi_domain_watcher_t*> made;
        std::vector<uint16_t> ids;

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            made.push_back (dapi_domain_watcher_new (own, nullptr, nullptr, nullptr));
            ids.push_back (dapi_domain_watcher_get_id (made.back()));
            EXPECT_EQ (dapi_domain_provider_find_watcher (own, ids.back()), made.back()) << c.name;
        }

        EXPECT_EQ (ids, c.expected) << c.name;
        // The refusal leaves the provider intact: its watchers are deleted below and the same
        // pointer is then deleted successfully.
        EXPECT_EQ (dapi_domain_provider_delete (own), AUD_ERR_INVALIDSTATE) << c.name;

        for (auto* watcher : made)
            dapi_domain_watcher_delete (watcher);

        EXPECT_EQ (dapi_domain_provider_delete (own), AUD_SUCCESS) << c.name;
    }
}

TEST_F (DapiDomainWatchers, SkipsIdsInUseAndRefusesAWatcherWhenNoIdIsLeft)
{
    const auto callbacks = FakeHandle::callbacks();
    dapi_domain_provider_t* own = nullptr;
    ASSERT_EQ (dapi_domain_provider_new (&callbacks, &handle, 10, &own), AUD_SUCCESS);

    // Every id but 0, 1, 0xFFFF and the reserved 10.
    std::vector<dapi_domain_watcher_t*> made;

    // 65536 possible values less the four excluded ones leave 65532, so this loop uses up the
    // whole range.
    for (int i = 0; i < 65532; ++i)
    {
        made.push_back (dapi_domain_watcher_new (own, nullptr, nullptr, nullptr));
        ASSERT_NE (made.back(), nullptr) << i;
    }

    // With the range used up the result is null; the search for an id ends instead of circling
    // forever.
    EXPECT_EQ (dapi_domain_watcher_new (own, nullptr, nullptr, nullptr), nullptr);

    // A freed id is found again, wherever the counter stands.
    auto* freed = made[500];
    // Ids count up from 11, so index 500 holds id 511. It is now the only free one, and the new
    // watcher can get no other.
    const auto id = dapi_domain_watcher_get_id (freed);
    dapi_domain_watcher_delete (freed);
    // Stored in the same slot, so the loop below deletes the new watcher and does not touch the
    // freed pointer again.
    made[500] = dapi_domain_watcher_new (own, nullptr, nullptr, nullptr);
    ASSERT_NE (made[500], nullptr);
    EXPECT_EQ (dapi_domain_watcher_get_id (made[500]), id);

    for (auto* watcher : made)
        dapi_domain_watcher_delete (watcher);

    EXPECT_EQ (dapi_domain_provider_delete (own), AUD_SUCCESS);
}

TEST_F (DapiDomainWatchers, TearingDownAProviderWithWatchersIsRefused)
{
    auto* watcher = watch ("last");
    EXPECT_EQ (dapi_domain_provider_delete (provider), AUD_ERR_INVALIDSTATE);
    dapi_domain_watcher_delete (watcher);
    watchers.clear();
    EXPECT_EQ (dapi_domain_provider_delete (provider), AUD_SUCCESS);
    provider = nullptr;

    const auto callbacks = FakeHandle::callbacks();
    ASSERT_EQ (dapi_domain_provider_new (&callbacks, &handle, 10, &provider), AUD_SUCCESS);
    EXPECT_EQ (dapi_domain_provider_delete (nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (DapiDomainWatchers, AConnectionChangeReachesEveryWatcherWhoseStateDiffers)
{
    auto* pinned = watch ("pinned");
    const auto adhoc = aud_id_adhoc();
    // The provider is ad hoc with status 3 already, so this pin logs nothing and the count of two
    // events below belongs to the connection change alone.
    dapi_domain_watcher_pin (pinned, &adhoc);
    watch ("follower");
    EXPECT_EQ (dapi_domain_watcher_get_connection_state (pinned), 1u);

    // Pinning detaches a watcher from the domain only; the connection state still reaches it.
    handle.connectionState = 2;
    ASSERT_EQ (dapi_domain_provider_connection_changed (provider), AUD_SUCCESS);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].watcher, "pinned");
    EXPECT_EQ (events[0].kind, DAPI_DOMAIN_EVENT_CONNECTION);
    EXPECT_EQ (events[1].watcher, "follower");
    EXPECT_EQ (dapi_domain_watcher_get_connection_state (pinned), 2u);

    // The state is still 2, which both watchers already have, so nothing is added to the log.
    dapi_domain_provider_connection_changed (provider);
    EXPECT_EQ (events.size(), 2u);
}

TEST_F (DapiDomainWatchers, AWatcherWithoutAProviderIsAdHocInModeThree)
{
    // The context is null, which onEvent could not handle, so callbacks are never enabled on this
    // watcher.
    auto* alone = dapi_domain_watcher_new (nullptr, nullptr, &onEvent, nullptr);
    ASSERT_NE (alone, nullptr);
    // The test has not touched the fake's identity, so it serves as the ad hoc value to compare
    // with.
    EXPECT_EQ (aud_id_compare (dapi_domain_watcher_get_identity (alone), &handle.identity), 0);
    EXPECT_EQ (dapi_domain_watcher_get_status (alone), 3u);
    EXPECT_EQ (dapi_domain_watcher_get_connection_state (alone), 0u);
    EXPECT_EQ (dapi_domain_watcher_get_mode (alone), 3);
    // Zero is an id no provider gives out, so it cannot be mistaken for that of a registered
    // watcher.
    EXPECT_EQ (dapi_domain_watcher_get_id (alone), 0);
    EXPECT_EQ (dapi_domain_watcher_deliver_message (alone, nullptr), AUD_ERR_NOTFOUND);
    int message = 0;
    EXPECT_EQ (dapi_domain_watcher_send (alone, &message), AUD_ERR_NOTCONN);
    dapi_domain_watcher_delete (alone);

    auto* watcher = watch ("with provider");
    EXPECT_EQ (dapi_domain_watcher_get_mode (watcher), 2);
    EXPECT_EQ (dapi_domain_watcher_get_connection_state (watcher), 1u);
}

TEST_F (DapiDomainWatchers, MessagesReachTheHandlerThroughTheDispatcherEntry)
{
    handle.hasDispatcher = true;
    std::vector<const void*> handled;
    // The handler must be a plain function pointer and so cannot capture. A static can be used
    // without a capture, and it is cleared at the end because it points at a local vector.
    static std::vector<const void*>* sink = nullptr;
    sink = &handled;

    auto* watcher = dapi_domain_watcher_new (provider, nullptr, nullptr,
                                             [] (dapi_domain_watcher_t*, const void* message) { sink->push_back (message); });
    ASSERT_NE (watcher, nullptr);
    // Made without watch(), so it is added by hand for TearDown to delete.
    watchers.push_back (watcher);

    const int message = 42;
    EXPECT_EQ (dapi_domain_watcher_deliver_message (dapi_domain_provider_find_watcher (provider, dapi_domain_watcher_get_id (watcher)),
                                                    &message), AUD_SUCCESS);
    // Compares addresses: the handler receives the very pointer that was delivered, not a copy of
    // the message.
    EXPECT_EQ (handled, (std::vector<const void*> { &message }));

    EXPECT_EQ (dapi_domain_provider_send (provider, dapi_domain_watcher_get_id (watcher), &message), AUD_SUCCESS);
    ASSERT_EQ (handle.sent.size(), 1u);
    // The provider passes the watcher's id on to the send callback together with the message.
    EXPECT_EQ (handle.sent[0].first, dapi_domain_watcher_get_id (watcher));

    dapi_domain_provider_t* silent = nullptr;
    // A provider may be created without callbacks; with no send function to call, it answers
    // AUD_ERR_NOTCONN.
    ASSERT_EQ (dapi_domain_provider_new (nullptr, nullptr, 10, &silent), AUD_SUCCESS);
    EXPECT_EQ (dapi_domain_provider_send (silent, 11, &message), AUD_ERR_NOTCONN);
    EXPECT_EQ (dapi_domain_provider_delete (silent), AUD_SUCCESS);
    sink = nullptr;
}
