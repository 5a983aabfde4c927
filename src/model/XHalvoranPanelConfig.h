#pragma once

#include <juce_core/juce_core.h>

/**
    The generated files of a panel device (wall panel, rack control device,
    touch and PC panel): the panel configuration XML file, optionally the
    control generic-protocol XML file, and the hash of the first.

    The device code allocates each block at the size it needs and fills it.
    Only the configuration file is hashed and cached ("<device ID>_Panel.xml").

    Reference-counted: made by the device's compile, held until its push hands
    it on. One thread at a time. Nothing throws; the cache write answers false
    with a line at XlogError.
*/
class XHalvoranPanelConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XHalvoranPanelConfig>;

    XHalvoranPanelConfig();
    ~XHalvoranPanelConfig() override;

    void XsetDeviceID (juce::uint64 newDeviceID) noexcept   { deviceID = newDeviceID; }
    juce::uint64 getDeviceID() const noexcept               { return deviceID; }

    //==============================================================================
    /** A new zeroed block of the size replaces the configuration file; the
        caller fills it. Null for a size of 0. */
    juce::uint8* XallocateDeviceFileBuffer (size_t size);

    /** The same for the protocol file. */
    juce::uint8* XallocateProtocolFileBuffer (size_t size);

    /** Drops the protocol file (size 0). */
    void XfreeProtocolFileBuffer();

    /** MD5 of the configuration file, stored and answered. */
    juce::String XgenerateHash();
    const juce::String& XgetHash() const noexcept           { return configHash; }

    /** Writes the configuration file's bytes to the cache file; false for
        device ID 0, a folder in the file's place or a failed write. */
    bool XwriteToCacheFile() const;

    //==============================================================================
    const juce::MemoryBlock& getDeviceFile() const noexcept     { return deviceFile; }
    const juce::MemoryBlock& getProtocolFile() const noexcept   { return protocolFile; }

private:
    juce::uint64 deviceID = 0;
    juce::String configHash;
    juce::MemoryBlock deviceFile;
    juce::MemoryBlock protocolFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranPanelConfig)
};
