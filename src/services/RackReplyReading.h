#pragma once

#include "transport/rack/XDravikMessage.h"

#include <array>
#include <functional>

/**
    Reads what rack devices answer to the rack-device service's reads and
    transfers: the segments of a reply, one keyed value, a block value copied
    into a caller's buffer, a file chunk and the preset information records.

    Every reader works on the reply bytes it is given and never reads or
    writes outside them or outside the destination it is given: a value is
    copied only once it is known to fit. Stateless; any thread; nothing is
    logged (the service writes the lines).
*/
namespace RackReplyReading
{
    /** Number of presets a rack device keeps. */
    constexpr int numPresets = 200;

    /** Size of one preset information record. */
    constexpr int presetRecordBytes = 80;

    /** One reply segment; value is null when the segment has none. */
    struct Segment
    {
        const juce::uint8* target = nullptr;
        int targetLength = 0;
        const juce::uint8* value = nullptr;
        int valueLength = 0;

        bool hasValue() const noexcept                 { return value != nullptr && valueLength > 0; }
        bool isTarget (const char* text) const noexcept;

        /** The 64-bit key of the target text. */
        juce::uint64 getKey() const noexcept;

        /** The value as text (ill-formed UTF-8 read as U+FFFD); empty when none. */
        juce::String getValueText() const;

        /** The value read as a decimal number the standard way (leading white
            space, an optional sign, the leading digits; 0 without digits or
            value; saturating at the 32-bit ends). */
        juce::int32 getValueNumber() const;
    };

    //==============================================================================
    /** Parses the reply with the message class and hands its segments to
        visit in order, until visit returns false. False when the reply does
        not parse (nothing is visited). */
    bool forEachSegment (XDravikMessage& parser, const void* reply, int length,
                         const std::function<bool (const Segment&)>& visit);

    /** How a reply's first segment was taken. */
    enum class FirstValue
    {
        taken,          // the segment was there and fitted
        unparsable,     // the reply did not parse
        unusable        // no segment, another target, no value, or too long
    };

    /** The value text of the first segment, when its target's key is the
        expected one; hasValue tells whether it carried a value. */
    FirstValue readKeyedValue (XDravikMessage& parser, const void* reply, int length, juce::uint64 expectedKey,
                               juce::String& value, bool& hasValue);

    /** Copies the value of the first segment of a binary reply to the start
        of destination: the segment must name the target (by target table
        index), carry a value (a non-empty one when refuseEmpty) no longer than
        capacity. copied is the number of bytes copied, 0 unless taken. */
    FirstValue copyBlockValue (const void* reply, int length, int targetIndex, bool refuseEmpty,
                               void* destination, int capacity, int& copied);

    /** Copies the value of the first segment of a binary reply to
        destination when it is exactly expectedLength bytes long. */
    FirstValue copyChunkValue (const void* reply, int length, void* destination, int expectedLength);

    //==============================================================================
    /** The four tables of preset information, one entry per preset index. */
    struct PresetTables
    {
        std::array<juce::uint8, numPresets>& presence;   // 0 present, 255 absent
        std::array<juce::uint32, numPresets>& sizes;
        std::array<juce::String, numPresets>& firstTexts;
        std::array<juce::String, numPresets>& hashTexts;

        /** Every preset absent: 255, size 0, empty texts. */
        void clear() const;
    };

    /** Reads the records of a preset information value: whole 80-byte records
        only, each with an index below 200 and a size above 0; a later record
        of an index overwrites an earlier one. */
    void readPresetRecords (const juce::uint8* value, int valueLength, const PresetTables& tables);

    /** Reads a binary reply whose first segment names "/Dev/PresetInfo" and
        carries at least one whole record into the tables; a reply without
        such a segment leaves them alone. False only when the reply does not
        parse. */
    bool readPresetInformation (const void* reply, int length, const PresetTables& tables);
}
