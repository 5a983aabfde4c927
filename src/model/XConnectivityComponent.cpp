#include "model/XConnectivityComponent.h"

#include "foundation/XLog.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XIO.h"
#include "model/XLink.h"

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // How far the walks over a list go: the declared count, the list and the walk limit.
    int walkedCount (int declaredCount, const juce::OwnedArray<XIO>& points) noexcept
    {
        return juce::jmin (declaredCount, points.size(), XConnectivityComponent::maxWalkedPoints);
    }

    bool isPairedWith (const XIO& candidate, const XIO& point) noexcept
    {
        return candidate.getPointType() == point.getPointType() && candidate.getNumber() == point.getNumber()
            && candidate.getGroupType() == point.getGroupType() && candidate.getGroupIndex() == point.getGroupIndex();
    }
}

XConnectivityComponent::XConnectivityComponent() = default;

XConnectivityComponent::~XConnectivityComponent() = default;

//==============================================================================
template <typename Visitor>
void XConnectivityComponent::forEachWalkedPoint (Visitor&& visit) const
{
    for (int i = 0; i < walkedCount (inputCount, inputPoints); ++i)
        if (auto* point = inputPoints.getUnchecked (i))
            visit (*point);

    for (int i = 0; i < walkedCount (outputCount, outputPoints); ++i)
        if (auto* point = outputPoints.getUnchecked (i))
            visit (*point);
}

bool XConnectivityComponent::XsetModifiedState (bool flag)
{
    bool changed = XNamedComponent::XsetModifiedState (flag);
    forEachWalkedPoint ([&] (XIO& point) { changed = point.XsetModifiedState (flag) || changed; });
    return changed;
}

void XConnectivityComponent::XremoveAllLinks()
{
    forEachWalkedPoint ([] (XIO& point) { point.XremoveAllLinks(); });
}

void XConnectivityComponent::XsetOwnerComponent (XComponent* newOwner)
{
    XNamedComponent::XsetOwnerComponent (newOwner);
    forEachWalkedPoint ([newOwner] (XIO& point) { point.XsetOwnerComponent (newOwner); });
}

//==============================================================================
bool XConnectivityComponent::propagatesLabels() const
{
    auto* connectivity = dynamic_cast<XConnectivityObjectDefinition*> (XgetDefinition());
    return connectivity != nullptr && connectivity->XsupportsLabelPropagation();
}

XIO* XConnectivityComponent::findPairedOutput (XIO* point, XIO* excluded) const
{
    if (point == nullptr)
        return nullptr;

    for (auto* candidate : outputPoints)
        if (candidate != nullptr && candidate != excluded && isPairedWith (*candidate, *point))
            return candidate;

    return nullptr;
}

bool XConnectivityComponent::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                    const juce::String& label, juce::String& errorText)
{
    if (propagate && propagatesLabels())
        if (auto* paired = findPairedOutput (origin, originatingPoint))
            return paired->XvalidateIOPointLabel (true, nullptr, originatingPoint, label, errorText);

    return true;
}

bool XConnectivityComponent::XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                                               const juce::String& label)
{
    if (propagate && propagatesLabels())
        if (auto* paired = findPairedOutput (origin, originatingPoint))
            return paired->XsetIOPointLabel (true, paired, originatingPoint, reserved, label);

    return true;
}

bool XConnectivityComponent::XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                const juce::String& label)
{
    if (! XNamedComponent::XsyncIOPointLabel (propagate, origin, originatingPoint, label))
        return false;

    if (propagate && propagatesLabels())
        if (auto* paired = findPairedOutput (origin, originatingPoint))
            return paired->XsyncIOPointLabel (true, nullptr, originatingPoint, label);

    return true;
}

bool XConnectivityComponent::XcheckLoopFree (XConnectivityComponent*, int, juce::int64)
{
    return true;
}

//==============================================================================
XIO* XConnectivityComponent::XgetInputPoint (int index) const noexcept
{
    return inputPoints[index];
}

XIO* XConnectivityComponent::XgetOutputPoint (int index) const noexcept
{
    return outputPoints[index];
}

bool XConnectivityComponent::XconnectInputPoint (int index, XLink* link)
{
    if (auto* point = XgetInputPoint (index))
        return point->XaddInputLink (link);

    logError ("XConnectivityComponent::XconnectInputPoint: Error conencting Input Point index:" + juce::String (index)
              + " Available Points:" + juce::String (inputPoints.size()));
    return false;
}

bool XConnectivityComponent::XconnectInOutDestPoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    if (point != nullptr && point->getDirection() == XIO::inOut)
        return point->XaddInOutDestLink (link);

    logError ("XConnectivityComponent::XconnectInOutDestPoint: Error conencting Output Point index:" + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectInputPoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    if (point != nullptr && point->XremoveInputLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectInputPoint: Error disconnecting Input Point index:" + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectOutputPoint (int index, XLink* link)
{
    auto* point = XgetOutputPoint (index);

    if (point != nullptr && point->XremoveOutputLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectOutputPoint: Error disconnecting Output Point index:" + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectInOutSourcePoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    if (point != nullptr && point->getDirection() == XIO::inOut && point->XremoveInOutSourceLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectInOutSourcePoint: Error disconnecting InOut Source Point index:"
              + juce::String (index));
    return false;
}

bool XConnectivityComponent::XdisconnectInOutDestPoint (int index, XLink* link)
{
    auto* point = XgetInputPoint (index);

    if (point != nullptr && point->getDirection() == XIO::inOut && point->XremoveInOutDestLink (link))
        return true;

    logError ("XConnectivityComponent::XdisconnectInOutDestPoint: Error disconnecting InOut Source Point index:"
              + juce::String (index));
    return false;
}

//==============================================================================
bool XConnectivityComponent::XreConnectComponentLinks()
{
    bool joined = true;

    for (int i = 0; i < juce::jmin (outputCount, outputPoints.size()); ++i)
    {
        auto* point = outputPoints.getUnchecked (i);

        if (point != nullptr && ! point->XreConnectIOLinks())
        {
            logError ("XConnectivityComponent::XreConnectComponentLinks: Error conencting Output Point index:" + juce::String (i));
            joined = false;
        }
    }

    for (int i = 0; i < juce::jmin (inputCount, inputPoints.size()); ++i)
    {
        auto* point = inputPoints.getUnchecked (i);

        if (point != nullptr && ! point->XreConnectIOLinks())
        {
            logError ("XConnectivityComponent::XreConnectComponentLinks: Error conencting Input Point index:" + juce::String (i));
            joined = false;
        }
    }

    return joined;
}

bool XConnectivityComponent::XreConnectComponentLinksFromPastedObjects (XConnectivityComponent* copiedComponent,
                                                                        const juce::Array<juce::uint16>& oldIDs,
                                                                        const juce::Array<juce::uint16>& newIDs,
                                                                        int dx, int dy)
{
    if (copiedComponent == nullptr)
        return false;

    bool recreated = true;

    const auto recreateList = [&] (const juce::OwnedArray<XIO>& copies, int copyCount,
                                   const juce::OwnedArray<XIO>& originals, int originalCount, const char* message)
    {
        const int count = juce::jmin (juce::jmin (copyCount, copies.size()), juce::jmin (originalCount, originals.size()));

        for (int i = 0; i < count; ++i)
        {
            auto* copy = copies.getUnchecked (i);
            auto* original = originals.getUnchecked (i);

            if (copy == nullptr || original == nullptr || ! original->isConnected())
                continue;

            if (! copy->XreConnectIOLinksFromPastedObjects (original, oldIDs, newIDs, dx, dy))
            {
                logError (message + juce::String (i));
                recreated = false;
            }
        }
    };

    recreateList (outputPoints, outputCount, copiedComponent->outputPoints, copiedComponent->outputCount,
                  "XConnectivityComponent::XreConnectComponentLinksFromPastedObjects: Error conencting Output Point index:");
    recreateList (inputPoints, inputCount, copiedComponent->inputPoints, copiedComponent->inputCount,
                  "XConnectivityComponent::XreConnectComponentLinksFromPastedObjects: Error conencting Input Point index:");
    return recreated;
}

bool XConnectivityComponent::XisTagNameFree (const juce::String& tagName, XIO* pointToSkip) const
{
    for (int i = 0; i < walkedCount (outputCount, outputPoints); ++i)
    {
        auto* point = outputPoints.getUnchecked (i);

        if (point != nullptr && point != pointToSkip && ! point->XcheckLinkTagName (tagName))
            return false;
    }

    return true;
}

XLink* XConnectivityComponent::XfindOutputLink (juce::uint16 sourceComponentID, int index, juce::uint16 destinationID,
                                                int destinationIndex) const
{
    if (sourceComponentID != XgetComponentID())
        return nullptr;

    auto* point = XgetOutputPoint (index);
    return point != nullptr ? point->XfindOutputLink (destinationID, destinationIndex) : nullptr;
}

XLink* XConnectivityComponent::XfindInOutSourceLink (juce::uint16 sourceComponentID, int index, juce::uint16 destinationID,
                                                     int destinationIndex) const
{
    if (sourceComponentID != XgetComponentID())
        return nullptr;

    auto* point = XgetInputPoint (index);
    return point != nullptr ? point->XfindInOutSourceLink (destinationID, destinationIndex) : nullptr;
}

//==============================================================================
void XConnectivityComponent::appendInputPoint (std::unique_ptr<XIO> point)
{
    if (point != nullptr)
        inputPoints.add (point.release());
}

void XConnectivityComponent::appendOutputPoint (std::unique_ptr<XIO> point)
{
    if (point != nullptr)
        outputPoints.add (point.release());
}

void XConnectivityComponent::setPointCounts (int numInputs, int numOutputs) noexcept
{
    inputCount = numInputs;
    outputCount = numOutputs;
}
