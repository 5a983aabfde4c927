#pragma once

#include "containers/PresetRecall.h"
#include "proxies/DesignConfirmation.h"

/**
    A device proxy whose processor holds a design a project loads into it: the
    rack and the compact DSP device proxies. What it knows of that design, and
    the watch and mapping of the project, are kept by its DesignConfirmation;
    this is how the physical devices and the DSP parameter proxies reach it.

    Thread: any, as DesignConfirmation; watchDesign on the message thread.
*/
class DesignHoldingProxy
{
public:
    virtual ~DesignHoldingProxy() = default;

    virtual DesignConfirmation& getDesignConfirmation() = 0;
    virtual const DesignConfirmation& getDesignConfirmation() const = 0;

    /** Whether the processor itself reported the design it holds (its hashes,
        which the identity then records) since it last came online or was
        last connected to anew while a project maps it: until then the
        identity's hashes are only what was remembered of it. */
    bool hasReportedDesign() const                          { return getDesignConfirmation().isReported(); }

    /** A project online, or loading, counts on the design (DesignConfirmation::watch). */
    void watchDesign (bool watch)                           { getDesignConfirmation().watch (watch, getRecordedDesign()); }
    bool isDesignWatched() const                            { return getDesignConfirmation().isWatched(); }
    bool hasLostDesign() const                              { return getDesignConfirmation().isLost(); }

    /** A project device is mapped to the processor, or no more (DesignConfirmation::follow). */
    void followDesign (bool mapped)                         { getDesignConfirmation().follow (mapped); }

    /** A project maps the processor or counts on its design: it must be read
        again until it can be, for as long as it beats. */
    bool isDesignNeeded() const                             { return getDesignConfirmation().isFollowed() || isDesignWatched(); }

    /** See DesignConfirmation::admitWrite. Never call it from inside a read of the design. */
    bool admitParameterWrite (juce::uint64& connection)     { return getDesignConfirmation().admitWrite (connection); }

    /** Gives the answer a recall came with (a PresetRecall::Answer, or
        nothing) what the device made of it; returns taken. */
    static bool answerRecall (const juce::var& answer, bool taken)
    {
        if (auto* recallAnswer = dynamic_cast<PresetRecall::Answer*> (answer.getObject()))
            recallAnswer->give (taken);

        return taken;
    }

protected:
    /** The netlist and schematic hashes the identity records. */
    virtual DesignConfirmation::Hashes getRecordedDesign() const = 0;
};
