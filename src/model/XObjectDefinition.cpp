/*
 * Reads, exports and copies the common fields of definitions, one class layer at a time. Loading
 * enters at XloadXML or directly at the virtual loadDefinition; an override here runs its base
 * first and reads its own attributes only after a nonzero result. The identifier thus doubles as
 * the success flag. Export and copy also start with the root's fields, so the root's attributes
 * come first in the output.
 */
#include "model/XObjectDefinition.h"

#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionXMLNames.h"
#include "foundation/XLog.h"
#include "model/XObjectXMLWriting.h"
#include "foundation/XXmlText.h"

namespace A = XDefinitionXMLNames::Attributes;
using namespace XDefinitionAttributes;

XObjectDefinition::XObjectDefinition (bool allowZeroID) noexcept
    : zeroIDAllowed (allowZeroID)
{
}

XObjectDefinition::~XObjectDefinition() = default;

int XObjectDefinition::XloadXML (const juce::XmlElement* element)
{
    if (element == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XObjectDeifnition->XloadXML: XML element is null. Definition Skipped!");
        return 0;
    }

    // The call is virtual, so the override of the most derived class runs, not just the root's
    // reading.
    return loadDefinition (DefinitionElement (*element));
}

int XObjectDefinition::loadDefinition (const DefinitionElement& element)
{
    return xloadRootAttributes (AttributeTable (element));
}

int XObjectDefinition::xloadRootAttributes (const AttributeTable& attributes)
{
    // The identifier is stored before it is checked: a refused load leaves it at 0, while the
    // other fields keep their earlier values.
    identifier = XreadInteger (attributes, A::id);

    if (identifier == 0 && ! zeroIDAllowed)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XObjectDeifnition->XloadXML: Cannot find definition ID. Definition Skipped!");
        return 0;
    }

    hidden = XreadFlag (attributes, A::hidden);
    name = XreadText (attributes, A::name);
    description = XreadText (attributes, A::description);
    category1 = XreadText (attributes, A::category1);
    category2 = XreadText (attributes, A::category2);
    // Where zero is allowed, the fields above are filled and the result can still be 0, so the
    // result alone does not tell this case from a refusal.
    return identifier;
}

bool XObjectDefinition::XexportXML (juce::OutputStream& stream) const
{
    // The chain stops at the first refused write, but attributes written before it stay in the
    // stream. The hidden flag and the categories are not exported.
    return XObjectXML::XwriteAttribute (stream, A::id, identifier)
        && XObjectXML::writeEncodedAttribute (stream, A::name, name)
        && XObjectXML::writeEncodedAttribute (stream, A::description, description);
}

// Identifier and name are overwritten too, so the target should not be one a library already
// holds: its indexes would keep the old keys.
void XObjectDefinition::XcopyDefinition (XObjectDefinition& target) const
{
    target.identifier = identifier;
    target.name = name;
    target.description = description;
    target.zeroIDAllowed = zeroIDAllowed;
    target.hidden = hidden;
    target.category1 = category1;
    target.category2 = category2;
}

//==============================================================================
int XManufacturerDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XObjectDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    manufacturer = XreadText (element, A::manufacturer);
    oem = XreadText (element, A::oem);
    region = XreadText (element, A::region);
    return result;
}

bool XManufacturerDefinition::XexportXML (juce::OutputStream& stream) const
{
    return XObjectDefinition::XexportXML (stream)
        && XObjectXML::writeEncodedAttribute (stream, A::manufacturer, manufacturer)
        && XObjectXML::writeEncodedAttribute (stream, A::oem, oem)
        && XObjectXML::writeEncodedAttribute (stream, A::region, region);
}

void XManufacturerDefinition::XcopyDefinition (XObjectDefinition& target) const
{
    XObjectDefinition::XcopyDefinition (target);

    // The pointer form of the cast gives null for another kind of target, where the reference form
    // would throw.
    if (auto* manufacturerTarget = dynamic_cast<XManufacturerDefinition*> (&target))
    {
        manufacturerTarget->manufacturer = manufacturer;
        manufacturerTarget->oem = oem;
        manufacturerTarget->region = region;
    }
}

//==============================================================================
int XDragableDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XManufacturerDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    image = XreadText (element, A::image);
    dragCursor = XreadText (element, A::dragCursor);
    dragType = XreadText (element, A::dragType);
    displayOrder = XreadInteger (element, A::displayOrder);
    limitedObject = XreadFlag (element, A::limitedObject);
    // Read whether or not the limited flag is set, so a limit can be present on an object that is
    // not limited.
    totalLimit = XreadInteger (element, A::totalLimit);
    return result;
}
