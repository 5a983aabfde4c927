#pragma once

/**
    A container that records its changes for undo, as the component chain
    sees it: while a sizable component that is such a container loads its
    element, recording is switched off, so that nothing done while loading
    can be undone.

    The undoable container (in the containers library) implements it.
    Message thread only.
*/
class XUndoSuspendable
{
public:
    virtual ~XUndoSuspendable() = default;

    /** Stops recording until XresumeUndo. */
    virtual void XsuspendUndo() = 0;

    /** Records again. */
    virtual void XresumeUndo() = 0;
};
