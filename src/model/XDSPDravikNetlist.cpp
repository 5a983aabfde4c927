/*
 * Lays out a device's netlist in the buffer held by the base class and keeps the tables that go
 * beside it. Initialisation allocates the buffer, places the regions behind the core areas and
 * sets regionsPlaced; until then the segment and trigger writers refuse. The public segment
 * writers meet in appendSegment, which moves paramWritePosition and the netlist size forward
 * together. The network tables, card list and protocol block are separate members that need no
 * buffer, but initialisation empties the card list, so cards have to be set after it. The debug
 * dump reads the regions back from the buffer.
 */
#include "model/XDSPDravikNetlist.h"

#include "foundation/XLog.h"
#include "foundation/XSegmentBuffer.h"
#include "model/XNetlistDebugText.h"

#include <cstring>

namespace
{
    constexpr const char* className = "XDSPDravikNetlist";

    // The dump stops once its read position has passed this offset.
    constexpr int lastDumpedParamOffset = 0xFFFFF;

    // Shifts instead of copying memory, so the result does not depend on the host's byte order:
    // 0x01020304 is stored as 01 02 03 04.
    void writeBigEndian32 (juce::uint8* at, juce::uint32 value) noexcept
    {
        at[0] = (juce::uint8) (value >> 24);
        at[1] = (juce::uint8) (value >> 16);
        at[2] = (juce::uint8) (value >> 8);
        at[3] = (juce::uint8) value;
    }
}

//==============================================================================
XDSPDravikNetlist::XDSPDravikNetlist()
    : XDSPTavrinNetlist (coreAreaBytes)
{
}

XDSPDravikNetlist::~XDSPDravikNetlist() = default;

void XDSPDravikNetlist::XallocateBuffer (juce::uint32 numCores)
{
    // For two cores this asks for 2 * 8192 + 1073152 = 1089536 bytes. The size is reset only when
    // allocateBuffer answers true.
    if (allocateBuffer (numCores, numCores * coreAreaBytes + regionBytes))
        setNetlistSizeOnly (0);
}

void XDSPDravikNetlist::XinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 numCores)
{
    // Tested before any state is touched, so a refused call leaves an earlier netlist usable.
    if (numCores > (juce::uint32) maxRackCores)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (className) + "::XinitializeNetlistHeader: exceed max number of core");
        return;
    }

    setMaxModulesPerCore (1024);
    XallocateBuffer (numCores);
    XDSPTavrinNetlist::XinitializeNetlistHeader (newDeviceID, numCores);

    const auto start = getRegionStart();
    // The ID entries are two bytes wide, hence the division: 4096 / 2 gives 2048 entries for each
    // array.
    placeIDArrays (start + permIDOffset, (dynamicIDOffset - permIDOffset) / 2,
                   start + dynamicIDOffset, (triggerOffset - dynamicIDOffset) / 2);
    resetIDCounts();
    paramWritePosition = 0;
    regionsPlaced = true;
    // Matches a write position of 0: the size covers everything up to the parameter section, so
    // the dump finds no segments yet.
    setNetlistSizeOnly (start + paramSectionOffset);
    XclearCardList();
}

//==============================================================================
bool XDSPDravikNetlist::appendSegment (const juce::String& targetPath, const juce::String& value, SegmentKind kind)
{
    if (! regionsPlaced)
        return false;

    auto* section = getBufferData() + getRegionStart() + paramSectionOffset;
    // The helpers advance this local copy. The member is updated only after success, so a refused
    // segment leaves the next write where it was.
    auto position = (int) paramWritePosition;

    const auto* target = targetPath.toRawUTF8();
    // Lengths are in UTF-8 bytes, not characters, and leave out the closing zero: "é" counts as 2.
    const auto targetLength = (int) targetPath.getNumBytesAsUTF8();
    const auto* text = value.toRawUTF8();
    const auto textLength = (int) value.getNumBytesAsUTF8();

    const auto appended = kind == SegmentKind::numeric
        ? XUtility::XaddNextNumericSegmentToBuffer (section, (int) paramSectionBytes, position, target, targetLength,
                                                    text, textLength)
        : kind == SegmentKind::text
            ? XUtility::XaddNextStringSegmentToBuffer (section, (int) paramSectionBytes, position, target, targetLength,
                                                       text, textLength)
            : XUtility::XaddNextValueTextSegmentToBuffer (section, (int) paramSectionBytes, position, target,
                                                          targetLength, text, textLength);

    if (! appended)
        return false;

    paramWritePosition = (juce::uint32) position;
    // The size counts from the start of the buffer, the write position from the start of the
    // section. With a region start of 16384 and 10 bytes of segments, the size is 16384 + 24576 +
    // 10 = 40970.
    setNetlistSizeOnly (getRegionStart() + paramSectionOffset + paramWritePosition);
    return true;
}

bool XDSPDravikNetlist::XwriteParamValue (const juce::String& targetPath, juce::int32 value)
{
    // The number travels as decimal text, so -12 becomes the three characters "-12".
    return appendSegment (targetPath, juce::String (value), SegmentKind::numeric);
}

bool XDSPDravikNetlist::XwriteParamText (const juce::String& targetPath, const juce::String& text)
{
    return appendSegment (targetPath, text, SegmentKind::text);
}

bool XDSPDravikNetlist::writeParamValueText (const juce::String& targetPath, const juce::String& text)
{
    return appendSegment (targetPath, text, SegmentKind::valueText);
}

bool XDSPDravikNetlist::XsetActionTriggerChannel (int channel, juce::uint8 flag, juce::uint16 value)
{
    // The channel is checked as a signed number before the cast below, where a negative one would
    // turn into a huge offset.
    if (channel < 0 || channel >= numTriggerChannels || ! regionsPlaced)
        return false;

    // Channel 3 starts at 8192 + 3 * 256 = 8960 from the region start. Channel 63 ends at 24576,
    // exactly where the parameter section begins.
    auto* record = getBufferData() + getRegionStart() + triggerOffset + (juce::uint32) channel * triggerChannelBytes;
    // Wipes what an earlier call left in the record; bytes 3 to 255 stay 0xFF. A value of 0x1234
    // then puts 0x12 in byte 1 and 0x34 in byte 2.
    std::memset (record, 0xff, triggerChannelBytes);
    record[0] = flag;
    record[1] = (juce::uint8) (value >> 8);
    record[2] = (juce::uint8) value;
    return true;
}

//==============================================================================
void XDSPDravikNetlist::setNetworkConfig (std::array<juce::uint8, networkConfigBytes>& table, const char* operation,
                                          int index, juce::uint32 first, juce::uint32 second, juce::uint32 third)
{
    // Shared by both tables; operation carries the public method's name into the log line. A bad
    // index leaves the table as it was.
    if (index < 0 || index >= networkConfigEntries)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (className) + "->" + operation
                                                              + ": Invalid Index : " + juce::String (index));
        return;
    }

    // The device reads the second word first.
    auto* entry = table.data() + (size_t) index * 12;
    // An entry is three words of 4 bytes, so index 63 starts at byte 756 and ends at 768, the
    // table's size. The arguments 1, 2, 3 are stored as the words 2, 1, 3.
    writeBigEndian32 (entry, second);
    writeBigEndian32 (entry + 4, first);
    writeBigEndian32 (entry + 8, third);
}

void XDSPDravikNetlist::XsetNetworkLogicConfig (int index, juce::uint32 first, juce::uint32 second, juce::uint32 third)
{
    setNetworkConfig (networkLogicConfig, "XsetNetworkLogicConfig", index, first, second, third);
}

void XDSPDravikNetlist::XsetNetworkVoltageConfig (int index, juce::uint32 first, juce::uint32 second, juce::uint32 third)
{
    setNetworkConfig (networkVoltageConfig, "XsetNetworkVoltageConfig", index, first, second, third);
}

const juce::uint8* XDSPDravikNetlist::XgetNetworkLogicConfigBuffer (size_t& length) const noexcept
{
    // The whole table is handed out, including entries not yet set, which are zero. The pointer
    // refers to a member and is valid only while this object lives.
    length = networkLogicConfig.size();
    return networkLogicConfig.data();
}

const juce::uint8* XDSPDravikNetlist::XgetNetworkVoltageConfigBuffer (size_t& length) const noexcept
{
    length = networkVoltageConfig.size();
    return networkVoltageConfig.data();
}

//==============================================================================
void XDSPDravikNetlist::updateCardBytes() noexcept
{
    // cardBytes mirrors cards, so each method that changes cards has to call this afterwards. All
    // 24 words are rewritten, lowest byte first: 9999999 (0x0098967F) becomes 7F 96 98 00.
    for (size_t i = 0; i < cards.size(); ++i)
    {
        const auto word = (juce::uint32) cards[i];

        for (size_t b = 0; b < 4; ++b)
            cardBytes[4 * i + b] = (juce::uint8) (word >> (8 * b));
    }
}

void XDSPDravikNetlist::XsetCardList (int count, const std::vector<juce::int32>& list)
{
    // The negative test comes first because the cast to size_t would make a negative count
    // enormous.
    if (count < 0 || count > maxCards || list.size() < (size_t) count)
        return;

    // Words behind count keep their old content: setting 2 cards after 5 leaves words 2 to 4 in
    // place. numCards is what limits the length reported by XgetCardListBuffer.
    std::copy (list.begin(), list.begin() + count, cards.begin());
    numCards = count;
    updateCardBytes();
}

void XDSPDravikNetlist::XaddCard (juce::int32 cardTypeID)
{
    // A card beyond the limit is dropped without a log line; callers can compare getNumCards
    // before and after.
    if (numCards >= maxCards)
        return;

    cards[(size_t) numCards++] = cardTypeID;
    updateCardBytes();
}

void XDSPDravikNetlist::XclearCardList()
{
    cards.fill (0);
    numCards = 0;
    updateCardBytes();
}

const juce::uint8* XDSPDravikNetlist::XgetCardListBuffer (size_t& length) const noexcept
{
    length = (size_t) numCards * 4;
    return cardBytes.data();
}

//==============================================================================
juce::uint8* XDSPDravikNetlist::XallocateProtocolBuffer (size_t size)
{
    // Freed first, so size 0 ends with a null block. Pointers handed out earlier by this method or
    // XgetProtocolBuffer are invalid from here on.
    protocolBuffer.free();
    protocolBufferSize = size;

    if (size > 0)
        protocolBuffer.allocate (size, false);

    return protocolBuffer.get();
}

void XDSPDravikNetlist::XfreeProtocolBuffer()
{
    protocolBuffer.free();
    protocolBufferSize = 0;
}

const juce::uint8* XDSPDravikNetlist::XgetProtocolBuffer (size_t& size) const noexcept
{
    size = protocolBufferSize;
    return protocolBuffer.get();
}

//==============================================================================
void XDSPDravikNetlist::appendParameterLines (juce::MemoryOutputStream& out) const
{
    const auto sectionStart = getRegionStart() + paramSectionOffset;

    // Has to precede the subtraction below, which would otherwise give no meaningful length for a
    // netlist that ends before the section.
    if (getNetlistSize() <= sectionStart)
        return;

    const auto* section = getBufferData() + sectionStart;
    const auto written = (int) (getNetlistSize() - sectionStart);
    int position = 0;

    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;

    // The reader advances position itself. The limit 0xFFFFF is 1048575, the last offset inside
    // the 1048576-byte section.
    while (position <= lastDumpedParamOffset
           && XUtility::XgetNextStringSegmentFromBuffer (section, written, position,
                                                         target, targetLength, value, valueLength))
    {
        if (targetLength > 0)
            out.write (target, (size_t) targetLength);
        else
            out << "Null Target";

        out << " : ";

        if (valueLength > 0)
            out.write (value, (size_t) valueLength);
        else
            out << "Null Data";

        NetlistDebugText::appendLine (out, nullptr, 0);
    }
}

juce::MemoryBlock XDSPDravikNetlist::createParamDebugText() const
{
    juce::MemoryOutputStream out;

    // Without placed regions the offsets below have nothing to point at, so the result is an empty
    // block.
    if (! regionsPlaced)
        return {};

    const auto* regions = getBufferData() + getRegionStart();

    NetlistDebugText::appendText (out, "\n\n******** Perm ID Section *********** \n");
    NetlistDebugText::appendGroupedHexLines (out, regions + permIDOffset, dynamicIDOffset - permIDOffset);

    NetlistDebugText::appendText (out, "\n\n******** Dynamic ID Section *********** \n");
    NetlistDebugText::appendGroupedHexLines (out, regions + dynamicIDOffset, triggerOffset - dynamicIDOffset);

    NetlistDebugText::appendText (out, "******** Action Trigger section *********** \n");

    for (int channel = 0; channel < numTriggerChannels; ++channel)
    {
        out << "     * Channel : " << channel;
        NetlistDebugText::appendLine (out, nullptr, 0);
        NetlistDebugText::appendIndentedHexLines (out, regions + triggerOffset + (juce::uint32) channel * triggerChannelBytes,
                                                  triggerChannelBytes);
    }

    NetlistDebugText::appendText (out, "******** Parameter section *********** \n");
    appendParameterLines (out);
    return out.getMemoryBlock();
}

void XDSPDravikNetlist::XwriteParamDebugFile() const
{
    // Tested here as well, so that no empty debug file is written before initialisation.
    if (regionsPlaced)
        writeDebugFile ("DSP_paramDebug.txt", createParamDebugText());
}
