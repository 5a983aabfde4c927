/*
 * Uses a tabbed component as a plain row of tabs: the pages are empty placeholders, and listeners
 * act on the selection.
 */
#include "gui/widgets/XTabSelectionTitleBar.h"

XTabSelectionTitleBar::XTabSelectionTitleBar (const juce::StringArray& tabNames, juce::Colour tabColour)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    // The tabs own and delete their placeholders. Adding the first tab selects it before a
    // listener can be added, so that selection reaches nobody.
    for (const auto& name : tabNames)
        addTab (name, tabColour, new juce::Component(), true);

    setTabBarDepth (25);
}

void XTabSelectionTitleBar::XaddListener (XTabSelectionTitleBarListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XTabSelectionTitleBar::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->XtabSelectionChanged (newCurrentTabIndex, newCurrentTabName);
}

void XTabSelectionTitleBar::paint (juce::Graphics& g)
{
    TabbedComponent::paint (g);
    // Drawn after the base class so that its background does not cover the outline.
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}
