#pragma once

#include "gui/dialogs/XDrawingImageRenderer.h"

/**
    Draws a document for the drawing export the way the user sees it: a
    document editor of its own, built for the document alone, snapshotted
    over the extent and deleted again. Nothing stays behind between drawings.
    Message thread only.
*/
class DocumentEditorDrawingRenderer final : public XDrawingImageRenderer
{
public:
    /** An invalid image for an empty extent. */
    juce::Image renderDrawing (XDocumentContainer& document, juce::Point<int> extent) override;
};
