#pragma once

#include "model/XDSPTavrinPreset.h"

class XDSPTavrinParameterID;

/**
    Presets of a rack device: 200 records, each an 80-byte header followed by
    up to 1048576 bytes of "target:value" segments. A record's buffer starts
    at 4096 bytes and grows with the segments written, so a preset of two
    values costs kilobytes, not the megabyte a full record may reach.

    Header: preset ID (2 bytes), data size (4), flag byte (0xFF when set, else
    0), name (32, zero-padded), hash text (32), 9 reserved bytes. The hash is
    the MD5 of header and data with the hash field set to 0xFF.

    The cache file holds, in preset order, the header and data of every preset
    whose record carries its own ID and some data. Ownership, thread and
    failures as for XDSPTavrinPreset.
*/
class XDSPDravikPreset : public XDSPTavrinPreset
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPDravikPreset>;

    static constexpr int headerSize = 80;
    static constexpr int maxDataSize = 1048576;
    static constexpr int recordBufferSize = headerSize + maxDataSize;
    static constexpr int firstRecordBytes = 4096;

    /** The longest cache file read: every preset's record whole. */
    static constexpr juce::int64 maxCacheFileBytes = (juce::int64) maxPresetCount * recordBufferSize;

    /** 200 presets of up to 1048656 bytes, device ID 0, none existing. */
    XDSPDravikPreset();
    ~XDSPDravikPreset() override;

    //==============================================================================
    /** Preset count 200, then as the base. */
    void XinitializePresets (juce::uint64 deviceID) override;

    /** Base step, then the header: ID = index, data size 0, the flag byte and
        the name cut to 32 bytes. The hash field and the reserved bytes keep
        what they held (0xFF in a new buffer). */
    bool XenablePreset (juce::uint16 index, const juce::String& name, bool flag) override;

    /** A buffer exists and holds some data. */
    bool XhasPreset (juce::uint16 index) const override;

    /** With a buffer and data: MD5 over header and data, hash field set to
        0xFF while it is computed, then written there; otherwise empty. */
    juce::String XgenerateHash (juce::uint16 index) override;

    /** The name field; empty without buffer. */
    juce::String XgetPresetName (juce::uint16 index) const override;

    /** Reads records until fewer than 80 header bytes remain. A record of an
        ID not below the count is skipped whole; a size above 1048576 ends the
        load; a record whose data is cut short is logged and ends the load.
        False only for device ID 0, a missing file, or one that is refused
        (anything but a regular file, longer than maxCacheFileBytes or a link
        leading out of the application data folder: never read) or cannot be
        read, each with a line; the lines name the file. */
    bool XloadFromCacheFile() override;

    /** False for device ID 0, a folder in the file's place or a failed write. */
    bool XwriteToCacheFile() override;

    using XDSPTavrinPreset::XwriteNextPresetValue;

    /** Appends the numeric segment of the path and the decimal value behind the
        data; false without buffer or when it would not fit. Updates the data
        count and the header's size field. */
    bool XwriteNextPresetValue (juce::uint16 index, const juce::String& targetPath, juce::int32 value) override;

    /** Data count + 80. */
    int XgetFilledSize (juce::uint16 index) const override;

    //==============================================================================
    /** Reads the segment at the data position (advancing it) into the
        identifier and the value. The identifier must already be of DSP type 1
        (rack addressing); it gets the holder's device ID and the fields of the
        segment's target path, and its key is recomputed. A target that does
        not decode is logged and still answered true. */
    bool XobtainParamIDAndDateFromBuffer (juce::uint16 index, int& position,
                                          XDSPTavrinParameterID& id, int& value);

    /** The records of a cache file's content, as XloadFromCacheFile reads them. */
    void readCacheRecords (juce::InputStream& in);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPDravikPreset)
};
