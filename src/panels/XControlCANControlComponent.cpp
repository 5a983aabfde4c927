/*
 * Extends the base panel control by one stored number: the methods run the base version first,
 * then copy, read or write the number, or take one row off the sheet.
 */
#include "panels/XControlCANControlComponent.h"

#include "foundation/XLog.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "panels/HardwarePanelControlRows.h"

namespace Attributes = XObjectXMLNames::Attributes;

void XControlCANControlComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    // The base part is already copied here, even into a target of another class; the number needs
    // the cast.
    auto* other = dynamic_cast<XControlCANControlComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlCANControlComponent::XobjectClone: Invalid object type!");
        return;
    }

    other->controlNumber = controlNumber;
}

bool XControlCANControlComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // An absent attribute gives 0, which matches the save: it leaves out a zero.
    controlNumber = (juce::uint8) XDefinitionAttributes::XreadInteger (element, Attributes::controlId, 0);
    return true;
}

bool XControlCANControlComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                                     bool definitionDetails) const
{
    return XControlBaseComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails)
        && (controlNumber == 0 || XObjectXML::XwriteAttribute (stream, Attributes::controlId, controlNumber));
}

bool XControlCANControlComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlBaseComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // Has to follow the base call, which would otherwise put the row back.
    removeRow (table, HardwarePanelControlRows::showUnit);
    return true;
}
