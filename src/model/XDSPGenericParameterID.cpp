/*
 * Holds the identity and wire description of a device parameter reached through a generic
 * protocol, and moves it between XML, memory and message bytes. Loading fills plain members and
 * two field buffers, and saving writes them back, leaving out numbers that equal the defaults used
 * on loading. Key-field bytes feed the unique key and the key hash, while the IP text feeds the
 * device key. These results are stored apart from their sources, so after the IP or key fields are
 * edited, XgetUniqueKey and XgetPackedAddress must run before the cached values are read. The free
 * functions at the end fill the buffers from a protocol description or a received message field.
 */
#include "model/XDSPGenericParameterID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XChecksums.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "protocol/GenericParameterDefaults.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericProtocolDescription.h"

#include <cstring>

namespace
{
    namespace Attributes = XObjectXMLNames::Attributes;
    namespace Elements = XObjectXMLNames::Elements;
    namespace Framing = XObjectXMLNames::Framing;
    namespace Values = XObjectXMLNames::Values;

    // The test is for the attribute's presence, not its content: whenAbsent is used only if the
    // attribute is missing, and one that is present but empty still goes through
    // XreadLeadingInteger.
    int readNumber (const juce::XmlElement& element, const XObjectXMLKey& key, int whenAbsent)
    {
        return element.hasAttribute (key.name) ? XUtility::XreadLeadingInteger (element.getStringAttribute (key.name))
                                               : whenAbsent;
    }

    // Answers true without writing when the value is the default, so calls can be chained with &&
    // and only a refused write breaks the chain.
    bool writeNumberUnless (juce::OutputStream& stream, const XObjectXMLKey& key, int value, int defaultValue)
    {
        return value == defaultValue || XObjectXML::XwriteAttribute (stream, key, value);
    }

    // The constant true lets the range-checked setters use this as the last term of an &&
    // expression. Since changed is only ever raised, one flag can collect the result of several
    // setters: with a field at 3, storing 3 leaves the flag as it was and storing 5 raises it.
    bool setWithChangeFlag (int& field, int value, bool& changed)
    {
        if (field != value)
        {
            field = value;
            changed = true;
        }

        return true;
    }
}

//==============================================================================
XDSPGenericParameterID::XDSPGenericParameterID() = default;
XDSPGenericParameterID::~XDSPGenericParameterID() = default;

// The cast is made on a pointer because a failed pointer cast gives null, which callers test,
// whereas a failed reference cast would throw, which these noexcept and comparison paths could not
// handle.
const XDSPGenericParameterID* XDSPGenericParameterID::asGeneric (const XDSPParameterID& other) const noexcept
{
    return dynamic_cast<const XDSPGenericParameterID*> (&other);
}

//==============================================================================
bool XDSPGenericParameterID::XloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    // The base part is read first and its result is not used; the answer comes from the
    // device-parameter fields at the end.
    XDSPParameterID::XloadDSPParamXMLAttribute (element);

    // A missing text attribute reads as an empty string, so loading into an identifier already in
    // use replaces its old IP and unit rather than keeping them.
    ipText = element.getStringAttribute (Attributes::ip.name);
    unit = element.getStringAttribute (Attributes::dspUnit.name);
    // The comparison is exact and a missing attribute is an empty string, so periodic read stays
    // on for absence and for other spellings such as "false".
    periodicRead = element.getStringAttribute (Attributes::periodicRead.name) != Values::falseText;
    // The number is narrowed to 16 bits, so the value is kept modulo 65536: 65537 would load as 1.
    devicePermID = (juce::uint16) readNumber (element, Attributes::devicePermanentId, 0);
    protocolID = readNumber (element, Attributes::protocol, 0);
    writeMsgID = readNumber (element, Attributes::writeMessageId, 0);
    writeReplyID = readNumber (element, Attributes::writeReplyId, 0);
    readMsgID = readNumber (element, Attributes::readMessageId, 0);
    readReplyID = readNumber (element, Attributes::readReplyId, 0);
    minimum = readNumber (element, Attributes::dspMin, 0);
    // The fallback is 1, not 0, so an element without limits gets the range 0 to 1. It has to
    // match the default given for this attribute in XsaveDSPParamXMLAttribute, or an omitted
    // maximum would come back as another number.
    maximum = readNumber (element, Attributes::dspMax, 1);
    decimals = readNumber (element, Attributes::dspDecimal, 0);

    loadKeyFields (element);
    return deviceFields.XloadXML (element);
}

void XDSPGenericParameterID::loadKeyFields (const juce::XmlElement& element)
{
    // Fields are appended below, so without this a second load would add its fields behind those
    // of the first.
    keyFields.XclearFields();

    // Fields are appended in document order. That order matters beyond display: it decides the
    // byte sequence that is hashed and the index by which the key getters and setters find a
    // field.
    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (Elements::keyAttribute))
            keyFields.appendFromText (XUtility::XreadLeadingInteger (child->getStringAttribute (Attributes::t.name)),
                                      child->getStringAttribute (Attributes::v.name));
}

// The && chain fixes the order of the output and stops at the first failure. What was written
// before that point stays in the stream, so a false answer means the stream holds an incomplete
// element.
bool XDSPGenericParameterID::XsaveXML (juce::OutputStream& stream) const
{
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::genericControl)
        && XDSPParameterID::XsaveXML (stream)
        && writeKeyFields (stream)
        && deviceFields.XsaveXML (stream)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::genericControl, Framing::endTagEnd);
}

bool XDSPGenericParameterID::writeKeyFields (juce::OutputStream& stream) const
{
    // Writes in index order, the same order in which loadKeyFields appends, so indices survive a
    // save and a load.
    for (int i = 0; i < keyFields.getNumFields(); ++i)
    {
        // Starts as true and is handed to valueText, which can clear it for a field that has no
        // text form; the save then ends instead of writing a line without a proper value.
        bool writable = true;
        const auto value = keyFields.valueText (i, writable);

        if (! writable)
            return false;

        // KEY_ATTR lines differ from DEV_ATTR lines in their blanks: one before
        // T, one before the '>'.
        juce::String line;
        // The line is put together in memory and sent with a single write, so there is one result
        // to check per field.
        line << Framing::elementStart << Elements::keyAttribute
             << Attributes::t.key << keyFields.getFieldType (i) << Framing::closingQuote
             << Attributes::v.key << value << Framing::closingQuote
             << " " << Framing::leafCloseSpaced << Elements::keyAttribute << Framing::endTagEnd;

        if (! XUtility::XwriteStringToStream (line, stream))
            return false;
    }

    return true;
}

bool XDSPGenericParameterID::XsaveDSPParamXMLAttribute (juce::OutputStream& stream) const
{
    // Written without a default test, so the attribute is present even when the IP text is empty.
    if (! XObjectXML::writeEncodedAttribute (stream, Attributes::ip, ipText))
        return false;

    if (! periodicRead && ! XObjectXML::XwriteAttribute (stream, Attributes::periodicRead, Values::falseText))
        return false;

    // Each default here must equal the fallback that XloadDSPParamXMLAttribute uses for the same
    // attribute, because a skipped number is restored from that fallback. With a minimum of 0 and
    // a maximum of 100, only the maximum is written.
    if (! (writeNumberUnless (stream, Attributes::devicePermanentId, devicePermID, 0)
           && writeNumberUnless (stream, Attributes::protocol, protocolID, 0)
           && writeNumberUnless (stream, Attributes::writeMessageId, writeMsgID, 0)
           && writeNumberUnless (stream, Attributes::writeReplyId, writeReplyID, 0)
           && writeNumberUnless (stream, Attributes::readMessageId, readMsgID, 0)
           && writeNumberUnless (stream, Attributes::readReplyId, readReplyID, 0)
           && writeNumberUnless (stream, Attributes::dspMin, minimum, 0)
           && writeNumberUnless (stream, Attributes::dspDecimal, decimals, 0)
           && writeNumberUnless (stream, Attributes::dspMax, maximum, 1)))
        return false;

    return unit.isEmpty() || XObjectXML::writeEncodedAttribute (stream, Attributes::dspUnit, unit);
}

//==============================================================================
bool XDSPGenericParameterID::XisEqual (const XDSPParameterID& other) const
{
    // Both keys are computed from the current fields rather than taken from the stored ones, so
    // the answer holds even after unsaved edits and neither object is modified. IP and protocol
    // play no part: equal key fields on two devices compare as equal.
    const auto* generic = asGeneric (other);
    return generic != nullptr && generic->computeUniqueKey() == computeUniqueKey();
}

bool XDSPGenericParameterID::XisSameDevice (const XDSPParameterID& other) const
{
    // Compares the text, not the device key. Two different texts that are no addresses therefore
    // count as different devices, although both yield the same device key.
    const auto* generic = asGeneric (other);
    return generic != nullptr && generic->ipText == ipText;
}

// Leaves out the key fields, IP, unit and periodic read, so two identifiers that use the same
// messages and range but select different parameters through their keys still match here. XisEqual
// is the test that looks at the keys.
bool XDSPGenericParameterID::XisSameParameter (const XDSPParameterID& other) const
{
    const auto* generic = asGeneric (other);

    return generic != nullptr
        && generic->protocolID == protocolID
        && generic->writeMsgID == writeMsgID
        && generic->writeReplyID == writeReplyID
        && generic->readMsgID == readMsgID
        && generic->readReplyID == readReplyID
        && generic->maximum == maximum
        && generic->minimum == minimum
        && generic->decimals == decimals;
}

void XDSPGenericParameterID::XcopyFrom (const XDSPParameterID& other)
{
    // Runs before the type test, so the base part is copied even from an identifier of another
    // kind.
    XDSPParameterID::XcopyFrom (other);

    const auto* generic = asGeneric (other);

    // For another kind of identifier the generic members keep their values. The test for this
    // object keeps the buffers from being copied onto themselves.
    if (generic == nullptr || generic == this)
        return;

    deviceFields.XcopyFrom (&generic->deviceFields);
    ipText = generic->ipText;
    periodicRead = generic->periodicRead;
    devicePermID = generic->devicePermID;
    keyFields.XcopyFrom (&generic->keyFields);
    protocolID = generic->protocolID;
    writeMsgID = generic->writeMsgID;
    writeReplyID = generic->writeReplyID;
    readMsgID = generic->readMsgID;
    readReplyID = generic->readReplyID;
    // Stored results are taken over as they are, not computed. An empty key hash stays empty, and
    // the next XgetCachedPackedAddress computes it from the copied fields.
    keyHash = generic->keyHash;
    deviceKey = generic->deviceKey;
    maximum = generic->maximum;
    minimum = generic->minimum;
    decimals = generic->decimals;
    unit = generic->unit;
}

//==============================================================================
juce::uint64 XDSPGenericParameterID::XgetDeviceID() const        { return deviceKey; }
juce::uint16 XDSPGenericParameterID::XgetDevicePermID() const    { return devicePermID; }

void XDSPGenericParameterID::XsetDeviceID (juce::uint64 deviceID)
{
    // The high word of the argument is dropped and replaced by the marker below. For a low word of
    // 0x01020304 the text gets the numbers 1, 2, 3 and 4 in that order, and the device key becomes
    // 0x0F00000001020304.
    const auto address = (juce::uint32) (deviceID & 0xffffffffu);

    ipText = juce::String ((int) ((address >> 24) & 0xff)) + "." + juce::String ((int) ((address >> 16) & 0xff))
           + "." + juce::String ((int) ((address >> 8) & 0xff)) + "." + juce::String ((int) (address & 0xff));
    deviceKey = deviceKeyMarker | address;
}

void XDSPGenericParameterID::XsetDevicePermID (juce::uint16 permanentID)    { devicePermID = permanentID; }

juce::uint64 XDSPGenericParameterID::computeDeviceKey() const
{
    return deviceKeyMarker | XUtility::XgetIPAddressValue (ipText);
}

// Hashes only the used bytes and stores nothing, which lets the const XisEqual call it on both
// sides.
juce::int64 XDSPGenericParameterID::computeUniqueKey() const
{
    return XUtility::XgetMD5Value64 (keyFields.getData(), (size_t) keyFields.getUsedBytes());
}

juce::int64 XDSPGenericParameterID::XgetCachedUniqueKey()
{
    // When a unique key is already stored, the device key is not refreshed either. After setIP,
    // call XgetUniqueKey to bring XgetDeviceID up to date.
    if (! uniqueKey.has_value())
        return XgetUniqueKey();

    return *uniqueKey;
}

juce::int64 XDSPGenericParameterID::XgetUniqueKey()
{
    // The device key is refreshed here as a side effect; apart from XsetDeviceID and XcopyFrom,
    // nothing else in the class assigns it.
    deviceKey = computeDeviceKey();
    uniqueKey = computeUniqueKey();
    return *uniqueKey;
}

juce::int32 XDSPGenericParameterID::XgetCachedPackedAddress()
{
    // An optional marks the missing hash because any 32-bit number, 0 included, can be a real
    // result.
    if (! keyHash.has_value())
        return XgetPackedAddress();

    return *keyHash;
}

juce::int32 XDSPGenericParameterID::XgetPackedAddress()
{
    // No IP is involved in spite of the method's name: the input is the same key bytes as for the
    // unique key, folded to 32 bits instead of 64.
    keyHash = XUtility::XgetMD5Value32 (keyFields.getData(), (size_t) keyFields.getUsedBytes());
    return *keyHash;
}

//==============================================================================
int XDSPGenericParameterID::XappendKeyBinaryField (const void* bytes, int size)    { return keyFields.XappendBinaryField (bytes, size); }
// The append methods hand the buffer's result back unchanged and compute no key, so several fields
// can be added before a single call of XgetUniqueKey.
int XDSPGenericParameterID::XappendKeyUInt8Field (juce::uint8 value)               { return keyFields.XappendUInt8Field (value); }
int XDSPGenericParameterID::XappendKeyUInt16Field (juce::uint16 value)             { return keyFields.XappendUInt16Field (value); }
int XDSPGenericParameterID::XappendKeyUInt32Field (juce::uint32 value)             { return keyFields.XappendUInt32Field (value); }
int XDSPGenericParameterID::XappendKeyUInt64Field (juce::uint64 value)             { return keyFields.XappendUInt64Field (value); }
int XDSPGenericParameterID::XappendKeyInt8Field (juce::int8 value)                 { return keyFields.XappendInt8Field (value); }
int XDSPGenericParameterID::XappendKeyInt16Field (juce::int16 value)               { return keyFields.XappendInt16Field (value); }
int XDSPGenericParameterID::XappendKeyInt32Field (juce::int32 value)               { return keyFields.XappendInt32Field (value); }
int XDSPGenericParameterID::XappendKeyInt64Field (juce::int64 value)               { return keyFields.XappendInt64Field (value); }
int XDSPGenericParameterID::XappendKeyDoubleField (double value)                   { return keyFields.XappendDoubleField (value); }
int XDSPGenericParameterID::XappendKeyBooleanField (bool value)                    { return keyFields.XappendBooleanField (value); }
int XDSPGenericParameterID::XappendKeyStringField (const juce::String& text)       { return keyFields.XappendStringField (text); }
int XDSPGenericParameterID::XappendKeyFloatField (float value)                     { return keyFields.XappendFloatField (value); }

bool XDSPGenericParameterID::XgetKeyBinaryField (int index, const juce::uint8*& position, int& size) const
{
    return keyFields.XgetBinaryField (index, position, size);
}

bool XDSPGenericParameterID::XgetKeyUInt8Field (int index, juce::uint8& value) const     { return keyFields.XgetUInt8Field (index, value); }
bool XDSPGenericParameterID::XgetKeyUInt16Field (int index, juce::uint16& value) const   { return keyFields.XgetUInt16Field (index, value); }
bool XDSPGenericParameterID::XgetKeyUInt32Field (int index, juce::uint32& value) const   { return keyFields.XgetUInt32Field (index, value); }
bool XDSPGenericParameterID::XgetKeyUInt64Field (int index, juce::uint64& value) const   { return keyFields.XgetUInt64Field (index, value); }
bool XDSPGenericParameterID::XgetKeyInt8Field (int index, juce::int8& value) const       { return keyFields.XgetInt8Field (index, value); }
bool XDSPGenericParameterID::XgetKeyInt16Field (int index, juce::int16& value) const     { return keyFields.XgetInt16Field (index, value); }
bool XDSPGenericParameterID::XgetKeyInt32Field (int index, juce::int32& value) const     { return keyFields.XgetInt32Field (index, value); }
bool XDSPGenericParameterID::XgetKeyInt64Field (int index, juce::int64& value) const     { return keyFields.XgetInt64Field (index, value); }
bool XDSPGenericParameterID::XgetKeyDoubleField (int index, double& value) const         { return keyFields.XgetDoubleField (index, value); }
bool XDSPGenericParameterID::XgetKeyBooleanField (int index, bool& value) const          { return keyFields.XgetBooleanField (index, value); }
bool XDSPGenericParameterID::XgetKeyStringField (int index, juce::String& text) const    { return keyFields.XgetStringField (index, text); }
bool XDSPGenericParameterID::XgetKeyFloatField (int index, float& value) const           { return keyFields.XgetFloatField (index, value); }

// The setters address a field that already exists by its index and pass on the buffer's refusal;
// xsetKeyFieldFromBytes relies on that answer.
bool XDSPGenericParameterID::XsetKeyBinaryField (int index, const void* bytes, int size)  { return keyFields.XsetBinaryField (index, bytes, size); }
bool XDSPGenericParameterID::XsetKeyUInt8Field (int index, juce::uint8 value)             { return keyFields.XsetUInt8Field (index, value); }
bool XDSPGenericParameterID::XsetKeyUInt16Field (int index, juce::uint16 value)           { return keyFields.XsetUInt16Field (index, value); }
bool XDSPGenericParameterID::XsetKeyUInt32Field (int index, juce::uint32 value)           { return keyFields.XsetUInt32Field (index, value); }
bool XDSPGenericParameterID::XsetKeyUInt64Field (int index, juce::uint64 value)           { return keyFields.XsetUInt64Field (index, value); }
bool XDSPGenericParameterID::XsetKeyInt8Field (int index, juce::int8 value)               { return keyFields.XsetInt8Field (index, value); }
bool XDSPGenericParameterID::XsetKeyInt16Field (int index, juce::int16 value)             { return keyFields.XsetInt16Field (index, value); }
bool XDSPGenericParameterID::XsetKeyInt32Field (int index, juce::int32 value)             { return keyFields.XsetInt32Field (index, value); }
bool XDSPGenericParameterID::XsetKeyInt64Field (int index, juce::int64 value)             { return keyFields.XsetInt64Field (index, value); }
bool XDSPGenericParameterID::XsetKeyDoubleField (int index, double value)                 { return keyFields.XsetDoubleField (index, value); }
bool XDSPGenericParameterID::XsetKeyBooleanField (int index, bool value)                  { return keyFields.XsetBooleanField (index, value); }
bool XDSPGenericParameterID::XsetKeyStringField (int index, const juce::String& text)     { return keyFields.XsetStringField (index, text); }
bool XDSPGenericParameterID::XsetKeyFloatField (int index, float value)                   { return keyFields.XsetFloatField (index, value); }

void XDSPGenericParameterID::XclearAllFields()
{
    // Only the two buffers are emptied. The IP, message numbers, range and stored keys remain.
    keyFields.XclearFields();
    deviceFields.XclearFields();
}

//==============================================================================
bool XDSPGenericParameterID::XsetProtocolID (int value, bool& changed)     { return setWithChangeFlag (protocolID, value, changed); }
bool XDSPGenericParameterID::XsetWriteMsgID (int value, bool& changed)     { return setWithChangeFlag (writeMsgID, value, changed); }
bool XDSPGenericParameterID::XsetWriteReplyID (int value, bool& changed)   { return setWithChangeFlag (writeReplyID, value, changed); }
bool XDSPGenericParameterID::XsetReadMsgID (int value, bool& changed)      { return setWithChangeFlag (readMsgID, value, changed); }
bool XDSPGenericParameterID::XsetReadReplyID (int value, bool& changed)    { return setWithChangeFlag (readReplyID, value, changed); }

// A value of 5 fails the first test, so && never reaches the helper, and both the field and the
// flag stay untouched.
bool XDSPGenericParameterID::XsetDecimals (int value, bool& changed)
{
    return value <= 4 && setWithChangeFlag (decimals, value, changed);
}

bool XDSPGenericParameterID::XsetMinValue (int value, bool& changed)
{
    // Checked against the current maximum, so the order of calls matters when both limits move up.
    // Going from 0..1 to 10..20, the maximum must be set first; a minimum of 10 would be refused
    // while the maximum is still 1. Equal limits are accepted.
    return value <= maximum && setWithChangeFlag (minimum, value, changed);
}

bool XDSPGenericParameterID::XsetMaxValue (int value, bool& changed)
{
    // The mirror case: when both limits move down, from 10..20 to 0..5, the minimum must be set
    // first, since a maximum of 5 is below the old minimum of 10.
    return value >= minimum && setWithChangeFlag (maximum, value, changed);
}

juce::String XDSPGenericParameterID::XgetDebugText() const
{
    juce::String text ("Parameter Other Value:");

    // Dumps the device-parameter bytes only, not the key fields. Padding keeps two digits per
    // byte, so 10 appears as "0a".
    for (int i = 0; i < deviceFields.getUsedBytes(); ++i)
        text << juce::String::toHexString ((int) deviceFields.getData()[i]).paddedLeft ('0', 2) << " ";

    return text;
}

//==============================================================================
void XinitializeParameterID (const XGenericProtocolDescription& description, XDSPGenericParameterID& id)
{
    // Both calls write straight into the identifier's own buffers and compute no key, so the
    // unique key has to be requested anew with XgetUniqueKey afterwards.
    GenericParameterDefaults::fillBuffer (id.getKeyFields(), description.getKeyParameters());
    description.XinitializeDeviceParamBuffer (id.getDeviceParameterFields());
}

namespace
{
    /** The number held in host order by the first bytes; bytes it is not given are zero. */
    template <typename Number>
    Number numberFromBytes (const juce::uint8* bytes, int count)
    {
        // Zeroed first so that a short input leaves defined bytes behind. On a little-endian host,
        // the two bytes 0x34 0x12 read as a 32-bit number give 0x1234.
        juce::uint8 raw[sizeof (Number)] {};
        // The count must not be negative, as the cast would turn it into a huge size;
        // xsetKeyFieldFromBytes rejects such counts beforehand. The smaller size wins, so surplus
        // input cannot overrun raw.
        std::memcpy (raw, bytes, juce::jmin ((size_t) count, sizeof (Number)));

        Number value;
        // Copied rather than read through a cast pointer, because message bytes need not be
        // aligned for the number type.
        std::memcpy (&value, raw, sizeof (Number));
        return value;
    }
}

// The field type picks both the reading width and the typed setter, whose answer is returned
// directly. The device-number type uses just the first byte and widens it before adding 1, so 255
// becomes 256 instead of wrapping to 0.
bool xsetKeyFieldFromBytes (XDSPGenericParameterID& id, int fieldType, int keyIndex, const juce::uint8* bytes, int count)
{
    // Guarantees at least one readable byte, which the device-number case needs for bytes[0], and
    // a positive count for the size casts below.
    if (bytes == nullptr || count <= 0)
        return false;

    switch (fieldType)
    {
        case X_FIELD_BINARY:            return id.XsetKeyBinaryField (keyIndex, bytes, count);

        // These types share one reading: the first byte is the value, whatever the count.
        case X_FIELD_UINT8:
        case X_FIELD_ASCII_HEX_BYTE:
        case X_FIELD_KORVEL_BYTE:       return id.XsetKeyUInt8Field (keyIndex, numberFromBytes<juce::uint8> (bytes, count));

        case X_FIELD_UINT16:            return id.XsetKeyUInt16Field (keyIndex, numberFromBytes<juce::uint16> (bytes, count));
        case X_FIELD_UINT32:            return id.XsetKeyUInt32Field (keyIndex, numberFromBytes<juce::uint32> (bytes, count));
        case X_FIELD_UINT64:            return id.XsetKeyUInt64Field (keyIndex, numberFromBytes<juce::uint64> (bytes, count));
        case X_FIELD_INT8:              return id.XsetKeyInt8Field (keyIndex, numberFromBytes<juce::int8> (bytes, count));
        case X_FIELD_INT16:             return id.XsetKeyInt16Field (keyIndex, numberFromBytes<juce::int16> (bytes, count));

        // Booleans and integers sent as text also land here as signed 32-bit numbers in binary
        // form; no text is parsed. The key field must therefore be a signed 32-bit one, not a
        // boolean field.
        case X_FIELD_INT32:
        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
        case X_FIELD_ASCII_INT32:
        case X_FIELD_KORVEL_INT:        return id.XsetKeyInt32Field (keyIndex, numberFromBytes<juce::int32> (bytes, count));

        case X_FIELD_INT64:             return id.XsetKeyInt64Field (keyIndex, numberFromBytes<juce::int64> (bytes, count));

        // The bytes are taken as the bit pattern of a double, for the ASCII type too, so the
        // caller must have converted any digits beforehand.
        case X_FIELD_DOUBLE:
        case X_FIELD_ASCII_DOUBLE:      return id.XsetKeyDoubleField (keyIndex, numberFromBytes<double> (bytes, count));

        case X_FIELD_FLOAT:             return id.XsetKeyFloatField (keyIndex, numberFromBytes<float> (bytes, count));

        // The quoted variants are handled like plain text, and nothing here strips quotation
        // marks.
        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
            return id.XsetKeyStringField (keyIndex, XUtility::textFromUtf8Bytes (bytes, (size_t) count));

        // The wire carries the device number 0-based; the device parameters hold it 1-based.
        case X_FIELD_KORVEL_DEVICE_ID:  return id.XsetKeyInt32Field (keyIndex, (juce::int32) bytes[0] + 1);

        // Reached before any setter is called, so an unlisted type leaves the identifier as it
        // was.
        default:                        return false;
    }
}
