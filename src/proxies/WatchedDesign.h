#pragma once

#include <juce_core/juce_core.h>

/**
    The design a project that is online, or loading, counts on a DSP
    processor to hold, and whether the processor still holds it.

    A design is told by its netlist and schematic hashes. The watch begins
    with the design the processor last reported (none when it reported none),
    takes the design a load put on it, and judges each later report: a report
    of another design, or of none, means the processor has lost the watched
    one (it was reset, emptied or replaced); a report of the watched design
    again means it holds it. Without a watched design nothing is judged.

    Owned by the processor's proxy. Thread: any; its own lock guards it.
*/
class WatchedDesign
{
public:
    struct Hashes
    {
        juce::String netlist, schematic;

        bool isEmpty() const noexcept                           { return netlist.isEmpty() && schematic.isEmpty(); }
        bool operator== (const Hashes& other) const noexcept    { return netlist == other.netlist && schematic == other.schematic; }
        bool operator!= (const Hashes& other) const noexcept    { return ! operator== (other); }
    };

    /** Begins watching, with the design last reported (empty: none). */
    void start (const Hashes& reported);

    /** Ends the watch: nothing is watched or lost any more. */
    void stop();

    bool isWatched() const;

    /** A load put this design on the processor: it is the one watched now, and held. */
    void loaded (const Hashes& design);

    /** What a judgement of a report changed. */
    enum class Change { none, lost, regained };

    /** Judges the design the processor reports now (empty: none). */
    Change judge (const Hashes& reported);

    /** Whether, while watched, the processor was last found without the watched design. */
    bool isLost() const;

private:
    mutable juce::CriticalSection lock;
    bool watched = false;
    bool lost = false;
    Hashes design;
};
