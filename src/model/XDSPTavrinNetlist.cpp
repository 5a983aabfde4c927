/*
 * Builds the big-endian image of a device's compiled schematic in one buffer, and turns a stored
 * image back into lookup data. When building, the header setters and word appends pass through one
 * check that the core has an area in the buffer, while ID entries go to arrays whose place a
 * derived class sets. When loading, the path runs the other way: the bytes are copied in first,
 * then module counts and the ID table are derived from them. Buffer, array places and module limit
 * must be set before IDs are added, and trailers belong after the last record and before the hash,
 * which covers them.
 */
#include "model/XDSPTavrinNetlist.h"

#include "foundation/XChecksums.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDataHolderFiles.h"
#include "model/XNetlistDebugText.h"

#include <cstring>
#include <utility>

namespace
{
    constexpr const char* className = "XDSPTavrinNetlist";
    constexpr const char* cacheFileSuffix = "_Netlist.dat";
    constexpr juce::uint32 trailerBytes = 4;
    constexpr int rebuildExtraEntries = 3;

    // Header record offsets.
    constexpr int numModulesOffset = 0;
    constexpr int numAudioIOBuffersOffset = 2;
    constexpr int numIOPinsOffset = 4;
    constexpr int numIIROffset = 6;
    constexpr int numEQOffset = 8;
    constexpr int numBandsOffset = 10;
    constexpr int numInterCoreAudioBuffersOffset = 14;
    // This count takes four bytes, 16 to 19, unlike the 16-bit counts around it.
    constexpr int numFIROffset = 16;
    constexpr int numLogicIOBuffersOffset = 20;
    // A single byte, and the last one of the 24-byte header record.
    constexpr int samplingRateOffset = 23;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Works byte by byte, so neither the host's byte order nor an odd address matters: 0x1234 is
    // stored as 0x12, 0x34.
    void writeBigEndian16 (juce::uint8* at, juce::uint16 value) noexcept
    {
        at[0] = (juce::uint8) (value >> 8);
        at[1] = (juce::uint8) value;
    }

    juce::uint16 readBigEndian16 (const juce::uint8* at) noexcept
    {
        return juce::ByteOrder::bigEndianShort (at);
    }

    juce::File applicationDataFile (const juce::String& fileName)
    {
        const auto& folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

        // juce::File expects an absolute path, so an unset or relative folder gives a default
        // File, which callers treat as having no place to write.
        if (! juce::File::isAbsolutePath (folder))
            return {};

        return juce::File (folder + "/" + fileName);
    }

    // The path as the log lines show it, even when no file can be made of it.
    juce::String applicationDataPathText (const juce::String& fileName)
    {
        return XSystemSettings::XgetSystemSettings().applicationDataFolder + "/" + fileName;
    }
}

//==============================================================================
XDSPTavrinNetlist::XDSPTavrinNetlist (juce::uint32 areaBytes)
    : areaSize (areaBytes)
{
}

XDSPTavrinNetlist::~XDSPTavrinNetlist() = default;

//==============================================================================
void XDSPTavrinNetlist::XinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 numCores)
{
    // The core count has to be stored before the loop below, because hasCoreArea compares against
    // it. Write positions and ID counts are not touched here.
    deviceID = newDeviceID;
    coreCount = numCores;

    // Cleared without reaching the bytes, which a new buffer takes only at its first use.
    for (int core = 0; core < maxCores; ++core)
        if (hasCoreArea (core))
            buffer.clear (cores[(size_t) core].areaPosition, headerRecordBytes);
}

// False means that the existing buffer was kept with its contents, not that the allocation failed.
bool XDSPTavrinNetlist::allocateBuffer (juce::uint32 numCores, juce::uint32 totalBytes)
{
    const auto headerBytes = numCores * areaSize;

    // Both sizes must match: the same total with another core count would move the end of the core
    // areas.
    if (buffer.hasBytes() && headerBytes == headerAreaSize && totalBytes == bufferSize)
        return false;

    buffer.reset (totalBytes, 0xff);
    bufferSize = totalBytes;
    headerAreaSize = headerBytes;
    // Keeps the netlist size within the new buffer, since the cache write takes that many bytes
    // from its start.
    netlistSize = juce::jmin (netlistSize, bufferSize);

    // Positions are set for both possible cores whatever numCores is; hasCoreArea keeps the
    // surplus one from being used. With 4096-byte areas, core 1 starts at 4096 and its trailer at
    // 8188.
    for (juce::uint32 i = 0; i < (juce::uint32) maxCores; ++i)
    {
        cores[i].areaPosition = i * areaSize;
        cores[i].trailerPosition = cores[i].areaPosition + areaSize - trailerBytes;
    }

    return true;
}

void XDSPTavrinNetlist::placeIDArrays (juce::uint32 permPosition, juce::uint32 permEntries,
                                       juce::uint32 dynamicPosition, juce::uint32 dynamicEntries) noexcept
{
    permIDPosition = permPosition;
    permIDCapacity = permEntries;
    dynamicIDPosition = dynamicPosition;
    dynamicIDCapacity = dynamicEntries;
}

bool XDSPTavrinNetlist::hasCoreArea (int core) const noexcept
{
    // The core count and the allocated area size are set by separate calls and may differ, so both
    // are tested. With a count of 2 but only one 8192-byte area allocated, core 1 would end at
    // 16384 and is refused. The sign test comes before the cast, which would turn -1 into a huge
    // number.
    return buffer.hasBytes() && core >= 0 && core < maxCores && (juce::uint32) core < coreCount
        && cores[(size_t) core].areaPosition + areaSize <= headerAreaSize;
}

const juce::uint8* XDSPTavrinNetlist::getCoreArea (int core) const
{
    return hasCoreArea (core) ? buffer.getData() + cores[(size_t) core].areaPosition : nullptr;
}

juce::uint8* XDSPTavrinNetlist::getCoreArea (int core)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is valid because this object is not const here.
    return const_cast<juce::uint8*> (std::as_const (*this).getCoreArea (core));
}

juce::uint8* XDSPTavrinNetlist::getValidCoreArea (int core, const char* operation)
{
    auto* area = getCoreArea (core);

    if (area == nullptr)
        logError (juce::String (className) + "::" + operation + ": Invalid core number :" + juce::String (core));

    return area;
}

//==============================================================================
void XDSPTavrinNetlist::setHeaderField16 (int core, int offset, juce::uint16 value, const char* operation)
{
    // The offset is not checked: callers pass the header constants, which lie inside the 24-byte
    // record.
    if (auto* area = getValidCoreArea (core, operation))
        writeBigEndian16 (area + offset, value);
}

void XDSPTavrinNetlist::XsetHeaderNumOfModule (int core, juce::uint16 count)
{
    setHeaderField16 (core, numModulesOffset, count, "XsetHeaderNumOfModule");
}

void XDSPTavrinNetlist::XsetHeaderNumOfAudioIOBuffer (int core, juce::uint16 count)
{
    setHeaderField16 (core, numAudioIOBuffersOffset, count, "XsetHeaderNumOfAudioIOBuffer");
}

void XDSPTavrinNetlist::XsetHeaderNumOfIOPin (int core, juce::uint16 count)
{
    setHeaderField16 (core, numIOPinsOffset, count, "XsetHeaderNumOfIOPin");
}

// The device takes no IIR, EQ, band or FIR counts from the netlist: they stay 0.
void XDSPTavrinNetlist::XsetHeaderNumOfIIR (int core, juce::uint16)
{
    setHeaderField16 (core, numIIROffset, 0, "XsetHeaderNumOfIIR");
}

void XDSPTavrinNetlist::XsetHeaderNumOfEQ (int core, juce::uint16)
{
    setHeaderField16 (core, numEQOffset, 0, "XsetHeaderNumOfEQ");
}

void XDSPTavrinNetlist::XsetHeaderNumOfBand (int core, juce::uint16)
{
    setHeaderField16 (core, numBandsOffset, 0, "XsetHeaderNumOfBand");
}

void XDSPTavrinNetlist::XsetHeaderNumOfInterCoreAudioBuffer (int core, juce::uint16 count)
{
    setHeaderField16 (core, numInterCoreAudioBuffersOffset, count, "XsetHeaderNumOfInterCoreAudioBuffer");
}

void XDSPTavrinNetlist::XsetHeaderNumOfFIR (int core, juce::uint32)
{
    // The field is 32 bits wide, so the 16-bit setter would leave its lower half unwritten.
    if (auto* area = getValidCoreArea (core, "XsetHeaderNumOfFIR"))
        std::memset (area + numFIROffset, 0, 4);
}

void XDSPTavrinNetlist::XsetHeaderNumOfLogicIOBuffer (int core, juce::uint16 count)
{
    setHeaderField16 (core, numLogicIOBuffersOffset, count, "XsetHeaderNumOfLogicIOBuffer");
}

void XDSPTavrinNetlist::XsetHeaderSamplingRate (int core, int samplingRateCode)
{
    // Only the low byte survives the cast: a code of 300 would be stored as 44.
    if (auto* area = getValidCoreArea (core, "XsetHeaderSamplingRate"))
        area[samplingRateOffset] = (juce::uint8) samplingRateCode;
}

//==============================================================================
bool XDSPTavrinNetlist::XwriteBinaryDataArray (int core, juce::uint16 value)
{
    auto* area = getValidCoreArea (core, "XwriteBinaryDataArray");

    if (area == nullptr)
        return false;

    auto& c = cores[(size_t) core];
    // The first trailer byte is the limit. A 4096-byte area ends its records at 4092, which leaves
    // room for (4092 - 24) / 2 = 2034 words.
    const auto end = (juce::uint16) (areaSize - trailerBytes);

    // The sum is formed in 32 bits, so it cannot wrap before the comparison. In a 4096-byte area a
    // word at 4090 still fits, while one at 4092 would end at 4094 and is refused.
    if ((juce::uint32) c.writePosition + 2 > end)
    {
        // Full: the position stays at the trailer, so every later word is refused too.
        c.writePosition = end;
        return false;
    }

    writeBigEndian16 (area + c.writePosition, value);
    c.writePosition = (juce::uint16) (c.writePosition + 2);
    return true;
}

juce::uint16 XDSPTavrinNetlist::XgetNetlistPos (int core)
{
    // 0 cannot be mistaken for a real position, since writing starts at 24, behind the header
    // record.
    if (getValidCoreArea (core, "XgetNetlistPos") == nullptr)
        return 0;

    return cores[(size_t) core].writePosition;
}

void XDSPTavrinNetlist::XwriteCoreTrailers()
{
    for (int core = 0; core < maxCores; ++core)
    {
        // Uses the lookup that does not log, because a one-core netlist normally lacks the second
        // area.
        if (getCoreArea (core) == nullptr)
            continue;

        const auto& c = cores[(size_t) core];
        // The position counts from the start of the area and includes the header: after ten words
        // it is 24 + 20 = 44, stored as 00 2C and followed by 00 00.
        writeBigEndian16 (buffer.getData() + c.trailerPosition, c.writePosition);
        writeBigEndian16 (buffer.getData() + c.trailerPosition + 2, 0);
    }
}

//==============================================================================
bool XDSPTavrinNetlist::addIDEntry (juce::uint32 position, juce::uint32 capacity, juce::uint16& count, juce::uint16 value)
{
    // The module limit starts at 0, so every entry is refused until a derived class sets it and
    // places the arrays. The count is passed by reference, which lets both arrays share this code;
    // a refusal is not logged.
    const auto limit = juce::jmin (maxModulesPerCore * coreCount, capacity);

    if (! buffer.hasBytes() || count >= limit)
        return false;

    // Entries are two bytes each, so with a count of 3 the value goes 6 bytes behind the array's
    // start.
    writeBigEndian16 (buffer.getData() + position + 2u * count, value);
    ++count;
    return true;
}

bool XDSPTavrinNetlist::XaddPermID (juce::uint16 permanentID)
{
    return addIDEntry (permIDPosition, permIDCapacity, permIDCount, permanentID);
}

bool XDSPTavrinNetlist::XaddDynamicID (juce::uint16 dynamicID)
{
    return addIDEntry (dynamicIDPosition, dynamicIDCapacity, dynamicIDCount, dynamicID);
}

juce::uint16 XDSPTavrinNetlist::XgetNumberOfModules() const
{
    // Summed in 32 bits because two 16-bit counts from a loaded image can exceed 65535. These
    // counts change only in XsetNetlistSize, not when a header setter runs.
    juce::uint32 sum = 0;

    for (const auto& c : cores)
        sum += c.moduleCount;

    return (juce::uint16) juce::jmin (sum, maxModulesPerCore * coreCount);
}

juce::uint16 XDSPTavrinNetlist::getPermIDEntry (juce::uint32 k) const
{
    // Nothing is checked here: the caller must have a buffer and keep k below the capacity, as the
    // scan count ensures.
    return readBigEndian16 (buffer.getData() + permIDPosition + 2 * k);
}

juce::uint32 XDSPTavrinNetlist::getRebuildScanCount() const noexcept
{
    // A count of 0 keeps the rebuild loop from reading through a null buffer.
    if (! buffer.hasBytes())
        return 0;

    juce::uint32 sum = 0;

    for (const auto& c : cores)
        sum += c.moduleCount;

    // The scan reads three entries past the modules, but a loaded file may
    // claim any count: it stops at the end of the shorter array.
    const auto scanned = juce::jmin (maxModulesPerCore * coreCount, sum) + rebuildExtraEntries;
    // With module counts 40 and 25, a limit of 100 per core and two cores, this gives min(200, 65)
    // + 3 = 68 entries, or fewer if either array is shorter.
    return juce::jmin (scanned, permIDCapacity, dynamicIDCapacity);
}

void XDSPTavrinNetlist::XsetNetlistSize (juce::uint32 size)
{
    netlistSize = juce::jmin (size, bufferSize);

    for (int core = 0; core < maxCores; ++core)
    {
        const auto* area = getCoreArea (core);
        // A core without an area gets 0, so a count from an earlier image does not linger. This
        // loop must precede getRebuildScanCount, which sums these values.
        cores[(size_t) core].moduleCount = area != nullptr ? readBigEndian16 (area + numModulesOffset) : 0;
    }

    idTable.clear();
    const auto scanCount = getRebuildScanCount();

    // emplace keeps the first entry when a permanent ID occurs twice. Entries still at the 0xFF
    // fill read as 65535 and enter the table as 65535 to 65535.
    for (juce::uint32 k = 0; k < scanCount; ++k)
        idTable.emplace (getPermIDEntry (k), readBigEndian16 (buffer.getData() + dynamicIDPosition + 2 * k));
}

//==============================================================================
void XDSPTavrinNetlist::XgenerateHash()
{
    // The hash is a snapshot: later changes to the core areas do not show in it until this runs
    // again.
    netlistHash = XUtility::XgetMD5HexString (buffer.getData(), buffer.hasBytes() ? headerAreaSize : 0);
}

juce::File XDSPTavrinNetlist::getCacheFile() const
{
    if (deviceID == 0)
        return {};

    return applicationDataFile (juce::String (deviceID) + cacheFileSuffix);
}

bool XDSPTavrinNetlist::XwriteToCacheFile() const
{
    const juce::String origin = juce::String (className) + "->XwriteToCacheFile: ";

    if (deviceID == 0)
    {
        logError (origin + "Cannot read, device ID 0");
        return false;
    }

    const auto pathText = applicationDataPathText (juce::String (deviceID) + cacheFileSuffix);

    // The old cache stays until the new one is whole: the save replaces it in
    // one step (a link in its place is replaced, never followed).
    const auto outcome = DataHolderFiles::writeCacheFile (getCacheFile(), [this] (juce::OutputStream& stream)
    {
        // A netlist size of 0 counts as success without asking for the buffer's data, and leaves
        // an empty file.
        return netlistSize == 0 || stream.write (buffer.getData(), netlistSize);
    });

    switch (outcome)
    {
        case DataHolderFiles::WriteOutcome::written:
            return true;

        case DataHolderFiles::WriteOutcome::oldFileInTheWay:
            logError (origin + "error removing old netlist File:" + pathText);
            return false;

        case DataHolderFiles::WriteOutcome::writeFailed:
            break;
    }

    logError (origin + "error writing netlist File:" + pathText);
    return false;
}

bool XDSPTavrinNetlist::XloadFromCacheFile()
{
    const juce::String origin = juce::String (className) + "->XloadFromCacheFile: ";

    if (deviceID == 0)
    {
        logError (origin + "Cannot load, device ID 0");
        return false;
    }

    const auto pathText = applicationDataPathText (juce::String (deviceID) + cacheFileSuffix);
    const auto file = getCacheFile();
    const auto invalidFileLine = origin + "File data less than netlist size or larger than buffer. Invalid netlist file" + pathText;

    // The buffer's size bounds what is read: a longer file is never read at all.
    XallocateBuffer (coreCount);
    // The file goes into a separate block first, so the netlist buffer is not overwritten until
    // the size has passed the check in loadNetlistImage.
    juce::MemoryBlock image;

    switch (const auto result = DataHolderFiles::readCacheFile (file, bufferSize, image))
    {
        case XUtility::RegularFileRead::read:
            break;

        case XUtility::RegularFileRead::missing:
            logError (origin + "File Not Found" + pathText);
            return false;

        case XUtility::RegularFileRead::tooLarge:
            logError (invalidFileLine);
            return false;

        case XUtility::RegularFileRead::unreadable:
            logError (origin + "Cannot open netlist file" + pathText);
            return false;

        case XUtility::RegularFileRead::notARegularFile:
        case XUtility::RegularFileRead::outsideFolder:
            logError (origin + DataHolderFiles::describeUnreadFile (file, result, bufferSize));
            return false;
    }

    if (loadNetlistImage (image.getData(), image.getSize()).failed())
    {
        logError (invalidFileLine);
        return false;
    }

    return true;
}

juce::Result XDSPTavrinNetlist::loadNetlistImage (const void* data, size_t size)
{
    // The lower bound guarantees that every core area is fully replaced: two 4096-byte areas need
    // at least 8192 bytes. An image shorter than the buffer leaves the bytes behind it as they
    // were.
    if (! buffer.hasBytes() || size < headerAreaSize || size > bufferSize || (data == nullptr && size > 0))
        return juce::Result::fail ("Netlist image shorter than the core areas or longer than the buffer");

    if (size > 0)
        std::memcpy (buffer.getData(), data, size);

    // The cast loses nothing, because the size was checked against the 32-bit buffer size. The
    // rebuild must follow the copy, as it reads the new bytes; write positions and ID counts keep
    // their values.
    XsetNetlistSize ((juce::uint32) size);
    return juce::Result::ok();
}

//==============================================================================
void XDSPTavrinNetlist::writeDebugFile (const juce::String& fileName, const juce::MemoryBlock& text)
{
    const auto file = applicationDataFile (fileName);

    if (file == juce::File())
        return;

    // The previous dump goes first, so a failed write never leaves it looking current.
    if (file.exists())
        file.deleteFile();

    // The result is dropped on purpose: a debug dump that cannot be written must not disturb the
    // caller.
    DataHolderFiles::saveDataFolderFile (file, [&text] (juce::OutputStream& stream)
    {
        return text.isEmpty() || stream.write (text.getData(), text.getSize());
    });
}

void XDSPTavrinNetlist::XwriteNetlistDebugFile (int core) const
{
    // getValidCoreArea is not const, so this const method looks up the area and logs the invalid
    // core itself.
    const auto* area = getCoreArea (core);

    if (area == nullptr)
    {
        logError (juce::String (className) + "::XwriteNetlistDebugFile: Invalid core number :" + juce::String (core));
        return;
    }

    juce::MemoryOutputStream text;
    // The whole area is dumped, including header, unused fill and trailer, so an 8192-byte area
    // gives 2048 lines.
    NetlistDebugText::appendWordLines (text, area, areaSize);
    writeDebugFile ("DSP_debug_" + juce::String (core) + ".txt", text.getMemoryBlock());
}
