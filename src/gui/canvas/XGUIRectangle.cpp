#include "gui/canvas/XGUIRectangle.h"

XGUIRectangle::XGUIRectangle()
{
    setFill (juce::Colours::transparentBlack);
    setStrokeFill (juce::Colours::red);
    setStrokeThickness (2.0f);
}

void XGUIRectangle::XsetRectangle (int newX, int newY, int newWidth, int newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;

    // Built from its corners: a rectangle would reorder a negative extent.
    const auto topLeft = juce::Point<int> (x, y).toFloat();
    // The drawable redraws only when the rectangle changed.
    setRectangle ({ topLeft,
                    topLeft + juce::Point<float> ((float) width, 0.0f),
                    topLeft + juce::Point<float> (0.0f, (float) height) });
}

void XGUIRectangle::XsetRectangleWithOffset (int newX, int newY, int newWidth, int newHeight)
{
    XsetRectangle (newX + offsetX, newY + offsetY, newWidth + offsetWidth, newHeight + offsetHeight);
}

void XGUIRectangle::XstoreOffset()
{
    offsetX = x;
    offsetY = y;
    offsetWidth = width;
    offsetHeight = height;
}

void XGUIRectangle::XclearOffset()
{
    offsetX = offsetY = offsetWidth = offsetHeight = 0;
}

void XGUIRectangle::XsetOutline (juce::Colour colour, float thickness)
{
    // Each setter repaints only when its value changed.
    setStrokeFill (colour);
    setStrokeThickness (thickness);
}
