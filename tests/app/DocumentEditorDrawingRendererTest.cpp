/*
 * Renders a newly made project and samples the picture's upper left, every seventh pixel each way,
 * for pure white.
 */
#include "app/DocumentEditorDrawingRenderer.h"
#include "containers/XProjectContainer.h"
#include "gui/canvas/XGUIStyle.h"

#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    class DrawingRenderer : public ::testing::Test
    {
    protected:
        // Members are made before this body and destroyed after the destructor's, so JUCE and the
        // sandbox outlast the shared images.
        DrawingRenderer()   { XGUIStyle::XbuildSharedResources(); }
        ~DrawingRenderer() override { XGUIStyle::XreleaseSharedResources(); }

        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
    };
}

TEST_F (DrawingRenderer, APictureOfADrawingHasAWhiteSheetAndNoEditingGrid)
{
    // Were the tile not loaded, a renderer that drew the grid could still pass the white check.
    ASSERT_TRUE (XGUIStyle::getImage (XGUIStyle::SharedImage::tile).isValid()) << "the grid the editor shows";

    XProjectContainer project;
    DocumentEditorDrawingRenderer renderer;
    const auto picture = renderer.renderDrawing (project, { 800, 600 });
    ASSERT_TRUE (picture.isValid());

    // Away from the title block in the lower right corner: every pixel of the sheet is white.
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7)
            ASSERT_EQ (picture.getPixelAt (x, y).getARGB(), 0xFFFFFFFFu) << "at " << x << ", " << y;
}
