/*
 * Turns attribute texts into numbers, flags and bytes, and builds the tags that carry such values
 * back out. Both 64-bit readers share one scan that keeps sign and magnitude apart, then clamp its
 * result to their own range. The byte reader splits a text into tokens and takes one byte from
 * each. When writing, AttributeText gathers the attributes and remembers a failed encoding, which
 * writeStartTag checks before it touches the stream.
 */
#include "protocol/GenericProtocolText.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XXmlText.h"
#include "protocol/XGenericProtocolXMLNames.h"

#include <limits>

namespace GenericProtocolText
{
namespace
{
    struct LeadingDecimal
    {
        bool negative = false;
        juce::uint64 magnitude = 0;   // saturates at the largest 64-bit value
    };

    // A sign must be followed directly by digits: " -12abc" gives negative 12, while "- 5" gives
    // magnitude 0.
    LeadingDecimal readLeadingDecimal (const juce::String& text) noexcept
    {
        constexpr auto largest = std::numeric_limits<juce::uint64>::max();

        LeadingDecimal result;
        auto p = text.getCharPointer().findEndOfWhitespace();

        if (*p == '-' || *p == '+')
            result.negative = (p.getAndAdvance() == '-');

        while (juce::CharacterFunctions::isDigit (*p))
        {
            const auto digit = (juce::uint64) (p.getAndAdvance() - '0');
            // The test runs before the multiplication, since an overflow would wrap unnoticed.
            // With 1844674407370955161 read so far, a 5 still fits exactly and a 6 saturates;
            // after that, further digits keep the largest value.
            result.magnitude = result.magnitude > (largest - digit) / 10 ? largest
                                                                        : result.magnitude * 10 + digit;
        }

        return result;
    }

    bool isCharacterXmlCannotCarry (juce::juce_wchar c) noexcept
    {
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
}

//==============================================================================
bool hasTag (const juce::XmlElement& element, const char* tagName)
{
    return element.getTagName().equalsIgnoreCase (tagName);
}

bool readFlag (const juce::XmlElement& element, const char* attributeName)
{
    return element.getStringAttribute (attributeName) == XGenericProtocolXml::trueValue;
}

int readInteger (const juce::XmlElement& element, const char* attributeName, int whenAbsent)
{
    // An attribute that is present but has no digits still goes to the number reader, so
    // whenAbsent stands for a missing attribute alone.
    if (! element.hasAttribute (attributeName))
        return whenAbsent;

    return XUtility::XreadLeadingInteger (element.getStringAttribute (attributeName));
}

juce::int64 readSigned64 (const juce::String& text) noexcept
{
    constexpr auto largest = (juce::uint64) std::numeric_limits<juce::int64>::max();
    const auto number = readLeadingDecimal (text);

    if (! number.negative)
        return number.magnitude > largest ? std::numeric_limits<juce::int64>::max()
                                          : (juce::int64) number.magnitude;

    // The magnitude 9223372036854775808 already takes the first branch: it has no positive int64
    // to negate, and the minimum is exactly its negative.
    return number.magnitude > largest ? std::numeric_limits<juce::int64>::min()
                                      : -(juce::int64) number.magnitude;
}

juce::uint64 readUnsigned (const juce::String& text, juce::uint64 maximum) noexcept
{
    const auto number = readLeadingDecimal (text);

    if (number.negative)
        return 0;

    return juce::jmin (number.magnitude, maximum);
}

float narrowToFloat (double value) noexcept
{
    // A NaN fails both comparisons and stays NaN through the cast; 1e39 lies beyond the range and
    // becomes infinity.
    constexpr double largest = std::numeric_limits<float>::max();

    if (value > largest)
        return std::numeric_limits<float>::infinity();

    if (value < -largest)
        return -std::numeric_limits<float>::infinity();

    return (float) value;
}

juce::StringArray splitTokens (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " \t\r\n", {});
    // Two blanks in a row leave an empty piece, which readHexBytes would otherwise turn into an
    // extra 00 byte.
    tokens.removeEmptyStrings();
    return tokens;
}

HexToken readHexToken (const juce::String& token) noexcept
{
    HexToken result;
    unsigned int value = 0;

    for (auto p = token.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (*p);

        if (digit < 0)
            continue;

        // Twelve bits are enough to see a digit leave the low byte, however long the token is. For
        // "1000" the value passes 0x100 and ends at 0, so aboveByte has to be kept from the
        // earlier step; "0FF" never sets it.
        value = ((value << 4) | (unsigned int) digit) & 0xFFFu;

        // Once a digit other than 0 has moved past the low byte, no later digit brings it back.
        result.aboveByte = result.aboveByte || value > 0xFFu;
    }

    result.lowestByte = (juce::uint8) (value & 0xFFu);
    return result;
}

juce::MemoryBlock readHexBytes (const juce::String& text)
{
    juce::MemoryBlock bytes;

    for (const auto& token : splitTokens (text))
    {
        // A token without hex digits still gives a byte: "0a 1ff zz" becomes 0a ff 00.
        const auto byte = readHexToken (token).lowestByte;
        bytes.append (&byte, 1);
    }

    return bytes;
}

juce::String formatHexByte (juce::uint8 value)
{
    return juce::String::toHexString ((int) value).paddedLeft ('0', 2);
}

juce::String formatHexBytes (const juce::MemoryBlock& bytes)
{
    juce::String text;
    return XUtility::XformatHexBytes (static_cast<const juce::uint8*> (bytes.getData()),
                                      (juce::uint32) bytes.getSize(), text);
}

//==============================================================================
bool encodeText (const juce::String& text, juce::String& encoded)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (isCharacterXmlCannotCarry (*p))
            return false;

    // The references are put in after the entity encoding, so that their own ampersands are not
    // encoded again.
    encoded = XUtility::XencodeXMLEntities (text)
                  .replace ("\t", "&#9;")
                  .replace ("\r", "&#13;")
                  .replace ("\n", "&#10;");
    return true;
}

AttributeText& AttributeText::plain (const char* name, const juce::String& value)
{
    // Nothing is escaped here, so a double quote in the value would end the attribute early; free
    // text goes through text().
    attributes << ' ' << name << "=\"" << value << '"';
    return *this;
}

AttributeText& AttributeText::number (const char* name, juce::int64 value)
{
    return plain (name, juce::String (value));
}

AttributeText& AttributeText::text (const char* name, const juce::String& value)
{
    juce::String encoded;

    // The attribute is still appended, with an empty value, and later calls do not reset the mark.
    if (! encodeText (value, encoded))
        writable = false;

    return plain (name, encoded);
}

AttributeText& AttributeText::flag (const char* name, bool isSet)
{
    if (isSet)
        plain (name, XGenericProtocolXml::trueValue);

    return *this;
}

bool writeStartTag (juce::OutputStream& stream, const char* elementName, const AttributeText& attributes)
{
    if (! attributes.isWritable())
        return false;

    return XUtility::XwriteStringToStream ("\n<" + juce::String (elementName) + attributes.get() + ">", stream);
}

bool writeEndTag (juce::OutputStream& stream, const char* elementName, bool afterChildren)
{
    return XUtility::XwriteStringToStream ((afterChildren ? "\n</" : "</") + juce::String (elementName) + ">",
                                           stream);
}
}
