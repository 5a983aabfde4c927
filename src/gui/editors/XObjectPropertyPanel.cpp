/*
 * Builds the one property column on first request and passes its space on: the scroll window fills
 * the content area, and the sheet inside is told which width to lay its rows out in.
 */
#include "gui/editors/XObjectPropertyPanel.h"

#include "text/XTextTables.h"

namespace
{
    constexpr int titleRow = 239;           // "Object Property"
    constexpr int titleHintRow = 172;
}

std::unique_ptr<XObjectPropertyPanel>& XObjectPropertyPanel::instance()
{
    static std::unique_ptr<XObjectPropertyPanel> panel;
    return panel;
}

XObjectPropertyPanel& XObjectPropertyPanel::XgetInstance()
{
    auto& panel = instance();

    if (panel == nullptr)
        panel.reset (new XObjectPropertyPanel());

    return *panel;
}

void XObjectPropertyPanel::XdeleteInstance()
{
    instance().reset();
}

XObjectPropertyPanel::XObjectPropertyPanel()
    : XCollapsibleSideColumn ({ Side::right, titleRow, titleHintRow, resizeReason, 20.0f })
{
    // The sheet is a member, so false keeps the scroll window from deleting it.
    scrollWindow.setViewedComponent (&sheet, false);
    // Behind the column's title, border and notice.
    addAndMakeVisible (scrollWindow, 0);
}

XObjectPropertyPanel::~XObjectPropertyPanel() = default;

void XObjectPropertyPanel::layOutContent (juce::Rectangle<int> area)
{
    scrollWindow.setBounds (area);
    // An area 150 wide still gives a 200 wide sheet.
    sheet.XsetSheetSize (juce::jmax (area.getWidth(), minimumSheetWidth), getHeight());
}
