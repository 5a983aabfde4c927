/*
 * Scans and joins plain character texts without using the locale. Digit reading rests on one
 * mapping from character to value, which the hexadecimal readers narrow to 16 and the number
 * conversion compares with its base. The skipping functions pass a null text through as null, so
 * their calls can be chained and tested once at the end. Splitting into words writes terminators
 * into the caller's text, so that text must be modifiable.
 */
#include "dante_api/AudTextScan.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

namespace
{
    /** The value of a digit or letter in bases up to 36; 36 for anything else. */
    int digitValue (char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (c >= 'a' && c <= 'z')
            return c - 'a' + 10;

        if (c >= 'A' && c <= 'Z')
            return c - 'A' + 10;

        // No permitted base exceeds 36, so a single comparison with the base rejects foreign
        // characters and digits that are too large alike.
        return 36;
    }

    int hexValue (char c)
    {
        const auto value = digitValue (c);
        return value < 16 ? value : -1;
    }
}

bool aud_is_space (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t aud_strjoin (char* buffer, size_t size, ...)
{
    if (buffer == nullptr)
        return 0;

    const auto* terminator = static_cast<const char*> (std::memchr (buffer, 0, size));

    // Passing this test also proves that size is at least 1, which size - 1 below relies on.
    if (terminator == nullptr)
        return 0;

    auto length = (size_t) (terminator - buffer);

    va_list args;
    va_start (args, size);

    // The arguments are read as pointers, so the list has to end with a null pointer rather than a
    // plain integer 0.
    while (const char* piece = va_arg (args, const char*))
    {
        // The length counts on after the buffer is full. With "ab" in a buffer of 6, adding "cd"
        // and "ef" stores "abcde" and returns 6.
        for (; *piece != 0; ++piece, ++length)
            if (length + 1 < size)
                buffer[length] = *piece;

        buffer[length + 1 < size ? length : size - 1] = 0;
    }

    va_end (args);
    return length;
}

char* aud_next_word (char* text, char** next)
{
    if (text == nullptr)
    {
        // A null here lets a loop hand *next straight back in and end cleanly.
        if (next != nullptr)
            *next = nullptr;

        return nullptr;
    }

    while (aud_is_space (*text))
        ++text;

    if (*text == 0)
    {
        if (next != nullptr)
            *next = text;

        return nullptr;
    }

    char* word = text;

    while (*text != 0 && ! aud_is_space (*text))
        ++text;

    // Steps past the new terminator only when a space was replaced; at the end of the text *next
    // stays on the existing terminator, so the following call returns null.
    if (*text != 0)
        *text++ = 0;

    if (next != nullptr)
        *next = text;

    return word;
}

size_t aud_hex_to_bytes (const char* text, uint8_t* bytes, size_t n)
{
    if (bytes == nullptr)
        return 0;

    if (text == nullptr)
        text = "";

    for (size_t i = 0; i < n; ++i)
    {
        if (*text == 0)
        {
            // The text may end between pairs: the rest is zeroed and the result is n, so a short
            // text cannot be told from a full one by the result.
            std::memset (bytes + i, 0, n - i);
            return n;
        }

        const auto high = hexValue (*text++);

        if (high < 0)
            return i;

        if (*text == 0)
        {
            // With n = 4, "4a5" gives 4a 50 00 00.
            bytes[i] = (uint8_t) (high << 4);
            std::memset (bytes + i + 1, 0, n - i - 1);
            return n;
        }

        const auto low = hexValue (*text++);

        if (low < 0)
            return i;

        bytes[i] = (uint8_t) ((high << 4) | low);
    }

    return n;
}

size_t aud_hex_sep_to_bytes (const char* text, uint8_t* bytes, size_t n, char separator, size_t pairsPerGroup)
{
    if (text == nullptr || bytes == nullptr)
        return 0;

    size_t stored = 0;

    while (stored < n)
    {
        // No separator is expected before the first pair, nor at all when pairsPerGroup is 0. With
        // ':' and groups of 1, "01:02:03" stores 3 bytes; with groups of 2 it stores 1, because
        // the second pair does not follow directly.
        if (stored > 0 && pairsPerGroup > 0 && stored % pairsPerGroup == 0)
        {
            if (*text != separator)
                break;

            ++text;
        }

        const auto high = hexValue (text[0]);
        // The second character is read only after a valid first one, so the scan never passes the
        // terminator.
        const auto low = high >= 0 ? hexValue (text[1]) : -1;

        if (low < 0)
            break;

        bytes[stored++] = (uint8_t) ((high << 4) | low);
        text += 2;
    }

    return stored;
}

const char* aud_skip_prefix (const char* text, const char* prefix)
{
    if (text == nullptr || prefix == nullptr)
        return nullptr;

    const auto length = std::strlen (prefix);
    return std::strncmp (text, prefix, length) == 0 ? text + length : nullptr;
}

const char* aud_skip_word (const char* text)
{
    if (text != nullptr)
        while (*text != 0 && ! aud_is_space (*text))
            ++text;

    return text;
}

const char* aud_skip_space (const char* text)
{
    if (text != nullptr)
        while (aud_is_space (*text))
            ++text;

    return text;
}

char aud_first_nonspace (const char* text)
{
    const char* first = aud_skip_space (text);
    return first != nullptr ? *first : 0;
}

unsigned long long aud_strtoull (const char* text, char** end, int base)
{
    auto setEnd = [end] (const char* at) { if (end != nullptr) *end = const_cast<char*> (at); };

    // Set in advance, so each return before a digit is read leaves *end at the start of the text,
    // ahead of any skipped space or sign.
    setEnd (text);

    if (text == nullptr)
        return 0;

    if (base == 1 || base < 0 || base > 36)
    {
        errno = EINVAL;
        return 0;
    }

    const char* p = aud_skip_space (text);
    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    // The prefix counts only with a hexadecimal digit behind it. For "0xg" just the "0" is read
    // and *end points at the "x".
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexValue (p[2]) >= 0;

    if ((base == 0 || base == 16) && hexPrefix)
    {
        base = 16;
        p += 2;
    }
    else if (base == 0)
    {
        base = p[0] == '0' ? 8 : 10;
    }

    unsigned long long value = 0;
    bool overflow = false;
    const char* digits = p;

    for (int digit = digitValue (*p); digit < base; digit = digitValue (*++p))
    {
        // Tests before multiplying, so value never wraps. In base 10 with 64 bits,
        // 1844674407370955161 may still take a 5 but not a 6. The loop goes on after an overflow
        // so that *end lands behind the last digit.
        if (value > (ULLONG_MAX - (unsigned long long) digit) / (unsigned long long) base)
            overflow = true;
        else
            value = value * (unsigned long long) base + (unsigned long long) digit;
    }

    if (p == digits)
        return 0;

    setEnd (p);

    if (overflow)
    {
        errno = ERANGE;
        return ULLONG_MAX;
    }

    // Negation wraps as unsigned arithmetic: "-1" gives ULLONG_MAX with errno untouched, so a
    // caller must clear errno first to tell it from an overflow.
    return negative ? (unsigned long long) (0 - value) : value;
}
