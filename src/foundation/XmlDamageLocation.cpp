/*
 * Finds the line where an XML text first stops being well formed, in one forward pass over its
 * UTF-8 bytes. A walk object keeps a single cursor, pos, and runs three stages that must follow
 * each other: prolog, document element, epilog. A step that refuses the text records an offset in
 * damage and returns false, and its callers hand that false straight up, so the first failure ends
 * the walk. The offset then becomes a line number by counting line feeds. Open elements are kept
 * in a vector instead of by recursion, so deep nesting does not use up the call stack.
 */
#include "foundation/XmlDamageLocation.h"

#include <string_view>
#include <vector>

namespace XUtility
{
namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // Names as the parser takes them: ASCII letters, digits and "_-.:", and
    // every byte of a multi-byte character.
    bool isNameStart (char c) noexcept
    {
        // The bit test gives the same answer whether char is signed or not; comparing with >= 0x80
        // would never hold for a signed char.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c & 0x80) != 0;
    }

    bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    /** A walk over the text that throws nothing and stops at the first damage. */
    class DamageWalk
    {
    public:
        // Only a view is kept, so the bytes must outlive the walk.
        explicit DamageWalk (std::string_view textToWalk) noexcept : text (textToWalk) {}

        /** The offset of the first damage, or npos when none was found. */
        size_t findDamage()
        {
            // The byte order mark is neither white space nor markup, so the prolog would report it
            // as damage at offset 0.
            if (startsWith ("\xEF\xBB\xBF"))
                pos = 3;

            // Each stage starts where the one before left the cursor; the short circuit keeps a
            // later stage from overwriting the offset.
            if (! walkProlog() || ! walkElement() || ! walkEpilog())
                return damage;

            return std::string_view::npos;
        }

    private:
        static constexpr auto npos = std::string_view::npos;

        bool fail (size_t at) noexcept
        {
            damage = at;
            return false;
        }

        // Damage at the end: the text stopped inside something.
        bool failAtEnd() noexcept              { return fail (text.size()); }

        bool atEnd() const noexcept            { return pos >= text.size(); }
        char current() const noexcept          { return atEnd() ? '\0' : text[pos]; }

        bool startsWith (std::string_view prefix) const noexcept
        {
            // Near the end substr yields fewer characters, which compare unequal. It throws only
            // for a pos beyond the size, so every step must keep pos at or below text.size().
            return text.substr (pos, prefix.size()) == prefix;
        }

        void skipSpaces() noexcept
        {
            while (! atEnd() && isSpace (text[pos]))
                ++pos;
        }

        // Moves past the terminator; false at the end of the text when there is none.
        bool skipPast (std::string_view terminator) noexcept
        {
            const auto found = text.find (terminator, pos);

            if (found == npos)
                return failAtEnd();

            pos = found + terminator.size();
            return true;
        }

        // Returns an empty name and leaves the cursor alone when the character there cannot start
        // one; callers treat that as a refusal. The result points into the text, so open names are
        // not copied.
        std::string_view readName() noexcept
        {
            const auto start = pos;

            if (! atEnd() && isNameStart (text[pos]))
                while (! atEnd() && isNameChar (text[pos]))
                    ++pos;

            return text.substr (start, pos - start);
        }

        // A comment or processing instruction, where either may stand.
        bool walkMiscellaneous (bool& matched)
        {
            // Two answers are given: the return value says whether the walk may go on, matched
            // whether anything was consumed. Finding neither form is no failure here, and the
            // caller decides.
            matched = true;

            if (startsWith ("<!--"))
                return skipPast ("-->");

            if (startsWith ("<?"))
                return skipPast ("?>");

            matched = false;
            return true;
        }

        bool walkProlog()
        {
            bool documentTypeSeen = false;

            for (;;)
            {
                skipSpaces();

                if (atEnd())
                    return failAtEnd();

                bool matched = false;

                if (! walkMiscellaneous (matched))
                    return false;

                if (matched)
                    continue;

                // A second declaration fails this test and ends in the fail below, since '!'
                // cannot start a name.
                if (! documentTypeSeen && startsWith ("<!DOCTYPE"))
                {
                    documentTypeSeen = true;

                    if (! skipDocumentType())
                        return false;

                    continue;
                }

                if (current() == '<' && pos + 1 < text.size() && isNameStart (text[pos + 1]))
                    return true;

                return fail (pos);
            }
        }

        // The declaration's brackets are counted as the parser counts them.
        bool skipDocumentType()
        {
            // Starts at 0 because the cursor still stands on the declaration's own '<'. For
            // <!DOCTYPE a [<!ENTITY b "c">]> the count goes 1, 2, 1, 0 and the walk stops after
            // the last '>'.
            int open = 0;

            for (; ! atEnd(); ++pos)
            {
                if (text[pos] == '<')
                    ++open;
                else if (text[pos] == '>' && --open == 0)
                {
                    ++pos;
                    return true;
                }
            }

            return failAtEnd();
        }

        // The document element and everything inside it.
        bool walkElement()
        {
            std::vector<std::string_view> open;

            // The list is empty before the first tag too, so one piece is walked before the test.
            // The prolog stopped at a start tag; for <a/> the list stays empty and one round is
            // enough.
            do
            {
                if (! walkContent (open))
                    return false;
            }
            while (! open.empty());

            return true;
        }

        // One piece: text, a reference or one piece of markup. Changes the open list.
        bool walkContent (std::vector<std::string_view>& open)
        {
            if (atEnd())
                return failAtEnd();

            const auto c = current();

            if (c == '&')
                return walkReference();

            if (c != '<')
            {
                ++pos;
                return true;
            }

            if (startsWith ("<![CDATA["))
                return skipPast ("]]>");

            // Before text the parser steps back over an instruction forever: the
            // text is refused there.
            if (startsWith ("<?"))
                return fail (pos);

            if (startsWith ("<!--"))
                return skipPast ("-->");

            if (startsWith ("</"))
                return walkEndTag (open);

            return walkStartTag (open);
        }

        bool walkEndTag (std::vector<std::string_view>& open)
        {
            const auto tagStart = pos;
            pos += 2;
            const auto name = readName();
            skipSpaces();

            if (atEnd())
                return failAtEnd();

            // open.empty() has to be tested before open.back(). In <a><b></a> the name is "a" but
            // the innermost open element is "b", so the damage is at offset 6, the '<' of the end
            // tag.
            if (name.empty() || current() != '>' || open.empty() || open.back() != name)
                return fail (tagStart);

            ++pos;
            open.pop_back();
            return true;
        }

        bool walkStartTag (std::vector<std::string_view>& open)
        {
            const auto tagStart = pos;
            ++pos;
            const auto name = readName();

            if (name.empty())
                return atEnd() ? failAtEnd() : fail (tagStart);

            for (;;)
            {
                skipSpaces();

                if (atEnd())
                    return failAtEnd();

                if (startsWith ("/>"))
                {
                    pos += 2;
                    return true;
                }

                if (current() == '>')
                {
                    ++pos;
                    // Only this form waits for an end tag; one closed by "/>" returns above
                    // without entering the list.
                    open.push_back (name);
                    return true;
                }

                // A stray '/' also arrives here and is refused as an empty name. Otherwise at
                // least one character is consumed, so the loop always advances.
                if (! walkAttribute())
                    return false;
            }
        }

        bool walkAttribute()
        {
            const auto attributeStart = pos;

            if (readName().empty())
                return fail (attributeStart);

            skipSpaces();

            if (atEnd())
                return failAtEnd();

            if (current() != '=')
                return fail (attributeStart);

            ++pos;
            skipSpaces();

            if (atEnd())
                return failAtEnd();

            const auto quote = current();

            if (quote != '"' && quote != '\'')
                return fail (attributeStart);

            for (++pos; ! atEnd() && current() != quote;)
            {
                // A forgotten closing quote usually shows up here, at the next '<', rather than at
                // the end of the text.
                if (current() == '<')
                    return fail (pos);

                if (current() == '&')
                {
                    if (! walkReference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            if (atEnd())
                return failAtEnd();

            ++pos;
            return true;
        }

        // The five named entities of XML, or a character number, then ';'.
        bool walkReference()
        {
            const auto referenceStart = pos;
            // The search may run past the closing quote or tag. The body then matches no known
            // form, and the damage is still placed at the '&'.
            const auto end = text.find (';', pos);

            if (end == npos)
                return failAtEnd();

            const auto body = text.substr (pos + 1, end - pos - 1);
            pos = end + 1;

            for (const auto* known : { "amp", "lt", "gt", "quot", "apos" })
                if (body == known)
                    return true;

            if (isCharacterNumber (body))
                return true;

            return fail (referenceStart);
        }

        static bool isCharacterNumber (std::string_view body) noexcept
        {
            if (body.size() < 2 || body[0] != '#')
                return false;

            const bool hexadecimal = body[1] == 'x' || body[1] == 'X';
            // For "#x41" the digits are "41", for "#65" they are "65"; a bare "#x" leaves none and
            // is refused.
            const auto digits = body.substr (hexadecimal ? 2 : 1);

            if (digits.empty())
                return false;

            for (const auto d : digits)
            {
                const bool decimal = d >= '0' && d <= '9';
                const bool hex = decimal || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F');

                if (! (hexadecimal ? hex : decimal))
                    return false;
            }

            return true;
        }

        bool walkEpilog()
        {
            for (;;)
            {
                skipSpaces();

                // Only here is the end of the text a success: the document element is already
                // closed.
                if (atEnd())
                    return true;

                bool matched = false;

                if (! walkMiscellaneous (matched))
                    return false;

                if (! matched)
                    return fail (pos);
            }
        }

        const std::string_view text;
        size_t pos = 0;
        size_t damage = npos;
    };

    int lineOf (std::string_view text, size_t offset) noexcept
    {
        // Damage at the end belongs to the last thing written: trailing blank
        // lines of a file cut short are no place to look.
        if (offset >= text.size())
        {
            offset = text.size();

            while (offset > 0 && isSpace (text[offset - 1]))
                --offset;

            offset = offset > 0 ? offset - 1 : 0;
        }

        int line = 1;

        // A line feed at the offset itself is not counted, as it belongs to the line it ends.
        for (size_t i = 0; i < offset; ++i)
            if (text[i] == '\n')
                ++line;

        return line;
    }
}

int locateXmlDamage (const juce::String& text)
{
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto damage = DamageWalk (bytes).findDamage();

    if (damage == std::string_view::npos)
        return 0;

    return lineOf (bytes, damage);
}
}
