/*
 * Supplies the base behaviour of model objects and builds them from numeric type identifiers.
 * XcreateObject finds the identifier's table row, asks the class registry for a creator under the
 * row's class name, and then sets the parent, type and unique tables itself. The identifier that
 * XsaveXMLAttribute writes is the one XreadDefinitionID reads back. The load, property and export
 * methods are minimal defaults.
 */
#include "model/XBaseObject.h"

#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "model/XObjectClassRegistry.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XUniqueTableOwner.h"
#include "foundation/XXmlText.h"

namespace
{
    void logFactoryLine (const char* text, int typeID)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XBaseObject->XcreateObject: ") + text + juce::String (typeID));
    }

    // What the table says about an identifier: the row of a class to build, or
    // null after logging why there is none.
    const XTypeIdentifierRange* findBuildableRow (int typeID)
    {
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (typeID);

        if (row == nullptr)
        {
            logFactoryLine ("Unknown object ID ", typeID);
            return nullptr;
        }

        if (row->kind == XTypeIdentifierKind::dspProcessor)
        {
            logFactoryLine ("Should not instantiate DSP Processor Object object ID ", typeID);
            return nullptr;
        }

        // Rows of other kinds are turned down without a line here; XcreateObject still logs the
        // identifier when it ends up with no object.
        if (row->kind != XTypeIdentifierKind::object)
            return nullptr;

        return row;
    }
}

//==============================================================================
XBaseObject::XBaseObject() = default;

XBaseObject::~XBaseObject() = default;

// Overwrites these fields whatever the creator put in them, which fixes its place in
// XcreateObject.
void XBaseObject::XobjectInitialize()
{
    displayOrder = -1;
    guiTypeID = XTypeIdentifiers::XnoTypeID;
    heldByUndo = false;
}

// The target keeps its own typeID and parent, so it must already have been created as the right
// type. It shares the source's componentID afterwards.
void XBaseObject::XobjectClone (XBaseObject& target, bool /*complete*/) const
{
    target.componentID = componentID;
    target.displayOrder = displayOrder;
    target.guiTypeID = guiTypeID;
}

bool XBaseObject::XloadXML (const juce::XmlElement& element)
{
    return XloadXMLAttribute (element);
}

bool XBaseObject::XloadXMLAttribute (const juce::XmlElement&)
{
    return true;
}

bool XBaseObject::XsaveXML (juce::OutputStream& stream, bool /*flag1*/, bool flag2, bool flag3) const
{
    // Attributes must precede the end of the start tag, so a failed write stops before the tag is
    // closed.
    if (! XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    return XUtility::XwriteStringToStream (XObjectXMLNames::Framing::startTagEnd, stream);
}

bool XBaseObject::XsaveXMLAttribute (juce::OutputStream& stream, bool, bool) const
{
    return XObjectXML::XwriteAttribute (stream, XObjectXMLNames::Attributes::defId, typeID);
}

bool XBaseObject::XfillPropertyList (XObjectPropertyTable& table, bool, bool)
{
    table.XsetPropertyValue (0, true, (int) componentID);
    return true;
}

// Refuses every change, including one to the componentID that XfillPropertyList lists at index 0.
bool XBaseObject::XsetPropertyValue (int, const juce::var&)
{
    return false;
}

bool XBaseObject::XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent, int& handleCounter)
{
    return XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour);
}

// Draws nothing, leaves handleCounter as it is and still reports success, so an object without a
// drawing does not count as a failed export.
bool XBaseObject::XexportDXFWithColour (juce::OutputStream&, juce::Point<int>, juce::Point<int>, int&, juce::uint32)
{
    return true;
}

//==============================================================================
std::unique_ptr<XBaseObject> XBaseObject::XcreateObject (int typeID, XBaseObject* parent, void* context)
{
    std::unique_ptr<XBaseObject> created;
    const auto* row = findBuildableRow (typeID);

    if (row != nullptr)
        if (auto creator = XObjectClassRegistry::XfindCreator (row->className))
            created = creator (parent, row->XtakesContextArgument() ? context : nullptr);

    // Reached without a row as well as without a creator, so an unknown identifier logs two lines.
    // Past this point row cannot be null.
    if (created == nullptr)
    {
        logFactoryLine ("Not Yet Implemented object ID ", typeID);
        return {};
    }

    created->parent = parent;
    created->typeID = typeID;
    created->XobjectInitialize();
    // Has to follow XobjectInitialize, which resets guiTypeID to XnoTypeID; set earlier, it would
    // be lost and xcreateCanvasObject would return nothing.
    created->guiTypeID = row->guiTypeID;

    if (auto* container = dynamic_cast<XUniqueTableOwner*> (created.get()))
        container->XsetupUniqueTables (row->XhasUniqueNameTable(), row->XhasUniqueKeyTable());

    return created;
}

XObjectFamily XBaseObject::XgetObjectFamily (int typeID) noexcept
{
    return XTypeIdentifiers::XgetObjectFamily (typeID);
}

int XBaseObject::XreadDefinitionID (const juce::XmlElement& element)
{
    const auto* name = XObjectXMLNames::Attributes::defId.name;

    // A missing attribute gives XnoTypeID and never reaches the number parser.
    if (! element.hasAttribute (name))
        return XTypeIdentifiers::XnoTypeID;

    return XUtility::XreadLeadingInteger (element.getStringAttribute (name));
}

std::unique_ptr<XBaseObject> XBaseObject::xcreateCanvasObject (XBaseObject* display)
{
    if (guiTypeID == XTypeIdentifiers::XnoTypeID)
        return {};

    // The display becomes the new object's parent, while this object is passed as context and
    // reaches the creator only if the row takes a context argument.
    return XcreateObject (guiTypeID, display, this);
}
