/*
 * Keeps a preset as one fixed binary record, so the buffer in memory is byte for byte what goes
 * into the cache file. XinitializePresets sets the number of presets and the record size,
 * XenablePreset marks a record present, and values are then appended with the data count as write
 * position. The hash covers the whole record, so XgenerateHash has to run again after a later
 * change. Saving and loading go purely by position: record i belongs to preset i.
 */
#include "model/XDSPHalvoranPreset.h"

#include "foundation/XChecksums.h"
#include "foundation/XFixedFields.h"
#include "foundation/XLog.h"
#include "model/XDataHolderFiles.h"

#include <cstring>

namespace
{
    // The entry flags end at 512 + 4094 = 4606 and the values at 4608 + 4 × 4094 = 20984, both
    // within the record. Cache files share this layout, so moving an offset makes files already
    // written read wrongly.
    constexpr int presenceOffset = 0;
    constexpr int nameOffset = 1;
    constexpr int nameBytes = 32;
    constexpr int hashOffset = 33;
    constexpr int hashBytes = 32;
    constexpr int flagOffset = 65;
    constexpr int entryFlagsOffset = 512;
    constexpr int entryValuesOffset = 4608;

    void logLine (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XDSPHalvoranPreset::XDSPHalvoranPreset() : XDSPTavrinPreset (recordSize, maxEntries)
{
}

XDSPHalvoranPreset::~XDSPHalvoranPreset() = default;

//==============================================================================
void XDSPHalvoranPreset::XinitializePresets (juce::uint64 newDeviceID)
{
    // Both fields are set ahead of the base call so that it runs with the compact count and record
    // size in force.
    presetCount = compactPresetCount;
    bufferSize = recordSize;
    XDSPTavrinPreset::XinitializePresets (newDeviceID);
}

bool XDSPHalvoranPreset::XenablePreset (juce::uint16 index, const juce::String& name, bool flag)
{
    // The record is touched only once the base has accepted the preset. The presence byte written
    // below is what turns XhasPreset true.
    if (! XDSPTavrinPreset::XenablePreset (index, name, flag))
        return false;

    auto* record = getBuffer (index);
    record[presenceOffset] = 0;
    XUtility::XcopyStringToFixedBuffer (record + nameOffset, nameBytes, name);
    record[flagOffset] = flag ? 0xFF : 0;
    return true;
}

bool XDSPHalvoranPreset::XhasPreset (juce::uint16 index) const
{
    return XDSPTavrinPreset::XhasPreset (index) && getBuffer (index)[presenceOffset] == 0;
}

juce::String XDSPHalvoranPreset::XgenerateHash (juce::uint16 index)
{
    if (! checkIndex (index, "XDSPHalvoranPreset->XgenerateHash"))
        return {};

    auto* record = getBuffer (index);

    if (record == nullptr)
    {
        setHash (index, {});
        return {};
    }

    // The hash field lies inside the bytes being hashed, so it needs a fixed content first;
    // otherwise the text left by an earlier call would change the result for the same data. A
    // check of the record has to fill these 32 bytes the same way.
    std::memset (record + hashOffset, 0xFF, hashBytes);
    const auto hash = XUtility::XgetMD5HexString (record, (size_t) recordSize);
    // Copies the 32 hex digits without a terminating zero, which would land on the flag byte at
    // 65.
    std::memcpy (record + hashOffset, hash.toRawUTF8(), hashBytes);
    setHash (index, hash);
    return hash;
}

juce::String XDSPHalvoranPreset::XgetPresetName (juce::uint16 index) const
{
    if (! checkIndex (index, "XDSPHalvoranPreset->XgetPresetName"))
        return {};

    const auto* record = getBuffer (index);

    if (record == nullptr || record[presenceOffset] == 0xFF)
        return {};

    return XUtility::XgetStringFromFixedBuffer (record + nameOffset, nameBytes);
}

bool XDSPHalvoranPreset::XwriteNextPresetValue (juce::uint16 index, juce::int32 value)
{
    if (! checkIndex (index, "XDSPHalvoranPreset->XwriteNextPresetValue"))
        return false;

    auto* record = getBuffer (index);
    const auto count = getDataCount (index);

    if (record == nullptr || count >= maxEntries)
        return false;

    // With a count of 2, the flag goes to byte 514 and the value to bytes 4616 to 4619.
    record[entryFlagsOffset + count] = 0;
    XUtility::XwriteUInt32BigEndian ((juce::uint32) value, record + entryValuesOffset + 4 * count);
    setDataCount (index, count + 1);
    return true;
}

bool XDSPHalvoranPreset::XwriteNextDisabledPresetValue (juce::uint16 index)
{
    if (! checkIndex (index, "XDSPHalvoranPreset->XwriteNextDisabledPresetValue"))
        return false;

    const auto count = getDataCount (index);

    if (getBuffer (index) == nullptr || count >= maxEntries)
        return false;

    // Moves the position without writing, which keeps later values on their parameter index:
    // value, skip, value fills entries 0 and 2. Entry 1 reads as disabled because its flag byte is
    // still non-zero.
    setDataCount (index, count + 1);
    return true;
}

int XDSPHalvoranPreset::XgetFilledSize (juce::uint16) const
{
    return recordSize;
}

bool XDSPHalvoranPreset::XgetPresetDataValue (juce::uint16 index, int entry, int& value) const
{
    if (! checkIndex (index, "XDSPHalvoranPreset->XgetPresetDataValue"))
        return false;

    if (entry < 0 || entry >= maxEntries)
    {
        logLine ("XDSPHalvoranPreset->XgetPresetDataValue: Invalid data index:" + juce::String (entry));
        return false;
    }

    // A missing preset or a disabled entry is an ordinary answer, so neither is logged here, and
    // value is left unassigned.
    if (! XhasPreset (index))
        return false;

    const auto* record = getBuffer (index);

    if (record[entryFlagsOffset + entry] != 0)
        return false;

    // The cast restores the sign: FF FF FF FE becomes -2.
    value = (int) DataHolderFiles::getUInt32BigEndian (record + entryValuesOffset + 4 * entry);
    return true;
}

//==============================================================================
bool XDSPHalvoranPreset::XwriteToCacheFile()
{
    if (deviceID == 0)
    {
        logLine ("XDSPHalvoranPreset->XwriteToCacheFile: Cannot read, device ID 0");
        return false;
    }

    const auto file = getCacheFile();

    const auto outcome = DataHolderFiles::writeCacheFile (file, [this] (juce::OutputStream& out)
    {
        for (int i = 0; i < presetCount; ++i)
        {
            const auto* record = getBuffer ((juce::uint16) i);
            // A missing preset still has to take up its 20992 bytes, or the records behind it
            // would shift; preset 2 starts at byte 41984. The 0xFF fill also puts a non-zero
            // presence byte there, so it loads as no preset.
            const bool written = record != nullptr ? out.write (record, (size_t) recordSize)
                                                   : out.writeRepeatedByte ((juce::uint8) 0xFF, (size_t) recordSize);
            if (! written)
                return false;
        }

        return true;
    });

    if (outcome == DataHolderFiles::WriteOutcome::oldFileInTheWay)
    {
        logLine ("XDSPHalvoranPreset->XwriteToCacheFile: error removing old preset File:" + file.getFullPathName());
        return false;
    }

    if (outcome == DataHolderFiles::WriteOutcome::writeFailed)
    {
        logLine ("XDSPHalvoranPreset->XwriteToCacheFile: error writing preset File:" + file.getFullPathName());
        return false;
    }

    return true;
}

bool XDSPHalvoranPreset::XloadFromCacheFile()
{
    if (deviceID == 0)
    {
        logLine ("XDSPHalvoranPreset->XloadFromCacheFile: Cannot load, device ID 0");
        return false;
    }

    const auto in = readCacheFile ("XDSPHalvoranPreset->XloadFromCacheFile: ", maxCacheFileBytes);

    if (in == nullptr)
        return false;

    readCacheRecords (*in);
    return true;
}

void XDSPHalvoranPreset::readCacheRecords (juce::InputStream& in)
{
    juce::HeapBlock<juce::uint8> spare;
    bool cutShort = false;

    for (int i = 0; i < presetCount; ++i)
    {
        const auto index = (juce::uint16) i;
        // The old buffer is taken away before the record is judged, so a preset that is absent
        // from the file ends up without a buffer and not with its former data.
        auto block = detachBuffer (index);

        // Memory comes from the preset itself, then from one left over by an earlier preset, and
        // only then from a new allocation. Old bytes in it do no harm, since a block is adopted
        // only after a full read.
        if (block == nullptr)
            block = std::move (spare);

        if (block == nullptr)
            block = makeBuffer();

        if (block == nullptr)
            return;

        // A record read only in part would mix old and new bytes: it is no preset.
        if (! cutShort && ! DataHolderFiles::readExactly (in, block.get(), (juce::uint64) recordSize))
        {
            // Ends reading but not the loop, which goes on detaching buffers. A file of 52480
            // bytes holds two and a half records: presets 0 and 1 can load, preset 2 logs the
            // line, and 3 to 69 lose their buffers without another one.
            cutShort = true;
            logLine ("XDSPHalvoranPreset->XloadFromCacheFile: Cannot read in full preset of size :" + juce::String (recordSize)
                     + " in " + getCacheFile().getFullPathName());
        }

        if (! cutShort && block[presenceOffset] == 0)
            adoptBuffer (index, std::move (block), recordSize);
        else
            spare = std::move (block);
    }
}
