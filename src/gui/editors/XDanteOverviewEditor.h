#pragma once

#include "gui/editors/XDanteDevicePositionEditor.h"

class XDanteConnectionPanelListener;
class XDVDanteOverviewGUIComponent;

/**
    The overview column of the Dante connection view: one 270 x 120 box per
    Dante device, stacked 20 pixels apart from y = 10 in display order; the
    editor is 320 wide and as high as the stack.

    One box at most is selected. The selected box and every box it receives
    audio from or sends audio to are highlighted, and a green line joins the
    selected box to each of the others, running along the right of the
    column. A box dropped onto another changes the order (the boxes do that);
    the overview then lays out again and tells its layout listeners, the last
    registered first, so that the other views follow. A rubber band selects
    nothing; a left click on the background drops the selection and its
    lines (the other highlights stay until the next selection).

    The container and the listeners are not owned. Message thread (or a
    thread holding the message-manager lock while the view's devices change).
*/
class XDanteOverviewEditor : public XDanteDevicePositionEditor
{
public:
    static constexpr int boxWidth = 270, boxHeight = 120;
    static constexpr int editorWidth = 320;
    static constexpr juce::uint32 lineColour = 0xFF008000;

    explicit XDanteOverviewEditor (XBaseContainer* containerToEdit);
    ~XDanteOverviewEditor() override;

    /** A listener already listed and null are ignored. */
    void addLayoutListener (XDanteConnectionPanelListener* listener);

    //==============================================================================
    /** The boxes of the container's devices, in display order. */
    bool XinstantiateContainerGUIComponent() override;

    /** Stacks the boxes, sizes the editor, then draws the lines again. */
    void XlayoutDevices() override;

    /** Draws a line to every box the selected box receives from or sends to,
        highlighting those boxes and the selected one. Nothing without a selection. */
    void XupdateConnectionLines();

    /** Removes every line; the highlights stay. */
    void XclearConnectionLines();

    XDVDanteOverviewGUIComponent* getSelectedBox() const noexcept      { return selectedBox; }
    const juce::OwnedArray<juce::DrawablePath>& getConnectionLines() const noexcept   { return connectionLines; }

    //==============================================================================
    void XguiComponentDeSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentMultipleSelectRequestHandler (XGUIComponent*) override     {}
    void XguiComponentToggleSelectRequestHandler (XGUIComponent* object) override;

    /** A box was dropped on another, or its device changed: lays out,
        repaints and tells the layout listeners. */
    void XguiRepaintRequestHandler() override;

    /** A Dante connection-detail device gets a box. */
    void XchildAdded (XBaseObject* child) override;

    /** The display's handling, then the layout. */
    void XchildRemoved (XBaseObject* child) override;

    /** The editor's release handling; a left button released on the
        background then drops the selected box. */
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void unselect (XDVDanteOverviewGUIComponent& box);
    void dropSelection();
    juce::Array<XDVDanteOverviewGUIComponent*> connectedBoxes();
    void drawLine (XDVDanteOverviewGUIComponent& from, XDVDanteOverviewGUIComponent& to);

    XDVDanteOverviewGUIComponent* selectedBox = nullptr;
    juce::OwnedArray<juce::DrawablePath> connectionLines;
    juce::Array<XDanteConnectionPanelListener*> layoutListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteOverviewEditor)
};
