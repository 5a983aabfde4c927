/*
 * Keeps two generated files as memory blocks that the caller fills through raw pointers. The path
 * is allocate, fill, then hash or cache; the hash is a snapshot and does not follow later edits of
 * the block. The cache write needs a device ID other than 0 but no hash.
 */
#include "model/XHalvoranPanelConfig.h"

#include "foundation/XChecksums.h"
#include "foundation/XLog.h"
#include "model/XDataHolderFiles.h"

namespace
{
    juce::uint8* replaceBlock (juce::MemoryBlock& block, size_t size)
    {
        // Growing a block with the zero flag clears just the added bytes. Emptying it first makes
        // all of them new, so nothing of an earlier file remains. A pointer handed out before for
        // the same block is invalid afterwards.
        block.setSize (0);
        block.setSize (size, true);
        return static_cast<juce::uint8*> (block.getData());
    }
}

XHalvoranPanelConfig::XHalvoranPanelConfig() = default;
XHalvoranPanelConfig::~XHalvoranPanelConfig() = default;

juce::uint8* XHalvoranPanelConfig::XallocateDeviceFileBuffer (size_t size)
{
    return replaceBlock (deviceFile, size);
}

juce::uint8* XHalvoranPanelConfig::XallocateProtocolFileBuffer (size_t size)
{
    return replaceBlock (protocolFile, size);
}

void XHalvoranPanelConfig::XfreeProtocolFileBuffer()
{
    protocolFile.reset();
}

juce::String XHalvoranPanelConfig::XgenerateHash()
{
    configHash = XUtility::XgetMD5HexString (deviceFile.getData(), deviceFile.getSize());
    return configHash;
}

bool XHalvoranPanelConfig::XwriteToCacheFile() const
{
    if (deviceID == 0)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranPanelConfig->XwriteToCacheFile: Cannot read, device ID 0");
        return false;
    }

    const auto file = DataHolderFiles::getCacheFile (deviceID, "_Panel.xml");
    const auto outcome = DataHolderFiles::writeCacheFile (file, deviceFile.getData(), deviceFile.getSize());

    if (outcome == DataHolderFiles::WriteOutcome::written)
        return true;

    XUtility::XlogMessageString (XUtility::XlogError,
                                 outcome == DataHolderFiles::WriteOutcome::oldFileInTheWay
                                     ? "XHalvoranPanelConfig->XwriteToCacheFile: error removing old panel File:" + file.getFullPathName()
                                     : "XHalvoranPanelConfig->XwriteToCacheFile: error writing panel File:" + file.getFullPathName());
    return false;
}
