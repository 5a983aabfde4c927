// The small text parsers fed by files and devices: IP and MAC addresses,
// numbers, versions, dates, hex and variant texts. The input is split at its
// first zero byte where a parser compares two texts.

#include "support/FuzzSupport.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XHexAndVariant.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XTextChecks.h"
#include "foundation/XVersionAndClock.h"

// Runs the parsers on the text before the input's first zero byte; only the version comparisons
// also take the text after it. Results are dropped, so an input fails only by crashing, hanging or
// tripping a sanitizer.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto split = FuzzSupport::splitAtZero (data, size);
    const auto first = FuzzSupport::toText (split.first, split.firstSize);
    const auto second = FuzzSupport::toText (split.rest, split.restSize);

    juce::uint8 address[4] = {};
    XUtility::XparseIPAddress (first, address);
    XUtility::XgetIPAddressValue (first);

    juce::uint8 mac[6] = {};
    XUtility::XparseMACAddress (first, mac);

    XUtility::XisNumberText (first);
    XUtility::XisIntegerText (first);
    XUtility::XisHexText (first);
    XUtility::XisDashedMACText (first);
    XUtility::XisHexOfPlainText (first);
    XUtility::XreadLeadingInteger (first);
    XUtility::XgetTimeZoneIndex (first);

    juce::String found;
    XUtility::XcheckForbiddenCharacters (first, found);
    XUtility::XcheckNameCharacters (first, found);

    juce::String name;
    int number = 0;
    XUtility::XsplitNameAndNumberAtSign (first, name, number);

    // An input of 2.1, a zero byte and 2.0 asks whether 2.1 is at least 2.0.
    XUtility::XisVersionAtLeast (first, second);
    XUtility::XisMajorVersionAtLeast (first, second);

    bool later = false;
    // A fixed reference time keeps runs repeatable; juce::Time counts months from 0, so this is
    // noon on 12 December 2026.
    XUtility::XisDateTimeWithinTolerance (first, later, juce::Time (2026, 11, 12, 12, 0));

    for (int typeCode = 0; typeCode < 8; ++typeCode)
    {
        // A new variant for each code, so no value carries over; the text is converted and turned
        // back under the same code.
        juce::var value;
        XUtility::XstringToVariant (value, typeCode, first);
        XUtility::XvariantToString (value, typeCode);
    }

    return 0;
}
