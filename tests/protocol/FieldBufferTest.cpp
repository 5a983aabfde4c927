/*
 * Exercises XGenericFieldBuffer, which keeps typed fields back to back in one growing block and
 * converts them to DEV_ATTR lines and back. The tests append fields, then change, reload or copy
 * them, and compare the bookkeeping (count, used bytes, capacity), the typed getters and the saved
 * text. savedText and loadLines carry a buffer to text and back, fieldBytes shows raw content, and
 * expectPacked checks the used total after sizes have changed. Fields are addressed by their
 * append or load order, so adding or moving a line in a test shifts the index literals that follow
 * it.
 */
#include "ProtocolTestHelpers.h"
#include "XRefusingOutputStream.h"

#include "protocol/XGenericFieldBuffer.h"

#include <cstring>
#include <limits>

namespace
{
    // A refused save is recorded as a failure without ending the test, and the caller still gets
    // whatever reached the stream.
    juce::String savedText (const XGenericFieldBuffer& buffer)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (buffer.XsaveXML (stream));
        return stream.toString();
    }

    // The value goes in as it stands, so callers pass it already escaped. The two blanks after
    // DEV_ATTR and the one between the tags belong to the compared format.
    juce::String attributeLine (int type, const juce::String& value)
    {
        return "\n<DEV_ATTR  T=\"" + juce::String (type) + "\" V=\"" + value + "\"> </DEV_ATTR>";
    }

    // The lines are wrapped in one root element because XML allows only one. If the fixture gives
    // no element, the load is skipped and the buffer keeps its former fields.
    void loadLines (XGenericFieldBuffer& buffer, const juce::String& lines)
    {
        if (auto element = parseFixture ("<DEVICE>" + lines + "</DEVICE>"))
        {
            EXPECT_TRUE (buffer.XloadXML (*element));
        }
    }

    // Bytes are widened to int so that a refused read can return -1, a value no byte has. That
    // keeps a refusal apart from an empty field, which gives an empty vector.
    std::vector<int> fieldBytes (const XGenericFieldBuffer& buffer, int index)
    {
        const juce::uint8* position = nullptr;
        int size = 0;

        if (! buffer.XgetBinaryField (index, position, size))
            return { -1 };

        return position != nullptr ? std::vector<int> (position, position + size) : std::vector<int>();
    }

    // Every field lies right after the one before, from the block start, and used is their sum.
    void expectPacked (const XGenericFieldBuffer& buffer, const char* context)
    {
        // Only sizes are added up, not positions. A gap or a stale size shows as a difference from
        // the used count, while damaged content needs the separate value checks in the callers.
        int total = 0;

        for (int i = 0; i < buffer.getNumFields(); ++i)
            total += buffer.getFieldSize (i);

        EXPECT_EQ (buffer.getUsedBytes(), total) << context;
        EXPECT_LE (buffer.getUsedBytes(), buffer.getCapacity()) << context;
    }
}

//==============================================================================
TEST (GenericFieldBuffer, StartsEmptyWithOneGrowthStep)
{
    XGenericFieldBuffer buffer;
    // The 128 bytes exist before any field does, so capacity tells nothing about whether the
    // buffer is empty; the used bytes and the count do.
    EXPECT_EQ (buffer.getCapacity(), 128);
    EXPECT_EQ (buffer.getUsedBytes(), 0);
    EXPECT_EQ (buffer.getNumFields(), 0);
    EXPECT_TRUE (savedText (buffer).isEmpty());
}

// Each append returns the index of the new field, counting from 0. The expected lines are spelled
// out without attributeLine, so a mistake in that helper cannot hide a change of the format.
TEST (GenericFieldBuffer, SavesOneLinePerField)
{
    XGenericFieldBuffer buffer;
    EXPECT_EQ (buffer.XappendUInt16Field (80), 0);
    EXPECT_EQ (buffer.XappendInt8Field (-5), 1);

    EXPECT_EQ (savedText (buffer), "\n<DEV_ATTR  T=\"3\" V=\"80\"> </DEV_ATTR>"
                                   "\n<DEV_ATTR  T=\"6\" V=\"-5\"> </DEV_ATTR>");
}

TEST (GenericFieldBuffer, GrowsInOneStepToTheNeededMultipleOf128)
{
    XGenericFieldBuffer buffer;
    buffer.XappendUInt32Field (0xdeadbeef);

    std::vector<juce::uint8> large (200);

    // Rising values from 0 to 199 make a shifted or partly copied block visible, which a constant
    // fill would not.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = (juce::uint8) i;

    // The 4 bytes of field 0 and these 200 make 204, more than 128, so the next multiple is 256.
    EXPECT_EQ (buffer.XappendBinaryField (large.data(), 200), 1);
    EXPECT_EQ (buffer.getCapacity(), 256);

    // Field 0 was stored before the block grew, so reading it now shows that growth carried the
    // old bytes along.
    juce::uint32 first = 0;
    ASSERT_TRUE (buffer.XgetUInt32Field (0, first));
    EXPECT_EQ (first, 0xdeadbeefu);
    EXPECT_EQ (fieldBytes (buffer, 1), std::vector<int> (large.begin(), large.end()));
    expectPacked (buffer, "after 200 bytes");

    // Nine steps give 1152 bytes, too few for 1204, so capacity must go straight from 256 to 1280.
    // Field 1 is read again because this second growth must preserve it as well.
    std::vector<juce::uint8> huge (1000, 0x5a);
    buffer.XappendBinaryField (huge.data(), 1000);
    EXPECT_EQ (buffer.getCapacity(), 1280) << "204 + 1000 bytes need ten steps";
    EXPECT_EQ (fieldBytes (buffer, 1), std::vector<int> (large.begin(), large.end()));
}

TEST (GenericFieldBuffer, MovesLaterFieldsWhenAFieldChangesSize)
{
    XGenericFieldBuffer buffer;
    buffer.XappendStringField ("one");
    buffer.XappendStringField ("two");
    buffer.XappendStringField ("three");

    struct Step { const char* name; int index; juce::String text; int used; };
    // The steps build on each other: each starts from the texts the one before left, so reordering
    // them changes the totals. The used values list the three lengths in index order, without a
    // terminating zero; "longer middle" is 3 + 18 + 5 = 26.
    const Step steps[] = {
        { "longer middle", 1, "a much longer text", 3 + 18 + 5 },
        { "shorter middle", 1, "2", 3 + 1 + 5 },
        { "longer last", 2, "the third one", 3 + 1 + 13 },
        { "shorter last", 2, "3", 3 + 1 + 1 },
        { "empty middle", 1, "", 3 + 0 + 1 },
    };

    // Mirrors what the buffer should hold; each step updates one entry here and the same field in
    // the buffer.
    juce::String expected[] = { "one", "two", "three" };

    for (const auto& step : steps)
    {
        ASSERT_TRUE (buffer.XsetStringField (step.index, step.text)) << step.name;
        expected[step.index] = step.text;

        EXPECT_EQ (buffer.getUsedBytes(), step.used) << step.name;

        // All three fields are read after every step, because a wrong move damages the neighbours
        // rather than the field that was set.
        for (int i = 0; i < 3; ++i)
        {
            juce::String text;
            ASSERT_TRUE (buffer.XgetStringField (i, text)) << step.name;
            EXPECT_EQ (text, expected[i]) << step.name << ", field " << i;
        }

        expectPacked (buffer, step.name);
    }

    // Growth beyond the block while the tail moves up.
    const juce::String big = juce::String::repeatedString ("x", 300);
    // The fields hold "one", "" and "3" at this point. The new lengths 300 + 0 + 1 make 301 bytes,
    // which need three steps or 384, and the last byte moves from offset 3 to offset 300.
    ASSERT_TRUE (buffer.XsetStringField (0, big));
    juce::String last;
    ASSERT_TRUE (buffer.XgetStringField (2, last));
    EXPECT_EQ (last, "3");
    EXPECT_EQ (buffer.getCapacity(), 384);
}

// The setter must cope with a source that points into the block it is about to rearrange. Copying
// from the old address after the move would read displaced bytes.
TEST (GenericFieldBuffer, TakesANewValueFromItsOwnBytes)
{
    XGenericFieldBuffer buffer;
    buffer.XappendBinaryField (nullptr, 0);
    // With 120 of 128 bytes used, giving field 0 another 120 needs 240, so the block has to grow
    // during the set.
    std::vector<juce::uint8> bytes (120, 0x33);
    buffer.XappendBinaryField (bytes.data(), 120);

    const juce::uint8* position = nullptr;
    int size = 0;
    ASSERT_TRUE (buffer.XgetBinaryField (1, position, size));

    // Field 0 grows in front of field 1 and the block grows: the source bytes move twice.
    ASSERT_TRUE (buffer.XsetBinaryField (0, position, size));
    // Both fields are fetched afresh here, since position was taken before the block changed and
    // must not be used after the set.
    EXPECT_EQ (fieldBytes (buffer, 0), std::vector<int> (120, 0x33));
    EXPECT_EQ (fieldBytes (buffer, 1), std::vector<int> (120, 0x33));
}

TEST (GenericFieldBuffer, RefusesAnotherTypeOrABadIndexAndChangesNothing)
{
    XGenericFieldBuffer buffer;
    buffer.XappendUInt8Field (7);
    buffer.XappendStringField ("abc");

    // The outputs start with recognisable values, so a getter that writes before it refuses is
    // caught.
    juce::int8 int8 = 42;
    EXPECT_FALSE (buffer.XgetInt8Field (0, int8));
    EXPECT_EQ (int8, 42);

    juce::uint8 uint8 = 1;
    // Two fields exist, so index 2 is the first one past the end.
    EXPECT_FALSE (buffer.XgetUInt8Field (2, uint8));
    EXPECT_FALSE (buffer.XgetUInt8Field (-1, uint8));
    EXPECT_EQ (uint8, 1);

    juce::String text ("untouched");
    EXPECT_FALSE (buffer.XgetStringField (0, text));
    EXPECT_EQ (text, "untouched");

    // int8 and uint8 are equally wide, and text and binary are both plain byte runs, yet the
    // setters refuse: the stored type has to match exactly, not just the size.
    EXPECT_FALSE (buffer.XsetInt8Field (0, 3));
    EXPECT_FALSE (buffer.XsetBinaryField (1, "xy", 2));
    EXPECT_FALSE (buffer.XsetStringField (0, "longer"));
    EXPECT_FALSE (buffer.XsetUInt8Field (5, 3));

    // Reading back after the refused setters shows the old content intact: one byte for 7 and
    // three for "abc" make the 4 used bytes.
    ASSERT_TRUE (buffer.XgetUInt8Field (0, uint8));
    EXPECT_EQ (uint8, 7);
    ASSERT_TRUE (buffer.XgetStringField (1, text));
    EXPECT_EQ (text, "abc");
    EXPECT_EQ (buffer.getUsedBytes(), 4);
}

TEST (GenericFieldBuffer, RoundTripsEveryTypeThroughItsAttributeText)
{
    // The first thirteen fields follow the type codes 1 to 13, so an index is the code minus one:
    // the uint32 field has code 4 and index 3. The second boolean comes last, at index 13, to
    // cover FALSE.
    XGenericFieldBuffer buffer;
    const juce::uint8 raw[] = { 0x01, 0xab, 0x00 };
    buffer.XappendBinaryField (raw, 3);
    buffer.XappendUInt8Field (255);
    buffer.XappendUInt16Field (65535);
    buffer.XappendUInt32Field (4294967295u);
    buffer.XappendUInt64Field (std::numeric_limits<juce::uint64>::max());
    buffer.XappendInt8Field (-128);
    buffer.XappendInt16Field (-32768);
    buffer.XappendInt32Field (std::numeric_limits<juce::int32>::min());
    buffer.XappendInt64Field (std::numeric_limits<juce::int64>::min());
    buffer.XappendDoubleField (0.5);
    buffer.XappendBooleanField (true);
    buffer.XappendStringField ("a\"<&b");
    // The text form keeps six significant digits, so 1.23457e+06 stands for 1234570 and not for
    // the stored number. Only the text of this field is compared after the reload, not its value.
    buffer.XappendFloatField (1234567.0f);
    buffer.XappendBooleanField (false);

    const auto saved = savedText (buffer);
    EXPECT_EQ (saved, attributeLine (1, "01 ab 00") + attributeLine (2, "255") + attributeLine (3, "65535")
                          + attributeLine (4, "4294967295") + attributeLine (5, "18446744073709551615")
                          + attributeLine (6, "-128") + attributeLine (7, "-32768") + attributeLine (8, "-2147483648")
                          + attributeLine (9, "-9223372036854775808") + attributeLine (10, "0.5")
                          + attributeLine (11, "TRUE") + attributeLine (12, "a&quot;&lt;&amp;b")
                          + attributeLine (13, "1.23457e+06") + attributeLine (11, "FALSE"));

    XGenericFieldBuffer reread;
    loadLines (reread, saved);
    ASSERT_EQ (reread.getNumFields(), buffer.getNumFields());

    juce::uint32 u32 = 0;
    juce::uint64 u64 = 0;
    juce::int64 i64 = 0;
    juce::String text;
    bool flag = false;

    EXPECT_EQ (fieldBytes (reread, 0), std::vector<int> ({ 0x01, 0xab, 0x00 }));
    ASSERT_TRUE (reread.XgetUInt32Field (3, u32));
    EXPECT_EQ (u32, 4294967295u);
    ASSERT_TRUE (reread.XgetUInt64Field (4, u64));
    EXPECT_EQ (u64, std::numeric_limits<juce::uint64>::max());
    ASSERT_TRUE (reread.XgetInt64Field (8, i64));
    EXPECT_EQ (i64, std::numeric_limits<juce::int64>::min());
    ASSERT_TRUE (reread.XgetBooleanField (10, flag));
    EXPECT_TRUE (flag);
    ASSERT_TRUE (reread.XgetStringField (11, text));
    EXPECT_EQ (text, "a\"<&b");
    ASSERT_TRUE (reread.XgetBooleanField (13, flag));
    EXPECT_FALSE (flag);

    // Saving the reread buffer covers the fields no getter checked above, such as the 8 and 16 bit
    // ones and the float.
    EXPECT_EQ (savedText (reread), saved);
}

TEST (GenericFieldBuffer, ReadsAttributeTextsForgivingly)
{
    XGenericFieldBuffer buffer;
    loadLines (buffer, "<DEV_ATTR T=\"1\" V=\"01 2 zz\"/>"
                       "<dev_attr T=\"2\" V=\"300\"/>"
                       "<DEV_ATTR T=\"8\" V=\"99999999999\"/>"
                       "<DEV_ATTR T=\"4\" V=\"-5\"/>"
                       "<DEV_ATTR T=\"5\" V=\"99999999999999999999\"/>"
                       "<DEV_ATTR T=\"11\" V=\"true\"/>"
                       "<OTHER T=\"2\" V=\"1\"/>"
                       "<DEV_ATTR T=\"20\" V=\"ignored\"/>"
                       "<DEV_ATTR T=\"12\" V=\"\"/>"
                       "<DEV_ATTR T=\"1\" V=\"  \"/>"
                       "<DEV_ATTR V=\"7\"/>");

    // Eleven elements give ten fields: OTHER is skipped without taking an index, while the
    // lower-case dev_attr counts. From type 20 onwards an index is therefore one less than the
    // position in the fixture.
    ASSERT_EQ (buffer.getNumFields(), 10);
    // A token without hex digits becomes a 0 byte instead of being dropped, so later bytes keep
    // their positions.
    EXPECT_EQ (fieldBytes (buffer, 0), std::vector<int> ({ 0x01, 0x02, 0x00 }));

    // The starting values differ from the expected results, so a getter that returns true without
    // writing would be noticed.
    juce::uint8 u8 = 0;
    juce::int32 i32 = 0;
    juce::uint32 u32 = 1;
    juce::uint64 u64 = 0;
    bool flag = true;
    juce::String text ("x");

    // 300 is 0x12c, and its low byte 0x2c is 44. The 8 bit type wraps like this, while the 32 and
    // 64 bit types below stop at their limits.
    ASSERT_TRUE (buffer.XgetUInt8Field (1, u8));
    EXPECT_EQ (u8, 300 & 0xff) << "cut to the width";
    ASSERT_TRUE (buffer.XgetInt32Field (2, i32));
    EXPECT_EQ (i32, std::numeric_limits<juce::int32>::max()) << "saturates";
    ASSERT_TRUE (buffer.XgetUInt32Field (3, u32));
    EXPECT_EQ (u32, 0u) << "unsigned, saturating at 0";
    ASSERT_TRUE (buffer.XgetUInt64Field (4, u64));
    EXPECT_EQ (u64, std::numeric_limits<juce::uint64>::max());
    ASSERT_TRUE (buffer.XgetBooleanField (5, flag));
    EXPECT_FALSE (flag) << "only \"TRUE\" is true";

    // An unknown type keeps its place and its code but gets no bytes, so the text "ignored" is
    // lost and saving writes an empty V.
    EXPECT_EQ (buffer.getFieldType (6), 20);
    EXPECT_EQ (buffer.getFieldSize (6), 0);
    ASSERT_TRUE (buffer.XgetStringField (7, text));
    EXPECT_TRUE (text.isEmpty());
    EXPECT_EQ (fieldBytes (buffer, 8), std::vector<int>());
    EXPECT_EQ (buffer.getFieldType (9), 0) << "an absent type is 0";
    expectPacked (buffer, "forgiving load");

    const auto saved = savedText (buffer);
    EXPECT_TRUE (saved.contains (attributeLine (20, ""))) << saved;
    EXPECT_TRUE (saved.contains (attributeLine (12, ""))) << saved;
    // The element without T was loaded last, so its line ends the text, with type 0 and its 7
    // gone.
    EXPECT_TRUE (saved.endsWith (attributeLine (0, ""))) << saved;
}

TEST (GenericFieldBuffer, LoadingReplacesTheFieldsAndKeepsTheBlock)
{
    XGenericFieldBuffer buffer;
    std::vector<juce::uint8> bytes (300);
    buffer.XappendBinaryField (bytes.data(), 300);
    ASSERT_EQ (buffer.getCapacity(), 384);

    // A field that survived the load would show as a count of 2 and 302 used bytes. The 384 bytes
    // stay because loading does not shrink the block.
    loadLines (buffer, "<DEV_ATTR T=\"3\" V=\"80\"/>");
    EXPECT_EQ (buffer.getNumFields(), 1);
    EXPECT_EQ (buffer.getUsedBytes(), 2);
    EXPECT_EQ (buffer.getCapacity(), 384);
}

TEST (GenericFieldBuffer, CopiesBlockAndFields)
{
    auto source = std::make_unique<XGenericFieldBuffer>();
    std::vector<juce::uint8> bytes (150, 0x11);
    source->XappendBinaryField (bytes.data(), 150);
    source->XappendStringField ("tail");
    const auto saved = savedText (*source);

    XGenericFieldBuffer copy;
    // This earlier field must disappear: the copy replaces the content and does not append to it.
    copy.XappendDoubleField (1.0);
    copy.XcopyFrom (source.get());
    // The source is destroyed before the checks, so a copy that still shared its block would not
    // pass unnoticed.
    source.reset();

    // The copy takes over the block size too: 150 + 4 = 154 bytes sit in 256, although the target
    // began with 128.
    EXPECT_EQ (copy.getCapacity(), 256);
    EXPECT_EQ (copy.getUsedBytes(), 154);
    EXPECT_EQ (savedText (copy), saved);

    juce::String tail;
    ASSERT_TRUE (copy.XgetStringField (1, tail));
    EXPECT_EQ (tail, "tail");

    // A null source and the buffer itself both leave the content alone. Clearing the target first
    // would lose everything in the second call.
    copy.XcopyFrom (nullptr);
    copy.XcopyFrom (&copy);
    EXPECT_EQ (savedText (copy), saved);
}

TEST (GenericFieldBuffer, StopsSavingAtTheFirstRefusedWrite)
{
    XGenericFieldBuffer buffer;
    buffer.XappendUInt8Field (1);
    buffer.XappendUInt8Field (2);
    buffer.XappendUInt8Field (3);

    // One write is accepted and the next refused. A third attempt would mean that saving went on
    // after the refusal.
    XRefusingOutputStream stream (1);
    EXPECT_FALSE (buffer.XsaveXML (stream));
    EXPECT_EQ (stream.getAttempts(), 2);

    XGenericFieldBuffer unwritable;
    // Character 7 is a control character that XML 1.0 cannot hold, so saving must fail even though
    // the memory stream accepts every write.
    unwritable.XappendStringField ("bell" + juce::String::charToString (7));
    juce::MemoryOutputStream memory;
    EXPECT_FALSE (unwritable.XsaveXML (memory));
}

TEST (GenericFieldBuffer, GivesTheBytesOfAFieldOfAnyType)
{
    XGenericFieldBuffer buffer;
    buffer.XappendUInt16Field (0x1234);
    buffer.XappendStringField ("ab");
    buffer.XappendBinaryField (nullptr, 0);

    const juce::uint8* bytes = nullptr;
    int size = -1;
    ASSERT_TRUE (buffer.getFieldBytes (1, bytes, size));
    // The size of a text field counts only its characters, with no terminating zero.
    EXPECT_EQ (std::vector<int> (bytes, bytes + size), std::vector<int> ({ 'a', 'b' }));
    ASSERT_TRUE (buffer.getFieldBytes (0, bytes, size));
    EXPECT_EQ (size, 2);
    // The first field starts at the block start, so its position equals the data pointer.
    EXPECT_EQ (bytes, buffer.getData());
    // bytes and size still hold the values of field 0 here, so null and 0 show that the call
    // resets both for an empty field.
    ASSERT_TRUE (buffer.getFieldBytes (2, bytes, size));
    EXPECT_EQ (bytes, nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_FALSE (buffer.getFieldBytes (3, bytes, size));
    EXPECT_FALSE (buffer.getFieldBytes (-1, bytes, size));
}
