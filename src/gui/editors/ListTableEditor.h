#pragma once

#include "gui/editors/ListTableScreen.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XEditorListResizedListener.h"

class XDragAndDropData;

/**
    An editor that shows its container as a list table instead of a canvas
    (the site manager's 3rd party control elements, the scheduler): the
    table covers the editor from the top left; the container's canvas, and
    with it the editor, is as wide as the table and as high as the table
    but never lower than the minimum height (400 unless set). No grid is
    drawn; the background is the editors' light grey.

    Entries come in by drops from outside (the subclass's itemDropped) and
    by pastes; both end in XdropOrPasteComponentToContainer, which adds the
    entry to the container and lists it. The table is owned; the container
    is not. Message thread only.
*/
class ListTableEditor : public XBaseEditor,
                        public XEditorListResizedListener
{
public:
    static constexpr int defaultMinimumHeight = 400;

    ~ListTableEditor() override;

    //==============================================================================
    /** For a container of the edited kind: the canvas becomes the table's
        width by the height of its rows (22 each, plus 110), at least the
        minimum height, and the table takes that height. */
    void XupdateEditorSize();

    /** The table changed its size: the canvas and the table follow (the
        canvas not below the minimum height). */
    void XeditorListResized (int width, int height) override;

    void XsetMinimumHeight (int height);
    int getMinimumHeight() const noexcept                   { return minimumHeight; }

    /** No object or no container: logged, refused. A dragable component
        that cannot be published refused silently. Otherwise added to the
        container and listed. */
    bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object) override;

    /** Both keep the grid off. */
    void XsetEditable (bool shouldBeEditable) override;
    void XsetModifiable (bool shouldBeModifiable) override;

    /** Editable, modifiable, and a drag of the editor's kind. */
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails&) override {}

protected:
    /** The table is kept but not shown until showTable. */
    ListTableEditor (XBaseContainer* containerToEdit, std::unique_ptr<ListTableScreen> tableToShow,
                     int acceptedDragKind, const char* editorClassName);

    /** Whether the edited container is of the kind the table lists. */
    virtual bool isListContainer() const = 0;

    /** Lists the container's entries again. */
    virtual void refreshTable() = 0;

    ListTableScreen& getListTable() noexcept                { return *table; }

    /** Adds the table visibly and listens to its size. */
    void showTable();

    /** The steps around placing dropped entries: the selection is told and
        emptied with auto-select on; afterwards auto-select is off again, the
        property sheet shows the container and the editor takes the focus. */
    void beginDrop();
    void endDrop();

    /** The drop's payload when it is one the editor takes now (editable,
        modifiable, its container listed, a project above it, the drag kind
        it accepts); null otherwise. */
    const XDragAndDropData* acceptedDrop (const SourceDetails& details) const;

private:
    void sizeCanvasAndTable (int width, int height);

    std::unique_ptr<ListTableScreen> table;
    const int acceptedDragKind;
    const juce::String editorClassName;
    int minimumHeight = defaultMinimumHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListTableEditor)
};
