#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

/**
    Bounded string functions of the Dante API, its conversions between 8-bit
    and UTF-16 texts, and the release of blocks the API allocates.

    Each function writes only within the size it is given and always
    terminates a destination of size 1 or more; a result of size or more
    means the text was cut. Null sources count as empty texts. Stateless
    apart from the runtime library's current locale, which the two locale
    conversions use; any thread.
*/

/** Frees a block the API allocated (interface lists, aud_vasprintf texts); null is ignored. */
void aud_free (void* block);

/** Copies at most size-1 bytes, terminates, and returns the source's length. */
size_t aud_strlcpy (char* destination, const char* source, size_t size);

/** Appends after the existing text within size and returns the existing
    length plus the source's; when the destination holds no terminator within
    size it is left untouched and size is returned. */
size_t aud_strlcat (char* destination, const char* source, size_t size);

/** aud_strlcpy for UTF-16 texts; size and result count code units. */
size_t aud_wstrlcpy (aud_utf16_t* destination, const aud_utf16_t* source, size_t size);

/** Converts a UTF-16 text to the current locale's multibyte text, writing at
    most size-1 bytes and a terminator. Stops at the first character the
    locale cannot express. Returns the bytes the whole conversion (up to that
    stop) needs; a null destination or size 0 only counts. */
size_t aud_wcs_to_mbs (char* destination, const aud_utf16_t* source, size_t size);

/** Converts a multibyte text of the current locale to UTF-16, writing at most
    count-1 units and a terminator. Stops at the first invalid sequence.
    Returns the units the whole conversion (up to that stop) needs. */
size_t aud_mbs_to_wcs (aud_utf16_t* destination, const char* source, size_t count);

/** A UTF-16 text as ASCII: when every unit is below 128 their low bytes (cut
    to size-1); otherwise each unit as four lower-case hexadecimal digits,
    separated by blanks ("0041 00e9"), cut likewise. Returns destination. */
char* aud_utf16_to_ascii (const aud_utf16_t* source, char* destination, size_t size);
