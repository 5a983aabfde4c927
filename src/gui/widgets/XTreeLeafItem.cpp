/*
 * Paints a tree's entry row, reports its selection and describes it for dragging. The object
 * pointer is handed on untouched, both to listeners and inside the drag data, which
 * XTreeBranchItem reads back when the leaf is dropped on it.
 */
#include "gui/widgets/XTreeLeafItem.h"
#include "gui/widgets/TextFitting.h"

#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTables.h"

namespace
{
    // The canvas's dark text colour; the canvas lies above this library, so the value is kept here.
    const juce::Colour darkTreeText { 0xff121212 };
    const juce::Colour selectionBand = juce::Colour (0xff0000ff).withAlpha (0.3f);
    constexpr int dragAutoRepeatMs = 50;
}

XTreeLeafItem::XTreeLeafItem (int kind, int row)
    : hintRow (row), dragKind (kind)
{
}

void XTreeLeafItem::XsetTextColour (juce::Colour colour)
{
    enabledColour = colour;
    disabledColour = darkTreeText;
}

void XTreeLeafItem::XaddListener (XTreeItemListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XTreeLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (selectionBand);

    g.setColour (enabled ? enabledColour : disabledColour);
    // A 16-pixel row gives a font height of 11.2 at scale 1.
    g.setFont ((float) height * 0.7f * XLookAndFeel::fontSizeScale);
    TextFitting::draw (g, text, { 4, 0, width - 4, height }, juce::Justification::centredLeft);
}

void XTreeLeafItem::itemSelectionChanged (bool isNowSelected)
{
    // Deselection is passed over, so moving from one leaf to another reports only the new one.
    if (! isNowSelected)
        return;

    const int row = getRowNumberInTree();

    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->XtreeItemSelected (row, object);
}

juce::String XTreeLeafItem::getTooltip()
{
    return XUtility::XgetHintText (hintRow);
}

juce::var XTreeLeafItem::getDragSourceDescription()
{
    // The kind is fixed when the drag starts; enabling or disabling the leaf later does not alter
    // a drag under way.
    const juce::ReferenceCountedObjectPtr<XDragAndDropData> data
        (new XDragAndDropData (enabled ? dragKind : XDragAndDropData::notDroppable));
    data->XsetObject (object);

    juce::Component::beginDragAutoRepeat (dragAutoRepeatMs);
    // The var holds its own reference, which keeps the data alive after the local pointer goes.
    return juce::var (data.get());
}
