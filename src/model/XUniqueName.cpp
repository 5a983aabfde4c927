/*
 * Keeps a set of hashed names and proposes replacements for names that are taken or do not fit.
 * Adding, removing and looking up share one key function, so they agree on which names are equal.
 * Proposing a name only reads the set: a caller repeats the request with each answer until that
 * answer is free, then registers it.
 */
#include "model/XUniqueName.h"

#include "foundation/XLog.h"
#include "model/XTextHashes.h"

namespace
{
    // More digits than this do not count as a number: its successor could not
    // be written, and the name just gets "-1" appended.
    constexpr int maxNumberDigits = 18;

    bool isDecimalDigit (juce::juce_wchar character) noexcept
    {
        return character >= '0' && character <= '9';
    }

    bool isSeparator (juce::juce_wchar character) noexcept
    {
        return character == '_' || character == '-' || character == ' ';
    }

    // The number a name ends in: its value (negative when a "-" stands right
    // before the digits) and how many characters it takes with its sign.
    struct TrailingNumber
    {
        juce::int64 value = 0;
        int length = 0;
    };

    // The length is that of the number written anew, not of the digits found, so leading zeros
    // stay outside it: "A_007" gives value 7 and length 1. No digits, or too many, give value 0
    // and length 0.
    TrailingNumber readTrailingNumber (const juce::String& name)
    {
        int digitsStart = name.length();

        while (digitsStart > 0 && isDecimalDigit (name[digitsStart - 1]))
            --digitsStart;

        const auto digits = name.substring (digitsStart);

        if (digits.isEmpty() || digits.length() > maxNumberDigits)
            return {};

        const auto value = digits.getLargeIntValue();

        if (digitsStart > 0 && name[digitsStart - 1] == '-')
            return { -value, (int) juce::String (-value).length() };

        return { value, (int) juce::String (value).length() };
    }
}

juce::uint64 XUniqueName::nameKey (const juce::String& name) const
{
    // The key rule sees the name in its original case; upper-casing comes after it, so keys
    // differing only in case still match.
    return XTextHashes::hash64 ((keyRule != nullptr ? keyRule (name) : name).toUpperCase());
}

void XUniqueName::XaddName (const juce::String& name)
{
    if (! names.insert (nameKey (name)).second)
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XUniqueName::XaddName: Duplicate name already exists Name=\"" + name + "\"");
}

void XUniqueName::XremoveName (const juce::String& name)
{
    // No count is kept per name: one removal frees the key, however often it was added.
    names.erase (nameKey (name));
}

bool XUniqueName::XisNameUsed (const juce::String& name) const
{
    return names.count (nameKey (name)) != 0;
}

bool XUniqueName::XdoesNameFit (const juce::String& name) const
{
    return fitRule == nullptr || fitRule (name);
}

bool XUniqueName::XisNameFree (const juce::String& name) const
{
    return XdoesNameFit (name) && ! XisNameUsed (name);
}

juce::String XUniqueName::XshortenBeforeNumber (const juce::String& name, const FitRule& fits)
{
    if (fits == nullptr || fits (name))
        return name;

    int tailStart = name.length();

    while (tailStart > 0 && isDecimalDigit (name[tailStart - 1]))
        --tailStart;

    if (tailStart > 0 && isSeparator (name[tailStart - 1]))
        --tailStart;

    auto head = name.substring (0, tailStart);
    const auto tail = name.substring (tailStart);

    while (head.isNotEmpty() && ! fits (head + tail))
        head = head.dropLastCharacters (1);

    auto shortened = head + tail;

    // Reached with text left to cut only when the head is used up and the tail alone is too long:
    // with room for two characters, "_12" becomes "_1".
    while (shortened.isNotEmpty() && ! fits (shortened))
        shortened = shortened.dropLastCharacters (1);

    return shortened;
}

juce::String XUniqueName::XgenerateUniqueName (const juce::String& name) const
{
    if (XisNameFree (name))
        return name;

    const auto shortened = XshortenBeforeNumber (name, fitRule);

    // The shortened name may itself be in use; the caller's next request then counts it up.
    if (shortened != name)
        return shortened;

    return XshortenBeforeNumber (nextInSequence (name), fitRule);
}

juce::String XUniqueName::nextInSequence (const juce::String& name)
{
    auto number = readTrailingNumber (name);

    // Value 0 also means that no number was read, so the last character tells "GAIN" from
    // "GAIN_0", which goes on to "GAIN_1".
    if (number.value == 0 && name.getLastCharacter() != '0')
        return name + "-1";

    // A "-3" ending is the number 3 after a "-" separator.
    if (number.value < 0 && number.length > 1)
    {
        // "MIC-3" arrives as -3 with length 2 and becomes 3 with length 1, so the base "MIC-"
        // keeps its separator and the result is "MIC-4".
        number.value = -number.value;
        --number.length;
    }

    const auto base = name.dropLastCharacters (number.length);

    if (base.isNotEmpty() && isSeparator (base.getLastCharacter()))
        return base + juce::String (number.value + 1);

    return name + "-1";
}
