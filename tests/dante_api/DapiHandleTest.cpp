/*
 * Tests a complete handle: its creation and deletion, its runtime on the environment's event loop,
 * and its provider fed by its domain handler. The callbacks that the provider uses are also called
 * directly, with a full handle and with an empty one. The last test connects to a fake manager and
 * follows a packet to a watcher and its reply back, pumping the runtime until the expected state
 * or frame appears. Handles share one environment, so each must be deleted for the reference
 * counts to return to where they were.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudSockets.h"
#include "dante_api/DapiHandle.h"

#include "DanteLoopPump.h"
#include "FakeDanteClock.h"
#include "FakeDomainManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Bounds each wait on the loop, so a condition that never comes true ends the test.
    constexpr int timeLimit = 5000;

    // Takes the length from the array, so zero bytes are kept, and gtest can print both sides when
    // a comparison fails.
    std::string bytesOf (const aud_id_t& id)
    {
        return std::string (id.bytes, id.bytes + sizeof (id.bytes));
    }

    /** References held on the shared environment right now. */
    uint32_t sharedReferences()
    {
        aud_env_t* shared = nullptr;
        EXPECT_EQ (aud_env_acquire_shared (&shared), AUD_SUCCESS);
        // Acquiring adds a reference of its own, which is taken off again: with one handle alive
        // the count reads 2 and the result is 1. It is read before the release, after which the
        // environment may no longer exist.
        const auto references = shared->references - 1;
        aud_env_release (shared);
        return references;
    }

    /** What a watcher of the handle's provider saw. */
    struct WatcherLog
    {
        std::vector<uint32_t> events;
        std::vector<uint16_t> values;           // the value block of each packet delivered
        dapi_domain_provider_t* provider = nullptr;
        // Stays -1 until onMessage has tried to send a reply.
        aud_error_t replyResult = -1;

        static void onEvent (dapi_domain_watcher_t* watcher, const dapi_domain_watcher_event_t* event)
        {
            static_cast<WatcherLog*> (dapi_domain_watcher_get_context (watcher))->events.push_back (event->kind);
        }

        /** Records the packet and answers it to its sender. */
        static void onMessage (dapi_domain_watcher_t* watcher, const void* message)
        {
            auto& log = *static_cast<WatcherLog*> (dapi_domain_watcher_get_context (watcher));
            const auto& record = *static_cast<const dapi_domain_packet_t*> (message);

            dmsg_block_t block;
            dmsg_first_block (&record.packet, &block);
            // The value arrives high byte first: 42 comes as 0x00 and 0x2A, and (0x00 << 8) | 0x2A
            // gives 42 again.
            log.values.push_back ((uint16_t) ((block.arguments[0] << 8) | block.arguments[1]));

            // The reply is built in this local buffer, so it is valid only until the function
            // returns and has to be sent from here.
            uint8_t bytes[64];
            dapi_domain_message_t reply;
            // The second address of a received packet is its sender. Here it becomes the reply's
            // destination, which the manager reads as the first address.
            dapi_domain_message_init (&reply, bytes, sizeof (bytes), &record.options.second);
            dmsg_block_writer_t answer {};
            dmsg_add_value_block (&reply.packet, &answer, block.type, 0x0BCD, 3);
            log.replyResult = dapi_domain_provider_send (log.provider, dapi_domain_watcher_get_id (watcher), &reply);
        }
    };
}

//==============================================================================
TEST (DapiHandle, NewNeedsAnOutAndComposesTheHandle)
{
    EXPECT_EQ (dapi_new (nullptr), AUD_ERR_INVALIDPARAMETER);

    // Counts are compared with this starting value and not with fixed numbers, because other
    // holders of the shared environment may exist.
    const auto before = sharedReferences();
    dapi_t* handle = nullptr;
    ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (sharedReferences(), before + 1);

    EXPECT_NE (dapi_get_runtime (handle), nullptr);
    EXPECT_NE (dapi_get_domain_handler (handle), nullptr);
    EXPECT_NE (dapi_get_core (handle), nullptr);
    // Runtime and environment must share one loop, or pumping the runtime would not run the
    // handle's timers and sockets.
    EXPECT_EQ (dapi_get_runtime (handle)->loop, dapi_get_env (handle)->loop);
    EXPECT_EQ (handle->dispatcher->bufferSize, 1500u);
    EXPECT_EQ (handle->dispatcher->mode, (uint32_t) DAPI_DOMAIN_DISPATCH_WATCHERS);

    EXPECT_EQ (dapi_get_runtime (nullptr), nullptr);
    EXPECT_EQ (dapi_get_domain_handler (nullptr), nullptr);
    EXPECT_EQ (dapi_get_core (nullptr), nullptr);

    dapi_delete (handle);
    // Deleting a null handle is allowed and does not disturb the reference count checked next.
    dapi_delete (nullptr);
    EXPECT_EQ (sharedReferences(), before);
}

TEST (DapiHandle, AFailingDomainHandlerLeavesNoHandleAndReleasesTheSharedEnvironment)
{
    const auto before = sharedReferences();
    // The certificate markers are present but the text between them is not a certificate, so the
    // failure comes while the domain handler is being set up.
    const tls_tcp_client_trust_t badAnchor { "-----BEGIN CERTIFICATE-----\nnot one\n-----END CERTIFICATE-----\n", 0,
                                             nullptr, nullptr, nullptr };
    dapi_t placeholder {};
    // Starts out non-null, so the null check below proves that the failing call cleared it.
    dapi_t* handle = &placeholder;

    testing::internal::CaptureStderr();
    EXPECT_EQ (dapi_new_with_trust (&badAnchor, &handle), AUD_ERR_FAULT);
    const auto written = testing::internal::GetCapturedStderr();

    EXPECT_EQ (handle, nullptr);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ (written.rfind ("Failed to initialise tls_tcp_client: ", 0), 0u) << written;
    EXPECT_EQ (sharedReferences(), before);
}

TEST (DapiHandle, TheRuntimeWaitsAtMostAMinuteCountsASocketOnceAndRefusesReentry)
{
    FakeDanteClock clock;
    dapi_t* handle = nullptr;
    ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);
    auto* runtime = dapi_get_runtime (handle);
    auto* loop = dapi_get_env (handle)->loop;

    // The -1 cannot be a result, so a call that left the wait untouched would be noticed.
    aud_timeval_t wait { -1, 0 };
    EXPECT_EQ (dapi_runtime_get_sockets (runtime, nullptr, &wait), AUD_SUCCESS);
    EXPECT_EQ (wait.seconds, 60);
    EXPECT_EQ (wait.microseconds, 0);

    // A timer context that calls back into the runtime from within its own processing. The result
    // is stored because the callback has no return value to give it through.
    struct Reentry
    {
        dapi_runtime_t* runtime;
        aud_error_t result = -1;

        static void fire (int, aud_timer_t* timer)
        {
            auto& self = *static_cast<Reentry*> (aud_timer_get_context (timer));
            self.result = dapi_runtime_process_sockets (self.runtime, nullptr);
        }
    } reentry { runtime };

    aud_timer_t* timer = nullptr;
    const auto due = clock.fromNow (2500);
    ASSERT_EQ (aud_timer_new_once (loop, &Reentry::fire, &due, nullptr, &reentry, &timer), AUD_SUCCESS);
    EXPECT_EQ (dapi_runtime_get_sockets (runtime, nullptr, &wait), AUD_SUCCESS);
    // The timer is 2500 ms away on the fake clock, which splits into 2 seconds and 500000
    // microseconds.
    EXPECT_EQ (wait.seconds, 2);
    EXPECT_EQ (wait.microseconds, 500000);

    // A deferred call is ready to run at once, so the wait must drop to zero although the timer is
    // still 2.5 seconds off.
    ASSERT_EQ (aud_deferred_call_add (&loop->deferred, nullptr, [] (int, aud_event_loop_t*, uint32_t, void*) {},
                                      nullptr), AUD_SUCCESS);
    EXPECT_EQ (dapi_runtime_get_sockets (runtime, nullptr, &wait), AUD_SUCCESS);
    EXPECT_EQ (wait.seconds, 0);
    EXPECT_EQ (wait.microseconds, 0);

    aud_socket_t socket = AUD_SOCKET_INVALID;
    ASSERT_EQ (aud_socket_open (&socket, AUD_AF_INET), AUD_SUCCESS);
    ASSERT_EQ (aud_event_loop_set_socket (loop, socket, AUD_INTEREST_READ,
                                          [] (int, aud_socket_t, int, void*) {}, nullptr, AUD_SOCKET_ADD_ONLY),
               AUD_SUCCESS);

    dapi_sockets_t sockets;
    dapi_sockets_clear (&sockets);
    EXPECT_EQ (dapi_runtime_get_sockets (runtime, &sockets, nullptr), AUD_SUCCESS);
    // Repeated on the same set without clearing it, to show that a socket already present is not
    // counted again.
    EXPECT_EQ (dapi_runtime_get_sockets (runtime, &sockets, nullptr), AUD_SUCCESS);
    EXPECT_EQ (sockets.total, 1u);
    EXPECT_EQ (sockets.read.count, 1u);

    // Brings the clock to the timer's due time, so the next call fires it. The outer call succeeds
    // while the nested one is refused.
    clock.advance (2500);
    EXPECT_EQ (dapi_runtime_process_sockets (runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ (reentry.result, AUD_ERR_INVALIDSTATE);

    // Done while the socket is still open; after closing, the system may give the same descriptor
    // to another socket.
    aud_event_loop_set_socket (loop, socket, AUD_INTEREST_READ, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);
    aud_socket_close (&socket);
    dapi_delete (handle);
}

TEST (DapiHandle, TheProviderSeesTheHandlersDomainAndConnection)
{
    dapi_t* handle = nullptr;
    ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);

    aud_id_t id {};
    // A value the callback does not return, so the 0 below must have been written by it.
    uint32_t status = 99;
    dapi_current_domain_callback (handle, &id, &status);
    EXPECT_EQ (bytesOf (id), std::string (16, '\xFF'));
    EXPECT_EQ (status, 0u);                     // the none entry's value
    EXPECT_EQ (dapi_mode_callback (handle), 2);
    EXPECT_EQ (dapi_connection_state_callback (handle), 1u);
    EXPECT_EQ (dapi_dispatcher_callback (handle), handle->dispatcher);

    auto* watcher = dapi_domain_watcher_new (dapi_get_core (handle), nullptr, nullptr, nullptr);
    ASSERT_NE (watcher, nullptr);
    EXPECT_EQ (dapi_domain_watcher_get_mode (watcher), 2);
    EXPECT_EQ (dapi_domain_watcher_get_connection_state (watcher), 1u);
    EXPECT_EQ (dapi_domain_watcher_get_status (watcher), 0u);
    EXPECT_EQ (dapi_domain_watcher_get_id (watcher), 2);

    uint8_t bytes[64];
    const dmsg_address_t manager { 0, 0 };
    dapi_domain_message_t message;
    dapi_domain_message_init (&message, bytes, sizeof (bytes), &manager);
    // The handler exists but was never connected, which gives a different error from the handle
    // without a handler below.
    EXPECT_EQ (dapi_domain_provider_send (dapi_get_core (handle), 2, &message), AUD_ERR_INVALIDSTATE);
    dapi_domain_watcher_delete (watcher);
    dapi_delete (handle);

    // A handle without a domain handler.
    dapi_t bare {};
    // Without a handler the callback falls back to the ad hoc identity with status 3, where an
    // unconnected handler gives 0. The connection state is 1 in both cases.
    dapi_current_domain_callback (&bare, &id, &status);
    EXPECT_EQ (bytesOf (id), std::string (16, '\xFF'));
    EXPECT_EQ (status, 3u);
    EXPECT_EQ (dapi_connection_state_callback (&bare), 1u);
    EXPECT_EQ (dapi_domain_send_callback (&bare, 2, &message), AUD_ERR_NOTCONN);
}

TEST (DapiHandle, APacketFromTheManagerReachesItsWatcherAndTheReplyGoesBackThroughTheHandler)
{
    FakeDomainManager fake;
    const auto trust = fake.getTrust();
    dapi_t* handle = nullptr;
    ASSERT_EQ (dapi_new_with_trust (&trust, &handle), AUD_SUCCESS);
    auto* runtime = dapi_get_runtime (handle);
    auto* handler = dapi_get_domain_handler (handle);

    WatcherLog log;
    log.provider = dapi_get_core (handle);
    auto* watcher = dapi_domain_watcher_new (log.provider, &log, &WatcherLog::onEvent, &WatcherLog::onMessage);
    ASSERT_NE (watcher, nullptr);
    // Enabled before connecting, or the first connection event would be missing from the log.
    dapi_domain_watcher_enable_callbacks (watcher, true);
    const auto id = dapi_domain_watcher_get_id (watcher);

    ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_SUCCESS);
    fake.sendDomainList ({});
    // Connecting only starts the work; the handler moves on while the runtime is pumped.
    ASSERT_TRUE (DanteLoopPump::until (runtime, [&] { return dapi_domain_handler_get_state (handler) == 4; },
                                       timeLimit));
    // The handler's states and the connection states are numbered differently: handler state 4 is
    // seen as connection 2, and handler state 2, after the loss, as connection 1.
    EXPECT_EQ (dapi_connection_state_callback (handle), 2u);
    EXPECT_EQ (dapi_domain_watcher_get_connection_state (watcher), 2u);
    EXPECT_EQ (log.events, (std::vector<uint32_t> { DAPI_DOMAIN_EVENT_CONNECTION }));

    const dmsg_address_t sender { 0x00C0FFEE, 0x0021 };
    // Addressed to an id that no watcher has, and sent first. Once the reply to the second packet
    // is back, this one has been dealt with too, so its value 1 missing from the log shows that it
    // was dropped.
    fake.sendFrame (2, FakeDomainManager::watcherPacket (7, (uint16_t) (id + 1), sender, 0x2009, 1));
    fake.sendFrame (2, FakeDomainManager::watcherPacket (7, id, sender, 0x2009, 42));
    ASSERT_TRUE (DanteLoopPump::until (runtime, [&] { return fake.getFrames().size() == 3; }, timeLimit));

    EXPECT_EQ (log.values, (std::vector<uint16_t> { 42 }));
    EXPECT_EQ (log.replyResult, AUD_SUCCESS);

    // The reply is the third frame. The copy keeps the payload alive while the packet opened on it
    // is read.
    const auto reply = fake.getFrames()[2];
    EXPECT_EQ (reply.type, 2u);
    dmsg_packet_t packet;
    dmsg_options_t options;
    dmsg_block_t block;
    ASSERT_EQ (dmsg_packet_open (&packet, reply.payload.data(), reply.payload.size()), AUD_SUCCESS);
    ASSERT_EQ (dmsg_options_read (&packet, &options), AUD_SUCCESS);
    // The addresses have changed places: the original sender is now the destination, and the
    // watcher's id stands in the second address.
    EXPECT_EQ (options.first.identifier, sender.identifier);
    EXPECT_EQ (options.first.value, sender.value);
    EXPECT_EQ (options.second.value, id);
    EXPECT_EQ (options.kind, 3);
    ASSERT_EQ (dmsg_first_block (&packet, &block), AUD_SUCCESS);
    EXPECT_EQ ((block.arguments[0] << 8) | block.arguments[1], 0x0BCD);

    // Losing the manager is told to the watcher as a change of connection.
    fake.closeClient();
    ASSERT_TRUE (DanteLoopPump::until (runtime, [&] { return dapi_domain_handler_get_state (handler) == 2; },
                                       timeLimit));
    EXPECT_EQ (dapi_domain_watcher_get_connection_state (watcher), 1u);
    // The log was never cleared, so it holds the connect and the loss, with no domain event in
    // between.
    EXPECT_EQ (log.events, (std::vector<uint32_t> { DAPI_DOMAIN_EVENT_CONNECTION, DAPI_DOMAIN_EVENT_CONNECTION }));

    // Deleted before the handle, because the provider inside it cannot be torn down while it has a
    // watcher.
    dapi_domain_watcher_delete (watcher);
    dapi_delete (handle);
}
