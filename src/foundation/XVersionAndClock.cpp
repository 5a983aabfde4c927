/*
 * Compares firmware versions, formats and checks local clock texts, draws clock-seeded numbers and
 * joins texts with an at sign. Both version checks handle empty texts first and then compare the
 * numbers that one shared parser extracts. The clock check turns its limits into texts with the
 * same formatter that gives the current time, so both sides of a comparison have one layout. No
 * state is kept between calls.
 */
#include "foundation/XVersionAndClock.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XValueTables.h"

namespace XUtility
{
namespace
{
    constexpr int toleranceSeconds = 30;

    // A literal, not a shared juce::String: the framework's formatting converts
    // its format text to UTF-32 in the text's own buffer, which grows it, so
    // threads formatting with one shared text free its buffer twice.
    constexpr auto dateTimeFormat = "%Y-%m-%d %H:%M:%S";

    struct VersionNumbers
    {
        int major = 0, minor = 0, third = 0;
    };

    // Cuts only at the first two separators: for "1.2.3-beta" the integer reader is handed "1",
    // then "2.3-beta", then "3-beta". Without any separator the whole text goes to major, and
    // minor and third stay 0.
    VersionNumbers readVersion (const juce::String& text)
    {
        const auto& separators = XgetCharacterSets().versionSeparators;
        VersionNumbers version;
        const int first = text.indexOfAnyOf (separators);

        if (first < 0)
        {
            version.major = XreadLeadingInteger (text);
            return version;
        }

        version.major = first == 0 ? 0 : XreadLeadingInteger (text.substring (0, first));
        version.minor = XreadLeadingInteger (text.substring (first + 1));

        // With a single separator ("4.2") there is no third number: it is taken as 0.
        const int second = text.indexOfAnyOf (separators, first + 1);

        if (second >= 0)
            version.third = XreadLeadingInteger (text.substring (second + 1));

        return version;
    }
}

bool XisVersionAtLeast (const juce::String& requiredVersion, const juce::String& actualVersion)
{
    if (requiredVersion.isEmpty())
        return true;

    if (actualVersion.isEmpty())
        return false;

    const auto required = readVersion (requiredVersion);
    const auto actual = readVersion (actualVersion);

    // The first differing number decides: 4.0.0 satisfies a required 3.9.9, because minor and
    // third are not looked at.
    if (actual.major != required.major)
        return actual.major > required.major;

    if (actual.minor != required.minor)
        return actual.minor > required.minor;

    return required.third <= actual.third;
}

bool XisMajorVersionAtLeast (const juce::String& requiredVersion, const juce::String& actualVersion)
{
    if (requiredVersion.isEmpty())
        return true;

    if (actualVersion.isEmpty())
        return false;

    return readVersion (requiredVersion).major <= readVersion (actualVersion).major;
}

juce::String XformatDateTime (juce::Time moment)
{
    return moment.formatted (dateTimeFormat);
}

juce::String XgetCurrentDateTimeString()
{
    return XformatDateTime (juce::Time::getCurrentTime());
}

bool XisDateTimeWithinTolerance (const juce::String& dateTimeText, bool& later, juce::Time now)
{
    const auto tolerance = juce::RelativeTime::seconds (toleranceSeconds);
    const auto upper = XformatDateTime (now + tolerance);
    const auto lower = XformatDateTime (now - tolerance);

    // With now at 12:00:00, texts from 11:59:31 to 12:00:29 pass. Exactly 12:00:30 is neither
    // within tolerance nor later; a text that is too early also leaves later false.
    later = dateTimeText.compare (upper) > 0;
    return lower.compare (dateTimeText) < 0 && dateTimeText.compare (upper) < 0;
}

bool XisDateTimeWithinTolerance (const juce::String& dateTimeText, bool& later)
{
    return XisDateTimeWithinTolerance (dateTimeText, later, juce::Time::getCurrentTime());
}

int XgetRandomNumberForSeed (juce::int64 seed)
{
    juce::Random generator (seed);
    // Advances the generator one step; dropping this call would change the number every seed
    // gives.
    generator.nextInt();
    return generator.nextInt();
}

int XgetRandomNumber()
{
    return XgetRandomNumberForSeed (juce::Time::currentTimeMillis());
}

juce::String versionForDisplay (const juce::String& versionText)
{
    // Only underscores change: "4_0-1" becomes "4.0-1".
    return versionText.replaceCharacter ('_', '.');
}

juce::String XjoinWithAtSign (const juce::String& first, const juce::String& second)
{
    return first + "@" + second;
}

bool XisJoinedWithAtSign (const juce::String& text, const juce::String& first, const juce::String& second)
{
    // Joining rather than splitting keeps this right when a part itself contains '@'.
    return text == XjoinWithAtSign (first, second);
}
}
