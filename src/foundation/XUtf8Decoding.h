#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/**
    Turns bytes that come from outside (files, device frames, fixed-width
    fields, log texts) into text without trusting them to be UTF-8.

    JUCE's UTF-8 string constructors believe the bytes they are given: a stray
    continuation byte, an overlong form (C0 80) or an encoded surrogate
    (ED A0 80) makes them size a buffer for one text and write another. Every
    text made from outside bytes goes through here instead.

    Well-formed UTF-8 is kept byte for byte. Each maximal ill-formed part
    becomes one U+FFFD, as the Unicode standard recommends: a byte that can
    never start a character (80-C1, F5-FF) is one part, and so is a lead byte
    together with the continuation bytes that still fit it when the next byte
    does not (or the data ends). Overlong forms, surrogates and code points
    above 10FFFF are ill-formed. A zero byte ends the text, since a
    juce::String holds none.

    Stateless; any thread. Nothing fails and nothing is logged.
*/
namespace XUtility
{
    /** True when all numBytes bytes are well-formed UTF-8 (a zero byte counts
        as well-formed). Null with a size of 0 is well-formed. */
    bool isWellFormedUtf8 (const void* bytes, size_t numBytes) noexcept;

    /** The text of the bytes read as UTF-8, up to the first zero byte or
        numBytes, each ill-formed part replaced by U+FFFD. Null gives an empty
        text. */
    juce::String textFromUtf8Bytes (const void* bytes, size_t numBytes);

    /** The text of a file's bytes: a UTF-16 byte-order mark (FF FE or FE FF)
        reads the rest as UTF-16 of that order, an unpaired surrogate or a last
        odd byte giving U+FFFD; otherwise a UTF-8 byte-order mark is skipped
        and the rest read as textFromUtf8Bytes does. A zero character ends the
        text. */
    juce::String textFromFileBytes (const void* bytes, size_t numBytes);

    /** The longest start of the text whose UTF-8 takes at most maxBytes bytes,
        never cut inside a character: a text from outside held to the size
        of its field. */
    juce::String leadingUtf8Bytes (const juce::String& text, size_t maxBytes);
}
