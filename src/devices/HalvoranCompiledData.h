#pragma once

#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"

class XProjectContainer;

/**
    The four pieces of compact DSP data (netlist, presets 0 to 69, schematic
    file image, third-party configuration) that a compact DSP or console
    device holds between its compile and its push.

    Owned by its device as a member; the pieces are counted, so a queued load
    keeps its own references after release(). Message thread only.
*/
struct HalvoranCompiledData
{
    /** The highest preset number plus one that a compact processor stores. */
    static constexpr int numPresets = 70;

    /** Fresh pieces for the unit's key: the design carries the project's
        power-on preset; presets with a name that the project's preset
        container holds are enabled, the others cleared. False, leaving the
        pieces empty, without a preset container. */
    bool prepare (juce::uint64 deviceKey, XProjectContainer& project);

    bool isComplete() const noexcept;
    bool isEmpty() const noexcept;
    void release() noexcept;

    XDSPHalvoranNetlist::Ptr netlist;
    XDSPHalvoranPreset::Ptr presets;
    XDSPTavrinSchematic::Ptr design;
    XDSPHalvoran3rdPartyControlConfig::Ptr thirdPartyData;
};
