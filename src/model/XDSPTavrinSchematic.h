#pragma once

#include <juce_core/juce_core.h>

/**
    The schematic XML text a DSP or mini-panel device receives with its data,
    so that the design can be read back from the device: the text, its hash, a
    few header values and the device IDs of the project's DSP devices. A copy
    is cached per device ("<device ID>_Schematic.xml").

    Reference-counted: the device's compile makes one, proxies keep their own.
    One thread at a time. Nothing throws; cache failures answer false with a
    line at XlogError.
*/
class XDSPTavrinSchematic : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPTavrinSchematic>;

    /** The largest schematic text taken, from a device or a cache file. */
    static constexpr juce::uint32 maximumDataSize = 64u * 1024u * 1024u;

    /** Device ID 0, empty name, value 1000, no devices, no data. */
    XDSPTavrinSchematic();
    ~XDSPTavrinSchematic() override;

    //==============================================================================
    /** Stores the device ID, the name and the value. */
    void XsetHeader (juce::uint64 deviceID, const juce::String& name, juce::uint16 value);

    /** Replaces the list of device IDs. */
    void XsetDeviceList (const juce::Array<juce::uint64>& list);

    /** A new zeroed block of the size replaces the data; the caller fills it
        with the XML text (no terminator). Null for a size of 0. */
    juce::uint8* XallocateDataBuffer (size_t size);

    /** MD5 of the data, stored and answered. */
    juce::String XgenerateHash();
    const juce::String& XgetHash() const noexcept               { return schematicHash; }

    /** Writes the data as it is; false for device ID 0, a folder in the
        file's place or a failed write. */
    bool XwriteToCacheFile() const;

    /** The file's bytes replace the data whatever its size was; the hash is
        left for the caller to regenerate. False, with a line, for device ID
        0, a missing file, one larger than maximumDataSize, anything but a
        regular file or a link leading out of the application data folder
        (none is read), or one that cannot be read whole (the data then
        stays); each line names the file. */
    bool XloadFromCacheFile();

    //==============================================================================
    juce::uint64 getDeviceID() const noexcept                   { return deviceID; }
    const juce::String& getName() const noexcept                { return name; }
    juce::uint16 getValue() const noexcept                      { return value; }
    const juce::Array<juce::uint64>& getDeviceList() const noexcept { return deviceList; }
    const juce::MemoryBlock& getData() const noexcept           { return data; }

private:
    juce::uint64 deviceID = 0;
    juce::String name;
    juce::uint16 value = 1000;
    juce::Array<juce::uint64> deviceList;
    juce::String schematicHash;
    juce::MemoryBlock data;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPTavrinSchematic)
};
