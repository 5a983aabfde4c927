#pragma once

#include "transport/compact/XHalvoranCPUMessage.h"

#include <array>
#include <utility>

//==============================================================================
/** One preset-information block of 71 bytes: CPU header, preset state (0xFF:
    the device holds no such preset), preset text and preset hash text.
    Offsets are block offsets. */
struct XHalvoranCPUPresetInfoPayload : public XHalvoranCPUPayload
{
    static constexpr Field state { 6, 1 };
    static constexpr Field text { 7, 32 };
    static constexpr Field hash { 39, 32 };

    XHalvoranCPUPresetInfoPayload() : XHalvoranCPUPayload (71) {}
};

//==============================================================================
/**
    The CPU messages that carry ten presets at once: a main payload and nine
    further payloads of the same class, embedded in the message, laid one
    after the other behind the frame header. Their lengths are the main
    payload's plus nine times the further payloads'.

    Presets are numbered 0 to 69; the service asks for ten at a time.
    Thread and failures as the other CPU messages.
*/
template <typename BlockClass>
class HalvoranCPUPresetInfoMultiMessage : public XHalvoranCPUMessage
{
public:
    static constexpr int numFurtherBlocks = 9;
    static constexpr int lastPresetNumber = 69;

    juce::uint16 XgetMessageLength() const override
    {
        return (juce::uint16) (payload->XgetPayloadLength() + numFurtherBlocks * further.front().XgetPayloadLength()
                               + HalvoranFrame::headerLength);
    }

    juce::uint16 XgetMessageBufferSize() const override
    {
        return (juce::uint16) (payload->XgetPayloadBufferSize() + numFurtherBlocks * further.front().XgetPayloadBufferSize()
                               + HalvoranFrame::headerLength + HalvoranFrame::framingBytes);
    }

    juce::uint32 XgetExtendedMessageLength() const override
    {
        return payload->XgetExtendedPayloadLength() + numFurtherBlocks * further.front().XgetExtendedPayloadLength()
             + HalvoranFrame::headerLength;
    }

protected:
    HalvoranCPUPresetInfoMultiMessage()   { payload = std::make_unique<BlockClass>(); }

    void bindPayloads (juce::uint8* frame, int size, juce::uint16& position) override
    {
        XHalvoranCPUMessage::bindPayloads (frame, size, position);

        for (auto& block : further)
            block.XinitializePayload (frame, size, position);
    }

    /** The main block (index 0) or further block j (1 to 9) when bound; else null. */
    const BlockClass* boundBlock (int index) const
    {
        const BlockClass* block = index == 0 ? boundPayloadAs<BlockClass>() : &further[(size_t) index - 1];
        return block != nullptr && block->isBound() ? block : nullptr;
    }

    BlockClass* boundBlock (int index)
    {
        return const_cast<BlockClass*> (std::as_const (*this).boundBlock (index));
    }

private:
    std::array<BlockClass, numFurtherBlocks> further;
};

//==============================================================================
/** Asks for the information of up to ten presets: ten CPU headers, L = 78. */
class XHalvoranCPUPresetInfoMultiRequestMessage : public HalvoranCPUPresetInfoMultiMessage<XHalvoranCPUPayload>
{
public:
    static constexpr juce::uint16 presetInfoCommand = 15;

    XHalvoranCPUPresetInfoMultiRequestMessage() = default;

    /** Headers for presets first, first + 1, ... up to 69 at most, each with
        command 15 and sequence 0; headers past preset 69 keep what they hold.
        A first preset above 69 logs "Invalid preset ID" and writes nothing. */
    void XloadMultiCommand (juce::uint16 firstPreset);
};

/** The device's answer: ten preset-information blocks, L = 728. */
class XHalvoranCPUPresetInfoMultiResponseMessage : public HalvoranCPUPresetInfoMultiMessage<XHalvoranCPUPresetInfoPayload>
{
public:
    XHalvoranCPUPresetInfoMultiResponseMessage() = default;

    /** Stores state, text and hash of block j at index firstIndex + j of the
        arrays, j = 0 to 9; arrays shorter than firstIndex + 10 are grown.
        Does nothing while the blocks are not bound or firstIndex is negative. */
    void XreadPresetInfos (int firstIndex, juce::Array<juce::uint8>& states,
                           juce::Array<juce::String>& texts, juce::Array<juce::String>& hashes) const;
};
