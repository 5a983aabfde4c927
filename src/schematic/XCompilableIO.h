#pragma once

#include "model/XIO.h"

class XCompilableComponent;

/**
    An IO point that a schematic compile works with: the points of DSP
    modules and control-logic blocks (the point kinds, XIOKinds.h). Beside
    the point it carries the compile's values: the hop count of the module
    feeding an input (an output's own module's), the IO buffer number the
    point carries (0xFFFF: none), whether that buffer is released, and
    whether the output's destinations were ordered in the running compile.

    The module steps (XCompilableComponent) never look at links: they ask
    their points, and the points pass hop counts and buffer numbers along
    their compilable links (XCompilableLink) to the destination modules.
    Links and destinations that are not compilable are skipped with a log
    line.

    A new point has hop count -1, no buffer, is released and not visited.
    None of these is saved: they live from one compile to the next.

    Owned by its component like any point. Message thread only. An operation
    asked of a point of the wrong direction logs "Invalid IO point
    behaviour!" at XlogError and changes nothing; only XcompileInitialization
    and XcompileDestinationObjects answer false for a failure.
*/
class XCompilableIO : public XIO
{
public:
    static constexpr juce::uint16 noIOBuffer = 0xFFFF;

    XCompilableIO();

    bool isCompilablePoint() const noexcept final      { return true; }

    /** The point as a compilable point, or null (also for null). */
    static XCompilableIO* of (XIO* point) noexcept
    {
        return point != nullptr && point->isCompilablePoint() ? static_cast<XCompilableIO*> (point) : nullptr;
    }

    //==============================================================================
    /** Resets the point before a compile: hop count -1, no buffer, released,
        not visited; each output link marked released. False, logged, at the
        first output link that is not compilable. */
    bool XcompileInitialization();

    /** Outputs: stores the hop and gives it to the input each link ends at. */
    void XsetOutputHopCount (int hop);

    /** Inputs: stores the hop of the module feeding the point. */
    void XsetInputHopCount (int hop);

    /** Inputs: the hop stored; -1 on other points. */
    int XgetInputHopCount() const;

    /** Stores the buffer number and marks it in use; on an output also gives
        it to every link and the input each link ends at. */
    void XsetIOBuffer (juce::uint16 buffer);

    /** Outputs: whether every compilable link leaving the point is released
        (true without links); true, logged, on other points. */
    bool XisAllOutputLinkReleased() const;

    void XsetReleased (bool shouldBeReleased) noexcept     { released = shouldBeReleased; }
    bool XisReleased() const noexcept                      { return released; }

    /** The release step of a connected point of a module that has been given
        its buffers: an input releases its link and lets the module feeding it
        hand back what it no longer needs; any other point runs its own
        module's release step. */
    void xreleaseInputLink();

    /** Outputs: orders the modules the point's links lead to (each at most
        once per list of destination identifiers, which the module step shares
        among its outputs). Answers whether all of them were ordered; a point
        that answered true once answers true at once until the next compile. */
    bool XcompileDestinationObjects (juce::Array<juce::uint16>& visitedIDs);

    /** Outputs: whether a link leads to a module on another core than this
        one (a destination that is not compilable counts as core 0). */
    bool XisConnectedToDifferentCore (int core) const;

    /** For the netlist writer: the fixed buffer number of the card point at
        the other end of the point's link. An output asks the card its first
        output link ends at, for the link's destination index; an input the
        card its input link comes from, for the link's source index. 0xFFFF
        when the point is of the other direction, has no such link or the
        link does not lead to a card module. */
    juce::uint16 XgetPhysicalOutputBuffer() const;
    juce::uint16 XgetPhysicalInputBuffer() const;

    //==============================================================================
    /** The hop count whatever the direction. */
    int getHopCount() const noexcept                 { return hopCount; }
    juce::uint16 getIOBuffer() const noexcept        { return ioBuffer; }
    bool isVisited() const noexcept                  { return visited; }

    /** The point's component as a compilable module, or null. */
    XCompilableComponent* getCompilableComponent() const noexcept;

private:
    static void logWrongDirection (const char* operation);

    int hopCount = -1;
    juce::uint16 ioBuffer = noIOBuffer;
    bool released = true;
    bool visited = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCompilableIO)
};
