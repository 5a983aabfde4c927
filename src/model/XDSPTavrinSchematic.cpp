/*
 * Holds one device's schematic as a plain byte block and moves it between memory and the device's
 * cache file. The bytes arrive through XallocateDataBuffer, whose block the caller fills, or
 * through XloadFromCacheFile. Neither touches the stored hash, so XgenerateHash has to follow
 * before XgetHash matches the new bytes. Both cache methods derive the file from the device ID, so
 * XsetHeader must have set one other than 0 first.
 */
#include "model/XDSPTavrinSchematic.h"

#include "foundation/XChecksums.h"
#include "foundation/XLog.h"
#include "model/XDataHolderFiles.h"


namespace
{
    void logLine (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XDSPTavrinSchematic::XDSPTavrinSchematic() = default;
XDSPTavrinSchematic::~XDSPTavrinSchematic() = default;

void XDSPTavrinSchematic::XsetHeader (juce::uint64 newDeviceID, const juce::String& newName, juce::uint16 newValue)
{
    deviceID = newDeviceID;
    name = newName;
    value = newValue;
}

void XDSPTavrinSchematic::XsetDeviceList (const juce::Array<juce::uint64>& list)
{
    deviceList = list;
}

juce::uint8* XDSPTavrinSchematic::XallocateDataBuffer (size_t size)
{
    // Dropping to size 0 first makes all bytes of the next setSize new, and setSize clears new
    // bytes only. Going straight from 10 to 16 bytes would keep the first 10 of the old text. The
    // pointer answered below holds only until data is resized or replaced.
    data.setSize (0);
    data.setSize (size, true);
    return static_cast<juce::uint8*> (data.getData());
}

juce::String XDSPTavrinSchematic::XgenerateHash()
{
    // Only the text is hashed; changing the name, value or device list leaves the hash the same.
    schematicHash = XUtility::XgetMD5HexString (data.getData(), data.getSize());
    return schematicHash;
}

bool XDSPTavrinSchematic::XwriteToCacheFile() const
{
    if (deviceID == 0)
    {
        logLine ("XDSPTavrinSchematic->XwriteToCacheFile: Cannot read, device ID 0");
        return false;
    }

    const auto file = DataHolderFiles::getCacheFile (deviceID, "_Schematic.xml");
    const auto outcome = DataHolderFiles::writeCacheFile (file, data.getData(), data.getSize());

    if (outcome == DataHolderFiles::WriteOutcome::written)
        return true;

    logLine (outcome == DataHolderFiles::WriteOutcome::oldFileInTheWay
                 ? "XDSPTavrinSchematic->XwriteToCacheFile: error removing old schematic File:" + file.getFullPathName()
                 : "XDSPTavrinSchematic->XwriteToCacheFile: error writing schematic File:" + file.getFullPathName());
    return false;
}

bool XDSPTavrinSchematic::XloadFromCacheFile()
{
    if (deviceID == 0)
    {
        logLine ("XDSPTavrinSchematic->XloadFromCacheFile: Cannot load, device ID 0");
        return false;
    }

    const auto file = DataHolderFiles::getCacheFile (deviceID, "_Schematic.xml");

    switch (const auto result = DataHolderFiles::readCacheFile (file, (juce::int64) maximumDataSize, data))
    {
        case XUtility::RegularFileRead::read:
            return true;

        case XUtility::RegularFileRead::missing:
            logLine ("XDSPTavrinSchematic->XloadFromCacheFile: File Not Found" + file.getFullPathName());
            return false;

        case XUtility::RegularFileRead::notARegularFile:
        case XUtility::RegularFileRead::tooLarge:
        case XUtility::RegularFileRead::unreadable:
        case XUtility::RegularFileRead::outsideFolder:
            // There is no default case, so a compiler that checks enum switches can point out a
            // result added later. Until it is handled here, such a result would answer false
            // without a log line.
            logLine ("XDSPTavrinSchematic->XloadFromCacheFile: "
                     + DataHolderFiles::describeUnreadFile (file, result, (juce::int64) maximumDataSize));
            break;
    }

    return false;
}
