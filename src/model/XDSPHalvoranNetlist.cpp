/*
 * Builds and reads the single 65536-byte buffer that describes a one-core device by parameter
 * index. XinitializeNetlistHeader must come first: it allocates the buffer, resets the append
 * positions and sets tablesPlaced, without which the append, parameter lookup and debug methods
 * give false or nothing. The append methods fill parallel tables in which entries with the same
 * index belong together, so callers have to append in step. Names take a second path:
 * XsetNetlistSize copies them from the buffer into a map by permanent ID, and lookups read only
 * that map, so an appended name is not found until the next rebuild.
 */
#include "model/XDSPHalvoranNetlist.h"

#include "foundation/XLog.h"
#include "model/XDSPParamOwner.h"
#include "model/XDSPParameterID.h"
#include "model/XNetlistDebugText.h"

#include <cstring>

namespace
{
    constexpr const char* className = "XDSPHalvoranNetlist";
    constexpr juce::uint32 moduleNameTableBytes = 4096;
    constexpr juce::uint32 permIDEntries = 512;
    constexpr juce::uint32 dynamicIDEntries = 1024;

    struct DebugSection
    {
        const char* heading;
        juce::uint32 position;
        juce::uint32 bytes;
        NetlistDebugText::LineTail tail;
    };

    using Tail = NetlistDebugText::LineTail;
    using Netlist = XDSPHalvoranNetlist;

    // Rows follow buffer order, and each area starts where the one before ends, for example 0x1000
    // + 8192 = 0x3000. Apart from the last row, sizes are those of the whole areas, not of the
    // entries written: 8192 bytes are 4096 two-byte slots, although addEntry stops at 4094. A
    // table that is moved or resized needs its row changed too.
    const DebugSection debugSections[] =
    {
        { "******** Module Number Section *********** \n",          Netlist::moduleNumberTable,    8192,  Tail::none },
        { "\n\n******** Channel Number Section *********** \n",      Netlist::channelTable,         8192,  Tail::none },
        { "\n\n******** Aux Number Section *********** \n",          Netlist::auxTable,             8192,  Tail::none },
        { "\n\n******** Parameter Number Section *********** \n",    Netlist::paramNumberTable,     8192,  Tail::none },
        { "\n\n******** Mod Type Section *********** \n",            Netlist::modTypeTable,         4096,  Tail::none },
        { "\n\n******** Default Value Section *********** \n",       Netlist::defaultValueTable,    16384, Tail::signedWords },
        { "\n\n******** Module Name Section *********** \n",         Netlist::moduleNameTable,      4096,  Tail::characters },
        { "\n\n******** Network Config Section *********** \n",      Netlist::networkConfigSection, 1024,  Tail::none },
        { "\n\n******** Perm ID Section *********** \n",             Netlist::permIDArray,          1024,  Tail::none },
        // Only the half of the dynamic-ID array that entries can reach.
        { "\n\n******** Dynamic ID Section *********** \n",          Netlist::dynamicIDArray,       1024,  Tail::none },
    };
}

//==============================================================================
XDSPHalvoranNetlist::XDSPHalvoranNetlist()
    : XDSPTavrinNetlist (coreAreaBytes)
{
}

XDSPHalvoranNetlist::~XDSPHalvoranNetlist() = default;

void XDSPHalvoranNetlist::XallocateBuffer (juce::uint32 numCores)
{
    // One core gives 4096 + 0xF000 = 65536 bytes. The size is set through setNetlistSizeOnly,
    // since XsetNetlistSize would also rebuild the name map from tables that are not filled yet.
    // If allocateBuffer returns false, the size is left alone.
    if (allocateBuffer (numCores, numCores * coreAreaBytes + regionBytes))
        setNetlistSizeOnly (getBufferSize());
}

void XDSPHalvoranNetlist::XinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 numCores)
{
    // The table offsets are fixed and leave room for one core area below 0x1000; a second one
    // would overlay the module numbers.
    if (numCores != 1)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (className) + "::XinitializeNetlistHeader: number of core must be 1");
        return;
    }

    setMaxModulesPerCore (512);
    XallocateBuffer (1);
    XDSPTavrinNetlist::XinitializeNetlistHeader (newDeviceID, 1);

    placeIDArrays (permIDArray, permIDEntries, dynamicIDArray, dynamicIDEntries);
    resetIDCounts();

    // Appending restarts at entry 0 in the six tables together, which keeps their indexes aligned
    // when a netlist is compiled again.
    for (auto* table : { &moduleNumbers, &channels, &auxes, &paramNumbers, &modTypes, &defaultValues })
        table->count = 0;

    nextModuleNameOffset = 0;
    tablesPlaced = true;
}

//==============================================================================
bool XDSPHalvoranNetlist::addEntry (ParamTable& table, juce::uint32 value)
{
    if (! tablesPlaced || table.count >= maxParameters)
        return false;

    auto* at = getBufferData() + table.position + (juce::uint32) table.count * table.entryBytes;

    // Fills the entry from its last byte backwards with the low byte of value, which gives
    // big-endian order on any host. For a two-byte entry, 0x0123 puts 0x23 into at[1], then 0x01
    // into at[0]. readTable16 depends on this order.
    for (auto i = (int) table.entryBytes - 1; i >= 0; --i, value >>= 8)
        at[i] = (juce::uint8) value;

    ++table.count;
    return true;
}

bool XDSPHalvoranNetlist::XaddParamModuleNumber (juce::uint16 moduleNumber)  { return addEntry (moduleNumbers, moduleNumber); }
bool XDSPHalvoranNetlist::XaddParamChannel (juce::uint16 channel)            { return addEntry (channels, channel); }
bool XDSPHalvoranNetlist::XaddParamAux (juce::uint16 aux)                    { return addEntry (auxes, aux); }
bool XDSPHalvoranNetlist::XaddParamNumber (juce::uint16 parameterNumber)     { return addEntry (paramNumbers, parameterNumber); }
bool XDSPHalvoranNetlist::XaddParamModType (juce::uint8 moduleType)          { return addEntry (modTypes, moduleType); }
// The cast keeps the bit pattern, so -2 is stored as FF FF FF FE.
bool XDSPHalvoranNetlist::XaddParamDefaultValue (juce::int32 defaultValue)   { return addEntry (defaultValues, (juce::uint32) defaultValue); }

bool XDSPHalvoranNetlist::XaddModuleName (const juce::String& name)
{
    // The offset grows in steps of 8, so the last name accepted starts at 4088 and the 513th call
    // is refused at 4096.
    if (! tablesPlaced || nextModuleNameOffset >= moduleNameTableBytes)
        return false;

    auto* at = getBufferData() + moduleNameTable + nextModuleNameOffset;
    // Counts UTF-8 bytes. A name of eight or more bytes fills its slot with no zero byte behind
    // it, so a reader has to supply the end itself.
    const auto length = juce::jmin ((size_t) moduleNameBytes, name.getNumBytesAsUTF8());
    std::memset (at, 0, moduleNameBytes);
    std::memcpy (at, name.toRawUTF8(), length);
    nextModuleNameOffset += moduleNameBytes;
    return true;
}

//==============================================================================
void XDSPHalvoranNetlist::XsetNetlistSize (juce::uint32 size)
{
    // The base goes first because the scan count and the permanent IDs used below must reflect its
    // rebuild.
    XDSPTavrinNetlist::XsetNetlistSize (size);
    moduleNames.clear();

    const auto scanCount = getRebuildScanCount();

    for (juce::uint32 k = 0; k < scanCount; ++k)
    {
        std::array<char, moduleNameBytes> name;
        std::memcpy (name.data(), getBufferData() + moduleNameTable + k * moduleNameBytes, moduleNameBytes);
        // Name slot k belongs to permanent ID entry k, so names must be appended in the order of
        // those entries. emplace ignores a key it already holds: if entries 2 and 7 share an ID,
        // the name of entry 2 stays.
        moduleNames.emplace (getPermIDEntry (k), name);
    }
}

juce::String XDSPHalvoranNetlist::getModuleNameFor (juce::uint16 permanentID) const
{
    const auto found = moduleNames.find (permanentID);

    if (found == moduleNames.end())
        return {};

    // Read as a payload name is: at most 8 bytes, up to a zero byte.
    std::array<char, moduleNameBytes + 1> text {};
    // The ninth byte stays zero and ends a name that uses all eight.
    std::memcpy (text.data(), found->second.data(), moduleNameBytes);

    XDSPParamOwner owner;
    owner.XsetShortName (text.data());
    return owner.getModuleName();
}

juce::uint16 XDSPHalvoranNetlist::readTable16 (juce::uint32 table, int index) const
{
    // Index 3 of channelTable reads bytes 0x3006 and 0x3007. The range is the caller's to check.
    return juce::ByteOrder::bigEndianShort (getBufferData() + table + 2 * (juce::uint32) index);
}

bool XDSPHalvoranNetlist::XobtainParamIDFromIndex (int index, XDSPParameterID& parameterID) const
{
    if (index < 0 || index >= maxParameters)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (className) + "->XobtainParamIDFromIndex: Index out of range."
                                         + " Max number of module:" + juce::String (XgetNumberOfModules())
                                         + " index:" + juce::String (index));
        return false;
    }

    if (! tablesPlaced)
        return false;

    const auto moduleNumber = readTable16 (moduleNumberTable, index);

    // Only this marker decides whether an index is in use; the append counts are not consulted.
    // Returning before the first setter leaves parameterID as the caller passed it.
    if (moduleNumber == freeModuleNumber)
        return false;

    parameterID.XsetDeviceID (getDeviceID());
    parameterID.XsetComponentID (moduleNumber);
    parameterID.XsetModType (getBufferData()[modTypeTable + (juce::uint32) index]);
    // The table holds 16 bits but only the low byte is passed on: 0x0102 becomes 0x02.
    parameterID.XsetChannelID ((juce::uint8) readTable16 (channelTable, index));
    parameterID.XsetAuxID ((juce::uint8) readTable16 (auxTable, index));
    parameterID.XsetParamID ((juce::uint8) readTable16 (paramNumberTable, index));

    // The module number serves as the permanent ID here. Without a stored name, the setter is not
    // called.
    if (moduleNames.count (moduleNumber) > 0)
        parameterID.XsetModuleName (getModuleNameFor (moduleNumber));

    parameterID.XgetUniqueKey();
    return true;
}

//==============================================================================
juce::MemoryBlock XDSPHalvoranNetlist::createParamDebugText() const
{
    if (! tablesPlaced)
        return {};

    juce::MemoryOutputStream out;

    for (const auto& section : debugSections)
    {
        NetlistDebugText::appendText (out, section.heading);
        NetlistDebugText::appendGroupedHexLines (out, getBufferData() + section.position, section.bytes, section.tail);
    }

    return out.getMemoryBlock();
}

void XDSPHalvoranNetlist::XwriteParamDebugFile() const
{
    // Without tables no file is written, not even an empty one.
    if (tablesPlaced)
        writeDebugFile ("DSP_paramDebug.txt", createParamDebugText());
}
