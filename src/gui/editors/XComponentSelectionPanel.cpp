/*
 * Keeps the single library column behind a function-local pointer, so it can be made on demand,
 * deleted at a chosen moment and made again by a later XgetInstance. The display is a child of the
 * column, which passes it the content area and the online mode.
 */
#include "gui/editors/XComponentSelectionPanel.h"

#include "text/XTextTables.h"

namespace
{
    constexpr int titleRow = 238;           // "Component Library"
    constexpr int titleHintRow = 171;
}

std::unique_ptr<XComponentSelectionPanel>& XComponentSelectionPanel::instance()
{
    static std::unique_ptr<XComponentSelectionPanel> panel;
    return panel;
}

XComponentSelectionPanel& XComponentSelectionPanel::XgetInstance()
{
    auto& panel = instance();

    if (panel == nullptr)
        panel.reset (new XComponentSelectionPanel());

    return *panel;
}

void XComponentSelectionPanel::XdeleteInstance()
{
    auto& panel = instance();

    if (panel == nullptr)
        return;

    // Has to come before the reset, because the open states are read from the trees that the
    // panel's display owns.
    panel->display.XsaveTreeOpenStates();
    panel.reset();
}

XComponentSelectionPanel::XComponentSelectionPanel()
    : XCollapsibleSideColumn ({ Side::left, titleRow, titleHintRow, resizeReason, 18.0f })
{
    // Behind the column's title, border and notice.
    addAndMakeVisible (display, 0);
}

XComponentSelectionPanel::~XComponentSelectionPanel() = default;

void XComponentSelectionPanel::XsetOnlineMode (int mode)
{
    XCollapsibleSideColumn::XsetOnlineMode (mode);
    display.XsetOnlineMode (mode);
}

void XComponentSelectionPanel::layOutContent (juce::Rectangle<int> area)
{
    display.setBounds (area);
}
