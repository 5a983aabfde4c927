/*
 * Splits a rack recovery file into its parts and builds the archive for network recovery from the
 * last two. XloadRecoveryFirmwareFile opens the file and readRecoveryFile cuts the stream up
 * according to the recovery kind given at construction. XprepareNetworkRecoveryBuffer needs such a
 * read first, with parts 3 and 4 both present; it frames them, goes through two work files and
 * leaves the archive in data. XgetFirmwareFileBootID stands apart: it reads a file afresh and
 * needs no object.
 */
#include "model/XDravikRecoveryFirmware.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XZipHelpers.h"
#include "model/XDataHolderFiles.h"
#include "model/XDravikFirmware.h"

#include <cstring>
#include <new>

namespace
{
    constexpr juce::int64 prefixSize = 6;
    constexpr juce::int64 fourPartMinimumSize = 10;
    constexpr const char* networkImageName = "recovery.xfw";
    constexpr const char* networkArchiveName = "recovery.zip";

    // Reads count bytes into a new block; false when memory or the stream runs out.
    bool readPart (juce::InputStream& in, juce::uint64 count, juce::MemoryBlock& part)
    {
        // Filled as a local block, so part keeps its old content when memory or the stream runs
        // out.
        juce::MemoryBlock block;

        try
        {
            block.setSize ((size_t) count, false);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }

        if (! DataHolderFiles::readExactly (in, block.getData(), count))
            return false;

        part.swapWith (block);
        return true;
    }

    // Keeps the low 32 bits only, so the caller must make sure the value fits.
    void writeUInt32BigEndian (juce::uint8* bytes, juce::uint64 value)
    {
        bytes[0] = (juce::uint8) (value >> 24);
        bytes[1] = (juce::uint8) (value >> 16);
        bytes[2] = (juce::uint8) (value >> 8);
        bytes[3] = (juce::uint8) value;
    }

    juce::File getWorkFile (const char* name)
    {
        return DataHolderFiles::fileFromPath (XSystemSettings::XgetSystemSettings().applicationDataFolder + "/" + name);
    }
}

XDravikRecoveryFirmware::XDravikRecoveryFirmware (int kindOfRecovery) : recoveryKind (kindOfRecovery)
{
    kind = kindDravikFile;
}

XDravikRecoveryFirmware::~XDravikRecoveryFirmware() = default;

//==============================================================================
bool XDravikRecoveryFirmware::XloadRecoveryFirmwareFile (const juce::String& path)
{
    const auto file = DataHolderFiles::fileFromPath (path);

    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;

    juce::FileInputStream in (file);

    // A negative length becomes a huge unsigned number in the cast and is refused as well.
    if (! in.openedOk() || (juce::uint64) in.getTotalLength() > maxFileSize)
        return false;

    return readRecoveryFile (in);
}

bool XDravikRecoveryFirmware::readRecoveryFile (juce::InputStream& in)
{
    // The sizes below are counted from the start of the stream, so it must stand at position 0
    // when it is passed in. An unknown length, -1, fails the first test.
    const auto total = in.getTotalLength();

    if (total < prefixSize)
        return false;

    juce::uint8 prefix[prefixSize];

    if (! DataHolderFiles::readExactly (in, prefix, sizeof (prefix)))
        return false;

    std::array<juce::MemoryBlock, 4> newParts;

    if (recoveryKind != fourPartKind)
    {
        if (! readPart (in, (juce::uint64) (total - prefixSize), newParts[0]))
            return false;
    }
    else
    {
        juce::uint32 firstSize = 0;

        if (total < fourPartMinimumSize || ! DataHolderFiles::readUInt32BigEndian (in, firstSize))
            return false;

        // Header, part 1, part 2 and the next length, counted in 64 bits.
        const auto requiredSize = (juce::int64) firstSize + secondPartSize + fourPartMinimumSize + 4;

        // The 10 stands for the prefix and N1, the 4 for N2: with N1 = 1000 the file needs 1000 +
        // 33554432 + 14 = 33555446 bytes. Testing this before readPart means no block is allocated
        // for an N1 larger than the file.
        if (total < requiredSize)
            return false;

        juce::uint32 thirdSize = 0;

        if (! readPart (in, firstSize, newParts[0]) || ! readPart (in, secondPartSize, newParts[1])
            || ! DataHolderFiles::readUInt32BigEndian (in, thirdSize))
            return false;

        // From here on the file is accepted; the last two parts only when whole.
        auto remaining = total - requiredSize;
        juce::uint32 fourthSize = 0;

        // Part 3 counts only if N3 follows it. With N2 = 100 and N3 = 50, 154 bytes after N2 give
        // both parts; 153 leave 49 for part 4, which stays empty while part 3 is kept; 103 cut
        // into N3, so both stay empty.
        if (remaining >= (juce::int64) thirdSize + 4
            && readPart (in, thirdSize, newParts[2])
            && DataHolderFiles::readUInt32BigEndian (in, fourthSize))
        {
            remaining -= (juce::int64) thirdSize + 4;

            if (remaining < (juce::int64) fourthSize || ! readPart (in, fourthSize, newParts[3]))
                newParts[3].reset();
        }
        else
        {
            // Part 3 may already have been filled when reading N3 fails, so it is emptied here.
            newParts[2].reset();
        }
    }

    typeCodeHigh = prefix[4];
    typeCodeLow = prefix[5];

    // All four are swapped, empty ones included, so no part of an earlier read survives beside the
    // new ones.
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i].swapWith (newParts[i]);

    return true;
}

//==============================================================================
bool XDravikRecoveryFirmware::XprepareNetworkRecoveryBuffer()
{
    const auto& third = parts[2];
    const auto& fourth = parts[3];
    const auto total = (juce::uint64) third.getSize() + fourth.getSize() + 16;

    // The length field holds total - 8 in 32 bits, so larger sums are refused here; total is at
    // least 16, so the subtraction cannot wrap.
    if (third.getSize() == 0 || fourth.getSize() == 0 || total - RackImageFrame::headerSize > 0xFFFFFFFFu)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDravikRecoveryFirmware::XprepareNetworkRecoveryBuffer: Invalid data buffer");
        return false;
    }

    juce::MemoryBlock buffer;

    try
    {
        buffer.setSize ((size_t) total, false);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    // With parts of 100 and 50 bytes, total is 166 and the length field 158; part 3 starts at byte
    // 12, its successor's length at 112 and part 4 at 116.
    auto* bytes = static_cast<juce::uint8*> (buffer.getData());
    writeUInt32BigEndian (bytes + 4, total - RackImageFrame::headerSize);
    writeUInt32BigEndian (bytes + 8, third.getSize());
    std::memcpy (bytes + 12, third.getData(), third.getSize());
    writeUInt32BigEndian (bytes + 12 + third.getSize(), fourth.getSize());
    std::memcpy (bytes + 16 + third.getSize(), fourth.getData(), fourth.getSize());
    // Comes last because the CRC covers everything from byte 4 on.
    RackImageFrame::writeCRC (bytes, (size_t) total);

    const auto imageFile = getWorkFile (networkImageName);
    const auto archiveFile = getWorkFile (networkArchiveName);
    imageFile.deleteFile();
    archiveFile.deleteFile();

    const bool imageWritten = DataHolderFiles::saveDataFolderFile (imageFile, [&buffer] (juce::OutputStream& out)
    {
        return out.write (buffer.getData(), buffer.getSize());
    });

    if (! imageWritten)
        return false;

    // Frees the image before zipping, so that it and the archive are not in memory together.
    buffer.reset();

    if (! XUtility::XzipFile (archiveFile.getFullPathName(), imageFile))
        return false;

    juce::MemoryBlock archive;

    if (DataHolderFiles::readWholeFile (archiveFile, (juce::int64) maxFileSize, archive) != XUtility::RegularFileRead::read
        || archive.getSize() == 0)
        return false;

    // Data changes only here, so a failure in any step above leaves the previous archive in place.
    data.swapWith (archive);
    return true;
}

//==============================================================================
juce::uint16 XgetFirmwareFileBootID (const juce::String& path)
{
    juce::MemoryBlock bytes;

    if (DataHolderFiles::readWholeFile (DataHolderFiles::fileFromPath (path), (juce::int64) XTavrinFirmware::maxFileSize, bytes)
            != XUtility::RegularFileRead::read
        || bytes.getSize() < (size_t) prefixSize)
        return 0;

    const auto* file = static_cast<const juce::uint8*> (bytes.getData());

    // The CRC starts at byte 4 and so vouches for the two ID bytes too. Bytes 0x12 and 0x34 give
    // 0x1234; two zero bytes give 0, the same answer as a failure.
    if (! RackImageFrame::hasMatchingCRC (file, bytes.getSize()))
        return 0;

    return (juce::uint16) ((file[4] << 8) | file[5]);
}
