/*
 * Screens a definition text and, when it passes, has pugixml build the tree that the returned
 * object owns. The parse function runs readAlike first, which scans the raw UTF-8 bytes for
 * anything the two parsers could read differently, and calls load_buffer only afterwards. A failed
 * screening and a failed parse both give null with nothing logged, so the caller cannot tell them
 * apart.
 */
#include "model/DefinitionDocument.h"

#include "foundation/XXmlText.h"

#include <pugixml.hpp>

#include <cstring>
#include <string_view>

namespace
{
    bool isBlank (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    bool isNameStart (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    // Skips what both parsers skip before the document element; true when the
    // element follows.
    bool startsWithDocumentElement (std::string_view text) noexcept
    {
        // Each pass drops leading blanks and at most one comment or processing instruction. A pass
        // that loops again has shortened the text, so the loop ends.
        for (;;)
        {
            size_t start = 0;

            while (start < text.size() && isBlank (text[start]))
                ++start;

            text.remove_prefix (start);

            const auto skipPast = [&text] (std::string_view opening, std::string_view closing)
            {
                // The search starts behind the opening, so the two marks cannot share characters:
                // in "<!-->" the "-->" at index 2 does not count as the end of the comment.
                const auto end = text.find (closing, opening.size());

                if (end == std::string_view::npos)
                    return false;

                text.remove_prefix (end + closing.size());
                return true;
            };

            if (text.substr (0, 4) == "<!--")
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (text.substr (0, 2) == "<?")
            {
                if (! skipPast ("<?", "?>"))
                    return false;
            }
            else
            {
                // The size test protects text[1] and turns an empty remainder into false. A name
                // starting with a non-ASCII letter is refused as well.
                return text.size() >= 2 && text[0] == '<' && isNameStart (text[1]);
            }
        }
    }

    // The framework also takes named references in any letter case and other
    // character references; the two parsers differ there.
    bool isSharedReference (std::string_view reference) noexcept
    {
        // The view runs on to the end of the document, hence the comparison by prefix; substr
        // shortens itself near the end.
        for (const char* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            if (reference.substr (0, std::strlen (named)) == named)
                return true;

        if (reference.substr (0, 2) != "&#")
            return false;

        long code = 0;
        size_t i = 2;

        // Stopping at index 8 allows six digits, so code cannot overflow. "&#65;" ends at i = 4
        // with code 65 and passes; "&#1234567;" stops on the 7 instead of a semicolon and is
        // refused, as is "&#x41;", which has no digit at index 2.
        for (; i < reference.size() && i < 8 && reference[i] >= '0' && reference[i] <= '9'; ++i)
            code = code * 10 + (reference[i] - '0');

        return i > 2 && i < reference.size() && reference[i] == ';' && code > 0 && code < 0xd800;
    }

    bool readAlike (const juce::String& text)
    {
        const std::string_view bytes (text.toRawUTF8());

        // Both this search and the one for '&' cover the whole text, comments and CDATA sections
        // included. That can refuse a harmless text, which only costs the faster parse.
        if (bytes.find ("<!DOCTYPE") != std::string_view::npos || ! startsWithDocumentElement (bytes))
            return false;

        for (auto at = bytes.find ('&'); at != std::string_view::npos; at = bytes.find ('&', at + 1))
            if (! isSharedReference (bytes.substr (at)))
                return false;

        return XUtility::passesXmlTextChecks (text);
    }
}

std::unique_ptr<DefinitionDocument> DefinitionDocument::parse (const juce::String& text)
{
    if (! readAlike (text))
        return nullptr;

    // Attribute values and texts as written: no line-end or white-space
    // conversion, which the framework does not make either.
    constexpr unsigned int options = pugi::parse_escapes | pugi::parse_cdata;

    auto parsed = std::make_unique<pugi::xml_document>();
    const auto* bytes = text.toRawUTF8();

    // load_buffer parses a private copy of the bytes, so the tree does not depend on the caller's
    // string afterwards.
    if (! parsed->load_buffer (bytes, std::strlen (bytes), options, pugi::encoding_utf8))
        return nullptr;

    return std::unique_ptr<DefinitionDocument> (new DefinitionDocument (std::move (parsed)));
}

DefinitionDocument::DefinitionDocument (std::unique_ptr<pugi::xml_document> parsed) noexcept
    : document (std::move (parsed))
{
}

// Defined here because the header only forward-declares xml_document, and unique_ptr needs the
// complete type to delete it.
DefinitionDocument::~DefinitionDocument() = default;

DefinitionElement DefinitionDocument::getDocumentElement() const
{
    return DefinitionElement (document->document_element().internal_object());
}
