/*
 * Stores presets as byte records, with big-endian header fields in front and text segments from
 * byte 80 on, and moves them to and from a cache file. The base class holds the buffers and data
 * counts; this class fills in the header. XenablePreset writes a fresh header,
 * XwriteNextPresetValue appends segments, and XgenerateHash seals the result. The data length
 * exists twice, as the base's data count and as the header's size field: hashing and reading use
 * the first, the cache writer the second, so both must change together.
 */
#include "model/XDSPDravikPreset.h"

#include "foundation/XChecksums.h"
#include "foundation/XFixedFields.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "foundation/XSegmentBuffer.h"
#include "foundation/XUtf8Decoding.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDataHolderFiles.h"

#include <cstring>

namespace
{
    // The fields follow one another without gaps: 0 + 2, 2 + 4, 6 + 1, 7 + 32 and 39 + 32 = 71.
    // Bytes 71 to 79 fill the header up to headerSize. Moving a field changes the cache file's
    // format.
    constexpr int idOffset = 0;
    constexpr int sizeOffset = 2;
    constexpr int flagOffset = 6;
    constexpr int nameOffset = 7;
    constexpr int nameBytes = 32;
    constexpr int hashOffset = 39;
    constexpr int hashBytes = 32;
    // The last offset within the data, 1048575, one below maxDataSize.
    constexpr int highestDataPosition = 0xFFFFF;

    // The high byte comes first: 01 02 reads as 258. The result can reach 65535, so callers
    // compare it with a preset number before using it as an index.
    juce::uint32 getStoredID (const juce::uint8* record)
    {
        return (juce::uint32 (record[idOffset]) << 8) | record[idOffset + 1];
    }

    // Can return any 32-bit number, so callers check it against maxDataSize before casting it to
    // int.
    juce::uint32 getStoredSize (const juce::uint8* record)
    {
        return DataHolderFiles::getUInt32BigEndian (record + sizeOffset);
    }

    // Segment bytes may come from a device: text that is not UTF-8 keeps its
    // ASCII characters and shows '?' for the rest.
    juce::String decodeSegmentText (const juce::uint8* bytes, int length)
    {
        const auto* text = reinterpret_cast<const char*> (bytes);

        // The text is kept whole only if all of it is well formed. Otherwise every byte from 0x80
        // up becomes its own '?', even where part of the text was valid: 41 C3 28 gives "A?(".
        if (XUtility::isWellFormedUtf8 (text, (size_t) length))
            return juce::String::fromUTF8 (text, length);

        juce::String result;

        for (int i = 0; i < length; ++i)
            result += bytes[i] < 0x80 ? (juce::juce_wchar) bytes[i] : (juce::juce_wchar) '?';

        return result;
    }

    void logLine (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XDSPDravikPreset::XDSPDravikPreset() : XDSPTavrinPreset (recordBufferSize, maxDataSize, firstRecordBytes)
{
}

XDSPDravikPreset::~XDSPDravikPreset() = default;

//==============================================================================
void XDSPDravikPreset::XinitializePresets (juce::uint64 newDeviceID)
{
    // Count and buffer size are set before the base step, so it runs with this class's limits in
    // place.
    presetCount = maxPresetCount;
    bufferSize = recordBufferSize;
    XDSPTavrinPreset::XinitializePresets (newDeviceID);
}

bool XDSPDravikPreset::XenablePreset (juce::uint16 index, const juce::String& name, bool flag)
{
    if (! XDSPTavrinPreset::XenablePreset (index, name, flag))
        return false;

    // Used without a null test, so the base step may answer true only when the record has a
    // buffer.
    auto* record = getBuffer (index);
    DataHolderFiles::setUInt16BigEndian (record + idOffset, index);
    // This helper takes the value first and the destination second, the reverse of the call above.
    XUtility::XwriteUInt32BigEndian (0, record + sizeOffset);
    record[flagOffset] = flag ? 0xFF : 0;
    XUtility::XcopyStringToFixedBuffer (record + nameOffset, nameBytes, name);
    return true;
}

bool XDSPDravikPreset::XhasPreset (juce::uint16 index) const
{
    return XDSPTavrinPreset::XhasPreset (index) && getDataCount (index) > 0;
}

juce::String XDSPDravikPreset::XgenerateHash (juce::uint16 index)
{
    if (! checkIndex (index, "XDSPDravikPreset->XgenerateHash"))
        return {};

    auto* record = getBuffer (index);
    const auto count = getDataCount (index);

    if (record == nullptr || count <= 0)
    {
        // The hash kept by the base is cleared too, so it cannot outlast the data it described.
        setHash (index, {});
        return {};
    }

    // The hash field lies inside the hashed range, so it needs a fixed content; otherwise the
    // result would depend on the previous hash. Ten data bytes mean 90 hashed bytes. Name, flag
    // and size are covered as well, so a change to any of them needs another call.
    std::memset (record + hashOffset, 0xFF, hashBytes);
    const auto hash = XUtility::XgetMD5HexString (record, (size_t) (count + headerSize));
    // An MD5 digest is 16 bytes, written as 32 hex characters, which fills the field exactly with
    // no closing zero.
    std::memcpy (record + hashOffset, hash.toRawUTF8(), hashBytes);
    setHash (index, hash);
    return hash;
}

juce::String XDSPDravikPreset::XgetPresetName (juce::uint16 index) const
{
    if (! checkIndex (index, "XDSPDravikPreset->XgetPresetName"))
        return {};

    const auto* record = getBuffer (index);
    // A name that fills the field has no closing zero, so the width is passed along.
    return record != nullptr ? XUtility::XgetStringFromFixedBuffer (record + nameOffset, nameBytes) : juce::String();
}

bool XDSPDravikPreset::XwriteNextPresetValue (juce::uint16 index, const juce::String& targetPath, juce::int32 value)
{
    if (! checkIndex (index, "XDSPDravikPreset->XwriteNextPresetValue"))
        return false;

    if (getBuffer (index) == nullptr)
        return false;

    // Room for the segment: the path, ':', at most eleven digits and a sign, ';' and CR.
    auto position = getDataCount (index);
    // With 100 data bytes and a path of 20 bytes this is 80 + 100 + 20 + 16 = 216. Near the limit
    // it is capped at the full record size, and the room check below decides whether the segment
    // fits.
    const int needed = headerSize + position + (int) targetPath.getNumBytesAsUTF8() + 16;
    // Growing may move the record, so the pointer returned here is the one to use from now on.
    auto* record = ensureCapacity (index, juce::jmin (needed, bufferSize));

    if (record == nullptr)
        return false;

    // A record of 4096 bytes has room for 4016 data bytes; a full one for 1048576.
    const int room = juce::jmin (maxDataSize, getAllocatedSize (index) - headerSize);

    if (! XUtility::XaddNextIntegerSegmentToBuffer (record + headerSize, room, position, targetPath, value))
        return false;

    // Reached only after the segment was written, so a refused one leaves the data count and the
    // header's size field unchanged and equal.
    setDataCount (index, position);
    XUtility::XwriteUInt32BigEndian ((juce::uint32) position, record + sizeOffset);
    return true;
}

int XDSPDravikPreset::XgetFilledSize (juce::uint16 index) const
{
    if (! checkIndex (index, "XDSPDravikPreset->XgetFilledSize"))
        return 0;

    return getDataCount (index) + headerSize;
}

//==============================================================================
bool XDSPDravikPreset::XwriteToCacheFile()
{
    if (deviceID == 0)
    {
        logLine ("XDSPDravikPreset->XwriteToCacheFile: Cannot read, device ID 0");
        return false;
    }

    const auto file = getCacheFile();

    const auto outcome = DataHolderFiles::writeCacheFile (file, [this] (juce::OutputStream& out)
    {
        for (int i = 0; i < presetCount; ++i)
        {
            const auto* record = getBuffer ((juce::uint16) i);

            // A new buffer filled with 0xFF carries the ID 65535 and matches no index here, so a
            // record without a written header is left out.
            if (record == nullptr || getStoredID (record) != (juce::uint32) i)
                continue;

            // The header may come from a device: a size beyond the record would
            // read past the buffer, so such a record is left out.
            const auto size = getStoredSize (record);

            // The test against maxDataSize has to come before the addition, which could wrap round
            // in 32 bits: 4294967290 + 80 would give 74.
            if (size == 0 || size > (juce::uint32) maxDataSize
                || size + headerSize > (juce::uint32) getAllocatedSize ((juce::uint16) i))
                continue;

            // Records are written back to back with no separator; the size field is what leads the
            // reader to the next one.
            if (! out.write (record, (size_t) size + headerSize))
                return false;
        }

        return true;
    });

    if (outcome == DataHolderFiles::WriteOutcome::oldFileInTheWay)
    {
        logLine ("XDSPDravikPreset->XwriteToCacheFile: error removing old preset File:" + file.getFullPathName());
        return false;
    }

    if (outcome == DataHolderFiles::WriteOutcome::writeFailed)
    {
        logLine ("XDSPDravikPreset->XwriteToCacheFile: error writing preset File:" + file.getFullPathName());
        return false;
    }

    return true;
}

bool XDSPDravikPreset::XloadFromCacheFile()
{
    if (deviceID == 0)
    {
        logLine ("XDSPDravikPreset->XloadFromCacheFile: Cannot load, device ID 0");
        return false;
    }

    const auto in = readCacheFile ("XDSPDravikPreset->XloadFromCacheFile: ", maxCacheFileBytes);

    if (in == nullptr)
        return false;

    // Records read before a damaged one stay loaded, and the answer is still true.
    readCacheRecords (*in);
    return true;
}

void XDSPDravikPreset::readCacheRecords (juce::InputStream& in)
{
    juce::uint8 header[headerSize];

    // Presets that do not occur in the stream keep the records they have. A later record with the
    // same ID replaces an earlier one.
    while (DataHolderFiles::readExactly (in, header, headerSize))
    {
        const auto id = getStoredID (header);
        const auto size = getStoredSize (header);

        // A size no record can have means the file is not what it should be.
        if (size > (juce::uint32) maxDataSize)
        {
            logLine ("XDSPDravikPreset->XloadFromCacheFile: Invalid data segment size :" + juce::String (size) + " in "
                     + getCacheFile().getFullPathName());
            return;
        }

        if (id >= (juce::uint32) presetCount)
        {
            // The header has already been consumed, so only the data is skipped: 500 bytes for a
            // record of ID 250 and size 500.
            if (size > 0 && ! in.setPosition (in.getPosition() + size))
                return;

            continue;
        }

        const auto recordBytes = (int) size + headerSize;
        auto record = makeBuffer (recordBytes);

        if (record == nullptr)
            return;

        std::memcpy (record.get(), header, headerSize);

        // The data goes into a local buffer first, so a record cut short leaves the held preset
        // untouched.
        if (! DataHolderFiles::readExactly (in, record.get() + headerSize, size))
        {
            logLine ("Cannot read in full data segment of size :" + juce::String (size) + " in " + getCacheFile().getFullPathName());
            return;
        }

        // The order matters: XgenerateHash finds the record and its length through the index, so
        // both must be in place. It overwrites the hash field that came from the file.
        adoptBuffer ((juce::uint16) id, std::move (record), recordBytes);
        setDataCount ((juce::uint16) id, (int) size);
        XgenerateHash ((juce::uint16) id);
    }
}

//==============================================================================
bool XDSPDravikPreset::XobtainParamIDAndDateFromBuffer (juce::uint16 index, int& position,
                                                        XDSPTavrinParameterID& id, int& value)
{
    if (! checkIndex (index, "XDSPDravikPreset->XobtainParamIDAndDateFromBuffer"))
        return false;

    // position counts from the first data byte, not from the header. To walk a preset, start at 0
    // and pass the same variable back until the answer is false.
    if (position < 0 || position > highestDataPosition || position >= bufferSize)
    {
        logLine ("XDSPDravikPreset->XobtainParamIDAndDateFromBuffer: BufferIndex out of range. Max size of buffer:"
                 + juce::String (maxDataSize) + " pointer:" + juce::String (position));
        return false;
    }

    const auto* record = getBuffer (index);
    const auto count = getDataCount (index);

    if (record == nullptr || count < 1)
        return false;

    const juce::uint8* target = nullptr;
    const juce::uint8* valueText = nullptr;
    int targetLength = 0;
    int valueLength = 0;

    if (! XUtility::XgetNextStringSegmentFromBuffer (record + headerSize, count, position,
                                                     target, targetLength, valueText, valueLength))
        return false;

    // A segment without a value gives 0.
    value = valueText != nullptr ? XUtility::XreadLeadingInteger (decodeSegmentText (valueText, valueLength)) : 0;

    const auto path = decodeSegmentText (target, targetLength);
    id.XsetDeviceID (deviceID);

    if (! id.XsetFromTargetPath (path))
        logLine ("XDSPDravikPreset->XobtainParamIDAndDateFromBuffer: Cannot decode target : " + path);

    // The returned key is not needed here; the call refreshes the identifier's key, so it has to
    // follow the device ID and the path.
    id.XgetUniqueKey();
    return true;
}
