/*
 * Builds and parses rack frames: the base class handles header, targets and separators, and leaves
 * the value bytes to xwriteData and xreadData. The output buffer holds a complete frame, CR
 * included, after each successful call, so xaddSegment first gives up that CR and the value writer
 * puts down a new one. In reading, XinterpretMessageBuffer finds the command and sets
 * readPosition; XinterpretNextSegment goes on from there, and xreadData moves it past the value.
 * Both directions set the same command field. XinitializeMessage comes before adding segments,
 * XinterpretMessageBuffer before reading them.
 */
#include "transport/rack/XDravikMessage.h"

#include "foundation/XLog.h"
#include "foundation/XSegmentBuffer.h"
#include "transport/PeerFaultLog.h"

#include <cstring>

namespace
{
    constexpr juce::uint8 escapeByte = 0x1B;
    constexpr juce::uint8 blankByte = 0x20;
    constexpr juce::uint8 endByte = 0x0D;
    constexpr juce::uint8 separatorByte = ';';
    constexpr juce::uint8 colonByte = ':';

    constexpr juce::uint32 bufferGranule = 128;
    // Counts down in fastResetsLeft; at 0 the next reset goes through XinitializeMessage and gives
    // a grown buffer back.
    constexpr juce::int32 fastResetsBetweenRebuilds = 3600;
    constexpr int longestTarget = 200;

    // A target that would end its segment early or split the frame is refused.
    bool isWellFormedTarget (const void* target, int length)
    {
        // The order matters: null and length are tested before the first byte is read. A colon is
        // refused because the reader splits at the first one: target "/a:b" with value 1 would
        // come back as target "/a" with value "b:1".
        return target != nullptr
            && length > 0
            && static_cast<const juce::uint8*> (target)[0] == '/'
            && ! XUtility::XholdsAnyOfBytes (target, length, { colonByte, separatorByte, endByte });
    }

    const void* firstByteOf (const juce::String& text)
    {
        return text.toRawUTF8();
    }

    // Counts bytes, not characters, and leaves out the terminating zero: "é" gives 2.
    int byteLengthOf (const juce::String& text)
    {
        return (int) text.getNumBytesAsUTF8();
    }
}

//==============================================================================
bool XDravikMessage::xacceptsCommand (int command, XDravikTables::XValueKind kind, const char* className)
{
    // Tested apart from the range check below so that this one case gets an error line; other
    // numbers out of range are refused silently.
    if (command == XdravikCommandNone)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (className) + "::XvalidateMessageCommandType: Invalid Command!");
        return false;
    }

    // Accepted before the kind is compared, since every message class may carry it.
    if (command == XdravikCommandOk)
        return true;

    // Keeps the index inside the command table before the lookup that follows.
    if (command < 0 || command >= XDravikTables::XnumberOfCommands)
        return false;

    return XDravikTables::XgetCommandKind (command) == kind;
}

// Grows only; a buffer that is large enough stays where it is. After growth, pointers taken
// earlier from XgetOutputBuffer or getAppendPosition no longer hold, so writers ask for room first
// and take the position afterwards.
bool XDravikMessage::xensureCapacity (juce::uint64 needed)
{
    if (outputBuffer != nullptr && needed <= capacity)
        return true;

    // Rounds up to whole granules: 128 stays 128, while 129 gives (129 + 127) / 128 * 128 = 256.
    // The sum is 64-bit, so a request near the 32-bit limit does not wrap before the check below.
    const auto rounded = (needed + bufferGranule - 1) / bufferGranule * bufferGranule;

    if (rounded == 0 || rounded > 0x7fffffffu)
        return false;

    juce::HeapBlock<juce::uint8> grown ((size_t) rounded);

    if (outputBuffer != nullptr && usedLength > 0)
        std::memcpy (grown.get(), outputBuffer.get(), usedLength);

    // After the swap, grown owns the old block and frees it on return.
    outputBuffer.swapWith (grown);
    capacity = (juce::uint32) rounded;
    return true;
}

void XDravikMessage::xappend (const void* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return;

    // Checked in debug builds only; the caller must have called xensureCapacity for these bytes.
    jassert (usedLength + (juce::uint32) length <= capacity);
    std::memcpy (outputBuffer.get() + usedLength, bytes, (size_t) length);
    usedLength += (juce::uint32) length;
}

void XDravikMessage::xappendByte (juce::uint8 byte)
{
    jassert (usedLength < capacity);
    outputBuffer[usedLength++] = byte;
}

// Counts bytes that a writer has already put at getAppendPosition; a negative length adds nothing.
void XDravikMessage::appendWritten (int length) noexcept
{
    jassert (length >= 0 && usedLength + (juce::uint32) length <= capacity);
    usedLength += (juce::uint32) juce::jmax (0, length);
}

//==============================================================================
bool XDravikMessage::XinitializeMessage (int newCommand)
{
    // Comes before any field is touched, so a refused command leaves the present frame whole.
    if (! XvalidateMessageCommandType (newCommand))
        return false;

    const int wordLength = XDravikTables::XgetCommandWordLength (newCommand);

    // Without freeing first, xensureCapacity would keep a grown buffer, and the periodic rebuild
    // would not shrink it back to 128 bytes.
    outputBuffer.free();
    usedLength = 0;
    capacity = 0;

    if (! xensureCapacity (bufferGranule))
        return false;

    command = newCommand;
    messageId = 0;
    segmentCount = 0;

    xappendByte (escapeByte);
    xappend (XDravikTables::XgetCommandWord (newCommand), wordLength);
    xappendByte (blankByte);
    xappendByte (endByte);

    // -1 marks a freshly built frame whose countdown has not started.
    fastResetsLeft = -1;
    return true;
}

bool XDravikMessage::XresetMessage (int newCommand)
{
    if (newCommand != command)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDravikMessage::XresetMessage: reset a message to a different command is invalid");
        return false;
    }

    // A missing buffer also takes the slow path below, where XinitializeMessage checks the command
    // again.
    if (fastResetsLeft != 0 && outputBuffer != nullptr)
    {
        // The first reset turns -1 into 3600, the next 3600 bring it down to 0, and the one after
        // that, the 3602nd, rebuilds the frame and sets -1 again.
        fastResetsLeft = fastResetsLeft == -1 ? fastResetsBetweenRebuilds : fastResetsLeft - 1;

        // ESC, word and blank are still in place.
        usedLength = (juce::uint32) XDravikTables::XgetCommandWordLength (command) + 2;
        // Needs no capacity check: the buffer already held a CR at this place when the header was
        // built. With a 3-byte word, usedLength is 5, the CR goes to index 5 and the frame is 6
        // bytes long.
        xappendByte (endByte);
        segmentCount = 0;
        messageId = 0;
        return true;
    }

    return XinitializeMessage (newCommand);
}

// Shared by the bytes and text forms. The callable must append the value and a CR, or append
// nothing and return false. With "Get" as the word, the empty frame has 6 bytes; adding "/a" with
// the numeric value 5 drops the CR (5), adds "/a:" (8), then "5" and CR (10). A second segment
// turns the CR at index 9 into ';'.
template <typename WriteValue>
bool XDravikMessage::xaddSegment (int segmentCommand, const void* target, int targetLength, WriteValue&& writeValue)
{
    if (outputBuffer == nullptr || ! XvalidateMessageCommandType (segmentCommand))
        return false;

    if (! isWellFormedTarget (target, targetLength))
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDravikMessage::XaddSegment: Invalid target. Segment refused");
        return false;
    }

    // Room for the target and the colon only; the value writer asks for its own.
    if (! xensureCapacity ((juce::uint64) usedLength + (juce::uint64) targetLength + 1))
        return false;

    // A length, not a pointer, because the value writer may move the buffer.
    const auto usedBefore = usedLength;

    // The frame's CR becomes the separator, or goes when this is the first segment.
    if (segmentCount > 0)
        outputBuffer[usedLength - 1] = separatorByte;
    else
        --usedLength;

    xappend (target, targetLength);
    xappendByte (colonByte);

    if (! writeValue())
    {
        // Everything before the old CR is untouched, so restoring the length and that one byte
        // brings back the earlier frame, whether the CR had become ';' or the target's '/'.
        usedLength = usedBefore;
        outputBuffer[usedLength - 1] = endByte;
        return false;
    }

    ++segmentCount;
    return true;
}

bool XDravikMessage::XaddSegment (int segmentCommand, const void* target, int targetLength,
                                  const void* value, int valueLength)
{
    // The virtual call picks the value coding of the concrete class.
    return xaddSegment (segmentCommand, target, targetLength,
                        [&] { return xwriteData (value, valueLength); });
}

bool XDravikMessage::XaddSegment (int segmentCommand, const void* target, int targetLength,
                                  const juce::String& value)
{
    return xaddSegment (segmentCommand, target, targetLength, [&] { return xwriteData (value); });
}

bool XDravikMessage::XaddSegment (int segmentCommand, int targetIndex, const void* value, int valueLength)
{
    // The table's text passes the same target check as a text given by the caller.
    return XaddSegment (segmentCommand, XDravikTables::XgetTargetText (targetIndex),
                        XDravikTables::XgetTargetLength (targetIndex), value, valueLength);
}

bool XDravikMessage::XaddSegment (int segmentCommand, int targetIndex, const juce::String& value)
{
    return XaddSegment (segmentCommand, XDravikTables::XgetTargetText (targetIndex),
                        XDravikTables::XgetTargetLength (targetIndex), value);
}

bool XDravikMessage::XaddNumericSegment (int segmentCommand, int targetIndex, juce::int32 value)
{
    // Goes through the text form, so a binary message, which refuses text, returns false here and
    // keeps its frame.
    return XaddSegment (segmentCommand, targetIndex, juce::String (value));
}

bool XDravikMessage::XaddNumericSegment (int segmentCommand, const void* target, int targetLength, juce::int32 value)
{
    return XaddSegment (segmentCommand, target, targetLength, juce::String (value));
}

//==============================================================================
int XDravikMessage::XdetermineCommand (const void* data, int length)
{
    auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr || length < 2 || bytes[0] != escapeByte || bytes[length - 1] != endByte)
        return XdravikCommandNone;

    const int longest = XDravikTables::XgetLongestCommandWordLength();

    // Stops before the final CR and once the word would be longer than the longest in the table,
    // so a long frame is not scanned to its end.
    for (int p = 1; p < length - 1 && p - 1 <= longest; ++p)
    {
        if (bytes[p] != blankByte)
            continue;

        const int wordLength = p - 1;

        // Starts at 1 because index 0 stands for no command. Lengths are compared first, which
        // rules out prefix matches and keeps memcmp inside the word. A blank with no match lets
        // the outer loop try the next blank.
        for (int index = 1; index < XDravikTables::XnumberOfCommands; ++index)
            if (XDravikTables::XgetCommandWordLength (index) == wordLength
                 && std::memcmp (bytes + 1, XDravikTables::XgetCommandWord (index), (size_t) wordLength) == 0)
                return index;
    }

    return XdravikCommandNone;
}

int XDravikMessage::XdetermineTargetID (const void* text, int length, juce::uint64* targetKey)
{
    if (text == nullptr || length < 1 || length > longestTarget)
    {
        PeerFaultLog::logError ("XDravikMessage::XdetermineTargetID: Invalid Target Parsing");

        if (targetKey != nullptr)
            *targetKey = 0;

        return XtargetNotFound;
    }

    const auto key = XDravikTables::XcomputeTargetKey (text, length);

    // Stored before the lookup, so the caller gets the key of a target that is not in the table
    // too.
    if (targetKey != nullptr)
        *targetKey = key;

    return XDravikTables::XfindTargetByKey (key);
}

//==============================================================================
bool XDravikMessage::XinterpretMessageBuffer (const void* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return false;

    inputBytes = static_cast<const juce::uint8*> (bytes);
    inputLength = (juce::uint32) length;
    readPosition = 0;
    command = XdetermineCommand (bytes, length);

    if (command == XdravikCommandNone)
        return false;

    // Skips ESC, the word and the blank: a 3-byte word puts the first segment at index 5.
    readPosition = (juce::uint32) XDravikTables::XgetCommandWordLength (command) + 2;

    if (readPosition < inputLength && inputBytes[readPosition] == '<')
    {
        // An optional "<id>": skipped, its value is not used.
        for (auto p = readPosition + 1; p < inputLength; ++p)
        {
            if (inputBytes[p] == '>')
            {
                readPosition = p + 1;
                return true;
            }

            // A '/' begins a target, so a '>' found later would belong to a segment and not to the
            // ID.
            if (inputBytes[p] == '/')
                break;
        }

        PeerFaultLog::logError ("XDravikMessage::XinterpretMessageBuffer: cannot find message ID termination char");
        return false;
    }

    return true;
}

bool XDravikMessage::XinterpretNextSegment (const juce::uint8*& target, int& targetLength,
                                            const juce::uint8*& value, int& valueLength)
{
    // Cleared first, so every false return leaves null pointers and zero lengths.
    target = nullptr;
    targetLength = 0;
    value = nullptr;
    valueLength = 0;

    if (inputBytes == nullptr || readPosition >= inputLength || inputBytes[readPosition] != '/')
        return false;

    const auto start = readPosition;

    for (auto p = start + 1; p < inputLength; ++p)
    {
        const auto byte = inputBytes[p];

        if (byte == separatorByte || byte == endByte)
        {
            // No colon in this segment. Moving behind ';' lets a further call read the next
            // segment, so false does not have to mean the end; staying on CR makes further calls
            // return false.
            readPosition = byte == separatorByte ? p + 1 : p;
            return false;
        }

        if (byte == colonByte)
        {
            readPosition = p + 1;

            if (! xreadData (value, valueLength))
            {
                PeerFaultLog::logError ("XDravikMessage::XinterpretNextSegment: Found target, but cannot find data");
                return false;
            }

            // Set only once the value has been read, so a failed read does not hand out a target
            // alone.
            target = inputBytes + start;
            targetLength = (int) (p - start);

            // A string value stops behind its zero byte, which leaves the ';' still to be skipped.
            // A numeric read has already consumed its ';', and a binary read stops on the final
            // CR.
            if (readPosition < inputLength && inputBytes[readPosition] == separatorByte)
                ++readPosition;

            return true;
        }
    }

    return false;
}

//==============================================================================
namespace
{
    /** Reads a value up to the first of the terminators; the read position moves behind it. */
    void readTerminatedValue (const juce::uint8* input, juce::uint32 length, juce::uint32& position,
                              std::initializer_list<juce::uint8> terminators,
                              const juce::uint8*& value, int& valueLength)
    {
        value = nullptr;
        valueLength = 0;

        for (auto p = position; p < length; ++p)
        {
            for (auto t : terminators)
            {
                if (input[p] == t)
                {
                    // An empty value keeps null and 0, but its terminator is still consumed. For
                    // "42;" at position 8, the value starts at 8 with length 2 and the position
                    // becomes 11.
                    if (p > position)
                    {
                        value = input + position;
                        valueLength = (int) (p - position);
                    }

                    position = p + 1;
                    return;
                }
            }
        }

        // Without a terminator the remaining bytes are not returned as a value, and the position
        // at the end stops further reading.
        position = length;
    }
}

bool XDravikNumericMessage::XvalidateMessageCommandType (int commandToCheck) const
{
    return xacceptsCommand (commandToCheck, XDravikTables::XkindNumeric, "XDravikNumericMessage");
}

bool XDravikNumericMessage::xreadData (const juce::uint8*& value, int& valueLength)
{
    // Either byte ends the value, so the last segment, closed by CR, leaves the position at or
    // past the frame's end.
    readTerminatedValue (inputBytes, inputLength, readPosition, { separatorByte, endByte }, value, valueLength);
    return true;
}

bool XDravikNumericMessage::xwriteData (const void* bytes, int length)
{
    // A null pointer or negative length counts as an empty value, which is still written as
    // "target:" and CR.
    const int count = bytes != nullptr ? juce::jmax (0, length) : 0;

    if (XUtility::XholdsAnyOfBytes (bytes, count, { separatorByte, endByte }))
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDravikNumericMessage::xwriteData: Value holds a segment separator or frame end. Segment refused");
        return false;
    }

    // One byte more than the value, for the CR. Asked for after the check above, so a refused
    // value does not grow the buffer.
    if (! xensureCapacity ((juce::uint64) XgetUsedLength() + (juce::uint64) count + 1))
        return false;

    xappend (bytes, count);
    xappendByte (endByte);
    return true;
}

bool XDravikNumericMessage::xwriteData (const juce::String& text)
{
    // Uses the bytes form, so text meets the same checks.
    return xwriteData (firstByteOf (text), byteLengthOf (text));
}

//==============================================================================
bool XDravikStringMessage::XvalidateMessageCommandType (int commandToCheck) const
{
    return xacceptsCommand (commandToCheck, XDravikTables::XkindString, "XDravikStringMessage");
}

bool XDravikStringMessage::xreadData (const juce::uint8*& value, int& valueLength)
{
    // Only the zero byte ends a text, so a ';' inside it is read as part of the value.
    readTerminatedValue (inputBytes, inputLength, readPosition, { 0x00 }, value, valueLength);
    return true;
}

bool XDravikStringMessage::xwriteData (const void* bytes, int length)
{
    const int count = bytes != nullptr ? juce::jmax (0, length) : 0;

    // ';' is allowed here, unlike in numeric values: "a;b" is written with a zero behind it and
    // reads back whole. A zero inside the text would cut it short.
    if (XUtility::XholdsAnyOfBytes (bytes, count, { 0x00, endByte }))
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDravikStringMessage::xwriteData: Value holds a zero byte or frame end. Segment refused");
        return false;
    }

    // Two bytes more than the value: the closing zero and the CR.
    if (! xensureCapacity ((juce::uint64) XgetUsedLength() + (juce::uint64) count + 2))
        return false;

    xappend (bytes, count);
    xappendByte (0x00);
    xappendByte (endByte);
    return true;
}

bool XDravikStringMessage::xwriteData (const juce::String& text)
{
    return xwriteData (firstByteOf (text), byteLengthOf (text));
}
