#pragma once

#include "containers/PresetRecall.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"

#include <juce_core/juce_core.h>

/**
    What a compact DSP project device asks of the compact DSP physical device
    it is mapped to (XHalvoranDSPPhysicalDevice), beyond the discovered-device
    role: the physical device of the proxies library takes this as a further
    base, and the project device finds it by a dynamic cast of its mapped
    DiscoveredDevice. A mapped device that does not take it is no compact DSP
    unit and counts as not mapped.

    Asked on the message thread. Each request queues a remote command on the
    device's compact DSP proxy, keeping its own references to what it sends;
    it answers false, queuing nothing, without such a proxy. The getters
    answer what the processor reported (empty before it reported).
*/
class HalvoranDSPUnit
{
public:
    virtual ~HalvoranDSPUnit() = default;

    /** Queues remote command 21 with the preset number and, when given, the
        answer the device's proxy gives once the device confirmed or failed
        the recall (dropped unanswered when nothing was queued). */
    virtual bool XrecallHalvoranPreset (int presetNumber, PresetRecall::Answer::Ptr answer) = 0;

    /** Queues load command 14 (full load) or 13 with the compiled data and
        marks the device as loading. */
    virtual bool XloadNetlistPresetSchematic (XDSPHalvoranNetlist::Ptr netlist, XDSPHalvoranPreset::Ptr presets,
                                              XDSPTavrinSchematic::Ptr design,
                                              XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                              const juce::String& deviceName, bool fullLoad) = 0;

    /** Whether the processor itself reported the design it holds since it
        last came online; until it has, the hashes below are only what was
        remembered of it and tell nothing of what it holds now. */
    virtual bool hasReportedDesign() const = 0;

    /** NETLIST_HASH, SCHEMATIC_HASH and the hash of each stored preset (0 to 69). */
    virtual juce::String XgetHalvoranNetlistHash() const = 0;
    virtual juce::String XgetHalvoranSchematicHash() const = 0;
    virtual juce::String XgetHalvoranPresetHash (int presetNumber) const = 0;
};
