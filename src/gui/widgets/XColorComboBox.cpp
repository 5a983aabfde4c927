/*
 * Builds a combo box of named colours with swatches and reports the picked name. The names and ids
 * are gathered once from the named colour table and shared by the boxes; the constructor then
 * walks the popup menu to give the items their pictures. XsetValue moves the selection from
 * outside, while XcommitSelection handles the user's pick.
 */
#include "gui/widgets/XColorComboBox.h"

#include "foundation/XValueTables.h"

XColourThumb::XColourThumb (juce::Colour colour, int width, int height)
{
    setRectangle (juce::Rectangle<float> ((float) width, (float) height));
    // A colour such as TransparentBlack has alpha 0 and would otherwise give an invisible swatch.
    setFill (colour.withAlpha (1.0f));
    setStrokeThickness (0.0f);
}

//==============================================================================
namespace
{
    // Large enough to stay sharp; the menu scales it down into its icon area.
    constexpr int swatchWidth = 350;
    constexpr int swatchHeight = 150;

    struct ColourItems
    {
        ColourItems()
        {
            int id = 0;

            for (const auto& colour : XUtility::XgetNamedColours())
            {
                names.add (colour.name);
                // Counted up before use: the first name gets id 1, as 0 means no selection in a
                // juce::ComboBox.
                ids.add (++id);
            }
        }

        juce::StringArray names;
        juce::Array<int> ids;
    };

    const ColourItems& getColourItems()
    {
        static const ColourItems items;
        return items;
    }
}

XColorComboBox::XColorComboBox()
{
    XsetItemList (getColourItems().names, getColourItems().ids);

    for (juce::PopupMenu::MenuItemIterator item (*XgetCombo().getRootMenu()); item.next();)
    {
        auto& menuItem = item.getItem();

        if (menuItem.itemID != undeterminedItemID)
            menuItem.setImage (std::make_unique<XColourThumb> (juce::Colours::findColourForName (menuItem.text, juce::Colours::black),
                                                               swatchWidth, swatchHeight));
    }
}

void XColorComboBox::XsetValue (const juce::String& colourName)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
        return;
    }

    if (colourName == selectedText && XgetSelectedIndex() != 0)
        return;

    // An unknown name is kept here even though the row shown stays.
    selectedText = colourName;
    const auto position = XgetItemTexts().indexOf (colourName, true) + 1;

    if (position != 0 && position != XgetSelectedIndex())
        XselectPosition (position);
}

void XColorComboBox::XcommitSelection (juce::ComboBox& comboBox)
{
    const auto text = XgetItemText (comboBox.getSelectedItemIndex());

    if (text.isNotEmpty() && (text != selectedText || XisUndetermined()))
    {
        selectedText = text;
        XnotifyPropertyDataChanged (text);
    }
}
