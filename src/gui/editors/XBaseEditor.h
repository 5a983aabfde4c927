#pragma once

#include "gui/editors/SelectionMoveLimits.h"
#include "gui/editors/XSelectableDisplay.h"

#include <memory>

class XEditorListener;
class XProjectContainer;
class XSizableComponent;
class XUndoableContainer;

/**
    A selectable display that edits its container: the user moves and
    resizes the selection with the mouse or the arrow keys, deletes it,
    restacks it, copies and pastes it (XEditorClipboard), undoes, drops new
    components from the library and opens the editors of components. The
    base of every concrete editor (document, schematic, control schematic,
    panel, scheduler, Dante editors).

    Requests that leave the canvas (open or close an editor, a component
    deleted, the canvas resized, a drag over it) go to the XEditorListeners,
    the last registered first. The property sheet and the component library
    follow the selection (XrefreshPropertySheet); after a delete, a cut, an
    undo or Escape the sheet is refreshed, so it never shows an object that
    has gone, and an editor that goes clears a sheet that shows its objects.

    Editable (design versus online operation) and modifiable (a fixed
    architecture may not change) decide together whether the structure may
    change (may modify): moves, deletes, restacking and pastes need both.

    Moves: a move begins on a press (or an arrow key), each drag posts the
    clamped and snapped offsets to the mouse filter, which delivers the
    latest every 40 ms; the first delivery pushes the undo entries of the
    selection as one group, so a click without a drag records nothing. More
    selected components than the CONSOLE_EDITING_SIMPLIFY_COUNT setting move
    as outline rectangles. An offset still waiting in the filter when the
    move ends is applied at once, so a quick release loses no distance.

    Opening: a double-click asks the listeners for the editor of the
    component: a sub-container's, a DSP module's or control-logic block's
    parameter panel, or an IO card's panel (with the fixed modules that keep
    its points' values). A device block's page request opens the page it
    names (DevicePageRequest).

    Subclasses replace XdropOrPasteComponentToContainer to place what is
    dropped or pasted (placeWithinCanvas helps), and the drag-and-drop
    target operations to accept library drops. Message thread only.
*/
class XBaseEditor : public XSelectableDisplay,
                    public juce::DragAndDropTarget
{
public:
    /** The popup items of the editor's own menu. */
    enum PopupItem { pasteItem = 44, undoItem = 45 };

    static constexpr juce::uint32 backgroundARGB = 0xFFEAEAEA;
    static constexpr int arrowStep = 10;

    /** Finds the project above the container; grid on, background 0xFFEAEAEA, keyboard focus wanted. */
    explicit XBaseEditor (XBaseContainer* containerToEdit);

    /** Clears the property sheet when it shows this editor's objects. */
    ~XBaseEditor() override;

    //==============================================================================
    /** The display's canvas, then the property sheet. */
    bool XinstantiateContainerGUIComponent() override;

    /** Stores modifiable; may modify becomes editable and modifiable. */
    void XsetModifiable (bool shouldBeModifiable) override;

    /** Not editable: no menu. Otherwise "Paste" (enabled with a clipboard
        entry) and "Undo" (enabled with something to undo). */
    bool XbuildDisplayPopupMenu (juce::PopupMenu& menu) override;

    /** Paste, undo, or the display's handling. */
    void XperformDisplayPopupAction (int itemID) override;

    /** Stores editable; may modify becomes editable and modifiable. */
    virtual void XsetEditable (bool shouldBeEditable);

    /** Places a dropped or pasted model object in the edited container. On
        true the container owns it and object is empty; on false it stays
        with the caller. Here: added as it is; refused, logged, without a
        container. */
    virtual bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object);

    //==============================================================================
    /** Shows the selection in the property sheet (components, else cables,
        else pins, else the edited container itself) and gives the component
        library the container's kind. Makes both panels when they do not
        exist yet. */
    void XrefreshPropertySheet (bool editableFlag);

    /** True when the property sheet shows the edited container, one of its
        components or a selected cable or pin of it. */
    bool isShowingInSheet() const;

    /** The selection's bounds and size limits, on the container's canvas. */
    void XcomputeSelectionBounds();

    /** One undo group with a modify entry for every selected and marked
        cable and every selected component (undoable containers only). */
    void XpushMoveUndoEntries();

    /** Copies the selected models to the clipboard (replacing it). */
    void XcopySelection();

    /** Pastes the clipboard into the edited container as one undo group;
        the pasted components end up selected. Warns when some could not be
        pasted, or their links not rebuilt. */
    void XpasteClipboard();

    /** Empties the clipboard (also at shutdown). */
    static void XclearClipboard();

    //==============================================================================
    void XaddEditorListener (XEditorListener* listener);
    void XremoveEditorListener (XEditorListener* listener);

    bool isEditable() const noexcept                            { return editable; }
    bool isZoomable() const noexcept                            { return zoomable; }
    XProjectContainer* getProject() const noexcept              { return project; }
    int getMoveState() const noexcept                           { return moveState; }
    bool isInOutlineMode() const noexcept                       { return outlineMode; }
    const juce::OwnedArray<XGUIRectangle>& getOutlineRectangles() const noexcept   { return outlineRectangles; }
    const SelectionMoveLimits& getSelectionLimits() const noexcept                  { return limits; }

    //==============================================================================
    // XGUIComponentListener: what an editor does beyond the display.
    void XguiSelectionChangeEndHandler() override;
    void XguiComponentOpenRequestHandler (XGUIComponent* object) override;
    void XguiComponentPageRequestHandler (XGUIComponent* object, int kind) override;
    void XguiComponentEditRequestHandler (XGUIComponent* object) override;
    void XguiMoveBeginHandler() override;
    void XguiMoveEndHandler() override;
    void XguiMoveByHandler (int dx, int dy, int dw, int dh) override;
    void XguiDeleteSelectionRequestHandler() override;
    void XguiCopySelectionRequestHandler() override             { XcopySelection(); }
    void XguiPasteRequestHandler() override                     { XpasteClipboard(); }
    void XguiBringToFrontRequestHandler() override;
    void XguiSendToBackRequestHandler() override;

    /** Kind 1 applies move offsets; kind 2 is the display's rubber band. */
    void XfilteredMouseEvent (int eventKind, int value1, int value2, int value3, int value4) override;

    /** Sizes the editor and tells the editor listeners. */
    void XcontainerSizeChanged (int width, int height) override;

    /** The display lets go of the child's canvas object, and the editor
        listeners of the panels that show it: whatever took it out (a delete,
        a cut, an undo, an import), it may be deleted right after. */
    void XchildRemoved (XBaseObject* child) override;

    /** The property sheet lets go of what it shows of the editor, the display
        of the canvas, and the editor listeners learn that nothing is shown. */
    void XcontainerDeleted (XBaseContainer& deleted) override;

    //==============================================================================
    /** The display's rubber band, then the sheet and the keyboard focus. */
    void mouseUp (const juce::MouseEvent& event) override;

    /** Escape, Delete and Backspace, the arrows, Ctrl+C, Ctrl+V, Ctrl+X and
        Ctrl+Z (Ctrl alone). Every key counts as used. */
    bool keyPressed (const juce::KeyPress& key) override;

    // Drag-and-drop target: nothing is accepted here; a drag over the editor
    // tells the listeners where it is.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

protected:
    /** Puts the object inside the canvas: an object running over the right
        or bottom edge is moved back to it; a moved object snaps to the grid.
        An object that fits stays where it is. */
    void placeWithinCanvas (XSizableComponent& object) const;

    bool zoomable = false;

private:
    bool mayChangeStructure() const noexcept;
    XUndoableContainer* getUndoableContainer() const;
    void callEditorListeners (const std::function<void (XEditorListener&)>& callback);

    void applyMoveOffsets (int dx, int dy, int dw, int dh);
    void stepSelection (int dx, int dy);
    void beginOutlines();
    void endOutlines();

    void restack (bool toFront);
    void undoLastStep();
    void clearSheetShowingThis();

    XProjectContainer* project = nullptr;
    bool editable = true;
    juce::Array<XEditorListener*> editorListeners;
    juce::OwnedArray<XGUIRectangle> outlineRectangles;
    bool outlineMode = false;
    int lastDx = 0, lastDy = 0, lastDw = 0, lastDh = 0;
    int requestedDx = 0, requestedDy = 0, requestedDw = 0, requestedDh = 0;
    SelectionMoveLimits limits;
    int moveState = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseEditor)
};
