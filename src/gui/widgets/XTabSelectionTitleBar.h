#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told when another tab of an XTabSelectionTitleBar becomes current (message thread). */
class XTabSelectionTitleBarListener
{
public:
    virtual ~XTabSelectionTitleBarListener() = default;

    virtual void XtabSelectionChanged (int tabIndex, const juce::String& tabName) = 0;
};

/**
    A title bar made of tabs along its top, with which the site-manager
    editor panel switches between its pages. The tabs' pages are empty: the
    owner shows the page a listener is told about. Outlined in grey.

    Listeners are not owned and are called from the last added to the first.
    Message thread only.
*/
class XTabSelectionTitleBar : public juce::TabbedComponent
{
public:
    /** One tab per name, in order, all in the tab colour; the first is current. */
    XTabSelectionTitleBar (const juce::StringArray& tabNames, juce::Colour tabColour);

    /** Adds a listener; null and one already added are ignored. */
    void XaddListener (XTabSelectionTitleBarListener* listener);

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void paint (juce::Graphics&) override;

private:
    juce::Array<XTabSelectionTitleBarListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTabSelectionTitleBar)
};
