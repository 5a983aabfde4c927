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

        return XUtility::writeGathered (stream, [&] (juce::OutputStream& out)
        {
            return XUtility::XwriteStringToStream (keyText, out)
                && out.write (digits, (size_t) (end - digits))
                && XUtility::XwriteStringToStream (closingQuote, out);
        });
    }

    bool writeValue (juce::OutputStream& stream, const juce::String& value)
    {
        return value.isEmpty() || XUtility::XwriteStringToStream (value.toRawUTF8(), stream);
    }
}

bool XObjectXML::XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& value)
{
    return XUtility::writeGathered (stream, [&] (juce::OutputStream& out)
    {
        return XUtility::XwriteStringToStream (key.key, out)
            && writeValue (out, value)
            && XUtility::XwriteStringToStream (closingQuote, out);
    });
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
    return XUtility::writeGathered (stream, [&] (juce::OutputStream& out)
    {
        return XUtility::XwriteStringToStream (key.key, out)
            && XUtility::writeEncodedXmlText (text, out)
            && XUtility::XwriteStringToStream (closingQuote, out);
    });
}

bool XObjectXML::XwriteNamedAttribute (juce::OutputStream& stream, const juce::String& name, const juce::String& value)
{
    return XUtility::writeGathered (stream, [&] (juce::OutputStream& out)
    {
        return XUtility::XwriteStringToStream (" ", out)
            && XUtility::XwriteStringToStream (name.toRawUTF8(), out)
            && XUtility::XwriteStringToStream ("=\"", out)
            && writeValue (out, value)
            && XUtility::XwriteStringToStream (closingQuote, out);
    });
}

juce::String XObjectXML::XgetNumberedName (const char* prefix, int number, const char* suffix)
{
    return juce::String (prefix) + juce::String (number) + suffix;
}
