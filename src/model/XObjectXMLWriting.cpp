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

        return XUtility::XwriteStringToStream (keyText, stream)
            && stream.write (digits, (size_t) (end - digits))
            && XUtility::XwriteStringToStream (closingQuote, stream);
    }

    bool writeValue (juce::OutputStream& stream, const juce::String& value)
    {
        return value.isEmpty() || XUtility::XwriteStringToStream (value.toRawUTF8(), stream);
    }
}

bool XObjectXML::XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& value)
{
    return XUtility::XwriteStringToStream (key.key, stream)
        && writeValue (stream, value)
        && XUtility::XwriteStringToStream (closingQuote, stream);
}

bool XObjectXML::XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const char* value)
{
    return XUtility::XwriteStringToStream (key.key, stream)
        && XUtility::XwriteStringToStream (value, stream)
        && XUtility::XwriteStringToStream (closingQuote, stream);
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
    return XUtility::XwriteStringToStream (key.key, stream)
        && XUtility::writeEncodedXmlText (text, stream)
        && XUtility::XwriteStringToStream (closingQuote, stream);
}

bool XObjectXML::XwriteNamedAttribute (juce::OutputStream& stream, const juce::String& name, const juce::String& value)
{
    return XUtility::XwriteStringToStream (" ", stream)
        && XUtility::XwriteStringToStream (name.toRawUTF8(), stream)
        && XUtility::XwriteStringToStream ("=\"", stream)
        && writeValue (stream, value)
        && XUtility::XwriteStringToStream (closingQuote, stream);
}

juce::String XObjectXML::XgetNumberedName (const char* prefix, int number, const char* suffix)
{
    return juce::String (prefix) + juce::String (number) + suffix;
}
