/*
 * Spreads one preset range over ten blocks of a single frame: the request writes a header into
 * each block, the response copies each block into the caller's arrays. Both reach the blocks
 * through boundBlock, which needs the message bound first.
 */
#include "transport/compact/XHalvoranCPUPresetInfoMessages.h"

#include "foundation/XLog.h"

void XHalvoranCPUPresetInfoMultiRequestMessage::XloadMultiCommand (juce::uint16 firstPreset)
{
    if (firstPreset > lastPresetNumber)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XHalvoranCPUPresetInfoMultiRequestMessage->XloadMultiCommand: Invalid preset ID. "
                               "Command aborted!");
        return;
    }

    XloadCommand (presetInfoCommand, firstPreset, 0);

    // From preset 65 the loop writes 66 to 69 and stops at j = 5, which would be preset 70.
    for (int j = 1; j <= numFurtherBlocks && firstPreset + j <= lastPresetNumber; ++j)
        if (auto* header = boundBlock (j))
            header->writeHeader (presetInfoCommand, (juce::uint16) (firstPreset + j), 0);
}

void XHalvoranCPUPresetInfoMultiResponseMessage::XreadPresetInfos (int firstIndex, juce::Array<juce::uint8>& states,
                                                                   juce::Array<juce::String>& texts,
                                                                   juce::Array<juce::String>& hashes) const
{
    if (firstIndex < 0)
        return;

    // Checked for all ten blocks before an array is touched, so a partly bound message changes
    // nothing.
    for (int j = 0; j <= numFurtherBlocks; ++j)
        if (boundBlock (j) == nullptr)
            return;

    // For firstIndex 60 this is 70; longer arrays are not shortened.
    const int needed = firstIndex + numFurtherBlocks + 1;

    for (auto* array : { &texts, &hashes })
        if (array->size() < needed)
            array->resize (needed);

    if (states.size() < needed)
        states.resize (needed);

    for (int j = 0; j <= numFurtherBlocks; ++j)
    {
        const auto* block = boundBlock (j);
        states.set (firstIndex + j, block->readByte (XHalvoranCPUPresetInfoPayload::state));
        texts.set (firstIndex + j, block->readText (XHalvoranCPUPresetInfoPayload::text));
        hashes.set (firstIndex + j, block->readText (XHalvoranCPUPresetInfoPayload::hash));
    }
}
