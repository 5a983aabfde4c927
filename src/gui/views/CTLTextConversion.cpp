/*
 * Converts between the value of a text box and its text by switching on a numeric type. read()
 * returns a value, a refusal row or neither; show() returns text and may turn on the caller's
 * hexadecimal flag. That flag is the only state carried from one call to the next, so callers
 * should keep it and pass it on to the next read().
 */
#include "gui/views/CTLTextConversion.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XHexAndVariant.h"

namespace
{
    juce::String realText (const juce::var& value)
    {
        return juce::String ((double) value);
    }
}

CTLTextConversion::Reading CTLTextConversion::read (int type, bool hexConversion, bool hexView, const juce::String& typed)
{
    Reading reading;

    switch (type)
    {
        case text:
        {
            if (hexConversion && hexView)
            {
                // The decoded bytes are taken as UTF-8, so "48 69" becomes "Hi".
                const auto bytes = bytesOfHex (typed);
                reading.value = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
            }
            else
            {
                reading.value = typed;
            }

            break;
        }

        case integer:
            // Text without a leading number reads as 0 and is not refused, so an empty entry
            // yields the value 0.
            reading.value = typed.getIntValue();
            break;

        case real:
            reading.value = typed.getDoubleValue();
            break;

        case percentage:
        {
            // Cut to one decimal first: 100.05 is taken as 100.0.
            const double x = (double) (juce::int64) (typed.getDoubleValue() * 10.0) / 10.0;

            // The range is tested after the cut, which goes toward zero: -0.05 becomes 0.0 and
            // passes, while 100.5 is refused.
            if (x >= 0.0 && x <= 100.0)
                reading.value = x;
            else
                reading.refusalRow = percentageRefusedRow;

            break;
        }

        case binary:
        {
            if (! hexConversion || hexView)
                reading.value = bytesOfHex (typed);
            else
                reading.value = juce::MemoryBlock (typed.toRawUTF8(), typed.getNumBytesAsUTF8());

            break;
        }

        case ipAddress:
        {
            juce::uint8 address[4] {};

            // Parsing serves only as a check; the value stays the typed text, not the four bytes.
            if (XUtility::XparseIPAddress (typed, address))
                reading.value = typed;
            else
                reading.refusalRow = addressRefusedRow;

            break;
        }

        default:
            break;
    }

    return reading;
}

juce::String CTLTextConversion::show (int type, bool hexConversion, bool& hexView, const juce::var& value)
{
    switch (type)
    {
        case text:
            return hexConversion && hexView ? XUtility::XstringToHexString (value.toString()) : value.toString();

        case integer:
            return juce::String ((int) value);

        case binary:
        {
            const auto bytes = bytesOf (value);

            if (! hexConversion || hexView)
                return XUtility::XmemoryBlockToHexString (bytes);

            if (isPlainText (bytes))
                return bytes.toString();

            // Tells the caller that the returned text is hexadecimal, so that a later read() with
            // this flag decodes it as such and not as typed characters.
            hexView = true;
            return XUtility::XmemoryBlockToHexString (bytes);
        }

        case ipAddress:
            return value.toString();

        // Reals and percentages arrive here together with unknown types.
        default:
            return realText (value);
    }
}

bool CTLTextConversion::canShowAsText (int type, const juce::String& shownText, const juce::var& value)
{
    // Text is judged from shownText, which must be its hexadecimal form; value is not looked at.
    if (type == text)
        return isPlainText (bytesOfHex (shownText));

    if (type == binary)
        return isPlainText (bytesOf (value));

    return true;
}

bool CTLTextConversion::isPlainText (const juce::MemoryBlock& bytes)
{
    // An empty block passes as plain.
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const auto byte = (juce::uint8) bytes[i];

        if (byte > 0x7F || byte == '\r' || byte == '\n')
            return false;
    }

    return true;
}

juce::MemoryBlock CTLTextConversion::bytesOfHex (const juce::String& hexText)
{
    juce::MemoryBlock bytes;
    // Characters that are not hexadecimal digits are skipped, so the blanks between bytes need no
    // removal.
    bytes.loadFromHexString (hexText);
    return bytes;
}

juce::MemoryBlock CTLTextConversion::bytesOf (const juce::var& value)
{
    // Returns a copy of the block; a value that holds no binary data gives an empty one.
    if (const auto* block = value.getBinaryData())
        return *block;

    return {};
}
