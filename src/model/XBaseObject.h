#pragma once

#include "model/XTypeIdentifiers.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

class XObjectPropertyTable;

/**
    The root of every object the factory creates: model objects (components,
    devices, modules, IO points, links, containers, presets), canvas objects,
    editors, proxies and physical devices.

    It carries the identity the rest of the system relies on: the type
    identifier (the factory key of the class, saved as DEF_ID), the parent (the
    container or owner the object was created for; not owned), the component
    identifier (unique within the container, 0 until one is assigned), the
    display order (-1 until placed), the type identifier of the canvas class
    that shows the object, and the held-by-undo flag (when set, a container that
    removes the object does not delete it).

    Saved to XML here: DEF_ID only; derived classes add their attributes after
    it. The virtual operations are the object's slots, in slot order; a derived
    class that replaces the attribute reader or writer or the property
    operations calls its base class's version first.

    Objects are created, changed, saved and loaded on the message thread;
    threads that create objects through the factory hold the message-manager
    lock while they do. Operations that can fail return false (null for the
    factory) and write nothing more after the first refused write.
*/
class XBaseObject
{
public:
    /** The colour XexportDXF passes on: opaque black, standing for "no colour". */
    static constexpr juce::uint32 XdefaultDXFColour = 0xFF000000;

    /** Type identifier 9999999, no parent, component identifier 0, display order
        -1, no canvas object, not held by undo. */
    XBaseObject();

    //==============================================================================
    // Slots 0 to 10.

    virtual ~XBaseObject();

    /** Slot 1: sets display order -1, the GUI type identifier 9999999 and the
        held-by-undo flag false. The factory calls it once, after it has stored
        parent and type identifier. */
    virtual void XobjectInitialize();

    /** Slot 2: copies this object's values into the target, an object of the same
        class that the factory has just made. The base copies component
        identifier, display order and GUI type identifier; never the type
        identifier, the parent or the held-by-undo flag. The complete flag asks
        derived classes for a full copy (an IO point then copies its links too). */
    virtual void XobjectClone (XBaseObject& target, bool complete) const;

    /** Slot 3: reads the object from its element; the base calls XloadXMLAttribute. */
    virtual bool XloadXML (const juce::XmlElement& element);

    /** Slot 4: reads the object's attributes. The base reads nothing and returns
        true: DEF_ID is read by whoever creates the object. */
    virtual bool XloadXMLAttribute (const juce::XmlElement& element);

    /** Slot 5: the base writes the attributes (XsaveXMLAttribute with flag2 and
        flag3) and then ">" to close the start tag. The most derived class writes
        the element's start before calling it and the end tag after. The three
        flags say which kind of file is written and travel unchanged down the
        tree; the base ignores them. */
    virtual bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const;

    /** Slot 6: writes the base attribute, a blank, DEF_ID, an equals sign and the
        type identifier in decimal within double quotes. */
    virtual bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const;

    /** Slot 7: merges the component identifier, read-only, into entry 0 of the
        property table and returns true. The two flags are the property sheet's
        edit permissions; the base does not use them. */
    virtual bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2);

    /** Slot 8: applies an edited property row. The base handles none and returns false. */
    virtual bool XsetPropertyValue (int propertyNumber, const juce::var& value);

    /** Slot 9: draws the object into the system drawing with the default colour
        (XexportDXFWithColour with XdefaultDXFColour). The handle counter numbers
        the drawing's entities and is passed on. */
    virtual bool XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                             int& handleCounter);

    /** Slot 10: draws the object in a colour. The base draws nothing and returns true. */
    virtual bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                       int& handleCounter, juce::uint32 colour);

    //==============================================================================
    /** The factory key of the object's class; 9999999 for an object the factory
        did not make. Only the factory sets it. */
    int XgetObjectTypeID() const noexcept                    { return typeID; }

    XBaseObject* XgetParentObject() const noexcept           { return parent; }
    void XsetParentObject (XBaseObject* newParent) noexcept  { parent = newParent; }

    juce::uint16 XgetComponentID() const noexcept            { return componentID; }
    void XsetComponentID (juce::uint16 newID) noexcept       { componentID = newID; }

    int XgetDisplayOrder() const noexcept                    { return displayOrder; }
    void XsetDisplayOrder (int newOrder) noexcept            { displayOrder = newOrder; }

    /** The type identifier of the canvas class that shows the object; 9999999
        when it has none. The factory sets it from the class's table row. */
    int XgetGUITypeID() const noexcept                       { return guiTypeID; }

    bool XisHeldByUndo() const noexcept                      { return heldByUndo; }
    void XsetHeldByUndo (bool shouldBeHeld) noexcept         { heldByUndo = shouldBeHeld; }

    //==============================================================================
    /** Creates an object of the class that the type identifier stands for.

        The parent is stored in the new object (not owned by it). The context is
        handed to the constructors of classes whose table row takes it (canvas
        objects get the model object they show, editors their container, a
        project device a physical device to map to, a physical device its proxy,
        a device IO card its IO board definition, proxies what their manager
        hands over) and ignored for the others.

        A built object gets parent and type identifier, then XobjectInitialize,
        then the GUI type identifier of its class; a container then gets its
        unique tables (XUniqueTableOwner). The result belongs to the caller.

        Null, with log lines at level 1, for an unknown identifier ("Unknown
        object ID"), a DSP processor identifier ("Should not instantiate"), a
        reserved identifier and an identifier whose class is not registered
        (XObjectClassRegistry): every null result logs "Not Yet Implemented".

        Any thread; callers off the message thread hold the message-manager lock.
    */
    static std::unique_ptr<XBaseObject> XcreateObject (int typeID, XBaseObject* parent = nullptr,
                                                       void* context = nullptr);

    /** The family of the class that the identifier stands for (none when the
        factory would build nothing), so that a loader can refuse a DEF_ID that
        names a class of another family than it expects. */
    static XObjectFamily XgetObjectFamily (int typeID) noexcept;

    /** The DEF_ID of an element: its leading decimal integer (blanks and a sign
        allowed; no digits give 0), or 9999999 when the attribute is absent. */
    static int XreadDefinitionID (const juce::XmlElement& element);

    //==============================================================================
    /** Creates the canvas object that shows this object on a display.

        Null when the object has no GUI type identifier (and nothing is logged).
        Otherwise the factory is called with the GUI type identifier, the display
        as parent and this object as context; null when the factory builds
        nothing (it logs why) or builds something that is not a CanvasType, which
        is then deleted. CanvasType is the canvas base class (XGUIComponent),
        which lives in a library above this one.
    */
    template <typename CanvasType>
    std::unique_ptr<CanvasType> xcreateGUIComponentFromTypeID (XBaseObject* display)
    {
        auto created = xcreateCanvasObject (display);

        if (auto* canvas = dynamic_cast<CanvasType*> (created.get()))
        {
            created.release();
            return std::unique_ptr<CanvasType> (canvas);
        }

        return {};
    }

private:
    std::unique_ptr<XBaseObject> xcreateCanvasObject (XBaseObject* display);

    int typeID = XTypeIdentifiers::XnoTypeID;
    XBaseObject* parent = nullptr;
    juce::uint16 componentID = 0;
    int displayOrder = -1;
    int guiTypeID = XTypeIdentifiers::XnoTypeID;
    bool heldByUndo = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseObject)
};
