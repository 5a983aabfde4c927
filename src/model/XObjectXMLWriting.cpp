#include "model/XObjectXMLWriting.h"

#include "foundation/XXmlText.h"

bool XObjectXML::XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& value)
{
    return XUtility::XwriteStringToStream (key.key + value + XObjectXMLNames::Framing::closingQuote, stream);
}

bool XObjectXML::XwriteNamedAttribute (juce::OutputStream& stream, const juce::String& name, const juce::String& value)
{
    return XUtility::XwriteStringToStream (" " + name + "=\"" + value + XObjectXMLNames::Framing::closingQuote, stream);
}

juce::String XObjectXML::XgetNumberedName (const char* prefix, int number, const char* suffix)
{
    return juce::String (prefix) + juce::String (number) + suffix;
}
