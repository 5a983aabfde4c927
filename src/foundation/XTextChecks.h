#pragma once

#include <juce_core/juce_core.h>

/**
    Checks of texts that users type, splitting of "name@number" texts, names
    made from free texts, and a few small lookups (colour by name, embedded
    resource present, address in one of the computer's networks).

    Stateless; any thread. Nothing fails: a check gives false, a lookup its
    documented "not found" value.
*/
namespace XUtility
{
    //==============================================================================
    /** Digits and '-', not empty, a '-' only in front ("-" alone passes). */
    bool XisIntegerText (const juce::String& text);

    /** Hexadecimal digits of either case and blanks, not empty. */
    bool XisHexText (const juce::String& text);

    /** Empty, or exactly four decimal digits. */
    bool XisEmptyOrFourDigitText (const juce::String& text);

    /** 17 bytes long with '-' at positions 2, 5, 8, 11 and 14; the other
        characters are not examined. */
    bool XisDashedMACText (const juce::String& text);

    /** True for an empty block or one with no byte above 0x7F, no line feed and
        no carriage return (zero bytes and other control characters pass). */
    bool XisPlainSingleLineText (const juce::MemoryBlock& block);

    /** Hexadecimal digits only (no blanks) whose bytes, read in pairs with an
        unpaired last digit dropped, pass XisPlainSingleLineText. Empty passes. */
    bool XisHexOfPlainText (const juce::String& text);

    //==============================================================================
    /** Splits at the first '@': before gets what precedes it, after what follows.
        Without '@' before is empty and after the whole text; with '@' first
        both are empty. */
    void XsplitAtSign (const juce::String& text, juce::String& after, juce::String& before);

    /** Splits "name@number" at the first '@'. Without '@' the name is empty and
        the number is read from the whole text; with '@' first the name is the
        whole text and the number 0. The number is the text's leading integer. */
    void XsplitNameAndNumberAtSign (const juce::String& text, juce::String& name, int& number);

    /** The code text, "@" and the number in decimal ("a@-5"). */
    juce::String XformatActionMessage (const juce::String& code, int number);

    /** A copy with every blank turned into '_'. */
    juce::String XreplaceSpacesWithUnderscores (const juce::String& text);

    /** A copy with every '-' and '.' turned into '_' (file name to resource name). */
    juce::String XreplaceDashesAndDotsWithUnderscores (const juce::String& text);

    /** A copy with every line feed turned into a blank; carriage returns stay. */
    juce::String XreplaceNewlinesWithSpaces (const juce::String& text);

    /** The file name of a Windows path without its last extension: the text
        after the last backslash, less the part from the last dot when that dot
        follows the last backslash. Only backslashes separate folders, so
        "C:/Data/plan.dxf" gives "C:/Data/plan". */
    juce::String XgetFileNameWithoutExtension (const juce::String& path);

    //==============================================================================
    /** The ARGB value of a named colour, the name compared without regard to
        case; -1 (the bits of opaque white) for a name not in the table. */
    int XgetColourFromName (const juce::String& name);

    /** True when an embedded resource of that name exists. */
    bool XhasNamedResource (const juce::String& resourceName);

    /** True when the address, under the mask, lies in the network of one of the
        dotted addresses of the list (an entry that is not a valid address
        counts as 0.0.0.0). Address and mask are four bytes, first number
        first; null counts as 0.0.0.0. An empty list gives false. */
    bool XisAddressInSubnetList (const juce::uint8* address, const juce::StringArray& list, const juce::uint8* mask);
}
