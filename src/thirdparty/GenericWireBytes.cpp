/*
 * Holds the byte-level rules for generic message fields: value sizes, number byte order and the
 * layout of binary and text fields. putTextField writes through a ByteSink, whose put and putZeros
 * methods all go through reserve, the one place where room is checked and used up. A refused
 * reservation marks the sink as failed for good, so a caller can append a whole message and ask
 * hasFailed once at the end. checkTextField should have accepted a field before putTextField gets
 * it.
 */
#include "thirdparty/GenericWireBytes.h"

#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericFieldTypes.h"

#include <cstring>

namespace GenericWire
{
// The size is that of the stored value, not of its bytes on the wire: an ASCII integer takes 4
// bytes here however many digits it is sent with.
int getValueSize (int fieldType) noexcept
{
    switch (fieldType)
    {
        case X_FIELD_UINT8:
        case X_FIELD_INT8:
        case X_FIELD_ASCII_HEX_BYTE:
        case X_FIELD_KORVEL_BYTE:
        case X_FIELD_KORVEL_DEVICE_ID:
            return 1;

        case X_FIELD_UINT16:
        case X_FIELD_INT16:
            return 2;

        case X_FIELD_UINT32:
        case X_FIELD_INT32:
        case X_FIELD_FLOAT:
        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
        case X_FIELD_ASCII_INT32:
        case X_FIELD_KORVEL_INT:
            return 4;

        case X_FIELD_UINT64:
        case X_FIELD_INT64:
        case X_FIELD_DOUBLE:
        case X_FIELD_ASCII_DOUBLE:
            return 8;

        default:
            return 0;
    }
}

bool hasNumberValue (int fieldType) noexcept
{
    return getValueSize (fieldType) > 0;
}

bool isTerminated (const XGenericFieldDescription& field) noexcept
{
    const int type = field.getFieldType();
    // The range test relies on the three boolean types having consecutive codes.
    const bool booleanText = type >= X_FIELD_BOOL_TRUE_FALSE && type <= X_FIELD_BOOL_ON_OFF;
    return (booleanText || isGenericTextFieldType (type)) && ! field.isFixedWidth();
}

void reorder (const juce::uint8* from, juce::uint8* to, int size, bool littleEndian) noexcept
{
    // The two flags differ exactly when host and wire order agree, for example a little-endian
    // field on a little-endian host, and then the bytes are copied as they are.
    if (littleEndian != juce::ByteOrder::isBigEndian())
    {
        std::memmove (to, from, (size_t) size);
        return;
    }

    // On a little-endian host 0x1234 lies as 34 12 and goes out big-endian as 12 34. The blocks
    // must not overlap here, since early writes would replace bytes still to be read.
    for (int i = 0; i < size; ++i)
        to[i] = from[size - 1 - i];
}

//==============================================================================
void ByteSink::put (juce::uint8 byte) noexcept
{
    put (&byte, 1);
}

void ByteSink::put (const juce::uint8* bytes, int count) noexcept
{
    auto* target = reserve (count);

    // The count is tested because an empty value may come with a null pointer, which memcpy must
    // not be given.
    if (target != nullptr && count > 0)
        std::memcpy (target, bytes, (size_t) count);
}

void ByteSink::putZeros (int count) noexcept
{
    auto* target = reserve (count);

    if (target != nullptr && count > 0)
        std::memset (target, 0, (size_t) count);
}

juce::uint8* ByteSink::reserve (int count) noexcept
{
    // Comparing with the room left avoids an overflow that used + count could cause. Once failed,
    // the sink refuses smaller pieces too, so no later bytes close up over a gap.
    if (failed || count < 0 || count > room - used)
    {
        failed = true;
        return nullptr;
    }

    auto* start = data + used;
    used += count;
    return start;
}

//==============================================================================
juce::String checkTextField (const XGenericFieldDescription& field)
{
    const int type = field.getFieldType();

    if (type == X_FIELD_BINARY && field.getWidth() <= 0)
        return "binary field without a width";

    if ((type == X_FIELD_QUOTED_ASCII || type == X_FIELD_DOUBLE_QUOTED_ASCII) && field.isFixedWidth()
        && field.getWidth() < 2)
        return "quoted field narrower than its quotes";

    return {};
}

void putTextField (ByteSink& sink, const XGenericFieldDescription& field, const juce::uint8* value, int size,
                   bool withTerminator) noexcept
{
    const int type = field.getFieldType();
    const int width = field.getWidth();
    // A null value or a negative size is treated as an empty value, so a fixed-width field is
    // still written in full.
    size = value != nullptr ? juce::jmax (0, size) : 0;

    if (type == X_FIELD_BINARY || (type == X_FIELD_ASCII && field.isFixedWidth()))
    {
        const int kept = juce::jmin (size, width);
        sink.put (value, kept);
        sink.putZeros (width - kept);
        return;
    }

    const bool quoted = type == X_FIELD_QUOTED_ASCII || type == X_FIELD_DOUBLE_QUOTED_ASCII;
    const juce::uint8 quote = type == X_FIELD_QUOTED_ASCII ? 0x27 : 0x22;

    if (field.isFixedWidth())
    {
        // Two bytes of the width belong to the quotes: with a width of 6, a value of 6 bytes is
        // cut to 4, and one of 3 bytes gets a single zero before the closing quote.
        const int kept = juce::jmin (size, width - 2);
        sink.put (quote);
        sink.put (value, kept);
        sink.putZeros (width - 2 - kept);
        sink.put (quote);
        return;
    }

    if (quoted)
        sink.put (quote);

    sink.put (value, size);

    if (quoted)
        sink.put (quote);

    if (withTerminator && field.writesTerminator())
        sink.put (field.getTerminatorByte());
}
}
