#pragma once

#include <juce_core/juce_core.h>

/**
    Conversions between IPv4 and MAC addresses and their texts, hexadecimal
    byte texts, the character checks of name and value fields, and the rows of
    the time-zone table.

    Two IPv4 forms are in use:
    - address bytes: four bytes in text order (byte 0 holds the first number),
      as XparseIPAddress writes them and XisSameSubnet compares them;
    - the address value: a 32-bit number with the first number in bits 31-24,
      as XgetIPAddressValue returns it.

    All functions are stateless, never throw, log nothing, and may run on any
    thread. Failures are results: false with zeroed output bytes from the
    parsers, 0 or the empty text from the others.
*/
namespace XUtility
{
    //==============================================================================
    /** The four bytes at addressValue printed from the highest memory address
        down, each in decimal, joined by dots. For an address value on this
        (little-endian) platform that is the dotted text, first number first;
        for the parser's address bytes it is the reverse. Null gives "". */
    juce::String XipToString (const void* addressValue);

    /** The dotted text of four address bytes in text order (as the parser
        gives them), each number in decimal. Null gives "". Written digit by
        digit: every heartbeat of a site comes through it. */
    juce::String XipBytesToString (const juce::uint8* addressBytes);

    /** Parses a dotted IPv4 text into four bytes in text order. Each number
        may hold only digits and a leading '-'; its value must be 0-255
        (leading zeros read as decimal, a lone '-' or "-0" as 0). Blanks, '+',
        too few or too many numbers fail. On failure the bytes are zeroed; with
        a null output nothing is written and the result is false. */
    bool XparseIPAddress (const juce::String& text, juce::uint8* addressBytes);

    /** The same for UTF-8 bytes as they came (a zero byte ends the text; a
        non-ASCII character is no digit and no dot), without making a string
        of them first. */
    bool XparseIPAddress (const char* text, int numBytes, juce::uint8* addressBytes);

    /** The address value of a dotted text, or 0 when the text is not valid. */
    juce::uint32 XgetIPAddressValue (const juce::String& text);

    /** Checks that an address and its gateway lie on one network segment under
        the mask (all three in the same byte form). Passes at once when skip is
        set. An all-zero address, gateway or mask fails with message row 351;
        different segments fail with row 352; the error text is set only on
        failure, in the current message language. A null pointer counts as
        0.0.0.0. */
    bool XisSameSubnet (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask,
                        bool skip, juce::String& errorText);

    //==============================================================================
    /** Parses six hexadecimal pairs separated by ':' or '-' (mixed separators
        allowed, either case; a last pair may be one digit; characters after
        the sixth pair are not examined). On failure the bytes are zeroed; with
        a null output nothing is written and the result is false. */
    bool XparseMACAddress (const juce::String& text, juce::uint8* macBytes);

    /** The same for UTF-8 bytes as they came (a zero byte ends the text; a
        non-ASCII character is no digit and no separator), without making a
        string of them first. */
    bool XparseMACAddress (const char* text, int numBytes, juce::uint8* macBytes);

    /** The six bytes as one number, first byte in bits 47-40; null gives 0. */
    juce::uint64 XmacBytesToValue (const juce::uint8* macBytes);

    /** The six bytes as upper-case pairs joined by '-'; null gives "". */
    juce::String XmacToString (const juce::uint8* macBytes);

    /** Replaces output with the bytes as lower-case hexadecimal pairs separated
        by single blanks ("0a ff 10"), and returns it. */
    juce::String& XformatHexBytes (const juce::uint8* bytes, juce::uint32 count, juce::String& output);

    //==============================================================================
    /** True when the text holds none of '=', '"' and blank. Otherwise sets
        found to those that occur, each once, in that order, and gives false. */
    bool XcheckForbiddenCharacters (const juce::String& text, juce::String& found);

    /** True when every character is a letter, a digit or '-' (the empty text
        passes). Otherwise sets refused to the other characters, in text order
        with repeats, and gives false. */
    bool XcheckNameCharacters (const juce::String& text, juce::String& refused);

    /** True for a non-empty text of digits, at most one '.', and at most one
        '-' standing first. Digits are not required ("-", "." and "-." pass). */
    bool XisNumberText (const juce::String& text);

    //==============================================================================
    /** The display name and the zone text of a time-zone row; "" outside 0-99. */
    juce::String XgetTimeZoneName (int row);
    juce::String XgetTimeZoneString (int row);

    /** True when the row is 0-99 and its daylight flag is exactly "true". */
    bool XisTimeZoneDaylightSaving (int row);

    /** The first row from 1 to 99 whose zone text equals the text exactly;
        0 for the empty text or when no row matches. */
    int XgetTimeZoneIndex (const juce::String& timeZoneText);
}
