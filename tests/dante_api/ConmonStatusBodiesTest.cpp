/*
 * Checks the C readers that pull fields out of big-endian status bodies and messages, each
 * identified by a 16-bit value at offset 0. Tests lay out a zero-filled body with a chained
 * builder, take a copy of the bytes said to have arrived, and pass its pointer and length to the
 * readers. Field positions and availability depend on the body version, so the case tables sit on
 * both sides of the versions where a layout changes. The other main theme is truncation: counts
 * and offsets inside a body may promise more than was received, and the readers are expected to
 * answer null, zero or an error code. The tests share no fixture or state, so they can run in any
 * order.
 */
#include "dante_api/ConmonStatusBodies.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    /** A received body written field by field; read through copies of exactly
        the received length, so that a read beyond it trips the sanitizer. */
    class BodyBytes
    {
    public:
        // Bytes not written later stay zero, and tests rely on that for absent fields and for text
        // terminators. The size must be at least 2, or storing the version throws.
        BodyBytes (uint16_t version, size_t size) : bytes (size, 0) { put16 (0, version); }

        BodyBytes& put8 (size_t at, uint8_t value)
        {
            // The checked access throws std::out_of_range when a test writes outside its own body,
            // so a wrong offset fails that test instead of corrupting memory.
            bytes.at (at) = value;
            return *this;
        }

        BodyBytes& put16 (size_t at, uint16_t value)
        {
            // High byte first, whatever the host's byte order: 0x1234 at 10 puts 0x12 at 10 and
            // 0x34 at 11.
            return put8 (at, (uint8_t) (value >> 8)).put8 (at + 1, (uint8_t) value);
        }

        BodyBytes& put32 (size_t at, uint32_t value)
        {
            return put16 (at, (uint16_t) (value >> 16)).put16 (at + 2, (uint16_t) value);
        }

        // Copies bytes in memory order without swapping, which suits values that are already in
        // network order, such as IPv4 addresses.
        BodyBytes& putBytes (size_t at, const void* data, size_t size)
        {
            // With a size of 0, the index at + size - 1 would point before the field, and at 0 it
            // would wrap around, so empty data skips both the check and the copy.
            if (size > 0)
            {
                (void) bytes.at (at + size - 1);   // throws when the field does not fit
                std::memcpy (bytes.data() + at, data, size);
            }

            return *this;
        }

        // Writes no terminator. A text ends at the zero fill behind it, or at the end of the body
        // when it reaches that far.
        BodyBytes& putText (size_t at, const std::string& text)
        {
            return putBytes (at, text.data(), text.size());
        }

        /** The first n bytes in a buffer of exactly that size. */
        std::vector<uint8_t> received (size_t n) const
        {
            // n must not exceed the size of the body, because the iterator range is not checked.
            // The result is an independent copy, so it outlives the temporary builder at the end
            // of a chained expression.
            return std::vector<uint8_t> (bytes.begin(), bytes.begin() + (std::ptrdiff_t) n);
        }

        std::vector<uint8_t> received() const { return bytes; }

    private:
        std::vector<uint8_t> bytes;
    };

    // Decodes independently of the readers under test. The caller must pass at least two readable
    // bytes.
    uint16_t be16At (const uint8_t* record)
    {
        return (uint16_t) ((record[0] << 8) | record[1]);
    }

    uint32_t addressOf (const char* text)
    {
        // Starts at zero, so a text that fails to parse yields 0 as well as a recorded failure;
        // EXPECT does not stop the test.
        in_addr address {};
        EXPECT_EQ (inet_pton (AF_INET, text, &address), 1) << text;
        return address.s_addr;
    }

    // Lets one case table hold both texts and null results. Building a std::string straight from a
    // null pointer would be undefined, and comparing std::string values compares contents rather
    // than addresses.
    std::string textOrNull (const char* text)
    {
        return text != nullptr ? std::string (text) : std::string ("(null)");
    }
}

//==============================================================================
TEST (ConmonStatusBodies, ClockingStatusFindsItsPortsWhereTheBodyVersionPutsThem)
{
    struct Case
    {
        const char* name;
        uint16_t version;
        size_t countAt;
        size_t portsAt;
        // Where the other layout keeps its port count. A different number goes here, so a reader
        // that uses the wrong layout reports 5 ports instead of 2.
        size_t decoyAt;
    };

    const Case cases[] = {
        { "version 0x0100", 0x0100, 20, 24, 44 },
        { "version 0x0200", 0x0200, 44, 48, 20 },
        { "version 0x0300", 0x0300, 44, 48, 20 },
    };

    for (const auto& c : cases)
    {
        // Port entries are 4 bytes apart and start with a 16-bit state. In version 0x0100 the
        // count is at 20 and the ports at 24 and 28; from 0x0200 the count is at 44 and the ports
        // at 48 and 52.
        const auto body = BodyBytes (c.version, 64)
                              .put16 (c.countAt, 2)
                              .put16 (c.decoyAt, 5)
                              .put16 (c.portsAt, 9)
                              .put16 (c.portsAt + 4, 6)
                              .received();

        EXPECT_EQ (conmon_clocking_status_num_ports (body.data(), body.size()), 2) << c.name;

        const auto* first = conmon_clocking_status_get_port (body.data(), body.size(), 0);
        const auto* second = conmon_clocking_status_get_port (body.data(), body.size(), 1);
        // ASSERT rather than EXPECT, since the state checks below dereference both pointers.
        ASSERT_EQ (first, body.data() + c.portsAt) << c.name;
        ASSERT_EQ (second, body.data() + c.portsAt + 4) << c.name;
        EXPECT_STREQ (conmon_clock_state_name (be16At (first)), "SLAVE") << c.name;
        EXPECT_STREQ (conmon_clock_state_name (be16At (second)), "MASTER") << c.name;
        // Index 2 is the first one past a count of 2. The body has room for another entry there,
        // so it is the count that must refuse it.
        EXPECT_EQ (conmon_clocking_status_get_port (body.data(), body.size(), 2), nullptr) << c.name;
    }
}

TEST (ConmonStatusBodies, ClockingStatusReadsItsFieldsAndTheExtensionFromVersion0x0400)
{
    struct Case
    {
        const char* name;
        uint16_t version;
        uint16_t extensionOffset;
        // Bytes kept from the 72 that are built; the extension block occupies the last 8 of them.
        size_t received;
        uint16_t field;
        uint32_t word;
    };

    // The first case stores a valid offset of 64 and is still expected to give zeros, which shows
    // that the version decides whether the offset counts. An offset of 0 means there is no block.
    const Case cases[] = {
        { "0x0300 has no extension", 0x0300, 64, 72, 0, 0 },
        { "0x0400 without a block", 0x0400, 0, 72, 0, 0 },
        { "0x0400 with a block", 0x0400, 64, 72, 0x1234, 0x89ABCDEFu },
        { "0x0500 with a block", 0x0500, 64, 72, 0x1234, 0x89ABCDEFu },
        { "0x0400 block cut after its first value", 0x0400, 64, 70, 0x1234, 0 },
        { "0x0400 block beyond the body", 0x0400, 64, 64, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Offset 46 holds the position of the block, not a value to return. With 64 there, the
        // 16-bit value is at 64 and the 32-bit one at 68. Keeping 70 bytes leaves the first whole
        // but only half of the second, so each value has to be bounds-checked separately.
        const auto body = BodyBytes (c.version, 72)
                              .put16 (10, 3)
                              .put8 (14, 0x80)
                              .put32 (16, 0xDEADBEEFu)
                              .put16 (46, c.extensionOffset)
                              .put16 (64, 0x1234)
                              .put32 (68, 0x89ABCDEFu)
                              .received (c.received);

        EXPECT_EQ (conmon_clocking_status_get_field_10 (body.data(), body.size()), 3) << c.name;
        EXPECT_TRUE (conmon_clocking_status_get_flag_14 (body.data(), body.size())) << c.name;
        EXPECT_EQ (conmon_clocking_status_get_word_16 (body.data(), body.size()), 0xDEADBEEFu) << c.name;
        EXPECT_EQ (conmon_clocking_status_get_field_46 (body.data(), body.size()), c.field) << c.name;
        EXPECT_EQ (conmon_clocking_status_get_ext_word (body.data(), body.size()), c.word) << c.name;
    }

    // The loop sees the flag set in each of its cases; this zeroed body covers the clear state.
    const auto unset = BodyBytes (0x0400, 20).received();
    EXPECT_FALSE (conmon_clocking_status_get_flag_14 (unset.data(), unset.size()));
}

// The lowest and highest known values are tested together with the first one beyond them. For
// servo states, the uppercase "UNKNOWN" is the name of value 4, while the lowercase "unknown" is
// the fallback, so the two must stay distinct.
TEST (ConmonStatusBodies, ClockAndServoStatesHaveNamesAndAnythingElseIsUnknown)
{
    EXPECT_STREQ (conmon_clock_state_name (0), "STARTUP");
    EXPECT_STREQ (conmon_clock_state_name (5), "PRE_MASTER");
    EXPECT_STREQ (conmon_clock_state_name (10), "PASSIVE_LISTENING");
    EXPECT_STREQ (conmon_clock_state_name (11), "unknown");
    EXPECT_STREQ (conmon_clock_state_name (0xFFFF), "unknown");

    EXPECT_STREQ (conmon_servo_state_name (0), "FAULTY");
    EXPECT_STREQ (conmon_servo_state_name (4), "UNKNOWN");
    EXPECT_STREQ (conmon_servo_state_name (5), "DELAY RESET");
    EXPECT_STREQ (conmon_servo_state_name (6), "NONE");
    EXPECT_STREQ (conmon_servo_state_name (7), "unknown");
}

//==============================================================================
TEST (ConmonStatusBodies, InterfaceStatusGivesItsRecordsWithTheirFields)
{
    const uint8_t mac[] = { 0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0xCC };
    const auto address = addressOf ("192.168.1.1");
    const auto netmask = addressOf ("255.255.255.0");

    // Records start at 12 and are 28 bytes long, so the second starts at 40 and ends at 68, the
    // size of the body. The addresses go in as raw bytes because they are already in network
    // order; put32 would swap them on a little-endian host. The chain returns a reference to a
    // temporary, and plain auto copies the builder so that it can be cut again below.
    const auto bytes = BodyBytes (0x0100, 68)
                           .put16 (8, 2)
                           .put16 (12 + 4, 0x0003)
                           .putBytes (12 + 6, mac, sizeof (mac))
                           .putBytes (12 + 20, &address, 4)
                           .putBytes (12 + 24, &netmask, 4)
                           .put16 (40 + 4, 0x0001);
    const auto body = bytes.received();

    const auto* first = conmon_interface_status_get_interface (body.data(), body.size(), 0);
    const auto* second = conmon_interface_status_get_interface (body.data(), body.size(), 1);
    ASSERT_EQ (first, body.data() + 12);
    ASSERT_EQ (second, body.data() + 40);
    EXPECT_EQ (conmon_interface_status_get_interface (body.data(), body.size(), 2), nullptr);

    EXPECT_EQ (aud_read_be16_at_4 (first), 0x0003);
    EXPECT_EQ (aud_read_be16_at_4 (second), 0x0001);
    EXPECT_EQ (std::memcmp (conmon_interface_get_mac_address (first), mac, sizeof (mac)), 0);
    // The expected value is the untouched s_addr, so the reader must return the four bytes as
    // stored, without converting them to host order.
    EXPECT_EQ (aud_get_word_20 (first), address);
    EXPECT_EQ (aud_get_word_24 (first), netmask);

    // The count claims two records; only the first arrived whole.
    const auto cut = bytes.received (67);
    // Record 1 covers bytes 40 to 67, so dropping the single byte at 67 makes it incomplete, while
    // record 0, which ends before 40, is unaffected.
    EXPECT_NE (conmon_interface_status_get_interface (cut.data(), cut.size(), 0), nullptr);
    EXPECT_EQ (conmon_interface_status_get_interface (cut.data(), cut.size(), 1), nullptr);
}

TEST (ConmonStatusBodies, InterfaceStatisticsOfVersion0x0200GiveSubRecordZeroOnly)
{
    // In this layout the 24-byte records follow each other from 12, which puts interface 1 at 36
    // and the end of its record at 60. The neighbouring fields hold different numbers, so a reader
    // that is off by one field gives a wrong value.
    const auto body = BodyBytes (0x0200, 60)
                          .put16 (8, 2)
                          .put32 (12 + 0, 250000)
                          .put32 (12 + 4, 125000)
                          .put32 (12 + 8, 3)
                          .put32 (12 + 12, 4)
                          .put16 (12 + 18, 0x0001)
                          .put32 (36 + 4, 7)
                          .received();

    EXPECT_EQ (conmon_ifstats_status_num_interfaces (body.data(), body.size()), 2);

    const auto* first = conmon_ifstats_status_get_interface (body.data(), body.size(), 0, 0);
    ASSERT_EQ (first, body.data() + 12);
    EXPECT_EQ (conmon_ifstats_get_rx_rate (first), 125000u);
    EXPECT_EQ (conmon_ifstats_get_tx_errors (first), 3u);
    EXPECT_EQ (conmon_ifstats_get_rx_errors (first), 4u);
    EXPECT_EQ (conmon_ifstats_get_flags (first), 0x0001);

    const auto* second = conmon_ifstats_status_get_interface (body.data(), body.size(), 1, 0);
    ASSERT_EQ (second, body.data() + 36);
    EXPECT_EQ (conmon_ifstats_get_rx_rate (second), 7u);

    // The fixed layout has no sub-records, so sub-record 1 of an existing interface is refused
    // just like an interface index equal to the count.
    EXPECT_EQ (conmon_ifstats_status_get_interface (body.data(), body.size(), 0, 1), nullptr);
    EXPECT_EQ (conmon_ifstats_status_get_interface (body.data(), body.size(), 2, 0), nullptr);
}

TEST (ConmonStatusBodies, InterfaceStatisticsOfVersion0x0201FollowTheOffsetTables)
{
    // Two levels of offsets lead to a record. The word at 10 + 2 * i locates the table of
    // interface i, which holds a record count followed by that many record offsets, all measured
    // from the start of the body. For interface 0, sub-record 1: the word at 10 gives 16, the
    // count there is 2, the second offset at 20 gives 52, and the rate is read at 56.
    const auto body = BodyBytes (0x0201, 92)
                          .put16 (8, 2)
                          .put16 (10, 16)     // interface 0: table at 16
                          .put16 (12, 24)     // interface 1: table at 24
                          .put16 (16, 2).put16 (18, 32).put16 (20, 52)
                          .put16 (24, 1).put16 (26, 72)
                          .put32 (32 + 4, 1)
                          .put32 (52 + 4, 2)
                          .put32 (72 + 4, 3)
                          .received();

    // Returns -1 for a missing record. The wider signed type keeps that apart from a real 32-bit
    // rate, including a rate of 0.
    const auto rxRateOf = [&] (size_t i, size_t subRecord) -> int64_t
    {
        const auto* record = conmon_ifstats_status_get_interface (body.data(), body.size(), i, subRecord);
        return record != nullptr ? (int64_t) conmon_ifstats_get_rx_rate (record) : -1;
    };

    EXPECT_EQ (rxRateOf (0, 0), 1);
    EXPECT_EQ (rxRateOf (0, 1), 2);
    EXPECT_EQ (rxRateOf (0, 2), -1);
    EXPECT_EQ (rxRateOf (1, 0), 3);
    EXPECT_EQ (rxRateOf (1, 1), -1);
    EXPECT_EQ (rxRateOf (2, 0), -1);
}

//==============================================================================
TEST (ConmonStatusBodies, SupportedRatesNeedAnArrayOffsetThatIsANonZeroMultipleOf4)
{
    struct Case
    {
        const char* name;
        uint16_t offset;
        // The count expected from the readers; the body itself stores 3 in each case.
        uint16_t count;
    };

    // 6 and 18 are not multiples of 4, and 18 shows that this holds even for an offset beyond the
    // fixed fields. 0 is a multiple but means there is no array.
    const Case cases[] = {
        { "offset 6", 6, 0 },
        { "offset 0", 0, 0 },
        { "offset 18", 18, 0 },
        { "offset 16", 16, 3 },
    };

    for (const auto& c : cases)
    {
        // The array offset is at 8, the count at 10, the current value at 12, and the array here
        // at 16. Both the srate and the enc readers are run on the same bytes because they use
        // this layout.
        const auto body = BodyBytes (0x0100, 28)
                              .put16 (8, c.offset)
                              .put16 (10, 3)
                              .put32 (12, 48000)
                              .put32 (16, 44100)
                              .put32 (20, 48000)
                              .put32 (24, 96000)
                              .received();

        EXPECT_EQ (conmon_srate_status_num_supported (body.data(), body.size()), c.count) << c.name;
        EXPECT_EQ (conmon_enc_status_num_supported (body.data(), body.size()), c.count) << c.name;

        if (c.count == 0)
        {
            // A rejected offset must also stop the element reader. Each of the three bad offsets
            // has nonzero bytes behind it, so following one would not return 0.
            EXPECT_EQ (conmon_srate_status_get_supported (body.data(), body.size(), 0), 0u) << c.name;
        }
    }

    const auto body = BodyBytes (0x0100, 28)
                          .put16 (8, 16).put16 (10, 3)
                          .put32 (12, 24)
                          .put32 (16, 16).put32 (20, 24).put32 (24, 32)
                          .received();

    // Indexes 0 and 2 are the ends of the three-entry array at 16, 20 and 24. Index 3 equals the
    // count and would also start at byte 28, just past the body.
    EXPECT_EQ (conmon_srate_status_get_supported (body.data(), body.size(), 0), 16u);
    EXPECT_EQ (conmon_srate_status_get_supported (body.data(), body.size(), 2), 32u);
    EXPECT_EQ (conmon_srate_status_get_supported (body.data(), body.size(), 3), 0u);
    EXPECT_EQ (conmon_enc_status_get_current (body.data(), body.size()), 24u);
    EXPECT_EQ (conmon_enc_status_get_supported (body.data(), body.size(), 1), 24u);
}

//==============================================================================
TEST (ConmonStatusBodies, VersionsBodiesGiveTheirFieldsByBodyVersion)
{
    struct Case
    {
        const char* name;
        uint16_t version;
        uint32_t extra8;
        uint32_t extra12;
        uint32_t word28;
        const char* text;
    };

    // Pairs of neighbouring versions pin each threshold: the word at 28 appears from 0x0200, the
    // extra words from 0x0701 and the text from 0x070C. The body contains all of these fields in
    // each case, so an absent result comes from the version check alone.
    const Case cases[] = {
        { "0x0100", 0x0100, 0, 0, 0, "(null)" },
        { "0x01FF", 0x01FF, 0, 0, 0, "(null)" },
        { "0x0200", 0x0200, 0, 0, 0xABC, "(null)" },
        { "0x0700", 0x0700, 0, 0, 0xABC, "(null)" },
        { "0x0701", 0x0701, 77, 88, 0xABC, "(null)" },
        { "0x070B", 0x070B, 77, 88, 0xABC, "(null)" },
        { "0x070C", 0x070C, 77, 88, 0xABC, "Model-X" },
    };

    for (const auto& c : cases)
    {
        // A version takes four bytes: major, minor and a 16-bit build. The one at 8 has its extra
        // word at 40, and the one at 12 has its own at 44; 77 and 88 differ so that mixing them up
        // shows.
        const auto body = BodyBytes (c.version, 96)
                              .put8 (8, 4).put8 (9, 2).put16 (10, 31)
                              .put8 (12, 1).put8 (13, 5).put16 (14, 256)
                              .put32 (28, 0xABC)
                              .put32 (40, 77)
                              .put32 (44, 88)
                              .putText (64, "Model-X")
                              .received();

        conmon_version_t version {};
        // Starts nonzero, so an expected 0 proves that the reader wrote to it even for body
        // versions without the extra word.
        uint32_t extra = 1;
        EXPECT_EQ (conmon_versions_status_get_version_8 (body.data(), body.size(), &version, &extra), AUD_SUCCESS);
        EXPECT_EQ (version.major, 4) << c.name;
        EXPECT_EQ (version.minor, 2) << c.name;
        EXPECT_EQ (version.build, 31) << c.name;
        EXPECT_EQ (extra, c.extra8) << c.name;

        EXPECT_EQ (conmon_versions_status_get_version_12 (body.data(), body.size(), &version, &extra), AUD_SUCCESS);
        EXPECT_EQ (version.major, 1) << c.name;
        EXPECT_EQ (version.minor, 5) << c.name;
        EXPECT_EQ (version.build, 256) << c.name;
        EXPECT_EQ (extra, c.extra12) << c.name;

        // The extra word is optional for the caller: a null pointer there is accepted, unlike a
        // null version pointer.
        EXPECT_EQ (conmon_versions_status_get_version_8 (body.data(), body.size(), &version, nullptr), AUD_SUCCESS);
        EXPECT_EQ (conmon_versions_status_get_word_28 (body.data(), body.size()), c.word28) << c.name;

        char text[32];
        EXPECT_EQ (textOrNull (conmon_versions_status_get_text_64 (body.data(), body.size(), text, sizeof (text))), c.text)
            << c.name;
    }
}

TEST (ConmonStatusBodies, VersionsBodiesWithoutTheirFieldsGiveNothing)
{
    // The version permits the text and the bytes are there, but the text is empty, which is
    // reported as null rather than as an empty string.
    const auto empty = BodyBytes (0x070C, 96).received();
    char text[32];
    EXPECT_EQ (conmon_versions_status_get_text_64 (empty.data(), empty.size(), text, sizeof (text)), nullptr);

    // The version at 8 needs bytes 8 to 11, so 11 received bytes are one too few. The outputs
    // start at 9 to show that the failure clears them instead of leaving old values behind.
    const auto shortBody = BodyBytes (0x0701, 44).put32 (8, 0x01020003).put32 (40, 5).received (11);
    conmon_version_t version { 9, 9, 9 };
    uint32_t extra = 9;
    EXPECT_EQ (conmon_versions_status_get_version_8 (shortBody.data(), shortBody.size(), &version, &extra), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (version.major, 0);
    EXPECT_EQ (version.build, 0);
    EXPECT_EQ (extra, 0u);

    // The version arrived, its extra word did not.
    const auto noExtra = BodyBytes (0x0701, 44).put32 (8, 0x01020003).put32 (40, 5).received (43);
    EXPECT_EQ (conmon_versions_status_get_version_8 (noExtra.data(), noExtra.size(), &version, &extra), AUD_SUCCESS);
    EXPECT_EQ (version.minor, 2);
    EXPECT_EQ (extra, 0u);

    // A missing output argument has an error code of its own, distinct from the one for a body
    // that is too short.
    EXPECT_EQ (conmon_versions_status_get_version_8 (noExtra.data(), noExtra.size(), nullptr, &extra), AUD_ERR_INVALIDPARAMETER);
}

TEST (ConmonStatusBodies, ManufacturerTextsComeAbove0x0700AndTheVersionWordFrom0x0704)
{
    struct Case
    {
        const char* name;
        uint16_t version;
        const char* manufacturer;
        const char* product;
        uint32_t word;
    };

    // The texts start at 0x0701 and the word at 0x0704. 0x0703 is the last version that has the
    // texts without the word.
    const Case cases[] = {
        { "0x0700", 0x0700, "(null)", "(null)", 0 },
        { "0x0701", 0x0701, "Harborline", "Stagebox", 0 },
        { "0x0703", 0x0703, "Harborline", "Stagebox", 0 },
        { "0x0704", 0x0704, "Harborline", "Stagebox", 0x01020003u },
    };

    for (const auto& c : cases)
    {
        const auto body = BodyBytes (c.version, 312)
                              .putText (52, "Harborline")
                              .putText (180, "Stagebox")
                              .put32 (308, 0x01020003u)
                              .received();

        // The text fields start 128 bytes apart, at 52 and 180, with the word at 308, so 129 bytes
        // hold a completely filled field plus its terminator.
        char manufacturer[129];
        char product[129];
        EXPECT_EQ (textOrNull (conmon_manf_versions_get_text_52 (body.data(), body.size(), manufacturer, sizeof (manufacturer))),
                   c.manufacturer) << c.name;
        EXPECT_EQ (textOrNull (conmon_manf_versions_get_text_180 (body.data(), body.size(), product, sizeof (product))),
                   c.product) << c.name;
        EXPECT_EQ (conmon_manf_versions_get_word_308 (body.data(), body.size()), c.word) << c.name;
    }

    // The texts are judged separately: an empty one gives null without hiding the other.
    const auto noManufacturer = BodyBytes (0x0704, 312).putText (180, "Stagebox").received();
    char text[129];
    EXPECT_EQ (conmon_manf_versions_get_text_52 (noManufacturer.data(), noManufacturer.size(), text, sizeof (text)), nullptr);
    EXPECT_NE (conmon_manf_versions_get_text_180 (noManufacturer.data(), noManufacturer.size(), text, sizeof (text)), nullptr);
}

//==============================================================================
TEST (ConmonStatusBodies, ReadersStayInsideTheBytesReceivedWhateverTheBodyClaims)
{
    struct Case
    {
        const char* name;
        // Returns true when the reader behaves as expected. The lambdas capture the bodies below
        // by reference, so those must be declared before the table and outlive the loop that calls
        // them.
        std::function<bool()> givesNothing;
    };

    // The table offset of 500 lies far outside the 40 bytes, so it must be checked before the
    // table's count is read.
    const auto ifstatsTablePastTheEnd = BodyBytes (0x0201, 40).put16 (8, 1).put16 (10, 500).received();
    // The table is fine, but the record offset of 21 is one too many: a 20-byte record from there
    // would end at 41 in a 40-byte body.
    const auto ifstatsRecordPastTheEnd = BodyBytes (0x0201, 40)
                                             .put16 (8, 1).put16 (10, 16)
                                             .put16 (16, 1).put16 (18, 21)
                                             .received();
    // Five interfaces are claimed, but the body ends after the first table offset at 10. The
    // offset for interface 1 would be at 12, so even the lookup has to be bounds-checked.
    const auto ifstatsTableCut = BodyBytes (0x0201, 12).put16 (8, 5).put16 (10, 8).received();
    // Record 0 covers bytes 12 to 35 and fits in 40; record 1 would run from 36 to 59.
    const auto ifstatsFixedCut = BodyBytes (0x0200, 40).put16 (8, 2).received();
    // 50 ports are claimed, but 32 bytes have room for those at 24 and 28. Port 1 must still be
    // found while port 2, at 32, is refused.
    const auto clockingPortsCut = BodyBytes (0x0100, 32).put16 (20, 50).received();
    // The count occupies bytes 44 and 45, and the second of them was not received.
    const auto clockingCountCut = BodyBytes (0x0200, 46).put16 (44, 1).received (45);
    // Rates 0 and 1 fit at 16 and 20; rate 2 would start at 24, the end of the body. The count
    // reader still reports the claimed 50, so a count is no promise that each entry can be read.
    const auto ratesCut = BodyBytes (0x0100, 24).put16 (8, 16).put16 (10, 50).received();
    // Nine bytes include the first half of the 16-bit count at 8, and half a count must read as 0.
    const auto headerOnly = BodyBytes (0x0100, 9).received();

    const Case cases[] = {
        { "interface statistics table beyond the body",
          [&] { return conmon_ifstats_status_get_interface (ifstatsTablePastTheEnd.data(), ifstatsTablePastTheEnd.size(), 0, 0) == nullptr; } },
        { "interface statistics record running past the body",
          [&] { return conmon_ifstats_status_get_interface (ifstatsRecordPastTheEnd.data(), ifstatsRecordPastTheEnd.size(), 0, 0) == nullptr; } },
        { "interface statistics offset table cut short",
          [&] { return conmon_ifstats_status_get_interface (ifstatsTableCut.data(), ifstatsTableCut.size(), 1, 0) == nullptr; } },
        { "interface statistics fixed record cut short",
          [&] { return conmon_ifstats_status_get_interface (ifstatsFixedCut.data(), ifstatsFixedCut.size(), 1, 0) == nullptr; } },
        { "clocking ports beyond the body",
          [&] { return conmon_clocking_status_get_port (clockingPortsCut.data(), clockingPortsCut.size(), 1) != nullptr
                       && conmon_clocking_status_get_port (clockingPortsCut.data(), clockingPortsCut.size(), 2) == nullptr; } },
        { "clocking port count cut in half",
          [&] { return conmon_clocking_status_num_ports (clockingCountCut.data(), clockingCountCut.size()) == 0; } },
        { "supported rates beyond the body",
          [&] { return conmon_srate_status_num_supported (ratesCut.data(), ratesCut.size()) == 50
                       && conmon_srate_status_get_supported (ratesCut.data(), ratesCut.size(), 2) == 0; } },
        { "a count cut in half",
          [&] { return conmon_ifstats_status_num_interfaces (headerOnly.data(), headerOnly.size()) == 0
                       && conmon_interface_status_get_interface (headerOnly.data(), headerOnly.size(), 0) == nullptr; } },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (c.givesNothing()) << c.name;

    // Guards against passing by refusing everything: the whole first record in the same truncated
    // body must still be found.
    EXPECT_NE (conmon_ifstats_status_get_interface (ifstatsFixedCut.data(), ifstatsFixedCut.size(), 0, 0), nullptr);
}

TEST (ConmonStatusBodies, TextsEndAtTheBodysEndOrTheBuffersSize)
{
    // 67 bytes end exactly after "abc" at 64 to 66, with no terminator in the body. The reader has
    // to stop at the received length and terminate the copy itself.
    const auto unterminated = BodyBytes (0x070C, 67).putText (64, "abc").received();
    char text[32];
    EXPECT_EQ (textOrNull (conmon_versions_status_get_text_64 (unterminated.data(), unterminated.size(), text, sizeof (text))), "abc");

    const auto manufacturer = BodyBytes (0x0701, 60).putText (52, "abcdefgh").received();
    // Room for three characters and the terminator, so "abcdefgh" is shortened to "abc" rather
    // than rejected.
    char small[4];
    EXPECT_EQ (textOrNull (conmon_manf_versions_get_text_52 (manufacturer.data(), manufacturer.size(), small, sizeof (small))), "abc");
    EXPECT_EQ (conmon_manf_versions_get_text_52 (manufacturer.data(), manufacturer.size(), nullptr, 0), nullptr);
    EXPECT_EQ (conmon_manf_versions_get_text_180 (manufacturer.data(), manufacturer.size(), text, sizeof (text)), nullptr);
}

TEST (ConmonStatusBodies, NullOrEmptyBodiesGiveNothing)
{
    const uint8_t* none = nullptr;
    char text[8];
    conmon_version_t version {};

    // The length of 4096 matters as much as 0: a null body must be recognised by its pointer,
    // since a length check alone would let the read through.
    for (const size_t length : { size_t (0), size_t (4096) })
    {
        EXPECT_EQ (conmon_interface_status_get_interface (none, length, 0), nullptr);
        EXPECT_EQ (conmon_ifstats_status_num_interfaces (none, length), 0);
        EXPECT_EQ (conmon_ifstats_status_get_interface (none, length, 0, 0), nullptr);
        EXPECT_EQ (conmon_clocking_status_num_ports (none, length), 0);
        EXPECT_EQ (conmon_clocking_status_get_port (none, length, 0), nullptr);
        EXPECT_EQ (conmon_clocking_status_get_word_16 (none, length), 0u);
        EXPECT_EQ (conmon_clocking_status_get_ext_word (none, length), 0u);
        EXPECT_EQ (conmon_srate_status_num_supported (none, length), 0);
        EXPECT_EQ (conmon_enc_status_get_current (none, length), 0u);
        EXPECT_EQ (conmon_versions_status_get_version_8 (none, length, &version, nullptr), AUD_ERR_INVALIDDATA);
        EXPECT_EQ (conmon_versions_status_get_text_64 (none, length, text, sizeof (text)), nullptr);
        EXPECT_EQ (conmon_manf_versions_get_word_308 (none, length), 0u);
        EXPECT_EQ (conmon_msg_field_at_8 (none, length), nullptr);
        EXPECT_EQ (conmon_message_get_body_size (none, length), 0);
    }

    // The record accessors take no length and depend on the lookup for bounds. Accepting null lets
    // a failed lookup be passed straight on, giving zero or null.
    EXPECT_EQ (conmon_ifstats_get_rx_rate (nullptr), 0u);
    EXPECT_EQ (aud_get_word_20 (nullptr), 0u);
    EXPECT_EQ (aud_read_be16_at_4 (nullptr), 0);
    EXPECT_EQ (conmon_interface_get_mac_address (nullptr), nullptr);
}

//==============================================================================
TEST (ConmonStatusBodies, MessagesNameTheirSenderAndTheirBodySize)
{
    const uint8_t id[] = { 0x00, 0x1D, 0xC1, 0xFF, 0xFE, 0x01, 0x02, 0x03 };
    // The builder serves for a whole message too, since its version argument is just the 16-bit
    // value at 0. The total length is at 2, the process id at 6 and the eight-byte device id at 8
    // to 15.
    const auto bytes = BodyBytes (0x1503, 40).put16 (2, 40).put16 (6, 0x1234).putBytes (8, id, sizeof (id));
    const auto message = bytes.received();

    conmon_instance_id_t sender {};
    EXPECT_EQ (conmon_message_get_source_id (message.data(), message.size(), &sender), 0x1234);
    EXPECT_EQ (sender.process_id, 0x1234);
    EXPECT_EQ (std::memcmp (sender.device_id, id, sizeof (id)), 0);
    EXPECT_EQ (conmon_message_get_source_id (message.data(), message.size(), nullptr), 0x1234);

    // Fifteen bytes lack the last byte of the device id. The whole sender is then refused and
    // cleared, even though the process id did arrive.
    const auto tooShort = bytes.received (15);
    sender.process_id = 9;
    EXPECT_EQ (conmon_message_get_source_id (tooShort.data(), tooShort.size(), &sender), 0);
    EXPECT_EQ (sender.process_id, 0);
    // Byte 1 is checked because the earlier call left 0x1D there; byte 0 was already 0x00 and
    // would prove nothing.
    EXPECT_EQ (sender.device_id[1], 0);

    struct Case
    {
        const char* name;
        uint16_t lengthField;
        size_t received;
        uint16_t bodySize;
    };

    // The body size is the length field minus a 24-byte header, so 40 gives 16 and 30 gives 6 even
    // though 40 bytes arrived. Lengths under 24 or over the received size give 0, which also keeps
    // 23 - 24 from wrapping around. A result of 0 therefore covers both an empty body and an
    // unusable length.
    const Case cases[] = {
        { "a 16-byte body", 40, 40, 16 },
        { "a header alone", 24, 40, 0 },
        { "a length below the header", 23, 40, 0 },
        { "a length beyond what arrived", 41, 40, 0 },
        { "trailing bytes beyond the length", 30, 40, 6 },
        { "a length field cut in half", 40, 3, 0 },
    };

    for (const auto& c : cases)
    {
        const auto received = BodyBytes (0x1503, 40).put16 (2, c.lengthField).received (c.received);
        EXPECT_EQ (conmon_message_get_body_size (received.data(), received.size()), c.bodySize) << c.name;
    }
}

TEST (ConmonStatusBodies, TheFieldAfterTheHeaderNeedsBytesAfterTheHeader)
{
    const auto body = BodyBytes (0x0100, 12).received();
    EXPECT_EQ (conmon_msg_field_at_8 (body.data(), body.size()), body.data() + 8);

    // With exactly 8 bytes, the field would start at the end of the buffer, so null is expected
    // instead of a pointer with nothing behind it.
    const auto header = BodyBytes (0x0100, 8).received();
    EXPECT_EQ (conmon_msg_field_at_8 (header.data(), header.size()), nullptr);
}
