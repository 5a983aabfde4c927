#pragma once

#include "model/XDSPTavrinNetlist.h"

#include <vector>

/**
    The netlist of a rack device: one or two core areas of 8192 bytes, then
    the permanent- and dynamic-ID arrays (2048 entries each), 64 action-trigger
    channels of 256 bytes and a 1 MiB parameter section of text segments
    "target path:value" joined by ';' and closed by a carriage return. The
    netlist size runs to the end of the last segment.

    Beside the buffer it carries what the push sends next to the netlist: the
    network logic and network control ("voltage") configuration tables, the
    card list of the device's slots and its control generic-protocol file.

    Ownership, thread and failures as for XDSPTavrinNetlist.
*/
class XDSPDravikNetlist : public XDSPTavrinNetlist
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPDravikNetlist>;

    static constexpr juce::uint32 coreAreaBytes = 8192;
    static constexpr int maxRackCores = 2;
    static constexpr int numTriggerChannels = 64;
    static constexpr juce::uint32 triggerChannelBytes = 256;
    static constexpr juce::uint32 paramSectionBytes = 1048576;
    static constexpr int networkConfigEntries = 64;
    static constexpr size_t networkConfigBytes = networkConfigEntries * 3 * 4;
    static constexpr int maxCards = 24;

    /** The card-list word of a slot without a card. */
    static constexpr juce::int32 emptyCardSlot = 9999999;

    /** Offsets of the regions after the core areas. */
    static constexpr juce::uint32 permIDOffset = 0;
    static constexpr juce::uint32 dynamicIDOffset = 4096;
    static constexpr juce::uint32 triggerOffset = 8192;
    static constexpr juce::uint32 paramSectionOffset = 24576;
    static constexpr juce::uint32 regionBytes = paramSectionOffset + paramSectionBytes;

    XDSPDravikNetlist();
    ~XDSPDravikNetlist() override;

    //==============================================================================
    /** Refuses more than 2 cores with "XDSPDravikNetlist::XinitializeNetlistHeader:
        exceed max number of core", changing nothing. Otherwise allocates for
        the cores, clears the header records, empties the ID arrays, the
        parameter section and the card list, and sets the netlist size to the
        start of the parameter section. */
    void XinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 numCores) override;

    /** numCores × 8192 + 0x106000 bytes; a new buffer sets the netlist size to 0. */
    void XallocateBuffer (juce::uint32 numCores) override;

    /** Writes "DSP_paramDebug.txt": the ID arrays, the action triggers and one
        line per parameter segment. */
    void XwriteParamDebugFile() const override;

    /** The text XwriteParamDebugFile writes. Reads the parameter section as
        far as the netlist size reaches, so it also dumps a loaded netlist. */
    juce::MemoryBlock createParamDebugText() const;

    //==============================================================================
    /** Append a numeric ("path:value") or text ("path:text", zero byte)
        segment to the parameter section and extend the netlist size. False,
        with nothing changed, when it does not fit, before initialisation, or
        when the path or text holds a byte that would split a segment. */
    bool XwriteParamValue (const juce::String& targetPath, juce::int32 value);
    bool XwriteParamText (const juce::String& targetPath, const juce::String& text);

    /** XwriteParamText for a parameter value the compile writes as text (a
        boolean, real or text parameter): its own target is the expected one,
        so no warning is logged whatever its prefix. */
    bool writeParamValueText (const juce::String& targetPath, const juce::String& text);

    /** Fills the channel's 256 bytes with 0xFF, then writes the flag and the
        value (big-endian) in front. False for a channel outside 0-63 or before
        initialisation. */
    bool XsetActionTriggerChannel (int channel, juce::uint8 flag, juce::uint16 value);

    //==============================================================================
    /** Store entry index (0-63) as the second, the first and the third word,
        each big-endian; another index logs "XDSPDravikNetlist->XsetNetworkLogicConfig:
        Invalid Index : <index>" (respectively XsetNetworkVoltageConfig). */
    void XsetNetworkLogicConfig (int index, juce::uint32 first, juce::uint32 second, juce::uint32 third);
    void XsetNetworkVoltageConfig (int index, juce::uint32 first, juce::uint32 second, juce::uint32 third);

    /** The 768-byte tables; length receives their size. */
    const juce::uint8* XgetNetworkLogicConfigBuffer (size_t& length) const noexcept;
    const juce::uint8* XgetNetworkVoltageConfigBuffer (size_t& length) const noexcept;

    //==============================================================================
    /** Takes the first count words of the list when count is 0-24 and the list
        holds that many; otherwise changes nothing. */
    void XsetCardList (int count, const std::vector<juce::int32>& list);

    /** Appends a word while fewer than 24 are held. */
    void XaddCard (juce::int32 cardTypeID);

    /** All 24 words 0, none held. */
    void XclearCardList();

    /** The held words, each as 4 little-endian bytes (the same bytes on every
        platform); length receives count × 4. */
    const juce::uint8* XgetCardListBuffer (size_t& length) const noexcept;

    int getNumCards() const noexcept                            { return numCards; }

    //==============================================================================
    /** Replaces the control generic-protocol block by a new one of that size
        (its content undefined) and returns it; null for size 0. */
    juce::uint8* XallocateProtocolBuffer (size_t size);

    /** Releases the block; its size becomes 0. */
    void XfreeProtocolBuffer();

    /** The block (null when none) and, in size, its size. */
    const juce::uint8* XgetProtocolBuffer (size_t& size) const noexcept;

    //==============================================================================
    /** Bytes of segments in the parameter section, counted from its start. */
    juce::uint32 getParamWritePosition() const noexcept         { return paramWritePosition; }

private:
    juce::uint32 getRegionStart() const noexcept                { return getHeaderAreaSize(); }
    enum class SegmentKind { numeric, text, valueText };

    bool appendSegment (const juce::String& targetPath, const juce::String& value, SegmentKind kind);
    void setNetworkConfig (std::array<juce::uint8, networkConfigBytes>& table, const char* operation,
                           int index, juce::uint32 first, juce::uint32 second, juce::uint32 third);
    void appendParameterLines (juce::MemoryOutputStream& out) const;
    void updateCardBytes() noexcept;

    bool regionsPlaced = false;
    juce::uint32 paramWritePosition = 0;

    std::array<juce::int32, maxCards> cards {};
    std::array<juce::uint8, maxCards * 4> cardBytes {};
    int numCards = 0;

    juce::HeapBlock<juce::uint8> protocolBuffer;
    size_t protocolBufferSize = 0;

    std::array<juce::uint8, networkConfigBytes> networkLogicConfig {};
    std::array<juce::uint8, networkConfigBytes> networkVoltageConfig {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPDravikNetlist)
};
