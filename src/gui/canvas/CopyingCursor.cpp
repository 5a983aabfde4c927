/*
 * Paints an arrow with a plus at its lower right on a transparent image and wraps it in a mouse
 * cursor.
 */
#include "gui/canvas/CopyingCursor.h"

namespace
{
    juce::Image drawCopyingArrow()
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);

        juce::Path arrow;
        arrow.startNewSubPath (1.0f, 1.0f);
        arrow.lineTo (1.0f, 16.0f);
        arrow.lineTo (5.0f, 12.0f);
        arrow.lineTo (8.0f, 18.0f);
        arrow.lineTo (10.0f, 17.0f);
        arrow.lineTo (7.0f, 11.0f);
        arrow.lineTo (12.0f, 11.0f);
        arrow.closeSubPath();

        g.setColour (juce::Colours::black);
        g.fillPath (arrow);
        g.setColour (juce::Colours::white);
        g.strokePath (arrow, juce::PathStrokeType (1.0f));

        // The white bars are one pixel smaller on each side than the black ones beneath, which
        // leaves a black outline.
        g.setColour (juce::Colours::black);
        g.fillRect (13, 16, 10, 4);
        g.fillRect (16, 13, 4, 10);
        g.setColour (juce::Colours::white);
        g.fillRect (14, 17, 8, 2);
        g.fillRect (17, 14, 2, 8);
        return image;
    }
}

juce::MouseCursor CopyingCursor::get()
{
    // The image is kept; the cursor is made anew, as a platform cursor
    // belongs to the display connection of its time.
    static const juce::Image image = drawCopyingArrow();
    // The hot spot (1, 1) is the arrow's tip, where its path starts; move both together.
    return { image, 1, 1 };
}
