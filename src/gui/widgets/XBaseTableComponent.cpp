#include "gui/widgets/XBaseTableComponent.h"

namespace
{
    const juce::Colour gridColour { 0xff808080 };
    constexpr int widgetInset = 2;
}

XBaseTableComponent::XBaseTableComponent (int cellRow, int cellColumn, XBaseTableScreen* cellOwner)
    : owner (cellOwner), row (cellRow), column (cellColumn)
{
}

void XBaseTableComponent::paint (juce::Graphics& g)
{
    // On the last pixel row and column, so the grid lines stay inside the cell.
    g.setColour (gridColour);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());
}

void XBaseTableComponent::resized()
{
    if (auto* widget = XgetCellComponent())
        widget->setBounds (getLocalBounds().reduced (widgetInset));
}
