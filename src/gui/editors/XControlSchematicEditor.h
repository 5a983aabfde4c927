#pragma once

#include "gui/editors/XDocumentEditor.h"

/**
    The document editor of the project's control schematic
    (XControlSchematicContainer): it takes control-logic blocks (drag kind 5)
    and system components (kind 2) from the component library, names each
    after its definition, snaps it to the grid and rebuilds a block's points
    from its definition before it places it. Message thread only.
*/
class XControlSchematicEditor : public XDocumentEditor
{
public:
    static constexpr int systemComponentKind = 2;
    static constexpr int blockKind = 5;
    static constexpr int presetDropKind = 8;

    /** Zoomable. */
    explicit XControlSchematicEditor (XBaseContainer* containerToEdit);

    /** A control-logic block rebuilds its points; then the canvas placement.
        False, logged, with no object or no container. */
    bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object) override;

    // Drag-and-drop target: kinds 2, 5 and 8 while the structure may change.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlSchematicEditor)
};
