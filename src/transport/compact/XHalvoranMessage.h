#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <limits>
#include <memory>

class XDeviceID;

/** Offsets of the compact-device frame and the big-endian number helpers its
    classes share. */
namespace HalvoranFrame
{
    constexpr juce::uint8 startByte = 0x04;
    constexpr juce::uint8 endByte = 0x05;

    constexpr int lengthOffset = 1;
    constexpr int checksumOffset = 3;
    constexpr int portTypeOffset = 4;
    constexpr int sourceIDOffset = 5;
    constexpr int destinationIDOffset = 11;
    constexpr int payloadTypeOffset = 17;
    constexpr int resultOffset = 18;
    constexpr int payloadOffset = 19;
    constexpr int extendedLengthOffset = 21;

    constexpr int idSize = 6;
    constexpr int headerLength = 18;     // L of a frame without payload
    constexpr int framingBytes = 2;      // the start and end bytes that L leaves out

    /** The length field value that marks the extended form. */
    constexpr juce::uint16 extendedLengthMark = 0xFFFF;

    constexpr juce::uint8 portTypeTCP = 1;
    constexpr juce::uint8 portTypeUDP = 2;

    constexpr juce::uint8 payloadTypeDSP = 0;
    constexpr juce::uint8 payloadTypeCPU = 1;
    constexpr juce::uint8 payloadTypeDSPMulti = 2;
    constexpr juce::uint8 payloadTypePCData = 3;

    /** What XgetPayloadType answers for bytes too short to hold one. */
    constexpr juce::uint8 payloadTypeUnknown = 99;

    inline juce::uint16 readUInt16 (const juce::uint8* bytes) noexcept
    {
        return (juce::uint16) ((bytes[0] << 8) | bytes[1]);
    }

    inline juce::uint32 readUInt32 (const juce::uint8* bytes) noexcept
    {
        return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16)
             | ((juce::uint32) bytes[2] << 8) | (juce::uint32) bytes[3];
    }

    inline void writeUInt16 (juce::uint8* bytes, juce::uint16 value) noexcept
    {
        bytes[0] = (juce::uint8) (value >> 8);
        bytes[1] = (juce::uint8) value;
    }

    /** The whole length of the frame whose first count bytes are given (L + 2,
        the extended form by its 32-bit length), or 0 while too few bytes have
        come to tell. Bytes that do not start a frame are all there is to it:
        their count. A length beyond what an int holds is given as INT_MAX. */
    inline int frameLengthOf (const juce::uint8* bytes, int count) noexcept
    {
        if (bytes == nullptr || count < 1)
            return 0;

        if (bytes[0] != startByte)
            return count;

        if (count < lengthOffset + 2)
            return 0;

        juce::uint64 length = readUInt16 (bytes + lengthOffset);

        if (length == extendedLengthMark)
        {
            if (count < extendedLengthOffset + 4)
                return 0;

            length = readUInt32 (bytes + extendedLengthOffset);
        }

        return (int) juce::jmin ((juce::uint64) std::numeric_limits<int>::max(), length + framingBytes);
    }

    inline void writeUInt32 (juce::uint8* bytes, juce::uint32 value) noexcept
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = (juce::uint8) (value >> (8 * (3 - i)));
    }
}

//==============================================================================
/**
    The typed view of the payload inside a compact-device frame.

    A payload holds no bytes of its own: XinitializePayload points its views
    into the message's buffer, at the running position, and moves the position
    past its fixed part. A payload whose fixed part does not fit in the buffer
    behind that position sets no views, and its operations then do nothing, so
    a short received frame is never read past its end.

    Owner: the message that created it. Thread: the message's.
*/
class XHalvoranPayload
{
public:
    XHalvoranPayload() = default;
    virtual ~XHalvoranPayload() = default;

    /** Points the views at buffer + position and advances position by the
        fixed size; with a null buffer, or when the fixed part does not fit,
        clears the views and leaves position alone. The root has no views and
        does nothing. */
    virtual void XinitializePayload (juce::uint8* buffer, int bufferSize, juce::uint16& position);

    /** Payload bytes this message carries now. */
    virtual juce::uint16 XgetPayloadLength() const        { return 0; }

    /** The most payload bytes this message can carry. */
    virtual juce::uint16 XgetPayloadBufferSize() const    { return 0; }

    /** The payload length the extended form uses. */
    virtual juce::uint32 XgetExtendedPayloadLength() const { return 0; }

private:
    JUCE_DECLARE_NON_COPYABLE (XHalvoranPayload)
};

//==============================================================================
/**
    One compact-device frame in one byte buffer: start byte 0x04, 16-bit length
    L (the frame is L + 2 bytes), checksum, port type, source and destination
    MAC, payload type, result, payload, end byte 0x05. All numbers are
    big-endian. The extended form, for large PC-data transfers, puts FF FF in
    the length field and the real L as a 32-bit number at bytes 21-24.

    Building: XinitializeMessage with no buffer allocates a zeroed buffer of
    the kind's largest size (the extended form needs a caller buffer); the
    payload's operations write the fields; XsetDeviceIDs, XsetPortType and
    last XupdateMessageLengthAndCRC finish the frame; XgetSendBuffer gives the
    bytes to send.

    Reading: XinitializeMessage with the received bytes binds the message to
    them (borrowed: they must outlive its use). Binding rewrites bytes 17 and
    18, so the class-wide readers (XgetPayloadType, XgetResultCode) read the
    raw bytes first. Every reader of a bound frame stays inside the bound
    buffer: a length field that runs past it is refused, whatever it claims.

    The own device identity (the PC's system device), whose MAC becomes the
    source ID of every frame, is registered class-wide by the compact-device
    service before its servers run and only read afterwards.

    Ownership: the message owns its payload and, when it allocated it, its
    buffer. Thread: a message belongs to the one thread that builds or reads it
    and has no lock; the class-wide readers may be called from any thread.
    Failures log an error line and return 0, false or the stated failure
    value; nothing throws. Payload bytes are never logged: some carry
    passwords.
*/
class XHalvoranMessage
{
public:
    XHalvoranMessage() = default;
    virtual ~XHalvoranMessage();

    //==============================================================================
    /** Frees an owned buffer, then takes the given buffer (borrowed, nothing in
        it cleared) or, with none, allocates XgetMessageBufferSize zeroed bytes;
        sets the views, writes 0 into the result byte and lets the payload take
        its views from position 19. A kind whose buffer size is 0xFFFF or more
        (the extended form) cannot allocate: that logs and leaves the message
        without buffer. A given buffer too short for the header views (19
        bytes, up to the result byte) is refused the same way; one that holds
        them binds, and the finalisers say when the frame does not fit it.
        Returns true when the message has a buffer.
        Subclasses then write their payload type. */
    virtual bool XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize);

    /** L of the frame as built now: the payload length + 18. */
    virtual juce::uint16 XgetMessageLength() const;

    /** The buffer a message of this kind needs: the payload buffer size + 20. */
    virtual juce::uint16 XgetMessageBufferSize() const;

    /** L of the extended form: the extended payload length + 18. */
    virtual juce::uint32 XgetExtendedMessageLength() const;

    //==============================================================================
    /** Writes L, the start and end bytes and the checksum; returns L, or 0
        (logged, nothing written) without buffer or when the frame would not fit
        in it. Call it last: the checksum covers every byte written before. */
    juce::uint16 XupdateMessageLengthAndCRC();

    /** The same for the extended form: FF FF, the 32-bit L at bytes 21-24, the
        start and end bytes and the extended checksum. */
    juce::uint32 XupdateExtendedMessageLengthAndCRC();

    /** True when byte 3 holds the normal-form checksum of the frame. False,
        logged, on a mismatch (both values in decimal), without buffer, or when
        the length field runs past the buffer. */
    bool XvalidateMessageCRC() const;

    /** Gives the message an owned zeroed buffer of exactly
        XgetMessageLength + 2 bytes, with fresh views, unless its buffer has
        that size already. Values held before are gone. Refused (logged) for
        the extended form. */
    void XregenerateMessageBufferFromMessageLength();

    //==============================================================================
    /** The normal-form checksum: bytes 1 to L added modulo 256, byte 3 left
        out. 0 without buffer or when L + 2 bytes do not fit in it. */
    juce::uint8 XcomputeChecksum() const;

    /** The same with L taken from bytes 21-24. */
    juce::uint8 XcomputeExtendedChecksum() const;

    //==============================================================================
    /** Destination ID from six bytes (zeros for null); source ID from the own
        identity's MAC (zeros when none is registered). */
    void XsetDeviceIDs (const juce::uint8* destination);

    /** Port type: HalvoranFrame::portTypeTCP before a TCP send, portTypeUDP
        before a UDP send. */
    void XsetPortType (juce::uint8 value);
    void XsetResultCode (juce::uint8 value);

    /** The length field of the buffer; 0 without buffer. */
    juce::uint16 XreadMessageLength() const;

    /** The 32-bit length at bytes 21-24; 0 without buffer. */
    juce::uint32 XreadExtendedMessageLength() const;

    /** The bytes to send: count is the length field + 2, at most the buffer
        size (0 without buffer). An extended frame is sent as its 32-bit length
        + 2 bytes of XgetMessageBuffer instead. */
    juce::uint8* XgetSendBuffer (int& count) const;

    /** The buffer and its size (null and 0 without buffer). */
    juce::uint8* XgetMessageBuffer (int& size) const;

    /** Bytes 5-10 of the buffer; null without buffer. */
    const juce::uint8* XgetSourceIDView() const noexcept   { return sourceIDView; }

    //==============================================================================
    /** Registers the own device identity (not owned; null unregisters). Its
        MAC bytes must not change while messages are built or read. */
    static void XsetOwnDeviceID (const XDeviceID* identity);
    static const XDeviceID* XgetOwnDeviceID();

    /** True when the received bytes' source ID (bytes 5-10) is the own
        identity's MAC. False when none is registered or when fewer than 11
        bytes were received. */
    static bool XisOwnMessage (const juce::uint8* bytes, int length);

    /** Byte 17 of received bytes, or 99 (logged) when fewer than 18 bytes. */
    static juce::uint8 XgetPayloadType (const juce::uint8* bytes, int length);

    /** Byte 18 when the frame's length field is greater than 17, else 0
        (logged). */
    static juce::uint8 XgetResultCode (const juce::uint8* bytes, int length);

    /** The source ID as a 48-bit number, first byte most significant, when
        the frame's length field is greater than 10, else 0 (logged). */
    static juce::uint64 XgetDeviceID (const juce::uint8* bytes, int length);

protected:
    /** Writes the payload type into byte 17 when the message has a buffer. */
    void writePayloadType (juce::uint8 type) noexcept;

    /** The payload as the given class; null when it is missing or of another. */
    template <typename PayloadClass>
    PayloadClass* payloadAs() const noexcept   { return dynamic_cast<PayloadClass*> (payload.get()); }

    /** Points every payload of the message at the frame from position on; a
        null frame clears their views. A kind with further payloads binds
        them after the main one. */
    virtual void bindPayloads (juce::uint8* frame, int size, juce::uint16& position);

    /** Bytes in the buffer (0 without). */
    int getBufferSize() const noexcept         { return bufferSize; }

    std::unique_ptr<XHalvoranPayload> payload;

private:
    void releaseBuffer();
    void allocateBuffer (int size);
    void bindViews();
    void unbindPayloads();
    juce::uint8 checksumOver (juce::uint32 length) const;
    bool fitsInBuffer (juce::uint64 length) const noexcept;

    juce::HeapBlock<juce::uint8> ownedBuffer;
    juce::uint8* buffer = nullptr;
    int bufferSize = 0;

    juce::uint8* payloadTypeView = nullptr;
    juce::uint8* lengthView = nullptr;
    juce::uint8* extendedLengthView = nullptr;
    juce::uint8* checksumView = nullptr;
    juce::uint8* portTypeView = nullptr;
    juce::uint8* sourceIDView = nullptr;
    juce::uint8* destinationIDView = nullptr;
    juce::uint8* resultView = nullptr;

    static std::atomic<const XDeviceID*> ownDeviceID;

    JUCE_DECLARE_NON_COPYABLE (XHalvoranMessage)
};
