#pragma once

#include "transport/rack/XDravikTables.h"

#include <juce_core/juce_core.h>

/**
    One rack-device frame, built for sending or read from received bytes.

    A frame is ESC (0x1B), a command word, a blank, zero or more segments
    "target:value" joined by ';', and CR (0x0D). The command fixes how values
    are written; each value kind has its class (XDravikNumericMessage,
    XDravikStringMessage, XDravikBinaryMessage), which accepts only the
    commands of its kind and "Ok".

    Building: XinitializeMessage gives the message a header for a command, each
    XaddSegment appends a segment, and the frame to send is the first
    XgetUsedLength bytes of XgetOutputBuffer. A message sent again and again is
    emptied with XresetMessage, which keeps the grown buffer (and starts again
    from 128 bytes once every 3602 resets).

    Reading: XinterpretMessageBuffer points the message at a received frame,
    which must stay alive and unchanged while XinterpretNextSegment is used.
    Targets and text values point into that frame; binary values point into
    the message's own decoded block, valid until the next read.

    A segment whose target or value would break the frame apart (a target that
    does not start with '/' or holds ':', ';' or CR; a numeric value holding
    ';' or CR; a string value holding a zero byte or CR) is refused: values
    come from users and go to devices as commands. Values are never logged.

    Thread: a message belongs to one thread at a time and has no lock. The
    class-wide lookups (XdetermineCommand, XdetermineTargetID) may be called
    from any thread. Failures return false (or the not-found index) with an
    error line; nothing is thrown.
*/
class XDravikMessage
{
public:
    /** The target index that means "no such target". */
    static constexpr int XtargetNotFound = XDravikTables::XnumberOfTargets;

    virtual ~XDravikMessage() = default;

    //==============================================================================
    /** True when this class may carry the command: "Ok" and the commands of its
        value kind. Command 0 logs "<class>::XvalidateMessageCommandType:
        Invalid Command!". */
    virtual bool XvalidateMessageCommandType (int commandToCheck) const = 0;

    //==============================================================================
    /** Starts a new frame for the command: ESC, word, blank, CR in a fresh
        128-byte buffer. False, changing nothing, when the class refuses the
        command. */
    bool XinitializeMessage (int command);

    /** Empties the frame for the next use with the same command, keeping the
        buffer. Another command is refused with an error line and the frame
        stays as it was; a message never initialised refuses every command. */
    bool XresetMessage (int command);

    /** Appends "target:value" to the frame. The target is a row of the target
        table or a text with its byte length; the value bytes with their length
        (none when null or 0), or a text as UTF-8. False, leaving the frame as
        it was, without a frame, when the class refuses the command or the
        target or value would break the frame. */
    bool XaddSegment (int command, int targetIndex, const void* value, int valueLength);
    bool XaddSegment (int command, int targetIndex, const juce::String& value);
    bool XaddSegment (int command, const void* target, int targetLength, const void* value, int valueLength);
    bool XaddSegment (int command, const void* target, int targetLength, const juce::String& value);

    /** XaddSegment with the decimal text of a 32-bit value ("-" when negative). */
    bool XaddNumericSegment (int command, int targetIndex, juce::int32 value);
    bool XaddNumericSegment (int command, const void* target, int targetLength, juce::int32 value);

    //==============================================================================
    /** Starts reading a received frame (not copied). False when there are no
        bytes, no command is recognised, or a message ID field "<…>" is not
        closed before the first '/' (logged). */
    bool XinterpretMessageBuffer (const void* bytes, int length);

    /** Reads the next segment. On success the target points at its '/' and the
        value at its bytes (null with length 0 when it has none). False at the
        end, at a segment that does not start with '/' or has no ':', and when
        the value cannot be read (logged). */
    bool XinterpretNextSegment (const juce::uint8*& target, int& targetLength,
                                const juce::uint8*& value, int& valueLength);

    //==============================================================================
    /** The command of a frame: ESC first, CR last, and the word between ESC and
        a blank equal to a command word (so "GetStr" is not read as "Get").
        0 when there is none; nothing is logged. */
    static int XdetermineCommand (const void* bytes, int length);

    /** The index of a target text (1 to 200 bytes) in the target table, or
        XtargetNotFound. Its 64-bit key is stored in targetKey when given. A
        missing or over-long text logs "XDravikMessage::XdetermineTargetID:
        Invalid Target Parsing" and gives the key 0. */
    static int XdetermineTargetID (const void* text, int length, juce::uint64* targetKey = nullptr);

    //==============================================================================
    /** The command of the frame built or read; 0 before either. */
    int XgetCommand() const noexcept { return command; }

    /** The frame being built (null before the first XinitializeMessage). */
    const juce::uint8* XgetOutputBuffer() const noexcept { return outputBuffer.get(); }

    /** The frame's length in bytes. */
    juce::uint32 XgetUsedLength() const noexcept { return usedLength; }

    /** The output buffer's size in bytes (a multiple of 128). */
    juce::uint32 XgetCapacity() const noexcept { return capacity; }

protected:
    XDravikMessage() = default;

    /** Reads the value at the read position and moves behind it. */
    virtual bool xreadData (const juce::uint8*& value, int& valueLength) = 0;

    /** Appends the value bytes and the frame end. False, appending nothing,
        when the value would break the frame. */
    virtual bool xwriteData (const void* bytes, int length) = 0;

    /** Appends the text's UTF-8 bytes as the value, and the frame end. */
    virtual bool xwriteData (const juce::String& text) = 0;

    /** The check of XvalidateMessageCommandType for a class of one kind. */
    static bool xacceptsCommand (int command, XDravikTables::XValueKind kind, const char* className);

    /** Makes room for needed bytes (rounded up to a multiple of 128), keeping
        the used bytes. False when the size cannot be held. */
    bool xensureCapacity (juce::uint64 needed);

    /** Appends bytes; the caller has made room. */
    void xappend (const void* bytes, int length);
    void xappendByte (juce::uint8 byte);

    /** Where the next byte goes, for a writer that writes in place: it makes
        room first (xensureCapacity), writes there, then calls appendWritten
        with the number of bytes it wrote. */
    juce::uint8* getAppendPosition() noexcept   { return outputBuffer.get() + usedLength; }
    void appendWritten (int length) noexcept;

    //==============================================================================
    const juce::uint8* inputBytes = nullptr;
    juce::uint32 readPosition = 0;
    juce::uint32 inputLength = 0;

private:
    template <typename WriteValue>
    bool xaddSegment (int command, const void* target, int targetLength, WriteValue&& writeValue);

    juce::HeapBlock<juce::uint8> outputBuffer;
    juce::uint32 usedLength = 0;
    juce::uint32 capacity = 0;
    size_t segmentCount = 0;
    juce::int32 command = 0;
    juce::int32 messageId = 0;
    juce::int32 fastResetsLeft = -1;

    JUCE_DECLARE_NON_COPYABLE (XDravikMessage)
};

//==============================================================================
/** Rack frames whose values are numeric texts, each ending at ';' or CR. */
class XDravikNumericMessage final : public XDravikMessage
{
public:
    XDravikNumericMessage() = default;

    bool XvalidateMessageCommandType (int commandToCheck) const override;

protected:
    bool xreadData (const juce::uint8*& value, int& valueLength) override;
    bool xwriteData (const void* bytes, int length) override;
    bool xwriteData (const juce::String& text) override;
};

//==============================================================================
/** Rack frames whose values are texts, each followed by a zero byte. */
class XDravikStringMessage final : public XDravikMessage
{
public:
    XDravikStringMessage() = default;

    bool XvalidateMessageCommandType (int commandToCheck) const override;

protected:
    bool xreadData (const juce::uint8*& value, int& valueLength) override;
    bool xwriteData (const void* bytes, int length) override;
    bool xwriteData (const juce::String& text) override;
};

//==============================================================================
/**
    Rack frames whose value is binary, coded so that it never holds CR: the
    bytes are byte-stuffed to remove every zero (each run of at most 254
    non-zero bytes behind a code byte) and every coded byte is XORed with 0x0D.
    A binary value is always the frame's last segment and runs to its final CR.

    A coded value that cannot be decoded (a block longer than the bytes left,
    or a code byte 0x0D, which the coding never writes) logs "message chopped"
    and reads as no value; the read itself succeeds.
*/
class XDravikBinaryMessage final : public XDravikMessage
{
public:
    XDravikBinaryMessage() = default;

    bool XvalidateMessageCommandType (int commandToCheck) const override;

protected:
    bool xreadData (const juce::uint8*& value, int& valueLength) override;
    bool xwriteData (const void* bytes, int length) override;

    /** Refused: logs "XDravikBinaryMessage::xwriteData: Binary message does not
        support string data" and returns false. */
    bool xwriteData (const juce::String& text) override;

private:
    /** Codes raw bytes into out, which has room for length + length / 254 + 1
        bytes; returns the coded length. */
    static int xencodeBuffer (const juce::uint8* raw, int length, juce::uint8* out);

    /** Decodes coded bytes into the raw block. False, with no decoded bytes,
        when the bytes are chopped. */
    bool xdecodeBuffer (const juce::uint8* coded, int length);

    juce::MemoryBlock rawBlock;
    int decodedLength = 0;
};
