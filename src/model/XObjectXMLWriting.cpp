/*
 * Formats attribute values and hands them to the stream between their key text and the closing
 * quote. Both number writers share one template, and the encoded writer picks a single write or
 * three chained ones.
 */
#include "model/XObjectXMLWriting.h"

#include <charconv>

namespace
{
    using XObjectXMLNames::Framing::closingQuote;

    template <typename Number>
    bool writeNumber (juce::OutputStream& stream, XUtility::TextPiece keyText, Number value)
    {
        // The longest values, -9223372036854775808 and 18446744073709551615, take 20 characters
        // each, so the conversion cannot run out of room. No terminator is written; the length
        // comes from the end pointer.
        char digits[24];
        const auto end = std::to_chars (digits, digits + sizeof (digits), value).ptr;

        return XUtility::writeToStream (stream, keyText, XUtility::TextPiece (digits, (size_t) (end - digits)), closingQuote);
    }
}

bool XObjectXML::writeNumberAttribute (juce::OutputStream& stream, XUtility::TextPiece keyText, juce::int64 value)
{
    return writeNumber (stream, keyText, value);
}

bool XObjectXML::writeNumberAttribute (juce::OutputStream& stream, XUtility::TextPiece keyText, juce::uint64 value)
{
    return writeNumber (stream, keyText, value);
}

bool XObjectXML::writeEncodedAttribute (juce::OutputStream& stream, XUtility::TextPiece keyText, const juce::String& text)
{
    // Most texts hold none of the five characters and go in one write.
    if (! XUtility::needsEntityEncoding (text))
        return XUtility::writeToStream (stream, keyText, text, closingQuote);

    // The chain stops at the first refused write, so the quote is never written after a failed
    // text.
    return stream.write (keyText.bytes, keyText.size)
        && XUtility::writeEncodedXmlText (text, stream)
        && XUtility::XwriteStringToStream (closingQuote, stream);
}

bool XObjectXML::XwriteNamedAttribute (juce::OutputStream& stream, const juce::String& name, const juce::String& value)
{
    return XUtility::writeToStream (stream, " ", name, "=\"", value, closingQuote);
}

juce::String XObjectXML::XgetNumberedName (const char* prefix, int number, const char* suffix)
{
    return juce::String (prefix) + juce::String (number) + suffix;
}
