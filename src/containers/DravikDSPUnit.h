#pragma once

#include "containers/PresetRecall.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"

#include <juce_core/juce_core.h>

/**
    What a rack DSP project device asks of the rack DSP physical device it is
    mapped to (XDravikDSPPhysicalDevice), beyond the discovered-device role:
    the physical device of the proxies library takes this as a further base,
    and the project device finds it by a dynamic cast of its mapped
    DiscoveredDevice. A mapped device that does not take it is no rack DSP
    unit: the rack-only requests pass it by.

    Asked on the message thread. Each request queues a remote command on the
    device's rack DSP proxy and keeps its own references to what it sends; it
    answers false, queuing nothing, when the device has no such proxy. The
    getters answer what the processor reported (0, false or empty texts
    without a proxy or before it reported).
*/
class DravikDSPUnit
{
public:
    virtual ~DravikDSPUnit() = default;

    /** Queues remote command 21 with the preset number and, when given, the
        answer the device's proxy gives once the device confirmed or failed
        the recall (dropped unanswered when nothing was queued). */
    virtual bool XrecallDravikPreset (int presetNumber, PresetRecall::Answer::Ptr answer) = 0;

    /** Queues load command 14 (full load) or 13 with the compiled data, whether
        control devices are attached, the device name and the project file
        path, and marks the device busy (load state 3). */
    virtual bool XloadCompiledDSPData (bool fullLoad, XDSPDravikNetlist::Ptr netlist, XDSPDravikPreset::Ptr presets,
                                       XDSPTavrinSchematic::Ptr design,
                                       XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                       bool hasControlDevices, const juce::String& deviceName,
                                       const juce::String& projectFilePath) = 0;

    /** Whether the processor itself reported the design it holds since it
        last came online; until it has, the hashes below are only what was
        remembered of it and tell nothing of what it holds now. */
    virtual bool hasReportedDesign() const = 0;

    /** The processor's sampling-rate code. */
    virtual int XgetDravikSamplingRate() const = 0;

    /** NETLIST_HASH, SCHEMATIC_HASH, the hash of its control-device
        configuration, and the hash of each stored preset (0 to 199). */
    virtual juce::String XgetDravikNetlistHash() const = 0;
    virtual juce::String XgetDravikSchematicHash() const = 0;
    virtual juce::String XgetDravikControlDeviceHash() const = 0;
    virtual juce::String XgetDravikPresetHash (int presetNumber) const = 0;

    /** SCHEDULER and CONTROLLER, with SCH_HASH and CTL_HASH. */
    virtual bool XisDravikSchedulerOn() const = 0;
    virtual bool XisDravikControllerOn() const = 0;
    virtual juce::String XgetDravikSchedulerHash() const = 0;
    virtual juce::String XgetDravikControllerHash() const = 0;
};
