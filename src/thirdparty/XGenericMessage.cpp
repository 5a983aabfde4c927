/*
 * Holds the field values of one generic message, packed end to end in one buffer, and moves them
 * between parameter identifiers, variants and that buffer. XloadMessageParamID walks the fields in
 * description order; loadField picks the source of each value and writes it at the end of the
 * buffer, and the caller then records its offset and size. XreadMessageProxyParam goes the other
 * way: it finds values through getFieldValue, sets the identifier's keys and converts the value
 * field to a variant. Numbers in the buffer are in host order. A size of 0 means no value, a
 * negative one that the buffer is full.
 */
#include "thirdparty/XGenericMessage.h"

#include "foundation/XGeneralNumberText.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"
#include "model/XDSPGenericParameterID.h"
#include "thirdparty/GenericWireBytes.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericMessageDescription.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    template <typename Number>
    int putNumber (Number number, juce::uint8* destination, int room) noexcept
    {
        if ((int) sizeof (Number) > room)
            return -1;

        // Packed values can start at any address, so the number is copied bytewise rather than
        // stored through a Number pointer; numberAt reads it back the same way.
        std::memcpy (destination, &number, sizeof (Number));
        return (int) sizeof (Number);
    }

    template <typename Number>
    Number numberAt (const juce::uint8* bytes) noexcept
    {
        Number number;
        std::memcpy (&number, bytes, sizeof (Number));
        return number;
    }

    double powerOfTen (int exponent)
    {
        return std::pow (10.0, (double) exponent);
    }

    /** The value as the integer a bit mask applies to. A floating value comes
        from received bytes, so NaN gives 0 and the rest is held to the 64-bit
        range rather than converted past it. */
    juce::int64 maskableInteger (const juce::var& value)
    {
        if (! value.isDouble())
            return (juce::int64) value;

        const double number = (double) value;

        if (std::isnan (number))
            return 0;

        constexpr double limit = 9223372036854775808.0;   // 2^63, just past the largest int64
        // The limit itself is already outside the int64 range, hence >= here: 1e30 becomes the
        // largest int64, and -1e30 the smallest.
        return number >= limit ? std::numeric_limits<juce::int64>::max()
             : number <= -limit ? std::numeric_limits<juce::int64>::min()
             : (juce::int64) number;
    }

    /** A parameter field's bytes and count; false when the field is missing. */
    bool parameterFieldBytes (const XGenericFieldBuffer& buffer, int index, const juce::uint8*& bytes, int& count)
    {
        return buffer.getFieldBytes (index, bytes, count);
    }
}

//==============================================================================
XGenericMessage::XGenericMessage (const XGenericMessageDescription* messageDescription)
    : description (messageDescription)
{
    // A null description gives empty lists and a field count of 0, so the loops over fields do
    // nothing.
    const size_t numFields = description != nullptr ? (size_t) description->getFields().size() : 0;
    valueOffsets.assign (numFields, -1);
    valueSizes.assign (numFields, 0);
    fieldByteCounts.assign (numFields, 0);
}

XGenericMessage::~XGenericMessage() = default;

int XGenericMessage::getNumFields() const noexcept
{
    // The lists are sized once; a description edited since then is read no further than both reach.
    return description != nullptr ? juce::jmin ((int) valueSizes.size(), description->getFields().size()) : 0;
}

const XGenericFieldDescription& XGenericMessage::fieldAt (int index) const
{
    // The index is not checked and the description is dereferenced, so callers must stay within 0
    // to getNumFields() - 1.
    return *description->getFields().getUnchecked (index);
}

void XGenericMessage::clearValues() noexcept
{
    // The bytes themselves stay in the buffer; resetting the length, offsets and sizes is what
    // makes them unreachable. The output and the field byte counts are not touched.
    valueLength = 0;
    std::fill (valueOffsets.begin(), valueOffsets.end(), -1);
    std::fill (valueSizes.begin(), valueSizes.end(), 0);
}

const juce::uint8* XGenericMessage::getFieldValue (int index, int& size) const noexcept
{
    size = 0;

    // A field that was never loaded and one whose value came out empty look the same to the
    // caller: null with a size of 0.
    if (index < 0 || index >= (int) valueSizes.size() || valueSizes[(size_t) index] <= 0)
        return nullptr;

    size = valueSizes[(size_t) index];
    return values + valueOffsets[(size_t) index];
}

int XGenericMessage::getFieldByteCount (int index) const noexcept
{
    return index >= 0 && index < (int) fieldByteCounts.size() ? fieldByteCounts[(size_t) index] : 0;
}

const juce::uint8* XGenericMessage::XgetMessageBuffer (int& length) const
{
    // The length is set even when null is returned, so it is 0 for a message without output.
    length = outputLength;
    return outputLength > 0 ? output : nullptr;
}

//==============================================================================
int XGenericMessage::xloadFieldValueFromVariant (const XGenericFieldDescription& field, const juce::var& value,
                                                 int decimals, juce::uint8* destination, int room)
{
    const int number = static_cast<int> (value);

    switch (field.getFieldType())
    {
        // Signed and unsigned types can share a case because only the low bits are stored: -1 and
        // 255 both become the byte 0xFF. The field type decides on reading which of the two it is.
        case X_FIELD_UINT8:
        case X_FIELD_INT8:
        case X_FIELD_ASCII_HEX_BYTE:
        case X_FIELD_KORVEL_BYTE:
            return putNumber ((juce::uint8) number, destination, room);

        case X_FIELD_UINT16:
        case X_FIELD_INT16:
            return putNumber ((juce::uint16) number, destination, room);

        case X_FIELD_UINT32:
        case X_FIELD_INT32:
        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
        case X_FIELD_ASCII_INT32:
        case X_FIELD_KORVEL_INT:
            return putNumber ((juce::int32) number, destination, room);

        case X_FIELD_UINT64:
        case X_FIELD_INT64:
            return putNumber ((juce::int64) number, destination, room);

        // The integer is taken as already holding its decimals: 1250 with 2 decimals is stored as
        // 12.5.
        case X_FIELD_DOUBLE:
        case X_FIELD_ASCII_DOUBLE:
            return putNumber (number / powerOfTen (decimals), destination, room);

        case X_FIELD_FLOAT:
            return putNumber ((float) (number / powerOfTen (decimals)), destination, room);

        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
        {
            juce::String text;

            // A string table takes precedence, and then the value is used as the number to look
            // up, even if it is a string. Without a table a string is stored as it is, and
            // anything else is scaled and formatted as a number.
            if (const auto* table = field.getStringTable())
                text = table->XlookupTextByValue (number);
            else if (value.isString())
                text = value.toString();
            else
                text = XUtility::XformatGeneralNumber (number / powerOfTen (decimals));

            // The text is stored without a terminator, so its end is known only from the size
            // recorded for the field.
            const int size = (int) text.getNumBytesAsUTF8();

            if (size > room)
                return -1;

            std::memcpy (destination, text.toRawUTF8(), (size_t) size);
            return size;
        }

        // The wire carries the device number 0-based.
        case X_FIELD_KORVEL_DEVICE_ID:
            return putNumber ((juce::uint8) (number - 1), destination, room);

        default:
            // Types not listed above, binary among them, get no value from a variant; this is not
            // an error.
            return 0;
    }
}

int XGenericMessage::xcopyParameterFieldValue (int fieldType, const juce::uint8* bytes, int count,
                                               juce::uint8* destination, int room) noexcept
{
    // A missing or empty parameter leaves the field without a value and does not stop the load.
    if (bytes == nullptr || count <= 0)
        return 0;

    int size = 0;

    switch (fieldType)
    {
        case X_FIELD_BINARY:
        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
            // Binary and text values have no size of their own type, so the whole parameter is
            // taken.
            size = count;
            break;

        case X_FIELD_KORVEL_DEVICE_ID:
            // The parameter holds the device number 1-based, so device 1 is stored as 0, the same
            // form xloadFieldValueFromVariant produces.
            return putNumber ((juce::uint8) (bytes[0] - 1), destination, room);

        default:
            size = GenericWire::getValueSize (fieldType);

            // A parameter shorter than the field's value would be read past its end.
            if (size > count)
                return 0;

            break;
    }

    if (size > room)
        return -1;

    std::memcpy (destination, bytes, (size_t) size);
    return size;
}

int XGenericMessage::loadField (const XGenericFieldDescription& field, XDSPGenericParameterID& parameterID,
                                const juce::Array<juce::var>* proxyValues, int& proxyIndex, const juce::var& value,
                                const juce::var& dynamicPort, int& sequenceNumber)
{
    // Nothing here advances valueLength; XloadMessageParamID does so after a successful return.
    // Whatever is written below therefore starts at the same place, and a later source replaces an
    // earlier one.
    auto* destination = values + valueLength;
    const int room = bufferSize - valueLength;
    const int decimals = parameterID.getDecimals();
    int size = 0;

    // Each proxy field takes its own entry, so a void entry leaves the later fields theirs.
    if (field.isProxy() && proxyValues != nullptr && proxyIndex < proxyValues->size())
    {
        const auto& proxyValue = proxyValues->getReference (proxyIndex++);

        if (! proxyValue.isVoid())
            size = xloadFieldValueFromVariant (field, proxyValue, decimals, destination, room);

        // Returning at once keeps the sources below from replacing the negative size and hiding
        // that the value did not fit.
        if (size < 0)
            return size;
    }

    const int parameterNumber = field.getParameterNumber();
    const juce::uint8* bytes = nullptr;
    int count = 0;

    // This chain also runs for a proxy field. If one of its branches applies, its result replaces
    // the proxy value; if none does, the proxy value stands. The first matching role wins, and a
    // key role with a negative parameter number falls through to the next one.
    if (field.isKey() && parameterNumber >= 0)
    {
        size = parameterFieldBytes (parameterID.getKeyFields(), parameterNumber, bytes, count)
                   ? xcopyParameterFieldValue (field.getFieldType(), bytes, count, destination, room)
                   : 0;
    }
    else if (field.isDeviceKey() && parameterNumber >= 0)
    {
        size = parameterFieldBytes (parameterID.getDeviceParameterFields(), parameterNumber, bytes, count)
                   ? xcopyParameterFieldValue (field.getFieldType(), bytes, count, destination, room)
                   : 0;
    }
    else if (field.isValue())
    {
        size = xloadFieldValueFromVariant (field, value, decimals, destination, room);
    }
    else if (field.isDynamicUdpPort())
    {
        size = xloadFieldValueFromVariant (field, dynamicPort, decimals, destination, room);
    }
    else if (field.isSequenceNumber())
    {
        size = xloadFieldValueFromVariant (field, sequenceNumber, decimals, destination, room);
        // The number is stored before it is raised, so a caller passing 7 sends 7 and gets 8 back
        // for the next message. The caller's count moves on once per sequence field, also when the
        // load fails later.
        ++sequenceNumber;
    }

    return size;
}

bool XGenericMessage::XloadMessageParamID (XDSPGenericParameterID* parameterID, const juce::Array<juce::var>* proxyValues,
                                           const juce::var& value, const juce::var& dynamicPort, int& sequenceNumber)
{
    // Clearing comes before the checks, so a call that fails on a null argument does not leave the
    // values of an earlier load readable.
    clearValues();

    if (description == nullptr || parameterID == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XGenericMessage::XloadMessageParamID: Null messsage description");
        return false;
    }

    // Counts the proxy fields met so far, across all calls of loadField, so the second proxy field
    // takes the second entry wherever it stands in the message.
    int proxyIndex = 0;

    for (int i = 0; i < getNumFields(); ++i)
    {
        const int size = loadField (fieldAt (i), *parameterID, proxyValues, proxyIndex, value, dynamicPort,
                                    sequenceNumber);

        // One value that does not fit drops the whole message, so that no partly loaded set of
        // values can be used.
        if (size < 0)
        {
            clearValues();
            XUtility::XlogMessageString (XUtility::XlogError, "XGenericMessage::XloadMessageParamID: Values of message "
                                                                  + juce::String (description->getId())
                                                                  + " do not fit " + juce::String (bufferSize)
                                                                  + " bytes");
            return false;
        }

        // Values of 1, 4 and 0 bytes get the offsets 0, 1 and -1, and the length ends at 5. The
        // offset must be stored before the length grows, since it is the old length.
        if (size > 0)
        {
            valueOffsets[(size_t) i] = valueLength;
            valueSizes[(size_t) i] = size;
            valueLength += size;
        }
    }

    return true;
}

//==============================================================================
void XGenericMessage::xreadFieldValueToVariant (const XGenericFieldDescription& field, const juce::uint8* bytes,
                                                int size, juce::var& value)
{
    const int type = field.getFieldType();
    const int needed = GenericWire::getValueSize (type);

    // Text types have a needed size of 0, so at least one byte is asked for. When the bytes are
    // too few, the variant keeps what it held before.
    if (bytes == nullptr || size < juce::jmax (1, needed))
        return;

    // The scale undoes the division made on loading: with 2 decimals, 12.5 is read as 1250. It
    // comes from the field here, while loading takes the decimals of the parameter identifier.
    const double scale = powerOfTen (field.getValueDecimals());

    switch (type)
    {
        case X_FIELD_UINT8:
        case X_FIELD_ASCII_HEX_BYTE:
        case X_FIELD_KORVEL_BYTE:       value = (int) bytes[0]; break;
        case X_FIELD_UINT16:            value = (int) numberAt<juce::uint16> (bytes); break;
        // Reading through a signed type keeps the sign: the byte 0xFF gives -1 here and 255 for
        // the unsigned type above.
        case X_FIELD_INT8:              value = (int) numberAt<juce::int8> (bytes); break;
        case X_FIELD_INT16:             value = (int) numberAt<juce::int16> (bytes); break;

        case X_FIELD_UINT32:
        case X_FIELD_INT32:
        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
        case X_FIELD_ASCII_INT32:
        case X_FIELD_KORVEL_INT:        value = (int) numberAt<juce::int32> (bytes); break;

        case X_FIELD_UINT64:
        case X_FIELD_INT64:             value = numberAt<juce::int64> (bytes); break;

        case X_FIELD_DOUBLE:
        case X_FIELD_ASCII_DOUBLE:      value = numberAt<double> (bytes) * scale; break;
        case X_FIELD_FLOAT:             value = (double) numberAt<float> (bytes) * scale; break;

        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
        {
            const auto text = XUtility::textFromUtf8Bytes (bytes, (size_t) size);

            // With a table the text is turned back into its value, the reverse of the lookup made
            // on loading.
            if (const auto* table = field.getStringTable())
                value = table->XlookupValueByText (text);
            else
                value = text;

            break;
        }

        // The wire carries the device number 0-based; the value is 1-based.
        case X_FIELD_KORVEL_DEVICE_ID:  value = (int) bytes[0] + 1; break;

        default:
            break;
    }
}

bool XGenericMessage::XreadMessageProxyParam (const XGenericProcessProxy* processProxy,
                                              XDSPGenericParameterID* parameterID, juce::var& value)
{
    if (description == nullptr || processProxy == nullptr || parameterID == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XGenericMessage::XreadMessageProxyParam: Null messsage description");
        return false;
    }

    const auto& keyFields = processProxy->getKeyFields();

    // The position in the list is the key's index in the identifier, and the entry says where its
    // bytes come from. With the entries 3 and -1, key 0 is read from message field 3 and key 1
    // from the hardcoded keys.
    for (int key = 0; key < keyFields.size(); ++key)
    {
        const int fieldIndex = keyFields.getUnchecked (key);

        // An entry past the last field is skipped: that key is not set, and the remaining ones are
        // still handled.
        if (fieldIndex >= getNumFields())
            continue;

        const juce::uint8* bytes = nullptr;
        int count = 0;
        int fieldType = X_FIELD_UNKNOW_TYPE;

        if (fieldIndex < 0)
        {
            if (const auto* hardcoded = processProxy->getHardcodedKeys().findFirst (key))
            {
                // The pointer refers to memory owned by the hardcoded entry and is used within
                // this pass of the loop.
                bytes = static_cast<const juce::uint8*> (hardcoded->value.getData());
                count = hardcoded->getWidth();
                fieldType = hardcoded->fieldType;
            }
        }
        else
        {
            bytes = getFieldValue (fieldIndex, count);
            fieldType = fieldAt (fieldIndex).getFieldType();
        }

        // A key without bytes, because its field has no value or no hardcoded entry was found, is
        // left as it is in the identifier.
        if (bytes != nullptr && count > 0)
            xsetKeyFieldFromBytes (*parameterID, fieldType, key, bytes, count);
    }

    const int valueField = processProxy->getValueField();
    int size = 0;

    // Without a valid value field, or when that field has no value, the variant is left alone and
    // the call still returns true, as the keys may be all that was wanted.
    if (valueField >= 0 && valueField < getNumFields())
    {
        if (const auto* bytes = getFieldValue (valueField, size))
        {
            xreadFieldValueToVariant (fieldAt (valueField), bytes, size, value);

            // The mask applies before the shift: 182 with mask 0xF0 gives 176, and a shift of 4
            // makes it 11. The remainder keeps a positive shift below 32, so 36 acts as 4. A mask
            // of 0 means neither step is done and the variant keeps its type.
            if (const auto mask = processProxy->getValueBitMask(); mask != 0)
                value = (int) ((maskableInteger (value) & mask) >> (processProxy->getValueBitShift() % 32));
        }
    }

    return true;
}
