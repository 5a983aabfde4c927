// Walking received bytes with the fields of a generic message.

#include "thirdparty/XGenericMessage.h"

#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"
#include "thirdparty/GenericChecksum.h"
#include "thirdparty/GenericWireBytes.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericMessageDescription.h"

#include <cstring>

namespace
{
    /** True when the bytes, up to a zero byte, are exactly one of the words of truth. */
    bool isTrueWord (const juce::uint8* bytes, int size)
    {
        // A zero byte ends the word early, so "ON" padded with zeros to a width of 4 still
        // compares as two characters. The length must then agree exactly: "ONE" is not true, and
        // neither is "on".
        const auto* zero = static_cast<const juce::uint8*> (std::memchr (bytes, 0, (size_t) size));
        const auto length = (size_t) (zero != nullptr ? zero - bytes : size);

        for (const char* word : { "TRUE", "YES", "ON" })
            if (length == std::strlen (word) && std::memcmp (bytes, word, length) == 0)
                return true;

        return false;
    }

    /** The hex value of the text's hex digits, other characters skipped, kept in 8 bits. */
    juce::uint8 hexByteOf (const juce::uint8* bytes, int size)
    {
        // Each digit pushes the earlier ones up by four bits, so only the last two count: "1a2"
        // passes through 0x01 and 0x1a to 0xa2. Text without a hex digit gives 0.
        juce::uint8 value = 0;

        for (int i = 0; i < size; ++i)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) bytes[i]);

            if (digit >= 0)
                value = (juce::uint8) ((value << 4) | digit);
        }

        return value;
    }

    // The argument's type decides how many bytes are stored, so the casts at the calls matter: a
    // plain int where a byte is meant would store four bytes and no longer match a one-byte
    // defined value.
    template <typename Number>
    int putNumber (Number number, juce::uint8* destination)
    {
        std::memcpy (destination, &number, sizeof (Number));
        return (int) sizeof (Number);
    }
}

// Works in three steps: find the field's end, decode its bytes into the form the builder starts
// from, then store and compare. A failed result is for the caller to log; a mismatch or the end of
// input is reported through reading with an ok result. Only a field that was taken or mismatched
// moves the input on.
juce::Result XGenericMessage::readField (int index, Received& input, GenericChecksum& checksum,
                                         ChecksumField& checksumField, FieldReading& reading)
{
    const auto& field = fieldAt (index);
    const int type = field.getFieldType();
    const int width = field.getWidth();
    const int valueSize = GenericWire::getValueSize (type);
    const int remaining = input.length - input.consumed;
    const auto* at = input.bytes + input.consumed;

    reading = FieldReading::taken;

    //==============================================================================
    // Where the field ends: its own bytes, and those it consumes (with a read terminator).
    int fieldSize = 0;
    // Kept apart from fieldSize so that a terminator can be consumed without becoming part of the
    // value.
    int taken = 0;

    const auto problem = GenericWire::checkTextField (field);

    if (problem.isNotEmpty())
        return juce::Result::fail (problem);

    if (type == X_FIELD_CHECKSUM && width < 1)
        return juce::Result::fail ("checksum field without a width");

    // With the terminator ';', the bytes "12;34" give a field of 2 bytes. It takes 3 when the
    // terminator is read; otherwise the next field starts at the ';'. A negative width sets no
    // limit. If no terminator is found, the field runs to the limit and counts as present, even
    // where the input stops.
    if (GenericWire::isTerminated (field))
    {
        const int limit = width >= 0 ? juce::jmin (remaining, width) : remaining;
        const auto* end = static_cast<const juce::uint8*> (std::memchr (at, field.getTerminatorByte(), (size_t) limit));

        fieldSize = end != nullptr ? (int) (end - at) : limit;
        taken = fieldSize + (end != nullptr && field.readsTerminator() ? 1 : 0);
    }
    else
    {
        int needed = valueSize;

        switch (type)
        {
            case X_FIELD_BINARY:
            case X_FIELD_CHECKSUM:          needed = width; break;
            // The lead byte and three digits.
            case X_FIELD_KORVEL_INT:        needed = 4; break;
            case X_FIELD_KORVEL_BYTE:
            case X_FIELD_KORVEL_DEVICE_ID:  needed = 1; break;
            default:
                // Not terminated, a text or boolean field has a fixed width.
                if (isGenericTextFieldType (type) || (type >= X_FIELD_BOOL_TRUE_FALSE && type <= X_FIELD_BOOL_ON_OFF))
                    needed = width;

                break;
        }

        // A field the input cuts short is missing, like every field after it.
        if (needed > remaining)
        {
            // A 4-byte integer with 3 bytes left ends the walk here, before anything is stored or
            // consumed.
            reading = FieldReading::inputEnded;
            return juce::Result::ok();
        }

        fieldSize = taken = needed;
    }

    //==============================================================================
    // The received value in the form the value block keeps.
    juce::uint8 number[8] {};
    // Stays null for a checksum and for types the switch doesn't know, which therefore store no
    // value. Otherwise it points into the input or at number, so it has to be copied before this
    // call returns.
    const juce::uint8* received = nullptr;
    int receivedSize = 0;

    switch (type)
    {
        case X_FIELD_BINARY:
        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
            received = at;
            receivedSize = fieldSize;
            break;

        case X_FIELD_UINT8:
        case X_FIELD_INT8:
        case X_FIELD_UINT16:
        case X_FIELD_INT16:
        case X_FIELD_UINT32:
        case X_FIELD_INT32:
        case X_FIELD_UINT64:
        case X_FIELD_INT64:
        case X_FIELD_DOUBLE:
        case X_FIELD_FLOAT:
            GenericWire::reorder (at, number, valueSize, field.isLittleEndian());
            received = number;
            receivedSize = valueSize;
            break;

        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
            receivedSize = putNumber ((juce::int32) (isTrueWord (at, fieldSize) ? 1 : 0), number);
            received = number;
            break;

        case X_FIELD_ASCII_HEX_BYTE:
            receivedSize = putNumber (hexByteOf (at, fieldSize), number);
            received = number;
            break;

        case X_FIELD_ASCII_DOUBLE:
            // Both ends are passed because received text need not be followed by a zero byte, and
            // digits of the next field must stay out.
            receivedSize = putNumber (XUtility::readLeadingDouble (reinterpret_cast<const char*> (at),
                                                                   reinterpret_cast<const char*> (at + fieldSize)),
                                      number);
            received = number;
            break;

        case X_FIELD_ASCII_INT32:
            receivedSize = putNumber ((juce::int32) XUtility::XreadLeadingInteger (XUtility::textFromUtf8Bytes (at, (size_t) fieldSize)),
                                      number);
            received = number;
            break;

        case X_FIELD_KORVEL_INT:
            // Undoes the builder's digits: 33, 40 and 48 give (1 * 96 + 8) * 96 + 16 = 10000.
            receivedSize = putNumber ((juce::int32) (((at[1] - 32) * 96 + (at[2] - 32)) * 96 + (at[3] - 32)), number);
            received = number;
            break;

        case X_FIELD_KORVEL_BYTE:
        case X_FIELD_KORVEL_DEVICE_ID:
            receivedSize = putNumber ((juce::uint8) (at[0] - 32), number);
            received = number;
            break;

        case X_FIELD_CHECKSUM:
            // Only the place is noted, since fields still to come may belong to the sum. It must
            // be taken before consumed moves past the field.
            checksumField = { input.consumed, width, field.isLittleEndian() };
            checksum.setKind (field.getChecksumType());
            break;

        default:
            break;
    }

    //==============================================================================
    // The defined value, in the same form, is what the field keeps; a validated field must match it.
    GenericWire::ByteSink store (values + valueLength, bufferSize - valueLength);
    const auto& defined = field.getDefinedValue();
    const auto* definedBytes = static_cast<const juce::uint8*> (defined.getData());
    // As in building, a defined value of the wrong size for a number is ignored. The received
    // value is then kept and nothing is validated.
    const bool hasDefined = received != nullptr && field.hasDefinedValue() && defined.getSize() > 0
                            && (valueSize == 0 || (int) defined.getSize() == valueSize);

    // The defined value is stored even when the field doesn't validate and the input held
    // something else.
    if (hasDefined)
    {
        if (valueSize > 0)
            store.put (definedBytes, valueSize);
        else
            GenericWire::putTextField (store, field, definedBytes, (int) defined.getSize(), false);

        // Sizes are compared first, so memcmp never runs past the shorter value. A mismatch still
        // stores and consumes the field; the caller ends the walk.
        if (field.validates()
            && (store.getSize() != receivedSize || std::memcmp (values + valueLength, received, (size_t) receivedSize) != 0))
            reading = FieldReading::mismatch;
    }
    else if (received != nullptr)
    {
        store.put (received, receivedSize);
    }

    if (store.hasFailed())
        return juce::Result::fail ("values longer than " + juce::String (bufferSize) + " bytes");

    // An empty value gets no entry, so an empty text is the same as no value. Others are packed in
    // reading order: after values of 4 and 2 bytes, the next one starts at offset 6.
    if (store.getSize() > 0)
    {
        valueOffsets[(size_t) index] = valueLength;
        valueSizes[(size_t) index] = store.getSize();
        valueLength += store.getSize();
    }

    input.consumed += taken;
    return juce::Result::ok();
}

// Reads fields in order until the input, the fields or the agreement ends, summing as it goes, and
// judges the checksum last. Bytes left over after the last field don't affect the result.
bool XGenericMessage::XinterpretMessageBuffer (const juce::uint8* bytes, int length)
{
    // Comes before the description check, so values of an earlier message never outlive a failed
    // call.
    clearValues();
    std::fill (fieldByteCounts.begin(), fieldByteCounts.end(), 0);

    if (description == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XGenericMessage::XinterpretMessageBuffer: Null messsage description");
        return false;
    }

    // Null bytes or a negative length become an empty input. The loop then never runs, and the
    // result is a match unless the description has a checksum field.
    Received input { bytes, bytes != nullptr ? juce::jmax (0, length) : 0, 0 };
    GenericChecksum checksum;
    ChecksumField checksumField;
    bool hasChecksumField = false;
    bool ok = true;

    // Looked up beforehand because the walk may stop before it gets to the checksum field.
    for (int i = 0; i < getNumFields(); ++i)
        hasChecksumField = hasChecksumField || fieldAt (i).getFieldType() == X_FIELD_CHECKSUM;

    // Running out of input exactly between two fields ends the walk as a match so far. It also
    // means readField has at least one byte to look at.
    for (int i = 0; i < getNumFields() && input.consumed < input.length && ok; ++i)
    {
        const int start = input.consumed;
        auto reading = FieldReading::taken;
        const auto result = readField (i, input, checksum, checksumField, reading);

        if (result.failed())
        {
            // Drops what earlier fields stored, so no partial set of values remains.
            clearValues();
            XUtility::XlogMessageString (XUtility::XlogError, "XGenericMessage::XinterpretMessageBuffer: Message "
                                                                  + juce::String (description->getId()) + ", field "
                                                                  + juce::String (i) + ": " + result.getErrorMessage());
            return false;
        }

        if (reading == FieldReading::inputEnded)
            break;

        const auto& field = fieldAt (i);
        // Includes a consumed terminator, so the sum below covers it too.
        fieldByteCounts[(size_t) i] = input.consumed - start;

        // A summed checksum field counts as building left it, zero, not as what it carries.
        if (field.isInChecksum() && field.getFieldType() == X_FIELD_CHECKSUM)
            checksum.addZeros (field.getChecksumType(), fieldByteCounts[(size_t) i]);
        else if (field.isInChecksum())
            checksum.add (field.getChecksumType(), input.bytes + start, fieldByteCounts[(size_t) i]);

        // Set after summing; a mismatch ends the loop and also skips the checksum test.
        ok = reading != FieldReading::mismatch;
    }

    // A checksum the input never reaches cannot vouch for it.
    if (ok && hasChecksumField)
        ok = checksumField.position >= 0
             && checksum.matches (input.bytes + checksumField.position, checksumField.width, checksumField.littleEndian);

    return ok;
}
