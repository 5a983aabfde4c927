#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The rubber band a display draws while the user drags a selection
    rectangle over empty canvas: a drawable rectangle, transparent inside,
    outlined in red 2 pixels thick until the display gives it its own outline.

    The rectangle is kept as given: a negative width or height is stored and
    drawn as it is, corners are not reordered. A remembered offset lets the
    display move the band together with a scrolled view.

    Owned by its display as a member. Message thread only.
*/
class XGUIRectangle final : public juce::DrawableRectangle
{
public:
    XGUIRectangle();

    /** Stores the rectangle and draws it; the same rectangle again draws nothing. */
    void XsetRectangle (int x, int y, int width, int height);

    /** XsetRectangle with each value increased by the stored offset. */
    void XsetRectangleWithOffset (int x, int y, int width, int height);

    /** Remembers the present rectangle as the offset. */
    void XstoreOffset();

    /** Forgets the offset. */
    void XclearOffset();

    /** Sets the outline; repaints only when the colour or the thickness changed. */
    void XsetOutline (juce::Colour colour, float thickness);

    juce::Rectangle<int> getStoredRectangle() const noexcept     { return { x, y, width, height }; }
    juce::Rectangle<int> getStoredOffset() const noexcept        { return { offsetX, offsetY, offsetWidth, offsetHeight }; }

private:
    int x = 0, y = 0, width = 0, height = 0;
    int offsetX = 0, offsetY = 0, offsetWidth = 0, offsetHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIRectangle)
};
