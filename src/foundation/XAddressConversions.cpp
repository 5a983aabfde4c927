/*
 * Converts IPv4 and MAC addresses between bytes, numbers and text, checks addresses and entered
 * text, and looks up time-zone rows. The String parsers hand their UTF-8 bytes to the byte
 * parsers, which fill a local array and write the caller's bytes only once the whole text is
 * judged, so no half-read address gets out. XipToString turns its bytes round and leaves the
 * printing to XipBytesToString. Character sets, zone rows and error texts come from shared tables.
 */
#include "foundation/XAddressConversions.h"

#include "foundation/XTextLookup.h"
#include "foundation/XValueTables.h"

#include <cstring>

namespace XUtility
{
namespace
{
    constexpr int zeroAddressMessageRow = 351;
    constexpr int differentSegmentMessageRow = 352;

    // One number of a dotted address: digits with an optional leading '-'.
    // Stops as soon as the value cannot be a byte, so no digit run can overflow.
    bool readAddressNumber (const char* text, int length, juce::uint8& value)
    {
        const auto& allowed = XgetCharacterSets().integerCharacters;
        const bool negative = length > 0 && text[0] == '-';
        int number = 0;

        for (int i = negative ? 1 : 0; i < length; ++i)
        {
            // Going through unsigned char keeps bytes from 0x80 up positive, so part of a UTF-8
            // character cannot turn into a negative code.
            const auto c = (juce::juce_wchar) (unsigned char) text[i];

            // A '-' past the first place is refused here, as the leading one was already skipped.
            // What passes must be a digit, since the next step takes c - '0' as its value.
            if (c == '-' || ! allowed.containsChar (c))
                return false;

            number = number * 10 + (int) (c - '0');

            if (number > 255)
                return false;
        }

        if (negative && number != 0)
            return false;

        value = static_cast<juce::uint8> (number);
        return true;
    }

    /** The length of the text before its first zero byte, at most numBytes. */
    int textLength (const char* text, int numBytes)
    {
        const int length = text != nullptr ? juce::jmax (0, numBytes) : 0;

        if (const auto* zero = length > 0 ? std::memchr (text, 0, (size_t) length) : nullptr)
            return (int) (static_cast<const char*> (zero) - text);

        return length;
    }

    // Null counts as zero, so XisSameSubnet returns before its loop could read through a null
    // pointer.
    bool isZeroAddress (const juce::uint8* bytes)
    {
        return bytes == nullptr || (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0);
    }

    int hexDigitValue (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::getHexDigitValue (c);
    }
}

juce::String XipToString (const void* addressValue)
{
    if (addressValue == nullptr)
        return {};

    // The value 0xC0A80001 lies in memory as 01 00 A8 C0; read backwards it prints as 192.168.0.1.
    const auto* bytes = static_cast<const juce::uint8*> (addressValue);
    const juce::uint8 inTextOrder[4] = { bytes[3], bytes[2], bytes[1], bytes[0] };
    return XipBytesToString (inTextOrder);
}

juce::String XipBytesToString (const juce::uint8* addressBytes)
{
    if (addressBytes == nullptr)
        return {};

    char dotted[16];
    char* end = dotted;

    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            *end++ = '.';

        const int number = addressBytes[i];

        if (number >= 100)
            *end++ = (char) ('0' + number / 100);

        // Tests the number, not the digit, so that 205 keeps its middle 0: 2, then 20 % 10 = 0,
        // then 5.
        if (number >= 10)
            *end++ = (char) ('0' + number / 10 % 10);

        *end++ = (char) ('0' + number % 10);
    }

    return juce::String (dotted, (size_t) (end - dotted));
}

bool XparseIPAddress (const juce::String& text, juce::uint8* addressBytes)
{
    return XparseIPAddress (text.toRawUTF8(), (int) text.getNumBytesAsUTF8(), addressBytes);
}

bool XparseIPAddress (const char* text, int numBytes, juce::uint8* addressBytes)
{
    if (addressBytes == nullptr)
        return false;

    const int length = textLength (text, numBytes);
    juce::uint8 parsed[4] = {};
    int start = 0;
    bool valid = true;

    // The first three numbers each end at a dot; the fourth runs to the end.
    for (int i = 0; i < 4 && valid; ++i)
    {
        int end = length;

        if (i < 3)
        {
            const auto* dot = start < length ? std::memchr (text + start, '.', (size_t) (length - start)) : nullptr;
            // A missing dot gives -1, which fails the end > start test below. Two dots in a row
            // fail there too: in "1..2.3" the second number has start 2 and end 2.
            end = dot != nullptr ? (int) (static_cast<const char*> (dot) - text) : -1;
        }

        valid = end > start && readAddressNumber (text + start, end - start, parsed[i]);
        start = end + 1;
    }

    for (int i = 0; i < 4; ++i)
        addressBytes[i] = valid ? parsed[i] : 0;

    return valid;
}

juce::uint32 XgetIPAddressValue (const juce::String& text)
{
    juce::uint8 bytes[4];

    if (! XparseIPAddress (text, bytes))
        return 0;

    return (juce::uint32 (bytes[0]) << 24) | (juce::uint32 (bytes[1]) << 16) | (juce::uint32 (bytes[2]) << 8) | bytes[3];
}

bool XisSameSubnet (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask,
                    bool skip, juce::String& errorText)
{
    if (skip)
        return true;

    // This must come before the comparison, where an all-zero mask would make any two addresses
    // match.
    if (isZeroAddress (address) || isZeroAddress (gateway) || isZeroAddress (mask))
    {
        errorText = XTextLookup::XgetInstance().XgetMessageText (zeroAddressMessageRow);
        return false;
    }

    for (int i = 0; i < 4; ++i)
    {
        if ((address[i] & mask[i]) != (gateway[i] & mask[i]))
        {
            errorText = XTextLookup::XgetInstance().XgetMessageText (differentSegmentMessageRow);
            return false;
        }
    }

    return true;
}

bool XparseMACAddress (const juce::String& text, juce::uint8* macBytes)
{
    return XparseMACAddress (text.toRawUTF8(), (int) text.getNumBytesAsUTF8(), macBytes);
}

bool XparseMACAddress (const char* text, int numBytes, juce::uint8* macBytes)
{
    if (macBytes == nullptr)
        return false;

    const auto& hexDigits = XgetCharacterSets().hexDigits;
    const auto& separators = XgetCharacterSets().macSeparators;
    const auto byteAt = [text] (int i) { return (juce::juce_wchar) (unsigned char) text[i]; };

    // A zero byte ends the text, as it ends a string.
    const int length = textLength (text, numBytes);

    juce::uint8 parsed[6] = {};
    bool valid = true;

    for (int k = 0; k < 6 && valid; ++k)
    {
        // Pairs sit at fixed places, 0, 3, 6 up to 15, so a one-digit pair in the middle fails: in
        // "1:02" the ':' stands where a digit must be.
        const int start = 3 * k;
        // A text may end inside a pair, but then the next pair starts past the end and fails; that
        // leaves only the sixth pair free to have one digit.
        const int end = juce::jmin (start + 2, length);
        valid = start < length;

        for (int i = start; i < end && valid; ++i)
            valid = hexDigits.containsChar (byteAt (i));

        if (valid && k < 5 && start + 2 < length)
            valid = separators.containsChar (byteAt (start + 2));

        if (valid)
        {
            int value = 0;

            for (int i = start; i < end; ++i)
                value = value * 16 + hexDigitValue (byteAt (i));

            parsed[k] = static_cast<juce::uint8> (value);
        }
    }

    for (int k = 0; k < 6; ++k)
        macBytes[k] = valid ? parsed[k] : 0;

    return valid;
}

juce::uint64 XmacBytesToValue (const juce::uint8* macBytes)
{
    if (macBytes == nullptr)
        return 0;

    juce::uint64 value = 0;

    for (int k = 0; k < 6; ++k)
        value = (value << 8) | macBytes[k];

    return value;
}

juce::String XmacToString (const juce::uint8* macBytes)
{
    if (macBytes == nullptr)
        return {};

    juce::String text;

    for (int k = 0; k < 6; ++k)
    {
        if (k > 0)
            text << '-';

        // toHexString drops a leading zero, so 10 comes as "a" and is padded to "0a" before it
        // becomes "0A".
        text << juce::String::toHexString (macBytes[k]).paddedLeft ('0', 2).toUpperCase();
    }

    return text;
}

juce::String& XformatHexBytes (const juce::uint8* bytes, juce::uint32 count, juce::String& output)
{
    output.clear();

    if (bytes == nullptr || count == 0)
        return output;

    output.preallocateBytes (static_cast<size_t> (count) * 3);

    for (juce::uint32 i = 0; i < count; ++i)
    {
        if (i > 0)
            output << ' ';

        output << juce::String::toHexString (bytes[i]).paddedLeft ('0', 2);
    }

    return output;
}

bool XcheckForbiddenCharacters (const juce::String& text, juce::String& found)
{
    juce::String present;

    for (auto c : XgetCharacterSets().forbiddenCharacters)
        if (text.containsChar (c))
            present << juce::String::charToString (c);

    if (present.isEmpty())
        return true;

    found = present;
    return false;
}

bool XcheckNameCharacters (const juce::String& text, juce::String& refused)
{
    const auto& nameCharacters = XgetCharacterSets().nameCharacters;
    juce::String others;

    for (auto c : text)
        if (! nameCharacters.containsChar (c))
            others << juce::String::charToString (c);

    if (others.isEmpty())
        return true;

    refused = others;
    return false;
}

bool XisNumberText (const juce::String& text)
{
    // Position -1 (no '-') and 0 (first) both pass. Equal first and last positions of '.' mean one
    // dot or none: "1.2.3" gives 1 and 3 and fails.
    return text.isNotEmpty()
        && text.containsOnly (XgetCharacterSets().numberCharacters)
        && text.lastIndexOfChar ('-') <= 0
        && text.indexOfChar ('.') == text.lastIndexOfChar ('.');
}

juce::String XgetTimeZoneName (int row)
{
    // The range check also refuses negative rows, which the cast would turn into huge indexes.
    return juce::isPositiveAndBelow (row, XnumTimeZones) ? XgetTimeZones()[static_cast<size_t> (row)].displayName
                                                          : juce::String();
}

juce::String XgetTimeZoneString (int row)
{
    return juce::isPositiveAndBelow (row, XnumTimeZones) ? XgetTimeZones()[static_cast<size_t> (row)].timeZoneText
                                                          : juce::String();
}

bool XisTimeZoneDaylightSaving (int row)
{
    return juce::isPositiveAndBelow (row, XnumTimeZones)
        && XgetTimeZones()[static_cast<size_t> (row)].daylightFlag == "true";
}

int XgetTimeZoneIndex (const juce::String& timeZoneText)
{
    if (timeZoneText.isEmpty())
        return 0;

    const auto& zones = XgetTimeZones();

    // Row 0 is left out because 0 is also the answer for no match.
    for (int row = 1; row < XnumTimeZones; ++row)
        if (zones[static_cast<size_t> (row)].timeZoneText == timeZoneText)
            return row;

    return 0;
}
}
