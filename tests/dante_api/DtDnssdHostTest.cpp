/*
 * Drives host records and address lookups by calling their DNS-SD callbacks directly, so no daemon
 * or network takes part. reply() feeds a made-up A record to host_addr_callback, which updates the
 * host's address list and leaves a completion in the host's handler; finishPass() then fires that
 * completion by hand. Recorders note what the code under test calls, and captured trace text shows
 * what it logged and in which order. The completion recorders write to variables shared by the
 * tests, so a test that reads them clears them first.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DtDnssdHost.h"

#include "CodecLogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    /** What the host and address callbacks were called with, in order. */
    struct Calls
    {
        // One entry for each call: the host's name, a space, then the address, or "none" when the
        // callback got no address.
        std::vector<std::string> seen;

        // Static, so that it fits the plain function pointer the callbacks are registered with;
        // the recorder itself comes back through context and must outlive the registration.
        static void record (dt_dnssd_host_t* host, dt_dnssd_host_addr_t* address, void* context)
        {
            auto& calls = *static_cast<Calls*> (context);
            char text[AUD_SOCKADDR_TEXT_SIZE] = "none";

            // A null address is a normal call here: it is how a host's callbacks hear of the
            // host's teardown.
            if (address != nullptr)
                aud_inet_ntoa (address->address.in.address, text, sizeof (text));

            calls.seen.push_back (std::string (host->name) + " " + text);
        }
    };

    /** Everything traced is written while it lives, without time stamps. */
    class TraceEverything : public CodecLogCapture
    {
    public:
        TraceEverything()
        {
            // The tests look for Debug and Notice lines as well as errors, so both thresholds go
            // down to debug.
            aud_trace_config.minimumLevel = AUD_TRACE_DEBUG;
            aud_trace_config.streamMinimumLevel = AUD_TRACE_DEBUG;
        }
    };

    /** An A-record reply for the host. */
    void reply (dt_dnssd_host_t* host, bool added, const char* address, uint32_t interfaceIndex,
                uint16_t recordType = 1, uint16_t length = 4)
    {
        // inet_addr gives network byte order, the order in which an A record carries its four
        // bytes. The length parameter changes only the size claimed to the callback; this buffer
        // stays four bytes long.
        const uint32_t bytes = inet_addr (address);
        // Without the add flag the same reply says that the record has gone from that interface.
        // The host travels as the context pointer.
        host_addr_callback (nullptr, added ? dante_api::DnsSdFlags { dante_api::dnssdFlagAdd } : 0, interfaceIndex, 0, "box.local.",
                            recordType, 1, length, &bytes, 120, host);
    }

    dt_dnssd_host_addr_t* firstAddress (dt_dnssd_host_t* host)
    {
        return host->addresses.head != nullptr ? static_cast<dt_dnssd_host_addr_t*> (host->addresses.head->data)
                                               : nullptr;
    }

    /** Fires the completion the handler keeps, as the end of a processing pass does. */
    void finishPass (dt_dnssd_host_t* host)
    {
        // A null handler callback would crash the call below. ASSERT leaves only this helper when
        // it fails; the calling test goes on.
        ASSERT_EQ (host->handler.callback, &notify_done_cb);
        host->handler.callback (&host->handler, host->handler.callbackContext);
    }

    // The completion signature has no context argument, so its recorders can only report through
    // variables at this scope.
    std::vector<uint32_t> completions;
    dt_dnssd_host_t* releasedInCallback = nullptr;

    void recordCompletion (dt_dnssd_host_t*, uint32_t flags)
    {
        completions.push_back (flags);
    }

    // Gives up the test's reference from inside the completion, then reads the name to prove that
    // the host has not been freed under its own callback.
    void releaseInCompletion (dt_dnssd_host_t* host, uint32_t flags)
    {
        completions.push_back (flags);
        releasedInCallback = host;
        dt_dnssd_host_release (host);

        // Still whole: the release waits for the callback to return.
        EXPECT_STREQ (host->name, "box");
    }
}

//==============================================================================
TEST (DtDnssdHost, OneAddressOnTwoInterfacesIsOneRecordKeptUntilItsLastInterfaceGoes)
{
    completions.clear();
    dt_dnssd_host_t* host = nullptr;
    // With a null lookup the host joins no set, so the test holds the reference and has to release
    // it at the end.
    ASSERT_EQ (dt_dnssd_host_new (nullptr, "box", &host), AUD_SUCCESS);
    host->completion = &recordCompletion;

    Calls hostCalls, addressCalls;
    dt_dnssd_host_add_callback (host, &Calls::record, &hostCalls);

    // Interfaces are kept as bits: index 1 sets 0b010 and index 2 sets 0b100, which gives the mask
    // 0b110. The second reply finds the address already listed, so it adds no record, no reference
    // and no further host callback.
    reply (host, true, "10.0.0.5", 1);
    reply (host, true, "10.0.0.5", 2);
    ASSERT_EQ (host->addresses.count, 1u);
    auto* address = firstAddress (host);
    EXPECT_EQ (address->interfaces, 0b110u);
    EXPECT_EQ (address->interfaceCount, 2u);
    EXPECT_EQ (address->references, 1u);
    EXPECT_EQ (address->host, host);
    EXPECT_EQ (hostCalls.seen, (std::vector<std::string> { "box 10.0.0.5" }));
    dt_dnssd_host_addr_add_callback (address, &Calls::record, &addressCalls);

    // Both replies came before the pass ended, so they share one completion; its flags are cleared
    // once they have been delivered.
    finishPass (host);
    EXPECT_EQ (completions, (std::vector<uint32_t> { DT_DNSSD_HOST_ADDRESS_ADDED }));
    EXPECT_EQ (host->completionFlags, 0u);

    // Takes bit 1 out of 0b110 and leaves 0b100. Interface 2 still has the address, so its own
    // callbacks stay silent.
    reply (host, false, "10.0.0.5", 1);
    ASSERT_EQ (host->addresses.count, 1u);
    EXPECT_EQ (firstAddress (host)->interfaces, 0b100u);
    EXPECT_EQ (firstAddress (host)->interfaceCount, 1u);
    EXPECT_TRUE (addressCalls.seen.empty());

    // The mask becomes empty, so the address leaves the list and its callbacks are told. The
    // address pointer is not used again from here on.
    reply (host, false, "10.0.0.5", 2);
    EXPECT_EQ (host->addresses.count, 0u);
    EXPECT_EQ (addressCalls.seen, (std::vector<std::string> { "box 10.0.0.5" }));

    finishPass (host);
    EXPECT_EQ (completions, (std::vector<uint32_t> { DT_DNSSD_HOST_ADDRESS_ADDED, DT_DNSSD_HOST_ADDRESS_REMOVED }));

    // The last release tells the host's callbacks, with no address.
    dt_dnssd_host_release (host);
    // Just two entries: the host's callbacks heard of the new address and of the teardown, but not
    // of the address's removal, which went to the address's own callbacks.
    EXPECT_EQ (hostCalls.seen, (std::vector<std::string> { "box 10.0.0.5", "box none" }));
}

TEST (DtDnssdHost, RepliesThatAreNoUsableARecordChangeNothing)
{
    dt_dnssd_host_t* host = nullptr;
    ASSERT_EQ (dt_dnssd_host_new (nullptr, "box", &host), AUD_SUCCESS);
    auto trace = std::make_unique<TraceEverything>();

    struct Case
    {
        const char* name;
        std::function<void()> call;
        // The complete trace text expected. As debug output is on, a case also fails if the
        // callback logs anything beyond this line.
        std::string written;
    };

    // Each case spoils one property of an otherwise usable reply: the context, the record type,
    // the data length or the interface. Index 32 has no bit in a 32-bit mask, whose highest is 31.
    const Case cases[] = {
        { "no host", []
            {
                const uint32_t bytes = 0;
                host_addr_callback (nullptr, dante_api::dnssdFlagAdd, 1, 0, "box.local.", 1, 1, 4, &bytes, 0, nullptr);
            }, "Error: host_addr_callback: no host in callback for 'box.local.', type 1\n" },
        { "an AAAA record", [host] { reply (host, true, "10.0.0.5", 1, 28); },
          "Critical error: host_addr_callback: Unexpected RR type 28 while resolving address for 'box'\n" },
        { "six bytes", [host] { reply (host, true, "10.0.0.5", 1, 1, 6); },
          "Error: host_addr_callback: Invalid rdlen = 6 for A record\n" },
        { "interface 32", [host] { reply (host, true, "10.0.0.5", 32); },
          "Error: host_addr_callback: interface 32 out of range for 'box'\n" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (trace->during (c.call), c.written) << c.name;
        EXPECT_EQ (host->addresses.count, 0u) << c.name;
        EXPECT_EQ (host->completionFlags, 0u) << c.name;
        // A null callback means that no completion was scheduled, so a refused reply does not wake
        // the client either.
        EXPECT_EQ (host->handler.callback, nullptr) << c.name;
    }

    // Ends the capture before the host is released, which is why the capture is held by pointer.
    trace.reset();
    dt_dnssd_host_release (host);
}

TEST (DtDnssdHost, ReleasingAnAddressStillOnItsListWarnsAndKeepsOneReference)
{
    dt_dnssd_host_t* host = nullptr;
    ASSERT_EQ (dt_dnssd_host_new (nullptr, "box", &host), AUD_SUCCESS);
    // Interface 0 is a usable index: it sets bit 0, so the mask checked below is 1.
    reply (host, true, "10.0.0.7", 0);
    auto* address = firstAddress (host);
    ASSERT_NE (address, nullptr);

    CodecLogCapture trace;
    // The one reference belongs to the host's list. Releasing it from outside is refused with a
    // log line, so the list never points at a freed address.
    EXPECT_EQ (trace.during ([address] { dt_dnssd_host_addr_release (address); }),
               "Critical error: dt_dnssd_host_addr_release: release while still in list - too many 'release' calls?\n");

    EXPECT_EQ (address->references, 1u);
    EXPECT_EQ (firstAddress (host), address);
    EXPECT_EQ (address->interfaces, 1u);

    // Retaining on a known interface counts nothing again.
    EXPECT_EQ (dt_dnssd_host_addr_retain (address, 0), AUD_SUCCESS);
    EXPECT_EQ (address->references, 1u);
    EXPECT_EQ (address->interfaceCount, 1u);
    EXPECT_EQ (dt_dnssd_host_addr_retain (address, 32), AUD_ERR_INVALIDPARAMETER);

    dt_dnssd_host_release (host);
}

// The completion drops the last reference while notify_done_cb is still using the host. The
// release must only bring the count to 0 then, and leave the teardown to notify_done_cb after the
// callback returns. The test therefore has no release of its own at the end.
TEST (DtDnssdHost, AHostReleasedInItsOwnCompletionCallbackIsFreedRightAfterIt)
{
    completions.clear();
    releasedInCallback = nullptr;
    dt_dnssd_host_t* host = nullptr;
    ASSERT_EQ (dt_dnssd_host_new (nullptr, "box", &host), AUD_SUCCESS);
    host->completion = &releaseInCompletion;

    Calls hostCalls, addressCalls;
    dt_dnssd_host_add_callback (host, &Calls::record, &hostCalls);
    reply (host, true, "10.0.0.9", 3);
    dt_dnssd_host_addr_add_callback (firstAddress (host), &Calls::record, &addressCalls);

    TraceEverything trace;
    const auto written = trace.during ([host] { finishPass (host); });

    // The host has been freed by now, so only the pointer values are compared and nothing is read
    // through them.
    EXPECT_EQ (releasedInCallback, host);
    EXPECT_EQ (completions, (std::vector<uint32_t> { DT_DNSSD_HOST_ADDRESS_ADDED }));

    // The teardown ran after the callback: it told the address's and the host's callbacks.
    EXPECT_EQ (addressCalls.seen, (std::vector<std::string> { "box 10.0.0.9" }));
    EXPECT_EQ (hostCalls.seen, (std::vector<std::string> { "box 10.0.0.9", "box none" }));

    const auto callbackAt = written.find ("Debug: dt_dnssd_host_release: release for 'box' is 0\n");
    const auto cleanupAt = written.find ("Debug: dt_dnssd_host_release: post-callback cleanup of 'box'\n");
    // Only the start of the line is searched for, since the callback's pointer value that follows
    // differs between runs.
    EXPECT_NE (written.find ("Notice: notify_done_cb: 'box' firing (callback="), std::string::npos) << written;
    // Both lines must be found before their positions are compared: npos is the largest value, so
    // a missing cleanup line would pass the check for order.
    ASSERT_NE (callbackAt, std::string::npos) << written;
    ASSERT_NE (cleanupAt, std::string::npos) << written;
    EXPECT_LT (callbackAt, cleanupAt);
}

TEST (DtDnssdHost, AHostCallbackRemovedDuringANotificationIsFreedAfterIt)
{
    dt_dnssd_host_t* host = nullptr;
    ASSERT_EQ (dt_dnssd_host_new (nullptr, "box", &host), AUD_SUCCESS);

    struct SelfRemoving
    {
        int calls = 0;

        // Removes its own entry while the list is being walked. The count stays at 2 inside the
        // call because the entry is taken out only after the notification, which keeps the walk
        // intact.
        static void call (dt_dnssd_host_t* h, dt_dnssd_host_addr_t*, void* context)
        {
            auto& self = *static_cast<SelfRemoving*> (context);
            ++self.calls;
            EXPECT_EQ (dt_dnssd_host_remove_callback (h, &SelfRemoving::call, context), AUD_SUCCESS);
            EXPECT_EQ (h->callbacks.entries.count, 2u);
        }
    } removing;

    Calls kept;
    dt_dnssd_host_add_callback (host, &SelfRemoving::call, &removing);
    dt_dnssd_host_add_callback (host, &Calls::record, &kept);

    reply (host, true, "10.0.0.1", 0);
    // A second, different address notifies the host's callbacks again; the removed one must not
    // run, so its count stays at 1 while the other recorder gets both addresses.
    reply (host, true, "10.0.0.2", 0);

    EXPECT_EQ (removing.calls, 1);
    EXPECT_EQ (kept.seen, (std::vector<std::string> { "box 10.0.0.1", "box 10.0.0.2" }));
    EXPECT_EQ (host->callbacks.entries.count, 1u);
    EXPECT_EQ (dt_dnssd_host_remove_callback (host, &SelfRemoving::call, &removing), AUD_ERR_NOTFOUND);

    dt_dnssd_host_release (host);
}

TEST (DtDnssdHost, TheLookupKeepsOnlyAnAnswerOfTheExpectedLength)
{
    struct Case
    {
        const char* name;
        // Passed to the callback and also expected in lastError. An answer of the wrong length
        // therefore stops the lookup with lastError still 0.
        dante_api::DnsSdError error;
        std::vector<uint8_t> answer;
        uint32_t state;
        std::string written;
    };

    const Case cases[] = {
        { "four bytes", 0, { 10, 0, 0, 1 }, DT_DNSSD_GHBN_ANSWERED, "" },
        { "six bytes", 0, { 1, 2, 3, 4, 5, 6 }, DT_DNSSD_GHBN_STOPPED,
          "Error: ghbn_query_reply: bad rdata length 6 (expected 4)\n" },
        { "an error", -65537, {}, DT_DNSSD_GHBN_STOPPED, "Error: ghbn_query_reply: MDNS error: -65537\n" },
    };

    CodecLogCapture trace;

    for (const auto& c : cases)
    {
        dt_dnssd_ghbn_t* lookup = nullptr;
        ASSERT_EQ (dt_dnssd_ghbn_new (4, &lookup), AUD_SUCCESS) << c.name;

        const auto written = trace.during ([&]
        {
            // In the error case the answer is empty, so its length is wrong too. Only the error
            // line is expected, which shows that the error is tested before the length.
            ghbn_query_reply (nullptr, 0, 1, c.error, "box.local.", 1, 1, (uint16_t) c.answer.size(),
                              c.answer.data(), 120, lookup);
        });

        EXPECT_EQ (written, c.written) << c.name;
        EXPECT_EQ (lookup->state, c.state) << c.name;
        EXPECT_EQ (lookup->lastError, c.error) << c.name;

        // The answer buffer is compared only in the answered state; a stopped lookup kept no
        // answer to look at.
        if (c.state == DT_DNSSD_GHBN_ANSWERED)
        {
            EXPECT_EQ (std::vector<uint8_t> (lookup->answer, lookup->answer + 4), c.answer) << c.name;
        }

        EXPECT_EQ (dt_dnssd_ghbn_delete (lookup), AUD_SUCCESS) << c.name;
    }

    dt_dnssd_ghbn_t* tooLong = nullptr;
    EXPECT_EQ (dt_dnssd_ghbn_new (DT_DNSSD_GHBN_ANSWER_SIZE + 1, &tooLong), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dt_dnssd_ghbn_delete (nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST (DtDnssdHost, StoppingTheLookupReleasesTheHostsOfItsSet)
{
    dt_dnssd_ghbn_t* lookup = nullptr;
    ASSERT_EQ (dt_dnssd_ghbn_new (4, &lookup), AUD_SUCCESS);

    Calls calls;
    dt_dnssd_host_t* first = nullptr;
    dt_dnssd_host_t* second = nullptr;
    // Creating a host with a lookup puts it into that lookup's set, and stopping the lookup drops
    // the reference. The test must not release these hosts itself.
    ASSERT_EQ (dt_dnssd_host_new (lookup, "first", &first), AUD_SUCCESS);
    ASSERT_EQ (dt_dnssd_host_new (lookup, "second", &second), AUD_SUCCESS);
    dt_dnssd_host_add_callback (first, &Calls::record, &calls);
    dt_dnssd_host_add_callback (second, &Calls::record, &calls);
    EXPECT_EQ (lookup->hosts.count, 2u);

    EXPECT_EQ (dt_dnssd_ghbn_stop (lookup), AUD_SUCCESS);
    EXPECT_EQ (lookup->state, (uint32_t) DT_DNSSD_GHBN_STOPPED);
    EXPECT_EQ (lookup->hosts.count, 0u);
    // Both hosts were torn down, in the order they were added, each with a null address.
    EXPECT_EQ (calls.seen, (std::vector<std::string> { "first none", "second none" }));

    EXPECT_EQ (dt_dnssd_ghbn_delete (lookup), AUD_SUCCESS);
}
