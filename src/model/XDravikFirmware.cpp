/*
 * Turns the bytes of a rack firmware file into a loaded firmware object. XloadFirmwareFile reads
 * the file and passes its bytes to loadFromFileBytes, which tests the declared size before
 * extraction and the CRC before the length field it covers. The RackImageFrame functions keep no
 * state and are also used to frame and check recovery images.
 */
#include "model/XDravikFirmware.h"

#include "foundation/XChecksums.h"
#include "foundation/XZipHelpers.h"
#include "model/XDataHolderFiles.h"

namespace
{
    constexpr size_t versionByte1Offset = 8;
    constexpr size_t versionByte2Offset = 9;

    // The size the archive declares for its first entry; -1 when there is none.
    juce::int64 getDeclaredFirstEntrySize (const juce::MemoryBlock& archive)
    {
        if (archive.getSize() == 0)
            return -1;

        try
        {
            // The stream refers to the archive's memory without copying it and the zip reader
            // refers to the stream, so the declaration order matters: the reader is destroyed
            // first.
            juce::MemoryInputStream in (archive.getData(), archive.getSize(), false);
            juce::ZipFile zip (in);
            const auto* entry = zip.getEntry (0);
            return entry != nullptr ? entry->uncompressedSize : -1;
        }
        catch (...)
        {
            return -1;
        }
    }
}

namespace RackImageFrame
{
juce::uint32 computeCRC (const juce::uint8* bytes, size_t length) noexcept
{
    const auto& table = XUtility::XgetCRC32Table();
    juce::uint32 crc = 0xFFFFFFFFu;

    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);

    return ~crc;
}

bool hasMatchingCRC (const juce::uint8* image, size_t length) noexcept
{
    // Tested first because length is unsigned: for an image of 3 bytes, length - 4 would wrap to a
    // huge count.
    return length >= 4 && computeCRC (image + 4, length - 4) == DataHolderFiles::getUInt32BigEndian (image);
}

void writeCRC (juce::uint8* image, size_t length) noexcept
{
    const auto crc = computeCRC (image + 4, length - 4);
    image[0] = (juce::uint8) (crc >> 24);
    image[1] = (juce::uint8) (crc >> 16);
    image[2] = (juce::uint8) (crc >> 8);
    image[3] = (juce::uint8) crc;
}
}

//==============================================================================
XDravikFirmware::XDravikFirmware()
{
    kind = kindDravikFile;
}

XDravikFirmware::~XDravikFirmware() = default;

bool XDravikFirmware::XloadFirmwareFile (int newKind, const juce::String& path, juce::String& errorText)
{
    juce::MemoryBlock bytes;

    if (readFirmwareFile (path, bytes) != FileRead::read)
        return false;

    return loadFromFileBytes (newKind, std::move (bytes), errorText);
}

bool XDravikFirmware::XverifyFirmwareType (juce::uint16, juce::uint8, juce::String&)
{
    return true;
}

bool XDravikFirmware::loadFromFileBytes (int newKind, juce::MemoryBlock fileBytes, juce::String& errorText)
{
    // The sizes inside come with the file: nothing is allocated for an entry
    // the archive declares larger than any rack image.
    const auto declaredSize = getDeclaredFirstEntrySize (fileBytes);

    if (declaredSize <= 0 || declaredSize > maxEntrySize)
        return false;

    juce::MemoryBlock entry;

    if (! XUtility::XunzipFirstEntryToMemory (fileBytes.getData(), fileBytes.getSize(), entry))
        return false;

    const auto length = entry.getSize();
    const auto* image = static_cast<const juce::uint8*> (entry.getData());

    if (length <= RackImageFrame::headerSize)
        return false;

    // The CRC covers the length field at byte 4, so that field is compared only once it is known
    // to be intact.
    if (! RackImageFrame::hasMatchingCRC (image, length))
    {
        errorText = "Invalid CRC32 checksum";
        return false;
    }

    const auto payloadLength = (juce::uint64) DataHolderFiles::getUInt32BigEndian (image + 4);

    // The smallest image accepted has 10 bytes and L = 2. With 9 bytes and L = 1 the lengths
    // agree, but byte 9, the second version byte, does not exist.
    if ((juce::uint64) length != payloadLength + RackImageFrame::headerSize || length <= versionByte2Offset)
        return false;

    versionByte1 = image[versionByte1Offset];
    versionByte2 = image[versionByte2Offset];
    // Nothing from here on can fail, and swapping hands over both blocks without copying them.
    extractedEntry.swapWith (entry);
    data.swapWith (fileBytes);
    kind = newKind;
    return true;
}
