#include "foundation/XmlNestingScan.h"

#include <cstring>
#include <string_view>

namespace XUtility
{
namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

    // The ASCII characters the parser takes into tag, attribute and entity names.
    bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == '.' || c == ':';
    }

    bool isHexDigit (char c) noexcept
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // The parser decodes characters, and part of it steps over a multi-byte
    // character by its lead byte alone. Only when every sequence is complete and
    // no ASCII character hides in a longer form does a byte-wise walk see the
    // same markup.
    bool hasPlainUtf8Bytes (const char* text, const char* end) noexcept
    {
        for (auto* p = reinterpret_cast<const juce::uint8*> (text); *p != 0;)
        {
            // Eight ASCII bytes at a time: documents are almost all ASCII.
            for (juce::uint64 eight; p + 8 <= reinterpret_cast<const juce::uint8*> (end); p += 8)
            {
                std::memcpy (&eight, p, sizeof (eight));

                if ((eight & 0x8080808080808080ull) != 0)
                    break;
            }

            if (*p == 0)
                break;

            const auto lead = *p++;

            if (lead < 0x80)
                continue;

            int extraBytes = 0;

            for (juce::uint8 bit = 0x40; (lead & bit) != 0 && bit > 0x08; bit >>= 1)
                ++extraBytes;

            if (extraBytes == 0)
                return false;

            juce::uint32 value = lead & (0x7fu >> extraBytes);

            for (int i = 0; i < extraBytes; ++i, ++p)
            {
                if ((*p & 0xc0) != 0x80)
                    return false;

                value = (value << 6) | (*p & 0x3fu);
            }

            if (value < 0x80)
                return false;
        }

        return true;
    }

    class NestingWalk
    {
    public:
        NestingWalk (const char* text, size_t numBytes, int maxDepthToAllow) noexcept
            : p (text), end (text + numBytes), maxDepth (maxDepthToAllow) {}

        XmlNesting run (juce::String& reason)
        {
            const auto step = walk();

            if (step == Step::tooDeep)
                reason = "elements nested deeper than " + juce::String (maxDepth);
            else if (step == Step::unreadable)
                reason = problem;

            return step == Step::tooDeep ? XmlNesting::tooDeep
                 : step == Step::unreadable ? XmlNesting::unreadable
                                            : XmlNesting::withinBound;
        }

    private:
        enum class Step { carryOn, done, tooDeep, unreadable };

        Step refuse (const char* what)
        {
            problem = what;
            return Step::unreadable;
        }

        bool startsWith (const char* prefix) const noexcept
        {
            return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
        }

        void skipSpaces() noexcept
        {
            while (isSpace (*p))
                ++p;
        }

        // Moves just past the next terminator; false (at the end) when there is none.
        // The search is bounded by the text's end: a search to the terminating zero
        // would make sanitized builds measure the rest of the text at every step.
        bool skipPast (std::string_view terminator) noexcept
        {
            const std::string_view rest (p, (size_t) (end - p));
            const auto found = rest.find (terminator);

            if (found == std::string_view::npos)
            {
                p = end;
                return false;
            }

            p += found + terminator.size();
            return true;
        }

        // The declaration's brackets are counted, quotes or not, as the parser counts them.
        bool skipDocumentType() noexcept
        {
            for (int open = 1; open > 0; ++p)
            {
                if (*p == 0)
                    return false;

                if (*p == '<')
                    ++open;
                else if (*p == '>')
                    --open;
            }

            return true;
        }

        Step walk()
        {
            if (! hasPlainUtf8Bytes (p, end))
                return refuse ("not plain UTF-8 text");

            const auto prolog = walkProlog();

            if (prolog != Step::carryOn)
                return prolog;

            for (;;)
            {
                const auto step = walkMarkup();

                if (step != Step::carryOn)
                    return step == Step::done ? Step::carryOn : step;

                if (depth == 0)
                    return Step::carryOn;
            }
        }

        // Up to the document element: white space, comments, processing
        // instructions and one document type declaration.
        Step walkProlog()
        {
            bool documentTypeSeen = false;

            for (;;)
            {
                skipSpaces();

                if (*p == 0)
                    return Step::done;

                if (startsWith ("<?"))
                {
                    p += 2;

                    if (! skipPast ("?>"))
                        return Step::done;
                }
                else if (startsWith ("<!--"))
                {
                    p += 4;

                    if (! skipPast ("-->"))
                        return Step::done;
                }
                else if (! documentTypeSeen && startsWith ("<!DOCTYPE"))
                {
                    documentTypeSeen = true;
                    p += 9;

                    if (! skipDocumentType())
                        return Step::done;
                }
                else if (*p == '<' && isNameChar (p[1]))
                {
                    return Step::carryOn;
                }
                else
                {
                    return refuse ("no document element where one must start");
                }
            }
        }

        // One piece of content: text up to the next markup, a reference or one
        // piece of markup.
        Step walkMarkup()
        {
            if (*p == 0)
                return Step::done;

            if (*p == '&')
                return readReference();

            if (*p != '<')
            {
                ++p;
                return Step::carryOn;
            }

            if (startsWith ("<!--"))
            {
                p += 4;
                return skipPast ("-->") ? Step::carryOn : Step::done;
            }

            if (startsWith ("<![CDATA["))
            {
                p += 9;
                return skipPast ("]]>") ? Step::carryOn : Step::done;
            }

            // Before text, the parser steps back over an instruction it has
            // skipped, forever: none is let through inside the document element.
            if (startsWith ("<?"))
                return refuse ("a processing instruction inside the document element");

            if (p[1] == '/')
            {
                p += 2;

                if (! skipPast (">"))
                    return Step::done;

                --depth;
                return Step::carryOn;
            }

            if (isNameChar (p[1]))
                return readStartTag();

            return refuse ("a '<' that starts no markup");
        }

        Step readStartTag()
        {
            ++p;

            while (isNameChar (*p))
                ++p;

            for (;;)
            {
                skipSpaces();

                if (*p == 0)
                    return Step::done;

                if (*p == '/')
                {
                    if (p[1] != '>')
                        return refuse ("a '/' inside a start tag");

                    p += 2;
                    return Step::carryOn;
                }

                if (*p == '>')
                {
                    ++p;
                    return ++depth > maxDepth ? Step::tooDeep : Step::carryOn;
                }

                if (! isNameChar (*p))
                    return refuse ("a start tag with a character that is no attribute name");

                const auto attribute = readAttribute();

                if (attribute != Step::carryOn)
                    return attribute;
            }
        }

        Step readAttribute()
        {
            while (isNameChar (*p))
                ++p;

            skipSpaces();

            if (*p != '=')
                return *p == 0 ? Step::done : refuse ("an attribute without '='");

            ++p;
            skipSpaces();
            const auto quote = *p;

            if (quote != '"' && quote != '\'')
                return quote == 0 ? Step::done : refuse ("an attribute value without quotes");

            ++p;

            while (*p != quote)
            {
                if (*p == 0)
                    return Step::done;

                if (*p == '&')
                {
                    const auto reference = readReference();

                    if (reference != Step::carryOn)
                        return reference;
                }
                else
                {
                    ++p;
                }
            }

            ++p;
            return Step::carryOn;
        }

        // A reference is taken only in the form whose extent the parser agrees
        // on: a name, or a decimal or hexadecimal character number, then ';'.
        Step readReference()
        {
            ++p;
            int digits = 0;

            if (*p == '#')
            {
                ++p;
                const bool hexadecimal = *p == 'x' || *p == 'X';

                if (hexadecimal)
                    ++p;

                for (; hexadecimal ? isHexDigit (*p) : (*p >= '0' && *p <= '9'); ++p)
                    ++digits;

                if (digits == 0 || digits > (hexadecimal ? 8 : 12) || *p != ';')
                    return refuse ("a malformed character reference");
            }
            else
            {
                for (; isNameChar (*p); ++p)
                    ++digits;

                if (digits == 0 || *p != ';')
                    return refuse ("a '&' that starts no entity reference");
            }

            ++p;
            return Step::carryOn;
        }

        const char* p;
        const char* const end;
        const int maxDepth;
        int depth = 0;
        const char* problem = "";
    };
}

XmlNesting scanXmlNesting (const juce::String& text, int maxDepth, juce::String& reason)
{
    const auto* bytes = text.toRawUTF8();
    return NestingWalk (bytes, std::strlen (bytes), maxDepth).run (reason);
}
}
