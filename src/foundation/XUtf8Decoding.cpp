/*
 * Turns raw bytes into text by walking them one character or one ill-formed part at a time. The
 * UTF-8 check and the UTF-8 decoder share a single stepping routine, so they agree on what is
 * well-formed. UTF-16 input is first rebuilt as UTF-8 in a byte buffer, with the unpaired
 * surrogates already replaced. Every path ends in one conversion that believes its bytes, so
 * nothing unchecked may be handed to it.
 */
#include "foundation/XUtf8Decoding.h"

#include <cstring>
#include <string>

namespace XUtility
{
namespace
{
    const char replacementCharacter[] = "\xEF\xBF\xBD";

    struct Step
    {
        size_t length;   // bytes of the character, or of the ill-formed part
        bool wellFormed;
    };

    // The character at p, by the table of well-formed byte sequences: the lead
    // byte fixes the length and the range of the second byte (which rules out
    // overlong forms, surrogates and code points above 10FFFF); later bytes are
    // 80-BF. An ill-formed part ends before the first byte that does not fit.
    Step nextStep (const juce::uint8* p, size_t available) noexcept
    {
        // Reads p[0] without looking at available, so callers must pass at least one byte. The
        // returned length is at least 1 in every branch, which is what lets the callers' loops
        // end.
        const auto lead = p[0];

        if (lead < 0x80)
            return { 1, true };

        size_t length = 0;
        juce::uint8 secondLow = 0x80, secondHigh = 0xBF;

        // The narrowed second byte rejects overlong forms early: E0 9F BF would decode to 7FF,
        // which fits in two bytes, so after E0 the second byte starts at A0.
        if (lead >= 0xC2 && lead <= 0xDF)      { length = 2; }
        else if (lead == 0xE0)                 { length = 3; secondLow = 0xA0; }
        else if (lead == 0xED)                 { length = 3; secondHigh = 0x9F; }
        else if (lead >= 0xE1 && lead <= 0xEF) { length = 3; }
        else if (lead == 0xF0)                 { length = 4; secondLow = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3) { length = 4; }
        else if (lead == 0xF4)                 { length = 4; secondHigh = 0x8F; }
        else                                   { return { 1, false }; }

        for (size_t i = 1; i < length; ++i)
        {
            if (i >= available)
                return { i, false };

            const auto low = i == 1 ? secondLow : juce::uint8 (0x80);
            const auto high = i == 1 ? secondHigh : juce::uint8 (0xBF);

            // The byte that does not fit is left out of the length and is examined next as a lead
            // byte: E2 41 gives one U+FFFD and then "A".
            if (p[i] < low || p[i] > high)
                return { i, false };
        }

        return { length, true };
    }

    // The string type keeps UTF-8, so well-formed bytes are copied as they are.
    juce::String fromWellFormed (const char* text, size_t numBytes)
    {
        return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + numBytes));
    }

    // Takes code points up to 10FFFF that are not surrogates; the caller filters those out.
    // Example: 20AC gives E2 82 AC.
    void appendCodePoint (std::string& out, juce::uint32 c)
    {
        if (c < 0x80)
        {
            out += static_cast<char> (c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char> (0xC0 | (c >> 6));
            out += static_cast<char> (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char> (0xE0 | (c >> 12));
            out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char> (0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char> (0xF0 | (c >> 18));
            out += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char> (0x80 | (c & 0x3F));
        }
    }

    juce::String textFromUtf16Bytes (const juce::uint8* p, size_t numBytes, bool bigEndian)
    {
        const auto unitAt = [p, bigEndian] (size_t i) -> juce::uint32
        {
            return bigEndian ? juce::uint32 ((p[i] << 8) | p[i + 1]) : juce::uint32 ((p[i + 1] << 8) | p[i]);
        };

        std::string out;
        // A two-byte unit grows to at most three UTF-8 bytes and a four-byte pair stays at four,
        // hence one and a half times the input.
        out.reserve (numBytes + numBytes / 2);
        size_t i = 0;

        for (; i + 1 < numBytes; i += 2)
        {
            const auto unit = unitAt (i);

            if (unit == 0)
                return fromWellFormed (out.data(), out.size());

            if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < numBytes)
            {
                const auto next = unitAt (i + 2);

                if (next >= 0xDC00 && next <= 0xDFFF)
                {
                    // Example: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600.
                    appendCodePoint (out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    // Skips the second half of the pair; the loop's own step skips the first.
                    i += 2;
                    continue;
                }
            }

            // Only the unpaired unit is replaced; the unit after it is read on its own in the next
            // round.
            if (unit >= 0xD800 && unit <= 0xDFFF)
                out += replacementCharacter;
            else
                appendCodePoint (out, unit);
        }

        if (i < numBytes)
            out += replacementCharacter;

        return fromWellFormed (out.data(), out.size());
    }
}

bool isWellFormedUtf8 (const void* bytes, size_t numBytes) noexcept
{
    const auto* p = static_cast<const juce::uint8*> (bytes);

    if (p == nullptr)
        return numBytes == 0;

    for (size_t i = 0; i < numBytes;)
    {
        const auto step = nextStep (p + i, numBytes - i);

        if (! step.wellFormed)
            return false;

        i += step.length;
    }

    return true;
}

juce::String textFromUtf8Bytes (const void* bytes, size_t numBytes)
{
    const auto* text = static_cast<const char*> (bytes);

    if (text == nullptr || numBytes == 0)
        return {};

    // Cut before the check, so bytes behind the zero cannot make the text count as ill-formed.
    if (const auto* zero = std::memchr (text, 0, numBytes))
        numBytes = static_cast<size_t> (static_cast<const char*> (zero) - text);

    if (isWellFormedUtf8 (text, numBytes))
        return fromWellFormed (text, numBytes);

    const auto* p = reinterpret_cast<const juce::uint8*> (text);
    std::string out;
    out.reserve (numBytes + 16);

    for (size_t i = 0; i < numBytes;)
    {
        const auto step = nextStep (p + i, numBytes - i);

        if (step.wellFormed)
            out.append (text + i, step.length);
        else
            out += replacementCharacter;

        i += step.length;
    }

    return fromWellFormed (out.data(), out.size());
}

juce::String textFromFileBytes (const void* bytes, size_t numBytes)
{
    const auto* p = static_cast<const juce::uint8*> (bytes);

    if (p == nullptr)
        return {};

    // FF and FE never occur in well-formed UTF-8, so this test cannot catch such a text by
    // mistake.
    if (numBytes >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)))
        return textFromUtf16Bytes (p + 2, numBytes - 2, p[0] == 0xFE);

    if (numBytes >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return textFromUtf8Bytes (p + 3, numBytes - 3);

    return textFromUtf8Bytes (p, numBytes);
}

juce::String leadingUtf8Bytes (const juce::String& text, size_t maxBytes)
{
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    if (size <= maxBytes)
        return text;

    // A continuation byte (10xxxxxx) at the cut belongs to the character before it.
    auto end = maxBytes;

    // The text is longer than maxBytes here, so bytes[end] lies inside it. Example: "a" and a
    // three-byte character cut at 3 steps back over two continuation bytes to end = 1, leaving
    // "a".
    while (end > 0 && ((juce::uint8) bytes[end] & 0xC0) == 0x80)
        --end;

    return juce::String::fromUTF8 (bytes, (int) end);
}
}
