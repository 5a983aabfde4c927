/*
 * Pins down the byte format that the segment writers and the parser share: target, ':', value,
 * with ';' between segments and a carriage return after the last. String writers also put a zero
 * byte after the value. Buffer carries its bytes and position from one write to the next, and
 * readSegment moves a position through the data in the same way. How a value ends depends on its
 * target: the "/CTL" and "/D_B" ones run to a zero byte, the others to ';' or a carriage return. A
 * refused write or read must leave the position where it was.
 */
#include "foundation/XLog.h"
#include "XLogCapture.h"
#include "foundation/XSegmentBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The segments in these tests are plain ASCII, so this value cannot be mistaken for a byte
    // that was written.
    constexpr juce::uint8 untouched = 0xAA;

    // A buffer filled with a marker byte, so a test sees every byte written.
    struct Buffer
    {
        explicit Buffer (int size) : bytes (static_cast<size_t> (size), untouched) {}

        // A capacity below 0 stands for the whole buffer. Passing one smaller than the real size
        // leaves spare marked bytes behind it, where an overrun would show.
        bool addString (const std::string& target, const std::string& value, int capacity = -1)
        {
            return XUtility::XaddNextStringSegmentToBuffer (bytes.data(), capacity < 0 ? size() : capacity, position,
                                                            target.data(), int (target.size()),
                                                            value.data(), int (value.size()));
        }

        bool addNumber (const std::string& target, const std::string& value)
        {
            return XUtility::XaddNextNumericSegmentToBuffer (bytes.data(), size(), position,
                                                             target.data(), int (target.size()),
                                                             value.data(), int (value.size()));
        }

        // Copies by position rather than as a C string, because segments hold zero bytes. The
        // expected texts add '\0' as a character for the same reason.
        std::string written() const { return std::string (bytes.begin(), bytes.begin() + position); }
        // Looks from position onwards, so after a refused write it also finds bytes that were put
        // down before the refusal.
        bool restIsUntouched() const
        {
            for (size_t i = size_t (position); i < bytes.size(); ++i)
                if (bytes[i] != untouched)
                    return false;

            return true;
        }

        int size() const { return int (bytes.size()); }

        std::vector<juce::uint8> bytes;
        int position = 0;
    };

    struct Segment
    {
        std::string target;
        std::string value;
        bool valueIsNull = false;
    };

    // Reads one segment and moves position past it. On failure it answers false and leaves the
    // segment as it was.
    bool readSegment (const std::string& data, int& position, Segment& segment)
    {
        const juce::uint8* target = nullptr;
        const juce::uint8* value = nullptr;
        int targetLength = -1, valueLength = -1;

        const auto* bytes = reinterpret_cast<const juce::uint8*> (data.data());

        if (! XUtility::XgetNextStringSegmentFromBuffer (bytes, int (data.size()), position,
                                                         target, targetLength, value, valueLength))
            return false;

        // The parser hands back pointers into data, so the texts are copied here. That lets a
        // caller pass a temporary such as buffer.written().
        segment.target.assign (reinterpret_cast<const char*> (target), size_t (targetLength));
        // A null value is noted apart, since the copied text is empty in that case as well.
        segment.valueIsNull = value == nullptr;
        segment.value = value == nullptr ? std::string() : std::string (reinterpret_cast<const char*> (value),
                                                                         size_t (valueLength));
        return true;
    }

    // The zero byte is at index 14, the ';' at 15, the second segment at 16 to 23 and the carriage
    // return at 24, which makes 25 bytes.
    const std::string exampleBuffer = std::string ("/D_B/1/Name:Hi") + '\0' + ";/P/3:-12\r";

    const juce::String stringWarning = "XUtility::XaddNextStringSegmentToBuffer: Detected writing non CTL and D_B "
                                       "target as string. Warning this can cause error !!!!";
    const juce::String numericWarning = "XUtility::XaddNextNumericSegmentToBuffer: Detected writing numeric data "
                                        "to CTL and D_B target. Warning this can cause error !!!!";
}

TEST (SegmentBuffer, StringSegmentNeedsRoomForTargetValueZeroAndCarriageReturn)
{
    // The segment needs 11 bytes of target, the ':', 2 of value, the zero byte and the carriage
    // return: 16 in all, one more than the 15 allowed.
    Buffer tooSmall (32);
    EXPECT_FALSE (tooSmall.addString ("/D_B/1/Name", "Hi", 15));
    EXPECT_EQ (tooSmall.position, 0);
    EXPECT_TRUE (tooSmall.restIsUntouched());

    Buffer exact (16);
    ASSERT_TRUE (exact.addString ("/D_B/1/Name", "Hi"));
    EXPECT_EQ (exact.position, 16);
    EXPECT_EQ (exact.written(), std::string ("/D_B/1/Name:Hi") + '\0' + '\r');
}

TEST (SegmentBuffer, AppendingJoinsSegmentsAndParsingGivesThemBack)
{
    // The second segment starts by turning the carriage return at index 15 into ';', so it adds
    // only 9 bytes to the 16 and fills the buffer exactly.
    Buffer buffer (25);
    ASSERT_TRUE (buffer.addString ("/D_B/1/Name", "Hi"));
    ASSERT_TRUE (buffer.addNumber ("/P/3", "-12"));
    EXPECT_EQ (buffer.position, 25);
    EXPECT_EQ (buffer.written(), exampleBuffer);

    int position = 0;
    Segment segment;

    ASSERT_TRUE (readSegment (exampleBuffer, position, segment));
    EXPECT_EQ (segment.target, "/D_B/1/Name");
    EXPECT_EQ (segment.value, "Hi");
    // Past the zero byte and the ';', on the '/' of the next segment.
    EXPECT_EQ (position, 16);

    ASSERT_TRUE (readSegment (exampleBuffer, position, segment));
    EXPECT_EQ (segment.target, "/P/3");
    EXPECT_EQ (segment.value, "-12");
    // A plain value stops on its closing carriage return without passing it. The next read finds
    // no '/' there, which is how a loop over the segments ends.
    EXPECT_EQ (position, 24);

    EXPECT_FALSE (readSegment (exampleBuffer, position, segment));
    EXPECT_EQ (position, 24);
}

TEST (SegmentBuffer, SegmentThatDoesNotFitLeavesTheBufferAsItWas)
{
    // One byte short of the 25 that both segments need. The room has to be checked before the old
    // carriage return is replaced, or the first segment would be left unclosed.
    Buffer buffer (24);
    ASSERT_TRUE (buffer.addString ("/D_B/1/Name", "Hi"));
    EXPECT_FALSE (buffer.addNumber ("/P/3", "-12"));

    EXPECT_EQ (buffer.position, 16);
    EXPECT_EQ (buffer.written(), std::string ("/D_B/1/Name:Hi") + '\0' + '\r') << "closing CR must stay";
    EXPECT_TRUE (buffer.restIsUntouched());
}

TEST (SegmentBuffer, EmptyStringValueParsesAsNoValue)
{
    Buffer buffer (16);
    ASSERT_TRUE (buffer.addString ("/CTL/7", ""));
    EXPECT_EQ (buffer.written(), std::string ("/CTL/7:") + '\0' + '\r');

    int position = 0;
    Segment segment;
    ASSERT_TRUE (readSegment (buffer.written(), position, segment));
    EXPECT_EQ (segment.target, "/CTL/7");
    // An empty text is written as ':' followed directly by the zero byte, and comes back as a null
    // pointer, not as a pointer to an empty text.
    EXPECT_TRUE (segment.valueIsNull);
}

TEST (SegmentBuffer, MixedTargetKindsWarnAndStillAppend)
{
    XLogCapture capture (XUtility::XlogError);

    Buffer buffer (64);
    ASSERT_TRUE (buffer.addString ("/P/3", "Hi"));
    ASSERT_TRUE (buffer.addNumber ("/CTL/2", "5"));
    EXPECT_EQ (buffer.written(), std::string ("/P/3:Hi") + '\0' + ";/CTL/2:5\r");
    // One message for each mismatched call, in call order, and no others.
    EXPECT_EQ (capture.getMessages(), juce::StringArray (stringWarning, numericWarning));

    // The plain target reads its value up to ';', zero byte included; the
    // "/CTL" one reads past its carriage return, which is the last byte.
    int position = 0;
    Segment segment;
    ASSERT_TRUE (readSegment (buffer.written(), position, segment));
    EXPECT_EQ (segment.value, std::string ("Hi") + '\0');
    ASSERT_TRUE (readSegment (buffer.written(), position, segment));
    EXPECT_EQ (segment.value, "5");
    // The "/CTL" value was written as a number and has no zero byte, so the read runs to the end
    // at 18. A plain target would have stopped at 17, on the carriage return.
    EXPECT_EQ (position, buffer.position);
}

TEST (SegmentBuffer, MatchingTargetKindsWriteNoWarning)
{
    XLogCapture capture (XUtility::XlogDebug);

    Buffer buffer (64);
    ASSERT_TRUE (buffer.addString ("/D_B/1/Name", "Hi"));
    ASSERT_TRUE (buffer.addNumber ("/P/3", "1"));
    ASSERT_TRUE (buffer.addString ("/CTL/1", "x"));
    EXPECT_TRUE (capture.getMessages().isEmpty()) << capture.getMessages().joinIntoString (" | ");
}

// A value text gets the zero byte even on a target that is neither "/CTL" nor "/D_B", and unlike
// addString it does so silently. In the refused cases the length works out as 3 for "1;2" and 2
// for "1\r", so that the literal's own terminating zero is not passed as part of the value.
TEST (SegmentBuffer, ValueTextsOfPlainTargetsAreWrittenAsStringsWithoutAWarning)
{
    XLogCapture capture (XUtility::XlogDebug);

    Buffer buffer (64);
    const std::string target ("/DSP/Mix/10/1/0/0/1");
    ASSERT_TRUE (XUtility::XaddNextValueTextSegmentToBuffer (buffer.bytes.data(), buffer.size(), buffer.position,
                                                             target.data(), int (target.size()), "1", 1));
    EXPECT_EQ (buffer.written(), target + ":1" + '\0' + "\r");
    EXPECT_TRUE (capture.getMessages().isEmpty()) << capture.getMessages().joinIntoString (" | ");

    // What could end the segment early is still refused.
    for (const char* value : { "1;2", "1\r" })
        EXPECT_FALSE (XUtility::XaddNextValueTextSegmentToBuffer (buffer.bytes.data(), buffer.size(), buffer.position,
                                                                  target.data(), int (target.size()), value, 3 - (value[1] == '\r')))
            << value;
}

TEST (SegmentBuffer, IntegerSegmentsWriteTheFullRangeWithinTheCapacityGiven)
{
    struct Case { int value; const char* text; };
    // INT_MIN is the awkward one: its magnitude does not fit in an int, so it cannot be formatted
    // by negating it first.
    const Case cases[] = {
        { -12, "-12" }, { 0, "0" }, { INT_MIN, "-2147483648" }, { INT_MAX, "2147483647" },
    };

    for (const auto& c : cases)
    {
        Buffer buffer (32);
        ASSERT_TRUE (XUtility::XaddNextIntegerSegmentToBuffer (buffer.bytes.data(), buffer.size(), buffer.position,
                                                               "/P/3", c.value)) << c.text;
        EXPECT_EQ (buffer.written(), std::string ("/P/3:") + c.text + "\r") << c.text;
    }

    // "/P/3:-2147483648\r" is 17 bytes: the capacity given is the limit.
    Buffer small (32);
    // The array really has 32 bytes, so a write past the 16 allowed would show in the marker bytes
    // instead of damaging memory.
    EXPECT_FALSE (XUtility::XaddNextIntegerSegmentToBuffer (small.bytes.data(), 16, small.position, "/P/3", INT_MIN));
    EXPECT_TRUE (small.restIsUntouched());
    EXPECT_TRUE (XUtility::XaddNextIntegerSegmentToBuffer (small.bytes.data(), 17, small.position, "/P/3", INT_MIN));
}

// Written as it stands, "a;/P/1:0" on a plain target would read back as the value "a" and a second
// segment setting /P/1 to 0. A zero byte does the same on "/CTL" and "/D_B" targets, where it ends
// the value. Numeric values get no zero byte, so ';' is refused in them for "/CTL" too.
TEST (SegmentBuffer, RefusesTargetsAndValuesThatWouldForgeFurtherSegments)
{
    // Made with a length, because adding the literal "\0" to a string would add nothing.
    const std::string zero (1, '\0');

    struct Case { const char* name; bool asString; std::string target; std::string value; };
    const Case cases[] = {
        { "plain string value with ';'",  true,  "/P/3",        "a;/P/1:0" },
        { "plain string value with CR",   true,  "/P/3",        "a\r/P/1:0" },
        { "string value with zero byte",  true,  "/D_B/1/Name", "a" + zero + ";/P/1:0" },
        { "/CTL value with zero byte",    true,  "/CTL/2",      "a" + zero + ";/P/1:0" },
        { "/CTL numeric value with ';'",  false, "/CTL/2",      "1;/P/1:0" },
        { "numeric value with ';'",       false, "/P/3",        "1;/P/1:0" },
        { "numeric value with CR",        false, "/P/3",        "1\r" },
        { "numeric value with zero byte", false, "/CTL/3",      "1" + zero + "/P/1:0" },
        { "target with ':'",              true,  "/D_B/1:x",    "Hi" },
        { "target with ';'",              false, "/P/3;/P/4",   "1" },
        { "target with CR",               false, "/P/3\r",      "1" },
    };

    for (const auto& c : cases)
    {
        Buffer buffer (64);
        // Puts "/P/9:7\r" first, 7 bytes, so each refusal is tried on a buffer whose closing
        // carriage return could be spoilt.
        ASSERT_TRUE (buffer.addNumber ("/P/9", "7"));
        const auto before = buffer.bytes;

        const bool added = c.asString ? buffer.addString (c.target, c.value) : buffer.addNumber (c.target, c.value);

        EXPECT_FALSE (added) << c.name;
        EXPECT_EQ (buffer.position, 7) << c.name;
        // Compares the whole array, both the first segment and the marker bytes behind it.
        EXPECT_TRUE (buffer.bytes == before) << c.name;
    }

    // Other punctuation in a value is ordinary data.
    Buffer buffer (64);
    // A ':' matters only in a target, since the first one found ends it. Inside a value it cannot
    // be misread.
    EXPECT_TRUE (buffer.addString ("/D_B/1/Name", "a:b/c@d\n"));
}

TEST (SegmentBuffer, ATextValueOfAZeroTerminatedTargetKeepsItsSeparatorsAndReadsBackWhole)
{
    // A script's text holds ';' and line ends; its reader stops only at the zero byte.
    const std::string script = "local a = 1;\r\nreturn a;";
    Buffer buffer (128);
    // String values may keep ';' and line ends here because both the writer and the reader go by
    // the zero byte for these targets.
    ASSERT_TRUE (buffer.addString ("/CTL/ULUA___C/3/0/255/0/0", script));
    ASSERT_TRUE (buffer.addString ("/D_B/1/Name", "x;y"));
    ASSERT_TRUE (buffer.addNumber ("/P/3", "7"));

    int position = 0;
    Segment segment;
    ASSERT_TRUE (readSegment (buffer.written(), position, segment));
    EXPECT_EQ (segment.target, "/CTL/ULUA___C/3/0/255/0/0");
    EXPECT_EQ (segment.value, script);
    ASSERT_TRUE (readSegment (buffer.written(), position, segment));
    EXPECT_EQ (segment.value, "x;y");
    ASSERT_TRUE (readSegment (buffer.written(), position, segment));
    EXPECT_EQ (segment.target, "/P/3");
    EXPECT_EQ (segment.value, "7");
    EXPECT_FALSE (readSegment (buffer.written(), position, segment));
}

// Goes to the writer directly, since Buffer always passes matching pointers and lengths.
TEST (SegmentBuffer, RefusesBadLengthsPositionsAndPointers)
{
    juce::uint8 bytes[32];
    std::memset (bytes, untouched, sizeof (bytes));
    const char* target = "/P/3";
    const char* value = "1";

    struct Case { const char* name; juce::uint8* buffer; int capacity; int position; const char* target; int targetLength; int valueLength; };
    // In the last case the position plus the bytes needed exceeds INT_MAX. A sum that wrapped to a
    // negative number would seem to fit, and the write would land far outside the 32 real bytes.
    const Case cases[] = {
        { "no buffer",                nullptr, 32,      0,           target,  4,  1 },
        { "negative value length",    bytes,   32,      0,           target,  4,  -1 },
        { "negative target length",   bytes,   32,      0,           target,  -4, 1 },
        { "null target with length",  bytes,   32,      0,           nullptr, 4,  1 },
        { "negative position",        bytes,   32,      -1,          target,  4,  1 },
        { "position past capacity",   bytes,   32,      33,          target,  4,  1 },
        { "negative capacity",        bytes,   -1,      0,           target,  4,  1 },
        { "sum beyond the int range", bytes,   INT_MAX, INT_MAX - 2, target,  4,  1 },
    };

    for (const auto& c : cases)
    {
        int position = c.position;
        EXPECT_FALSE (XUtility::XaddNextNumericSegmentToBuffer (c.buffer, c.capacity, position, c.target,
                                                                c.targetLength, value, c.valueLength)) << c.name;
        EXPECT_EQ (position, c.position) << c.name;
    }

    // Checked once after all the cases, as none of them may write a single byte.
    for (auto b : bytes)
        ASSERT_EQ (b, untouched);
}

TEST (SegmentBuffer, ParserRefusesMalformedDataAndKeepsItsPosition)
{
    struct Case { const char* name; std::string data; int position; };
    // Position 24 in the example is its final carriage return. In "/P/3:1\r" position 7 is one
    // past the last byte, so nothing may be read there.
    const Case cases[] = {
        { "not at a '/'",              exampleBuffer,      24 },
        { "';' before ':'",            "/P/3;x:1\r",       0 },
        { "CR before ':'",             "/P/3\r:1",         0 },
        { "no ':' at all",             "/P/3",             0 },
        { "plain value never closed",  "/P/3:12",          0 },
        { "position at the end",       "/P/3:1\r",         7 },
        { "negative position",         "/P/3:1\r",         -1 },
    };

    for (const auto& c : cases)
    {
        int position = c.position;
        Segment segment;
        EXPECT_FALSE (readSegment (c.data, position, segment)) << c.name;
        EXPECT_EQ (position, c.position) << c.name;
    }

    // A std::string never gives a null data pointer, so this case cannot go through readSegment.
    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0, position = 0;
    EXPECT_FALSE (XUtility::XgetNextStringSegmentFromBuffer (nullptr, 10, position, target, targetLength,
                                                             value, valueLength));
}

TEST (SegmentBuffer, ZeroTerminatedValueWithoutZeroStopsBeforeTheLastByte)
{
    int position = 0;
    Segment segment;

    // With no zero byte the last byte is taken as the closing one: the value is the 3 bytes at 7
    // to 9, and the position ends at the full length of 11.
    ASSERT_TRUE (readSegment ("/D_B/2:a;b\r", position, segment));
    EXPECT_EQ (segment.value, "a;b");
    EXPECT_EQ (position, 11);

    // A ':' in the very last byte leaves an empty value, never a negative length.
    position = 0;
    // The ':' is at index 6 of 7 bytes. Stopping before the last byte would put the value's end
    // ahead of its start at 7.
    ASSERT_TRUE (readSegment ("/D_B/2:", position, segment));
    EXPECT_EQ (segment.target, "/D_B/2");
    EXPECT_TRUE (segment.valueIsNull);
    EXPECT_EQ (position, 7);
}
