#pragma once

#include "gui/widgets/XTreeItemListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An entry row of the system's trees (the component library, page lists):
    a text, the object it stands for and the kind with which it is dragged.
    Dragging it drags an XDragAndDropData of that kind and object; a disabled
    leaf drags kind 0, which nothing takes. Selecting it tells the listeners
    its row and object. Its tooltip is a row of the hint table.

    Rows are 16 pixels high, as wide as the tree, drawn with the current
    font-size scale, a selected one on a light blue band. The tree owns its
    items; listeners and the object are not owned. Listeners are called from
    the last added to the first. Message thread only.
*/
class XTreeLeafItem : public juce::TreeViewItem
{
public:
    /** dragKind: the XDragAndDropData kind this leaf drags; hintRow: its tooltip's hint-table row. */
    XTreeLeafItem (int dragKind, int hintRow);

    void XsetText (const juce::String& newText)  { text = newText; }
    const juce::String& XgetText() const noexcept { return text; }

    void XsetObject (void* newObject) noexcept   { object = newObject; }
    void* XgetObject() const noexcept            { return object; }

    /** The colour of the text while enabled; a disabled leaf then shows the dark tree text colour. */
    void XsetTextColour (juce::Colour colour);

    /** A disabled leaf is drawn in its disabled colour and drags kind 0. Leaves start enabled. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }

    /** Adds a listener; null and one already added are ignored. */
    void XaddListener (XTreeItemListener* listener);

    //==============================================================================
    bool mightContainSubItems() override  { return false; }
    int getItemWidth() const override     { return -1; }
    int getItemHeight() const override    { return 16; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::String getTooltip() override;

    /** Also keeps the tree scrolling while the mouse is held near its edge. */
    juce::var getDragSourceDescription() override;

private:
    juce::String text;
    juce::Colour enabledColour { 0xffffffff };
    juce::Colour disabledColour { 0xff808080 };
    const int hintRow;
    void* object = nullptr;
    bool enabled = true;
    const int dragKind;
    juce::Array<XTreeItemListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTreeLeafItem)
};
