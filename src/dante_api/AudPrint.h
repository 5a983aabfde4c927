#pragma once

#include <cstdarg>
#include <cstddef>

/**
    The formatted-print engine of the Dante API, which the logger and every
    message text use.

    A specification is "%", flags from "-+0 #", a width of digits or "*", a
    precision of "." and digits or "*", a length part of up to three
    characters from "2346hIlw" (the forms "h", "hh", "l", "ll", "w", "I",
    "I32" and "I64") and one conversion from "cdeEfFgGiopsSuxX". "%%" prints
    "%". Wide texts ("%S", "%ls", "%ws") and wide characters ("%lc", "%wc")
    are UTF-16 and print as UTF-8. Numbers are cut to 2,051 characters each;
    texts are never cut.

    A "%" that does not start a complete specification with a known
    conversion is dropped and what follows it is printed as text ("a%yb"
    prints "ayb"). "%n" is such a case: the engine never writes through an
    argument. A length part of more than three characters, or a
    specification of more than 31 characters, refuses the whole format: the
    result is -1 and the output the empty text.

    Stateless; any thread. The caller guarantees the arguments match the
    format, as with the runtime library's printf.
*/

/** Formats into the buffer, writing at most size-1 characters and a
    terminator, and returns the length the whole output needs (without the
    terminator); a null buffer or size 0 only counts. -1 for a refused or
    null format. */
int aud_vsnprintf (char* buffer, size_t size, const char* format, va_list args);

/** aud_vsnprintf with its arguments in line. */
int aud_snprintf (char* buffer, size_t size, const char* format, ...);

/** Measures, allocates length+1 bytes (release with aud_free), formats and
    returns the length; -1 with *out null for a null out, a refused format
    or no memory. */
int aud_vasprintf (char** out, const char* format, va_list args);
