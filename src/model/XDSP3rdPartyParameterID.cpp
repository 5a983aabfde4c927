/*
 * Keeps a write command, a read command and an expected reply for a device, both as entered texts
 * and as the message bytes made from them. The texts and settings are the source: framing is
 * derived first, then each text is converted, wrapped in start and end bytes and given its
 * checksum. Requests are copies of these bytes with a value encoded into a window; replies must
 * pass checksum and template before their value is decoded. Window positions count from 1, and -1
 * means unset. Token lists are rebuilt on demand, and the test bytes have a lock of their own.
 */
#include "model/XDSP3rdPartyParameterID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XByteBlocks.h"
#include "foundation/XChecksums.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

#include <cmath>
#include <limits>

namespace
{
    namespace Attributes = XObjectXMLNames::Attributes;
    namespace Elements = XObjectXMLNames::Elements;
    namespace Framing = XObjectXMLNames::Framing;
    namespace Values = XObjectXMLNames::Values;
    namespace Bytes = ThirdPartyCommandBytes;

    // The default applies only when the attribute is absent; one that is present but holds no
    // number gets whatever XreadLeadingInteger makes of it.
    int readNumber (const juce::XmlElement& element, const XObjectXMLKey& key, int whenAbsent)
    {
        return element.hasAttribute (key.name) ? XUtility::XreadLeadingInteger (element.getStringAttribute (key.name))
                                               : whenAbsent;
    }

    // Anything but the exact true text, including an absent attribute, reads as false.
    bool readFlag (const juce::XmlElement& element, const XObjectXMLKey& key)
    {
        return element.getStringAttribute (key.name) == Values::trueText;
    }

    // The attribute writers of one start tag: each answers false once the stream refuses.
    struct AttributeWriter
    {
        juce::OutputStream& stream;
        // Once false it stays false: the && in each writer then skips the write, so a chain of
        // calls can run to its end and the result be checked once.
        bool ok = true;

        AttributeWriter& number (const XObjectXMLKey& key, int value)
        {
            ok = ok && XObjectXML::XwriteAttribute (stream, key, value);
            return *this;
        }

        // Entered text goes through the encoding writer, while flag values are fixed constants and
        // are written as they are.
        AttributeWriter& text (const XObjectXMLKey& key, const juce::String& value)
        {
            ok = ok && XObjectXML::writeEncodedAttribute (stream, key, value);
            return *this;
        }

        AttributeWriter& flag (const XObjectXMLKey& key, const char* value)
        {
            ok = ok && XObjectXML::XwriteAttribute (stream, key, value);
            return *this;
        }
    };

    // The result is constantly true, so a setter can write "check && store (...)" and answer false
    // only for a refused value. changed is set on a real difference and never cleared, so one flag
    // can gather the outcome of several setters.
    template <typename Value>
    bool store (Value& field, const Value& value, bool& changed)
    {
        if (field != value)
        {
            field = value;
            changed = true;
        }

        return true;
    }

    // Number of bytes a value takes in a binary format. 0 means the format has no fixed length,
    // which callers use to tell decimal text and valueNone apart from the rest.
    int fixedValueLength (int valueFormat) noexcept
    {
        switch (valueFormat)
        {
            case XDSP3rdPartyParameterID::valueInt32:   return 4;
            case XDSP3rdPartyParameterID::valueUInt16:  return 2;
            case XDSP3rdPartyParameterID::valueInt8:    return 1;
            case XDSP3rdPartyParameterID::valueBase96:  return 3;
            default:                                    return 0;
        }
    }

    // Positions are worked out in 64 bits and brought back here, so extreme settings end at the
    // int limits instead of wrapping round.
    int clampToInt (juce::int64 value) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }
}

//==============================================================================
XDSP3rdPartyParameterID::XDSP3rdPartyParameterID() = default;
XDSP3rdPartyParameterID::~XDSP3rdPartyParameterID() = default;

// Null when the other object is of another class, which the comparisons treat as not equal.
const XDSP3rdPartyParameterID* XDSP3rdPartyParameterID::asThirdParty (const XDSPParameterID& other) const noexcept
{
    return dynamic_cast<const XDSP3rdPartyParameterID*> (&other);
}

//==============================================================================
bool XDSP3rdPartyParameterID::XloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    XDSPParameterID::XloadDSPParamXMLAttribute (element);

    ipText = element.getStringAttribute (Attributes::ip.name);
    unit = element.getStringAttribute (Attributes::dspUnit.name);
    port = readNumber (element, Attributes::port, 0);
    transport = readNumber (element, Attributes::transport, 0);
    checksumType = readNumber (element, Attributes::checkSum, checksumNone);
    stringFormat = readNumber (element, Attributes::stringFormat, stringASCII);
    valueFormat = readNumber (element, Attributes::valueFormat, valueDecimalText);
    // The defaults for the range, decimals, start type and end type are the values
    // XsaveDSPParamXMLAttribute leaves out, so both places must change together.
    maximum = readNumber (element, Attributes::dspMax, 1);
    minimum = readNumber (element, Attributes::dspMin, 0);
    decimals = readNumber (element, Attributes::dspDecimal, 0);
    startType = readNumber (element, Attributes::startType, startNone);
    endType = readNumber (element, Attributes::endType, endNone);
    keepTcpConnection = readFlag (element, Attributes::tcpKeep);
    writeEnabled = readFlag (element, Attributes::writeEnable);
    readEnabled = readFlag (element, Attributes::readEnable);
    // On unless the attribute holds exactly the false text, the reverse of the flags above; saving
    // therefore writes it only when it is off.
    periodicRead = element.getStringAttribute (Attributes::periodicRead.name) != Values::falseText;

    // Settings that depend on another are read only when that one is in use; otherwise the fields
    // keep what they held before.
    if (checksumType != checksumNone)
    {
        checksumStart = readNumber (element, Attributes::checkSumStart, -1);
        checksumLength = readNumber (element, Attributes::checkSumLength, -1);
    }

    // Only the low 8 bits are kept: 269 & 0xff gives 13.
    if (startType == startCustom)
        customStartByte = (juce::uint8) (readNumber (element, Attributes::startRaw, 0) & 0xff);

    if (endType == endCustom)
        customEndByte = (juce::uint8) (readNumber (element, Attributes::endRaw, 0) & 0xff);

    if (writeEnabled)
    {
        writeText = element.getStringAttribute (Attributes::writeRaw.name);
        writeValueStart = readNumber (element, Attributes::writeValueStart, -1);
        writeValueLength = readNumber (element, Attributes::writeValueLength, -1);
    }

    if (readEnabled)
    {
        readText = element.getStringAttribute (Attributes::readRaw.name);
        readResultText = element.getStringAttribute (Attributes::readResultRaw.name);
        readResultValueStart = readNumber (element, Attributes::readResultValueStart, -1);
        readResultValueLength = readNumber (element, Attributes::readResultValueLength, -1);
    }

    // Comes last because the conversion needs the string format, framing, checksum settings and
    // texts together. A text that can't be converted is logged, but loading still succeeds and the
    // text stays available for editing.
    if (! XregenerateDataBuffers())
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDSP3rdPartyParameterID::XloadDSPParamXMLAttribute: Error re-generating data buffer");

    return true;
}

bool XDSP3rdPartyParameterID::XsaveXML (juce::OutputStream& stream) const
{
    // Each step runs only if the stream accepted the one before, so nothing more is written after
    // a failure.
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::thirdPartyControl)
        && XDSPParameterID::XsaveXML (stream)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::thirdPartyControl, Framing::endTagEnd);
}

bool XDSP3rdPartyParameterID::XsaveDSPParamXMLAttribute (juce::OutputStream& stream) const
{
    AttributeWriter write { stream };
    write.text (Attributes::ip, ipText).number (Attributes::port, port).number (Attributes::transport, transport);

    if (keepTcpConnection)
        write.flag (Attributes::tcpKeep, Values::trueText);

    if (! periodicRead)
        write.flag (Attributes::periodicRead, Values::falseText);

    // Start and length go out only together with a checksum type, matching the load, which ignores
    // them without one.
    if (checksumType != checksumNone)
        write.number (Attributes::checkSum, checksumType)
             .number (Attributes::checkSumStart, checksumStart)
             .number (Attributes::checkSumLength, checksumLength);

    if (writeEnabled)
        write.flag (Attributes::writeEnable, Values::trueText);

    if (readEnabled)
        write.flag (Attributes::readEnable, Values::trueText);

    // Both formats are written even at their defaults, unlike the optional values that follow.
    write.number (Attributes::stringFormat, stringFormat).number (Attributes::valueFormat, valueFormat);

    if (maximum != 1)
        write.number (Attributes::dspMax, maximum);

    if (minimum != 0)
        write.number (Attributes::dspMin, minimum);

    if (decimals != 0)
        write.number (Attributes::dspDecimal, decimals);

    if (unit.isNotEmpty())
        write.text (Attributes::dspUnit, unit);

    if (startType != startNone)
        write.number (Attributes::startType, startType);

    if (startType == startCustom)
        write.number (Attributes::startRaw, customStartByte);

    if (endType != endNone)
        write.number (Attributes::endType, endType);

    if (endType == endCustom)
        write.number (Attributes::endRaw, customEndByte);

    // The commands and windows of a direction that is switched off are not saved. Within an
    // enabled direction, empty texts and windows at -1 are left out, since loading restores
    // exactly these when the attribute is missing.
    if (writeEnabled)
    {
        if (writeText.isNotEmpty())
            write.text (Attributes::writeRaw, writeText);

        if (writeValueStart != -1)
            write.number (Attributes::writeValueStart, writeValueStart);

        if (writeValueLength != -1)
            write.number (Attributes::writeValueLength, writeValueLength);
    }

    if (readEnabled)
    {
        if (readText.isNotEmpty())
            write.text (Attributes::readRaw, readText);

        if (readResultText.isNotEmpty())
            write.text (Attributes::readResultRaw, readResultText);

        if (readResultValueStart != -1)
            write.number (Attributes::readResultValueStart, readResultValueStart);

        if (readResultValueLength != -1)
            write.number (Attributes::readResultValueLength, readResultValueLength);
    }

    return write.ok;
}

//==============================================================================
bool XDSP3rdPartyParameterID::XisEqual (const XDSPParameterID& other) const
{
    // Compares hashes of the command bytes, worked out afresh rather than taken from the cache.
    // Address and port play no part, so the same command for two devices counts as equal.
    const auto* thirdParty = asThirdParty (other);
    return thirdParty != nullptr && thirdParty->computeUniqueKey() == computeUniqueKey();
}

bool XDSP3rdPartyParameterID::XisSameDevice (const XDSPParameterID& other) const
{
    const auto* thirdParty = asThirdParty (other);
    // Compares the address as entered, character by character; two ports at one address are the
    // same device.
    return thirdParty != nullptr && thirdParty->ipText == ipText;
}

void XDSP3rdPartyParameterID::XcopyFrom (const XDSPParameterID& other)
{
    // The base part is copied even when the other object is of another class; the rest then stays
    // unchanged.
    XDSPParameterID::XcopyFrom (other);

    const auto* source = asThirdParty (other);

    if (source == nullptr || source == this)
        return;

    ipText = source->ipText;
    port = source->port;
    transport = source->transport;
    keepTcpConnection = source->keepTcpConnection;
    periodicRead = source->periodicRead;
    keyHash = source->keyHash;
    deviceKey = source->deviceKey;
    writeEnabled = source->writeEnabled;
    readEnabled = source->readEnabled;
    checksumType = source->checksumType;
    stringFormat = source->stringFormat;
    valueFormat = source->valueFormat;
    startType = source->startType;
    endType = source->endType;
    maximum = source->maximum;
    minimum = source->minimum;
    decimals = source->decimals;
    unit = source->unit;
    // Derived framing and the byte blocks below are copied as they stand, so the copy needs no
    // regeneration before use.
    startByteInUse = source->startByteInUse;
    endByteInUse = source->endByteInUse;
    customStartByte = source->customStartByte;
    customEndByte = source->customEndByte;
    startLength = source->startLength;
    endLength = source->endLength;
    checksumStart = source->checksumStart;
    checksumLength = source->checksumLength;
    writeValueStart = source->writeValueStart;
    writeValueLength = source->writeValueLength;
    readResultValueStart = source->readResultValueStart;
    readResultValueLength = source->readResultValueLength;
    writeText = source->writeText;
    readText = source->readText;
    readResultText = source->readResultText;
    XUtility::XcopyBytes (writeBytes, source->writeBytes);
    XUtility::XcopyBytes (readBytes, source->readBytes);
    XUtility::XcopyBytes (readResultBytes, source->readResultBytes);
    writeTokens = source->writeTokens;
    readTokens = source->readTokens;
    readResultTokens = source->readResultTokens;
    // Must travel with the token lists: without it, outdated tokens could be handed out as current
    // ones.
    tokensStale = source->tokensStale;
}

//==============================================================================
juce::uint64 XDSP3rdPartyParameterID::XgetDeviceID() const    { return deviceKey; }

juce::uint64 XDSP3rdPartyParameterID::computeDeviceKey() const
{
    // The address fills the upper 32 bits, with its bits 16 to 23 forced to one, so addresses that
    // differ only there share a key. The port fills the lower half: 5000 gives 0x1388. Its
    // unsigned cast keeps a negative port out of the upper half.
    const auto high = (juce::uint64) (XUtility::XgetIPAddressValue (ipText) | 0x00ff0000u);
    return (high << 32) | (juce::uint32) port;
}

juce::int64 XDSP3rdPartyParameterID::computeUniqueKey() const
{
    // The read command identifies the parameter; the write command stands in only when there are
    // no read bytes.
    return XUtility::XgetMD5Value64FromBlock (readBytes.isEmpty() ? writeBytes : readBytes);
}

juce::int64 XDSP3rdPartyParameterID::XgetCachedUniqueKey()
{
    // A key that was worked out once is returned as it is, even if the bytes have changed since;
    // XgetUniqueKey works it out again.
    if (! uniqueKey.has_value())
        return XgetUniqueKey();

    return *uniqueKey;
}

juce::int64 XDSP3rdPartyParameterID::XgetUniqueKey()
{
    // XgetDeviceID returns this stored value, so after a change of address or port this method has
    // to run before the new device key shows.
    deviceKey = computeDeviceKey();
    uniqueKey = computeUniqueKey();
    return *uniqueKey;
}

juce::int32 XDSP3rdPartyParameterID::XgetCachedPackedAddress()
{
    if (! keyHash.has_value())
        return XgetPackedAddress();

    return *keyHash;
}

juce::int32 XDSP3rdPartyParameterID::XgetPackedAddress()
{
    // Uses the read bytes alone, without the fallback to the write bytes that the unique key has.
    keyHash = XUtility::XgetMD5Value32FromBlock (readBytes);
    return *keyHash;
}

void XDSP3rdPartyParameterID::recomputeKeys()
{
    XgetUniqueKey();
    XgetPackedAddress();
}

//==============================================================================
ThirdPartyCommandBytes::Frame XDSP3rdPartyParameterID::getFrame() const noexcept
{
    // Passes on the derived lengths, so xupdateFraming must have run since the last change of
    // start or end type.
    return { startLength, endLength, checksumType, checksumStart, checksumLength };
}

// Translates the start and end types into the bytes and lengths used when messages are built. It
// has to run before any text is converted, as XparseCommandString reads only these derived fields.
void XDSP3rdPartyParameterID::xupdateFraming() noexcept
{
    startByteInUse = startType == startCustom ? customStartByte : (juce::uint8) 0;
    startLength = startType == startCustom ? 1 : 0;

    switch (endType)
    {
        case endCR:      endByteInUse = crByte;         endLength = 1; break;
        case endLF:      endByteInUse = lfByte;         endLength = 1; break;
        // Only the second byte of the pair is stored; length 2 tells XparseCommandString to put
        // the CR in front of it.
        case endCRLF:    endByteInUse = lfByte;         endLength = 2; break;
        case endCustom:  endByteInUse = customEndByte;  endLength = 1; break;
        default:         endByteInUse = 0;              endLength = 0; break;
    }
}

bool XDSP3rdPartyParameterID::xapplyChecksum (juce::MemoryBlock& bytes) const
{
    return Bytes::applyChecksum (bytes, getFrame());
}

bool XDSP3rdPartyParameterID::XparseCommandString (const juce::String& text, juce::MemoryBlock& message,
                                                   juce::StringArray& tokens, bool withTokens) const
{
    // Both outputs are emptied first, so a text that is too long or can't be converted leaves no
    // remains of an earlier one.
    message.reset();
    tokens.clear();

    // An empty text is valid and gives an empty message without start or end bytes, which is how
    // other methods recognise a command that is not set.
    if (text.isEmpty())
        return true;

    if (text.getNumBytesAsUTF8() > (size_t) Bytes::maxCommandTextBytes)
        return false;

    // Converted on its own, so that a failed conversion never leaves a half-built message behind.
    juce::MemoryBlock body;

    if (! Bytes::convertCommandText (text, stringFormat, body, withTokens ? &tokens : nullptr))
    {
        tokens.clear();
        return false;
    }

    // Order on the wire is start byte, body, end bytes. A custom start 02, body 41 42 and endCRLF
    // give 02 41 42 0D 0A.
    if (startLength == 1)
        message.append (&startByteInUse, 1);

    message.append (body.getData(), body.getSize());

    if (endLength == 2)
        message.append (&crByte, 1);

    if (endLength >= 1)
        message.append (&endByteInUse, 1);

    // Applied last because its range is given in positions of the whole message, start byte
    // included.
    return checksumType == checksumNone || xapplyChecksum (message);
}

// Rebuilds the bytes of one command without collecting tokens. Marking the tokens as stale leaves
// that work to the first token getter called afterwards.
bool XDSP3rdPartyParameterID::regenerate (const juce::String& text, juce::MemoryBlock& bytes)
{
    tokensStale = true;
    juce::StringArray unused;
    return XparseCommandString (text, bytes, unused, false);
}

// Framing comes first because all three conversions use it.
bool XDSP3rdPartyParameterID::XregenerateDataBuffers()
{
    xupdateFraming();

    // Three separate results, because chaining the calls with && would leave the later commands
    // outdated once an earlier one fails.
    const bool writeOk = regenerate (writeText, writeBytes);
    const bool readOk = regenerate (readText, readBytes);
    const bool resultOk = regenerate (readResultText, readResultBytes);

    return writeOk && readOk && resultOk;
}

// Converts all three texts again, this time for their tokens, and drops the bytes. A text that
// can't be converted ends up with an empty list.
void XDSP3rdPartyParameterID::rebuildTokens()
{
    if (! tokensStale)
        return;

    juce::MemoryBlock unused;
    XparseCommandString (writeText, unused, writeTokens, true);
    XparseCommandString (readText, unused, readTokens, true);
    XparseCommandString (readResultText, unused, readResultTokens, true);
    tokensStale = false;
}

// The token getters are not const because they may rebuild. They return references to the members,
// whose contents change with the next rebuild after an edit.
const juce::StringArray& XDSP3rdPartyParameterID::XgetWriteTokens()         { rebuildTokens(); return writeTokens; }
const juce::StringArray& XDSP3rdPartyParameterID::XgetReadTokens()          { rebuildTokens(); return readTokens; }
const juce::StringArray& XDSP3rdPartyParameterID::XgetReadResultTokens()    { rebuildTokens(); return readResultTokens; }

//==============================================================================
bool XDSP3rdPartyParameterID::XgetWriteRequest (juce::MemoryBlock& request, int value) const
{
    // Works on a copy, so the stored command stays a template for the next value.
    XUtility::XcopyBytes (request, writeBytes);

    // A window that is unset or does not fit is no error: the command then goes out with the text
    // as entered.
    if (valueFormat != valueNone
        && Bytes::windowWithEndFits (writeValueStart, writeValueLength, endLength, request.getSize()))
    {
        // Window positions count from 1, so a start of 4 means offset 3.
        auto* window = static_cast<juce::uint8*> (request.getData()) + (writeValueStart - 1);

        // On failure the request still holds the copied command, so the caller must go by the
        // result and not by whether there are bytes.
        if (! XencodeWriteValue (valueFormat, window, writeValueLength, value))
            return false;
    }

    // Has to follow the encoding, since the value may lie among the bytes the checksum covers.
    return checksumType == checksumNone || xapplyChecksum (request);
}

bool XDSP3rdPartyParameterID::XgetTestWriteRequest (juce::MemoryBlock& request) const
{
    if (writeBytes.isEmpty())
    {
        request.reset();
        return false;
    }

    // For a test, the value is taken from the entered command itself and encoded again, so the
    // message takes the same path as a real one. If a four-character decimal window holds 0050,
    // the value sent is 50.
    if (int entered = 0; readEnteredWriteValue (entered))
        return XgetWriteRequest (request, entered);

    XUtility::XcopyBytes (request, writeBytes);
    return checksumType == checksumNone || xapplyChecksum (request);
}

// Applies the same window conditions as XgetWriteRequest, so the value is read from exactly the
// bytes that would be overwritten. The reply decoder serves here too, as both directions share one
// value format.
bool XDSP3rdPartyParameterID::readEnteredWriteValue (int& value) const
{
    if (valueFormat == valueNone
        || ! Bytes::windowWithEndFits (writeValueStart, writeValueLength, endLength, writeBytes.getSize()))
        return false;

    const auto* window = static_cast<const juce::uint8*> (writeBytes.getData()) + (writeValueStart - 1);
    return XdecodeReplyValue (window, writeValueLength, value);
}

bool XDSP3rdPartyParameterID::XgetReadRequest (juce::MemoryBlock& request) const
{
    XUtility::XcopyBytes (request, readBytes);
    return checksumType == checksumNone || xapplyChecksum (request);
}

bool XDSP3rdPartyParameterID::XgetReadCommand (juce::MemoryBlock& bytes, bool& hasEnd, juce::uint8& endByte) const
{
    if (readText.isEmpty())
    {
        bytes.reset();
        hasEnd = false;
        endByte = 0;
        return false;
    }

    XUtility::XcopyBytes (bytes, readBytes);
    // For endCRLF the byte handed out is the LF, the last of the two.
    hasEnd = endType != endNone;
    endByte = endByteInUse;
    return true;
}

bool XDSP3rdPartyParameterID::XverifyReplyChecksum (const juce::uint8* reply, size_t size) const
{
    return Bytes::verifyChecksum (reply, size, getFrame());
}

bool XDSP3rdPartyParameterID::XmatchReplyTemplate (const juce::uint8* reply, size_t size) const
{
    // A reply may be shorter than the template but not longer, which also keeps the index within
    // the template bytes.
    if (size < 1 || size > readResultBytes.getSize())
        return false;

    const auto frame = getFrame();
    const auto* expected = static_cast<const juce::uint8*> (readResultBytes.getData());

    for (size_t i = 0; i < size; ++i)
    {
        const auto position = (juce::int64) i + 1;
        // Spans start to start + length - 1: start 3 with length 4 covers positions 3 to 6. The
        // sum is taken in 64 bits so that large settings can't overflow.
        const bool inValueWindow = valueFormat != valueNone
                                && readResultValueStart >= 1 && readResultValueLength >= 0
                                && position >= readResultValueStart
                                && position <= (juce::int64) readResultValueStart + readResultValueLength - 1;

        // Value and checksum bytes differ from one reply to the next, so only the remaining
        // positions must equal the template.
        if (inValueWindow || Bytes::isChecksumPosition (position, size, frame))
            continue;

        if (reply[i] != expected[i])
            return false;
    }

    return true;
}

bool XDSP3rdPartyParameterID::XparseReplyValue (const juce::MemoryBlock& reply, int& value) const
{
    const auto* bytes = static_cast<const juce::uint8*> (reply.getData());
    const auto size = reply.getSize();

    // An empty reply is turned away before its bytes are touched, and nothing is decoded until
    // both checksum and template agree.
    if (size == 0 || ! XverifyReplyChecksum (bytes, size) || ! XmatchReplyTemplate (bytes, size))
        return false;

    const int start = readResultValueStart;
    juce::int64 length = readResultValueLength;

    // Take the template "V=0000" plus CR with start 3 and length 4, and the reply "V=12" plus CR.
    // Its 5 bytes are fewer than 3 + 4 + 1 - 1 = 7, so the length becomes 5 - 1 - 3 + 1 = 2 and
    // "12" is decoded. The CR lies inside the template's window, so the match did not reject it.
    if (valueFormat == valueDecimalText)
    {
        if (start < 1 || (size_t) start > size || length < 0)
            return false;

        // A decimal text may be shorter than its window: it ends at the end bytes.
        if ((juce::int64) size < start + length + endLength - 1)
            length = (juce::int64) size - endLength - start + 1;

        // With no digits between start and end bytes the length comes out as 0 or less, and the
        // reply has no value.
        return length >= 1 && XdecodeReplyValue (bytes + start - 1, (int) length, value);
    }

    // Binary values can't be shortened: the whole window and the end bytes must be there. The test
    // relies on the numeric order of the format constants, so a new binary format has to lie
    // within this range.
    if (valueFormat >= valueInt32 && valueFormat <= valueBase96)
        return Bytes::windowWithEndFits (start, (int) length, endLength, size)
            && XdecodeReplyValue (bytes + start - 1, (int) length, value);

    // Formats without a value answer false and set the output to 0.
    value = 0;
    return false;
}

bool XDSP3rdPartyParameterID::XdecodeReplyValue (const juce::uint8* bytes, int length, int& value) const
{
    return Bytes::decodeValue (valueFormat, decimals, bytes, length, value);
}

bool XDSP3rdPartyParameterID::XencodeWriteValue (int format, juce::uint8* window, int length, int value) const
{
    return Bytes::encodeValue (format, decimals, window, length, value);
}

//==============================================================================
int XDSP3rdPartyParameterID::XscaleEnteredValue (double number) const
{
    // The value is kept as a whole number: with 2 decimals, 1.25 is stored as 125. Other formats
    // and other decimal counts only round. Adding 0.5 before floor rounds halves upward, so -2.5
    // becomes -2.
    const bool scaled = valueFormat == valueDecimalText && decimals >= 1 && decimals <= 4;
    const auto rounded = std::floor ((scaled ? number * std::pow (10.0, decimals) : number) + 0.5);

    // Has to come before the limits, since a NaN passes through comparisons and has no defined
    // conversion to int. Infinite values end at the int limits.
    if (std::isnan (rounded))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), rounded);
}

juce::String XDSP3rdPartyParameterID::XgetValueText (int value) const
{
    // The condition must stay the same as in XscaleEnteredValue, or a value would be shown on
    // another scale than it was entered.
    if (valueFormat == valueDecimalText && decimals >= 1 && decimals <= 4)
        return Bytes::formatScaled (value, decimals);

    return juce::String (value);
}

// Works out which starts and lengths a value window may have within a message. When it answers
// false the four outputs are left untouched.
bool XDSP3rdPartyParameterID::valueRange (const juce::MemoryBlock& bytes, int start, int length,
                                          int& minStart, int& maxStart, int& minLength, int& maxLength) const
{
    const auto count = (juce::int64) bytes.getSize();

    if (count == 0 || valueFormat == valueNone)
        return false;

    const juce::int64 firstStart = startLength + 1;
    // The last start leaves room for the window and the end bytes. With 10 bytes, 2 end bytes and
    // length 4 it is 10 - 2 - 3 = 5: the window takes 5 to 8 and the end 9 and 10. An unset length
    // counts as one byte.
    const juce::int64 lastStart = count - endLength - (length > 1 ? (juce::int64) length - 1 : 0);

    if (valueFormat == valueDecimalText)
    {
        // The longest text depends on where it starts: from position 3 of 10 bytes with 2 end
        // bytes, 10 - 3 - 2 + 1 = 6 remain. Without a start, the first position after the start
        // byte is assumed.
        const juce::int64 effectiveStart = start >= 1 ? start : firstStart;
        minLength = 1;
        maxLength = clampToInt (count - effectiveStart - endLength + 1);
    }
    else
    {
        const int fixed = fixedValueLength (valueFormat);

        if (fixed == 0)
            return false;

        minLength = maxLength = fixed;
    }

    // When the message is too short for the window, the maximum start comes out below the minimum,
    // so callers must be ready for an empty range.
    minStart = clampToInt (firstStart);
    maxStart = clampToInt (lastStart);
    return true;
}

bool XDSP3rdPartyParameterID::XgetWriteValueRange (int& minStart, int& maxStart, int& minLength, int& maxLength) const
{
    return valueRange (writeBytes, writeValueStart, writeValueLength, minStart, maxStart, minLength, maxLength);
}

bool XDSP3rdPartyParameterID::XgetReadResultValueRange (int& minStart, int& maxStart, int& minLength, int& maxLength) const
{
    return valueRange (readResultBytes, readResultValueStart, readResultValueLength,
                       minStart, maxStart, minLength, maxLength);
}

bool XDSP3rdPartyParameterID::XgetCheckSumRange (int& minStart, int& maxStart, int& minLength, int& maxLength) const
{
    // The other types have no range to choose.
    if (checksumType != checksumIncludingStart && checksumType != checksumExcludingStart)
        return false;

    // One checksum position serves all three messages, so the shortest one that is not empty sets
    // the limits: sizes 12, 8 and 0 give 8. The value 0 stands for none found yet.
    juce::int64 shortest = 0;

    for (const auto* bytes : { &writeBytes, &readBytes, &readResultBytes })
        if (! bytes->isEmpty() && (shortest == 0 || (juce::int64) bytes->getSize() < shortest))
            shortest = (juce::int64) bytes->getSize();

    if (shortest == 0)
        return false;

    const juce::int64 firstStart = startLength + 1;
    const juce::int64 effectiveStart = checksumStart >= 1 ? checksumStart : firstStart;

    minStart = clampToInt (firstStart);
    maxStart = clampToInt (shortest - endLength - (checksumLength > 1 ? (juce::int64) checksumLength - 1 : 0));
    minLength = 1;
    // At most 2 bytes, or fewer when less room is left. With 8 bytes, start 1 and one end byte, 7
    // are free and the limit is 2.
    maxLength = clampToInt (juce::jmin ((juce::int64) 2, shortest - effectiveStart - endLength + 1));
    return true;
}

//==============================================================================
bool XDSP3rdPartyParameterID::XsetCheckSumType (int type, bool& changed)
{
    store (checksumType, type, changed);

    // The printable type is fixed at length 1, and a length still at -1 becomes 1 as well; other
    // lengths are kept.
    if (type == checksumPrintable || checksumLength < 0)
        store (checksumLength, 1, changed);

    // The checksum is part of the stored bytes, so they are rebuilt. The outcome is not passed on:
    // true means the setting was taken, not that every text could be converted.
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetCheckSumStart (int start, bool& changed)
{
    // Stored without a range check; XgetCheckSumRange supplies the limits for the caller.
    store (checksumStart, start, changed);
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetCheckSumLength (int length, bool& changed)
{
    store (checksumLength, length, changed);
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetStartType (int type, bool& changed)
{
    store (startType, type, changed);
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetStartByte (juce::uint8 byte, bool& changed)
{
    // Kept even while another start type is chosen, and used once the type is startCustom. The
    // custom end byte works the same way.
    store (customStartByte, byte, changed);
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetEndType (int type, bool& changed)
{
    // Changes the message length as well, as an end takes 0, 1 or 2 bytes.
    store (endType, type, changed);
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetEndByte (juce::uint8 byte, bool& changed)
{
    store (customEndByte, byte, changed);
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetReadEnable (bool shouldRead, bool& changed)
{
    store (readEnabled, shouldRead, changed);
    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::setWriteEnabled (bool shouldWrite, bool& changed)
{
    store (writeEnabled, shouldWrite, changed);
    XregenerateDataBuffers();
    return true;
}

// Start and length are reset as a pair, since one without the other describes no window. Call it
// after the bytes are rebuilt, because it measures the windows against the current sizes.
void XDSP3rdPartyParameterID::resetWindowsThatNoLongerFit()
{
    if (! Bytes::windowFits (writeValueStart, writeValueLength, writeBytes.getSize()))
        writeValueStart = writeValueLength = -1;

    if (! Bytes::windowFits (readResultValueStart, readResultValueLength, readResultBytes.getSize()))
        readResultValueStart = readResultValueLength = -1;
}

bool XDSP3rdPartyParameterID::XsetStringFormat (int format, bool& changed)
{
    // The same text can give other bytes and another length in a new format. So the bytes are
    // rebuilt first, then the windows are checked against them, and the keys are hashed last.
    store (stringFormat, format, changed);
    XregenerateDataBuffers();
    resetWindowsThatNoLongerFit();
    recomputeKeys();
    return true;
}

bool XDSP3rdPartyParameterID::XsetValueFormat (int format, bool& changed)
{
    store (valueFormat, format, changed);

    // A fixed format dictates both window lengths, for example 2 for valueUInt16. These
    // adjustments follow from the format and do not set changed themselves.
    if (const int fixed = fixedValueLength (format); fixed > 0)
    {
        writeValueLength = fixed;
        readResultValueLength = fixed;
    }
    else
    {
        // Without a fixed length a usable one is kept, and one below 1 becomes 4.
        if (writeValueLength < 1)
            writeValueLength = 4;

        if (readResultValueLength < 1)
            readResultValueLength = 4;
    }

    XregenerateDataBuffers();
    return true;
}

bool XDSP3rdPartyParameterID::XsetWriteCommand (const juce::String& text, bool& changed)
{
    // The same text again leaves changed alone and saves the conversion.
    if (text == writeText)
        return true;

    writeText = text;
    changed = true;
    // Only this command is rebuilt, with the framing derived earlier. The new text is kept even if
    // the conversion fails; the result tells the caller about it.
    const bool converted = regenerate (writeText, writeBytes);
    resetWindowsThatNoLongerFit();
    return converted;
}

bool XDSP3rdPartyParameterID::XsetReadCommand (const juce::String& text, bool& changed)
{
    if (text == readText)
        return true;

    readText = text;
    changed = true;
    const bool converted = regenerate (readText, readBytes);
    // Both keys are hashed from the read bytes, so they follow at once. The windows need no check,
    // as they lie in the write command and the reply.
    recomputeKeys();
    return converted;
}

bool XDSP3rdPartyParameterID::XsetReadResultCommand (const juce::String& text, bool& changed)
{
    if (text == readResultText)
        return true;

    readResultText = text;
    changed = true;
    // The reply takes no part in the keys, so only the windows are checked afterwards.
    const bool converted = regenerate (readResultText, readResultBytes);
    resetWindowsThatNoLongerFit();
    return converted;
}

bool XDSP3rdPartyParameterID::XsetWriteValueStart (int start, bool& changed)
{
    // A start is accepted only if it fits with the length now set, and the same holds for a length
    // with its start. To move a window from start 2, length 4 to start 8, length 2 in 10 bytes,
    // set the length first, as start 8 with length 4 would run past the end.
    return Bytes::windowFits (start, writeValueLength, writeBytes.getSize()) && store (writeValueStart, start, changed);
}

bool XDSP3rdPartyParameterID::XsetWriteValueLength (int length, bool& changed)
{
    return Bytes::windowFits (writeValueStart, length, writeBytes.getSize()) && store (writeValueLength, length, changed);
}

bool XDSP3rdPartyParameterID::XsetReadResultValueStart (int start, bool& changed)
{
    return Bytes::windowFits (start, readResultValueLength, readResultBytes.getSize())
        && store (readResultValueStart, start, changed);
}

bool XDSP3rdPartyParameterID::XsetReadResultValueLength (int length, bool& changed)
{
    return Bytes::windowFits (readResultValueStart, length, readResultBytes.getSize())
        && store (readResultValueLength, length, changed);
}

bool XDSP3rdPartyParameterID::XsetDecimalCount (int count, bool& changed)
{
    // Scaling covers 1 to 4 decimals, so more are refused; 0 or less leaves values unscaled.
    return count <= 4 && store (decimals, count, changed);
}

bool XDSP3rdPartyParameterID::XsetControlMin (int value, bool& changed)
{
    // Checked against the current maximum, so moving the range 0 to 1 up to 10 to 20 needs the
    // maximum set first.
    return value <= maximum && store (minimum, value, changed);
}

bool XDSP3rdPartyParameterID::XsetControlMax (int value, bool& changed)
{
    // The mirror case: to move a range downward, set the minimum first. Equal limits are allowed.
    return value >= minimum && store (maximum, value, changed);
}

// None of these six settings goes into the message bytes, so nothing is rebuilt.
bool XDSP3rdPartyParameterID::setIP (const juce::String& text, bool& changed)       { return store (ipText, text, changed); }
bool XDSP3rdPartyParameterID::setPort (int value, bool& changed)                     { return store (port, value, changed); }
bool XDSP3rdPartyParameterID::setTransport (int value, bool& changed)                { return store (transport, value, changed); }
bool XDSP3rdPartyParameterID::setKeepsTcpConnection (bool value, bool& changed)      { return store (keepTcpConnection, value, changed); }
bool XDSP3rdPartyParameterID::setPeriodicRead (bool value, bool& changed)            { return store (periodicRead, value, changed); }
bool XDSP3rdPartyParameterID::setUnit (const juce::String& text, bool& changed)     { return store (unit, text, changed); }

//==============================================================================
juce::MemoryBlock XDSP3rdPartyParameterID::getTestSentBytes() const
{
    // The returned block is copied before the lock is released, so the caller owns a complete
    // snapshot that later tests can't change.
    const juce::ScopedLock lock (testLock);
    return testSentBytes;
}

juce::MemoryBlock XDSP3rdPartyParameterID::getTestReceivedBytes() const
{
    const juce::ScopedLock lock (testLock);
    return testReceivedBytes;
}

void XDSP3rdPartyParameterID::setTestSentBytes (const juce::MemoryBlock& bytes)
{
    const juce::ScopedLock lock (testLock);
    XUtility::XcopyBytes (testSentBytes, bytes);
}

void XDSP3rdPartyParameterID::setTestReceivedBytes (const juce::MemoryBlock& bytes)
{
    const juce::ScopedLock lock (testLock);
    XUtility::XcopyBytes (testReceivedBytes, bytes);
}

void XDSP3rdPartyParameterID::clearTestBytes()
{
    // One lock covers both resets, so no setter can store new bytes between them.
    const juce::ScopedLock lock (testLock);
    testSentBytes.reset();
    testReceivedBytes.reset();
}
