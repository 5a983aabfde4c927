#pragma once

#include "model/DefinitionElement.h"

namespace XDefinitionAttributes { class AttributeTable; }

/**
    The root of every definition: the fixed description of one kind of object
    (module, device, card, IO point, link, control, container, editor, panel,
    protocol), read once from a DEFINITION element of a definition library
    document and only read afterwards.

    Where a definition describes a class of model object, its identifier is the
    type identifier under which the factory builds that class.

    Read from the element here: ID, HIDDEN, NAME, DESC, CAT1 and CAT2; other
    attributes are left to the subclasses. The virtual operations are the
    definition's slots, in slot order.

    Ownership: a definition belongs to the library that loaded it and lives
    until the libraries are released; everyone else keeps plain pointers.
    Loaded on the message thread, read-only afterwards (only custom protocol
    definitions change, through the setters, on the message thread).
*/
class XObjectDefinition
{
public:
    virtual ~XObjectDefinition();

    //==============================================================================
    /** Slot 1: reads the definition from a DEFINITION element and returns its
        identifier, 0 meaning invalid.

        A null element logs "XObjectDeifnition->XloadXML: XML element is null.
        Definition Skipped!" at level 1. An identifier of 0 (absent, 0 or no
        digits) logs "XObjectDeifnition->XloadXML: Cannot find definition ID.
        Definition Skipped!" at level 1 unless zero identifiers are allowed.
        A present element is read by loadDefinition. */
    int XloadXML (const juce::XmlElement* element);

    /** Slot 1 over a present element of either tree (DefinitionElement): the
        libraries load their documents through it. A subclass that reads more
        overrides it, reading its base first and stopping with 0 when the base
        gave 0. */
    virtual int loadDefinition (const DefinitionElement& element);

    /** Slot 2: writes the attributes ID, NAME and DESC (texts entity-encoded),
        one write each (a text holding any of the five encoded characters in
        three or more); false at the first refused write. No element name or
        bracket is written. */
    virtual bool XexportXML (juce::OutputStream& stream) const;

    /** Slot 3: copies identifier, name, description, the zero-identifier and
        hidden flags and both categories into the target. */
    virtual void XcopyDefinition (XObjectDefinition& target) const;

    //==============================================================================
    int XgetID() const noexcept                             { return identifier; }
    const juce::String& XgetName() const noexcept           { return name; }
    const juce::String& XgetDescription() const noexcept    { return description; }
    bool XisZeroIDAllowed() const noexcept                  { return zeroIDAllowed; }
    bool XisHidden() const noexcept                         { return hidden; }
    const juce::String& XgetCategory1() const noexcept      { return category1; }
    const juce::String& XgetCategory2() const noexcept      { return category2; }

    /** Used by the protocol screens on custom protocol definitions. */
    void XsetID (int newID) noexcept                        { identifier = newID; }
    void XsetName (const juce::String& newName)             { name = newName; }
    void XsetDescription (const juce::String& newText)      { description = newText; }

protected:
    /** The root is never made on its own; the parameter kinds allow identifier 0. */
    explicit XObjectDefinition (bool allowZeroID = false) noexcept;

    /** The root's part of slot 1 over the attributes of a present element,
        gathered by a subclass that reads many more of them: the same result
        and log line. */
    int xloadRootAttributes (const XDefinitionAttributes::AttributeTable& attributes);

private:
    int identifier = 0;
    juce::String name;
    juce::String description;
    bool zeroIDAllowed = false;
    bool hidden = false;
    juce::String category1;
    juce::String category2;

    JUCE_DECLARE_NON_COPYABLE (XObjectDefinition)
};

//==============================================================================
/** A definition with the maker's names: MANUFACTURER, OEM (the brand under
    which a rebadged device is sold) and REGION; all empty by default. Exported
    and copied with the root's fields. Same ownership and thread as the root. */
class XManufacturerDefinition : public XObjectDefinition
{
public:
    XManufacturerDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    /** The root's attributes, then MANUFACTURER, OEM and REGION, entity-encoded. */
    bool XexportXML (juce::OutputStream& stream) const override;

    /** The root's copy; the three texts only when the target is an
        XManufacturerDefinition too (another target keeps its own). */
    void XcopyDefinition (XObjectDefinition& target) const override;

    const juce::String& XgetManufacturer() const noexcept   { return manufacturer; }
    const juce::String& XgetOEM() const noexcept            { return oem; }
    const juce::String& XgetRegion() const noexcept         { return region; }

    void XsetManufacturer (const juce::String& newText)     { manufacturer = newText; }

private:
    juce::String manufacturer;
    juce::String oem;
    juce::String region;
};

//==============================================================================
/** A definition of something the user drags from the component library: its
    icon (IMAGE, a resource name), drag cursor (DRAG_CUR), drag data kind
    (DRAG_TYPE, which decides where it may be dropped), list position
    (DISPLAY_ORDER), and whether and how far the number of such objects per
    container is limited (LIMITED_OBJ, TOTAL_LIMIT). Not exported or copied
    beyond its base. */
class XDragableDefinition : public XManufacturerDefinition
{
public:
    XDragableDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    const juce::String& XgetImage() const noexcept          { return image; }
    const juce::String& XgetDragCursor() const noexcept     { return dragCursor; }
    const juce::String& XgetDragType() const noexcept       { return dragType; }
    int XgetDisplayOrder() const noexcept                   { return displayOrder; }
    bool XisLimitedObject() const noexcept                  { return limitedObject; }
    int XgetTotalLimit() const noexcept                     { return totalLimit; }

private:
    juce::String image;
    juce::String dragCursor;
    juce::String dragType;
    int displayOrder = 0;
    bool limitedObject = false;
    int totalLimit = 0;
};

//==============================================================================
/** The definition of an IO point kind: nothing beyond the root. */
class XIODefinition final : public XObjectDefinition
{
public:
    XIODefinition() = default;
};

/** The definition of a link kind: nothing beyond the root. */
class XLinkDefinition final : public XObjectDefinition
{
public:
    XLinkDefinition() = default;
};

/** The definition of an editor kind: nothing beyond the root. */
class XEditorDefinition final : public XObjectDefinition
{
public:
    XEditorDefinition() = default;
};
