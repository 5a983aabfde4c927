#pragma once

#include <juce_core/juce_core.h>

/** Told when a page button of a panel is released in operating mode; the
    control display passes the page name on to its listeners, which switch
    the panel to that page. Message thread. */
class XGUIDrawingPageButtonListener
{
public:
    virtual ~XGUIDrawingPageButtonListener() = default;

    virtual void XpageButtonClicked (const juce::String& pageName) = 0;
};
