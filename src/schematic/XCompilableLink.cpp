/*
 * Passes a source output's values on to the module at the link's far end and sends releases back
 * to the source. Both end modules are looked up anew on each call, so the link stores no module
 * pointer of its own here.
 */
#include "schematic/XCompilableLink.h"

#include "foundation/XLog.h"
#include "schematic/XCompilableComponent.h"

XCompilableLink::XCompilableLink() = default;

XCompilableComponent* XCompilableLink::getDestinationModule() const noexcept
{
    return XCompilableComponent::of (getDestinationComponent());
}

XCompilableComponent* XCompilableLink::getSourceModule() const noexcept
{
    return XCompilableComponent::of (getSourceComponent());
}

void XCompilableLink::XsetDestInputHopCount (int hop)
{
    if (auto* destination = getDestinationModule())
    {
        destination->XsetComponentInputHopCount (getDestinationIndex(), hop);
        return;
    }

    XUtility::XlogMessage (XUtility::XlogError, "XCompilableLink::XsetDestInputHopCount: Cannot locate destination object");
}

void XCompilableLink::XsetLinkIOBuffer (juce::uint16 buffer)
{
    // The signed copy turns 0xFFFF into -1, the link's value for no buffer; the destination still
    // receives the unsigned number.
    ioBuffer = (juce::int16) buffer;

    if (auto* destination = getDestinationModule())
    {
        destination->XsetComponentInputIOBuffer (getDestinationIndex(), buffer);
        // Reached only when a destination took the buffer, so a link without one does not become
        // in use.
        released = false;
        return;
    }

    XUtility::XlogMessage (XUtility::XlogError, "XCompilableLink::XsetLinkIOBuffer: Cannot locate destination object");
}

bool XCompilableLink::XcompileDestinationObject()
{
    if (auto* destination = getDestinationModule())
        return destination->XcompileObject();

    XUtility::XlogMessage (XUtility::XlogError,
                           "XCompilableLink::XcompileDestinationObject: Non compilable destionation object");
    // True keeps a foreign destination from making the source point's ordering count as failed.
    return true;
}

int XCompilableLink::XgetDestinationCoreNumber() const
{
    auto* destination = getDestinationModule();
    return destination != nullptr ? destination->XgetCoreNumber() : 0;
}

void XCompilableLink::xreleaseSource()
{
    released = true;

    if (auto* source = getSourceModule())
        source->xreleaseIOBuffers();
}
