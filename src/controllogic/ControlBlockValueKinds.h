#pragma once

#include "controllogic/ControlBlockRuntime.h"

#include <cmath>

/**
    The two kinds of value that the numeric and byte-stream variants of one
    block pass on, so that a block's rule is written once for both: how an
    input value is read, compared, stored, reported and emitted.

    Numbers compare equal when both are NaN: a NaN that stays on an input is
    not a new value in every pass. A byte value is read only from a value
    that holds a byte block; any other value is no byte value.

    Stateless; called on the driver thread. Never fails.
*/
namespace ControlBlockValueKinds
{
    struct Numeric
    {
        using Value = double;

        static bool read (const juce::var& value, double& target)      { target = (double) value; return true; }
        static bool same (double a, double b) noexcept                  { return a == b || (std::isnan (a) && std::isnan (b)); }
        static void assign (double& target, double source) noexcept     { target = source; }
        static juce::var toVar (double value)                           { return value; }
        static juce::String text (double value)                         { return ControlBlockRuntime::numberText (value); }
    };

    struct Bytes
    {
        using Value = juce::MemoryBlock;

        static bool read (const juce::var& value, juce::MemoryBlock& target)
        {
            const auto* bytes = value.getBinaryData();

            if (bytes == nullptr)
                return false;

            XUtility::XcopyBytes (target, *bytes);
            return true;
        }

        static bool same (const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept
        {
            return XUtility::XsameBytes (a, b);
        }

        static void assign (juce::MemoryBlock& target, const juce::MemoryBlock& source)
        {
            XUtility::XcopyBytes (target, source);
        }

        static juce::var toVar (const juce::MemoryBlock& value)        { return juce::var (value); }

        static juce::String text (const juce::MemoryBlock& value)      { return ControlBlockRuntime::bytesText (value); }
    };
}
