/*
 * Builds undo entries through factories that settle who owns the object.
 */
#include "containers/XUndoEntry.h"

XUndoEntry::XUndoEntry (int actionCode, XBaseObject* target, std::unique_ptr<XBaseObject> owned)
    : action (actionCode), object (target), ownedObject (std::move (owned))
{
}

XUndoEntry::~XUndoEntry() = default;

std::unique_ptr<XUndoEntry> XUndoEntry::makeAdd (XBaseObject* object)
{
    return std::unique_ptr<XUndoEntry> (new XUndoEntry (add, object, nullptr));
}

std::unique_ptr<XUndoEntry> XUndoEntry::makeOwning (Action action, std::unique_ptr<XBaseObject> object)
{
    auto* target = object.get();

    // The flag tells XUndoableContainer that the object is the stack's to delete.
    if (target != nullptr)
        target->XsetHeldByUndo (true);

    return std::unique_ptr<XUndoEntry> (new XUndoEntry (action, target, std::move (object)));
}

std::unique_ptr<XUndoEntry> XUndoEntry::makeGroupStart()
{
    return std::unique_ptr<XUndoEntry> (new XUndoEntry (groupStart, nullptr, nullptr));
}

std::unique_ptr<XBaseObject> XUndoEntry::releaseObject() noexcept
{
    // Only ownership moves: getObject still returns the address, which dangles once the new owner
    // deletes the object.
    return std::move (ownedObject);
}
