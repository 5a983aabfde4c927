#pragma once

#include <juce_core/juce_core.h>

/**
    How the protocol records read their attribute texts and write their
    elements.

    Reading is forgiving, since the texts come from files: numbers read as far
    as their digits go and saturate instead of wrapping, hexadecimal texts skip
    the characters that are not hex digits, a flag is true only for the exact
    text "TRUE".

    Writing builds each start tag as one text and writes it in one go, so a
    writer can stop at the first refused write. Free texts are entity-encoded;
    tab, carriage return and line feed are written as character references,
    because a conforming reader (a device reading a pushed protocol file) would
    turn them into blanks; any other character below 0x20 cannot be carried by
    XML at all and makes the element unwritable.

    Stateless; any thread.
*/
namespace GenericProtocolText
{
    //==============================================================================
    /** True when the element's tag is the name, compared without regard to case. */
    bool hasTag (const juce::XmlElement& element, const char* tagName);

    /** True only when the attribute is exactly "TRUE". */
    bool readFlag (const juce::XmlElement& element, const char* attributeName);

    /** The attribute's leading decimal integer (saturating at the int range), or
        the given value when the attribute is absent. */
    int readInteger (const juce::XmlElement& element, const char* attributeName, int whenAbsent);

    /** The leading decimal integer of a text (white space, then an optional
        sign, then digits), saturating at the 64-bit range; 0 without digits. */
    juce::int64 readSigned64 (const juce::String& text) noexcept;

    /** The same read as an unsigned number: negative texts give 0 and values
        above the maximum give the maximum. */
    juce::uint64 readUnsigned (const juce::String& text, juce::uint64 maximum) noexcept;

    /** A double as a float; values beyond the float range become infinite
        instead of leaving the result undefined. */
    float narrowToFloat (double value) noexcept;

    /** The non-empty pieces of a text split at blanks, tabs, carriage returns
        and line feeds. */
    juce::StringArray splitTokens (const juce::String& text);

    /** One hexadecimal token: the characters that are not hex digits are
        skipped. lowestByte is the value modulo 256; aboveByte tells whether the
        whole value exceeds 0xFF (counted without wrapping, however long). */
    struct HexToken
    {
        juce::uint8 lowestByte = 0;
        bool aboveByte = false;
    };

    HexToken readHexToken (const juce::String& token) noexcept;

    /** One byte per token of the text, each the lowest byte of its hex value. */
    juce::MemoryBlock readHexBytes (const juce::String& text);

    /** A byte as two lower-case hex digits. */
    juce::String formatHexByte (juce::uint8 value);

    /** The bytes as two lower-case hex digits each, separated by single blanks. */
    juce::String formatHexBytes (const juce::MemoryBlock& bytes);

    //==============================================================================
    /** The text as it goes into an attribute value: entity-encoded, with tab, CR
        and LF as character references. False (and encoded untouched) when the
        text holds another character below 0x20. */
    bool encodeText (const juce::String& text, juce::String& encoded);

    /**
        The attributes of one start tag, collected in write order: each is a
        blank, the name, '=' and the value in double quotes.
    */
    class AttributeText
    {
    public:
        /** A value written as it stands (numbers, hex bytes). */
        AttributeText& plain (const char* name, const juce::String& value);

        /** A decimal number. */
        AttributeText& number (const char* name, juce::int64 value);

        /** A free text, encoded by encodeText. An unencodable text makes the
            whole tag unwritable. */
        AttributeText& text (const char* name, const juce::String& value);

        /** "TRUE" when set; nothing otherwise. */
        AttributeText& flag (const char* name, bool isSet);

        /** The attributes written so far, each with its leading blank. */
        const juce::String& get() const noexcept        { return attributes; }

        /** False once a free text could not be encoded. */
        bool isWritable() const noexcept                { return writable; }

    private:
        juce::String attributes;
        bool writable = true;
    };

    /** Writes a line feed, '<', the element name, the attributes and '>' in
        one write. False when the attributes are unwritable (nothing is written
        then) or the stream refuses the write. */
    bool writeStartTag (juce::OutputStream& stream, const char* elementName, const AttributeText& attributes);

    /** Writes the closing tag: directly after the start tag when the element
        had no children, on a new line after them otherwise. */
    bool writeEndTag (juce::OutputStream& stream, const char* elementName, bool afterChildren);
}
