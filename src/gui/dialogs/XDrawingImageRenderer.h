#pragma once

#include <juce_graphics/juce_graphics.h>

class XDocumentContainer;

/**
    Draws a document as its editor shows it, for the JPEG export of the
    drawing export dialog. The document editors live above the dialogs, so
    the application shell registers the one that does this at start-up
    (setInstance); the dialog only asks for the picture.

    Message thread only: the renderer builds GUI components.
*/
class XDrawingImageRenderer
{
public:
    virtual ~XDrawingImageRenderer() = default;

    /** The document drawn over (0, 0) to the extent, at scale 1; an invalid
        image when it cannot be drawn. */
    virtual juce::Image renderDrawing (XDocumentContainer& document, juce::Point<int> extent) = 0;

    /** Makes the renderer the one in use (null: none) and returns the one
        before. It must outlive its use. */
    static XDrawingImageRenderer* setInstance (XDrawingImageRenderer* renderer) noexcept;

    /** The renderer in use, or null: without one no JPEG is written. */
    static XDrawingImageRenderer* getInstance() noexcept;
};
