#pragma once

#include "containers/XDocumentContainer.h"
#include "gui/dialogs/XDrawingImageRenderer.h"

#include <vector>

/**
    Stands in for the document editors while it lives: draws every document
    as a plain image of the extent asked for and notes the documents and
    extents in order. It registers itself on construction and puts back the
    renderer registered before when it goes.
*/
class XFakeDrawingImageRenderer final : public XDrawingImageRenderer
{
public:
    XFakeDrawingImageRenderer() : previous (XDrawingImageRenderer::setInstance (this)) {}
    ~XFakeDrawingImageRenderer() override { XDrawingImageRenderer::setInstance (previous); }

    juce::Image renderDrawing (XDocumentContainer& document, juce::Point<int> extent) override
    {
        drawn.push_back ({ &document, extent });
        juce::Image image (juce::Image::RGB, extent.x, extent.y, true);
        image.clear (image.getBounds(), juce::Colours::white);
        return image;
    }

    struct Drawn
    {
        XDocumentContainer* document;
        juce::Point<int> extent;
    };

    std::vector<Drawn> drawn;

private:
    XDrawingImageRenderer* previous;

    JUCE_DECLARE_NON_COPYABLE (XFakeDrawingImageRenderer)
};
