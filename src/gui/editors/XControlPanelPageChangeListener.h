#pragma once

#include <juce_core/juce_core.h>

/**
    Told when a page button on a control display asks for another page of the
    panel; the multi-page control panel and the editor panels switch to it.
    Message thread.
*/
class XControlPanelPageChangeListener
{
public:
    virtual ~XControlPanelPageChangeListener() = default;

    /** The page of that name is asked for. */
    virtual void XcontrolPanelPageChangeRequest (const juce::String& pageName) = 0;
};
