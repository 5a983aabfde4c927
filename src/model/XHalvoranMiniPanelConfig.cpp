/*
 * Holds a fixed byte image plus the count of bytes in use, and moves it to and from a cache file
 * named after the device ID. Sending, hashing and caching share getRoundedSize, so the three work
 * on the same stretch of bytes. The device ID must be set before a cache call, and XgenerateHash
 * has to run again after the image changes.
 */
#include "model/XHalvoranMiniPanelConfig.h"

#include "foundation/XChecksums.h"
#include "foundation/XLog.h"
#include "model/XDataHolderFiles.h"

#include <cstring>

namespace
{
    void logLine (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XHalvoranMiniPanelConfig::XHalvoranMiniPanelConfig()
{
    // The array member has no initialiser, so its bytes are indeterminate until this fill. 0xFF is
    // then also what pads the rounded tail behind the used bytes.
    image.fill (0xFF);
}

XHalvoranMiniPanelConfig::~XHalvoranMiniPanelConfig() = default;

juce::uint8* XHalvoranMiniPanelConfig::XgetImageBuffer (int& length) noexcept
{
    length = getRoundedSize();
    return image.data();
}

void XHalvoranMiniPanelConfig::XsetDataSize (int n)
{
    // Both ends are allowed: 0 and 15360 pass, -1 and 15361 are refused with position and size
    // left as they were.
    if (n < 0 || n > imageSize)
    {
        logLine ("XHalvoranMiniPanelConfig->XsetDataSize: Invalid data size:" + juce::String (n));
        return;
    }

    writePosition = n;
    usedSize = n;
}

void XHalvoranMiniPanelConfig::XclearImage() noexcept
{
    // The device ID and the stored hash are not reset here.
    writePosition = 0;
    usedSize = 0;
    image.fill (0xFF);
}

int XHalvoranMiniPanelConfig::getRoundedSize() const noexcept
{
    // Integer division after adding 1023 rounds up: 0 stays 0, 64 and 1024 give 1024, 1025 gives
    // 2048. The image is 15 granules long, so a valid used size cannot round past its end.
    return (usedSize + sizeGranule - 1) / sizeGranule * sizeGranule;
}

juce::String XHalvoranMiniPanelConfig::XgenerateHash()
{
    configHash = XUtility::XgetMD5HexString (image.data(), (size_t) getRoundedSize());
    return configHash;
}

bool XHalvoranMiniPanelConfig::XwriteToCacheFile() const
{
    if (deviceID == 0)
    {
        logLine ("XHalvoranMiniPanelConfig->XwriteToCacheFile: Cannot read, device ID 0");
        return false;
    }

    const auto file = DataHolderFiles::getCacheFile (deviceID, "_MiniPanel.dat");
    const auto outcome = DataHolderFiles::writeCacheFile (file, image.data(), (size_t) getRoundedSize());

    if (outcome == DataHolderFiles::WriteOutcome::written)
        return true;

    logLine (outcome == DataHolderFiles::WriteOutcome::oldFileInTheWay
                 ? "XHalvoranMiniPanelConfig->XwriteToCacheFile: error removing old mini panel File:" + file.getFullPathName()
                 : "XHalvoranMiniPanelConfig->XwriteToCacheFile: error writing mini panel File:" + file.getFullPathName());
    return false;
}

bool XHalvoranMiniPanelConfig::XloadFromCacheFile()
{
    if (deviceID == 0)
    {
        logLine ("XHalvoranMiniPanelConfig->XloadFromCacheFile: Cannot load, device ID 0");
        return false;
    }

    const auto file = DataHolderFiles::getCacheFile (deviceID, "_MiniPanel.dat");
    juce::MemoryBlock bytes;

    switch (const auto result = DataHolderFiles::readCacheFile (file, imageSize, bytes))
    {
        case XUtility::RegularFileRead::read:
            break;

        case XUtility::RegularFileRead::missing:
            logLine ("XHalvoranMiniPanelConfig->XloadFromCacheFile: File Not Found" + file.getFullPathName());
            return false;

        case XUtility::RegularFileRead::tooLarge:
            logLine ("XHalvoranMiniPanelConfig->XloadFromCacheFile: cache file size too large: " + file.getFullPathName());
            // The image bytes stay, but the rounded length is now 0. The other failures leave the
            // used size alone.
            usedSize = 0;
            return false;

        case XUtility::RegularFileRead::notARegularFile:
        case XUtility::RegularFileRead::unreadable:
        case XUtility::RegularFileRead::outsideFolder:
            logLine ("XHalvoranMiniPanelConfig->XloadFromCacheFile: " + DataHolderFiles::describeUnreadFile (file, result, imageSize));
            return false;
    }

    // An empty file skips the copy, since its block may have no data pointer; the used size then
    // becomes 0.
    if (bytes.getSize() > 0)
        std::memcpy (image.data(), bytes.getData(), bytes.getSize());

    usedSize = (int) bytes.getSize();
    return true;
}
