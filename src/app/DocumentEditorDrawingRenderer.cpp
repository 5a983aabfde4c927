#include "app/DocumentEditorDrawingRenderer.h"

#include "containers/XDocumentContainer.h"
#include "gui/editors/XDocumentEditor.h"
#include "gui/editors/XSelectableDisplay.h"

juce::Image DocumentEditorDrawingRenderer::renderDrawing (XDocumentContainer& document, juce::Point<int> extent)
{
    const juce::Rectangle<int> area (0, 0, extent.x, extent.y);

    if (area.isEmpty())
        return {};

    XDocumentEditor editor (&document);
    editor.setBounds (area);

    // The display's own set-up: the editor's would also point the shared
    // property sheet and library at this passing document. A cable that
    // cannot be joined is logged and left out; the rest still shows.
    editor.XSelectableDisplay::XinstantiateContainerGUIComponent();
    editor.setExporting (true);

    // Objects may lie beyond the editor's bounds; the picture shows the whole extent.
    return editor.createComponentSnapshot (area, false, 1.0f);
}
