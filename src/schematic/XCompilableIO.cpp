/*
 * Carries a compile's values through the schematic, one point at a time. After
 * XcompileInitialization has reset the point, hop counts and buffer numbers run forward: they are
 * stored on an output, then handed through its links to the modules behind them. Ordering follows
 * the same direction, while release runs backward from an input through its link to the feeding
 * module.
 */
#include "schematic/XCompilableIO.h"

#include "foundation/XLog.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XCompilableLink.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

XCompilableIO::XCompilableIO() = default;

void XCompilableIO::logWrongDirection (const char* operation)
{
    XUtility::XlogMessageString (XUtility::XlogError,
                                 juce::String ("XCompilableIO::") + operation + ": Invalid IO point behaviour!");
}

XCompilableComponent* XCompilableIO::getCompilableComponent() const noexcept
{
    return dynamic_cast<XCompilableComponent*> (XgetParentObject());
}

//==============================================================================
bool XCompilableIO::XcompileInitialization()
{
    hopCount = -1;
    ioBuffer = noIOBuffer;
    released = true;
    visited = false;

    for (auto* link : getOutputLinks())
    {
        auto* compilable = XCompilableLink::of (link);

        // The point's own values are already reset here and the links before this one are
        // released; the links after it stay as they were.
        if (compilable == nullptr)
        {
            XUtility::XlogMessage (XUtility::XlogError, "XCompilableIO::XcompileInitialization: Error initialize link object");
            return false;
        }

        compilable->XsetReleased();
    }

    return true;
}

void XCompilableIO::XsetOutputHopCount (int hop)
{
    if (getDirection() != output)
    {
        logWrongDirection ("XsetOutputHopCount");
        return;
    }

    hopCount = hop;

    for (auto* link : getOutputLinks())
        if (auto* compilable = XCompilableLink::of (link))
            compilable->XsetDestInputHopCount (hop);
}

void XCompilableIO::XsetInputHopCount (int hop)
{
    if (getDirection() != input)
    {
        logWrongDirection ("XsetInputHopCount");
        return;
    }

    hopCount = hop;
}

int XCompilableIO::XgetInputHopCount() const
{
    if (getDirection() != input)
    {
        logWrongDirection ("XgetInputHopCount");
        return -1;
    }

    return hopCount;
}

void XCompilableIO::XsetIOBuffer (juce::uint16 buffer)
{
    // Stored before the direction test, so an input keeps the number too and only the fan-out is
    // limited to outputs. Passing noIOBuffer also clears released, so it does not stand in for a
    // release.
    ioBuffer = buffer;
    released = false;

    if (getDirection() != output)
        return;

    for (auto* link : getOutputLinks())
        if (auto* compilable = XCompilableLink::of (link))
            compilable->XsetLinkIOBuffer (buffer);
}

bool XCompilableIO::XisAllOutputLinkReleased() const
{
    if (getDirection() != output)
    {
        logWrongDirection ("XisAllOutputLinkReleased");
        return true;
    }

    // One link still in use is enough for false; a link that is not compilable has no released
    // state and is passed over.
    for (auto* link : getOutputLinks())
        if (auto* compilable = XCompilableLink::of (link); compilable != nullptr && ! compilable->XisReleased())
            return false;

    return true;
}

void XCompilableIO::xreleaseInputLink()
{
    if (getDirection() == input)
    {
        // The link marks itself released before it calls the source module, so
        // XisAllOutputLinkReleased on the source output already counts it. The point's own
        // released flag is not changed here.
        if (auto* link = XCompilableLink::of (getInputLink()))
            link->xreleaseSource();

        return;
    }

    if (auto* module = getCompilableComponent())
        module->xreleaseIOBuffers();
}

bool XCompilableIO::XcompileDestinationObjects (juce::Array<juce::uint16>& visitedIDs)
{
    if (visited)
        return true;

    // Set before the links are followed: if ordering a destination leads back to this point, as in
    // a feedback loop, the inner call returns at once instead of recursing without end.
    visited = true;

    for (auto* link : getOutputLinks())
    {
        auto* compilable = XCompilableLink::of (link);

        if (compilable == nullptr)
            continue;

        const auto destinationID = compilable->getDestinationID();

        if (visitedIDs.contains (destinationID))
            continue;

        // Noted before the module runs and whatever it answers. With 5 already listed and links to
        // 5, 7 and 7, only 7 is ordered, and only once.
        visitedIDs.add (destinationID);

        // A destination that is not compilable is logged there and counts as ordered.
        if (! compilable->XcompileDestinationObject())
            visited = false;
    }

    return visited;
}

bool XCompilableIO::XisConnectedToDifferentCore (int core) const
{
    if (getDirection() != output)
    {
        logWrongDirection ("XisConnectedToDifferentCore");
        return false;
    }

    // A destination module that is not compilable reports core 0, so it gives true when asked
    // about core 1 but not about core 0.
    for (auto* link : getOutputLinks())
        if (auto* compilable = XCompilableLink::of (link))
            if (compilable->XgetDestinationCoreNumber() != core)
                return true;

    return false;
}

juce::uint16 XCompilableIO::XgetPhysicalOutputBuffer() const
{
    if (! isOutput() || getOutputLinks().isEmpty())
        return noIOBuffer;

    auto* link = getOutputLinks().getFirst();
    auto* card = link != nullptr ? dynamic_cast<XDSPPhysicalIOCardComponent*> (link->getDestinationComponent()) : nullptr;
    return card != nullptr ? card->XgetIOBufferForPhysicalPoint (link->getDestinationIndex()) : noIOBuffer;
}

juce::uint16 XCompilableIO::XgetPhysicalInputBuffer() const
{
    if (getDirection() != input)
        return noIOBuffer;

    auto* link = getInputLink();
    auto* card = link != nullptr ? dynamic_cast<XDSPPhysicalIOCardComponent*> (link->getSourceComponent()) : nullptr;
    return card != nullptr ? card->XgetIOBufferForPhysicalPoint (link->getSourceIndex()) : noIOBuffer;
}
