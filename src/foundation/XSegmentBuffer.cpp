/*
 * Writes and reads runs of "target:value" segments in a caller's byte buffer. The append functions
 * all end in addSegment, which makes its checks before it changes a byte and then moves the write
 * position past the new closing carriage return. The reader walks the same layout one segment per
 * call and hands out pointers into the buffer. Both sides ask isZeroTerminatedTarget how a value
 * ends, so a change to that rule alters what may be written as well as where reading stops.
 */
#include "foundation/XSegmentBuffer.h"
#include "foundation/XLog.h"
#include "foundation/XValueTables.h"

#include <cstring>

namespace XUtility
{
namespace
{
    constexpr juce::uint8 separator = ':';
    constexpr juce::uint8 segmentJoin = ';';
    constexpr juce::uint8 carriageReturn = '\r';
    constexpr int prefixLength = 4;

    const char* const stringToPlainTargetWarning =
        "XUtility::XaddNextStringSegmentToBuffer: Detected writing non CTL and D_B target as string. "
        "Warning this can cause error !!!!";
    const char* const numberToZeroTerminatedTargetWarning =
        "XUtility::XaddNextNumericSegmentToBuffer: Detected writing numeric data to CTL and D_B target. "
        "Warning this can cause error !!!!";

    bool startsWithPrefix (const juce::uint8* target, int targetLength, const juce::String& prefix)
    {
        // The length is tested first so that memcmp stays within a short target. Four bytes are
        // compared, so a prefix text has to hold at least four.
        return targetLength >= prefixLength
            && std::memcmp (target, prefix.toRawUTF8(), static_cast<size_t> (prefixLength)) == 0;
    }

    // Values of these targets end at their zero byte instead of at ';' or CR.
    bool isZeroTerminatedTarget (const juce::uint8* target, int targetLength)
    {
        const auto& texts = XgetSharedTexts();
        return startsWithPrefix (target, targetLength, texts.segmentTargetCTL)
            || startsWithPrefix (target, targetLength, texts.segmentTargetDB);
    }

    bool isValidPart (const void* bytes, int length)
    {
        return length >= 0 && (bytes != nullptr || length == 0);
    }

    // Both string and valueText append a zero byte; they differ only in that string warns about a
    // target whose values do not end at one. numeric appends none and warns in the opposite case.
    enum class Segment { numeric, string, valueText };

    bool addSegment (juce::uint8* buffer, int capacity, int& writePosition,
                     const void* targetBytes, int targetLength, const void* valueBytes, int valueLength,
                     Segment kind)
    {
        const bool asString = kind != Segment::numeric;

        if (buffer == nullptr || capacity < 0 || writePosition < 0 || writePosition > capacity
            || ! isValidPart (targetBytes, targetLength) || ! isValidPart (valueBytes, valueLength))
            return false;

        // In 64 bits, so that no sum of lengths can wrap round and pass.
        const juce::int64 needed = juce::int64 (writePosition) + targetLength + valueLength + (asString ? 3 : 2);

        // Tested before the first write, so a refusal leaves the buffer as it was. Target "/a"
        // with the numeric value "1" at position 0 needs 2 + 1 + 2 = 5 bytes; as a string it needs
        // 6.
        if (needed > capacity)
            return false;

        const auto* target = static_cast<const juce::uint8*> (targetBytes);
        const auto* value = static_cast<const juce::uint8*> (valueBytes);

        // A separator inside a target or value would cut the segment short and
        // let the rest pass for another command. The text value of a "/CTL" or
        // "/D_B" target is read up to its zero byte, so there only a zero byte
        // could end it early: ';' and line ends are its own text (a script).
        const bool zeroTerminated = isZeroTerminatedTarget (target, targetLength);
        const bool valueEndsAtZero = asString && zeroTerminated;

        if (XholdsAnyOfBytes (target, targetLength, { separator, segmentJoin, carriageReturn })
            || (valueEndsAtZero ? XholdsAnyOfBytes (value, valueLength, { 0 })
                                : XholdsAnyOfBytes (value, valueLength, { 0, segmentJoin, carriageReturn })))
            return false;

        if (kind == Segment::string && ! zeroTerminated)
            XlogMessage (XlogError, stringToPlainTargetWarning);
        else if (! asString && zeroTerminated)
            XlogMessage (XlogError, numberToZeroTerminatedTargetWarning);

        // The run has one closing carriage return, in the byte before the write position; here it
        // becomes the join. "/a:1" and its return end at position 5, and adding "/b" with "2"
        // gives "/a:1;/b:2" and a return, position 10.
        if (writePosition > 0)
            buffer[writePosition - 1] = segmentJoin;

        auto* out = buffer + writePosition;

        // A null pointer is allowed with a length of 0, and memcpy must not be given one even
        // then.
        if (targetLength > 0)
            std::memcpy (out, target, static_cast<size_t> (targetLength));

        out += targetLength;
        *out++ = separator;

        if (valueLength > 0)
            std::memcpy (out, value, static_cast<size_t> (valueLength));

        out += valueLength;

        if (asString)
            *out++ = 0;

        *out = carriageReturn;
        writePosition = static_cast<int> (needed);
        return true;
    }
}

bool XholdsAnyOfBytes (const void* bytes, int length, std::initializer_list<juce::uint8> refused) noexcept
{
    const auto* p = static_cast<const juce::uint8*> (bytes);

    for (int i = 0; i < length; ++i)
        for (auto r : refused)
            if (p[i] == r)
                return true;

    return false;
}

bool XaddNextStringSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                    const void* target, int targetLength, const void* value, int valueLength)
{
    return addSegment (buffer, capacity, writePosition, target, targetLength, value, valueLength, Segment::string);
}

bool XaddNextValueTextSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                       const void* target, int targetLength, const void* value, int valueLength)
{
    return addSegment (buffer, capacity, writePosition, target, targetLength, value, valueLength, Segment::valueText);
}

bool XaddNextNumericSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                     const void* target, int targetLength, const void* value, int valueLength)
{
    return addSegment (buffer, capacity, writePosition, target, targetLength, value, valueLength, Segment::numeric);
}

bool XaddNextIntegerSegmentToBuffer (juce::uint8* buffer, int capacity, int& writePosition,
                                     const juce::String& target, int value)
{
    const juce::String digits (value);

    return addSegment (buffer, capacity, writePosition,
                       target.toRawUTF8(), static_cast<int> (target.getNumBytesAsUTF8()),
                       digits.toRawUTF8(), static_cast<int> (digits.getNumBytesAsUTF8()), Segment::numeric);
}

bool XgetNextStringSegmentFromBuffer (const juce::uint8* buffer, int dataLength, int& readPosition,
                                      const juce::uint8*& target, int& targetLength,
                                      const juce::uint8*& value, int& valueLength)
{
    target = nullptr;
    targetLength = 0;
    value = nullptr;
    valueLength = 0;

    if (buffer == nullptr || readPosition < 0 || readPosition >= dataLength || buffer[readPosition] != '/')
        return false;

    int colon = readPosition + 1;

    // The search starts behind the '/' and gives up at a join or a return, so that the ':' of a
    // later segment is not taken for this one's.
    for (;; ++colon)
    {
        if (colon >= dataLength || buffer[colon] == segmentJoin || buffer[colon] == carriageReturn)
            return false;

        if (buffer[colon] == separator)
            break;
    }

    target = buffer + readPosition;
    targetLength = colon - readPosition;

    const int valueStart = colon + 1;
    int valueEnd = valueStart;
    int next = 0;

    if (isZeroTerminatedTarget (target, targetLength))
    {
        // Joins and returns belong to the value here. For "/CTL:ab" and a return without a zero
        // byte, 8 bytes in all, the scan runs to 8 and is set back to 7, so the value is "ab".
        while (valueEnd < dataLength && buffer[valueEnd] != 0)
            ++valueEnd;

        // Without a zero byte the value stops short of the last byte of the
        // data; a ':' in the last byte leaves nothing for it.
        if (valueEnd == dataLength)
            valueEnd = juce::jmax (valueStart, dataLength - 1);

        next = juce::jmin (valueEnd + 1, dataLength);
    }
    else
    {
        // A string segment under a target like this reads back with its zero byte as the last byte
        // of the value, because only a join or a return ends the scan.
        while (valueEnd < dataLength && buffer[valueEnd] != segmentJoin && buffer[valueEnd] != carriageReturn)
            ++valueEnd;

        // An unclosed value is refused with the target already set, so the outputs count only when
        // true is returned.
        if (valueEnd == dataLength)
            return false;

        next = valueEnd;
    }

    valueLength = valueEnd - valueStart;
    value = valueLength > 0 ? buffer + valueStart : nullptr;

    // A closing return is not skipped: the next call finds a byte other than '/' there and returns
    // false, which ends the caller's loop.
    if (next < dataLength && buffer[next] == segmentJoin)
        ++next;

    readPosition = next;
    return true;
}
}
