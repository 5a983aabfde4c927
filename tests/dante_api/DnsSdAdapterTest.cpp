/*
 * Tests the adapter that getDnsSdAdapter() returns, which is shared state. One test expects the
 * default adapter to refuse calls and clear their outputs. Two feed hand-built TXT records to the
 * lookups, checking key matching and then each cut-off length. The last nests two FakeDnsSd
 * objects, each registered until its scope ends, so that later tests see the default adapter
 * again.
 */
#include "dante_api/DnsSdAdapter.h"

#include "FakeDnsSd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace dante_api;

namespace
{
    // Each item becomes one length byte followed by its text, so "a=1" gives 3, 'a', '=', '1'.
    // Items must not exceed 255 characters.
    std::vector<uint8_t> txtRecord (std::initializer_list<std::string> items)
    {
        std::vector<uint8_t> bytes;

        for (const auto& item : items)
        {
            bytes.push_back ((uint8_t) item.size());
            bytes.insert (bytes.end(), item.begin(), item.end());
        }

        return bytes;
    }

    /** The value of a key as text, "<null>" when there is none. */
    std::string valueOf (const std::vector<uint8_t>& txt, const char* key, size_t length)
    {
        // Starting at 99 shows whether a failed lookup resets the length to zero.
        uint8_t valueLength = 99;
        const auto* value = getDnsSdAdapter().getTxtValue ((uint16_t) length, txt.data(), key, &valueLength);

        if (value == nullptr)
            return valueLength == 0 ? "<null>" : "<null with a length>";

        return std::string (reinterpret_cast<const char*> (value), valueLength);
    }

    std::string valueOf (const std::vector<uint8_t>& txt, const char* key)
    {
        return valueOf (txt, key, txt.size());
    }
}

TEST (DnsSdAdapter, WithoutALibraryEveryCallIsRefused)
{
    auto& adapter = getDnsSdAdapter();
    // A non-null dummy, so that the null check after the call proves the call cleared it. It is
    // set again before the later calls because each one leaves it null.
    DnsSdOperation* operation = reinterpret_cast<DnsSdOperation*> (&adapter);

    EXPECT_EQ (adapter.browse (&operation, 0, 0, "_netaudio-arc._udp", "local", nullptr, nullptr), dnssdServiceNotRunning);
    EXPECT_EQ (operation, nullptr);

    operation = reinterpret_cast<DnsSdOperation*> (&adapter);
    EXPECT_EQ (adapter.resolve (&operation, 0, 0, "dev", "_netaudio-arc._udp.", "local", nullptr, nullptr),
               dnssdServiceNotRunning);
    EXPECT_EQ (operation, nullptr);

    operation = reinterpret_cast<DnsSdOperation*> (&adapter);
    EXPECT_EQ (adapter.queryRecord (&operation, 0x500, 0, "dev.local.", 1, 1, nullptr, nullptr), dnssdServiceNotRunning);
    EXPECT_EQ (operation, nullptr);

    EXPECT_EQ (adapter.reconfirmRecord (0, 1, "dev._netaudio-arc._udp.local.", 12, 1, 0, nullptr), dnssdServiceNotRunning);

    char fullName[dnssdMaxDomainName] = "stale";
    EXPECT_EQ (adapter.constructFullName (fullName, "dev", "_netaudio-arc._udp", "local"), dnssdServiceNotRunning);
    EXPECT_STREQ (fullName, "");

    EXPECT_EQ (adapter.getSocket (nullptr), AUD_SOCKET_INVALID);
    EXPECT_EQ (adapter.processResult (nullptr), dnssdServiceNotRunning);
    adapter.release (nullptr);
}

TEST (DnsSdAdapter, TxtLookupsFindValuesAndKeysAlone)
{
    // The zero-length item must not end the search. Keys match regardless of case and the first
    // match wins, so "ID=second" is not returned.
    const auto txt = txtRecord ({ "", "id=0011aabb", "safe", "empty=", "ID=second", "identity=x" });

    EXPECT_EQ (valueOf (txt, "id"), "0011aabb");
    EXPECT_EQ (valueOf (txt, "Id"), "0011aabb");
    EXPECT_EQ (valueOf (txt, "identity"), "x");
    // A key without "=" gives null, while "empty=" gives a non-null pointer with length zero. Only
    // txtContainsKey tells "safe" from a missing key.
    EXPECT_EQ (valueOf (txt, "safe"), "<null>");
    EXPECT_EQ (valueOf (txt, "empty"), "");
    EXPECT_EQ (valueOf (txt, "i"), "<null>");
    EXPECT_EQ (valueOf (txt, "missing"), "<null>");
    EXPECT_EQ (valueOf (txt, ""), "<null>");
    EXPECT_EQ (valueOf (txt, "id="), "<null>");

    auto& adapter = getDnsSdAdapter();
    EXPECT_TRUE (adapter.txtContainsKey ((uint16_t) txt.size(), txt.data(), "safe"));
    EXPECT_TRUE (adapter.txtContainsKey ((uint16_t) txt.size(), txt.data(), "EMPTY"));
    EXPECT_FALSE (adapter.txtContainsKey ((uint16_t) txt.size(), txt.data(), "saf"));
    EXPECT_FALSE (adapter.txtContainsKey ((uint16_t) txt.size(), nullptr, "safe"));
}

TEST (DnsSdAdapter, TxtLookupsStayWithinTheirRange)
{
    // Exactly sized copies, so that a read past the range is caught.
    const auto whole = txtRecord ({ "a=1", "key=value" });

    // The record is 14 bytes: 1 + 3 for "a=1" and 1 + 9 for "key=value". From length 5 the second
    // length byte is in range but promises more than is there.
    for (size_t length = 0; length <= whole.size(); ++length)
    {
        const auto bytes = std::make_unique<uint8_t[]> (length);
        std::copy (whole.begin(), whole.begin() + (long) length, bytes.get());
        uint8_t valueLength = 0;
        const auto* value = getDnsSdAdapter().getTxtValue ((uint16_t) length, bytes.get(), "key", &valueLength);

        if (length == whole.size())
        {
            EXPECT_EQ (std::string (reinterpret_cast<const char*> (value), valueLength), "value");
        }
        else
        {
            EXPECT_EQ (value, nullptr) << length;
        }
    }

    // One byte short must give no value at all, not "valu".
    EXPECT_EQ (valueOf (whole, "key", whole.size() - 1), "<null>");
    EXPECT_EQ (valueOf (whole, "a", 3), "<null>");
}

TEST (DnsSdAdapter, AScopedDoubleIsRegisteredAndPutsBackThePreviousAdapter)
{
    auto& before = getDnsSdAdapter();

    {
        FakeDnsSd outer;
        EXPECT_EQ (&getDnsSdAdapter(), &outer);

        {
            FakeDnsSd inner;
            EXPECT_EQ (&getDnsSdAdapter(), &inner);
        }

        // The inner double has to put back the outer one, not the default adapter.
        EXPECT_EQ (&getDnsSdAdapter(), &outer);
    }

    EXPECT_EQ (&getDnsSdAdapter(), &before);
}
