#pragma once

#include "model/XDSPTavrinPreset.h"

/**
    Presets of a compact device: 70 records of a fixed 20992 bytes, one value
    entry per parameter index of the compact netlist.

    Record: presence byte (0 present, 0xFF none), name (32), hash text (32),
    flag byte, reserved up to 512, 4094 entry flags (0 holds a value, 0xFF
    disabled or never written), 2 reserved, 4094 signed 32-bit values from
    4608, 8 reserved. The hash is the MD5 of the whole record with the hash
    field set to 0xFF.

    The cache file is 70 records back to back, 0xFF for a preset that does
    not exist. Ownership, thread and failures as for XDSPTavrinPreset.
*/
class XDSPHalvoranPreset : public XDSPTavrinPreset
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPHalvoranPreset>;

    static constexpr int recordSize = 20992;
    static constexpr int compactPresetCount = 70;
    static constexpr int maxEntries = 4094;

    /** The longest cache file read: every preset's record. */
    static constexpr juce::int64 maxCacheFileBytes = (juce::int64) compactPresetCount * recordSize;

    /** 200 slots until XinitializePresets, records of 20992 bytes. */
    XDSPHalvoranPreset();
    ~XDSPHalvoranPreset() override;

    //==============================================================================
    /** Preset count 70, then as the base. */
    void XinitializePresets (juce::uint64 deviceID) override;

    /** Base step, then presence byte 0, the name cut to 32 bytes and the flag byte. */
    bool XenablePreset (juce::uint16 index, const juce::String& name, bool flag) override;

    /** A buffer exists and its presence byte is 0. */
    bool XhasPreset (juce::uint16 index) const override;

    /** With a buffer: MD5 over the whole record, hash field set to 0xFF while
        it is computed, then written there; otherwise empty. */
    juce::String XgenerateHash (juce::uint16 index) override;

    /** The name field; empty without buffer or when the presence byte is 0xFF. */
    juce::String XgetPresetName (juce::uint16 index) const override;

    /** Reads one record per preset below the count; a record whose presence
        byte is 0 becomes the preset's buffer, any other leaves the preset
        without one. Data counts and hashes are not restored. A file cut short
        leaves the presets it does not hold in full without buffer, with a line.
        False only for device ID 0, a missing file, or one that is refused
        (anything but a regular file, longer than maxCacheFileBytes or a link
        leading out of the application data folder: never read) or cannot be
        read, each with a line; the lines name the file. */
    bool XloadFromCacheFile() override;

    /** Writes every preset below the count, 0xFF for one without buffer. False
        for device ID 0, a folder in the file's place or a failed write. */
    bool XwriteToCacheFile() override;

    using XDSPTavrinPreset::XwriteNextPresetValue;

    /** Stores the value in the next entry and marks it present; false without
        buffer or when 4094 entries were written. */
    bool XwriteNextPresetValue (juce::uint16 index, juce::int32 value) override;

    /** Skips the next entry, which stays disabled; false without buffer or
        when 4094 entries were written. */
    bool XwriteNextDisabledPresetValue (juce::uint16 index) override;

    /** Always the record size. */
    int XgetFilledSize (juce::uint16 index) const override;

    //==============================================================================
    /** The value of an entry; false when the preset does not exist, the entry
        is 4094 or more (logged) or its flag is not 0. */
    bool XgetPresetDataValue (juce::uint16 index, int entry, int& value) const;

    /** The records of a cache file's content, as XloadFromCacheFile reads them. */
    void readCacheRecords (juce::InputStream& in);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPHalvoranPreset)
};
