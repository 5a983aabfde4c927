/*
 * Extends the JUCE viewport so that listeners hear of each resize and scroll, which lets several
 * windows follow one another. There is no call to take a listener out, so each must outlive the
 * window.
 */
#include "gui/widgets/XScrollWindow.h"

namespace
{
    // The canvas's light grey; the canvas lies above this library, so the value is kept here.
    const juce::Colour canvasLightGrey { 0xffcdcdcd };
    constexpr int barThickness = 12;
}

XScrollWindow::XScrollWindow()
    : juce::Viewport ("")
{
    setScrollBarThickness (barThickness);
}

void XScrollWindow::XaddListener (XScrollWindowListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XScrollWindow::XfillBackground()
{
    fillBackground = true;
    fillColour = canvasLightGrey;
    repaint();
}

void XScrollWindow::XshowVerticalScrollBarOnly()
{
    // The last two flags allow scrolling without a bar; they keep sideways movement possible
    // although its bar is hidden.
    setScrollBarsShown (true, false, true, true);
}

template <typename Call>
void XScrollWindow::callListeners (Call&& call)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            call (*listeners.getUnchecked (i));
}

void XScrollWindow::resized()
{
    // The base class lays out first and may call visibleAreaChanged on the way, so listeners can
    // hear of a move before the resize.
    Viewport::resized();
    callListeners ([this] (XScrollWindowListener& l) { l.XscrollWindowResized (this); });
}

void XScrollWindow::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    callListeners ([this, newVisibleArea] (XScrollWindowListener& l)
                   { l.XscrollWindowMoved (this, newVisibleArea.getX(), newVisibleArea.getY()); });
}

void XScrollWindow::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (fillColour);
}
