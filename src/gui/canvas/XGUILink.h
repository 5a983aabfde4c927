#pragma once

#include "gui/canvas/CableRoute.h"
#include "gui/canvas/XGUIComponent.h"
#include "gui/canvas/XGUIThumb.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

class XCanvasEditor;
class XGUIConnectivityComponent;
class XGUIIO;
class XLink;

/**
    The drawing of one model link: an orthogonal cable from the anchor of its
    source pin to the anchor of its destination pin, on the editor's canvas.

    Routing: level ends left to right give a straight cable; otherwise two
    bends in the first free lane right of the source (left of the source for
    an in/out cable); a destination at or left of the source gets four bends,
    the horizontal run above the source owner when the destination is higher,
    below it otherwise. Lanes are 10 pixels apart and asked of the owners. A
    two-bend cable whose ends become level keeps its route aside and gets it
    back when they part again. The route is written into the model link.

    Editing: a press selects the cable (bends within 5 pixels of the press
    alone); dragging a selected bend moves it with its run partners through
    the editor (one undo step), dragging a straight part inserts two bends
    (four on a straight cable). The end of a move drops needless bends. A
    selected cable shows a red thumb on each selected bend; thumbs and tag
    labels are children of the editor's canvas, owned by the cable.

    Wire tag: instead of the whole cable, two 10-pixel stubs with a label
    each carrying the tag name. The popup menu tags and untags the cable and
    deletes the selection. A cable on a refused signal loop is drawn thick red.

    Owned by its source pin; registered at its destination pin. Message
    thread only; a missing editor, owner, pin or anchor is logged and leaves
    the route as it was.
*/
class XGUILink : public XGUIComponent,
                 public juce::DrawablePath
{
public:
    /** Property row of the tag name. */
    static constexpr int tagNameProperty = 195;

    /** Popup items: tag, untag, delete. */
    enum PopupItem { tagItem = 110, untagItem = 111, deleteItem = 40 };

    explicit XGUILink (XComponent* dataModel);

    /** Deletes the thumbs and tag labels. */
    ~XGUILink() override;

    //==============================================================================
    /** Stroke only, 1 pixel; every field cleared; identifiers and indexes read. */
    void XobjectInitialize() override;

    /** Refused and logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The tag name (row 195) by the tag rules; all others go to the model. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** Programming errors on a cable: logged. */
    void XtriggerContainerAutoSelectNewComponent (bool shouldSelect) override;
    void XtriggerContainerMultiObjectUndo (bool shouldOpen) override;

    void XtriggerSelectRequest() override;
    void XtriggerToggleSelectRequest() override;
    void XtriggerSelectionChangeBegin() override;
    void XtriggerMultipleSelectRequest() override;
    void XtriggerSelectionChangeEnd() override;
    void XtriggerDeSelectRequest() override;

    /** Reads the model, routes when never routed, draws. */
    void XrefreshFromDataModel() override;

    /** Nothing: the cable's thumbs go with its selection. */
    void XhideThumbs() override;

    /** Re-reads both ends; draws when neither could be read. */
    void XrefreshDisplay() override;

    /** The source pin's editor, cached. */
    XBaseObject* XgetOwningContainer() override;

    void XsetSelected (bool shouldBeSelected) override;

    void XcollectGroupBounds (int* minX, int* minY, int* maxRight, int* maxBottom,
                              int* widthRoom, int* heightRoom, int* widthShrink, int* heightShrink) override;

    /** Selects the bends inside the band, else (unless fullyInside) the whole
        cable when the band crosses a run; a cable without bends by its ends
        or run. Tells the listeners when something was selected. */
    bool XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside) override;

    /** Hides the thumbs and remembers ends, indexes and bends. */
    void XbeginMove() override;

    /** Marks the link modified when the route changed, drops needless bends,
        writes the route, shows the thumbs. */
    void XendMove() override;

    /** Moves the selected bends by the distance. */
    void XmoveBy (int dx, int dy, int dw, int dh, bool apply) override;

    /** A bend thumb's start, end and move go to the listeners. */
    void XperformThumbAction (int thumbType, int action, double dx, double dy, int tag) override;

    /** Tag or untag (design mode, a link that may be tagged), then Delete;
        empty in operating mode or when not editable. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    /** Writes ends, route and bends into the model link. */
    void XupdateDataModel() override;

    /** Reads ends, route, bends and tag from the model link. */
    void XobtainDataFromModel() override;

    /** Leaves both pins; no pin keeps the cable afterwards. */
    void XdetachLinks() override;

    //==============================================================================
    /** Finds both owners through the editor and registers at the
        destination pin; false, logged, when that fails. */
    virtual bool XreConnectGUILinks();

    /** On: thick red (4 pixels); off: black, 1 pixel. */
    virtual void XsetLoopHighlight (bool on);

    /** Builds the drawn path (or the tag stubs and labels). */
    virtual void XupdatePathPosition();

    /** Routes the cable when never routed or when its ends call for it. */
    void XcalculatePath();

    /** True when a straight cable's ends are no longer level, or a two-bend
        cable's ends became level (its route is then kept aside). */
    bool XneedsReroute();

    /** Drops needless bends; true when it changed something. */
    bool XsimplifyPath();

    /** Cuts the run under p and drags it to n (see CableRoute). */
    bool XinsertBend (juce::Point<int> p, juce::Point<int> n);

    /** Re-read the anchor of one end; false when the anchor is missing. */
    bool XupdateSourceEnd();
    bool XupdateDestEnd();

    /** While components move: the selected ends re-read their anchors. */
    void XfollowSelectedEnds();

    /** The pin at that end is (de)selected: the listeners learn whether the
        cable follows the next move. */
    void XsetSourceEndSelected (bool isSelected);
    void XsetDestEndSelected (bool isSelected);

    void XsetAllBendsSelected (bool shouldBeSelected);

    /** The destination pin is going: the cable forgets that end. */
    void forgetDestination() noexcept;

    /** The source pin asks its model point to delete the link. */
    void XdeleteDataModelLink();

    //==============================================================================
    juce::Point<int> getSourceAnchor() const noexcept       { return { sourceX, sourceY }; }
    juce::Point<int> getDestAnchor() const noexcept         { return { destX, destY }; }
    const CableRoute& getRoute() const noexcept             { return route; }
    int getRouteState() const noexcept                      { return route.state; }
    bool isInOutCable() const noexcept                      { return inOut != 0; }
    bool isWireTag() const noexcept                         { return wireTag; }
    int getSourceIndex() const noexcept                     { return sourceIndex; }
    int getDestIndex() const noexcept                       { return destIndex; }
    XGUIConnectivityComponent* getSourceOwner() const noexcept   { return sourceComponent; }
    XGUIConnectivityComponent* getDestOwner() const noexcept     { return destComponent; }

    /** The bend thumb, or null; the tag label of one end (0 source), or null. */
    XGUIThumb* getThumb (int bend) const;
    juce::Label* getTagLabel (int end) const;

    //==============================================================================
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    struct MoveStart
    {
        int sourceIndex = 0, destIndex = 0;
        juce::Point<int> source, destination;
        CableRoute route;
    };

    XLink* getLink() const;
    XCanvasEditor* findEditor();
    XGUIIO* findSourcePin() const;
    bool readAnchor (bool sourceEnd, juce::Point<int>& anchor);
    void routeFresh();
    void setThumbsVisible (bool show);
    void placeThumbs();
    void deleteThumbs();
    void deleteTagLabels();
    void showTagLabel (int end, juce::Rectangle<int> bounds);
    void applyTagName (const juce::String& name);
    void askForTagName();
    void showTagNameUsed (const juce::String& name);
    juce::Point<int> toCanvas (juce::Point<int> local) const;
    void tellListeners (void (XGUIComponentListener::*request) (XGUIComponent*));
    void wrapRequest (void (XGUIComponentListener::*request) (XGUIComponent*));

    XGUIConnectivityComponent* sourceComponent = nullptr;
    XGUIConnectivityComponent* destComponent = nullptr;
    int inOut = 0;
    juce::uint16 sourceComponentID = 0;
    juce::uint16 destComponentID = 0;
    int sourceIndex = 0;
    int destIndex = 0;
    int sourceX = 0, sourceY = 0, destX = 0, destY = 0;
    CableRoute route;
    bool wireTag = false;
    juce::String wireTagName;
    bool sourceEndSelected = false;
    bool destEndSelected = false;
    std::array<std::unique_ptr<XGUIThumb>, CableRoute::maxBends> thumbs;
    std::array<std::unique_ptr<juce::Label>, 2> tagLabels;
    bool routeInitialised = false;
    std::optional<CableRoute> savedRoute;
    std::optional<MoveStart> moveStart;
    std::optional<juce::Point<int>> pressPoint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUILink)
};
