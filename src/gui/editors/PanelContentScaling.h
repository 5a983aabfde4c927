#pragma once

namespace juce { class Component; }
class XScrollWindow;
class XSelectableDisplay;

/** Sizes a panel's display to its container's canvas and the scrolled content
    to the canvas scaled by zoom, keeping the scroll position; with applyZoom
    the display is drawn scaled by zoom too. Message thread only. */
void scaleDisplayInContent (XScrollWindow& window, juce::Component& content, XSelectableDisplay& display,
                            float zoom, bool applyZoom);
