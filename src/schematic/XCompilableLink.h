#pragma once

#include "model/XLink.h"

class XCompilableComponent;

/**
    A link that a schematic compile works with: the links of DSP modules and
    control-logic blocks (the link kinds, XLinkKinds.h). Beside the link it
    carries whether its destination module still needs the buffer it
    carries, and a copy of that buffer number (-1: none).

    It hands what its source point gives it to the module it ends at: the hop
    count and buffer number of the source output go to the input at the
    link's destination index, and the ordering step of the destination runs
    through it. Its source and destination modules are the components it was
    joined to, taken as compilable modules; a missing or non-compilable
    destination is logged at XlogError and skipped.

    A new link is released and carries no buffer; neither is saved.

    Owned by its source point like any link. Message thread only.
*/
class XCompilableLink : public XLink
{
public:
    XCompilableLink();

    bool isCompilableLink() const noexcept final      { return true; }

    /** The link as a compilable link, or null (also for null). */
    static XCompilableLink* of (XLink* link) noexcept
    {
        return link != nullptr && link->isCompilableLink() ? static_cast<XCompilableLink*> (link) : nullptr;
    }

    /** The destination module's XsetComponentInputHopCount for the link's input. */
    void XsetDestInputHopCount (int hop);

    /** Stores the buffer number; with a compilable destination, hands it to
        the link's input there and marks the link in use. */
    void XsetLinkIOBuffer (juce::uint16 buffer);

    /** The destination module's ordering step; true, logged, when the
        destination is not compilable. */
    bool XcompileDestinationObject();

    /** The destination module's core; 0 when it is not compilable. */
    int XgetDestinationCoreNumber() const;

    /** Marks the link released; true. */
    bool XsetReleased() noexcept                 { released = true; return true; }
    bool XisReleased() const noexcept            { return released; }

    /** Marks the link released, then lets its source module hand back what
        it no longer needs. */
    void xreleaseSource();

    juce::int16 getIOBuffer() const noexcept    { return ioBuffer; }

    /** The destination (source) component as a compilable module, or null. */
    XCompilableComponent* getDestinationModule() const noexcept;
    XCompilableComponent* getSourceModule() const noexcept;

private:
    bool released = true;
    juce::int16 ioBuffer = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCompilableLink)
};
