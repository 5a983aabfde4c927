#pragma once

#include "foundation/XByteBlocks.h"

#include <juce_core/juce_core.h>

class XCompilableComponent;

/**
    What the runtime operations of the numeric, conditional and byte-stream
    blocks share: parameter keys and target paths, reading the initial state
    from a block's current values, writing an output buffer, appending a
    report, and the value texts (numbers in the six-digit general form, bytes
    as lowercase hexadecimal pairs without separators).

    Stateless; called on the driver thread by the blocks. Nothing fails:
    absent values leave the holder as it was, unreadable texts read as 0 or
    as no bytes.
*/
namespace ControlBlockRuntime
{
    /** Reported runtime parameters and configuration parameters. */
    constexpr juce::uint8 runtimeType = 9;
    constexpr juce::uint8 configurationType = 0;

    /** The channel of a module-wide parameter. */
    constexpr juce::uint8 moduleChannel = 255;

    /** The "/CTL/" target path of a runtime parameter of the block. */
    juce::String makePath (const XCompilableComponent& block, juce::uint8 channel, juce::uint8 parameter);

    /** Reads a current value into holder; a key without value leaves the
        holder as the previous lookup left it. Returns the holder. */
    const juce::var& readValue (const XCompilableComponent& block, juce::var& holder, juce::uint8 moduleType,
                                juce::uint8 channel, juce::uint8 parameter);

    /** Sets the buffer's value and its valid and changed flags. */
    void writeOutput (juce::var* const* values, juce::uint8* valid, juce::uint8* changed, int buffer,
                      const juce::var& value);

    /** Appends one report; path must live until the block's next release. */
    void report (juce::Array<const juce::String*>& paths, juce::StringArray& texts, const juce::String& path,
                 const juce::String& text);

    //==============================================================================
    /** A number in the general form with six significant digits ("6", "2.5", "1.23457e+06"). */
    juce::String numberText (double value);

    /** "1" or "0". */
    const char* stateText (bool state) noexcept;

    /** Two lowercase hexadecimal digits per byte, no separators; empty for no bytes. */
    juce::String bytesText (const juce::MemoryBlock& bytes);

    /** The bytes of a byte-block value; none for any other value. */
    juce::MemoryBlock bytesOf (const juce::var& value);

    /** The bytes of the pairs of hexadecimal digits in the text; any other
        character is skipped, and a last digit without partner is dropped. */
    juce::MemoryBlock bytesFromHexText (const juce::String& text);

    /** The hexadecimal digits of the text read as one number, other
        characters skipped, keeping its low eight bits ("0a" and "0x0A" give 10). */
    juce::uint8 lowByteFromHexText (const juce::String& text) noexcept;

    /** The leading real number of a text; 0 when there is none. */
    double leadingDouble (const juce::String& text) noexcept;

    /** The leading decimal integer of a text; 0 when there is none. */
    int leadingInteger (const juce::String& text) noexcept;
}
