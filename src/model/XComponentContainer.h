#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

class XUniqueName;

/**
    The side of a container that the component chain calls: a sizable
    component that is itself a container hands its container attributes, its
    children and their drawing over to it, a sizable child takes the range of
    its position from it, and a named child renames itself through its
    unique-name table.

    Every container implements it (XBaseContainer, in the containers library
    above this one); the component chain finds it by looking at an object, or
    at its parent, as an XComponentContainer. It lives here so that the model
    reaches containers without knowing their classes.

    Message thread only, like the containers themselves.
*/
class XComponentContainer
{
public:
    virtual ~XComponentContainer() = default;

    /** Reads CONTAINER_WIDTH and CONTAINER_HEIGHT (absent: 0) and stores them
        without telling anybody. */
    virtual bool XloadContainerSizeXML (const juce::XmlElement& element) = 0;

    /** Writes CONTAINER_WIDTH and CONTAINER_HEIGHT; false when a write fails. */
    virtual bool XsaveContainerSizeXML (juce::OutputStream& stream) const = 0;

    /** Creates and loads the children and the editing attributes of the
        container's element; false when a child cannot be made or loaded. */
    virtual bool XloadContainerXML (const juce::XmlElement& element) = 0;

    /** Writes every child's element and then the editing attributes, between
        the container's start and end tags; false at the first failed child. */
    virtual bool XsaveContainerXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const = 0;

    /** Draws the children into the system drawing; false at the first failure. */
    virtual bool XexportChildrenDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                     int& handleCounter) = 0;

    /** The container's extent: the range of its children's positions. */
    virtual int XgetContainerWidth() const = 0;
    virtual int XgetContainerHeight() const = 0;

    /** True for the kinds whose bit is set in the mask (bit 0, value 1: the
        project; bit 1 a DSP schematic; ...); false for every other container. */
    virtual bool XisContainerKindInMask (int kindMask) const = 0;

    /** Whether the drawing of the container is that of its children. */
    virtual bool drawsChildrenInDXF() const = 0;

    /** The table that keeps the children's names unique, or null when the
        container allows equal names. */
    virtual XUniqueName* getUniqueNameTable() noexcept = 0;

    /** The kind bit of the project container. */
    static constexpr int projectKind = 1;
};
