/*
 * Checks the form of texts, splits and joins texts at an at sign, and looks up names and addresses
 * in tables and lists. The checks rest on the shared character sets, and the hex check decodes its
 * text before handing the bytes to the plain-text check. Nothing is kept between calls, so the
 * functions can be called in any order.
 */
#include "foundation/XTextChecks.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XValueTables.h"

namespace XUtility
{
namespace
{
    constexpr juce::juce_wchar atSign = '@';
    constexpr juce::juce_wchar folderSeparator = '\\';
}

bool XisIntegerText (const juce::String& text)
{
    // The last dash may be missing (-1) or at index 0, so "-12" passes while "1-2" and "--1" fail.
    return text.isNotEmpty()
        && text.containsOnly (XgetCharacterSets().integerCharacters)
        && text.lastIndexOfChar ('-') <= 0;
}

bool XisHexText (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly (XgetCharacterSets().hexDigitsAndBlank);
}

bool XisEmptyOrFourDigitText (const juce::String& text)
{
    return text.isEmpty() || (text.length() == 4 && text.containsOnly (XgetCharacterSets().decimalDigits));
}

// Looks only at the length and the dashes, not at the characters between them. At least 15
// characters are needed for index 14 to exist.
bool XisDashedMACText (const juce::String& text)
{
    // Checked by character; a 17-byte text with fewer characters (some of them
    // multi-byte) cannot have all five dashes.
    if (text.getNumBytesAsUTF8() != 17 || text.length() < 15)
        return false;

    for (int position : { 2, 5, 8, 11, 14 })
        if (text[position] != '-')
            return false;

    return true;
}

bool XisPlainSingleLineText (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Tabs and other control characters pass; an empty block does too.
    for (size_t i = 0; i < block.getSize(); ++i)
        if (bytes[i] > 0x7F || bytes[i] == '\n' || bytes[i] == '\r')
            return false;

    return true;
}

// "41" passes, "0A" (a newline) and "C3" (above 0x7F) fail, and empty text passes. The digits are
// checked first because loadFromHexString skips characters that are not hex.
bool XisHexOfPlainText (const juce::String& text)
{
    if (! text.containsOnly (XgetCharacterSets().hexDigits))
        return false;

    juce::MemoryBlock block;
    block.loadFromHexString (text);
    return XisPlainSingleLineText (block);
}

// Splits at the first sign: "12@ab" gives before "12" and after "ab". Without a sign the whole
// text goes to after; a leading sign empties both.
void XsplitAtSign (const juce::String& text, juce::String& after, juce::String& before)
{
    const int sign = text.indexOfChar (atSign);

    if (sign < 0)
    {
        before = {};
        after = text;
    }
    else if (sign == 0)
    {
        before = {};
        after = {};
    }
    else
    {
        before = text.substring (0, sign);
        after = text.substring (sign + 1);
    }
}

// Unlike XsplitAtSign, a leading sign keeps the whole text as the name: "@5" gives "@5" and 0.
void XsplitNameAndNumberAtSign (const juce::String& text, juce::String& name, int& number)
{
    const int sign = text.indexOfChar (atSign);

    if (sign < 0)
    {
        name = {};
        number = XreadLeadingInteger (text);
    }
    else if (sign == 0)
    {
        name = text;
        number = 0;
    }
    else
    {
        name = text.substring (0, sign);
        number = XreadLeadingInteger (text.substring (sign + 1));
    }
}

juce::String XformatActionMessage (const juce::String& code, int number)
{
    return code + juce::String::charToString (atSign) + juce::String (number);
}

juce::String XreplaceSpacesWithUnderscores (const juce::String& text)
{
    return text.replaceCharacter (' ', '_');
}

juce::String XreplaceDashesAndDotsWithUnderscores (const juce::String& text)
{
    // Characters are paired by position, so both strings must stay equally long.
    return text.replaceCharacters ("-.", "__");
}

juce::String XreplaceNewlinesWithSpaces (const juce::String& text)
{
    return text.replaceCharacter ('\n', ' ');
}

juce::String XgetFileNameWithoutExtension (const juce::String& path)
{
    const int lastSeparator = path.lastIndexOfChar (folderSeparator);
    const int lastDot = path.lastIndexOfChar ('.');
    // A dot counts only after the last separator: "a.b\file" gives "file", and "x.tar.gz" gives
    // "x.tar".
    const int nameEnd = lastDot > lastSeparator ? lastDot : path.length();

    return path.substring (lastSeparator + 1, nameEnd);
}

// The first entry matching regardless of letter case wins; -1 means no match.
int XgetColourFromName (const juce::String& name)
{
    for (const auto& colour : XgetNamedColours())
        if (colour.name.equalsIgnoreCase (name))
            return static_cast<int> (colour.argb);

    return -1;
}

bool XhasNamedResource (const juce::String& resourceName)
{
    std::int32_t size = 0;
    return XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size) != nullptr;
}

bool XisAddressInSubnetList (const juce::uint8* address, const juce::StringArray& list, const juce::uint8* mask)
{
    const juce::uint8 zero[4] = {};
    const auto* a = address != nullptr ? address : zero;
    const auto* m = mask != nullptr ? mask : zero;

    for (const auto& entryText : list)
    {
        juce::uint8 entry[4] = {};
        XparseIPAddress (entryText, entry);

        bool match = true;

        for (int i = 0; i < 4 && match; ++i)
            match = (a[i] & m[i]) == (entry[i] & m[i]);

        if (match)
            return true;
    }

    return false;
}
}
