/*
 * Formats printf-style text without giving the caller's format to the C library. aud_vsnprintf
 * copies plain text to an Output and has each '%' sequence read into a Specification; a Converter
 * then takes the arguments from the shared va_list and builds a fresh format for std::snprintf.
 * This lets it accept lengths such as I64 and read wide text as UTF-16 whatever the host's wchar_t
 * is. Arguments are taken strictly in order, so a sequence that is not converted must take none.
 * aud_snprintf and aud_vasprintf are built on the same function.
 */
#include "dante_api/AudPrint.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    constexpr size_t scratchSize = 2052;
    // Counts from the '%' to the conversion letter, both included.
    constexpr size_t maximumSpecificationLength = 31;
    constexpr size_t maximumLengthPart = 3;

    const char* const flagCharacters = "-+0 #";
    const char* const lengthCharacters = "2346hIlw";
    const char* const conversionCharacters = "cdeEfFgGiopsSuxX";

    bool isOneOf (char c, const char* set)
    {
        // std::strchr also finds the terminator, so without the test for 0 the end of the format
        // would count as a member and the parser would run past it.
        return c != 0 && std::strchr (set, c) != nullptr;
    }

    //==============================================================================
    /** Collects the output: writes what fits, counts everything. */
    class Output
    {
    public:
        // A null destination gets size 0, which turns writing off and leaves the counting;
        // aud_vasprintf measures this way.
        Output (char* destination, size_t destinationSize)
            : buffer (destination), size (destination != nullptr ? destinationSize : 0)
        {
        }

        void append (const char* text, size_t length)
        {
            // One byte is kept back for the terminator. With size 8 and 5 bytes written, appending
            // 4 stores 2 and makes written 7, while total still grows by 4.
            if (size > 0 && written < size - 1)
            {
                const auto stored = std::min (length, size - 1 - written);
                std::memcpy (buffer + written, text, stored);
                written += stored;
            }

            total += length;
        }

        int finish()
        {
            if (size > 0)
                buffer[written] = 0;

            // What did not fit is counted as well, so a result of at least the buffer size tells
            // the caller that the text was cut; a count that int cannot hold becomes -1.
            return total > (size_t) INT_MAX ? -1 : (int) total;
        }

        int refuse()
        {
            if (size > 0)
                buffer[0] = 0;

            return -1;
        }

    private:
        char* buffer;
        size_t size;
        size_t written = 0;
        size_t total = 0;
    };

    //==============================================================================
    struct Specification
    {
        std::string flags;
        bool widthFromArgument = false;
        // Here and in precision, -1 means not given, which differs from a given 0.
        int width = -1;
        bool precisionFromArgument = false;
        int precision = -1;
        std::string length;
        char conversion = 0;
    };

    // An incomplete specification just loses its '%' and goes on as text; a refused one makes the
    // whole call return -1.
    enum class Parsed { complete, incomplete, refused };

    int readNumber (const char*& p)
    {
        long long value = 0;

        // Held at INT_MAX after each digit, so long long has room for the next step and long digit
        // runs cannot overflow.
        while (*p >= '0' && *p <= '9')
            value = std::min<long long> (value * 10 + (*p++ - '0'), INT_MAX);

        return (int) value;
    }

    bool isIntegerConversion (char c)  { return isOneOf (c, "diouxX"); }
    bool isFloatingConversion (char c) { return isOneOf (c, "eEfFgG"); }

    bool lengthSuitsConversion (const std::string& length, char conversion)
    {
        if (isIntegerConversion (conversion))
            return length.empty() || length == "h" || length == "hh" || length == "l" || length == "ll"
                || length == "I" || length == "I32" || length == "I64";

        if (conversion == 'c' || conversion == 's' || conversion == 'S')
            return length.empty() || length == "h" || length == "l" || length == "w";

        if (isFloatingConversion (conversion))
            return length.empty() || length == "l";

        return length.empty();
    }

    /** Reads the specification that starts after a '%'; p ends after it when complete. */
    Parsed parseSpecification (const char*& p, Specification& spec)
    {
        const char* const start = p - 1;

        // A leading 0 is a flag: "%05d" gives flag "0" and width 5.
        while (isOneOf (*p, flagCharacters))
            spec.flags += *p++;

        if (*p == '*')
        {
            // Only noted: the Converter takes the argument, so a specification that turns out
            // incomplete has used up none.
            spec.widthFromArgument = true;
            ++p;
        }
        else if (*p >= '0' && *p <= '9')
        {
            spec.width = readNumber (p);
        }

        if (*p == '.')
        {
            ++p;

            if (*p == '*')
            {
                spec.precisionFromArgument = true;
                ++p;
            }
            else
            {
                // A dot without digits gives precision 0.
                spec.precision = readNumber (p);
            }
        }

        const char* const lengthStart = p;

        // Takes any run of these letters; lengthSuitsConversion sorts out the real lengths.
        // "%I64d" uses all three allowed, "%hhhd" is incomplete and "%hhhhd" is refused.
        while (isOneOf (*p, lengthCharacters))
            ++p;

        if ((size_t) (p - lengthStart) > maximumLengthPart)
            return Parsed::refused;

        spec.length.assign (lengthStart, p);

        // This also catches the end of the format, so a lone '%' there is dropped.
        if (! isOneOf (*p, conversionCharacters))
            return Parsed::incomplete;

        spec.conversion = *p++;

        if ((size_t) (p - start) > maximumSpecificationLength)
            return Parsed::refused;

        return lengthSuitsConversion (spec.length, spec.conversion) ? Parsed::complete : Parsed::incomplete;
    }

    //==============================================================================
    void appendUtf8 (std::string& text, uint32_t codePoint)
    {
        if (codePoint < 0x80)
        {
            text += (char) codePoint;
        }
        else if (codePoint < 0x800)
        {
            text += (char) (0xC0 | (codePoint >> 6));
            text += (char) (0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            // U+20AC, for example, becomes E2 82 AC.
            text += (char) (0xE0 | (codePoint >> 12));
            text += (char) (0x80 | ((codePoint >> 6) & 0x3F));
            text += (char) (0x80 | (codePoint & 0x3F));
        }
        else
        {
            text += (char) (0xF0 | (codePoint >> 18));
            text += (char) (0x80 | ((codePoint >> 12) & 0x3F));
            text += (char) (0x80 | ((codePoint >> 6) & 0x3F));
            text += (char) (0x80 | (codePoint & 0x3F));
        }
    }

    /** UTF-16 up to its terminator as UTF-8; an unpaired surrogate becomes U+FFFD. */
    std::string utf8FromUtf16 (const char16_t* units)
    {
        std::string text;

        for (size_t i = 0; units[i] != 0; ++i)
        {
            const uint32_t unit = units[i];

            // Reading units[i + 1] stays within the text, as units[i] is not the terminator; a
            // terminator there fails the range test.
            if (unit >= 0xD800 && unit < 0xDC00 && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra ++i skips the
                // second half.
                appendUtf8 (text, 0x10000 + ((unit - 0xD800) << 10) + (uint32_t) (units[i + 1] - 0xDC00));
                ++i;
            }
            else if (unit >= 0xD800 && unit < 0xE000)
            {
                appendUtf8 (text, 0xFFFD);
            }
            else
            {
                appendUtf8 (text, unit);
            }
        }

        return text;
    }

    //==============================================================================
    /** Formats one complete specification, taking its arguments. */
    class Converter
    {
    public:
        // Keeps references to both, so they must outlive it. Flags, width and precision are
        // copies, because '*' arguments change them.
        Converter (const Specification& specification, Output& destination)
            : spec (specification), output (destination), flags (specification.flags),
              width (specification.width), precision (specification.precision)
        {
        }

        // args is a reference so that the next specification continues after the arguments taken
        // here; their order is width, precision, value.
        bool convert (va_list& args)
        {
            if (spec.widthFromArgument)
            {
                // A negative width means left-aligned: -8 acts like "%-8". long long keeps the
                // negation of INT_MIN from overflowing.
                const long long requested = va_arg (args, int);

                if (requested < 0)
                    flags += '-';

                width = (int) std::min<long long> (requested < 0 ? -requested : requested, INT_MAX);
            }

            if (spec.precisionFromArgument)
            {
                const int requested = va_arg (args, int);
                precision = requested < 0 ? -1 : requested;
            }

            const char c = spec.conversion;

            // Integers are widened to long long and printed with "ll", so the caller's length
            // matters just for fetching. 'd' and 'i' must be tested first, as isIntegerConversion
            // accepts them too.
            if (c == 'd' || c == 'i')
                return formatNumber (hostSpecification ("ll", c), fetchSigned (args));

            if (isIntegerConversion (c))
                return formatNumber (hostSpecification ("ll", c), fetchUnsigned (args));

            if (isFloatingConversion (c))
                return formatNumber (hostSpecification ("", c), va_arg (args, double));

            if (c == 'c')
                return convertCharacter (args);

            if (c == 's' || c == 'S')
                return convertText (args);

            return formatText (hostSpecification ("", 'p'), va_arg (args, void*));
        }

    private:
        const Specification& spec;
        Output& output;
        std::string flags;
        int width;
        int precision;

        std::string hostSpecification (const char* length, char conversion, bool withPrecision = true) const
        {
            // "%-8.3I64d" arrives as flags "-", width 8 and precision 3 and leaves as "%-8.3lld".
            std::string text = "%" + flags;

            if (width >= 0)
                text += std::to_string (width);

            if (withPrecision && precision >= 0)
                text += "." + std::to_string (precision);

            return text + length + conversion;
        }

        bool isWide (bool wideByDefault) const
        {
            // An explicit length wins: "%ls" is wide, "%hS" is not, and "%S" is wide by default.
            if (spec.length == "l" || spec.length == "w")
                return true;

            return wideByDefault && spec.length.empty();
        }

        long long fetchSigned (va_list& args) const
        {
            const auto& length = spec.length;

            // Variadic arguments narrower than int arrive as int, so they are fetched as that and
            // then cut: 255 under "%hhd" gives -1.
            if (length == "hh")                   return (signed char) va_arg (args, int);
            if (length == "h")                    return (short) va_arg (args, int);
            if (length == "l")                    return va_arg (args, long);
            if (length == "ll" || length == "I64") return va_arg (args, long long);
            if (length == "I")                    return va_arg (args, ptrdiff_t);

            return va_arg (args, int);
        }

        unsigned long long fetchUnsigned (va_list& args) const
        {
            const auto& length = spec.length;

            if (length == "hh")                   return (unsigned char) va_arg (args, unsigned int);
            if (length == "h")                    return (unsigned short) va_arg (args, unsigned int);
            if (length == "l")                    return va_arg (args, unsigned long);
            if (length == "ll" || length == "I64") return va_arg (args, unsigned long long);
            if (length == "I")                    return va_arg (args, size_t);

            // Fetched as unsigned int before widening, so -1 under "%x" prints ffffffff and not
            // sixteen digits.
            return va_arg (args, unsigned int);
        }

        // Numbers go through a fixed scratch area, as the runtime's formatter did.
        template <typename Value>
        bool formatNumber (const std::string& host, Value value)
        {
            char scratch[scratchSize];
            const int length = std::snprintf (scratch, sizeof (scratch), host.c_str(), value);

            if (length < 0)
                return false;

            // A number is cut at 2,051 characters, and only those are counted: "%3000d" adds 2,051
            // to the total.
            output.append (scratch, std::min ((size_t) length, sizeof (scratch) - 1));
            return true;
        }

        // Texts go through a buffer as large as they need: they are never cut.
        template <typename Value>
        bool formatText (const std::string& host, Value value)
        {
            // The first call just measures; a negative result makes the whole line fail.
            const int length = std::snprintf (nullptr, 0, host.c_str(), value);

            if (length < 0)
                return false;

            std::vector<char> text ((size_t) length + 1);
            std::snprintf (text.data(), text.size(), host.c_str(), value);
            output.append (text.data(), (size_t) length);
            return true;
        }

        bool convertCharacter (va_list& args)
        {
            const int character = va_arg (args, int);

            if (isWide (false))
            {
                const char16_t units[] = { (char16_t) character, 0 };
                // Width counts UTF-8 bytes: a two-byte character under "%5lc" gets three spaces.
                // The precision is left out, as it could cut the character in the middle.
                return formatText (hostSpecification ("", 's', false), utf8FromUtf16 (units).c_str());
            }

            return formatNumber (hostSpecification ("", 'c', false), character);
        }

        bool convertText (va_list& args)
        {
            if (isWide (spec.conversion == 'S'))
            {
                const auto* units = va_arg (args, const char16_t*);
                const auto text = units != nullptr ? utf8FromUtf16 (units) : std::string ("(null)");
                return formatText (hostSpecification ("", 's'), text.c_str());
            }

            const auto* text = va_arg (args, const char*);
            // With a precision, std::snprintf reads no further than that many bytes, so "%.4s"
            // works on a four-byte text without a terminator.
            return formatText (hostSpecification ("", 's'), text != nullptr ? text : "(null)");
        }
    };
}

//==============================================================================
int aud_vsnprintf (char* buffer, size_t size, const char* format, va_list args)
{
    Output output (buffer, size);

    if (format == nullptr)
        return output.refuse();

    va_list remaining;
    // The copy leaves the caller's list where it was. It is also a true va_list object for convert
    // to take by reference; the parameter args is just a pointer where va_list is an array type.
    va_copy (remaining, args);

    const char* p = format;
    bool refused = false;

    while (*p != 0 && ! refused)
    {
        if (*p != '%')
        {
            const char* const textEnd = std::strchr (p, '%');
            const size_t length = textEnd != nullptr ? (size_t) (textEnd - p) : std::strlen (p);
            output.append (p, length);
            p += length;
            continue;
        }

        ++p;

        if (*p == '%')
        {
            output.append ("%", 1);
            ++p;
            continue;
        }

        // An incomplete specification starts again from here as text: "%5y" prints "5y".
        const char* const afterPercent = p;
        Specification spec;
        const auto parsed = parseSpecification (p, spec);

        if (parsed == Parsed::refused)
            refused = true;
        else if (parsed == Parsed::incomplete)
            p = afterPercent; // the '%' is dropped; what follows is text
        else
            refused = ! Converter (spec, output).convert (remaining);
    }

    va_end (remaining);
    return refused ? output.refuse() : output.finish();
}

int aud_snprintf (char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int length = aud_vsnprintf (buffer, size, format, args);
    va_end (args);
    return length;
}

int aud_vasprintf (char** out, const char* format, va_list args)
{
    if (out == nullptr)
        return -1;

    *out = nullptr;

    // Measuring and writing must see the same arguments, so the first pass gets a copy.
    va_list measuring;
    va_copy (measuring, args);
    const int length = aud_vsnprintf (nullptr, 0, format, measuring);
    va_end (measuring);

    if (length < 0)
        return -1;

    // Handed to the caller, who must release it with std::free; on failure *out stays null.
    auto* text = static_cast<char*> (std::malloc ((size_t) length + 1));

    if (text == nullptr)
        return -1;

    aud_vsnprintf (text, (size_t) length + 1, format, args);
    *out = text;
    return length;
}
