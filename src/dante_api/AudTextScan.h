#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

/**
    Small text scanners of the Dante API: joining texts into a bounded
    buffer, walking words, hexadecimal byte texts, prefixes and the unsigned
    conversion with base detection. The SDP parser and the TXT record
    readers are built on them.

    White space is the C locale's: blank, tab, line feed, vertical tab, form
    feed and carriage return, whatever the current locale. Every function
    reads only up to the text's terminator; null texts count as empty where
    a result allows it. Stateless; any thread.
*/

/** True for the six white-space characters. */
bool aud_is_space (char c);

/** Appends each text of a null-terminated argument list to the text already
    in the buffer, by strlcat's rules: copies what fits before the buffer's
    last byte, always terminates, and returns the length the whole result
    would have. 0 when the buffer holds no terminator within its size (it is
    then left alone). */
size_t aud_strjoin (char* buffer, size_t size, ...);

/** Skips white space and returns the start of the next word, or null when
    the text ends first. The word is terminated in place (its first white
    space becomes a NUL) and *next is set just after it, or to the text's
    terminator when the word runs to the end. */
char* aud_next_word (char* text, char** next);

/** Reads n bytes, two hexadecimal digits (either case) a byte. An invalid
    character ends it, returning the bytes complete so far. The text's end
    fills the remaining bytes with zeros and counts as complete (returns n);
    a lone digit before the end becomes a byte's high half. */
size_t aud_hex_to_bytes (const char* text, uint8_t* bytes, size_t n);

/** Reads hexadecimal pairs into at most n bytes, requiring the separator
    after every pairsPerGroup pairs before the next one; stops at the first
    pair or separator missing. Returns the bytes stored. */
size_t aud_hex_sep_to_bytes (const char* text, uint8_t* bytes, size_t n, char separator, size_t pairsPerGroup);

/** Just after the prefix when the text starts with it, else null. */
const char* aud_skip_prefix (const char* text, const char* prefix);

/** The first white space of the text, or its terminator. */
const char* aud_skip_word (const char* text);

/** The first character of the text that is not white space (maybe its terminator). */
const char* aud_skip_space (const char* text);

/** That character itself; 0 for an empty or all-blank text. */
char aud_first_nonspace (const char* text);

/** strtoull's rules: leading white space, an optional sign (a minus negates
    the result), for base 0 a "0x" prefix picking 16 and a "0" picking 8
    (a "0x" is also taken in base 16), digits and letters up to base 36.
    When no digit is read the result is 0 and *end is the text. An overflow
    sets errno to ERANGE and gives the largest value. A base of 1 or above
    36 gives 0 with errno EINVAL. */
unsigned long long aud_strtoull (const char* text, char** end, int base);
