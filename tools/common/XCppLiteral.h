#pragma once

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

/**
    Writing arbitrary bytes as C++ string literals, for the build-time generators.

    Printable ASCII stands as itself; everything else, and the characters that
    mean something inside a literal, become three-digit octal escapes. Three
    digits always, so a following digit can never be read as part of the
    escape; '?' is escaped so no trigraph can form. Bytes are kept exactly,
    so UTF-8 text survives unchanged.
*/
namespace XCppLiteral
{
    inline void writeEscapedByte (std::ostream& out, unsigned char b)
    {
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\' && b != '?')
        {
            out << static_cast<char> (b);
            return;
        }

        char escape[8];
        std::snprintf (escape, sizeof (escape), "\\%03o", static_cast<unsigned> (b));
        out << escape;
    }

    /** The bytes as one quoted literal. */
    inline std::string quoted (const std::string& bytes)
    {
        std::ostringstream out;
        out << '"';

        for (auto c : bytes)
            writeEscapedByte (out, static_cast<unsigned char> (c));

        out << '"';
        return out.str();
    }
}
