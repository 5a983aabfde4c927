#pragma once

#include "model/XTavrinFirmware.h"

/**
    The frame that starts a rack firmware image: the CRC-32 of everything from
    byte 4 (zlib's CRC: reflected polynomial 0xEDB88320, initial value
    0xFFFFFFFF, final inversion), then the length L of what follows byte 8;
    both big-endian, the image being L + 8 bytes long. The network recovery
    buffer is framed the same way. Stateless; any thread.
*/
namespace RackImageFrame
{
    constexpr size_t headerSize = 8;

    /** zlib's CRC-32 of the bytes. */
    juce::uint32 computeCRC (const juce::uint8* bytes, size_t length) noexcept;

    /** True when the image is at least 4 bytes long and its first four bytes
        hold the CRC of the rest. */
    bool hasMatchingCRC (const juce::uint8* image, size_t length) noexcept;

    /** Writes the CRC of bytes 4 to the end into bytes 0 to 3 (length at least 4). */
    void writeCRC (juce::uint8* image, size_t length) noexcept;
}

//==============================================================================
/**
    A rack firmware file: a zip archive whose first entry is a framed image
    (see RackImageFrame) whose bytes 8 and 9 are two version bytes. Data holds
    the archive itself, which is what the device receives; the extracted entry
    is kept beside it.

    Kind 4 after construction. Its type check accepts any file: the image has
    no type tag. Ownership, thread and failures as for XTavrinFirmware.
*/
class XDravikFirmware : public XTavrinFirmware
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDravikFirmware>;

    /** First entries above this many bytes are refused before extraction. */
    static constexpr juce::int64 maxEntrySize = 256 * 1024 * 1024;

    XDravikFirmware();
    ~XDravikFirmware() override;

    /** Reads the archive and checks its first entry (loadFromFileBytes).
        Files that cannot be read whole: false, error text untouched. */
    bool XloadFirmwareFile (int kind, const juce::String& path, juce::String& errorText) override;

    /** Always true. */
    bool XverifyFirmwareType (juce::uint16 typeCode, juce::uint8 subCode, juce::String& errorText) override;

    /** Checks the bytes of a rack firmware file and, when they pass, keeps
        them with their first entry, the version bytes and the kind.

        False, without error text, when the bytes are no archive, the first
        entry is empty, above 256 MiB, no longer than 8 bytes, shorter than
        the two version bytes or not L + 8 bytes long; "Invalid CRC32 checksum"
        when its CRC does not match. A failed check changes nothing.
    */
    bool loadFromFileBytes (int kind, juce::MemoryBlock fileBytes, juce::String& errorText);

    //==============================================================================
    juce::uint8 getVersionByte1() const noexcept                { return versionByte1; }
    juce::uint8 getVersionByte2() const noexcept                { return versionByte2; }
    const juce::MemoryBlock& getExtractedEntry() const noexcept { return extractedEntry; }

private:
    juce::uint8 versionByte1 = 0;
    juce::uint8 versionByte2 = 0;
    juce::MemoryBlock extractedEntry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikFirmware)
};
