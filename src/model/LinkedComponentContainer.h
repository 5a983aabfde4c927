#pragma once

#include <juce_core/juce_core.h>

class XBaseObject;
class XIO;

/**
    The side of a container that links and IO points call: a link finds the
    components at its two ends by their component identifiers, asks whether
    a name tag is still free, and an IO point records the links it gains and
    loses on the container's undo stack.

    Every container implements it (XBaseContainer, in the containers library
    above this one); a container without an undo stack never records. Points
    and links find it by looking at their owner component as a
    LinkedComponentContainer, so it lives here, below the containers.

    Message thread only, like the containers themselves.
*/
class LinkedComponentContainer
{
public:
    /** What a point records: the codes of the container's undo entries. */
    enum UndoAction
    {
        linkAdded = 1,
        linkRemoved = 3
    };

    virtual ~LinkedComponentContainer() = default;

    /** The child registered under the identifier, or null. */
    virtual XBaseObject* XgetChildByComponentID (juce::uint16 componentID) const = 0;

    /** False when an output point of a connectable child, other than the point
        to skip (which may be null), already carries a link tagged with exactly
        this name; true otherwise. */
    virtual bool XisLinkTagNameFree (const juce::String& tagName, XIO* pointToSkip) = 0;

    /** Starts a new undo group, unless the container records nothing now or
        the newest entry already starts one. */
    virtual void startUndoGroup() = 0;

    /** True while changes are recorded: never while the container loads, runs
        an undo, or has no undo stack. */
    virtual bool isRecordingUndo() const = 0;

    /** Records a link added (the model keeps it) or removed (the stack takes
        it and marks it held by undo: the caller must have let go of it). Only
        call this while isRecordingUndo is true. */
    virtual void pushUndoEntry (UndoAction action, XBaseObject* link) = 0;
};
