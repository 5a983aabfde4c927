#pragma once

#include <juce_core/juce_core.h>

/**
    The text of an ASCII number field (types 34 and 35) under the field's
    STR_FORMAT, which comes from protocol files and is therefore never handed
    to printf as it stands: it is used only when it holds exactly one
    conversion of the field's class, f, e, g, E or G for a double, d or i for
    an integer, with optional flags (-+ 0, and # for a double), width and precision of at most
    maxFieldWidth, plus literal text and "%%" around it. Any other format
    (none, two conversions, %s, %n, *, length modifiers) gives the default
    form: a double in the general form with six significant digits, an
    integer as a signed decimal.

    Stateless; any thread.
*/
namespace GenericNumberFormat
{
    /** The largest width or precision a usable format may ask for; wider text
        would not fit a message anyway. */
    inline constexpr int maxFieldWidth = 1024;

    /** True when the format is usable for a double (forDouble) or an integer. */
    bool isUsable (const juce::String& format, bool forDouble);

    /** Writes the text of the number, without terminator, into room bytes at
        destination and returns its length; -1, with nothing written, when it
        needs more than room bytes. An unusable format gives the default form. */
    int formatDouble (const juce::String& format, double value, juce::uint8* destination, int room);
    int formatInteger (const juce::String& format, juce::int32 value, juce::uint8* destination, int room);
}
