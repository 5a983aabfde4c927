/*
 * Keeps a fixed number of preset slots, each with a byte buffer, its allocated size, a data count
 * and a hash. Buffers are created on first use, filled with 0xFF, and grow by doubling up to a set
 * limit. A writer obtains the whole buffer, fills it and then reports the count through
 * XupdatePresetDataSize; readers get the same memory with its filled size. Public calls check the
 * slot index before the buffer helpers index the arrays with it. The device ID given to
 * XinitializePresets also selects the cache file.
 */
#include "model/XDSPTavrinPreset.h"

#include "foundation/XLog.h"
#include "model/XDataHolderFiles.h"

#include <cstring>

// Allocates nothing yet. bufferBytes limits a slot's memory and capacity limits the count that
// XupdatePresetDataSize accepts; a firstBytes of 0 or less makes the first allocation full size.
XDSPTavrinPreset::XDSPTavrinPreset (int bufferBytes, int capacity, int firstBytes)
    : bufferSize (bufferBytes), dataCapacity (capacity), firstAllocation (firstBytes)
{
}

XDSPTavrinPreset::~XDSPTavrinPreset() = default;

//==============================================================================
std::unique_ptr<juce::InputStream> XDSPTavrinPreset::readCacheFile (const juce::String& origin, juce::int64 maxBytes) const
{
    const auto file = getCacheFile();
    juce::MemoryBlock content;

    // Every outcome but a successful read ends in an empty pointer, so callers must test the
    // result before reading.
    switch (const auto result = DataHolderFiles::readCacheFile (file, maxBytes, content))
    {
        case XUtility::RegularFileRead::read:
            // The bytes are moved into the stream, which then owns them and outlives the local
            // block.
            return std::make_unique<juce::MemoryInputStream> (std::move (content));

        case XUtility::RegularFileRead::missing:
            XUtility::XlogMessageString (XUtility::XlogError, origin + "File Not Found" + file.getFullPathName());
            break;

        case XUtility::RegularFileRead::notARegularFile:
        case XUtility::RegularFileRead::tooLarge:
        case XUtility::RegularFileRead::unreadable:
        case XUtility::RegularFileRead::outsideFolder:
            XUtility::XlogMessageString (XUtility::XlogError,
                                         origin + DataHolderFiles::describeUnreadFile (file, result, maxBytes));
            break;
    }

    return {};
}

juce::File XDSPTavrinPreset::getCacheFile() const
{
    // Depends on the current device ID, so XinitializePresets has to run before the cache file of
    // a device is looked up.
    return DataHolderFiles::getCacheFile (deviceID, "_Preset.dat");
}

void XDSPTavrinPreset::XinitializePresets (juce::uint64 newDeviceID)
{
    deviceID = newDeviceID;

    for (int i = 0; i < presetCount; ++i)
    {
        hashes[(size_t) i].clear();
        dataCounts[(size_t) i] = 0;

        // Existing buffers are kept and wiped, not freed. The fill uses the slot's own allocated
        // size, because a buffer that has not grown is shorter than bufferSize.
        if (buffers[(size_t) i] != nullptr)
            std::memset (buffers[(size_t) i].get(), 0xFF, (size_t) allocatedSizes[(size_t) i]);
    }
}

bool XDSPTavrinPreset::XenablePreset (juce::uint16 index, const juce::String&, bool)
{
    if (! checkIndex (index, "XDSPTavrinPreset->XenablePreset"))
        return false;

    if (ensureBuffer (index) == nullptr)
        return false;

    // Only the hash and count are reset. A buffer that already existed keeps its old bytes, while
    // a new one holds 0xFF.
    hashes[index].clear();
    dataCounts[index] = 0;
    return true;
}

bool XDSPTavrinPreset::XhasPreset (juce::uint16 index) const
{
    // Tests for memory, not data: an enabled slot counts as present even while its data count is
    // 0.
    return checkIndex (index, "XDSPTavrinPreset->XhasPreset") && buffers[index] != nullptr;
}

// Single values are not accepted here: this call and the two after it log an error, change nothing
// and return false. Data goes in through XgetEntirePresetBuffer instead.
bool XDSPTavrinPreset::XwriteNextPresetValue (juce::uint16, const juce::String&, juce::int32)
{
    XUtility::XlogMessage (XUtility::XlogError, "XDSPTavrinPreset::XwriteNextPresetValue: Program error, should not be called");
    return false;
}

bool XDSPTavrinPreset::XwriteNextPresetValue (juce::uint16, juce::int32)
{
    XUtility::XlogMessage (XUtility::XlogError, "XDSPTavrinPreset::XwriteNextPresetValue: Program error, should not be called");
    return false;
}

bool XDSPTavrinPreset::XwriteNextDisabledPresetValue (juce::uint16)
{
    XUtility::XlogMessage (XUtility::XlogError, "XDSPTavrinPreset::XwriteNextDisabledPresetValue: Program error, should not be called");
    return false;
}

//==============================================================================
juce::uint8* XDSPTavrinPreset::XgetEntirePresetBuffer (juce::uint16 index, int& size)
{
    size = 0;

    if (! checkIndex (index, "XDSPTavrinPreset->XgetEntirePresetBuffer"))
        return nullptr;

    // Grows the slot to full size, which may move it, so pointers obtained earlier for this slot
    // must not be used afterwards.
    auto* buffer = ensureCapacity (index, bufferSize);

    if (buffer != nullptr)
        size = bufferSize;

    return buffer;
}

const juce::uint8* XDSPTavrinPreset::XgetFilledPresetBuffer (juce::uint16 index, int& filledSize)
{
    filledSize = 0;

    if (! checkIndex (index, "XDSPTavrinPreset->XgetFilledPresetBuffer"))
        return nullptr;

    // Unlike XgetEntirePresetBuffer, reading does not create a buffer; an empty slot gives null
    // and a filled size of 0.
    if (buffers[index] == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDSPTavrinPreset->XgetFilledPresetBuffer: Null buffer detected");
        return nullptr;
    }

    filledSize = XgetFilledSize (index);
    return buffers[index].get();
}

void XDSPTavrinPreset::XupdatePresetDataSize (juce::uint16 index, int count)
{
    if (! checkIndex (index, "XDSPTavrinPreset->XupdatePresetDataSize"))
        return;

    // The range is tested first, so a bad count allocates nothing. A failed allocation ends in the
    // same message, and in both cases the previous count stays.
    if (count < 0 || count > dataCapacity || ensureCapacity (index, bufferSize) == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XDSPTavrinPreset->XupdatePresetDataSize: Invalid data size:" + juce::String (count));
        return;
    }

    dataCounts[index] = count;
}

juce::String XDSPTavrinPreset::XgetHash (juce::uint16 index) const
{
    if (! checkIndex (index, "XDSPTavrinPreset->XgetHash"))
        return {};

    return hashes[index];
}

void XDSPTavrinPreset::XgenerateAllHashes()
{
    // Slots without a buffer are visited too, so XgenerateHash is called for empty presets as
    // well.
    for (int i = 0; i < presetCount; ++i)
        XgenerateHash ((juce::uint16) i);
}

void XDSPTavrinPreset::XclearPreset (juce::uint16 index)
{
    if (! checkIndex (index, "XDSPTavrinPreset->XclearPreset"))
        return;

    // Releases the memory, unlike XenablePreset and XinitializePresets, so pointers handed out for
    // this slot become invalid and XhasPreset turns false.
    buffers[index].free();
    allocatedSizes[index] = 0;
    hashes[index].clear();
    dataCounts[index] = 0;
}

void XDSPTavrinPreset::XclearAllPresets()
{
    for (int i = 0; i < presetCount; ++i)
        XclearPreset ((juce::uint16) i);
}

int XDSPTavrinPreset::getDataCount (juce::uint16 index) const noexcept
{
    // An index out of range gives 0 without the log entry that checkIndex would write.
    return index < presetCount ? dataCounts[index] : 0;
}

int XDSPTavrinPreset::getAllocatedSize (juce::uint16 index) const noexcept
{
    return index < presetCount ? allocatedSizes[index] : 0;
}

//==============================================================================
bool XDSPTavrinPreset::checkIndex (juce::uint16 index, const char* origin) const
{
    if (index < presetCount)
        return true;

    XUtility::XlogMessageString (XUtility::XlogError,
                                 juce::String (origin) + ": Invalid preset ID:" + juce::String (index));
    return false;
}

juce::uint8* XDSPTavrinPreset::ensureBuffer (juce::uint16 index)
{
    if (buffers[index] == nullptr)
    {
        // A first size of 1024 with a bufferSize of 512 allocates 512. The index must already have
        // been checked by the caller.
        const int bytes = firstAllocation > 0 ? juce::jmin (firstAllocation, bufferSize) : bufferSize;
        buffers[index] = makeBuffer (bytes);
        allocatedSizes[index] = buffers[index] != nullptr ? bytes : 0;
        dataCounts[index] = 0;
    }

    return buffers[index].get();
}

// Callers keep bytes within bufferSize, since growth is capped there and a larger request would
// still return only bufferSize bytes.
juce::uint8* XDSPTavrinPreset::ensureCapacity (juce::uint16 index, int bytes)
{
    if (ensureBuffer (index) == nullptr)
        return nullptr;

    const int held = allocatedSizes[index];

    if (bytes <= held)
        return buffers[index].get();

    // Doubling keeps the number of moves small while a record fills.
    const int grown = juce::jmin (bufferSize, juce::jmax (bytes, held * 2));
    // With 256 bytes held and a bufferSize of 1000, a request for 300 grows to 512, and a later
    // one for 600 grows to 1000. The old buffer stays in place until the new one exists, so a
    // failed allocation loses no data.
    auto larger = makeBuffer (grown);

    if (larger == nullptr)
        return nullptr;

    // Copies just the held bytes; the added tail keeps the 0xFF fill from makeBuffer.
    std::memcpy (larger.get(), buffers[index].get(), (size_t) held);
    buffers[index] = std::move (larger);
    allocatedSizes[index] = grown;
    return buffers[index].get();
}

// Passes ownership to the caller and leaves the slot without a buffer, but keeps its data count
// and hash.
juce::HeapBlock<juce::uint8> XDSPTavrinPreset::detachBuffer (juce::uint16 index)
{
    allocatedSizes[index] = 0;
    return std::move (buffers[index]);
}

void XDSPTavrinPreset::adoptBuffer (juce::uint16 index, juce::HeapBlock<juce::uint8> buffer, int bytes)
{
    buffers[index] = std::move (buffer);
    // bytes must not exceed the real length of the buffer, because later fills and copies rely on
    // this size. A null buffer records 0.
    allocatedSizes[index] = buffers[index] != nullptr ? juce::jlimit (0, bufferSize, bytes) : 0;
}

juce::HeapBlock<juce::uint8> XDSPTavrinPreset::makeBuffer (int bytes) const
{
    // A negative size asks for a full buffer of bufferSize bytes.
    const auto size = (size_t) (bytes < 0 ? bufferSize : bytes);
    juce::HeapBlock<juce::uint8> buffer (size);

    if (buffer != nullptr)
        std::memset (buffer.get(), 0xFF, size);

    return buffer;
}
