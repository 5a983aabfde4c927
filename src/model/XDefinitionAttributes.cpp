#include "model/XDefinitionAttributes.h"

#include "foundation/XLeadingInteger.h"

#include <cstring>

// ASCII names are compared by their bytes, letters folded: the framework's
// comparison ignoring case decodes and folds every character, and loaders test
// every child's tag against several names. Anything beyond ASCII is left to it.
bool XDefinitionAttributes::XhasTagName (const juce::XmlElement& element, const char* name)
{
    const auto* tag = element.getTagName().toRawUTF8();

    for (size_t i = 0;; ++i)
    {
        const auto a = (unsigned char) tag[i];
        const auto b = (unsigned char) name[i];

        if (a >= 0x80 || b >= 0x80)
            return element.getTagName().equalsIgnoreCase (name);

        if (a == b)
        {
            if (a == 0)
                return true;

            continue;
        }

        if ((a | 0x20) != (b | 0x20) || (a | 0x20) < 'a' || (a | 0x20) > 'z')
            return false;
    }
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

//==============================================================================
// The framework lists attributes as a chain reached only by index, so the
// gathering walks it once per attribute; elements hold few.
XDefinitionAttributes::AttributeTable::AttributeTable (const juce::XmlElement& element)
    : count (element.getNumAttributes())
{
    if (count > inlineEntries)
    {
        heapStore = std::make_unique<Entry[]> ((size_t) count);
        entries = heapStore.get();
    }

    for (int i = 0; i < count; ++i)
        entries[i] = { element.getAttributeName (i).toRawUTF8(), &element.getAttributeValue (i) };
}

const juce::String* XDefinitionAttributes::AttributeTable::find (const char* name) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (entries[i].name[0] == name[0] && std::strcmp (entries[i].name, name) == 0)
            return entries[i].value;

    return nullptr;
}

juce::String XDefinitionAttributes::XreadText (const AttributeTable& attributes, const XObjectXMLKey& key)
{
    const auto* value = attributes.find (key.name);
    return value != nullptr ? *value : juce::String();
}

int XDefinitionAttributes::XreadInteger (const AttributeTable& attributes, const XObjectXMLKey& key, int defaultValue)
{
    const auto* value = attributes.find (key.name);
    return value != nullptr ? XUtility::XreadLeadingInteger (*value) : defaultValue;
}

bool XDefinitionAttributes::XreadFlag (const AttributeTable& attributes, const XObjectXMLKey& key)
{
    const auto* value = attributes.find (key.name);
    return value != nullptr && *value == XObjectXMLNames::Values::trueText;
}
