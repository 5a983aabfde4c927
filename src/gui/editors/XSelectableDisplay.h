#pragma once

#include "containers/XContainerListener.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIComponentListener.h"
#include "gui/canvas/XGUIRectangle.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "model/XBaseObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class XBaseContainer;
class XGUIComponent;
class XGUIIO;
class XGUILink;
class XGUISizableComponent;
class XSelectableDisplayListener;

/**
    The surface on which one model container is shown as a canvas: one
    canvas component per shown child (made through the factory from the
    child's GUI type identifier), the cables of their pins, the selection of
    components, pins and cables, a rubber band, swipe gestures, Ctrl+wheel
    zoom requests and a popup menu. Every editor is one (XBaseEditor).

    Canvas: the display owns the canvas components of the container's
    children and deletes them when the children go or when it goes; cables
    are owned by their pins and only shown here. It follows the container
    through XContainerListener (children added and removed, size, bulk
    changes) and is the XCanvasEditor that its canvas objects find through
    their parent object.

    Selection: four lists that own nothing (components, pins, cables, and
    cables whose ends are marked). Select requests replace the selection
    unless the object is already in it, multiple-select requests add
    silently, toggles notify; the display listeners learn of each change,
    the last registered first.

    The container is not owned. When it is deleted first, the display is told
    (XcontainerDeleted) and shows nothing from then on. Message thread only;
    wrong object kinds are logged and skipped, never fatal.
*/
class XSelectableDisplay : public XBaseObject,
                           public XCanvasEditor,
                           public XGUIComponentListener,
                           public XMouseFilterEventListener,
                           public XContainerListener,
                           public juce::Component
{
public:
    /** Filtered mouse events the displays post and take. */
    enum FilterEvent { moveEvent = 1, rubberBandEvent = 2 };

    /** A drag shorter than this, in either direction, selects nothing. */
    static constexpr int rubberBandMinimum = 9;

    /** A swipe needs this many pixels in one direction. */
    static constexpr int swipeMinimum = 50;

    static constexpr float zoomStep = 0.01f;

    /** A GUI type identifier that means "no canvas object". */
    static constexpr int noCanvasObject = 9999999;

    /** Registers with the container (may be null) and takes its canvas size. */
    explicit XSelectableDisplay (XBaseContainer* containerToShow);

    /** Unregisters from the container and the mouse filter; deletes the canvas components. */
    ~XSelectableDisplay() override;

    //==============================================================================
    /** Builds the canvas: the container's children in display order (the
        orders are renumbered first, so a gap or a doubled order hides
        nothing), each child's canvas object placed from its model, then the
        cables joined. False, logged, when the cables of a component could
        not be joined; the canvas stays usable. */
    virtual bool XinstantiateContainerGUIComponent();

    /** Renumbers the container's display orders, then calls back with each
        child from the lowest order up: the order canvases are built in. */
    static void forEachChildInDisplayOrder (XBaseContainer& container, const std::function<void (XBaseObject&)>& call);

    /** Stores the mode (1: the canvas operates live values) and passes it,
        with modifiable, to every canvas component. */
    virtual void XsetOnlineMode (int mode);

    /** Whether the container's structure may be changed. */
    virtual void XsetModifiable (bool shouldBeModifiable);

    /** Fills the display's popup menu; nothing and false here. */
    virtual bool XbuildDisplayPopupMenu (juce::PopupMenu& menu);

    /** Carries out a chosen popup item; any id but 0 is logged here. */
    virtual void XperformDisplayPopupAction (int itemID);

    //==============================================================================
    /** Takes a canvas object made for a model child: a sizable component is
        owned, shown and listened to (and selected while auto-select is on).
        Anything else is logged and deleted. Returns the object, or null.
        Panel displays also set the object's mode here. */
    virtual XGUIComponent* XaddChild (std::unique_ptr<XGUIComponent> object);

    /** Takes a canvas object off the display; an owned component is deleted.
        The destructor uses this class's own. */
    virtual void XremoveChild (XGUIComponent* object);

    /** Joins the cables of every connectivity component; false, logged per
        component, when any failed. */
    bool XreConnectGUIChildComponentLinks();

    //==============================================================================
    void XclearSelection();
    void XnotifySelectionChanged();

    /** Asks every canvas component whether the band selects it. */
    void XselectInRectangle (int left, int top, int right, int bottom, bool enclosedOnly);

    //==============================================================================
    // Display orders of the children, canvas and model together. A canvas
    // component takes its model's order when it is added, when the container
    // drops a child (and renumbers the rest) and when the display reorders,
    // so that a component dropped on another reorders from current numbers.

    /** Gives the child that order and moves every child at or above it one
        up; the child, or null when it is not shown here. */
    XGUIComponent* XsetChildDisplayOrder (XGUIComponent* child, int order);

    /** Renumbers every child 0 to n-1 in its present order; returns n-1. */
    int XcompactDisplayOrder();

    /** The first child whose model has the order (null when none); the
        order goes one up. */
    XGUIComponent* XgetChildByDisplayOrder (int& order);

    //==============================================================================
    void XaddDisplayListener (XSelectableDisplayListener* listener);
    void XremoveDisplayListener (XSelectableDisplayListener* listener);

    //==============================================================================
    XBaseContainer* getShownContainer() const noexcept          { return container; }
    int getOnlineMode() const noexcept                          { return onlineMode; }
    bool isModifiable() const noexcept                          { return modifiable; }
    int getCanvasWidth() const noexcept                         { return canvasWidth; }
    int getCanvasHeight() const noexcept                        { return canvasHeight; }

    const juce::Array<XGUISizableComponent*>& getSelectedComponents() const noexcept   { return selectedComponents; }
    const juce::Array<XGUIIO*>& getSelectedIOs() const noexcept                         { return selectedIOs; }
    const juce::Array<XGUILink*>& getSelectedLinks() const noexcept                     { return selectedLinks; }
    const juce::Array<XGUILink*>& getMarkedLinks() const noexcept                       { return markedLinks; }

    /** The canvas components, in the order they were added. */
    const juce::OwnedArray<XGUISizableComponent>& getCanvasChildren() const noexcept   { return canvasChildren; }

    const XGUIRectangle& getRubberBand() const noexcept         { return rubberBand; }

    void setPageFrame (bool shouldDraw)                         { pageFrame = shouldDraw; repaint(); }
    bool isPageFrameShown() const noexcept                      { return pageFrame; }
    void setSwipeMode (bool shouldSwipe) noexcept               { swipeMode = shouldSwipe; }
    void setLinksShown (bool shouldShow) noexcept               { linksShown = shouldShow; }
    void setTransparentGrid (bool transparent)                  { transparentGrid = transparent; repaint(); }

    /** Set while the display is drawn into an exported picture: the picture
        gets a white sheet instead of the editing grid. */
    void setExporting (bool shouldExport)                       { exporting = shouldExport; repaint(); }
    bool isExporting() const noexcept                           { return exporting; }
    void setBackgroundColour (juce::Colour colour);

    /** No fill behind the children (the parent shows through) unless the grid is drawn. */
    void clearBackgroundColour()                                { backgroundColourSet = false; repaint(); }

    /** Off: every rubber band selects enclosed components only. */
    void setRubberBandDirectionRule (bool upwardAlsoCrossed) noexcept   { rubberBandDirectionRule = upwardAlsoCrossed; }

    bool isAutoSelectingNewComponents() const noexcept          { return autoSelectNewComponents; }

    //==============================================================================
    // XCanvasEditor
    juce::Component& getCanvasComponent() override              { return *this; }
    void addCanvasChild (XGUIComponent* object) override;
    void removeCanvasChild (XGUIComponent* object) override;
    XBaseObject* findChildByComponentID (juce::uint16 componentID) override;
    int getEditingMode() override;
    int getNumSelectedComponents() override                     { return selectedComponents.size(); }
    void moveToDisplayPosition (XGUIComponent* child, int position) override;

    //==============================================================================
    // XGUIComponentListener: selection and the display's part of the requests.
    void XguiAutoSelectNewComponentRequestHandler (bool shouldSelect) override;
    void XguiMultiObjectUndoRequestHandler (bool shouldOpen) override;
    void XguiSelectionChangeBeginHandler() override                 {}
    void XguiSelectionChangeEndHandler() override;

    void XguiComponentDeSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentMultipleSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentToggleSelectRequestHandler (XGUIComponent* object) override;
    void XguiIODeSelectRequestHandler (XGUIComponent* object) override;
    void XguiIOSelectRequestHandler (XGUIComponent* object) override;
    void XguiIOMultipleSelectRequestHandler (XGUIComponent* object) override;
    void XguiIOToggleSelectRequestHandler (XGUIComponent* object) override;
    void XguiLinkDeSelectRequestHandler (XGUIComponent* object) override;
    void XguiLinkSelectRequestHandler (XGUIComponent* object) override;
    void XguiLinkMultipleSelectRequestHandler (XGUIComponent* object) override;
    void XguiLinkToggleSelectRequestHandler (XGUIComponent* object) override;
    void XguiLinkStartEndSelectRequestHandler (XGUIComponent* object) override;
    void XguiLinkStartEndDeSelectRequestHandler (XGUIComponent* object) override;

    // Editors open things; a plain display does not.
    void XguiComponentOpenRequestHandler (XGUIComponent*) override                  {}
    void XguiComponentPageRequestHandler (XGUIComponent*, int) override             {}
    void XguiComponentEditRequestHandler (XGUIComponent*) override                  {}

    void XguiComponentRemovedHandler (XGUIComponent* object) override;
    void XguiIORemovedHandler (XGUIComponent* object) override;
    void XguiLinkRemovedHandler (XGUIComponent* object) override;

    // Dante editors route; a plain display knows no counterpart.
    void XguiComponentDanteConnectionRequestHandler (XGUIComponent*, int, int) override   {}
    void XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent*, int, int, XGUIComponent*& counterpart) override;

    void XguiRepaintRequestHandler() override                       { repaint(); }
    void XguiCollectSelectedComponentsHandler (juce::Array<XGUIComponent*>& components) override;

    /** A press that operates a component not selected (a control, or a label that has
        nothing to operate) is a press on the panel: it ends the selection, as a click on
        the background does. Operating a selected control keeps it. */
    void XguiOperateModePressHandler (XGUIComponent* object) override;

    // Editors move, delete, copy, paste and restack; a plain display does not.
    void XguiMoveBeginHandler() override                            {}
    void XguiMoveEndHandler() override                              {}
    void XguiMoveByHandler (int, int, int, int) override            {}
    void XguiDeleteSelectionRequestHandler() override               {}
    void XguiCopySelectionRequestHandler() override                 {}
    void XguiPasteRequestHandler() override                         {}
    void XguiBringToFrontRequestHandler() override                  {}
    void XguiSendToBackRequestHandler() override                    {}

    /** Every selected module, control or DSP device block writes its values
        into the preset (or drops them from it); then the display listeners
        are told. */
    void XguiCopyValueToPresetRequestHandler (int presetIndex) override;
    void XguiRemovePresetRequestHandler (int presetIndex) override;

    //==============================================================================
    /** Kind 2 places the rubber band; the others are the editors'. */
    void XfilteredMouseEvent (int eventKind, int value1, int value2, int value3, int value4) override;

    //==============================================================================
    // XContainerListener
    void XchildAdded (XBaseObject* child) override;
    void XchildRemoved (XBaseObject* child) override;
    void XcontainerSizeChanged (int width, int height) override;
    void XbackgroundChanged (const juce::String&, const juce::String&) override   {}
    void XbulkChangeBegin() override;
    void XbulkChangeEnd() override;

    /** The shown container is going: the selection is cleared, the canvas
        lets go of its children and the display shows nothing from here on. */
    void XcontainerDeleted (XBaseContainer& deleted) override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

protected:
    /** Whether the grid is drawn (editors: editable and modifiable). */
    void setMayModify (bool shouldModify)                       { mayModify = shouldModify; repaint(); }
    bool getMayModify() const noexcept                          { return mayModify; }

    /** Mutable access to the selection lists for the editors. */
    juce::Array<XGUISizableComponent*>& componentSelection() noexcept   { return selectedComponents; }
    juce::Array<XGUILink*>& linkSelection() noexcept                    { return selectedLinks; }
    juce::Array<XGUILink*>& markedLinkSelection() noexcept              { return markedLinks; }

    /** The canvas component showing the model child, or null. */
    XGUISizableComponent* findCanvasChildFor (const XBaseObject* model) const;

    void callDisplayListeners (const std::function<void (XSelectableDisplayListener&)>& callback);

    /** Joins or leaves the mouse filter's listeners (once each). */
    void listenToMouseFilter (bool shouldListen);

    int onlineMode = 0;
    bool modifiable = true;

private:
    bool showCanvasObjectFor (XBaseObject& child);
    void removeCanvasObjectOf (XBaseObject& child);
    void placeChild (XGUIComponent& object);
    void takeModelDisplayOrders();
    static void takeModelDisplayOrder (XGUIComponent& child);
    void routeJoinedCables();
    void applyRubberBand (int dx, int dy);
    void reportSwipe (int dx, int dy);

    XBaseContainer* container;
    bool pageFrame = false;
    bool swipeMode = false;
    bool autoSelectNewComponents = false;
    bool linksShown = true;
    juce::Array<XGUISizableComponent*> selectedComponents;
    juce::Array<XGUIIO*> selectedIOs;
    juce::Array<XGUILink*> selectedLinks;
    juce::Array<XGUILink*> markedLinks;
    bool mayModify = false;
    bool transparentGrid = false;
    bool exporting = false;
    bool backgroundColourSet = false;
    juce::Colour backgroundColour;
    bool rubberBandDirectionRule = true;
    XGUIRectangle rubberBand;
    int downX = 0, downY = 0;
    bool listeningToMouseFilter = false;
    juce::Array<XSelectableDisplayListener*> displayListeners;

    int canvasWidth = 0, canvasHeight = 0;
    juce::OwnedArray<XGUISizableComponent> canvasChildren;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSelectableDisplay)
};
