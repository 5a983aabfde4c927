/*
 * Builds the keys and paths of block parameters, fills the shared buffers, collects reports and
 * converts values to and from text. Reports travel as two parallel arrays, so entry n of the paths
 * belongs to entry n of the texts. Both hexadecimal readers share one digit test and skip what
 * fails it, while plain numbers are left to the foundation functions. No state is kept between
 * calls.
 */
#include "controllogic/ControlBlockRuntime.h"

#include "foundation/XGeneralNumberText.h"
#include "foundation/XLeadingInteger.h"
#include "model/XDSPTargetPath.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XModulePresetValue.h"

#include <vector>

namespace ControlBlockRuntime
{
    namespace
    {
        /** The value of a hexadecimal digit, or -1 for any other character. */
        int hexDigitValue (juce::juce_wchar c) noexcept
        {
            if (c >= '0' && c <= '9')   return (int) (c - '0');
            if (c >= 'a' && c <= 'f')   return (int) (c - 'a') + 10;
            if (c >= 'A' && c <= 'F')   return (int) (c - 'A') + 10;
            return -1;
        }
    }

    juce::String makePath (const XCompilableComponent& block, juce::uint8 channel, juce::uint8 parameter)
    {
        // The field between channel and parameter is fixed at 0, as in the key that readValue
        // builds.
        return XUtility::XgenerateDSPTargetPath (XUtility::processingControlLogic, block.XgetModuleDefinitionName(),
                                                 block.XgetComponentID(), runtimeType, channel, 0, parameter);
    }

    const juce::var& readValue (const XCompilableComponent& block, juce::var& holder, juce::uint8 moduleType,
                                juce::uint8 channel, juce::uint8 parameter)
    {
        block.XgetCurrentValue (XModulePresetValue::makeKey (moduleType, channel, 0, parameter), holder);
        return holder;
    }

    void writeOutput (juce::var* const* values, juce::uint8* valid, juce::uint8* changed, int buffer,
                      const juce::var& value)
    {
        *values[buffer] = value;
        // Both flags are set even if the new value equals the old one; a caller that wants to
        // signal real changes only has to compare first.
        valid[buffer] = 1;
        changed[buffer] = 1;
    }

    void report (juce::Array<const juce::String*>& paths, juce::StringArray& texts, const juce::String& path,
                 const juce::String& text)
    {
        paths.add (&path);
        texts.add (text);
    }

    //==============================================================================
    juce::String numberText (double value)
    {
        return XUtility::XformatGeneralNumber (value);
    }

    const char* stateText (bool state) noexcept
    {
        return state ? "1" : "0";
    }

    juce::String bytesText (const juce::MemoryBlock& bytes)
    {
        if (bytes.isEmpty())
            return {};

        // Group size 0 keeps toHexString from putting blanks between the bytes: 0x0A 0xFF gives
        // "0aff".
        return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0).toLowerCase();
    }

    juce::MemoryBlock bytesOf (const juce::var& value)
    {
        if (const auto* block = value.getBinaryData())
            return *block;

        return {};
    }

    juce::MemoryBlock bytesFromHexText (const juce::String& text)
    {
        std::vector<juce::uint8> bytes;
        bytes.reserve ((size_t) text.length() / 2);
        // -1 means that no first digit is waiting. Skipped characters leave it alone, so they may
        // even split a pair: "1 2g3" gives the byte 0x12, and the 3 finds no partner.
        int high = -1;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const int digit = hexDigitValue (p.getAndAdvance());

            if (digit < 0)
                continue;

            if (high < 0)
            {
                high = digit;
                continue;
            }

            bytes.push_back ((juce::uint8) ((high << 4) | digit));
            high = -1;
        }

        return { bytes.data(), bytes.size() };
    }

    juce::uint8 lowByteFromHexText (const juce::String& text) noexcept
    {
        unsigned int value = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const int digit = hexDigitValue (p.getAndAdvance());

            // Masking at each step keeps the last two digits, so a text of any length cannot
            // overflow: "1A2" runs through 0x01 and 0x1A to 0xA2.
            if (digit >= 0)
                value = ((value << 4) | (unsigned int) digit) & 0xffu;
        }

        return (juce::uint8) value;
    }

    double leadingDouble (const juce::String& text) noexcept
    {
        return XUtility::readLeadingDouble (text);
    }

    int leadingInteger (const juce::String& text) noexcept
    {
        return XUtility::XreadLeadingInteger (text);
    }
}
