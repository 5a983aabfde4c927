#pragma once

#include "gui/editors/XBaseEditor.h"
#include "gui/widgets/XModalDialogResultListener.h"

class XDocumentContainer;
class XObjectDefinition;

/**
    The editor of a container saved as a drawing sheet (XDocumentContainer):
    the project's system view, a DSP schematic, a control schematic. It draws
    a title block of 300 x 200 in the bottom right corner of the sheet with
    the project's company, address and author and the document's title,
    number and date, opens the "Project Information" dialog on a double click
    there (editable only) or from its "Document Details" property row, and
    keeps the document's stored extent in step after every move.

    The sheet is the container's canvas while the page frame is shown, else
    the editor's own area. Editor panels that embed a device schematic switch
    the title block off.

    It is in the modal-dialog result registry only while its dialog is open,
    and leaves it when it goes, so a dialog closed after the editor has gone
    reaches nobody. Message thread only.
*/
class XDocumentEditor : public XBaseEditor,
                        public XModalDialogResultListener
{
public:
    static constexpr int titleBlockWidth = 300;
    static constexpr int titleBlockHeight = 200;
    static constexpr juce::uint32 titleBlockGreyARGB = 0xFF808080;

    /** The property row that opens the document data dialog. */
    static constexpr int documentDetailsRow = 158;

    /** The result identifier of the document data dialog. */
    static constexpr int documentDataResult = 1;

    explicit XDocumentEditor (XBaseContainer* containerToEdit);

    /** Leaves the modal-dialog result registry. */
    ~XDocumentEditor() override;

    //==============================================================================
    void setTitleBlockShown (bool shouldShow)               { titleBlockShown = shouldShow; repaint(); }
    bool isTitleBlockShown() const noexcept                 { return titleBlockShown; }

    /** The edited container as a document, or null. */
    XDocumentContainer* getDocument() const;

    /** Hands the project and the document to the process-wide document data
        dialog and launches it ("Project Information", result 1), registered
        for its result. */
    void XopenDocumentDataDialog();

    //==============================================================================
    /** Leaves the registry; result 1 repaints the title block. */
    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    /** The container's rows; when it gave any, the "Document Details" action row (158). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Row 158 opens the document data dialog and answers false; any other
        row goes to the container, and a row it takes repaints the editor. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The base move end, then the document's extent grows to its children. */
    void XguiMoveEndHandler() override;

    //==============================================================================
    /** The display, then the title block. */
    void paint (juce::Graphics& g) override;

    /** In the title block area of an editable editor: the document data dialog. */
    void mouseDoubleClick (const juce::MouseEvent& event) override;

protected:
    /** The kind of a library drag and the definition it carries (null for none). */
    static XObjectDefinition* draggedDefinition (const SourceDetails& details, int& kind);

    /** Places an object made for a drop, as every library drop does: the
        selection is cleared (the display listeners told) and new components
        are selected; a sizable object is named after the definition, put at
        the point snapped to the grid and offered to
        XdropOrPasteComponentToContainer, and deleted when refused. Then
        auto-select goes off, the property sheet follows and the editor takes
        the keyboard focus. Returns the placed object (the container owns it),
        or null when nothing was placed. */
    XBaseObject* placeDroppedObject (std::unique_ptr<XBaseObject> object, const XObjectDefinition& definition,
                                     juce::Point<int> at);

    /** What the schematic editors take from the library while editable and
        modifiable: blocks of their own drag kind, system components (2) and
        presets (8). */
    bool acceptsSchematicDrop (const SourceDetails& details, int blockDragKind) const;

    /** Makes and places the block (a DSP module definition, which describes
        control-logic blocks too) or the system component a schematic drop
        carries; other drops place nothing. */
    void dropSchematicObject (const SourceDetails& details, int blockDragKind);

private:
    juce::Rectangle<int> getSheetArea() const;
    void paintTitleBlock (juce::Graphics& g, juce::Rectangle<int> block) const;

    bool titleBlockShown = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDocumentEditor)
};
