#pragma once

#include "model/XBaseObject.h"

#include <memory>

/**
    One entry of an undoable container's undo stack: what was done (a child
    added, a child or link modified or removed, or the start of a user
    operation) and the object it was done to.

    An add entry points at the object that lives in the model and does not
    own it. A modify entry owns the saved copy taken before the change, a
    delete entry the object that was removed; both objects carry the
    held-by-undo flag while the stack keeps them. A group start has no object.

    Owned by the stack (XUndoableContainer), and by whoever pops it; deleting
    the entry deletes the object it owns. Message thread only.
*/
class XUndoEntry
{
public:
    enum Action
    {
        add = 1,
        modify = 2,
        removal = 3,
        groupStart = 4
    };

    /** An add entry: the object stays the model's. */
    static std::unique_ptr<XUndoEntry> makeAdd (XBaseObject* object);

    /** A modify or delete entry that takes the object and marks it held by undo. */
    static std::unique_ptr<XUndoEntry> makeOwning (Action action, std::unique_ptr<XBaseObject> object);

    static std::unique_ptr<XUndoEntry> makeGroupStart();

    ~XUndoEntry();

    int getAction() const noexcept                   { return action; }
    XBaseObject* getObject() const noexcept          { return object; }
    bool ownsObject() const noexcept                 { return ownedObject != nullptr; }

    /** Hands the owned object over (null for an add entry); the entry then
        only points at it. */
    std::unique_ptr<XBaseObject> releaseObject() noexcept;

private:
    XUndoEntry (int actionCode, XBaseObject* target, std::unique_ptr<XBaseObject> owned);

    int action;
    XBaseObject* object;
    std::unique_ptr<XBaseObject> ownedObject;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XUndoEntry)
};
