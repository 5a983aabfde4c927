#pragma once

#include "containers/XNamedContainer.h"
#include "containers/XUndoEntry.h"
#include "model/XUndoSuspendable.h"

#include <deque>
#include <memory>

class XIO;
class XLink;
class XSizableComponent;

/**
    A named container that records what is done to its children, so that the
    last user operation can be taken back. There is undo only: an undone step
    cannot be redone.

    The stack records children added and removed (the container records
    them itself), links added and removed (the IO points of its children
    record them, through LinkedComponentContainer), and modified children and
    links (the editors push a modify entry, which saves a copy of the object,
    before they change it). A group-start
    entry separates one user operation from the next, and one undo reverts
    every entry of the newest group: removed children come back as the same
    objects, modified ones get their saved values back, added ones are
    removed. An editor holds a group open across an operation on several
    objects (XstartMultiObjectUndo, XendMultiObjectUndo). An undo brings
    removed children back first, then puts links back (or deletes the links
    added), and removes the children added last, so that links always find
    the components at their ends.

    Nothing is recorded while the container loads its element (the component
    chain switches recording off through XUndoSuspendable) or while an undo
    runs. The stack has no size limit; it is emptied by XremoveAllChildren and
    by destruction, never by saving.

    Owns the stack, and through it the saved copies and the removed children
    it keeps (each with its held-by-undo flag set); the children added are
    the container's. The property sheet holds it by a juce::WeakReference,
    cleared before the container base tells its listeners of the deletion.
    Message thread only; no locks. Failures are logged at
    XlogError and never stop an undo: an entry that cannot be undone is
    dropped, with the objects it owned.
*/
class XUndoableContainer : public XNamedContainer,
                           public XUndoSuspendable
{
public:
    XUndoableContainer();

    /** Forgets the whole stack first (XclearUndoBuffer). */
    ~XUndoableContainer() override;

    //==============================================================================
    /** Records one change (XUndoEntry::Action): an added object (the model
        keeps it), a modified object (a copy of it is saved: call this before
        changing it) or a removed object (the stack takes it and marks it held
        by undo, so the removal must have let go of it). Consecutive modify
        pushes of the same component, or of links with the same ends, keep the
        first saved state. Nothing is
        recorded while loading or undoing; a null object and an unknown action
        are logged and ignored. */
    void XpushUndoBuffer (int action, XBaseObject* object);

    /** Starts a new group unless recording is off, a multi-object group is
        open or the newest entry already starts one. */
    void xpushUndoGroupStart();

    /** Starts a group that lasts until XendMultiObjectUndo: every change in
        between is undone in one step. */
    void XstartMultiObjectUndo();
    void XendMultiObjectUndo();

    /** Recording off (while the container loads) and back on. */
    void XsuspendUndo() override;
    void XresumeUndo() override;

    /** Whether recording is off for a load (an undo running does not count). */
    bool isUndoSuspended() const noexcept             { return suppressed; }

    /** Takes the newest entry that is not a group start off the stack, with
        its object's held-by-undo flag cleared; an object the entry owns (a
        saved copy, a removed child) goes with the entry to the caller. False,
        and the stack unchanged, when it is empty or its newest entry starts a
        group. */
    bool XpopUndoBuffer (std::unique_ptr<XUndoEntry>& entry);

    /** Drops the group starts at the top of the stack. */
    void xpopUndoStart();

    /** Undoes the newest group, between XbulkChangeBegin and XbulkChangeEnd
        of the container listeners; then renumbers the display orders. With
        nothing recorded only the listeners are told. */
    void XperformUndoAction();

    /** True when there is nothing to undo. A stack holding only a group start
        counts as empty, and the group start is dropped. */
    bool XisUndoBufferEmpty();

    /** Empties the stack, deleting the copies and removed children it holds;
        added children stay in the model. */
    void XclearUndoBuffer();

    //==============================================================================
    /** Adds the child, marks the container modified and records the addition
        as a group of its own (or as part of the open group). */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** Removes the child and records the removal, keeping the child for the
        undo; while nothing is recorded the child is deleted. A child that is
        not in this container is logged and left alone, and nothing is
        recorded. */
    void XremoveChild (XBaseObject* child) override;

    /** Removes every child (each removal recorded), then forgets the whole
        stack: the removed children are deleted. */
    void XremoveAllChildren() override;

    /** What the points of the children record about their links. */
    void startUndoGroup() override;
    bool isRecordingUndo() const override;
    void pushUndoEntry (UndoAction action, XBaseObject* link) override;

    //==============================================================================
    /** The number of entries, group starts included. */
    int getNumUndoEntries() const noexcept            { return (int) undoStack.size(); }

    /** The newest entry, or null for an empty stack. */
    const XUndoEntry* getNewestUndoEntry() const noexcept;

private:
    bool isRecording() const noexcept                 { return ! suppressed && ! undoRunning; }
    bool isNewestEntry (int action) const noexcept;
    void pushModifyCopy (XBaseObject& object);
    bool isSameSavedComponent (const XBaseObject& object) const;

    void restoreModifiedComponent (XUndoEntry& entry, juce::Array<juce::uint16>& namesToSettle);
    void undoLinkEntry (XUndoEntry& entry);
    void restoreModifiedLink (XLink& savedCopy, int sourceDirection);
    XLink* xfindLiveOutputLink (const XLink& savedCopy) const;
    XLink* xfindLiveInOutLink (const XLink& savedCopy) const;
    void keepNameInStep (XSizableComponent& child, const juce::String& nameBefore,
                         juce::Array<juce::uint16>& namesToSettle);
    void settleRestoredNames (const juce::Array<juce::uint16>& childIDs);

    std::deque<std::unique_ptr<XUndoEntry>> undoStack;
    bool undoRunning = false;
    bool groupOpen = false;
    bool suppressed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XUndoableContainer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XUndoableContainer)
};
