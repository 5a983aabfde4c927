/*
 * Turns raw reply bytes into segments through a message parser and lets a value out only after its
 * target or size has been checked. The readers that want a single value share readFirst, which
 * keeps a reply that does not parse apart from one that parses but has no segment. forEachSegment
 * walks the whole reply instead. Preset information goes one step further: the first segment's
 * value is cut into fixed-size records, which are written into tables the caller owns.
 */
#include "services/RackReplyReading.h"

#include "services/RackFrameText.h"

#include "foundation/XLeadingInteger.h"
#include "foundation/XUtf8Decoding.h"

#include <cstring>

namespace RackReplyReading
{
namespace
{
    // Within an 80-byte record the index takes bytes 0 and 1, the size bytes 2 to 5, and the two
    // texts bytes 7 to 38 and 39 to 70. The last text therefore ends inside the record, and the
    // remaining bytes are not read.
    constexpr int presetIndexOffset = 0;
    constexpr int presetSizeOffset = 2;
    constexpr int presetFirstTextOffset = 7;
    constexpr int presetHashTextOffset = 39;
    constexpr int presetTextBytes = 32;

    constexpr juce::uint8 presetPresent = 0;
    constexpr juce::uint8 presetAbsent = 255;

    // Each step moves the value up by one byte and adds the next, so the bytes 0x01 0x2C give 1 *
    // 256 + 44 = 300. A count above 4 would push the first bytes out of the 32-bit result.
    juce::uint32 bigEndianOf (const juce::uint8* bytes, int count)
    {
        juce::uint32 value = 0;

        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];

        return value;
    }

    /** The first segment of a parsed reply, if there is one. */
    bool readFirst (XDravikMessage& parser, const void* reply, int length, bool& parsed, Segment& first)
    {
        // The parse result goes out separately, because false from this function alone does not
        // tell a broken reply from one without segments.
        parsed = parser.XinterpretMessageBuffer (reply, length);
        return parsed && parser.XinterpretNextSegment (first.target, first.targetLength, first.value, first.valueLength);
    }

    int presetInfoTarget()
    {
        // Looked up on the first call and kept; the language makes this initialisation safe
        // between threads. 15 is the length of the text without its closing zero.
        static const int index = XDravikMessage::XdetermineTargetID ("/Dev/PresetInfo", 15);
        return index;
    }
}

//==============================================================================
bool Segment::isTarget (const char* text) const noexcept
{
    const auto textLength = std::strlen (text);
    // The lengths are compared before the bytes, so memcmp stays inside the target and a mere
    // prefix does not match.
    return target != nullptr && (size_t) targetLength == textLength && std::memcmp (target, text, textLength) == 0;
}

juce::uint64 Segment::getKey() const noexcept
{
    return XDravikTables::XcomputeTargetKey (target, targetLength);
}

juce::String Segment::getValueText() const
{
    return RackFrameText::textOf (value, valueLength);
}

juce::int32 Segment::getValueNumber() const
{
    return XUtility::XreadLeadingInteger (getValueText());
}

//==============================================================================
bool forEachSegment (XDravikMessage& parser, const void* reply, int length,
                     const std::function<bool (const Segment&)>& visit)
{
    if (! parser.XinterpretMessageBuffer (reply, length))
        return false;

    Segment segment;

    while (parser.XinterpretNextSegment (segment.target, segment.targetLength, segment.value, segment.valueLength))
        if (! visit (segment))
            break;

    // Also true when visit stopped the walk early or there was no segment: the result speaks only
    // of the parse.
    return true;
}

FirstValue readKeyedValue (XDravikMessage& parser, const void* reply, int length, juce::uint64 expectedKey,
                           juce::String& value, bool& hasValue)
{
    bool parsed = false;
    Segment first;

    if (! readFirst (parser, reply, length, parsed, first))
        return parsed ? FirstValue::unusable : FirstValue::unparsable;

    // Returning here leaves value and hasValue as the caller had them; both are written only when
    // the result is taken.
    if (first.getKey() != expectedKey)
        return FirstValue::unusable;

    hasValue = first.hasValue();
    value = first.getValueText();
    return FirstValue::taken;
}

FirstValue copyBlockValue (const void* reply, int length, int targetIndex, bool refuseEmpty,
                           void* destination, int capacity, int& copied)
{
    // Set before the first possible return, so a failure cannot leave an old count with the
    // caller.
    copied = 0;
    XDravikBinaryMessage parser;
    bool parsed = false;
    Segment first;

    if (! readFirst (parser, reply, length, parsed, first))
        return parsed ? FirstValue::unusable : FirstValue::unparsable;

    const bool named = XDravikMessage::XdetermineTargetID (first.target, first.targetLength) == targetIndex;

    // A value that is too long is refused whole, never cut: 10 bytes do not go into a capacity of
    // 8. An empty value passes when refuseEmpty is false, and then destination may be null, as
    // nothing is copied.
    if (! named || first.value == nullptr || (refuseEmpty && first.valueLength <= 0)
         || first.valueLength > capacity || (first.valueLength > 0 && destination == nullptr))
        return FirstValue::unusable;

    if (first.valueLength > 0)
        std::memcpy (destination, first.value, (size_t) first.valueLength);

    copied = first.valueLength;
    return FirstValue::taken;
}

FirstValue copyChunkValue (const void* reply, int length, void* destination, int expectedLength)
{
    XDravikBinaryMessage parser;
    bool parsed = false;
    Segment first;

    if (! readFirst (parser, reply, length, parsed, first))
        return parsed ? FirstValue::unusable : FirstValue::unparsable;

    // The lengths must be equal, so a shorter or longer chunk leaves destination untouched, and
    // the copy below stays within both buffers.
    if (first.value == nullptr || first.valueLength != expectedLength || destination == nullptr)
        return FirstValue::unusable;

    std::memcpy (destination, first.value, (size_t) expectedLength);
    return FirstValue::taken;
}

//==============================================================================
void PresetTables::clear() const
{
    // The members are references, so this const function can still change the caller's arrays.
    presence.fill (presetAbsent);
    sizes.fill (0);
    firstTexts.fill ({});
    hashTexts.fill ({});
}

void readPresetRecords (const juce::uint8* value, int valueLength, const PresetTables& tables)
{
    if (value == nullptr)
        return;

    // Stops at the last whole record: a value of 170 bytes gives records at 0 and 80, and the 10
    // bytes left at 160 are ignored.
    for (int offset = 0; valueLength - offset >= presetRecordBytes; offset += presetRecordBytes)
    {
        const auto* record = value + offset;
        const auto index = (int) bigEndianOf (record + presetIndexOffset, 2);
        const auto size = bigEndianOf (record + presetSizeOffset, 4);

        // The index comes from two unsigned bytes and cannot be negative, so the upper bound is
        // enough. A skipped record leaves its entry as it was; it does not mark the preset absent.
        if (index >= numPresets || size == 0)
            continue;

        tables.presence[(size_t) index] = presetPresent;
        tables.sizes[(size_t) index] = size;
        tables.firstTexts[(size_t) index] = XUtility::textFromUtf8Bytes (record + presetFirstTextOffset, presetTextBytes);
        tables.hashTexts[(size_t) index] = XUtility::textFromUtf8Bytes (record + presetHashTextOffset, presetTextBytes);
    }
}

bool readPresetInformation (const void* reply, int length, const PresetTables& tables)
{
    XDravikBinaryMessage parser;
    bool parsed = false;
    Segment first;

    // The tables are not cleared first: entries that no record names keep their contents, so a
    // caller wanting only this reply's presets calls clear() beforehand.
    if (readFirst (parser, reply, length, parsed, first)
         && XDravikMessage::XdetermineTargetID (first.target, first.targetLength) == presetInfoTarget()
         && first.value != nullptr && first.valueLength >= presetRecordBytes)
        readPresetRecords (first.value, first.valueLength, tables);

    return parsed;
}
}
