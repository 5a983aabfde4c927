#include "model/XObjectXMLWriting.h"

#include "foundation/XXmlText.h"

#include <charconv>

namespace
{
    using XObjectXMLNames::Framing::closingQuote;

    template <typename Number>
    bool writeNumber (juce::OutputStream& stream, const char* keyText, Number value)
    {
        char digits[24];
        const auto end = std::to_chars (digits, digits + sizeof (digits), value).ptr;

        return XUtility::writeToStream (stream, keyText, XUtility::TextPiece (digits, (size_t) (end - digits)), closingQuote);
    }
}

bool XObjectXML::XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& value)
{
    return XUtility::writeToStream (stream, key.key, value, closingQuote);
}

bool XObjectXML::XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const char* value)
{
    return XUtility::writeToStream (stream, key.key, value, closingQuote);
}

bool XObjectXML::writeNumberAttribute (juce::OutputStream& stream, const char* keyText, juce::int64 value)
{
    return writeNumber (stream, keyText, value);
}

bool XObjectXML::writeNumberAttribute (juce::OutputStream& stream, const char* keyText, juce::uint64 value)
{
    return writeNumber (stream, keyText, value);
}

bool XObjectXML::writeEncodedAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& text)
{
    // Most texts hold none of the five characters and go in one write.
    if (! XUtility::needsEntityEncoding (text))
        return XwriteAttribute (stream, key, text);

    return XUtility::XwriteStringToStream (key.key, stream)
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
