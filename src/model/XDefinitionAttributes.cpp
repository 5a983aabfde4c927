#include "model/XDefinitionAttributes.h"

#include "foundation/XLeadingInteger.h"

bool XDefinitionAttributes::XhasTagName (const juce::XmlElement& element, const char* name)
{
    return element.getTagName().equalsIgnoreCase (name);
}

// Names are passed as they are: a String made of each name cost an allocation per lookup.
juce::String XDefinitionAttributes::XreadText (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getStringAttribute (name);
}

juce::String XDefinitionAttributes::XreadText (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    return XreadText (element, juce::StringRef (key.name));
}

int XDefinitionAttributes::XreadInteger (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    const auto& value = element.getStringAttribute (name);

    // An absent attribute and an empty one both read as an empty text; only
    // a default other than 0 (the number of an empty text) needs a second
    // walk over the attributes to tell them apart.
    if (value.isNotEmpty() || defaultValue == 0)
        return XUtility::XreadLeadingInteger (value);

    return element.hasAttribute (name) ? XUtility::XreadLeadingInteger (value) : defaultValue;
}

int XDefinitionAttributes::XreadInteger (const juce::XmlElement& element, const XObjectXMLKey& key, int defaultValue)
{
    return XreadInteger (element, juce::StringRef (key.name), defaultValue);
}

bool XDefinitionAttributes::XreadFlag (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getStringAttribute (name) == XObjectXMLNames::Values::trueText;
}

bool XDefinitionAttributes::XreadFlag (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    return XreadFlag (element, juce::StringRef (key.name));
}

bool XDefinitionAttributes::XreadFlagUnlessFalse (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    return element.getStringAttribute (key.name) != XObjectXMLNames::Values::falseText;
}

juce::uint16 XDefinitionAttributes::XreadHexadecimal (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    juce::uint32 value = 0;

    for (auto character : element.getStringAttribute (key.name))
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (character);

        if (digit >= 0)
            value = ((value << 4) | (juce::uint32) digit) & 0xffffu;
    }

    return (juce::uint16) value;
}

juce::Array<int> XDefinitionAttributes::XreadTokenList (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    juce::StringArray tokens;
    tokens.addTokens (element.getStringAttribute (key.name), " \t\r\n", {});
    tokens.removeEmptyStrings (false);

    juce::Array<int> values;

    for (const auto& token : tokens)
        values.add (XUtility::XreadLeadingInteger (token));

    return values;
}
