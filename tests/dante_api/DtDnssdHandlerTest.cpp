/*
 * Checks the life of a dt_dnssd_handler_t: how it keeps callbacks, how its socket leaves the event
 * loop and how stopping it releases its operation. A handler with its own connection stores one
 * callback in itself, while a shared one puts its callbacks into chunked tables of the
 * dt_dnssd_context_t. FakeDnsSd plays the DNS-SD library, so operations, sockets and replies are
 * scripted by the tests. Replies travel from the double through the loop and dt_dnssd_socket_ready
 * to onResolve or onQuery, which write them as text into Replies. A handler started here has to be
 * stopped, or removed and released, before the fixture takes the loop down.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudTrace.h"
#include "dante_api/DapiRuntime.h"
#include "dante_api/DtDnssdHandler.h"

#include "DanteLoopPump.h"
#include "FakeDnsSd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

using namespace dante_api;

namespace
{
    // The two callbacks do nothing; the tests only compare their addresses.
    void firstCallback (dt_dnssd_handler_t*, void*)  {}
    void secondCallback (dt_dnssd_handler_t*, void*) {}

    /** What a resolve or query reply delivered. */
    struct Replies
    {
        // One line of text per reply, in order of arrival, so that a test can compare a whole
        // reply at once. The object reaches the reply functions as their context pointer.
        std::vector<std::string> resolved;
        std::vector<std::string> queried;
    };

    void onResolve (DnsSdOperation*, DnsSdFlags flags, uint32_t interfaceIndex, DnsSdError error, const char* fullName,
                    const char* hostTarget, uint16_t port, uint16_t txtLength, const uint8_t* txt, void* context)
    {
        // The port arrives in network byte order and is turned round for the text. The TXT data is
        // taken by its length, because it has no terminator and may hold any byte.
        static_cast<Replies*> (context)->resolved.push_back (
            std::string (fullName) + " " + hostTarget + ":" + std::to_string (ntohs (port)) + " if" + std::to_string (interfaceIndex)
            + " flags" + std::to_string (flags) + " error" + std::to_string (error) + " txt="
            + std::string (reinterpret_cast<const char*> (txt), txtLength));
    }

    void onQuery (DnsSdOperation*, DnsSdFlags, uint32_t, DnsSdError error, const char* fullName, uint16_t recordType,
                  uint16_t recordClass, uint16_t dataLength, const void* data, uint32_t ttl, void* context)
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        std::string text = std::string (fullName) + " type" + std::to_string (recordType) + " class"
                           + std::to_string (recordClass) + " ttl" + std::to_string (ttl) + " error" + std::to_string (error);

        // Writes the data as decimal numbers, a space before the first and dots between the rest:
        // the bytes 1, 2, 3 become " 1.2.3".
        for (uint16_t i = 0; i < dataLength; ++i)
            text += (i == 0 ? " " : ".") + std::to_string (bytes[i]);

        static_cast<Replies*> (context)->queried.push_back (text);
    }

    class DtDnssdHandler : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The order matters: the runtime is built on the environment, and the context borrows
            // the environment's loop without owning it.
            ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
            ASSERT_EQ (dapi_runtime_new (env, &runtime), AUD_SUCCESS);
            context.loop = env->loop;
        }

        void TearDown() override
        {
            // Frees the callback chunks that the tests' add calls left in the context. The runtime
            // goes before the environment it was built on, and the trace settings changed by
            // traced are put back last.
            dt_dnssd_context_free_callbacks (&context);
            EXPECT_EQ (dapi_runtime_delete (runtime), AUD_SUCCESS);
            EXPECT_EQ (aud_env_delete (env), AUD_SUCCESS);
            aud_trace_config = savedTrace;
        }

        /** A handler of its own connection: a resolve through the double, its socket in the loop. */
        dt_dnssd_handler_t startResolve (const char* name)
        {
            // Zeroed, so shared is 0 and the handler counts as one with its own connection.
            dt_dnssd_handler_t handler {};
            handler.context = &context;
            // EXPECT and not ASSERT, because googletest's fatal assertions need a function that
            // returns void.
            EXPECT_EQ (getDnsSdAdapter().resolve (&handler.operation, 0, 0, name, "_netaudio-arc._udp.", "local",
                                                  &onResolve, &replies), dnssdNoError);
            EXPECT_EQ (aud_event_loop_set_socket (context.loop, getDnsSdAdapter().getSocket (handler.operation),
                                                  AUD_INTEREST_READ, &dt_dnssd_socket_ready, handler.operation,
                                                  AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);
            // Returning a copy is fine: the loop was given the operation as its context, not the
            // address of this local handler.
            return handler;
        }

        // Looks only at the sockets watched for reading, the interest startResolve registers.
        bool isInLoop (aud_socket_t socket) const
        {
            return aud_socket_array_contains (&context.loop->sockets->interests[AUD_INTEREST_READ].sockets, socket);
        }

        /** What the calls wrote to the standard error stream, without time stamps. */
        template <typename Calls>
        std::string traced (Calls calls)
        {
            // Time stamps would make the text differ from run to run. The setting stays off until
            // TearDown restores it.
            aud_trace_config.timestamps = false;
            testing::internal::CaptureStderr();
            calls();
            return testing::internal::GetCapturedStderr();
        }

        FakeDnsSd dnssd;
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;
        dt_dnssd_context_t context {};
        Replies replies;
        // Taken when the fixture is constructed, before a test can change the global settings.
        const aud_trace_config_t savedTrace = aud_trace_config;
        // Only the addresses are used, as distinct callback contexts. The tests need up to 34 of
        // them, enough to run past one chunk of 32.
        int contexts[40] {};
    };
}

//==============================================================================
TEST_F (DtDnssdHandler, TheSamePairTwiceKeepsOneEntryAndA33rdPairOpensASecondChunk)
{
    // With shared set to 1, the callbacks go into the context's table and not into the handler.
    dt_dnssd_handler_t shared { &context, nullptr, 1, nullptr, nullptr };

    EXPECT_EQ (dt_dnssd_handler_add_callback (&shared, &firstCallback, &contexts[0]), AUD_SUCCESS);
    EXPECT_EQ (dt_dnssd_handler_add_callback (&shared, &firstCallback, &contexts[0]), AUD_SUCCESS);
    ASSERT_NE (context.first.head, nullptr);
    EXPECT_EQ (context.first.head->count, 1u);

    // The same callback with another context is another pair, so 31 more adds bring the chunk to
    // 32. A full chunk does not open the next one yet; that happens with the following add.
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ (dt_dnssd_handler_add_callback (&shared, &firstCallback, &contexts[i]), AUD_SUCCESS);

    EXPECT_EQ (context.first.head->count, 32u);
    EXPECT_EQ (context.first.head->next, nullptr);

    EXPECT_EQ (dt_dnssd_handler_add_callback (&shared, &secondCallback, &contexts[0]), AUD_SUCCESS);
    ASSERT_NE (context.first.head->next, nullptr);
    EXPECT_EQ (context.first.head->next->count, 1u);
    EXPECT_EQ (context.first.head->next->entries[0].callback, &secondCallback);
    EXPECT_EQ (context.first.head->next->entries[0].handler, &shared);

    // Already held in the second chunk: still one entry.
    EXPECT_EQ (dt_dnssd_handler_add_callback (&shared, &secondCallback, &contexts[0]), AUD_SUCCESS);
    EXPECT_EQ (context.first.head->next->count, 1u);
    // The context has another table beside the first, which these adds must leave untouched.
    EXPECT_EQ (context.second.head, nullptr);
}

TEST_F (DtDnssdHandler, RemovingWithNeitherCallbackNorContextClearsEveryEntryOfTheHandler)
{
    dt_dnssd_handler_t one { &context, nullptr, 1, nullptr, nullptr };
    dt_dnssd_handler_t other { &context, nullptr, 1, nullptr, nullptr };

    // The two handlers alternate over 34 entries, 17 each. Entries 32 and 33 lie in the second
    // chunk, so the removal has to walk past the first one and must spare the neighbour in both.
    for (int i = 0; i < 34; ++i)
        dt_dnssd_handler_add_callback (i % 2 == 0 ? &one : &other, &firstCallback, &contexts[i]);

    const auto output = traced ([&] { EXPECT_EQ (dt_dnssd_handler_remove_callback (&one, nullptr, nullptr), AUD_SUCCESS); });
    EXPECT_EQ (output, "");     // debug lines stay below the trace's minimum

    int ofOne = 0, ofOther = 0, cleared = 0;

    for (auto* chunk = context.first.head; chunk != nullptr; chunk = chunk->next)
    {
        for (uint32_t i = 0; i < chunk->count; ++i)
        {
            const auto& entry = chunk->entries[i];
            ofOne += entry.handler == &one ? 1 : 0;
            ofOther += entry.handler == &other ? 1 : 0;
            // A slot counts as cleared only when handler, callback and context are all null.
            cleared += entry.handler == nullptr && entry.callback == nullptr && entry.context == nullptr ? 1 : 0;
        }
    }

    EXPECT_EQ (ofOne, 0);
    EXPECT_EQ (ofOther, 17);
    EXPECT_EQ (cleared, 17);
    EXPECT_EQ (context.first.head->count, 32u);     // cleared slots stay in place
}

TEST_F (DtDnssdHandler, RemovingAPairClearsItsFirstEntryAndTellsWhenNoTableHasIt)
{
    dt_dnssd_handler_t shared { &context, nullptr, 1, nullptr, nullptr };
    dt_dnssd_handler_add_callback (&shared, &firstCallback, &contexts[0]);
    dt_dnssd_handler_add_callback (&shared, &secondCallback, &contexts[1]);

    EXPECT_EQ (dt_dnssd_handler_remove_callback (&shared, &firstCallback, &contexts[0]), AUD_SUCCESS);
    EXPECT_EQ (context.first.head->entries[0].callback, nullptr);
    EXPECT_EQ (context.first.head->entries[1].callback, &secondCallback);
    // The pair was there once, so the second removal finds nothing and says so.
    EXPECT_EQ (dt_dnssd_handler_remove_callback (&shared, &firstCallback, &contexts[0]), DT_DNSSD_ERR_NO_CALLBACK);
    // A null callback beside a real context is no wildcard. It is looked up as a pair like any
    // other, although the entry with contexts[1] exists; only two nulls together select
    // everything.
    EXPECT_EQ (dt_dnssd_handler_remove_callback (&shared, nullptr, &contexts[1]), DT_DNSSD_ERR_NO_CALLBACK);

    // A cleared slot is not reused: the next pair goes behind the last one used.
    dt_dnssd_handler_add_callback (&shared, &firstCallback, &contexts[2]);
    EXPECT_EQ (context.first.head->count, 3u);
    EXPECT_EQ (context.first.head->entries[2].context, &contexts[2]);
}

TEST_F (DtDnssdHandler, AHandlerOfItsOwnConnectionKeepsItsOneCallback)
{
    dt_dnssd_handler_t own { &context, nullptr, 0, nullptr, nullptr };

    EXPECT_EQ (dt_dnssd_handler_add_callback (&own, &firstCallback, &contexts[0]), AUD_SUCCESS);
    // The single place is overwritten without an error, so the first callback is lost.
    EXPECT_EQ (dt_dnssd_handler_add_callback (&own, &secondCallback, &contexts[1]), AUD_SUCCESS);
    EXPECT_EQ (own.callback, &secondCallback);
    EXPECT_EQ (own.callbackContext, &contexts[1]);
    EXPECT_EQ (context.first.head, nullptr);

    // The pair named here is the one already replaced, yet the second callback is cleared: for a
    // handler with its own connection the arguments do not select anything.
    EXPECT_EQ (dt_dnssd_handler_remove_callback (&own, &firstCallback, &contexts[0]), AUD_SUCCESS);
    EXPECT_EQ (own.callback, nullptr);
    EXPECT_EQ (own.callbackContext, nullptr);
}

//==============================================================================
TEST_F (DtDnssdHandler, RemovingTheSocketNeedsAContextWithALoop)
{
    auto handler = startResolve ("dev");
    const auto socket = dnssd.last().nearEnd();

    // The next three handlers are copies that refer to the same operation and socket, each changed
    // in one field. The socket has to survive them all until the unchanged handler is removed at
    // the end.
    dt_dnssd_handler_t withoutContext = handler;
    withoutContext.context = nullptr;
    EXPECT_EQ (dt_dnssd_remove_handler (&withoutContext), AUD_ERR_INVALIDSTATE);

    dt_dnssd_context_t withoutLoop {};
    dt_dnssd_handler_t withoutLoopHandler = handler;
    withoutLoopHandler.context = &withoutLoop;
    EXPECT_EQ (dt_dnssd_remove_handler (&withoutLoopHandler), AUD_ERR_INVALIDSTATE);

    dt_dnssd_handler_t shared = handler;
    shared.shared = 1;
    // A shared handler succeeds without touching the loop, as the socket is not its own to remove.
    EXPECT_EQ (dt_dnssd_remove_handler (&shared), AUD_SUCCESS);
    EXPECT_TRUE (isInLoop (socket));

    EXPECT_EQ (dt_dnssd_remove_handler (nullptr), AUD_ERR_INVALIDPARAMETER);

    EXPECT_EQ (dt_dnssd_remove_handler (&handler), AUD_SUCCESS);
    EXPECT_FALSE (isInLoop (socket));

    // Removal only takes the socket out of the loop. The operation stays alive and is released by
    // hand, since this test does not call dt_dnssd_handler_stop.
    getDnsSdAdapter().release (handler.operation);
}

TEST_F (DtDnssdHandler, ARefusedRemovalIsTracedAndReturned)
{
    auto handler = startResolve ("dev");
    const auto socket = dnssd.last().nearEnd();
    // The first removal succeeds, so the second one meets a socket the loop no longer knows.
    ASSERT_EQ (dt_dnssd_remove_handler (&handler), AUD_SUCCESS);

    aud_error_t result = AUD_SUCCESS;
    const auto output = traced ([&] { result = dt_dnssd_remove_handler (&handler); });

    aud_errbuf_t text;
    EXPECT_EQ (result, AUD_ERR_NOTFOUND);
    // Position 0 means that the text starts with this. What stands between the parentheses is left
    // open, and the check below picks up again at the closing one.
    EXPECT_EQ (output.rfind ("Error: dt_dnssd_remove_handler(", 0), 0u) << output;
    EXPECT_NE (output.find ("): Failed to delete event for socket " + std::to_string (socket) + ": "
                            + aud_error_text (AUD_ERR_NOTFOUND, text) + " (11)\n"), std::string::npos) << output;

    getDnsSdAdapter().release (handler.operation);
}

TEST_F (DtDnssdHandler, StoppingAHandlerReleasesItsOperationAndZeroesIt)
{
    auto handler = startResolve ("dev");
    // Filled in by hand, so that the comparison with a zeroed handler also proves that these
    // fields were cleared.
    handler.callback = &firstCallback;
    handler.callbackContext = &contexts[0];
    // Kept as a reference, because stopping wipes handler.operation and the double still has to be
    // asked whether it was released.
    auto& operation = dnssd.last();
    const auto socket = operation.nearEnd();

    EXPECT_EQ (dt_dnssd_handler_stop (&handler), AUD_SUCCESS);

    EXPECT_TRUE (operation.released);
    EXPECT_FALSE (isInLoop (socket));
    const dt_dnssd_handler_t zero {};
    // Compares the whole structure byte by byte, so a field added to it later is covered as well.
    EXPECT_EQ (std::memcmp (&handler, &zero, sizeof (zero)), 0);
}

TEST_F (DtDnssdHandler, StoppingASharedHandlerClearsItsEntriesAndLeavesTheParentSocket)
{
    // The parent owns the socket in the loop. The shared handler has an operation of its own but
    // is never registered there, so stopping it must release that operation and leave the parent
    // being served.
    auto parent = startResolve ("parent");
    const auto parentSocket = dnssd.last().nearEnd();

    dt_dnssd_handler_t shared { &context, nullptr, 1, nullptr, nullptr };
    ASSERT_EQ (getDnsSdAdapter().queryRecord (&shared.operation, 0, 0, "parent.local.", 1, 1, &onQuery, &replies),
               dnssdNoError);
    auto& operation = dnssd.last();
    dt_dnssd_handler_add_callback (&shared, &firstCallback, &contexts[0]);
    dt_dnssd_handler_add_callback (&shared, &secondCallback, &contexts[1]);

    EXPECT_EQ (dt_dnssd_handler_stop (&shared), AUD_SUCCESS);

    EXPECT_TRUE (operation.released);
    EXPECT_EQ (context.first.head->entries[0].handler, nullptr);
    EXPECT_EQ (context.first.head->entries[1].handler, nullptr);
    EXPECT_EQ (shared.context, nullptr);
    EXPECT_TRUE (isInLoop (parentSocket));

    // The parent's socket is still in the loop and has to leave it before TearDown deletes the
    // environment.
    dt_dnssd_handler_stop (&parent);
}

TEST_F (DtDnssdHandler, StoppingAHandlerWithoutAContextReportsTheRefusedRemoval)
{
    // Without a context there is no loop to remove a socket from. Stopping returns that error but
    // still clears the handler, so a failed stop does not leave a half-used one behind; a null
    // operation is accepted too.
    dt_dnssd_handler_t handler { nullptr, nullptr, 0, &firstCallback, &contexts[0] };
    EXPECT_EQ (dt_dnssd_handler_stop (&handler), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (handler.callback, nullptr);
    EXPECT_EQ (dt_dnssd_handler_stop (nullptr), AUD_ERR_INVALIDPARAMETER);
}

//==============================================================================
TEST_F (DtDnssdHandler, TheLoopSeesAnOperationReadyAndProcessingDeliversItsScriptedReplies)
{
    auto resolve = startResolve ("Stage-Box");
    // Taken right after the start, because last() names the newest operation and the query below
    // becomes that one.
    auto& resolveOperation = dnssd.last();

    dt_dnssd_handler_t query { &context, nullptr, 0, nullptr, nullptr };
    ASSERT_EQ (getDnsSdAdapter().queryRecord (&query.operation, 0x500, 0, "stage-box.local.", 1, 1, &onQuery, &replies),
               dnssdNoError);
    ASSERT_EQ (aud_event_loop_set_socket (context.loop, getDnsSdAdapter().getSocket (query.operation), AUD_INTEREST_READ,
                                          &dt_dnssd_socket_ready, query.operation, AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);
    auto& queryOperation = dnssd.last();

    EXPECT_EQ (resolveOperation.name, "Stage-Box");
    EXPECT_EQ (resolveOperation.regType, "_netaudio-arc._udp.");
    EXPECT_EQ (queryOperation.flags, 0x500u);

    // One TXT entry: a length byte of 3, then the three characters "a=1".
    const std::vector<uint8_t> txt { 3, 'a', '=', '1' };
    dnssd.replyToResolve (resolveOperation, 0, 3, dnssdNoError, "Stage-Box._netaudio-arc._udp.local.",
                          "stage-box.local.", 4440, txt);
    dnssd.replyToQuery (queryOperation, 0, 3, dnssdNoError, "stage-box.local.", { 192, 168, 1, 20 }, 120);

    // Runs the loop until both replies have come through; the replies may arrive in either order,
    // as they are kept in separate lists.
    EXPECT_TRUE (DanteLoopPump::until (runtime, [&] { return replies.resolved.size() == 1 && replies.queried.size() == 1; }, 2000));
    // The literal is split after the escape on purpose: written as one, "\x03a" would be read as a
    // single hexadecimal character.
    EXPECT_EQ (replies.resolved[0], std::string ("Stage-Box._netaudio-arc._udp.local. stage-box.local.:4440 if3 flags0 error0 txt=")
                                        + "\x03" + "a=1");
    EXPECT_EQ (replies.queried[0], "stage-box.local. type1 class1 ttl120 error0 192.168.1.20");

    // A second reply arrives on a later pass, once scripted.
    dnssd.replyToResolve (resolveOperation, 0, 3, dnssdUnknown, "", "", 0, {});
    // A reply with an error and empty names is still delivered to the callback, so the list grows
    // to two. The operation was processed once per reply.
    EXPECT_TRUE (DanteLoopPump::until (runtime, [&] { return replies.resolved.size() == 2; }, 2000));
    EXPECT_EQ (resolveOperation.numProcessed, 2);

    // Both sockets are in the loop, so both handlers are stopped before TearDown.
    dt_dnssd_handler_stop (&resolve);
    dt_dnssd_handler_stop (&query);
}

TEST_F (DtDnssdHandler, ProcessingPassesTheLibrarysResultOn)
{
    auto handler = startResolve ("dev");
    auto& operation = dnssd.last();

    EXPECT_EQ (dt_dnssd_process_result (nullptr), dnssdBadParam);
    EXPECT_EQ (dt_dnssd_process_result (handler.operation), dnssdUnknown);     // nothing arrived

    // A failure scripted in the double has to come back unchanged, not mapped to an aud_error_t.
    operation.processFailure = dnssdServiceNotRunning;
    EXPECT_EQ (dt_dnssd_process_result (handler.operation), dnssdServiceNotRunning);

    dt_dnssd_handler_stop (&handler);
}

TEST_F (DtDnssdHandler, StoppingProcessingFreesTheRecordAndTracesANullOne)
{
    // The function takes ownership and frees the record, so it has to come from new. A null one is
    // reported as a warning and otherwise ignored.
    EXPECT_EQ (traced ([] { dt_dnssd_stop_processing (new dt_dnssd_processing_t {}); }), "");
    EXPECT_EQ (traced ([] { dt_dnssd_stop_processing (nullptr); }), "Warning: dt_dnssd_stop_processing: null handle\n");
}

// A plain TEST without the fixture, so no FakeDnsSd stands in for the library here.
TEST (DtDnssdHandlerWithoutLibrary, ProcessingIsRefusedAsTheLibraryRefuses)
{
    // An operation that no adapter created, enough to get past the null check and reach the
    // library call.
    class Stray final : public DnsSdOperation {} stray;
    EXPECT_EQ (dt_dnssd_process_result (&stray), dnssdServiceNotRunning);
}
