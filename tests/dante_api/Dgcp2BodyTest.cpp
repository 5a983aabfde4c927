/*
 * Tests the writers and readers of a message body that follows a 20-byte header. Writers append at
 * the length stored in the header, align each field, move the length on and give back the field's
 * offset; readers take such an offset and check it against the body. TestMessage supplies the
 * buffer and the view that these functions work on. The tests cover the writers first, then the
 * readers, then a round trip through both, and end with the names and error codes of statuses.
 */
#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/Dgcp2Body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    /** A 20-byte header and a body of the capacity given, with position bytes already written. */
    struct TestMessage
    {
        // The buffer is filled with 0xEE so that padding, terminators and reserved items read as
        // zero only if a writer cleared them. The length word at offset 2 counts the header too:
        // position 6 is stored as 26.
        explicit TestMessage (uint16_t capacity = 64, uint16_t position = 0)
            : bytes (20 + capacity, 0xEE)
        {
            aud_write_be16 (bytes.data() + 2, (uint16_t) (20 + position));
            // The view points into bytes, so the vector must not be resized, and a copy of this
            // struct would still refer to the first one's buffer.
            view = { bytes.data(), 20, capacity };
        }

        uint16_t length() const { return aud_read_be16 (bytes.data() + 2); }
        const uint8_t* body() const { return bytes.data() + 20; }

        /** Writes raw body bytes and sets the length to cover them. */
        void setBody (const std::vector<uint8_t>& content)
        {
            // The content must fit the capacity given to the constructor, as the copy does not
            // check it.
            std::copy (content.begin(), content.end(), bytes.begin() + 20);
            aud_write_be16 (bytes.data() + 2, (uint16_t) (20 + content.size()));
        }

        std::vector<uint8_t> bytes;
        dgcp2_message_t view {};
    };
}

//==============================================================================
TEST (Dgcp2Body, StringsTakeTheirTerminatorAndPadToAnEvenLength)
{
    // grows is the text length plus its terminator, rounded up to an even number: "ab" needs 3 and
    // takes 4, "abc" needs and takes 4, and the empty string takes 2.
    struct Case { const char* name; const char* text; uint16_t grows; };
    const Case cases[] {
        { "two characters", "ab", 4 },
        { "three characters", "abc", 4 },
        { "empty", "", 2 },
        { "four characters", "abcd", 6 },
    };

    for (const auto& c : cases)
    {
        TestMessage message;
        // Starts at 99 so that the expected 0 must have been written by the call.
        uint16_t offset = 99;
        ASSERT_EQ (dgcp2_body_add_string (&message.view, c.text, &offset), AUD_SUCCESS) << c.name;
        EXPECT_EQ (offset, 0) << c.name;
        EXPECT_EQ (message.length(), 20 + c.grows) << c.name;
        EXPECT_EQ (std::string ((const char*) message.body()), c.text) << c.name;

        // Covers the terminator and, where there is one, the padding byte after it.
        for (size_t i = std::string (c.text).size(); i < c.grows; ++i)
            EXPECT_EQ (message.body()[i], 0) << c.name << " byte " << i;
    }
}

TEST (Dgcp2Body, ThirtyTwoBitValuesAndWideStringsAlignToFour)
{
    // With 6 bytes used, the value moves up to offset 8. The two skipped bytes are zeroed and
    // counted, so the length grows by 2 + 4.
    TestMessage message (64, 6);
    uint16_t offset = 0;
    ASSERT_EQ (dgcp2_body_add_u32 (&message.view, 0x11223344, &offset), AUD_SUCCESS);
    EXPECT_EQ (offset, 8);
    EXPECT_EQ (message.length(), 20 + 6 + 6);
    EXPECT_EQ (message.body()[6], 0);
    EXPECT_EQ (message.body()[7], 0);
    EXPECT_EQ (aud_read_be32 (message.body() + 8), 0x11223344u);

    const aud_utf16_t wide[] { u'e', 0x00e9, 0 };
    // One byte at offset 12 ends the body at 13, which forces the wide string up to 16. Its three
    // units, terminator included, are stored as four bytes each, so the body ends at 16 + 12 = 28.
    ASSERT_EQ (dgcp2_body_add_bytes (&message.view, 1, "x", &offset), AUD_SUCCESS);
    EXPECT_EQ (offset, 12);
    ASSERT_EQ (dgcp2_body_add_wide_string (&message.view, wide, 64, &offset), AUD_SUCCESS);
    EXPECT_EQ (offset, 16);
    EXPECT_EQ (message.length(), 20 + 28);
    EXPECT_EQ (aud_read_be32 (message.body() + 16), (uint32_t) u'e');
    EXPECT_EQ (aud_read_be32 (message.body() + 20), 0xe9u);
    EXPECT_EQ (aud_read_be32 (message.body() + 24), 0u);
}

TEST (Dgcp2Body, ArraysReserveTheirItemsZeroed)
{
    TestMessage message;
    dgcp2_array16_t array {};
    // Three bytes with neither a source nor an offset wanted serve to leave the body at an odd
    // length. The array then starts at 4 and takes 2 bytes for its count and 2 for each of its
    // three items, 8 in all.
    ASSERT_EQ (dgcp2_body_add_bytes (&message.view, 3, nullptr, nullptr), AUD_SUCCESS);
    ASSERT_EQ (dgcp2_body_add_array16 (&message.view, 3, &array), AUD_SUCCESS);
    EXPECT_EQ (array.offset, 4);
    EXPECT_EQ (array.count, 3);
    EXPECT_EQ (message.length(), 20 + 4 + 8);
    EXPECT_EQ (aud_read_be16 (message.body() + 4), 3);

    // Item 2 lies after the count and two items: 4 + 2 + 2 * 2 = 10, where the raw bytes are
    // checked below.
    dgcp2_array16_set (&array, 2, 0xBEEF);
    EXPECT_EQ (dgcp2_array16_get (&array, 0), 0);
    EXPECT_EQ (aud_read_be16 (message.body() + 10), 0xBEEF);
}

TEST (Dgcp2Body, WritersThatDoNotFitLeaveTheMessageAsItWas)
{
    // Four of the 8 bytes are free. "abcd" needs 6 and is refused, while the first 32-bit value
    // fills the body exactly. After that even an array of no items fails, since its count needs 2
    // bytes, and the length has to stay at 28.
    TestMessage message (8, 4);
    const aud_utf16_t wide[] { u'a', 0 };
    uint16_t offset = 0;

    EXPECT_EQ (dgcp2_body_add_string (&message.view, "abcd", &offset), AUD_ERR_MSGSIZE);
    EXPECT_EQ (dgcp2_body_add_u32 (&message.view, 1, &offset), AUD_SUCCESS);
    EXPECT_EQ (dgcp2_body_add_u32 (&message.view, 1, &offset), AUD_ERR_MSGSIZE);
    EXPECT_EQ (dgcp2_body_add_wide_string (&message.view, wide, 64, &offset), AUD_ERR_MSGSIZE);
    EXPECT_EQ (dgcp2_body_add_array16 (&message.view, 0, nullptr), AUD_ERR_MSGSIZE);
    EXPECT_EQ (message.length(), 20 + 8);

    EXPECT_EQ (dgcp2_body_add_string (nullptr, "a", &offset), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dgcp2_body_add_string (&message.view, nullptr, &offset), AUD_ERR_INVALIDPARAMETER);
}

//==============================================================================
TEST (Dgcp2Body, ReadersRefuseFieldsOutsideTheBodyOrMisaligned)
{
    TestMessage message;
    // {count 2, items 4, 8} then 4 bytes, then an array claiming 100 items.
    message.setBody ({ 0, 2, 0, 4, 0, 8, 0, 0, 0x12, 0x34, 0x56, 0x78, 0, 100, 0, 1 });
    dgcp2_array16_t array {};
    uint32_t value = 0;
    char text[8];

    struct Case { const char* name; aud_error_t result; };
    // The calls run while the table is being built, on a body of 16 bytes. The refusals have
    // different causes: offset 6 has room for four bytes but is not a multiple of 4, 16 is aligned
    // but leaves nothing to read, 12 + 6 ends at 18, and the array at 12 claims 100 items with 2
    // bytes left after its count.
    const Case cases[] {
        { "array at offset 3", dgcp2_body_get_array16 (&message.view, 3, &array) },
        { "array at the body's end", dgcp2_body_get_array16 (&message.view, 16, &array) },
        { "array whose items run past the body", dgcp2_body_get_array16 (&message.view, 12, &array) },
        { "u32 at offset 6", dgcp2_body_get_u32 (&message.view, 6, &value) },
        { "u32 at the body's end", dgcp2_body_get_u32 (&message.view, 16, &value) },
        { "bytes of length 0", dgcp2_body_get_bytes (&message.view, 0, 0, nullptr) },
        { "bytes past the end", dgcp2_body_get_bytes (&message.view, 12, 6, nullptr) },
        { "string at an odd offset", dgcp2_body_get_string (&message.view, 1, text, sizeof (text), nullptr) },
        { "null message", dgcp2_body_get_array16 (nullptr, 0, &array) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.result, AUD_ERR_INVALIDPARAMETER) << c.name;

    // The same body read at good offsets succeeds, so the refusals above come from the offsets and
    // lengths. Item 1 holds 8, which is also the offset of the value read next.
    ASSERT_EQ (dgcp2_body_get_array16 (&message.view, 0, &array), AUD_SUCCESS);
    EXPECT_EQ (array.count, 2);
    EXPECT_EQ (dgcp2_array16_get (&array, 1), 8);
    ASSERT_EQ (dgcp2_body_get_u32 (&message.view, 8, &value), AUD_SUCCESS);
    EXPECT_EQ (value, 0x12345678u);
}

TEST (Dgcp2Body, ReadersNeverLookPastTheHeadersLengthOrTheCapacity)
{
    TestMessage message (8);
    message.setBody ({ 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' });
    // The length claims more than the capacity: the body ends at the capacity.
    aud_write_be16 (message.bytes.data() + 2, 20 + 40);
    EXPECT_EQ (dgcp2_body_length (&message.view), 8);

    char text[32];
    size_t length = 0;
    // The body has no terminator, so the string ends where the body does and the reader adds the
    // terminator in the output.
    ASSERT_EQ (dgcp2_body_get_string (&message.view, 4, text, sizeof (text), &length), AUD_SUCCESS);
    EXPECT_EQ (std::string (text), "efgh");
    EXPECT_EQ (length, 4u);

    // Three bytes hold two characters and the terminator. The length reported is that of the whole
    // string in the body, 8, which lets a caller notice that the text was cut.
    char small[3];
    ASSERT_EQ (dgcp2_body_get_string (&message.view, 0, small, sizeof (small), &length), AUD_SUCCESS);
    EXPECT_EQ (std::string (small), "ab");
    EXPECT_EQ (length, 8u);
}

TEST (Dgcp2Body, WideStringsStopAtZeroCapacityOrTheBodysEnd)
{
    TestMessage message;
    message.setBody ({ 0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0, 0, 'c', 0, 0, 0, 'd' });
    aud_utf16_t out[8];

    // count goes in as the room in the output and comes back as the number of units read, without
    // the terminator. It has to be set again before each call.
    size_t count = 8;
    ASSERT_EQ (dgcp2_body_get_wide_string (&message.view, 0, out, &count), AUD_SUCCESS);
    EXPECT_EQ (count, 2u);
    EXPECT_EQ (std::u16string (out), u"ab");

    // Room for two units leaves one for text, as the terminator takes the other.
    count = 2;
    ASSERT_EQ (dgcp2_body_get_wide_string (&message.view, 0, out, &count), AUD_SUCCESS);
    EXPECT_EQ (std::u16string (out), u"a");

    count = 8;
    // Offset 12 is just after the stored zero, and the text from there ends at the body's end at
    // 20. Offset 2, tried next, is even but not a multiple of 4, so it is refused.
    ASSERT_EQ (dgcp2_body_get_wide_string (&message.view, 12, out, &count), AUD_SUCCESS);
    EXPECT_EQ (std::u16string (out), u"cd");

    EXPECT_EQ (dgcp2_body_get_wide_string (&message.view, 2, out, &count), AUD_ERR_INVALIDPARAMETER);
}

TEST (Dgcp2Body, WhatTheWritersWriteTheReadersReadBack)
{
    TestMessage message (128);
    const aud_utf16_t wide[] { u'e', u't', u'h', 0 };
    dgcp2_array16_t root {};
    uint16_t text = 0, value = 0, name = 0;
    // The array is added first so that a reader finds it at offset 0, and its items are set last
    // because the offsets are known only once the fields are written. Here the text lands at 8,
    // the value at 16 and the wide string at 20.
    ASSERT_EQ (dgcp2_body_add_array16 (&message.view, 3, &root), AUD_SUCCESS);
    ASSERT_EQ (dgcp2_body_add_string (&message.view, "device", &text), AUD_SUCCESS);
    ASSERT_EQ (dgcp2_body_add_u32 (&message.view, 4242, &value), AUD_SUCCESS);
    ASSERT_EQ (dgcp2_body_add_wide_string (&message.view, wide, 64, &name), AUD_SUCCESS);
    dgcp2_array16_set (&root, 0, text);
    dgcp2_array16_set (&root, 1, value);
    dgcp2_array16_set (&root, 2, name);

    dgcp2_array16_t read {};
    ASSERT_EQ (dgcp2_body_get_array16 (&message.view, 0, &read), AUD_SUCCESS);
    char out[16];
    ASSERT_EQ (dgcp2_body_get_string (&message.view, dgcp2_array16_get (&read, 0), out, sizeof (out), nullptr), AUD_SUCCESS);
    EXPECT_EQ (std::string (out), "device");
    uint32_t number = 0;
    ASSERT_EQ (dgcp2_body_get_u32 (&message.view, dgcp2_array16_get (&read, 1), &number), AUD_SUCCESS);
    EXPECT_EQ (number, 4242u);
    aud_utf16_t units[8];
    size_t count = 8;
    ASSERT_EQ (dgcp2_body_get_wide_string (&message.view, dgcp2_array16_get (&read, 2), units, &count), AUD_SUCCESS);
    EXPECT_EQ (std::u16string (units), u"eth");
}

//==============================================================================
TEST (Dgcp2Body, StatusesHaveTheirNamesAndCodes)
{
    // A status without a name of its own gives "?" but can still have a specific error, as 16 and
    // 32 do. The errors do not follow plain ranges: 16 and 21 are version errors, while 17 between
    // them gives the system error, as does 3.
    struct Case { uint16_t status; const char* name; aud_error_t error; };
    const Case cases[] {
        { 0, "Request", AUD_SUCCESS },
        { 1, "Response", AUD_SUCCESS },
        { 2, "Event", AUD_SUCCESS },
        { 16, "?", AUD_ERR_VERSION },
        { 21, "?", AUD_ERR_VERSION },
        { 32, "?", AUD_ERR_MSGSIZE },
        { 35, "?", AUD_ERR_MSGSIZE },
        { 48, "Opcode error", AUD_ERR_INVALIDDATA },
        { 49, "Unrecognised opcode", AUD_ERR_INVALIDDATA },
        { 50, "Unsupported opcode", AUD_ERR_NOTSUPPORTED },
        { 64, "?", AUD_ERR_INVALIDDATA },
        { 128, "Server error", AUD_ERR_SYSTEM },
        { 129, "Not connected", AUD_ERR_NOTCONN },
        { 130, "Too many clients", AUD_ERR_NOBUFS },
        { 3, "?", AUD_ERR_SYSTEM },
        { 17, "?", AUD_ERR_SYSTEM },
    };

    for (const auto& c : cases)
    {
        EXPECT_STREQ (dgcp2_status_name (c.status), c.name) << c.status;
        EXPECT_EQ (dgcp2_status_to_error (c.status), c.error) << c.status;
    }
}
