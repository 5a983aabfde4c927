#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    The configuration image of a mini panel: 15360 bytes into which the mini
    controls write 64-byte records, a write position and a used size that
    grow together, and the image's hash.

    What is sent, hashed and cached is the image up to the used size rounded
    up to the next multiple of 1024. The cache file is "<device ID>_MiniPanel.dat".

    Reference-counted: the mini device's compile makes one, its proxy embeds
    one. One thread at a time. Nothing throws; cache failures answer false
    with a line at XlogError.
*/
class XHalvoranMiniPanelConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XHalvoranMiniPanelConfig>;

    static constexpr int imageSize = 15360;
    static constexpr int sizeGranule = 1024;

    /** Image full of 0xFF, write position and used size 0. */
    XHalvoranMiniPanelConfig();
    ~XHalvoranMiniPanelConfig() override;

    void XsetDeviceID (juce::uint64 newDeviceID) noexcept   { deviceID = newDeviceID; }
    juce::uint64 getDeviceID() const noexcept               { return deviceID; }

    //==============================================================================
    /** The image and its length: the used size rounded up to a multiple of 1024. */
    juce::uint8* XgetImageBuffer (int& length) noexcept;

    /** Write position and used size become n. A size outside 0 to 15360 is
        refused with a line at XlogError: it would make the hash and the cache
        write read past the image. */
    void XsetDataSize (int n);

    /** The write position has passed the image's last byte. */
    bool XisFull() const noexcept                           { return writePosition > imageSize - 1; }

    /** Write position and used size 0, image full of 0xFF. */
    void XclearImage() noexcept;

    /** MD5 of the image over its rounded length, stored and answered. */
    juce::String XgenerateHash();
    const juce::String& XgetHash() const noexcept           { return configHash; }

    /** Writes the image over its rounded length; false for device ID 0, a
        folder in the file's place or a failed write. */
    bool XwriteToCacheFile() const;

    /** The file's bytes replace the start of the image and its length becomes
        the used size (the write position stays). False, with a line naming
        the file, for a missing file, one longer than the image (used size 0
        then; never read), anything but a regular file (never opened), a link
        leading out of the application data folder (never followed) or one
        that cannot be read whole; false for device ID 0. */
    bool XloadFromCacheFile();

    //==============================================================================
    int getWritePosition() const noexcept                   { return writePosition; }
    int getUsedSize() const noexcept                        { return usedSize; }

    /** The used size rounded up to a multiple of 1024. */
    int getRoundedSize() const noexcept;

private:
    juce::uint64 deviceID = 0;
    juce::String configHash;
    std::array<juce::uint8, imageSize> image;
    int writePosition = 0;
    int usedSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranMiniPanelConfig)
};
