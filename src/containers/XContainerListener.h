#pragma once

#include <juce_core/juce_core.h>

class XBaseContainer;
class XBaseObject;

/**
    Told what happens to a container's children: the selectable displays and
    editors that show a container implement it and register with it
    (XBaseContainer::XaddContainerListener for additions, size and bulk
    changes, XBaseContainer::XaddRemovalListener for removals).

    Calls come synchronously on the thread that changed the container (the
    message thread), the last registered listener first. A listener may
    unregister itself while it is told.
*/
class XContainerListener
{
public:
    virtual ~XContainerListener() = default;

    /** The child has been added (it is in the container). */
    virtual void XchildAdded (XBaseObject* child) = 0;

    /** The child has been taken out; it is deleted right after unless the
        undo stack holds it. */
    virtual void XchildRemoved (XBaseObject* child) = 0;

    /** The container's extent has changed. */
    virtual void XcontainerSizeChanged (int width, int height) = 0;

    /** A panel container's background has changed: its colour (empty for
        none) and its image name, as they now stand. */
    virtual void XbackgroundChanged (const juce::String& colour, const juce::String& imageName) = 0;

    /** An undo is about to change many children at once, and is done. */
    virtual void XbulkChangeBegin() = 0;
    virtual void XbulkChangeEnd() = 0;

    /** The container is being deleted, and its children with it (they are
        still whole during the call): whoever shows it lets go of both now,
        whatever deleted it (an import, an undo step dropped, its owner).
        Told once, whether registered for changes, removals or both.

        The call comes from the container base's destructor: the classes
        built on it have finished theirs, and its other bases may have too.
        A listener uses the container only as an XBaseContainer (its
        identity, its children): a dynamic_cast to any other class gives
        null, a virtual call reaches the base's own version, and what it
        compares must have been kept beforehand or held weakly (a weak
        reference to a part already gone is null). */
    virtual void XcontainerDeleted (XBaseContainer& container) = 0;
};
