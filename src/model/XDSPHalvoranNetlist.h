#pragma once

#include "model/XDSPTavrinNetlist.h"

class XDSPParameterID;

/**
    The netlist of a compact device: one core area of 4096 bytes, then fixed
    tables that describe up to 4094 parameters by index (module number,
    channel, aux, parameter number, module type, default value), 512 module
    names of 8 bytes, a network configuration section and the ID arrays. The
    netlist size is always the whole 65536-byte buffer.

    The device reports its current values in parameter-index order, so index i
    of the tables names value i (XobtainParamIDFromIndex). A module number of
    0xFFFF marks a free index.

    Ownership, thread and failures as for XDSPTavrinNetlist.
*/
class XDSPHalvoranNetlist : public XDSPTavrinNetlist
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPHalvoranNetlist>;

    static constexpr juce::uint32 coreAreaBytes = 4096;
    static constexpr int maxParameters = 4094;
    static constexpr int moduleNameBytes = 8;
    static constexpr juce::uint16 freeModuleNumber = 0xFFFF;

    /** Offsets from the buffer start. */
    static constexpr juce::uint32 moduleNumberTable = 0x1000;
    static constexpr juce::uint32 channelTable = 0x3000;
    static constexpr juce::uint32 auxTable = 0x5000;
    static constexpr juce::uint32 paramNumberTable = 0x7000;
    static constexpr juce::uint32 modTypeTable = 0x9000;
    static constexpr juce::uint32 defaultValueTable = 0xA000;
    static constexpr juce::uint32 moduleNameTable = 0xE000;
    static constexpr juce::uint32 networkConfigSection = 0xF000;
    static constexpr juce::uint32 permIDArray = 0xF400;
    static constexpr juce::uint32 dynamicIDArray = 0xF800;
    static constexpr juce::uint32 regionBytes = 0xF000;

    XDSPHalvoranNetlist();
    ~XDSPHalvoranNetlist() override;

    //==============================================================================
    /** Refuses any core count but 1 with "XDSPHalvoranNetlist::XinitializeNetlistHeader:
        number of core must be 1", changing nothing. Otherwise allocates,
        clears the header record and empties every table. */
    void XinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 numCores) override;

    /** numCores × 4096 + 0xF000 bytes; the netlist size is the whole buffer. */
    void XallocateBuffer (juce::uint32 numCores) override;

    /** The rebuild of the base, plus the module-name table: permanent ID →
        module name of the same entry, first one kept. */
    void XsetNetlistSize (juce::uint32 size) override;

    /** Writes "DSP_paramDebug.txt": the ten regions after the core area. */
    void XwriteParamDebugFile() const override;

    /** The text XwriteParamDebugFile writes. */
    juce::MemoryBlock createParamDebugText() const;

    //==============================================================================
    /** Append one entry to a parameter table; false once the table holds
        4094 entries. The compile writes one entry to each per parameter. */
    bool XaddParamModuleNumber (juce::uint16 moduleNumber);
    bool XaddParamChannel (juce::uint16 channel);
    bool XaddParamAux (juce::uint16 aux);
    bool XaddParamNumber (juce::uint16 parameterNumber);
    bool XaddParamModType (juce::uint8 moduleType);
    bool XaddParamDefaultValue (juce::int32 defaultValue);

    /** Writes the first 8 bytes of the name (zero-padded) as the next module
        name; false once 512 names are held. */
    bool XaddModuleName (const juce::String& name);

    /** Fills a device parameter identifier from parameter index i: device ID,
        module number as MID, module type, the low bytes of channel, aux and
        parameter number, the module name when the table has one for the MID,
        then its unique key. False for a free index; an index outside 0-4093
        also logs "XDSPHalvoranNetlist->XobtainParamIDFromIndex: Index out of
        range. Max number of module:<modules> index:<i>". */
    bool XobtainParamIDFromIndex (int index, XDSPParameterID& parameterID) const;

    /** The module name stored for a permanent ID by the last rebuild; empty
        when there is none. */
    juce::String getModuleNameFor (juce::uint16 permanentID) const;

private:
    struct ParamTable
    {
        juce::uint32 position;
        juce::uint32 entryBytes;
        juce::uint16 count = 0;
    };

    bool addEntry (ParamTable& table, juce::uint32 value);
    juce::uint16 readTable16 (juce::uint32 table, int index) const;

    bool tablesPlaced = false;
    ParamTable moduleNumbers { moduleNumberTable, 2 };
    ParamTable channels { channelTable, 2 };
    ParamTable auxes { auxTable, 2 };
    ParamTable paramNumbers { paramNumberTable, 2 };
    ParamTable modTypes { modTypeTable, 1 };
    ParamTable defaultValues { defaultValueTable, 4 };
    juce::uint32 nextModuleNameOffset = 0;

    std::map<juce::uint16, std::array<char, moduleNameBytes>> moduleNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPHalvoranNetlist)
};
