#pragma once

#include "containers/XBaseContainer.h"
#include "model/XNamedComponent.h"

/**
    The ordinary container: children, as XBaseContainer keeps them, and a
    position, size, name, modified flag and change notification, as a named
    component has them, so that it is saved as an element of its own. Every
    container of a project except the devices derives from it.

    One rule ties the halves together: whatever changes the children marks
    the container, and its ancestors, modified; and the modified state given
    to the container reaches all its children.

    Saved: the named component's attributes with CONTAINER_WIDTH and
    CONTAINER_HEIGHT, ">", the children and EDIT_ATTR; the concrete class
    writes its element name and end tag around them.

    Owned like any child by its own container (the project by the shell).
    Message thread only.
*/
class XNamedContainer : public XBaseContainer,
                        public XNamedComponent
{
public:
    XNamedContainer();
    ~XNamedContainer() override;

    /** Adds the child and marks the container and its ancestors modified. */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** Removes the child and marks the container and its ancestors modified. */
    void XremoveChild (XBaseObject* child) override;

    /** Sets the container's own flag (posting a change message when it is now
        set), then passes the flag to every child component. Always true. */
    bool XsetModifiedState (bool flag) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNamedContainer)
};
