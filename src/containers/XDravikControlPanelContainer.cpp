/*
 * Adds a background colour row and a background image row to the common control panel. Both
 * property methods run the base class first: filling stops when the base answers false, and
 * setting ends as soon as the base has handled the row. A row number that neither knows yields
 * false, with no notice sent. An accepted row reports the stored colour and image name, then marks
 * the panel modified.
 */
#include "containers/XDravikControlPanelContainer.h"

#include "model/XObjectPropertyTable.h"

namespace
{
    enum Row
    {
        backgroundColourRow = 153,
        backgroundImageRow = 154
    };

    constexpr const char* defaultColourChoice = "DEFAULT";
}

XDravikControlPanelContainer::XDravikControlPanelContainer()
    : XControlPanelContainer (kindBit,
                              { "Lumora50 Landscape", "Lumora80 Landscape", "Lumora50 Portrait", "Lumora80 Portrait",
                                "Plexpad Touch Landscape", "iPhone 4 Landscape", "iPhone 4 Portrait", "iPhone Landsacpe",
                                "iPhone Portrait", "iPad Landscape", "iPad Portrait", "800 x 480", "1024 x 620",
                                "1024 x 768" },
                              656, 369)
{
}

bool XDravikControlPanelContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::dravikPanel, flag1, flag2, flag3);
}

bool XDravikControlPanelContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlPanelContainer::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool readOnly = arePanelRowsReadOnly (permission1, permission2);
    table.XsetPropertyValue (backgroundColourRow, readOnly, getBackgroundColour());
    table.XsetPropertyValue (backgroundImageRow, readOnly, getBackgroundImageName());
    return true;
}

bool XDravikControlPanelContainer::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XControlPanelContainer::XsetPropertyValue (propertyNumber, value))
        return true;

    const auto text = value.toString();

    if (propertyNumber == backgroundColourRow)
    {
        // The word DEFAULT is stored as an empty string; other text goes in as it stands.
        setBackgroundColour (text == defaultColourChoice ? juce::String() : text);
    }
    else if (propertyNumber == backgroundImageRow)
    {
        if (text.isNotEmpty())
            setPendingBackgroundImage (text);
        else
            removeBackgroundImage();
    }
    else
    {
        return false;
    }

    // Both values are read back after the setter has run, so listeners get the stored state and
    // not the raw input. This happens even when the new value equals the old one.
    notifyBackgroundChanged (getBackgroundColour(), getBackgroundImageName());
    XsetModified (true);
    return true;
}
