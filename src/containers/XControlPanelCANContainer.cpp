/*
 * Adds a bus address, a layout name and a name suffix to the common control panel. Loading,
 * saving, cloning and the property rows run the base version first and then handle what is extra
 * here. Both XloadXMLAttribute and XsetBusID derive the suffix from the bus ID, and the next
 * XsetBusID needs it to find the text to take out of the name.
 */
#include "containers/XControlPanelCANContainer.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

namespace
{
    constexpr int passwordRow = 70;
    constexpr int autoLogoutRow = 151;
    constexpr int timeoutLogoutRow = 152;

    juce::String makeIDSuffix (juce::uint8 busID)
    {
        return " (ID:" + juce::String ((int) busID) + ")";
    }
}

XControlPanelCANContainer::XControlPanelCANContainer()
    : XControlPanelContainer (kindBit, getDefaultSizeChoices(), defaultCanvasWidth, defaultCanvasHeight)
{
}

void XControlPanelCANContainer::XobjectClone (XBaseObject& target, bool complete) const
{
    // The common part is copied before the type check, so a panel of another kind still receives
    // it and only the three CAN fields are left out.
    XControlPanelContainer::XobjectClone (target, complete);

    auto* panel = dynamic_cast<XControlPanelCANContainer*> (&target);

    if (panel == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlPanelCANContainer::XobjectClone: Invalid object type!");
        return;
    }

    panel->busID = busID;
    panel->layoutResourceName = layoutResourceName;
    // Goes along so that a later XsetBusID on the copy knows which suffix to strip.
    panel->idSuffix = idSuffix;
}

bool XControlPanelCANContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::canPanel, flag1, flag2, flag3);
}

bool XControlPanelCANContainer::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;
    namespace Attributes = XObjectXMLNames::Attributes;

    if (! XControlPanelContainer::XloadXMLAttribute (element))
        return false;

    busID = (juce::uint8) XreadInteger (element, Attributes::busId);
    layoutResourceName = XreadText (element, Attributes::resource);

    // The saved name ends in this suffix; knowing it lets a later move replace it.
    idSuffix = makeIDSuffix (busID);
    return true;
}

bool XControlPanelCANContainer::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;
    namespace Attributes = XObjectXMLNames::Attributes;

    // Both are written even at their defaults; the resource may hold any text.
    return XControlPanelContainer::XsaveXMLAttribute (stream, flag2, flag3)
        && XwriteAttribute (stream, Attributes::busId, (int) busID)
        && XObjectXML::writeEncodedAttribute (stream, Attributes::resource, layoutResourceName);
}

bool XControlPanelCANContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlPanelContainer::XfillPropertyList (table, permission1, permission2))
        return false;

    // CAN panels have no password, and so no logouts, even when a file gives one.
    removePropertyRows (table, { passwordRow, autoLogoutRow, timeoutLogoutRow });
    return true;
}

bool XControlPanelCANContainer::XloadContainerXMLFromResource (const juce::String& resourceName)
{
    // The resource name serves here for the lookup and the parse message; XsetResourceName is what
    // stores it.
    return loadLayoutFromResource (resourceName,
        { XObjectXMLNames::Elements::canPanel,
          "XControlPanelCANContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:",
          "XControlPanelCANContainer->XloadContainerXMLFromResource: Node NOT found:" });
}

void XControlPanelCANContainer::XsetBusID (juce::uint8 newBusID)
{
    // With the name "Keys (ID:3)" and the suffix " (ID:3)", a move to bus 5 gives first "Keys",
    // then "Keys (ID:5)". The old suffix has to go before idSuffix is overwritten below.
    auto panelName = XgetName();

    // The earlier suffix goes too, or a panel moved between buses collects them.
    if (idSuffix.isNotEmpty())
        panelName = panelName.replace (idSuffix, {});

    busID = newBusID;
    idSuffix = makeIDSuffix (busID);
    // Removing the new suffix before appending it keeps it single when the name already holds it
    // while idSuffix is still empty.
    XsetName (panelName.replace (idSuffix, {}) + idSuffix);
}
