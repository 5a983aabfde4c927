/*
 * Builds control message bodies in plain byte buffers and compares them with the exact bytes
 * expected on the wire, written as hex text. An init call lays down the header and clears fields,
 * then setter calls mark and fill their own fields, so init has to come first on a given buffer.
 * Zeroed buffers show what the builders add, while buffers filled with 0xAA show what init clears
 * by itself. The interface control body has a variable length, so its size is computed from the
 * body's own contents, and 0 stands for a body that is refused.
 */
#include "dante_api/ConmonControlBodies.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;

    // A zeroed buffer as large as the largest body, as the callers keep.
    Bytes zeroedBody()
    {
        return Bytes (CONMON_MAX_BODY_SIZE, 0);
    }

    // Gives lower-case pairs with single spaces between them and none at either end, so a mismatch
    // prints as two lines that can be compared by eye.
    std::string hexOf (const uint8_t* bytes, size_t size)
    {
        std::string text;
        // Holds one space, two digits and the terminator, which is the longest piece written per
        // byte.
        char pair[4];

        for (size_t i = 0; i < size; ++i)
        {
            std::snprintf (pair, sizeof (pair), i == 0 ? "%02x" : " %02x", bytes[i]);
            text += pair;
        }

        return text;
    }

    // An offset at or past the end gives true, as there is nothing left to check.
    bool isZeroFrom (const Bytes& body, size_t offset)
    {
        for (size_t i = offset; i < body.size(); ++i)
            if (body[i] != 0)
                return false;

        return true;
    }

    uint32_t addressOf (const char* text)
    {
        in_addr address {};
        EXPECT_EQ (inet_pton (AF_INET, text, &address), 1) << text;
        return address.s_addr;
    }
}

TEST (ConmonControlBodies, BuildsEachFixedBodyByteForByte)
{
    // One body to build in a zeroed buffer, with the size its own size function reports and the
    // bytes expected up to that size.
    struct Case
    {
        const char* name;
        std::function<void (uint8_t*)> build;
        size_t size;
        const char* bytes;
    };

    // Numbers are big-endian: 48000 is 00 00 bb 80 and 1000000 is 00 0f 42 40. The last argument
    // of each init lands in bytes 4 to 7, which the value 0x01020304 makes visible. The clocking
    // setters mark which field is meant apart from its value: preferred master puts 00 02 at byte
    // 8 and its value at byte 12, slave only puts 00 04 at byte 32 and its value at byte 34. That
    // is why the "not" cases still differ from an untouched body. The queries for rate and
    // encoding leave bytes 8 to 15 zero.
    const Case cases[] = {
        { "preferred master",
          [] (uint8_t* b) { conmon_msg_init_clocking_control (b, 0); conmon_msg_clocking_control_set_preferred_master (b, true); },
          conmon_msg_clocking_control_get_size(),
          "07 26 00 21 00 00 00 00 00 02 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
          " 00 00 00 00 00 00 00 00" },
        { "not preferred master",
          [] (uint8_t* b) { conmon_msg_init_clocking_control (b, 0); conmon_msg_clocking_control_set_preferred_master (b, false); },
          conmon_msg_clocking_control_get_size(),
          "07 26 00 21 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
          " 00 00 00 00 00 00 00 00" },
        { "slave only",
          [] (uint8_t* b) { conmon_msg_init_clocking_control (b, 0); conmon_msg_clocking_control_set_slave_only (b, true); },
          conmon_msg_clocking_control_get_size(),
          "07 26 00 21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
          " 00 04 00 04 00 00 00 00" },
        { "not slave only",
          [] (uint8_t* b) { conmon_msg_init_clocking_control (b, 0); conmon_msg_clocking_control_set_slave_only (b, false); },
          conmon_msg_clocking_control_get_size(),
          "07 26 00 21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
          " 00 04 00 00 00 00 00 00" },
        { "interface statistics clearing errors",
          [] (uint8_t* b) { conmon_msg_init_ifstats_query (b, 0); conmon_msg_ifstats_query_set_clear_errors (b); },
          conmon_msg_clocking_control_get_size(),
          "07 26 00 41 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00"
          " 00 00 00 00 00 00 00 00" },
        { "identify",
          [] (uint8_t* b) { conmon_msg_init_empty (b, CONMON_MESSAGE_TYPE_IDENTIFY_QUERY, 1000000); },
          conmon_msg_empty_get_size(),
          "07 26 00 63 00 0f 42 40" },
        { "reset",
          [] (uint8_t* b) { conmon_msg_init_sys_reset (b, 1000000); conmon_msg_sys_reset_set_mode (b, 0); },
          conmon_msg_sys_reset_get_size(),
          "07 26 00 90 00 0f 42 40 00 01 00 00" },
        { "sample rate 48 kHz",
          [] (uint8_t* b) { conmon_msg_init_srate_control (b, 0); conmon_msg_srate_control_set_rate (b, 48000); },
          conmon_msg_srate_control_get_size(),
          "07 26 00 81 00 00 00 00 00 00 00 01 00 00 bb 80" },
        { "sample rate query",
          [] (uint8_t* b) { conmon_msg_init_srate_control (b, 0); conmon_msg_srate_control_set_rate (b, 0); },
          conmon_msg_srate_control_get_size(),
          "07 26 00 81 00 00 00 00 00 00 00 00 00 00 00 00" },
        { "encoding 24",
          [] (uint8_t* b) { conmon_msg_init_encoding_control (b, 0); conmon_msg_encoding_control_set_encoding (b, 24); },
          conmon_msg_encoding_control_get_size(),
          "07 26 00 83 00 00 00 00 00 00 00 01 00 00 00 18" },
        { "encoding query",
          [] (uint8_t* b) { conmon_msg_init_encoding_control (b, 0x01020304); conmon_msg_encoding_control_set_encoding (b, 0); },
          conmon_msg_encoding_control_get_size(),
          "07 26 00 83 01 02 03 04 00 00 00 00 00 00 00 00" },
    };

    for (const auto& c : cases)
    {
        auto body = zeroedBody();
        c.build (body.data());
        EXPECT_EQ (hexOf (body.data(), c.size), c.bytes) << c.name;
        // Catches a builder that writes beyond the size it reports, which the comparison above
        // cannot see.
        EXPECT_TRUE (isZeroFrom (body, c.size)) << c.name;
    }

    // The table takes its sizes from these same functions, so the numbers are pinned here as well.
    EXPECT_EQ (conmon_msg_clocking_control_get_size(), 40u);
    EXPECT_EQ (conmon_msg_empty_get_size(), 8u);
    EXPECT_EQ (conmon_msg_sys_reset_get_size(), 12u);
    EXPECT_EQ (conmon_msg_srate_control_get_size(), 16u);
    EXPECT_EQ (conmon_msg_encoding_control_get_size(), 16u);
}

// A caller may reuse a buffer, so init must clear the fields that a later setter could leave
// alone. Filling with 0xAA makes a byte that init skipped show up as aa. Only the ranges compared
// here are promised to be cleared.
TEST (ConmonControlBodies, BuildersWriteTheHeaderAndClearTheFlagsOfAUsedBuffer)
{
    Bytes body (CONMON_MAX_BODY_SIZE, 0xAA);
    conmon_msg_init_srate_control (body.data(), 7);
    EXPECT_EQ (hexOf (body.data(), 16), "07 26 00 81 00 00 00 07 00 00 00 00 00 00 00 00");

    std::fill (body.begin(), body.end(), 0xAA);
    conmon_msg_init_clocking_control (body.data(), 0);
    // Covers the eight header bytes and the mark at byte 8. The second mark and its value, at
    // bytes 32 to 35, are compared next.
    EXPECT_EQ (hexOf (body.data(), 10), "07 26 00 21 00 00 00 00 00 00");
    EXPECT_EQ (hexOf (body.data() + 32, 4), "00 00 00 00");

    std::fill (body.begin(), body.end(), 0xAA);
    conmon_msg_init_ifstats_query (body.data(), 0);
    // Bytes 16 to 19 hold the 1 that clearing errors writes, so a stale value here would ask for a
    // clear nobody wanted.
    EXPECT_EQ (hexOf (body.data() + 16, 4), "00 00 00 00");

    std::fill (body.begin(), body.end(), 0xAA);
    conmon_msg_init_sys_reset (body.data(), 0);
    EXPECT_EQ (hexOf (body.data() + 8, 2), "00 00");

    std::fill (body.begin(), body.end(), 0xAA);
    conmon_msg_init_interface_control (body.data(), 0);
    // The entry count, entry size and entry offset are zero after init, so the size is the bare 16
    // bytes before the entries.
    EXPECT_EQ (hexOf (body.data(), 16), "07 26 00 13 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ (conmon_msg_interface_control_get_size (body.data()), 16u);
}

TEST (ConmonControlBodies, ARateOfZeroLeavesTheBodyAsItWas)
{
    auto body = zeroedBody();
    conmon_msg_init_srate_control (body.data(), 0);
    // A value other than zero is needed first: in a freshly initialised body, a setter that
    // wrongly wrote zeros would go unnoticed.
    conmon_msg_srate_control_set_rate (body.data(), 96000);
    const auto before = body;

    conmon_msg_srate_control_set_rate (body.data(), 0);
    EXPECT_EQ (body, before);

    // The encoding setter is tried on the sample rate body too, since with 0 it must not touch any
    // body.
    conmon_msg_encoding_control_set_encoding (body.data(), 0);
    EXPECT_EQ (body, before);
}

// The mark says that the field is to be applied and the value says what to apply. Clearing the
// value must therefore keep the mark, or the request to leave slave only would be lost.
TEST (ConmonControlBodies, SlaveOnlyCanBeClearedAgainWhileStayingMarked)
{
    auto body = zeroedBody();
    conmon_msg_init_clocking_control (body.data(), 0);
    conmon_msg_clocking_control_set_slave_only (body.data(), true);
    // Set between the two slave only calls to show that each setter keeps what the other has
    // written.
    conmon_msg_clocking_control_set_preferred_master (body.data(), true);
    conmon_msg_clocking_control_set_slave_only (body.data(), false);

    // Mark 00 02 at byte 8 and value 01 at byte 12 survive the later slave only call.
    EXPECT_EQ (hexOf (body.data() + 8, 6), "00 02 00 00 01 00");
    // Mark 00 04 stays, while the value behind it went from 00 04 back to 00 00.
    EXPECT_EQ (hexOf (body.data() + 32, 4), "00 04 00 00");
}

TEST (ConmonControlBodies, InterfaceControlHoldsOneEntryForStaticOrDynamicAddressing)
{
    auto body = zeroedBody();
    conmon_msg_init_interface_control (body.data(), 0);
    conmon_msg_interface_control_set_static (body.data(), 1, addressOf ("192.168.1.10"), addressOf ("255.255.255.0"),
                                             addressOf ("192.168.1.1"), addressOf ("192.168.1.254"));

    // Bytes 8 to 11 read as one entry, 0x1c = 28 bytes per entry, 0f for static addressing, and
    // entries starting at byte 0x10 = 16. The size follows from them: 16 + 1 x 28 = 44.
    EXPECT_EQ (hexOf (body.data(), 16), "07 26 00 13 00 00 00 00 01 1c 0f 10 00 00 00 00");
    // The entry starts with the interface number 1, and the four addresses follow in the order of
    // the arguments.
    EXPECT_EQ (hexOf (body.data() + 16, 28),
               "00 01 00 02 c0 a8 01 0a ff ff ff 00 c0 a8 01 01 c0 a8 01 fe 00 02 00 00 00 00 00 00");
    EXPECT_EQ (conmon_msg_interface_control_get_size (body.data()), 44u);

    // Switching the same body to dynamic rewrites the one entry.
    conmon_msg_interface_control_set_dynamic (body.data(), 0);
    EXPECT_EQ (hexOf (body.data() + 8, 4), "01 1c 00 10");
    // The old addresses must be gone, not just unmarked, so the whole entry is compared.
    EXPECT_EQ (hexOf (body.data() + 16, 28),
               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00");
    EXPECT_EQ (conmon_msg_interface_control_get_size (body.data()), 44u);
    EXPECT_TRUE (isZeroFrom (body, 44));
}

// The size is the start of the entries, plus count times entry size, plus each text with its
// terminator. The limit is 1448 bytes, and a body that breaks it gives 0 instead of a shortened
// size.
TEST (ConmonControlBodies, InterfaceControlSizeCountsTextsAndRefusesOnesThatRunPastTheLargestBody)
{
    struct Case
    {
        const char* name;
        std::function<void (Bytes&)> change;
        size_t size;
    };

    // Points the first entry, at byte 16, to a text through the big-endian offset in its bytes 24
    // and 25; 1440 is stored as 05 a0. No terminator is copied, so the text ends only because the
    // buffer was zeroed.
    const auto setText = [] (Bytes& body, size_t offset, const std::string& text)
    {
        body[16 + 24] = (uint8_t) (offset >> 8);
        body[16 + 25] = (uint8_t) offset;
        std::memcpy (body.data() + offset, text.data(), text.size());
    };

    // Text lengths are added up, not the places where texts end: seven characters at byte 1440
    // give 44 + 8, not 1448. One character more leaves no room for the terminator, so the size is
    // 0. For entries, 16 + 52 x 28 = 1472 is too much, while 20 + 51 x 28 = 1448 just fits.
    // Entries of 8 bytes end before the text offset at byte 24, so the 0xFF there is not read as
    // one.
    const Case cases[] = {
        { "a text after the entry", [&] (Bytes& b) { setText (b, 44, "eth0"); }, 44 + 5 },
        { "an empty text", [&] (Bytes& b) { setText (b, 44, ""); }, 44 + 1 },
        { "a text ending in the last byte", [&] (Bytes& b) { setText (b, 1440, "1234567"); }, 44 + 8 },
        { "a text running past byte 1448", [&] (Bytes& b) { setText (b, 1440, "12345678"); }, 0 },
        { "a text starting past the body", [&] (Bytes& b) { setText (b, 1448, ""); }, 0 },
        { "entries running past the body",
          [] (Bytes& b) { b[8] = 52; b[9] = 28; }, 0 },
        { "entries ending at the body's end",
          [] (Bytes& b) { b[8] = 51; b[9] = 28; b[11] = 20; }, 20 + 51 * 28 },
        { "entries too short to refer to a text",
          [] (Bytes& b) { b[8] = 2; b[9] = 8; b[16 + 24] = 0xFF; }, 16 + 2 * 8 },
        { "no first entry", [] (Bytes& b) { b[11] = 0; }, 16 },
        { "texts adding up past the body",
          [] (Bytes& b)
          {
              // Either text alone would fit, as 16 + 2 x 28 + 1001 = 1073. Both together give
              // 2074, so the sum has to be checked and not just each text.
              b[8] = 2;
              std::memset (b.data() + 100, 'x', 1000);
              // Both entries point to the same text at byte 100, and it counts once for each of
              // them.
              for (const size_t entry : { size_t (16), size_t (44) })
              {
                  b[entry + 24] = 0;
                  b[entry + 25] = 100;
              }
          },
          0 },
    };

    for (const auto& c : cases)
    {
        auto body = zeroedBody();
        // Each case starts from a valid body of 44 bytes with one entry, so the size it expects
        // comes from its own change alone.
        conmon_msg_init_interface_control (body.data(), 0);
        conmon_msg_interface_control_set_dynamic (body.data(), 0);
        c.change (body);
        EXPECT_EQ (conmon_msg_interface_control_get_size (body.data()), c.size) << c.name;
    }
}

// The init and set calls return nothing to compare, so the test passes by getting through them
// without a crash.
TEST (ConmonControlBodies, NullBodiesAreIgnored)
{
    conmon_msg_init_empty (nullptr, 1, 0);
    conmon_msg_init_clocking_control (nullptr, 0);
    conmon_msg_clocking_control_set_preferred_master (nullptr, true);
    conmon_msg_clocking_control_set_slave_only (nullptr, true);
    conmon_msg_init_ifstats_query (nullptr, 0);
    conmon_msg_ifstats_query_set_clear_errors (nullptr);
    conmon_msg_init_srate_control (nullptr, 0);
    conmon_msg_srate_control_set_rate (nullptr, 1);
    conmon_msg_init_sys_reset (nullptr, 0);
    conmon_msg_sys_reset_set_mode (nullptr, 0);
    conmon_msg_init_interface_control (nullptr, 0);
    conmon_msg_interface_control_set_static (nullptr, 0, 1, 2, 3, 4);
    EXPECT_EQ (conmon_msg_interface_control_get_size (nullptr), 0u);
}
