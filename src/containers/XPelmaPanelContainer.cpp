/*
 * Adapts the common control panel to one device kind by saving and loading it under its own
 * element name and by taking three rows out of the property list.
 */
#include "containers/XPelmaPanelContainer.h"

XPelmaPanelContainer::XPelmaPanelContainer()
    : XControlPanelContainer (kindBit, getDefaultSizeChoices(), defaultCanvasWidth, defaultCanvasHeight)
{
    XsetComponentLibraryKind (5);
}

bool XPelmaPanelContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::pelmaPanel, flag1, flag2, flag3);
}

bool XPelmaPanelContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    // The base class must fill the table before rows can be taken out of it; when it answers
    // false, nothing is removed and false is passed on.
    if (! XControlPanelContainer::XfillPropertyList (table, permission1, permission2))
        return false;

    // Wall panels have no password to log out of.
    removePropertyRows (table, { 70, 151, 152 });
    return true;
}

bool XPelmaPanelContainer::XloadContainerXMLFromResource (const juce::String& resourceName)
{
    return loadLayoutFromResource (resourceName,
        { XObjectXMLNames::Elements::pelmaPanel,
          "XPelmaPanelContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:",
          "XPelmaPanelContainer->XloadContainerXMLFromResource: Node NOT found:" });
}
