#include "model/XDSPTavrinPreset.h"

#include "foundation/XLog.h"

#include <cstring>

XDSPTavrinPreset::XDSPTavrinPreset (int bufferBytes, int capacity)
    : bufferSize (bufferBytes), dataCapacity (capacity)
{
}

XDSPTavrinPreset::~XDSPTavrinPreset() = default;

//==============================================================================
void XDSPTavrinPreset::XinitializePresets (juce::uint64 newDeviceID)
{
    deviceID = newDeviceID;

    for (int i = 0; i < presetCount; ++i)
    {
        hashes[(size_t) i].clear();
        dataCounts[(size_t) i] = 0;

        if (buffers[(size_t) i] != nullptr)
            std::memset (buffers[(size_t) i].get(), 0xFF, (size_t) bufferSize);
    }
}

bool XDSPTavrinPreset::XenablePreset (juce::uint16 index, const juce::String&, bool)
{
    if (! checkIndex (index, "XDSPTavrinPreset->XenablePreset"))
        return false;

    if (ensureBuffer (index) == nullptr)
        return false;

    hashes[index].clear();
    dataCounts[index] = 0;
    return true;
}

bool XDSPTavrinPreset::XhasPreset (juce::uint16 index) const
{
    return checkIndex (index, "XDSPTavrinPreset->XhasPreset") && buffers[index] != nullptr;
}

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

    auto* buffer = ensureBuffer (index);

    if (buffer != nullptr)
        size = bufferSize;

    return buffer;
}

const juce::uint8* XDSPTavrinPreset::XgetFilledPresetBuffer (juce::uint16 index, int& filledSize)
{
    filledSize = 0;

    if (! checkIndex (index, "XDSPTavrinPreset->XgetFilledPresetBuffer"))
        return nullptr;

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

    if (count < 0 || count > dataCapacity)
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
    for (int i = 0; i < presetCount; ++i)
        XgenerateHash ((juce::uint16) i);
}

void XDSPTavrinPreset::XclearPreset (juce::uint16 index)
{
    if (! checkIndex (index, "XDSPTavrinPreset->XclearPreset"))
        return;

    buffers[index].free();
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
    return index < presetCount ? dataCounts[index] : 0;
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
        buffers[index] = makeBuffer();
        dataCounts[index] = 0;
    }

    return buffers[index].get();
}

juce::HeapBlock<juce::uint8> XDSPTavrinPreset::detachBuffer (juce::uint16 index)
{
    return std::move (buffers[index]);
}

void XDSPTavrinPreset::adoptBuffer (juce::uint16 index, juce::HeapBlock<juce::uint8> buffer)
{
    buffers[index] = std::move (buffer);
}

juce::HeapBlock<juce::uint8> XDSPTavrinPreset::makeBuffer() const
{
    juce::HeapBlock<juce::uint8> buffer ((size_t) bufferSize);

    if (buffer != nullptr)
        std::memset (buffer.get(), 0xFF, (size_t) bufferSize);

    return buffer;
}
