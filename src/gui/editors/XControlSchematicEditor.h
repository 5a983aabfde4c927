#pragma once

#include "gui/editors/XDocumentEditor.h"

/**
    The document editor of the project's control schematic
    (XControlSchematicContainer): it takes control-logic blocks (drag kind 5)
    and system components (kind 2) from the component library, names each
    after its definition, snaps it to the grid and rebuilds a block's points
    from its definition before it places it.

    A panel control dragged in alone (drag kind 7, CanvasDragState) and bound
    to exactly one parameter becomes an IO block named "Device Element" that
    stands for the control's parameter: a binary block (800006) for a binary
    parameter, a logic block (800000) for a control ranging over two values,
    a numeric block (800001) otherwise. Message thread only.
*/
class XControlSchematicEditor : public XDocumentEditor
{
public:
    static constexpr int systemComponentKind = 2;
    static constexpr int blockKind = 5;
    static constexpr int presetDropKind = 8;
    static constexpr int controlsKind = 7;

    enum IOBlockType { logicIOBlock = 800000, numericIOBlock = 800001, binaryIOBlock = 800006 };

    /** Zoomable. */
    explicit XControlSchematicEditor (XBaseContainer* containerToEdit);

    /** A control-logic block rebuilds its points; then the canvas placement.
        False, logged, with no object or no container. */
    bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object) override;

    // Drag-and-drop target: kinds 2, 5 and 8, and kind 7 with one component,
    // while the structure may change.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void dropControl (const SourceDetails& details);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlSchematicEditor)
};
