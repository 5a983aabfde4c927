/*
 * Copies, joins and converts texts into buffers of a given size and reports how long the whole
 * result would be, so a caller detects a cut by comparing that length with the size. The plain
 * copies for both unit widths share one template. The locale conversions feed a small writer piece
 * by piece, and it goes on counting after the buffer is full. The hexadecimal fallback for
 * non-ASCII texts returns the buffer instead and gives no sign of a cut.
 */
#include "dante_api/AudStrings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cuchar>
#include <cwchar>

namespace
{
    template <typename Unit>
    size_t lengthOf (const Unit* text)
    {
        // A null text keeps length 0, which lets boundedCopy take a null source without a test of
        // its own.
        size_t length = 0;

        if (text != nullptr)
            while (text[length] != 0)
                ++length;

        return length;
    }

    template <typename Unit>
    size_t boundedCopy (Unit* destination, const Unit* source, size_t size)
    {
        const auto length = lengthOf (source);

        if (destination != nullptr && size > 0)
        {
            // One unit is kept back for the terminator: a text of 5 units with size 4 stores 3 and
            // still returns 5.
            const auto stored = std::min (length, size - 1);

            // A null source has length 0 and must not reach memcpy, even for a copy of no bytes.
            if (stored > 0)
                std::memcpy (destination, source, stored * sizeof (Unit));

            destination[stored] = 0;
        }

        return length;
    }

    /** Appends whole pieces while they fit below size-1, counting all of them. */
    template <typename Unit>
    class BoundedWriter
    {
    public:
        // A null destination counts as size 0, so append and finish never touch the pointer and
        // only the total grows.
        BoundedWriter (Unit* destination, size_t destinationSize)
            : buffer (destination), size (destination != nullptr ? destinationSize : 0)
        {
        }

        void append (const Unit* piece, size_t length)
        {
            // Testing size first keeps size - 1 from wrapping at 0. A piece goes in whole or not
            // at all, so no multibyte character is split: with size 4 and 2 bytes written, a
            // 3-byte character is left out.
            if (! full && size > 0 && written + length <= size - 1)
            {
                std::memcpy (buffer + written, piece, length * sizeof (Unit));
                written += length;
            }
            else
            {
                full = true; // never leave a gap of a skipped piece
            }

            total += length;
        }

        size_t finish()
        {
            if (size > 0)
                buffer[written] = 0;

            return total;
        }

    private:
        Unit* buffer;
        size_t size;
        size_t written = 0;
        size_t total = 0;
        bool full = false;
    };
}

void aud_free (void* block)
{
    std::free (block);
}

size_t aud_strlcpy (char* destination, const char* source, size_t size)
{
    return boundedCopy (destination, source, size);
}

size_t aud_strlcat (char* destination, const char* source, size_t size)
{
    if (destination == nullptr)
        return size;

    // The search stays within size, so a destination without a terminator is noticed without
    // reading past its end.
    const auto* terminator = static_cast<const char*> (std::memchr (destination, 0, size));

    if (terminator == nullptr)
        return size;

    const auto existing = (size_t) (terminator - destination);
    // With "abc" in a buffer of 6 and "defg" to add, 3 bytes remain, "de" is stored, and 3 + 4 = 7
    // is returned, which shows the cut.
    return existing + aud_strlcpy (destination + existing, source, size - existing);
}

size_t aud_wstrlcpy (aud_utf16_t* destination, const aud_utf16_t* source, size_t size)
{
    return boundedCopy (destination, source, size);
}

size_t aud_wcs_to_mbs (char* destination, const aud_utf16_t* source, size_t size)
{
    BoundedWriter<char> writer (destination, size);
    std::mbstate_t state {};

    for (size_t i = 0; source != nullptr && source[i] != 0; ++i)
    {
        char bytes[MB_LEN_MAX];
        // A high surrogate yields 0 bytes and waits in the state for its partner, so the state
        // must last for the whole text.
        const auto length = std::c16rtomb (bytes, source[i], &state);

        if (length == (size_t) -1)
            break;

        writer.append (bytes, length);
    }

    return writer.finish();
}

size_t aud_mbs_to_wcs (aud_utf16_t* destination, const char* source, size_t count)
{
    BoundedWriter<aud_utf16_t> writer (destination, count);
    std::mbstate_t state {};
    const char* p = source;
    size_t remaining = source != nullptr ? std::strlen (source) : 0;

    while (remaining > 0)
    {
        char16_t unit = 0;
        const auto consumed = std::mbrtoc16 (&unit, p, remaining, &state);

        if (consumed == 0 || consumed == (size_t) -1 || consumed == (size_t) -2)
            break;

        writer.append (&unit, 1);

        // (size_t) -3: the second half of a surrogate pair, no bytes consumed.
        if (consumed != (size_t) -3)
        {
            p += consumed;
            remaining -= consumed;
        }
    }

    // A character above U+FFFF at the end leaves its low surrogate pending.
    char16_t pending = 0;

    // After an early stop some bytes remain, so nothing is added then.
    if (remaining == 0 && std::mbrtoc16 (&pending, "", 1, &state) == (size_t) -3)
        writer.append (&pending, 1);

    return writer.finish();
}

char* aud_utf16_to_ascii (const aud_utf16_t* source, char* destination, size_t size)
{
    if (destination == nullptr || size == 0)
        return destination;

    const auto length = lengthOf (source);
    // A null or empty source is an empty range, for which all_of is true, so it ends as an empty
    // string.
    const bool allAscii = std::all_of (source, source + length, [] (aud_utf16_t unit) { return unit < 128; });

    if (allAscii)
    {
        const auto stored = std::min (length, size - 1);

        for (size_t i = 0; i < stored; ++i)
            destination[i] = (char) source[i];

        destination[stored] = 0;
        return destination;
    }

    size_t written = 0;
    destination[0] = 0;

    for (size_t i = 0; i < length && written < size - 1; ++i)
    {
        const int printed = std::snprintf (destination + written, size - written, "%s%04x",
                                           i == 0 ? "" : " ", (unsigned int) source[i]);
        // snprintf returns the untruncated length, so the sum is capped. With size 8, "0041" takes
        // 4; " 00e9" then reports 5 but only " 00" fits, written becomes min(9, 7) = 7 and the
        // loop ends.
        written = std::min (written + (size_t) std::max (printed, 0), size - 1);
    }

    return destination;
}
