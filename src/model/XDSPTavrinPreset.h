#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/**
    The compiled presets of one DSP device: up to 200 binary preset records,
    each with its hash text and the count of data written into it. The rack
    (XDSPDravikPreset) and compact (XDSPHalvoranPreset) kinds define the
    record layout, the hash, the value writers and the cache file.

    A record buffer exists only while its preset does: XenablePreset or
    XgetEntirePresetBuffer creates it filled with 0xFF, XclearPreset releases
    it. Records are sent to devices as they stand, so multi-byte numbers in
    them are big-endian.

    The buffer size is what a record may reach. A kind may start a buffer
    smaller (the rack kind, whose records hold as many bytes as their values
    need) and grow it as values are written, up to the buffer size, every new
    byte 0xFF; so a preset costs what it holds. XgetEntirePresetBuffer always
    gives the whole buffer size.

    Reference-counted: the compile creates one per device, the device holds it
    until its push hands it to the physical device; device proxies keep their
    own. One thread at a time (the compile's, then the proxy's; a holder is
    complete before it is handed on). Nothing throws: a preset index not below
    the preset count is logged at XlogError with the operation's name and
    answered with false, null or the empty text.
*/
class XDSPTavrinPreset : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPTavrinPreset>;

    /** The number of preset slots every holder has. */
    static constexpr int maxPresetCount = 200;

    ~XDSPTavrinPreset() override;

    //==============================================================================
    /** Stores the device ID; every preset below the count gets an empty hash,
        a data count of 0 and, when it has a buffer, a buffer full of 0xFF.
        The kinds set their preset count and buffer size first. */
    virtual void XinitializePresets (juce::uint64 deviceID);

    /** Makes the preset exist: creates its buffer when absent, empties its hash
        and sets its data count to 0; the kinds then write their header. */
    virtual bool XenablePreset (juce::uint16 index, const juce::String& name, bool flag);

    /** Whether the preset's buffer exists (the kinds add their own condition). */
    virtual bool XhasPreset (juce::uint16 index) const;

    /** Computes the preset's hash, writes it into the record and answers it;
        empty when there is nothing to hash. */
    virtual juce::String XgenerateHash (juce::uint16 index) = 0;

    /** The preset's name as the record holds it. */
    virtual juce::String XgetPresetName (juce::uint16 index) const = 0;

    /** Loads the records of the device's cache file ("<device ID>_Preset.dat"). */
    virtual bool XloadFromCacheFile() = 0;

    /** Writes the records to the device's cache file. */
    virtual bool XwriteToCacheFile() = 0;

    /** Rack kind: appends one "target:value" segment. Here: logs a program
        error and answers false. */
    virtual bool XwriteNextPresetValue (juce::uint16 index, const juce::String& targetPath, juce::int32 value);

    /** Compact kind: appends the next value entry. Here: logs a program error
        and answers false. */
    virtual bool XwriteNextPresetValue (juce::uint16 index, juce::int32 value);

    /** Compact kind: skips the next value entry. Here: logs a program error
        and answers false. */
    virtual bool XwriteNextDisabledPresetValue (juce::uint16 index);

    /** The number of bytes of the record that are sent and cached. */
    virtual int XgetFilledSize (juce::uint16 index) const = 0;

    //==============================================================================
    /** The preset's whole buffer and its size, creating the buffer (0xFF, data
        count 0) when absent; a device's copy of a record is read into it. */
    juce::uint8* XgetEntirePresetBuffer (juce::uint16 index, int& bufferSize);

    /** The preset's buffer and XgetFilledSize; null when it has no buffer
        ("XDSPTavrinPreset->XgetFilledPresetBuffer: Null buffer detected"). */
    const juce::uint8* XgetFilledPresetBuffer (juce::uint16 index, int& filledSize);

    /** Sets the data count only, after a record was read into the entire
        buffer (which the preset is given when it has less). A count the
        buffer cannot hold is refused with a line at XlogError: it would make
        the hash and the cache read past the buffer. */
    void XupdatePresetDataSize (juce::uint16 index, int count);

    /** The preset's hash as last generated. */
    juce::String XgetHash (juce::uint16 index) const;

    /** XgenerateHash for every preset below the count. */
    void XgenerateAllHashes();

    /** Releases the preset's buffer, empties its hash, data count 0. */
    void XclearPreset (juce::uint16 index);

    /** XclearPreset for every preset below the count. */
    void XclearAllPresets();

    //==============================================================================
    juce::uint64 getDeviceID() const noexcept        { return deviceID; }
    int getPresetCount() const noexcept              { return presetCount; }
    int getBufferSize() const noexcept               { return bufferSize; }

    /** The bytes the preset's buffer holds now; 0 without buffer. */
    int getAllocatedSize (juce::uint16 index) const noexcept;

    /** The data count of a preset; 0 for an index not below the count. */
    int getDataCount (juce::uint16 index) const noexcept;

protected:
    /** Preset count 200; bufferBytes per record; dataCapacity is the largest
        data count a record can hold (bytes for the rack kind, entries for the
        compact kind); a new buffer starts with firstBytes (at most
        bufferBytes; 0 for the whole buffer). */
    XDSPTavrinPreset (int bufferBytes, int dataCapacity, int firstBytes = 0);

    /** The content of the device's cache file as a stream for the kind's
        records, when the file is a regular file of at most maxBytes; null,
        with a line beginning with origin, for a missing file (" File Not
        Found" and the path) and for one refused or unreadable (its path and
        why). Nothing longer than maxBytes is read. */
    std::unique_ptr<juce::InputStream> readCacheFile (const juce::String& origin, juce::int64 maxBytes) const;

    /** The device's cache file, "<device ID>_Preset.dat" in the application data folder. */
    juce::File getCacheFile() const;

    /** True for an index below the preset count; otherwise logs
        "<origin>: Invalid preset ID:" and the index. */
    bool checkIndex (juce::uint16 index, const char* origin) const;

    /** Creates the buffer filled with 0xFF (data count 0) when absent. */
    juce::uint8* ensureBuffer (juce::uint16 index);

    /** Creates or grows the buffer so that it holds at least the bytes (at
        most the buffer size), the new bytes 0xFF, and answers it (it may have
        moved); null when it cannot be had. */
    juce::uint8* ensureCapacity (juce::uint16 index, int bytes);

    /** Takes the buffer away from the preset, leaving it without one. */
    juce::HeapBlock<juce::uint8> detachBuffer (juce::uint16 index);

    /** Gives the preset this buffer of the given size (at most the buffer
        size), dropping its own. */
    void adoptBuffer (juce::uint16 index, juce::HeapBlock<juce::uint8> buffer, int bytes);

    /** A new buffer of the given size (the buffer size by default) filled with 0xFF. */
    juce::HeapBlock<juce::uint8> makeBuffer (int bytes = -1) const;

    juce::uint8* getBuffer (juce::uint16 index) const noexcept   { return buffers[index].get(); }
    void setDataCount (juce::uint16 index, int count) noexcept  { dataCounts[index] = count; }
    void setHash (juce::uint16 index, const juce::String& hash) { hashes[index] = hash; }

    juce::uint64 deviceID = 0;
    int presetCount = maxPresetCount;
    int bufferSize;

private:
    int dataCapacity;
    int firstAllocation;
    std::array<juce::String, maxPresetCount> hashes;
    std::array<juce::HeapBlock<juce::uint8>, maxPresetCount> buffers;
    std::array<int, maxPresetCount> allocatedSizes {};
    std::array<int, maxPresetCount> dataCounts {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPTavrinPreset)
};
