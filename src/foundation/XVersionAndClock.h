#pragma once

#include <juce_core/juce_core.h>

/**
    Small helpers around firmware version texts, local clock texts, clock-seeded
    random numbers and "first@second" joins.

    A version text holds up to three decimal numbers (major, minor, third)
    separated by any of blank, '.', '-' and '_' ("4_0_0", "4.2", "1.2.3-beta").
    A date-time text is local time as "%Y-%m-%d %H:%M:%S"; its fields have
    fixed widths, so comparing two texts character by character orders them
    in time.

    Stateless; any thread.
*/
namespace XUtility
{
    /** True when the actual version is not older than the required one.
        An empty required text gives true; otherwise an empty actual text
        gives false. */
    bool XisVersionAtLeast (const juce::String& requiredVersion, const juce::String& actualVersion);

    /** True when the actual major number is not smaller than the required
        one; the empty texts are judged as in XisVersionAtLeast. */
    bool XisMajorVersionAtLeast (const juce::String& requiredVersion, const juce::String& actualVersion);

    /** The current local time as a date-time text. */
    juce::String XgetCurrentDateTimeString();

    /** The date-time text of a given moment, in local time. */
    juce::String XformatDateTime (juce::Time moment);

    /** True when the text lies strictly between now - 30 s and now + 30 s
        (compared as texts). Sets later when the text is beyond now + 30 s. */
    bool XisDateTimeWithinTolerance (const juce::String& dateTimeText, bool& later);

    /** The same against a given "now", for callers and tests that bring their own clock. */
    bool XisDateTimeWithinTolerance (const juce::String& dateTimeText, bool& later, juce::Time now);

    /** A random number from a generator seeded with the current time in
        milliseconds: two calls in the same millisecond give the same number. */
    int XgetRandomNumber();

    /** The number XgetRandomNumber gives for a seed: the second step of the
        framework's 48-bit linear congruential generator, bits 16-47. */
    int XgetRandomNumberForSeed (juce::int64 seed);

    /** A version text as a person writes it, its numbers joined by points:
        "4_0_0" gives "4.0.0". Files and devices keep the stored form. */
    juce::String versionForDisplay (const juce::String& versionText);

    /** first + "@" + second. */
    juce::String XjoinWithAtSign (const juce::String& first, const juce::String& second);

    /** True when text is exactly first + "@" + second (case-sensitive). */
    bool XisJoinedWithAtSign (const juce::String& text, const juce::String& first, const juce::String& second);
}
