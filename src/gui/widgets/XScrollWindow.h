#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XScrollWindow;

/** Told when an XScrollWindow changes its size or scrolls (message thread). */
class XScrollWindowListener
{
public:
    virtual ~XScrollWindowListener() = default;

    /** The window has a new size and has laid out its content and bars. */
    virtual void XscrollWindowResized (XScrollWindow* window) = 0;

    /** The visible area of the content moved (scrolling, or a resize): x and
        y are its new top left in the content. */
    virtual void XscrollWindowMoved (XScrollWindow* window, int x, int y) = 0;
};

/**
    The system's scrolling viewport, with 12-pixel scroll bars, around a
    content component it does not own unless told to. Views that keep
    several windows in step (the Dante connection view) listen to its size
    and scroll position.

    Listeners are not owned and are called from the last added to the first.
    Message thread only.
*/
class XScrollWindow : public juce::Viewport
{
public:
    XScrollWindow();

    /** Adds a listener; null and one already added are ignored. */
    void XaddListener (XScrollWindowListener* listener);

    /** Fills the background in the light grey of the canvas. */
    void XfillBackground();

    /** Shows a vertical bar when needed and never a horizontal one; the
        content still scrolls both ways by wheel and keys. */
    void XshowVerticalScrollBarOnly();

    void resized() override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void paint (juce::Graphics&) override;

private:
    template <typename Call>
    void callListeners (Call&& call);

    bool fillBackground = false;
    juce::Colour fillColour { 0xffffffff };
    juce::Array<XScrollWindowListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XScrollWindow)
};
