#pragma once

#include "model/ThirdPartyCommandBytes.h"
#include "model/XDSPParameterID.h"

#include <atomic>
#include <optional>

/**
    A parameter of another maker's device reached by raw command strings over
    TCP or UDP: the device's IP text and port, the transport, three command
    texts (write, read and the expected read result) with the window where the
    value sits in each, the framing (an optional start byte, CR, LF, both or a
    custom end byte), the checksum rule and the control range.

    The request bytes are kept in step with the texts: every setter that
    touches them regenerates them, and so does loading. The end byte labelled
    LF is 0x0F, as the devices expect, not 0x0A.

    Keys: the device key holds the IPv4 value ORed with 0x00FF0000 in its high
    word and the port in its low word; the unique key is folded from the MD5
    digest of the read request bytes (the write request bytes when there is no
    read request), the key hash from the digest of the read request bytes.
    They are stored when computed; the cached getters compute them once,
    XgetUniqueKey and XgetPackedAddress anew.

    Saved as a THIRD_PARTY_CONTROL element carrying attributes only; texts are
    entity-encoded.

    Owned by its holder (a panel control, a third-party entry, a proxy, a
    screen's edited copy) and used by one thread at a time, the holder's. The
    one exception is the connection test: its status and the bytes it sent
    and received may be set by the test thread while the screen reads them,
    so they sit behind their own lock and are handed out as copies.

    Loading never fails (a command that cannot be converted is logged); the
    request builders and reply readers answer false; refused setters answer
    false and change nothing. Replies are bytes from other makers' devices:
    the reply readers take any bytes without reading outside them.
*/
class XDSP3rdPartyParameterID : public XDSPParameterID
{
public:
    enum ChecksumType
    {
        checksumNone            = 0,
        checksumIncludingStart  = 1,
        checksumExcludingStart  = 2,
        checksumPrintable       = 3     ///< one character: byte sum modulo 96, plus 32
    };

    enum StringFormat
    {
        stringASCII             = 0,
        stringHexBlanks         = 1,
        stringHexCommas         = 2,
        stringDecimalBlanks     = 3,
        stringDecimalCommas     = 4
    };

    enum ValueFormat
    {
        valueNone               = 0,
        valueDecimalText        = 1,
        valueInt32              = 2,
        valueUInt16             = 3,
        valueInt8               = 4,
        valueBase96             = 5     ///< printable base-96 digits, three bytes
    };

    enum StartType
    {
        startNone               = 0,
        startCustom             = 1
    };

    enum EndType
    {
        endNone                 = 0,
        endCR                   = 1,
        endLF                   = 2,
        endCRLF                 = 3,
        endCustom               = 4
    };

    /** The connection test's progress. */
    enum TestStatus
    {
        testIdle                = 0,
        testRunning             = 1,
        testConnectionOK        = 2,
        testFailed              = 3
    };

    static constexpr juce::uint8 crByte = 0x0d;
    static constexpr juce::uint8 lfByte = 0x0f;

    /** Empty texts, port 0, TCP kept, periodic read and writing on, reading
        off, no checksum, string and value format 0, no framing, range 0..1
        without decimals, every window and the checksum field unset (-1). */
    XDSP3rdPartyParameterID();
    ~XDSP3rdPartyParameterID() override;

    //==============================================================================
    /** Reads every attribute (absent: VALUE_FORMAT 1, DSP_MAX 1, flags off but
        PERIODIC_READ on, the rest 0); the checksum field only with a checksum,
        the custom bytes only for their types, the write and read texts and
        windows only when writing or reading is on. Then regenerates the
        request bytes, logging when that fails. Always true. */
    bool XloadDSPParamXMLAttribute (const juce::XmlElement& element) override;

    /** The whole element: a line feed, the start tag with every attribute, a
        line feed and the end tag. */
    bool XsaveXML (juce::OutputStream& stream) const override;

    /** IP, PORT, TRANSPORT; the rest when they differ from their defaults and,
        for the custom bytes and the commands, when their type or direction is
        in use. */
    bool XsaveDSPParamXMLAttribute (juce::OutputStream& stream) const override;

    //==============================================================================
    /** Another third-party identifier whose unique key, computed from its
        current request bytes, equals this one's. */
    bool XisEqual (const XDSPParameterID& other) const override;

    /** Another third-party identifier with the same IP text (case counts). */
    bool XisSameDevice (const XDSPParameterID& other) const override;

    /** Copies the description and, from a third-party identifier, every
        setting, text, request block and token list, the device key and the
        key hash; not the stored unique key nor the test status and bytes. */
    void XcopyFrom (const XDSPParameterID& other) override;

    /** The stored device key; 0 until a key is computed. */
    juce::uint64 XgetDeviceID() const override;

    juce::int64 XgetCachedUniqueKey() override;
    juce::int64 XgetUniqueKey() override;

    /** The key hash (the packed-address slot of the device identifiers). */
    juce::int32 XgetCachedPackedAddress() override;
    juce::int32 XgetPackedAddress() override;

    //==============================================================================
    /** Converts a command text into message bytes by the string format, then
        frames them (start byte, bytes, end bytes) and applies the checksum.
        An empty text gives no bytes. Fails for a text of more than 1024 UTF-8
        bytes, a token outside 0..255, an unknown string format (message and
        tokens empty then) or a checksum that does not fit (the framed bytes
        kept). With withTokens, the token text of each body byte goes into
        tokens. */
    bool XparseCommandString (const juce::String& text, juce::MemoryBlock& message,
                              juce::StringArray& tokens, bool withTokens) const;

    /** Takes the framing bytes from the start and end types, then converts
        the write command, the read command and the read-result text, in that
        order. False when any conversion fails. */
    bool XregenerateDataBuffers();

    /** The write request for a value: the write bytes, the value put into the
        write window when there is a value format and the window (with the end
        bytes after it) lies within them, then the checksum. False when the
        value does not fit its window or the checksum cannot be written. */
    bool XgetWriteRequest (juce::MemoryBlock& request, int value) const;

    /** The write request of a test send: the value entered in the write
        command's value window, put into the window as XgetWriteRequest puts a
        value (so the device sees what an operated control sends for it), and
        the checksum. Without a value format or a window inside the bytes, the
        write bytes as entered with their checksum. False without write bytes. */
    bool XgetTestWriteRequest (juce::MemoryBlock& request) const;

    /** The read request: the read bytes with their checksum. */
    bool XgetReadRequest (juce::MemoryBlock& request) const;

    /** What frames a reply: false (and nothing) without a read command;
        otherwise the read bytes, whether an end type is set and the end byte
        in use (for CR+LF the LF byte). */
    bool XgetReadCommand (juce::MemoryBlock& readBytes, bool& hasEnd, juce::uint8& endByte) const;

    /** Reads the value out of a reply: false for an empty reply, a wrong
        checksum, a reply longer than the expected read result or differing
        from it outside the checksum and value bytes, a value window that is
        unset or outside the reply, or value format 0 (value 0 then). Decimal
        text windows are cut at the end bytes. */
    bool XparseReplyValue (const juce::MemoryBlock& reply, int& value) const;

    /** The checksum check of a reply (type 0 passes; an empty reply fails). */
    bool XverifyReplyChecksum (const juce::uint8* reply, size_t size) const;

    /** A reply of 1 up to the expected read result's length that equals it
        byte for byte, except in the checksum field and, with a value format,
        the read-result window. */
    bool XmatchReplyTemplate (const juce::uint8* reply, size_t size) const;

    /** The value of a window's bytes by the value format and decimals (see
        ThirdPartyCommandBytes::decodeValue). */
    bool XdecodeReplyValue (const juce::uint8* bytes, int length, int& value) const;

    /** Puts a value into a window by a value format and the decimals (see
        ThirdPartyCommandBytes::encodeValue). */
    bool XencodeWriteValue (int valueFormat, juce::uint8* window, int length, int value) const;

    //==============================================================================
    /** An entered number as the control value: with value format 1 and 1..4
        decimals times 10^decimals, rounded half up; saturating at the int
        range, NaN giving 0. */
    int XscaleEnteredValue (double number) const;

    /** A control value as the user reads it: with value format 1 and 1..4
        decimals, divided by 10^decimals with that many digits after the point;
        otherwise the integer. */
    juce::String XgetValueText (int value) const;

    /** Editing limits of the write window, the read-result window and the
        checksum field: first and last start, shortest and longest length.
        False without bytes (the checksum: without any), with value format 0,
        or with a checksum type other than 1 and 2. */
    bool XgetWriteValueRange (int& minStart, int& maxStart, int& minLength, int& maxLength) const;
    bool XgetReadResultValueRange (int& minStart, int& maxStart, int& minLength, int& maxLength) const;
    bool XgetCheckSumRange (int& minStart, int& maxStart, int& minLength, int& maxLength) const;

    /** The command texts split as the string format splits them (one token per
        character for format 0), built on first use after a change. */
    const juce::StringArray& XgetWriteTokens();
    const juce::StringArray& XgetReadTokens();
    const juce::StringArray& XgetReadResultTokens();

    //==============================================================================
    // Setters: each answers whether the value was accepted and sets changed
    // (never clears it) when the value differs.

    /** Type 3, or any type while the checksum length is unset, sets the length
        to 1; regenerates. Always true. */
    bool XsetCheckSumType (int type, bool& changed);

    /** Store and regenerate; always true. */
    bool XsetCheckSumStart (int start, bool& changed);
    bool XsetCheckSumLength (int length, bool& changed);
    bool XsetStartType (int type, bool& changed);
    bool XsetStartByte (juce::uint8 byte, bool& changed);
    bool XsetEndType (int type, bool& changed);
    bool XsetEndByte (juce::uint8 byte, bool& changed);
    bool XsetReadEnable (bool shouldRead, bool& changed);
    bool setWriteEnabled (bool shouldWrite, bool& changed);

    /** Regenerates, resets a write or read-result window that no longer fits
        its bytes to unset, and recomputes the unique key and key hash. Always
        true. */
    bool XsetStringFormat (int format, bool& changed);

    /** Formats 2..5 set both window lengths to 4, 2, 1 and 3; other formats
        set an unset length to 4; regenerates. Always true. */
    bool XsetValueFormat (int format, bool& changed);

    /** A changed text is stored and converted; a window that no longer fits
        its bytes becomes unset. False when the text cannot be converted (it
        stays stored). The read command also recomputes the unique key and key
        hash. */
    bool XsetWriteCommand (const juce::String& text, bool& changed);
    bool XsetReadCommand (const juce::String& text, bool& changed);
    bool XsetReadResultCommand (const juce::String& text, bool& changed);

    /** Refused when the window would end past its bytes. */
    bool XsetWriteValueStart (int start, bool& changed);
    bool XsetWriteValueLength (int length, bool& changed);
    bool XsetReadResultValueStart (int start, bool& changed);
    bool XsetReadResultValueLength (int length, bool& changed);

    /** Refused above 4 decimals, a minimum above the maximum, a maximum below
        the minimum. */
    bool XsetDecimalCount (int count, bool& changed);
    bool XsetControlMin (int minimum, bool& changed);
    bool XsetControlMax (int maximum, bool& changed);

    /** Plain stores; always true. */
    bool setIP (const juce::String& text, bool& changed);
    bool setPort (int port, bool& changed);
    bool setTransport (int transport, bool& changed);
    bool setKeepsTcpConnection (bool shouldKeep, bool& changed);
    bool setPeriodicRead (bool shouldRead, bool& changed);
    bool setUnit (const juce::String& text, bool& changed);

    //==============================================================================
    const juce::String& getIP() const noexcept                  { return ipText; }
    int getPort() const noexcept                                { return port; }
    int getTransport() const noexcept                           { return transport; }
    bool keepsTcpConnection() const noexcept                    { return keepTcpConnection; }
    bool isPeriodicRead() const noexcept                        { return periodicRead; }
    bool isWriteEnabled() const noexcept                        { return writeEnabled; }
    bool isReadEnabled() const noexcept                         { return readEnabled; }
    int getCheckSumType() const noexcept                        { return checksumType; }
    int getStringFormat() const noexcept                        { return stringFormat; }
    int getValueFormat() const noexcept                         { return valueFormat; }
    int getStartType() const noexcept                           { return startType; }
    int getEndType() const noexcept                             { return endType; }
    int getControlMax() const noexcept                          { return maximum; }
    int getControlMin() const noexcept                          { return minimum; }
    int getDecimalCount() const noexcept                        { return decimals; }
    const juce::String& getUnit() const noexcept                { return unit; }
    juce::uint8 getStartByteInUse() const noexcept              { return startByteInUse; }
    juce::uint8 getEndByteInUse() const noexcept                { return endByteInUse; }
    juce::uint8 getStartByte() const noexcept                   { return customStartByte; }
    juce::uint8 getEndByte() const noexcept                     { return customEndByte; }
    int getStartLength() const noexcept                         { return startLength; }
    int getEndLength() const noexcept                           { return endLength; }
    int getCheckSumStart() const noexcept                       { return checksumStart; }
    int getCheckSumLength() const noexcept                      { return checksumLength; }
    int getWriteValueStart() const noexcept                     { return writeValueStart; }
    int getWriteValueLength() const noexcept                    { return writeValueLength; }
    int getReadResultValueStart() const noexcept                { return readResultValueStart; }
    int getReadResultValueLength() const noexcept               { return readResultValueLength; }
    const juce::String& getWriteCommand() const noexcept        { return writeText; }
    const juce::String& getReadCommand() const noexcept         { return readText; }
    const juce::String& getReadResultCommand() const noexcept   { return readResultText; }
    const juce::MemoryBlock& getWriteBytes() const noexcept     { return writeBytes; }
    const juce::MemoryBlock& getReadBytes() const noexcept      { return readBytes; }
    const juce::MemoryBlock& getReadResultBytes() const noexcept { return readResultBytes; }

    //==============================================================================
    // The connection test; any thread.
    int getTestStatus() const noexcept                          { return testStatus.load(); }
    void setTestStatus (int status) noexcept                    { testStatus.store (status); }
    juce::MemoryBlock getTestSentBytes() const;
    juce::MemoryBlock getTestReceivedBytes() const;
    void setTestSentBytes (const juce::MemoryBlock& bytes);
    void setTestReceivedBytes (const juce::MemoryBlock& bytes);
    void clearTestBytes();

private:
    const XDSP3rdPartyParameterID* asThirdParty (const XDSPParameterID& other) const noexcept;
    ThirdPartyCommandBytes::Frame getFrame() const noexcept;
    void xupdateFraming() noexcept;
    bool xapplyChecksum (juce::MemoryBlock& bytes) const;
    bool readEnteredWriteValue (int& value) const;
    bool regenerate (const juce::String& text, juce::MemoryBlock& bytes);
    void resetWindowsThatNoLongerFit();
    void recomputeKeys();
    void rebuildTokens();
    bool valueRange (const juce::MemoryBlock& bytes, int start, int length,
                     int& minStart, int& maxStart, int& minLength, int& maxLength) const;
    juce::uint64 computeDeviceKey() const;
    juce::int64 computeUniqueKey() const;

    juce::String ipText;
    int port = 0;
    int transport = 0;
    bool keepTcpConnection = true;
    bool periodicRead = true;
    std::optional<juce::int32> keyHash;
    juce::uint64 deviceKey = 0;
    bool writeEnabled = true;
    bool readEnabled = false;
    int checksumType = checksumNone;
    int stringFormat = stringASCII;
    int valueFormat = valueNone;
    int startType = startNone;
    int endType = endNone;
    int maximum = 1;
    int minimum = 0;
    int decimals = 0;
    juce::String unit;
    juce::uint8 startByteInUse = 0;
    juce::uint8 endByteInUse = 0;
    juce::uint8 customStartByte = 0;
    juce::uint8 customEndByte = 0;
    int startLength = 0;
    int endLength = 0;
    int checksumStart = -1;
    int checksumLength = -1;
    int writeValueStart = -1;
    int writeValueLength = -1;
    int readResultValueStart = -1;
    int readResultValueLength = -1;
    juce::String writeText;
    juce::String readText;
    juce::String readResultText;
    juce::MemoryBlock writeBytes;
    juce::MemoryBlock readBytes;
    juce::MemoryBlock readResultBytes;
    juce::StringArray writeTokens;
    juce::StringArray readTokens;
    juce::StringArray readResultTokens;
    bool tokensStale = true;

    std::atomic<int> testStatus { testIdle };
    juce::CriticalSection testLock;
    juce::MemoryBlock testSentBytes;
    juce::MemoryBlock testReceivedBytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSP3rdPartyParameterID)
};
