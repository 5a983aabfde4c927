#pragma once

#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"

#include <juce_core/juce_core.h>

#include <type_traits>

/**
    How an object writes one attribute of its element: the attribute's key text
    (a blank, the name, an equals sign and a double quote), the value and one
    closing double quote.

    The pieces are gathered in a buffer on the stack and reach the stream in
    one write per attribute, with no text made for it: a large project writes
    hundreds of thousands of attributes, and making a string of each took most
    of the time of saving it. A free text holding any of the five characters
    is written as its key, its encoded text and the quote, straight to the
    stream. Numbers are written in decimal, negative ones
    with a leading minus sign. XwriteAttribute writes a text value as given;
    writeEncodedAttribute entity-encodes a free text on its way (the bytes of
    XUtility::XencodeXMLEntities).

    Each writer returns false when the stream refuses the write, so that the
    object's writer can stop at once; what was written before stays in the
    stream.

    Stateless; runs on the caller's thread on the caller's stream.
*/
namespace XObjectXML
{
    // The writers of a fixed attribute are inline: the key texts are constants,
    // and only where the call is made does the compiler count their bytes.

    /** Writes a fixed attribute with the value as given. */
    inline bool XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& value)
    {
        return XUtility::writeToStream (stream, key.key, value, XObjectXMLNames::Framing::closingQuote);
    }

    /** Writes a fixed attribute with a value that is already UTF-8 text (a fixed value such as "TRUE"). */
    inline bool XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const char* value)
    {
        return XUtility::writeToStream (stream, key.key, value, XObjectXMLNames::Framing::closingQuote);
    }

    /** Writes an attribute, given its key text, with a signed or an unsigned number. */
    bool writeNumberAttribute (juce::OutputStream& stream, XUtility::TextPiece keyText, juce::int64 value);
    bool writeNumberAttribute (juce::OutputStream& stream, XUtility::TextPiece keyText, juce::uint64 value);

    /** Writes a fixed attribute with an integer value in decimal. */
    template <typename Integer,
              std::enable_if_t<std::is_integral_v<Integer> && ! std::is_same_v<Integer, bool>, int> = 0>
    bool XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, Integer value)
    {
        if constexpr (std::is_signed_v<Integer>)
            return writeNumberAttribute (stream, XUtility::TextPiece (key.key), (juce::int64) value);
        else
            return writeNumberAttribute (stream, XUtility::TextPiece (key.key), (juce::uint64) value);
    }

    /** Writes an attribute, given its key text, whose value is a free text, entity-encoded. */
    bool writeEncodedAttribute (juce::OutputStream& stream, XUtility::TextPiece keyText, const juce::String& text);

    /** Writes a fixed attribute whose value is a free text, entity-encoded. */
    inline bool writeEncodedAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& text)
    {
        return writeEncodedAttribute (stream, XUtility::TextPiece (key.key), text);
    }

    /** Writes an attribute whose name is composed at run time (a numbered name). */
    bool XwriteNamedAttribute (juce::OutputStream& stream, const juce::String& name, const juce::String& value);

    /** A numbered name: the prefix, the number in decimal and the suffix, for
        example "DYN_NAME_" 12 gives "DYN_NAME_12", "TYPE_" 3 "_INOUT" gives
        "TYPE_3_INOUT", "P" 0 "X" gives "P0X". */
    juce::String XgetNumberedName (const char* prefix, int number, const char* suffix = "");
}
