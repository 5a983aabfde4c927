/*
 * Builds a block of fixed-size control records in memory, hashes it and writes it to a cache file
 * per device. The base class handles the buffer, hash and file, while the two derived classes
 * differ in the width of the count at the start of the block and in the tail of each record.
 * Adding a record reads the count, checks the room and the text lengths, fills the slot at that
 * index and raises the count last, so a refused record leaves the block unchanged.
 * XinitializeConfig must run before any of this, because it allocates the buffer.
 */
#include "model/XDSPTavrin3rdPartyControlConfig.h"

#include "foundation/XChecksums.h"
#include "foundation/XFixedFields.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "model/XDataHolderFiles.h"

#include <cstring>
#include <initializer_list>

namespace
{
    // Offsets inside one record. The name takes bytes 0 to 32 and three single bytes take 33 to
    // 35, so the words start at 36. Three words end at byte 47, which puts the rack's target path
    // at 48 to 111.
    constexpr int nameBytes = 33;
    constexpr int flagsOffset = 33;
    constexpr int secondByteOffset = 34;
    constexpr int thirdByteOffset = 35;
    constexpr int firstWordOffset = 36;
    constexpr int rackTargetPathOffset = 48;
    constexpr int rackTargetPathBytes = 64;

    void logLine (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** True when the text fits its record field whole; otherwise logged with
        the operation and the text. A controller addresses a parameter by its
        name, and the rack by its target path: cut, either names another. */
    bool fitsField (const juce::String& text, int width, const char* operation, const char* what)
    {
        if (XUtility::XfitsFixedBuffer (text, width))
            return true;

        logLine (juce::String (operation) + ": " + what + " \"" + XUtility::escapeForLog (text) + "\" is longer than its "
                 + juce::String (width) + " bytes. 3rd Party control config NOT written!");
        return false;
    }

    // The part every record kind shares: name, three bytes, three words.
    void writeCommonFields (juce::uint8* record, const juce::String& name, juce::uint8 flags,
                            juce::uint8 secondByte, juce::uint8 thirdByte,
                            std::initializer_list<juce::uint32> words)
    {
        // Nothing is checked here: callers must have passed the name through fitsField first.
        XUtility::XcopyStringToFixedBuffer (record, nameBytes, name);
        record[flagsOffset] = flags;
        record[secondByteOffset] = secondByte;
        record[thirdByteOffset] = thirdByte;

        auto* word = record + firstWordOffset;

        // Words are written back to back, high byte first, and the length of the list alone
        // decides how far the record is filled. Three words end at byte 47, seven at byte 63, so a
        // longer list needs a larger record.
        for (auto value : words)
        {
            XUtility::XwriteUInt32BigEndian (value, word);
            word += 4;
        }
    }
}

// Only the sizes are stored here. The derived constructors call XinitializeConfig themselves,
// because it needs their setConfigCount, which cannot be reached while the base is still being
// constructed.
XDSPTavrin3rdPartyControlConfig::XDSPTavrin3rdPartyControlConfig (int maxRecords, int bufferBytes)
    : maxRecordCount (maxRecords), bufferSize (bufferBytes)
{
}

XDSPTavrin3rdPartyControlConfig::~XDSPTavrin3rdPartyControlConfig() = default;

void XDSPTavrin3rdPartyControlConfig::XinitializeConfig()
{
    // Initialising also forgets the device, so the ID has to be set afterwards, before
    // XwriteToCacheFile, which refuses 0.
    deviceID = 0;
    buffer.malloc ((size_t) bufferSize);
    std::memset (buffer.get(), 0xFF, (size_t) bufferSize);
    // This has to follow the fill: a count left at 0xFF would read as 255 in the one-byte form or
    // 65535 in the two-byte form instead of 0.
    setConfigCount (0);
}

juce::String XDSPTavrin3rdPartyControlConfig::XgenerateHash() const
{
    // The hash covers the whole block, with the count and the 0xFF filler of unused slots, but not
    // the device ID. Equal blocks for two devices therefore hash alike.
    return XUtility::XgetMD5HexString (buffer.get(), buffer != nullptr ? (size_t) bufferSize : 0);
}

bool XDSPTavrin3rdPartyControlConfig::XwriteToCacheFile() const
{
    if (deviceID == 0)
    {
        logLine ("XDSPTavrin3rdPartyControlConfig->XwriteToCacheFile: Cannot read, device ID 0");
        return false;
    }

    const auto file = DataHolderFiles::getCacheFile (deviceID, "_3rdParty.dat");
    // The full block is passed whatever the count is, so unused slots go into the file as well.
    const auto outcome = DataHolderFiles::writeCacheFile (file, buffer.get(), buffer != nullptr ? (size_t) bufferSize : 0);

    // The two failures are told apart only for the log; the caller gets false for both.
    if (outcome == DataHolderFiles::WriteOutcome::oldFileInTheWay)
    {
        logLine ("XDSPTavrin3rdPartyControlConfig->XwriteToCacheFile: error removing old 3rd Party Config File:"
                 + file.getFullPathName());
        return false;
    }

    if (outcome == DataHolderFiles::WriteOutcome::writeFailed)
    {
        logLine ("XDSPTavrin3rdPartyControlConfig->XwriteToCacheFile: error writing 3rd Party Config File:"
                 + file.getFullPathName());
        return false;
    }

    return true;
}

//==============================================================================
XDSPDravik3rdPartyControlConfig::XDSPDravik3rdPartyControlConfig()
    : XDSPTavrin3rdPartyControlConfig (maxRecords, blockSize)
{
    XinitializeConfig();
}

XDSPDravik3rdPartyControlConfig::~XDSPDravik3rdPartyControlConfig() = default;

int XDSPDravik3rdPartyControlConfig::XgetConfigCount() const
{
    const auto* block = getBuffer();
    // The high byte comes first, matching setConfigCount: bytes 0x01 and 0x2C give 256 + 44 = 300.
    return (block[0] << 8) | block[1];
}

void XDSPDravik3rdPartyControlConfig::setConfigCount (int count)
{
    DataHolderFiles::setUInt16BigEndian (getWritableBuffer(), (juce::uint32) count);
}

bool XDSPDravik3rdPartyControlConfig::XwriteDravikNextConfigValue (const juce::String& name, juce::uint8 flags,
                                                                    juce::uint8 secondByte, juce::uint8 thirdByte,
                                                                    juce::uint32 word1, juce::uint32 word2,
                                                                    juce::uint32 word3, const juce::String& targetPath)
{
    // The stored count doubles as the index of the next free slot; no separate write position is
    // kept.
    const auto count = XgetConfigCount();

    if (count >= maxRecords)
    {
        logLine ("XDSPDravik3rdPartyControlConfig->XwriteDravikNextConfigValue: reached max number of 3rd Party control config :"
                 + juce::String (maxRecords));
        return false;
    }

    constexpr auto operation = "XDSPDravik3rdPartyControlConfig->XwriteDravikNextConfigValue";

    // Both texts are checked before the slot is touched, so a path that is too long leaves no
    // half-written record. When the name fails, the path is not examined and only the name is
    // logged.
    if (! fitsField (name, nameBytes, operation, "Name") || ! fitsField (targetPath, rackTargetPathBytes, operation, "Target path"))
        return false;

    // Two count bytes come before the records, so slot 0 starts at byte 2 and slot 1 at 2 +
    // recordSize.
    auto* record = getWritableBuffer() + 2 + recordSize * count;
    writeCommonFields (record, name, flags, secondByte, thirdByte, { word1, word2, word3 });
    XUtility::XcopyStringToFixedBuffer (record + rackTargetPathOffset, rackTargetPathBytes, targetPath);
    setConfigCount (count + 1);
    return true;
}

//==============================================================================
XDSPHalvoran3rdPartyControlConfig::XDSPHalvoran3rdPartyControlConfig()
    : XDSPTavrin3rdPartyControlConfig (maxRecords, blockSize)
{
    XinitializeConfig();
}

XDSPHalvoran3rdPartyControlConfig::~XDSPHalvoran3rdPartyControlConfig() = default;

int XDSPHalvoran3rdPartyControlConfig::XgetConfigCount() const
{
    return getBuffer()[0];
}

void XDSPHalvoran3rdPartyControlConfig::setConfigCount (int count)
{
    // The count has a single byte, so 256 would be stored as 0; maxRecords must therefore not
    // exceed 255.
    getWritableBuffer()[0] = (juce::uint8) count;
}

bool XDSPHalvoran3rdPartyControlConfig::XwriteHalvoranNextConfigValue (const juce::String& name, juce::uint8 flags,
                                                                        juce::uint8 secondByte, juce::uint8 thirdByte,
                                                                        juce::uint32 word1, juce::uint32 word2,
                                                                        juce::uint32 word3, juce::uint32 componentID,
                                                                        juce::uint32 channel, juce::uint32 auxNumber,
                                                                        juce::uint32 parameterNumber)
{
    const auto count = XgetConfigCount();

    if (count >= maxRecords)
    {
        logLine ("XDSPHalvoran3rdPartyControlConfig->XwriteHalvoranNextConfigValue: reached max number of 3rd Party control config :"
                 + juce::String (maxRecords));
        return false;
    }

    if (! fitsField (name, nameBytes, "XDSPHalvoran3rdPartyControlConfig->XwriteHalvoranNextConfigValue", "Name"))
        return false;

    // One count byte comes first, so slot 0 starts at byte 1 and its first word at byte 37. The
    // words are not aligned to four bytes in the block.
    auto* record = getWritableBuffer() + 1 + recordSize * count;
    // Four further words stand where the rack record has its target path: the component ID at byte
    // 48, then the channel at 52, the aux number at 56 and the parameter number at 60. The order
    // of this list is the record layout.
    writeCommonFields (record, name, flags, secondByte, thirdByte,
                       { word1, word2, word3, componentID, channel, auxNumber, parameterNumber });
    setConfigCount (count + 1);
    return true;
}
