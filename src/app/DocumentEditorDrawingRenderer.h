#pragma once

#include "gui/dialogs/XDrawingImageRenderer.h"

/**
    Draws a document for the drawing export as the user sees it, on a white
    sheet instead of the editing grid: a document editor of its own, built
    for the document alone, snapshotted over the extent and deleted again.
    Nothing stays behind between drawings.
    Message thread only.
*/
class DocumentEditorDrawingRenderer final : public XDrawingImageRenderer
{
public:
    /** An invalid image for an empty extent. */
    juce::Image renderDrawing (XDocumentContainer& document, juce::Point<int> extent) override;
};
