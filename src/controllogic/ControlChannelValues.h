#pragma once

#include "controllogic/ControlBlockRuntime.h"

/**
    The three value kinds a block channel carries (logic as bool, numeric as
    double, byte stream as a byte block), overloaded so that one channel rule
    serves all three: reading a buffer's value, comparing, keeping and the
    report text. Header only; called on the driver thread. Never fails.
*/
namespace ControlChannelValues
{
    /** The value in the kind, by the variant's own conversion; false, for a
        byte stream only, when the value holds no bytes. */
    inline bool readInput (const juce::var& value, bool& input)     { input = (bool) value; return true; }
    inline bool readInput (const juce::var& value, double& input)   { input = (double) value; return true; }

    inline bool readInput (const juce::var& value, juce::MemoryBlock& input)
    {
        const auto* bytes = value.getBinaryData();

        if (bytes == nullptr)
            return false;

        XUtility::XcopyBytes (input, *bytes);
        return true;
    }

    /** Numbers compare exactly, so a NaN always differs; bytes by length and content. */
    inline bool differs (bool a, bool b) noexcept                   { return a != b; }
    inline bool differs (double a, double b) noexcept               { return a != b; }

    inline bool differs (const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept
    {
        return ! XUtility::XsameBytes (a, b);
    }

    inline void keep (bool& target, bool source) noexcept           { target = source; }
    inline void keep (double& target, double source) noexcept       { target = source; }

    inline void keep (juce::MemoryBlock& target, const juce::MemoryBlock& source)
    {
        XUtility::XcopyBytes (target, source);
    }

    /** "1"/"0", the six-digit general form, or lowercase hexadecimal pairs. */
    inline juce::String textOf (bool value)                         { return ControlBlockRuntime::stateText (value); }
    inline juce::String textOf (double value)                       { return ControlBlockRuntime::numberText (value); }
    inline juce::String textOf (const juce::MemoryBlock& value)     { return ControlBlockRuntime::bytesText (value); }
}
