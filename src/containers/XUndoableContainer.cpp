/*
 * Records added, modified and removed children and links on a stack and takes back one user
 * operation at a time. Group start markers divide the stack: an undo drops the markers on top,
 * pops entries down to the next marker and sorts them into components and links, which are
 * restored in a fixed order. Modified objects are found again by component ID or by the ends of
 * their connection, and the saved copy is cloned onto the live object. The held-by-undo flag says
 * whether an object belongs to the stack or to the model.
 */
#include "containers/XUndoableContainer.h"

#include "foundation/XLog.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"
#include "model/XNamedComponent.h"
#include "model/XUniqueName.h"

#include <vector>

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // The line of a link entry that cannot be undone: its source point is
    // missing, or found but not a point that links leave.
    juce::String linkUndoFailure (int action, bool sourceFound)
    {
        const juce::String what = action == XUndoEntry::add    ? (sourceFound ? "deleting" : "delete")
                                : action == XUndoEntry::modify ? "modify"
                                                               : "add";

        return "XUndoableContainer::XperformUndoAction: Error " + what + " link object. "
             + (sourceFound ? "Inavlid IO type. " : "") + "Abort undo";
    }

    juce::String nameOf (const XBaseObject& object)
    {
        if (auto* named = dynamic_cast<const XNamedComponent*> (&object))
            return named->XgetName();

        return {};
    }
}

XUndoableContainer::XUndoableContainer() = default;

XUndoableContainer::~XUndoableContainer()
{
    // Done explicitly because plain destruction of the entries would delete each owned object,
    // including those whose flag says they went back to the model.
    XclearUndoBuffer();
    undoRunning = false;
}

//==============================================================================
void XUndoableContainer::XpushUndoBuffer (int action, XBaseObject* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // While loading or undoing nothing is recorded, whatever a group says.
    if (! isRecording())
        return;

    if (object == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XUndoableContainer::XpushUndoBuffer: Trying to push in empty object. Ignored!");
        return;
    }

    switch (action)
    {
        case XUndoEntry::modify:
            // Only the newest entry is compared. Changes to A, A and B give two entries; A, B and
            // A give three, and undoing them newest first still ends with A's oldest state. A
            // marker on top also forces a new copy, so each operation saves its own starting
            // state.
            if (isNewestEntry (XUndoEntry::modify) && undoStack.back()->getObject() != nullptr)
            {
                // Consecutive changes of one component, or of one link, keep the oldest saved state.
                if (dynamic_cast<XSizableComponent*> (object) != nullptr)
                {
                    if (isSameSavedComponent (*object))
                        return;
                }
                else if (auto* link = dynamic_cast<XLink*> (object))
                {
                    if (link->XisSameConnection (dynamic_cast<const XLink*> (undoStack.back()->getObject())))
                        return;
                }
                else
                {
                    XUtility::XlogMessage (XUtility::XlogError, "XUndoableContainer::XpushUndoBuffer: Unhandled object type! Abort push!");
                    return;
                }
            }

            // The copy takes the object's present values, so callers must push before they change
            // anything. No marker is pushed here: without a call to startUndoGroup or
            // XstartMultiObjectUndo first, the change joins the operation already on top.
            pushModifyCopy (*object);
            return;

        case XUndoEntry::add:
            // Holds the live pointer. If the child is removed later, the removal entry above keeps
            // that same object and the undo puts it back, so this pointer is still right when its
            // turn comes.
            undoStack.push_back (XUndoEntry::makeAdd (object));
            return;

        case XUndoEntry::removal:
            // The removal kept the object alive for us: the stack owns it now.
            undoStack.push_back (XUndoEntry::makeOwning (XUndoEntry::removal, std::unique_ptr<XBaseObject> (object)));
            return;

        default:
            logError ("XUndoableContainer::XpushUndoBuffer: Invalid Type :" + juce::String (action));
            return;
    }
}

bool XUndoableContainer::isNewestEntry (int action) const noexcept
{
    // The empty test must come first, since back() on an empty vector is undefined.
    return ! undoStack.empty() && undoStack.back()->getAction() == action;
}

bool XUndoableContainer::isSameSavedComponent (const XBaseObject& object) const
{
    // Compares IDs because the stack holds a copy, so the addresses differ. The caller must have
    // checked that there is a newest entry with an object.
    return undoStack.back()->getObject()->XgetComponentID() == object.XgetComponentID();
}

void XUndoableContainer::pushModifyCopy (XBaseObject& object)
{
    auto copy = XBaseObject::XcreateObject (object.XgetObjectTypeID(), object.XgetParentObject());

    // Without a copy nothing is pushed, and this change cannot be undone.
    if (copy == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XUndoableContainer::XpushUndoBuffer: Error creating a copy of the object! Abort push!");
        return;
    }

    object.XobjectClone (*copy, false);
    undoStack.push_back (XUndoEntry::makeOwning (XUndoEntry::modify, std::move (copy)));
}

void XUndoableContainer::xpushUndoGroupStart()
{
    // Outside a group, two added children give marker, add, marker, add and take two undos; inside
    // one they give marker, add, add and take one. Refusing a second marker on top of the first
    // keeps operations that change nothing from piling up.
    if (! isRecording() || groupOpen || isNewestEntry (XUndoEntry::groupStart))
        return;

    undoStack.push_back (XUndoEntry::makeGroupStart());
}

void XUndoableContainer::XstartMultiObjectUndo()
{
    // Must come before the flag is set, because an open group suppresses new markers.
    xpushUndoGroupStart();
    groupOpen = true;
}

void XUndoableContainer::XendMultiObjectUndo()
{
    // A flag and not a count: with nested groups the first end closes them all.
    groupOpen = false;
}

void XUndoableContainer::startUndoGroup()
{
    xpushUndoGroupStart();
}

bool XUndoableContainer::isRecordingUndo() const
{
    return isRecording();
}

void XUndoableContainer::pushUndoEntry (UndoAction action, XBaseObject* link)
{
    // The action goes through as a plain number, so the values of UndoAction must match those of
    // XUndoEntry::Action.
    XpushUndoBuffer (action, link);
}

void XUndoableContainer::XsuspendUndo()
{
    // Not counted either: one XresumeUndo ends several suspensions.
    suppressed = true;
}

void XUndoableContainer::XresumeUndo()
{
    suppressed = false;
}

//==============================================================================
bool XUndoableContainer::XpopUndoBuffer (std::unique_ptr<XUndoEntry>& entry)
{
    // Stops at the marker and leaves it on the stack; this is what ends the loop in
    // XperformUndoAction after one operation.
    if (undoStack.empty() || isNewestEntry (XUndoEntry::groupStart))
        return false;

    entry = std::move (undoStack.back());
    undoStack.pop_back();

    // From here on the object no longer counts as the stack's, even while the entry still owns it.
    if (auto* object = entry->getObject())
        object->XsetHeldByUndo (false);

    return true;
}

void XUndoableContainer::xpopUndoStart()
{
    while (isNewestEntry (XUndoEntry::groupStart))
        undoStack.pop_back();
}

void XUndoableContainer::XperformUndoAction()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    undoRunning = true;
    notifyBulkChange (true);

    // Needed before the loop: a marker left on top by the previous undo would end it at once with
    // nothing undone.
    xpopUndoStart();

    // Newest first, as popped.
    std::vector<std::unique_ptr<XUndoEntry>> componentEntries;
    std::vector<std::unique_ptr<XUndoEntry>> linkEntries;

    for (std::unique_ptr<XUndoEntry> entry; XpopUndoBuffer (entry);)
    {
        if (dynamic_cast<XSizableComponent*> (entry->getObject()) != nullptr)
        {
            componentEntries.push_back (std::move (entry));
            continue;
        }

        if (dynamic_cast<XLink*> (entry->getObject()) != nullptr)
        {
            linkEntries.push_back (std::move (entry));
            continue;
        }

        // The entry is not kept, so the next pop destroys it together with any object it owns.
        logError ("XUndoableContainer::XperformUndoAction: Undo Pop operation. Unknown object type :"
                  + juce::String (entry->getObject()->XgetObjectTypeID()));
    }

    // Removed children come back and modified ones get their values before
    // added ones go, so that an operation's own additions are undone last.
    juce::Array<juce::uint16> namesToSettle;

    for (auto& entry : componentEntries)
    {
        switch (entry->getAction())
        {
            case XUndoEntry::modify:  restoreModifiedComponent (*entry, namesToSettle); break;
            // XaddChild would record this as a new addition if undoRunning were not set.
            case XUndoEntry::removal:  XaddChild (entry->releaseObject()); break;
            case XUndoEntry::add:     break;
            default:
                logError ("XUndoableContainer::XperformUndoAction: Invalid Action:" + juce::String (entry->getAction()));
                break;
        }
    }

    // Links go back once their components are back, and go before the
    // components they join are removed.
    for (auto& entry : linkEntries)
        undoLinkEntry (*entry);

    // The flag is clear again, so the removal deletes each added child.
    for (auto& entry : componentEntries)
        if (entry->getAction() == XUndoEntry::add)
            XremoveChild (entry->getObject());

    // Waits until the added children are gone, since only then are the names they held free.
    settleRestoredNames (namesToSettle);

    notifyBulkChange (false);
    undoRunning = false;
    XnormalizeDisplayOrder();
}

void XUndoableContainer::undoLinkEntry (XUndoEntry& entry)
{
    // Not null, because XperformUndoAction files an entry here only when its object is a link.
    auto* link = dynamic_cast<XLink*> (entry.getObject());
    const int action = entry.getAction();

    if (action != XUndoEntry::add && action != XUndoEntry::modify && action != XUndoEntry::removal)
    {
        logError ("XUndoableContainer::XperformUndoAction: Invalid Action:" + juce::String (action));
        return;
    }

    auto* source = link->XreObtainSourceDestintaionIOObject();

    if (source == nullptr)
    {
        // The entry still owns a removed link or a saved copy, which is deleted along with it; the
        // undo goes on with the next entry.
        logError (linkUndoFailure (action, false));
        return;
    }

    const int direction = source->getDirection();

    if (direction != XIO::output && direction != XIO::inOut)
    {
        logError (linkUndoFailure (action, true));
        return;
    }

    const bool inOut = direction == XIO::inOut;

    switch (action)
    {
        case XUndoEntry::add:
            // The link lives in the model: the point deletes it.
            if (inOut)
                source->XdeleteInOutSourceLink (link);
            else
                source->XdeleteOutputSourceLink (link);
            break;

        case XUndoEntry::modify:
            restoreModifiedLink (*link, direction);
            break;

        case XUndoEntry::removal:
        {
            auto* restored = inOut ? source->XreConnectRemovedInputAndOutputLink (link)
                                   : source->XreConnectRemovedOutputLink (link);

            // Back in its point's list, which owns it now; otherwise the entry deletes it.
            if (restored != nullptr)
                entry.releaseObject().release();

            break;
        }

        default:
            break;
    }
}

void XUndoableContainer::restoreModifiedLink (XLink& savedCopy, int sourceDirection)
{
    auto* live = sourceDirection == XIO::inOut ? xfindLiveInOutLink (savedCopy) : xfindLiveOutputLink (savedCopy);

    // A link that is no longer there has nothing to restore, and this is not logged.
    if (live == nullptr)
        return;

    savedCopy.XobjectClone (*live, false);
    XComponent::xsendChangeMessage (live);
}

XLink* XUndoableContainer::xfindLiveOutputLink (const XLink& savedCopy) const
{
    // A missing component and one without connectors both end as null here.
    auto* source = dynamic_cast<XConnectivityComponent*> (XgetChildByComponentID (savedCopy.getSourceID()));

    return source != nullptr ? source->XfindOutputLink (savedCopy.getSourceID(), savedCopy.getSourceIndex(),
                                                        savedCopy.getDestinationID(), savedCopy.getDestinationIndex())
                             : nullptr;
}

XLink* XUndoableContainer::xfindLiveInOutLink (const XLink& savedCopy) const
{
    auto* source = dynamic_cast<XConnectivityComponent*> (XgetChildByComponentID (savedCopy.getSourceID()));

    return source != nullptr ? source->XfindInOutSourceLink (savedCopy.getSourceID(), savedCopy.getSourceIndex(),
                                                             savedCopy.getDestinationID(), savedCopy.getDestinationIndex())
                             : nullptr;
}

void XUndoableContainer::restoreModifiedComponent (XUndoEntry& entry, juce::Array<juce::uint16>& namesToSettle)
{
    // The saved copy is deleted when this method ends, after which the entry's getObject dangles;
    // the later pass asks for the object of add entries only.
    const auto savedCopy = entry.releaseObject();

    if (savedCopy == nullptr)
        return;

    const auto savedID = savedCopy->XgetComponentID();
    auto* live = XgetChildByComponentID (savedID);

    if (live == nullptr)
    {
        logError ("XUndoableContainer::XperformUndoAction: Cannot obtain object to undo. Object ID:" + juce::String (savedID));
        return;
    }

    auto* component = dynamic_cast<XSizableComponent*> (live);

    if (component == nullptr)
        return;

    // Has to be read before the clone overwrites it.
    const auto nameBefore = nameOf (*component);
    savedCopy->XobjectClone (*component, false);
    keepNameInStep (*component, nameBefore, namesToSettle);
    XComponent::xsendChangeMessage (component);
}

// The unique-name table must follow a name that an undo puts back, or the
// name it replaces would stay taken and the restored one free for a duplicate.
void XUndoableContainer::keepNameInStep (XSizableComponent& child, const juce::String& nameBefore,
                                         juce::Array<juce::uint16>& namesToSettle)
{
    auto* table = getUniqueNameTable();
    const auto restoredName = nameOf (child);

    if (table == nullptr || dynamic_cast<XNamedComponent*> (&child) == nullptr || restoredName == nameBefore)
        return;

    // Example: a child renamed from "Amp" to "Amp 2" is undone. "Amp 2" is freed, then "Amp" is
    // entered if nobody has it. If a child added in the same operation took "Amp", the ID waits
    // for settleRestoredNames.
    table->XremoveName (nameBefore);

    // A child this same undo is about to remove may still hold the name.
    if (table->XisNameUsed (restoredName))
        namesToSettle.addIfNotAlreadyThere (child.XgetComponentID());
    else
        table->XaddName (restoredName);
}

void XUndoableContainer::settleRestoredNames (const juce::Array<juce::uint16>& childIDs)
{
    auto* table = getUniqueNameTable();

    if (table == nullptr)
        return;

    for (auto childID : childIDs)
    {
        auto* named = dynamic_cast<XNamedComponent*> (XgetChildByComponentID (childID));

        // The child may have been removed in the meantime.
        if (named == nullptr)
            continue;

        // The name finally set can differ from the restored one if another child still holds that.
        const auto freeName = xmakeUniqueName (named->XgetName());
        named->XsetName (freeName);
        table->XaddName (freeName);
    }
}

bool XUndoableContainer::XisUndoBufferEmpty()
{
    if (undoStack.empty())
        return true;

    // Two markers never lie next to each other, so more than one entry means there is something to
    // undo.
    if (undoStack.size() > 1 || ! isNewestEntry (XUndoEntry::groupStart))
        return false;

    // An undo leaves the marker of the operation it took back. When that is all there is, it is
    // dropped here, so this query can change the stack.
    undoStack.pop_back();
    return true;
}

void XUndoableContainer::XclearUndoBuffer()
{
    while (! undoStack.empty())
    {
        // Taken off the stack before it is destroyed, so whatever the object's deletion sets off
        // no longer finds the entry there.
        auto entry = std::move (undoStack.back());
        undoStack.pop_back();

        // An object whose flag was cleared has been handed back to the model:
        // it is no longer ours to delete.
        if (entry->ownsObject() && ! entry->getObject()->XisHeldByUndo())
            entry->releaseObject().release();
    }
}

const XUndoEntry* XUndoableContainer::getNewestUndoEntry() const noexcept
{
    // The pointer is good only until that entry is popped or cleared.
    return undoStack.empty() ? nullptr : undoStack.back().get();
}

//==============================================================================
void XUndoableContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    // Fetched before the move, which leaves child null.
    auto* added = child.get();

    XNamedContainer::XaddChild (std::move (child));
    xpushUndoGroupStart();
    XpushUndoBuffer (XUndoEntry::add, added);
}

void XUndoableContainer::XremoveChild (XBaseObject* child)
{
    // A foreign child stays where it is: recording it would let the stack
    // delete an object that another container owns.
    if (child != nullptr && ! getChildren().contains (child))
    {
        XBaseContainer::XremoveChild (child);
        return;
    }

    // Must be set before the removal, which deletes a child without the flag; the stack could then
    // no longer take it over.
    if (child != nullptr && isRecording())
        child->XsetHeldByUndo (true);

    XNamedContainer::XremoveChild (child);
    xpushUndoGroupStart();
    // When nothing is recorded the child may already be deleted here. XpushUndoBuffer tests
    // isRecording before it looks at the pointer, and that order has to stay.
    XpushUndoBuffer (XUndoEntry::removal, child);
}

void XUndoableContainer::XremoveAllChildren()
{
    XNamedContainer::XremoveAllChildren();
    // The whole history has to go, because add entries would point at children that no longer
    // exist. Removing all children therefore cannot be undone.
    XclearUndoBuffer();
}
