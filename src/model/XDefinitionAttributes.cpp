/*
 * Turns the attributes of an XML element into texts, integers, flags and number lists. There are
 * three sources: a juce::XmlElement, a DefinitionElement, and an AttributeTable that gathers an
 * element's attributes once for repeated lookups. The overloads taking an XObjectXMLKey look up
 * its name, and the conversions are shared or parallel, so a change to one source's rule usually
 * has to be made for the others too. An integer's default stands for an absent attribute only; one
 * that is present but empty is still converted.
 */
#include "model/XDefinitionAttributes.h"

#include "foundation/XLeadingInteger.h"

#include <cstring>

// ASCII names are compared by their bytes, letters folded: the framework's
// comparison ignoring case decodes and folds every character, and loaders test
// every child's tag against several names. Anything beyond ASCII is left to it.
bool XDefinitionAttributes::namesMatchIgnoringCase (const char* tag, const char* name)
{
    for (size_t i = 0;; ++i)
    {
        // Plain char may be signed, and a byte of 0x80 or more would then be negative and slip
        // past the ASCII test below.
        const auto a = (unsigned char) tag[i];
        const auto b = (unsigned char) name[i];

        if (a >= 0x80 || b >= 0x80)
            return juce::String::fromUTF8 (tag).equalsIgnoreCase (juce::String::fromUTF8 (name));

        if (a == b)
        {
            if (a == 0)
                return true;

            continue;
        }

        // Setting bit 0x20 folds 'A' (0x41) onto 'a' (0x61), but it also folds '@' (0x40) onto '`'
        // (0x60), so the folded byte must be a letter as well. This also stops the loop at the end
        // of the shorter name: a terminator folds to 0x20, which is no letter, even against a
        // space.
        if ((a | 0x20) != (b | 0x20) || (a | 0x20) < 'a' || (a | 0x20) > 'z')
            return false;
    }
}

bool XDefinitionAttributes::XhasTagName (const DefinitionElement& element, const char* name)
{
    return element.hasTagName (name);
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

    // Reached only for an empty text with a default other than 0. With a default of 5, an absent
    // attribute gives 5 and an empty one gives 0.
    return element.hasAttribute (name) ? XUtility::XreadLeadingInteger (value) : defaultValue;
}

int XDefinitionAttributes::XreadInteger (const juce::XmlElement& element, const XObjectXMLKey& key, int defaultValue)
{
    return XreadInteger (element, juce::StringRef (key.name), defaultValue);
}

bool XDefinitionAttributes::XreadFlag (const juce::XmlElement& element, juce::StringRef name)
{
    // The comparison is exact, so a text that differs from trueText only in upper or lower case
    // reads as false.
    return element.getStringAttribute (name) == XObjectXMLNames::Values::trueText;
}

bool XDefinitionAttributes::XreadFlag (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    return XreadFlag (element, juce::StringRef (key.name));
}

bool XDefinitionAttributes::XreadFlagUnlessFalse (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    // Only the exact falseText turns the flag off; a misspelt value leaves it on.
    return element.getStringAttribute (key.name) != XObjectXMLNames::Values::falseText;
}

//==============================================================================
namespace
{
    bool isTrueText (const char* value) noexcept
    {
        // Null stands for an absent attribute and has to be caught first, because strcmp must not
        // be given null.
        return value != nullptr && std::strcmp (value, XObjectXMLNames::Values::trueText) == 0;
    }

    juce::Array<int> readTokenList (const juce::String& value)
    {
        juce::StringArray tokens;
        // The empty third argument means that quotes do not group tokens. Two separators in a row
        // produce an empty token, which would read as an extra 0 if it stayed: "3  7" splits into
        // "3", "" and "7", and the list becomes 3, 7.
        tokens.addTokens (value, " \t\r\n", {});
        tokens.removeEmptyStrings (false);

        juce::Array<int> values;

        for (const auto& token : tokens)
            values.add (XUtility::XreadLeadingInteger (token));

        return values;
    }
}

juce::Array<int> XDefinitionAttributes::XreadTokenList (const juce::XmlElement& element, const XObjectXMLKey& key)
{
    return readTokenList (element.getStringAttribute (key.name));
}

juce::String XDefinitionAttributes::XreadText (const DefinitionElement& element, const char* name)
{
    return element.getText (name);
}

juce::String XDefinitionAttributes::XreadText (const DefinitionElement& element, const XObjectXMLKey& key)
{
    return element.getText (key.name);
}

int XDefinitionAttributes::XreadInteger (const DefinitionElement& element, const char* name, int defaultValue)
{
    const auto* value = element.findAttribute (name);
    // findAttribute answers null for an absent attribute, so one lookup tells absent from empty
    // here, with no second search.
    return value != nullptr ? XUtility::XreadLeadingInteger (value) : defaultValue;
}

int XDefinitionAttributes::XreadInteger (const DefinitionElement& element, const XObjectXMLKey& key, int defaultValue)
{
    return XreadInteger (element, key.name, defaultValue);
}

bool XDefinitionAttributes::XreadFlag (const DefinitionElement& element, const char* name)
{
    return isTrueText (element.findAttribute (name));
}

bool XDefinitionAttributes::XreadFlag (const DefinitionElement& element, const XObjectXMLKey& key)
{
    return XreadFlag (element, key.name);
}

bool XDefinitionAttributes::XreadFlagUnlessFalse (const DefinitionElement& element, const XObjectXMLKey& key)
{
    const auto* value = element.findAttribute (key.name);
    // The null test makes an absent attribute count as true and keeps null away from strcmp.
    return value == nullptr || std::strcmp (value, XObjectXMLNames::Values::falseText) != 0;
}

juce::uint16 XDefinitionAttributes::XreadHexadecimal (const DefinitionElement& element, const XObjectXMLKey& key)
{
    juce::uint32 value = 0;

    for (auto character : element.getText (key.name))
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (character);

        // Characters that are not hexadecimal digits are skipped, so "0x12AB" gives 0x12AB. The
        // mask at each step keeps the last four digits: "12345" gives 0x2345. A text without
        // digits gives 0.
        if (digit >= 0)
            value = ((value << 4) | (juce::uint32) digit) & 0xffffu;
    }

    return (juce::uint16) value;
}

juce::Array<int> XDefinitionAttributes::XreadTokenList (const DefinitionElement& element, const XObjectXMLKey& key)
{
    return readTokenList (element.getText (key.name));
}

//==============================================================================
XDefinitionAttributes::AttributeTable::AttributeTable (const DefinitionElement& element)
{
    for (const auto attribute : element.getAttributes())
    {
        if (count == capacity)
        {
            auto grown = std::make_unique<Entry[]> ((size_t) capacity * 2);
            // The copy has to come before the move. From the second growth on, entries points into
            // heapStore, and the assignment frees that array. entries and capacity then change
            // together, so the write below always lands inside the current array.
            std::copy (entries, entries + count, grown.get());
            heapStore = std::move (grown);
            entries = heapStore.get();
            capacity *= 2;
        }

        entries[count++] = attribute;
    }
}

const char* XDefinitionAttributes::AttributeTable::find (const char* name) const noexcept
{
    // Comparing the first character spares most strcmp calls. The match respects case, and if a
    // name occurs twice the earlier attribute wins.
    for (int i = 0; i < count; ++i)
        if (entries[i].name[0] == name[0] && std::strcmp (entries[i].name, name) == 0)
            return entries[i].value;

    return nullptr;
}

juce::String XDefinitionAttributes::XreadText (const AttributeTable& attributes, const XObjectXMLKey& key)
{
    const auto* value = attributes.find (key.name);
    // An absent attribute and an empty one both give an empty text here; a caller that must tell
    // them apart can test find for null.
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

int XDefinitionAttributes::XreadInteger (const AttributeTable& attributes, const XObjectXMLKey& key, int defaultValue)
{
    const auto* value = attributes.find (key.name);
    return value != nullptr ? XUtility::XreadLeadingInteger (value) : defaultValue;
}

bool XDefinitionAttributes::XreadFlag (const AttributeTable& attributes, const XObjectXMLKey& key)
{
    // find may answer null, which isTrueText takes as false, so an absent flag is off.
    return isTrueText (attributes.find (key.name));
}
