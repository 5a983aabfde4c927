#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told when an XWorkAreaWindow is clicked with the left button (message thread). */
class XWorkAreaWindowListener
{
public:
    virtual ~XWorkAreaWindowListener() = default;

    virtual void XworkAreaWindowClicked() = 0;
};

/**
    The plain content component of dialog screens and some views. It fills
    its background when asked to and tells its listeners about left-button
    presses (other buttons and drags tell nothing).

    Subclasses (the screens) set the fill flag, the colour and the listeners
    directly. Listeners are not owned and are called from the last added to
    the first. Message thread only.
*/
class XWorkAreaWindow : public juce::Component
{
public:
    XWorkAreaWindow();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    bool fillBackground = false;
    juce::Colour backgroundColour;   // transparent until a screen sets it
    juce::Array<XWorkAreaWindowListener*> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XWorkAreaWindow)
};
