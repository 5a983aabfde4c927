// Building the bytes of a generic message from its defined and loaded values.

#include "thirdparty/XGenericMessage.h"

#include "foundation/XLog.h"
#include "thirdparty/GenericChecksum.h"
#include "thirdparty/GenericNumberFormat.h"
#include "thirdparty/GenericWireBytes.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericMessageDescription.h"

#include <cstring>

namespace
{
    // Copies the bytes instead of casting the pointer, because loaded values are packed end to
    // end: after a three-byte text, a double starts at offset 3, which is no aligned address. The
    // caller must supply at least sizeof (Number) bytes.
    template <typename Number>
    Number numberAt (const juce::uint8* bytes) noexcept
    {
        Number number;
        std::memcpy (&number, bytes, sizeof (Number));
        return number;
    }

    void putText (GenericWire::ByteSink& sink, const char* text)
    {
        sink.put (reinterpret_cast<const juce::uint8*> (text), (int) std::strlen (text));
    }

    // The words for true here are the ones isTrueWord in the reading half compares with, capitals
    // included, so a change to one side needs the same change on the other.
    const char* booleanWord (int fieldType, bool isTrue)
    {
        switch (fieldType)
        {
            case X_FIELD_BOOL_YES_NO:   return isTrue ? "YES" : "NO";
            case X_FIELD_BOOL_ON_OFF:   return isTrue ? "ON" : "OFF";
            default:                    return isTrue ? "TRUE" : "FALSE";
        }
    }

    /** Writes the text of an ASCII number with the room the sink has left. */
    template <typename Formatter>
    void putFormatted (GenericWire::ByteSink& sink, Formatter&& format)
    {
        // The formatter writes straight into the free space behind the sink's end, and reserve
        // then claims those bytes. This relies on reserve leaving them as written. A negative
        // length means no text was produced, and failing the sink lets renderField report it.
        const int length = format (sink.getEnd(), sink.getRoom());

        if (length < 0)
            sink.fail();
        else
            sink.reserve (length);
    }
}

// Appends one field at the sink's end, so fields must be rendered in index order. It first settles
// which value to use, then writes it as the type asks. The checksum is not computed here: its
// place is only noted for XgenerateMessageBuffer.
juce::Result XGenericMessage::renderField (int index, GenericWire::ByteSink& sink, GenericChecksum& checksum,
                                           ChecksumField& checksumField) const
{
    const auto& field = fieldAt (index);
    const int type = field.getFieldType();
    // Positive for types whose value has one exact size. Zero sends the field down the
    // variable-length path below.
    const int valueSize = GenericWire::getValueSize (type);

    int loadedSize = 0;
    const auto* loaded = getFieldValue (index, loadedSize);
    const auto& defined = field.getDefinedValue();
    const auto* definedBytes = static_cast<const juce::uint8*> (defined.getData());
    // An empty defined value counts as none, so the loaded value gets its turn.
    const bool hasDefined = field.hasDefinedValue() && defined.getSize() > 0;

    // A number takes the first candidate of its exact size, else zero.
    const juce::uint8 zeros[8] {};
    const juce::uint8* value = nullptr;
    int size = 0;

    // For a 4-byte integer, a 2-byte defined value is passed over for a loaded one of 4 bytes.
    // When that is missing or of another size too, the number 0 is sent. So value is never null
    // for a sized type, which the direct reads in the switch depend on.
    if (valueSize > 0)
    {
        value = hasDefined && (int) defined.getSize() == valueSize ? definedBytes
              : (loaded != nullptr && loadedSize == valueSize ? loaded : zeros);
        size = valueSize;
    }
    else if (hasDefined)
    {
        value = definedBytes;
        size = (int) defined.getSize();
    }
    else
    {
        // May be null with size 0 when nothing was loaded.
        value = loaded;
        size = loadedSize;
    }

    // A format counts only in a fixed-width field; otherwise the number formatters get an empty
    // one.
    const bool formatted = field.isFixedWidth() && field.getStringFormat().isNotEmpty();
    const auto format = formatted ? field.getStringFormat() : juce::String();

    switch (type)
    {
        case X_FIELD_BINARY:
        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
        {
            const auto problem = GenericWire::checkTextField (field);

            if (problem.isNotEmpty())
                return juce::Result::fail (problem);

            GenericWire::putTextField (sink, field, value, size, true);
            break;
        }

        case X_FIELD_UINT8:
        case X_FIELD_INT8:
            sink.put (value[0]);
            break;

        case X_FIELD_UINT16:
        case X_FIELD_INT16:
        case X_FIELD_UINT32:
        case X_FIELD_INT32:
        case X_FIELD_UINT64:
        case X_FIELD_INT64:
        case X_FIELD_DOUBLE:
        case X_FIELD_FLOAT:
            // Values are kept in host order and turned to the field's order only here: 0x1234 goes
            // out as 12 34, or as 34 12 when little endian. Without room there is no target, and
            // the check after the switch reports it.
            if (auto* target = sink.reserve (valueSize))
                GenericWire::reorder (value, target, valueSize, field.isLittleEndian());

            break;

        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
            // A boolean is kept as a 32-bit integer, and every non-zero number counts as true.
            putText (sink, booleanWord (type, numberAt<juce::int32> (value) != 0));
            break;

        case X_FIELD_ASCII_HEX_BYTE:
        {
            // High half first, in lower case: 0x3C becomes "3c".
            const char* digits = "0123456789abcdef";
            sink.put ((juce::uint8) digits[value[0] >> 4]);
            sink.put ((juce::uint8) digits[value[0] & 0x0f]);
            break;
        }

        case X_FIELD_ASCII_DOUBLE:
            putFormatted (sink, [&] (juce::uint8* target, int room)
            {
                return GenericNumberFormat::formatDouble (format, numberAt<double> (value), target, room);
            });
            break;

        case X_FIELD_ASCII_INT32:
            putFormatted (sink, [&] (juce::uint8* target, int room)
            {
                return GenericNumberFormat::formatInteger (format, numberAt<juce::int32> (value), target, room);
            });
            break;

        case X_FIELD_KORVEL_INT:
        {
            // 0x12, then three base-96 digits from the most significant, each shifted to a printable byte.
            const auto number = numberAt<juce::int32> (value);
            // For 10000 the digits are 10000 / 9216 = 1, 104 % 96 = 8 and 10000 % 96 = 16, sent as
            // 33, 40 and 48. Three digits cover 0 to 884735.
            sink.put (0x12);
            sink.put ((juce::uint8) ((number / 9216) % 96 + 32));
            sink.put ((juce::uint8) ((number / 96) % 96 + 32));
            sink.put ((juce::uint8) (number % 96 + 32));
            break;
        }

        case X_FIELD_KORVEL_BYTE:
        case X_FIELD_KORVEL_DEVICE_ID:
            // The sum is cut to 8 bits, so 230 goes out as 6. The reader's subtraction wraps the
            // same way and gives 230 again.
            sink.put ((juce::uint8) (value[0] + 32));
            break;

        case X_FIELD_CHECKSUM:
            if (field.getWidth() < 1)
                return juce::Result::fail ("checksum field without a width");

            // Filled once every field is written: a checksum may come before the bytes it covers.
            checksumField = { sink.getSize(), field.getWidth(), field.isLittleEndian() };
            // The position above had to be taken before these zeros move the sink's end.
            sink.putZeros (field.getWidth());
            checksum.setKind (field.getChecksumType());
            break;

        default:
            break;
    }

    // The cases above don't check their own writes, so a sink that ran out of room at any of them
    // is caught here.
    if (sink.hasFailed())
        return juce::Result::fail ("longer than " + juce::String (bufferSize) + " bytes");

    return juce::Result::ok();
}

const juce::uint8* XGenericMessage::XgenerateMessageBuffer (int& length)
{
    // Both lengths are cleared before anything can fail, so a failed build doesn't leave the
    // previous message's length standing.
    length = 0;
    outputLength = 0;

    if (description == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XGenericMessage::XgenerateMessageBuffer: Null messsage description");
        return nullptr;
    }

    GenericWire::ByteSink sink (output, bufferSize);
    GenericChecksum checksum;
    ChecksumField checksumField;

    for (int i = 0; i < getNumFields(); ++i)
    {
        // The difference in sink size gives the field's full extent, whatever its type added
        // around the value.
        const int start = sink.getSize();
        const auto result = renderField (i, sink, checksum, checksumField);

        if (result.failed())
        {
            // Fields before the failing one have already set their counts, which would describe a
            // message that doesn't exist.
            std::fill (fieldByteCounts.begin(), fieldByteCounts.end(), 0);
            XUtility::XlogMessageString (XUtility::XlogError, "XGenericMessage::XgenerateMessageBuffer: Message "
                                                                  + juce::String (description->getId()) + ", field "
                                                                  + juce::String (i) + ": " + result.getErrorMessage());
            return nullptr;
        }

        const auto& field = fieldAt (i);
        fieldByteCounts[(size_t) i] = sink.getSize() - start;

        // Sums the bytes as rendered, not the value: a field from 4 to 6 adds the two bytes at
        // output + 4. A checksum field that is itself summed adds its placeholder zeros.
        if (field.isInChecksum())
            checksum.add (field.getChecksumType(), output + start, fieldByteCounts[(size_t) i]);
    }

    // Must follow the loop, since fields after the checksum may be part of the sum. Position -1
    // means no checksum field was met.
    if (checksumField.position >= 0)
        checksum.write (output + checksumField.position, checksumField.width, checksumField.littleEndian);

    outputLength = sink.getSize();
    length = outputLength;
    return output;
}
