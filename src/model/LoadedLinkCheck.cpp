/*
 * Checks the links held by a component's points against the container's components and drops those
 * that do not fit. For each link dropFaultyLinks asks findFault for a reason; an empty text means
 * the link stays, any other text is logged as an error before the holding point drops the link.
 * The destination is looked up through the container, so the components that links lead to must
 * already be registered there when the check runs.
 */
#include "model/LoadedLinkCheck.h"

#include "foundation/XLog.h"
#include "model/LinkedComponentContainer.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"
#include "model/XSharedConstantTables.h"

namespace
{
    juce::String kindName (const XIO& point)
    {
        const auto type = point.getPointType();
        // The type indexes a table of names, so a value outside it is printed as a bare number
        // instead.
        return juce::isPositiveAndBelow (type, XSharedConstants::XnumIOKinds)
                   ? juce::String (XSharedConstants::XioKindNames[type]) + " (" + juce::String (type) + ")"
                   : "type " + juce::String (type);
    }

    juce::String describeEnds (const XLink& link)
    {
        return "SRCID=" + juce::String (link.getSourceID()) + " SRCIDX=" + juce::String (link.getSourceIndex())
             + " DSTID=" + juce::String (link.getDestinationID()) + " DSTIDX=" + juce::String (link.getDestinationIndex());
    }
}

// Returns the first fault found, worded to follow "Link refused, ". The order matters: the
// destination must be found before its point is looked up, and that point before its direction and
// kind are compared.
juce::String LoadedLinkCheck::findFault (const XConnectivityComponent& owner, const XIO& holder, int position,
                                         bool heldInInputList, const XLink& link) const
{
    const auto ownerID = owner.XgetComponentID();

    if (link.getSourceID() != ownerID)
        return "it is held by component " + juce::String (ownerID) + " but names component "
             + juce::String (link.getSourceID()) + " as its source";

    // Position is the holder's index in the list being checked, and the link must name that same
    // index as its source.
    if (link.getSourceIndex() != position)
        return "it is held by the point at position " + juce::String (position) + " but names "
             + juce::String (link.getSourceIndex()) + " as its source index";

    // The source lookup finds an in/out link's point in the input list, a normal one's in the output list.
    const bool inOut = link.isInOutLink();

    const auto direction = holder.getDirection();

    // An in/out link needs an in/out point in the input list; a normal link needs an output point
    // in the output list. An in/out point in the output list fails the second test for an in/out
    // link, and an input point in the output list gets past the first two for a normal link and is
    // caught by the third.
    if (inOut != (direction == XIO::inOut) || inOut != heldInInputList || (! inOut && direction != XIO::output))
        return juce::String (inOut ? "an in/out link" : "a normal link") + " is held by a point that cannot hold it";

    // The cast of a null result is null too, so an unknown identifier and a child that cannot be
    // connected give the same fault.
    const auto* destination = dynamic_cast<const XConnectivityComponent*> (container.XgetChildByComponentID (link.getDestinationID()));

    if (destination == nullptr)
        return "no connectable component has its destination identifier";

    // Links of both modes arrive at a point of the input list; the direction test below tells the
    // modes apart.
    const auto* arrival = destination->XgetInputPoint (link.getDestinationIndex());

    if (arrival == nullptr)
        return "its destination has no input at its destination index";

    if (arrival->getDirection() != (link.isInOutLink() ? XIO::inOut : XIO::input))
        return "its destination point cannot take a link of its mode";

    // The decision rests on the link class of the two points, while the message shows their point
    // types.
    if (holder.XgetLinkObjectID() != arrival->XgetLinkObjectID())
        return "it joins a point of kind " + kindName (holder) + " to one of kind " + kindName (*arrival);

    if (link.XgetObjectTypeID() != holder.XgetLinkObjectID())
        return "it is a link of class " + juce::String (link.XgetObjectTypeID()) + " on a point whose links are of class "
             + juce::String (holder.XgetLinkObjectID());

    return {};
}

// Returns how many links were dropped; origin only prefixes the log lines.
int LoadedLinkCheck::dropFaultyLinks (XConnectivityComponent& owner, const juce::String& origin) const
{
    int dropped = 0;

    const auto checkList = [&] (const juce::OwnedArray<XIO>& points, bool inputList)
    {
        for (int position = 0; position < points.size(); ++position)
        {
            auto* holder = points.getUnchecked (position);

            if (holder == nullptr)
                continue;

            // Works on a copy of the link pointers, since dropping a link while walking the
            // point's own lists could disturb the iteration.
            juce::Array<XLink*> links (holder->getOutputLinks().begin(), holder->getOutputLinks().size());
            links.addArray (holder->getInOutSourceLinks().begin(), holder->getInOutSourceLinks().size());

            for (auto* link : links)
            {
                const auto fault = findFault (owner, *holder, position, inputList, *link);

                if (fault.isEmpty())
                    continue;

                // Logged before the drop because describeEnds still has to read the link.
                XUtility::XlogMessageString (XUtility::XlogError, origin + ": Link refused, " + fault + ": "
                                                                      + describeEnds (*link));
                holder->dropUnjoinedLink (link);
                ++dropped;
            }
        }
    };

    // The flag must match the list passed, as findFault uses it to decide which mode of link may
    // be held there.
    checkList (owner.getInputPoints(), true);
    checkList (owner.getOutputPoints(), false);
    return dropped;
}
