// The link operations of an IO point: creating, deleting, putting back,
// joining and pasting links, and the name tags of an output's links.

#include "model/XIO.h"

#include "foundation/XLog.h"
#include "model/XConnectivityComponent.h"
#include "model/XLink.h"

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // All four ends must match: two links between the same components still differ if either index
    // differs.
    bool hasEnds (const XLink& link, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                  int destinationIndex) noexcept
    {
        return link.getSourceID() == sourceID && link.getSourceIndex() == sourceIndex
            && link.getDestinationID() == destinationID && link.getDestinationIndex() == destinationIndex;
    }
}

//==============================================================================
struct XIO::LinkCreation
{
    // Prefix of the log lines, so that a failure names the public method that was called.
    const char* operation;
    // Chooses the flag given to the new link, the list it joins and the listener callback that
    // announces it.
    bool inOutLink;
    juce::uint16 sourceID;
    int sourceIndex;
    juce::uint16 destinationID;
    int destinationIndex;
    // Kept apart from templateLink so that a null template can be told from a request that wants
    // none.
    bool followsTemplate;
    const XLink* templateLink;
    // Offset applied to the template's path; unused when followsTemplate is false.
    int dx;
    int dy;
};

// Common path of the four public create methods: check the source, make the object, initialise it,
// copy a path if asked, attach it, then tell the listeners. Until it is attached the link belongs
// to a local unique_ptr, so an early return deletes it. The caller gets a plain pointer it does
// not own, or null on failure.
XLink* XIO::createLink (const LinkCreation& request)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const juce::String operation (request.operation);
    auto* above = XgetParentObject();

    // Without its template the output variant fails as early as a wrong
    // component, the in/out variant where the link would be made.
    const bool missingTemplate = request.followsTemplate && request.templateLink == nullptr;

    // A link can only be made from the component this point belongs to, so the requested source
    // must be the parent's own ID.
    if (above == nullptr || above->XgetComponentID() != request.sourceID
        || (missingTemplate && ! request.inOutLink))
    {
        logError (operation + ": Cannot Add link. Expected Comp ID : " + juce::String (request.sourceID));
        return nullptr;
    }

    std::unique_ptr<XLink> link;

    if (! missingTemplate)
    {
        // The factory returns the base type. Ownership moves to link only if the cast succeeds;
        // otherwise created keeps the object and deletes it at the end of this block. Exactly one
        // of the two owns it at any time.
        auto created = XBaseObject::XcreateObject (XgetLinkObjectID(), this);
        link.reset (dynamic_cast<XLink*> (created.get()));

        if (link != nullptr)
            created.release();
    }

    if (link == nullptr)
    {
        logError (operation + ": Cannot create link object");
        return nullptr;
    }

    // A failure here adds no log line of its own; the unfinished link is deleted on return.
    if (! link->XinitializeNewLink (request.inOutLink ? 1 : 0, request.sourceID, request.sourceIndex,
                                    request.destinationID, request.destinationIndex))
        return nullptr;

    // The template cannot be null here, because a missing one has already led to a return above.
    if (request.followsTemplate)
        request.templateLink->XcopyPathWithOffset (link.get(), request.dx, request.dy);

    // The plain pointer outlives the release below and serves for the listeners and the return
    // value.
    auto* created = link.get();
    const bool attached = request.inOutLink ? XaddInOutSourceLink (created) : XaddOutputLink (created);

    if (! attached)
    {
        // No half-attached link may remain.
        created->detachFromDestination();
        // The unique_ptr still owns the link and deletes it on this return, which is why the
        // destination had to let go of it first.
        return nullptr;
    }

    // Once attached, the link must survive this method, so the local owner gives it up without
    // deleting it.
    link.release();

    const auto sourceID = request.sourceID;
    const auto sourceIndex = request.sourceIndex;
    const auto destinationID = request.destinationID;
    const auto destinationIndex = request.destinationIndex;

    // Listeners hear of the link only after it is attached, so they can find it in its finished
    // state.
    if (request.inOutLink)
        listeners.call ([&] (XIOListener& l)
        {
            l.XIONewInputAndOutputSourceLinkCreatedHandler (created, sourceID, sourceIndex, destinationID, destinationIndex);
        });
    else
        listeners.call ([&] (XIOListener& l)
        {
            l.XIONewOutputSourceLinkCreatedHandler (created, sourceID, sourceIndex, destinationID, destinationIndex);
        });

    XsetModified (true);
    return created;
}

XLink* XIO::XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    // The braces fill LinkCreation by position, so the order here must follow the order of its
    // fields. Adding or moving a field means changing all four calls.
    return createLink ({ "XIO::XcreateNewOutputLink", false, sourceID, sourceIndex, destinationID, destinationIndex,
                         false, nullptr, 0, 0 });
}

XLink* XIO::XcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                int destinationIndex)
{
    return createLink ({ "XIO::XcreateNewInputAndOutputSourceLink", true, sourceID, sourceIndex, destinationID,
                         destinationIndex, false, nullptr, 0, 0 });
}

XLink* XIO::XcreateNewOutputLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                      int destinationIndex, const XLink* templateLink, int dx, int dy)
{
    // A null templateLink ends in the "Expected Comp ID" log line, even when the source component
    // is right.
    return createLink ({ "XIO::XcreateNewOutputLinkWithExistingPosition", false, sourceID, sourceIndex, destinationID,
                         destinationIndex, true, templateLink, dx, dy });
}

XLink* XIO::XcreateNewInputAndOutputSourceLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex,
                                                                    juce::uint16 destinationID, int destinationIndex,
                                                                    const XLink* templateLink, int dx, int dy)
{
    // A null templateLink passes the component check here and ends in "Cannot create link object"
    // instead.
    return createLink ({ "XIO::XcreateNewInputAndOutputSourceLinkWithExistingPosition", true, sourceID, sourceIndex,
                         destinationID, destinationIndex, true, templateLink, dx, dy });
}

//==============================================================================
void XIO::XdeleteOutputSourceLink (XBaseObject* link)
{
    deleteSourceLink (link, false);
}

void XIO::XdeleteInOutSourceLink (XBaseObject* link)
{
    deleteSourceLink (link, true);
}

// The order matters: the link is first taken off its ends, then the listeners are told while the
// pointer is still good, and only then is it given to releaseDetachedLink. Nothing may use the
// link after that last call.
void XIO::deleteSourceLink (XBaseObject* object, bool inOutLink)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* link = dynamic_cast<XLink*> (object);

    // Null or an object of another type is ignored silently: no listener is called and the point
    // is not marked modified.
    if (link == nullptr)
        return;

    link->XremoveAllLinks();

    if (inOutLink)
        listeners.call ([link] (XIOListener& l) { l.XIOInputAndOutputSourceLinkDeletedHandler (link); });
    else
        listeners.call ([link] (XIOListener& l) { l.XIOOutputSourceLinkDeletedHandler (link); });

    XsetModified (true);
    releaseDetachedLink (link);
}

XLink* XIO::XreConnectRemovedOutputLink (XBaseObject* link)
{
    return reconnectRemovedLink (link, false);
}

XLink* XIO::XreConnectRemovedInputAndOutputLink (XBaseObject* link)
{
    return reconnectRemovedLink (link, true);
}

// Puts an existing link object back instead of making a new one, so the link keeps its own ends
// and the listeners get the same callback as for a new link. On failure null is returned and the
// object stays with the caller.
XLink* XIO::reconnectRemovedLink (XBaseObject* object, bool inOutLink)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const juce::String operation (inOutLink ? "XIO::XreConnectRemovedInputAndOutputLink"
                                            : "XIO::XreConnectRemovedOutputLink");
    auto* link = dynamic_cast<XLink*> (object);

    // A link may only return to a point of the component it started from; its stored source ID is
    // compared with the parent's.
    if (link == nullptr || link->getSourceID() != getParentComponentID())
    {
        logError (operation + ": Cannot Add link. Unexpected Comp ID ");
        return nullptr;
    }

    // Joining comes first, and attaching is tried only if it worked. The two results are kept
    // apart because only a joined link has to be detached again on failure.
    const bool joined = link->XreConnectLinks();
    const bool attached = joined && (inOutLink ? XaddInOutSourceLink (link) : XaddOutputLink (link));

    if (! attached)
    {
        // The caller keeps (and deletes) the link: its destination must not keep it.
        if (joined)
            link->detachFromDestination();

        logError (operation + ": Cannot Add link.");
        return nullptr;
    }

    // The ends are read once before the calls, so each listener gets the same values even if an
    // earlier one changes the link.
    const auto sourceID = link->getSourceID();
    const auto sourceIndex = link->getSourceIndex();
    const auto destinationID = link->getDestinationID();
    const auto destinationIndex = link->getDestinationIndex();

    if (inOutLink)
        listeners.call ([&] (XIOListener& l)
        {
            l.XIONewInputAndOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
        });
    else
        listeners.call ([&] (XIOListener& l)
        {
            l.XIONewOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
        });

    XsetModified (true);
    return link;
}

// Looks through both the output and the in/out lists for a link with exactly these ends. False is
// also the answer, with a log line, when sourceID is not the parent's ID, so it does not by itself
// prove that the ends are free.
bool XIO::XcheckLinkAlreadyExists (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                   int destinationIndex)
{
    auto* above = XgetParentObject();

    if (above == nullptr || above->XgetComponentID() != sourceID)
    {
        logError ("XIO::XcheckLinkAlreadyExists: Cannot Add link. Expected Comp ID : " + juce::String (sourceID));
        return false;
    }

    for (auto* link : outputLinks)
        if (hasEnds (*link, sourceID, sourceIndex, destinationID, destinationIndex))
            return true;

    for (auto* link : inOutSourceLinks)
        if (hasEnds (*link, sourceID, sourceIndex, destinationID, destinationIndex))
            return true;

    return false;
}

//==============================================================================
bool XIO::XreConnectIOLinks()
{
    // Links are joined from their source side, so an input point has nothing to do and reports
    // success.
    if (direction == input)
        return true;

    // A failure is remembered but does not stop the loop, so each link in both lists gets its
    // attempt. The logged index starts again at 0 for the second list.
    bool joined = true;

    const auto joinAll = [&joined] (const juce::OwnedArray<XLink>& links)
    {
        for (int i = 0; i < links.size(); ++i)
        {
            if (! links.getUnchecked (i)->XreConnectLinks())
            {
                logError ("XIO::XreConnectIOLinks: Error reconnecting output link number:" + juce::String (i));
                joined = false;
            }
        }
    };

    joinAll (outputLinks);
    joinAll (inOutSourceLinks);
    return joined;
}

// Keeps the first of each set of equal output links and deletes the later ones. The answer is true
// when there was nothing to remove and false when duplicates were found, even though they are gone
// by then. In/out links are not looked at.
bool XIO::XremoveDuplicateOutputLinks()
{
    juce::Array<XLink*> duplicates;

    // Duplicates are only collected here, since removing them now would shift the indices of both
    // loops. For links A, B, A, A the pass at 0 collects those at 2 and 3, the pass at 1 finds
    // nothing, and 2 and 3 are then skipped.
    for (int i = 0; i < outputLinks.size(); ++i)
    {
        auto* first = outputLinks.getUnchecked (i);

        if (duplicates.contains (first))
            continue;

        for (int j = i + 1; j < outputLinks.size(); ++j)
        {
            auto* later = outputLinks.getUnchecked (j);

            if (! duplicates.contains (later) && later->XisSameConnection (first))
                duplicates.add (later);
        }
    }

    for (auto* duplicate : duplicates)
    {
        // The destination must let go first, because the next call deletes the object.
        duplicate->detachFromDestination();
        outputLinks.removeObject (duplicate, true);
        XUtility::XlogMessage (XUtility::XlogError,
                               "XIO::XremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates");
    }

    // The array now holds pointers to deleted links, so only its size may be used.
    return duplicates.isEmpty();
}

// Deletes the link from whichever list owns it. A link in neither list is left alone, but the
// connected state is worked out again either way.
void XIO::dropUnjoinedLink (XLink* link)
{
    // Never joined, so no destination point knows it.
    if (outputLinks.contains (link))
        outputLinks.removeObject (link, true);
    else if (inOutSourceLinks.contains (link))
        inOutSourceLinks.removeObject (link, true);

    recomputeConnected();
}

//==============================================================================
bool XIO::XreConnectIOLinksFromPastedObjects (XIO* copiedPoint, const juce::Array<juce::uint16>& oldIDs,
                                              const juce::Array<juce::uint16>& newIDs, int dx, int dy)
{
    if (copiedPoint == nullptr || XgetParentObject() == nullptr)
        return false;

    // The links of a paste are made by the points they start from, so an input only refreshes its
    // connected state.
    if (direction == input)
    {
        recomputeConnected();
        return true;
    }

    // The second call stands to the left of &&, so the in/out links are recreated even when an
    // output link failed. Swapping the operands would skip them.
    bool recreated = recreatePastedLinks (copiedPoint->outputLinks, false, oldIDs, newIDs, dx, dy);
    recreated = recreatePastedLinks (copiedPoint->inOutSourceLinks, true, oldIDs, newIDs, dx, dy) && recreated;

    recomputeConnected();
    return recreated;
}

// oldIDs and newIDs run in parallel: the component at an index in the first was pasted under the
// ID at the same index in the second. With oldIDs 5, 8 and newIDs 12, 13, a copied link to 8 is
// recreated to 13, while a link to 20 is skipped. A skipped link does not count as a failure.
bool XIO::recreatePastedLinks (const juce::OwnedArray<XLink>& copiedLinks, bool inOutLinks,
                               const juce::Array<juce::uint16>& oldIDs, const juce::Array<juce::uint16>& newIDs,
                               int dx, int dy)
{
    bool recreated = true;
    const auto sourceID = getParentComponentID();

    // Walk a copy: pasting into the component it was copied from adds to these lists.
    const juce::Array<XLink*> links (copiedLinks.begin(), copiedLinks.size());

    for (int i = 0; i < links.size(); ++i)
    {
        auto* copied = links.getUnchecked (i);
        const int pair = oldIDs.indexOf (copied->getDestinationID());

        // Its destination was not pasted.
        if (! juce::isPositiveAndBelow (pair, newIDs.size()))
            continue;

        // The copied link doubles as the template, so the new one takes its path moved by dx and
        // dy. The source indices carry over unchanged; only the component IDs differ.
        auto* created = inOutLinks
            ? XcreateNewInputAndOutputSourceLinkWithExistingPosition (sourceID, copied->getSourceIndex(), newIDs[pair],
                                                                      copied->getDestinationIndex(), copied, dx, dy)
            : XcreateNewOutputLinkWithExistingPosition (sourceID, copied->getSourceIndex(), newIDs[pair],
                                                        copied->getDestinationIndex(), copied, dx, dy);

        // Creating attaches the link to this point, and XreConnectLinks then joins its ends. One
        // failure makes the result false but the remaining links are still tried.
        if (created == nullptr || ! created->XreConnectLinks())
        {
            logError ("XIO::XreConnectIOLinksFromPastedObjects: Error reconnecting output link number:" + juce::String (i));
            recreated = false;
        }
    }

    return recreated;
}

//==============================================================================
bool XIO::XhasLinkTag (juce::String& tagName) const
{
    // An input point logs an error and answers false, the same answer as for an output without
    // tags.
    if (! isOutput())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XIO::XhasLinkTag: Trying to check name tag for an input point");
        return false;
    }

    // The first tagged link supplies the name. tagName is written only when true is returned.
    for (auto* link : outputLinks)
    {
        if (link->isTagged())
        {
            tagName = link->getTagName();
            return true;
        }
    }

    return false;
}

bool XIO::XapplyLinkTagName (const juce::String& tagName)
{
    if (! isOutput())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XIO::XapplyLinkTagName: Trying to modify name tag for an input point");
        return false;
    }

    // Only links that already carry a tag are renamed; untagged ones stay untagged. The result is
    // true even if no link had a tag.
    for (auto* link : outputLinks)
        if (link->isTagged())
            link->XsetLinkTag (true, tagName);

    return true;
}

// True means the name is still free among this point's tagged output links. False means that one
// of them has it, or that this is not an output.
bool XIO::XcheckLinkTagName (const juce::String& tagName) const
{
    if (! isOutput())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XIO::XcheckLinkTagName: Trying to check name tag for an input point");
        return false;
    }

    // The comparison is case-sensitive, and the name of an untagged link does not count.
    for (auto* link : outputLinks)
        if (link->isTagged() && link->getTagName() == tagName)
            return false;

    return true;
}
