/*
 * Draws one cable between two components on the canvas and handles its selection, bend dragging,
 * tagging and popup menu. Ends and bends are loaded from an XLink, routed afresh when the stored
 * route does not fit, drawn as a path, and written back after each change. Gestures are not
 * applied directly: mouse handlers send requests to listeners, and the move methods work from a
 * snapshot taken by XbeginMove and dropped by XendMove. Drag flags in CanvasDragState are shared
 * beyond this object, so press, drag and release must set and clear them in step.
 */
#include "gui/canvas/XGUILink.h"

#include "foundation/XGridSnapping.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/CopyingCursor.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "model/XIO.h"
#include "model/XLink.h"

namespace
{
    // Limits the search for a free lane or row in routeFresh. Once the tries run out, the last
    // candidate is used even if it is taken, so a crowded canvas cannot hang the routing.
    constexpr int maxLaneTries = 32;
    constexpr int stubLength = 10;
    constexpr int tagLabelWidth = 50;
    constexpr int tagLabelHeight = 10;
    // Equals stubLength plus tagLabelWidth (10 + 50), so a tagged end can be hit along both its
    // stub and its label. Change the three together.
    constexpr int tagHitLength = 60;
    constexpr int tagHitTolerance = 5;
    constexpr int pressTolerance = 5;
    constexpr int designMode = 1;

    constexpr int tagTitleRow = 430;
    constexpr int tagPromptRow = 431;
    constexpr int tagNameUsedRow = 432;
    // These last three rows are looked up with XgetGUIText, the three above with XgetMessageText,
    // so the numbers are not interchangeable between the two groups.
    constexpr int tagItemRow = 887;
    constexpr int untagItemRow = 888;
    constexpr int deleteItemRow = 89;

    const juce::Colour tagSelectedColour { juce::Colours::red };
    const juce::Colour tagColour { 0xFFB22222 };

    // Rounds a coordinate to the nearest multiple of 10: 14 gives 10 and 15 gives 20, because the
    // integer division drops the remainder.
    int roundToGrid (int value) noexcept           { return (value + 5) / 10 * 10; }
    // Rounds a signed distance. It goes through floating point so that both directions behave
    // alike: 14 gives 10 and -14 gives -10.
    int roundDistance (int value) noexcept         { return juce::roundToInt (value / 10.0) * 10; }

    void logError (const char* text)               { XUtility::XlogMessage (XUtility::XlogError, text); }
}

XGUILink::XGUILink (XComponent* dataModel)
    : XGUIComponent (dataModel)
{
}

XGUILink::~XGUILink()
{
    // Thumbs and labels are children of the editor's canvas but are owned here. Destroying them
    // also takes them off the canvas.
    deleteThumbs();
    deleteTagLabels();
}

//==============================================================================
void XGUILink::XobjectInitialize()
{
    // The path is an open line, so with a transparent fill just the stroke shows.
    setFill (juce::FillType (juce::Colours::transparentBlack));
    setStrokeFill (juce::FillType (juce::Colours::black));
    setStrokeThickness (1.0f);

    sourceEndSelected = destEndSelected = false;
    sourceX = sourceY = destX = destY = 0;
    route = {};
    inOut = 0;
    wireTag = false;
    wireTagName = {};
    savedRoute.reset();
    moveStart.reset();
    pressPoint.reset();
    deleteThumbs();
    deleteTagLabels();
    // The component pointers start out null. The model supplies ids and indices below, and
    // XreConnectGUILinks later turns the ids into pointers.
    sourceComponent = destComponent = nullptr;
    sourceComponentID = destComponentID = 0;
    sourceIndex = destIndex = 0;

    if (auto* link = getLink())
        link->XgetLinkEnds (sourceComponentID, sourceIndex, destComponentID, destIndex);

    XGUIComponent::XobjectInitialize();
}

void XGUILink::XobjectClone (XBaseObject&, bool) const
{
    logError ("XGUILink::XobjectClone: Does NOT support object clone for GUI Link!");
}

// Handles the tag name itself and passes every other property to the base class. A refused name
// still returns true, since the user has been told by a warning box.
bool XGUILink::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (propertyNumber != tagNameProperty)
        return XGUIComponent::XsetPropertyValue (propertyNumber, value);

    auto* link = getLink();

    if (link == nullptr)
        return true;

    const auto name = value.toString();

    // The order matters: the name is applied only once it is known to be non-empty and free. If
    // applying it fails, the same warning appears and the link is not marked as modified.
    if (name.isNotEmpty() && link->XisTagNameFree (name) && link->XapplyLinkTagName (name))
        link->XsetModified (true);
    else
        showTagNameUsed (name);

    return true;
}

void XGUILink::XtriggerContainerAutoSelectNewComponent (bool)
{
    logError ("XGUILink::XtriggerContainerAutoSelectNewComponent: Should not be called. Programming error!");
}

void XGUILink::XtriggerContainerMultiObjectUndo (bool)
{
    logError ("XGUILink::XtriggerContainerMultiObjectUndo: Should not be called. Programming error!");
}

void XGUILink::XtriggerSelectRequest()
{
    route.selectAll (true);
    wrapRequest (&XGUIComponentListener::XguiLinkSelectRequestHandler);
}

void XGUILink::XtriggerToggleSelectRequest()
{
    // XisSelected is read before the listeners are told, so its negation is the state the cable is
    // about to take: a selected cable has its bends cleared first.
    route.selectAll (! XisSelected());
    wrapRequest (&XGUIComponentListener::XguiLinkToggleSelectRequestHandler);
}

void XGUILink::XtriggerSelectionChangeBegin()
{
    callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeBeginHandler(); });
}

void XGUILink::XtriggerMultipleSelectRequest()
{
    tellListeners (&XGUIComponentListener::XguiLinkDeSelectRequestHandler);
}

void XGUILink::XtriggerSelectionChangeEnd()
{
    callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeEndHandler(); });
}

void XGUILink::XtriggerDeSelectRequest()
{
    route.selectAll (false);
    wrapRequest (&XGUIComponentListener::XguiLinkDeSelectRequestHandler);
}

void XGUILink::XrefreshFromDataModel()
{
    XobtainDataFromModel();

    // State 0 means there is no usable route yet. A stored route that fits its state is drawn as
    // it is, without recalculation.
    if (route.state == 0)
        XcalculatePath();

    XupdatePathPosition();
}

void XGUILink::XhideThumbs() {}

void XGUILink::XrefreshDisplay()
{
    // Both ends are read before the test, so a failure at the source does not skip the
    // destination. Each successful update redraws the path itself, which leaves a redraw to do
    // here only when both fail.
    const bool sourceRead = XupdateSourceEnd();
    const bool destRead = XupdateDestEnd();

    if (! sourceRead && ! destRead)
        XupdatePathPosition();
}

// A cable hangs below a pin in the object tree, so its container is found through that parent pin
// and then cached for later calls.
XBaseObject* XGUILink::XgetOwningContainer()
{
    if (auto* cached = XGUIComponent::XgetOwningContainer())
        return cached;

    if (auto* pin = dynamic_cast<XGUIComponent*> (XgetParentObject()))
        cacheOwningContainer (pin->XgetOwningContainer());

    return XGUIComponent::XgetOwningContainer();
}

void XGUILink::XsetSelected (bool shouldBeSelected)
{
    // The old state has to be compared before the base class overwrites it. An unchanged state
    // returns early, so thumbs are not rebuilt for nothing.
    const bool changed = shouldBeSelected != XisSelected();
    XGUIComponent::XsetSelected (shouldBeSelected);

    if (! changed)
        return;

    // Deselecting clears the bend flags, while selecting leaves them alone: the caller has already
    // chosen one bend or all of them, and placeThumbs shows a thumb only for a flagged bend.
    if (! shouldBeSelected)
        route.selectAll (false);

    setThumbsVisible (shouldBeSelected);
}

// The passed values are only ever widened, so several cables can share one set, and the caller
// must fill in starting values first. Ends and bends that are not selected leave them untouched.
void XGUILink::XcollectGroupBounds (int* minX, int* minY, int* maxRight, int* maxBottom, int*, int*, int*, int*)
{
    if (sourceEndSelected)
    {
        *minX = juce::jmin (*minX, sourceX);
        *minY = juce::jmin (*minY, sourceY);
    }

    if (destEndSelected)
    {
        *maxRight = juce::jmax (*maxRight, destX);
        *maxBottom = juce::jmax (*maxBottom, destY);
    }

    for (int i = 0; i < route.count; ++i)
    {
        if (route.selected[(size_t) i])
        {
            *minX = juce::jmin (*minX, route.bends[(size_t) i].x);
            *minY = juce::jmin (*minY, route.bends[(size_t) i].y);
        }
    }
}

// A straight cable is selected as a whole, when both ends lie inside or, unless fullyInside is
// set, when the band crosses it. On a bent cable the enclosed bends are flagged one by one, and
// flags set earlier stay. If none is enclosed, a mere crossing flags all bends, again unless
// fullyInside is set.
bool XGUILink::XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside)
{
    const auto inside = [&] (juce::Point<int> p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };

    // Whether the band crosses the run from a to b.
    const auto crosses = [&] (juce::Point<int> a, juce::Point<int> b)
    {
        const auto run = juce::Rectangle<int>::leftTopRightBottom (juce::jmin (a.x, b.x), juce::jmin (a.y, b.y),
                                                                    juce::jmax (a.x, b.x), juce::jmax (a.y, b.y));
        // Edges count as touching because a horizontal or vertical run has a box of zero height or
        // width. A run from (20,50) to (80,50) meets a band from (40,40) to (60,60): 20 <= 60, 80
        // >= 40, 50 <= 60 and 50 >= 40.
        return run.getX() <= right && run.getRight() >= left && run.getY() <= bottom && run.getBottom() >= top;
    };

    const auto source = getSourceAnchor(), destination = getDestAnchor();
    bool selectedSomething = false;

    if (route.count == 0)
    {
        selectedSomething = (inside (source) && inside (destination)) || (! fullyInside && crosses (source, destination));

        if (selectedSomething)
            route.selectAll (true);
    }
    else
    {
        for (int i = 0; i < route.count; ++i)
        {
            if (inside (route.bends[(size_t) i]))
            {
                route.selected[(size_t) i] = true;
                selectedSomething = true;
            }
        }

        if (! selectedSomething && ! fullyInside)
        {
            const auto points = route.getPathPoints (source, destination);

            for (int r = 0; r + 1 < points.size() && ! selectedSomething; ++r)
                selectedSomething = crosses (points[r], points[r + 1]);

            if (selectedSomething)
                route.selectAll (true);
        }
    }

    if (selectedSomething)
        tellListeners (&XGUIComponentListener::XguiLinkMultipleSelectRequestHandler);

    return selectedSomething;
}

// Records ends, pin indices and route so that XmoveBy can compute from the start of the gesture
// and XendMove can tell whether anything changed. Thumbs are hidden here and come back in XendMove
// or through setThumbsVisible.
void XGUILink::XbeginMove()
{
    for (auto& thumb : thumbs)
        if (thumb != nullptr)
            thumb->setVisible (false);

    MoveStart start;

    if (auto* link = getLink())
    {
        start.sourceIndex = link->getSourceIndex();
        start.destIndex = link->getDestinationIndex();
    }

    start.source = getSourceAnchor();
    start.destination = getDestAnchor();
    start.route = route;
    moveStart = start;
}

void XGUILink::XendMove()
{
    if (auto* link = getLink(); link != nullptr && moveStart.has_value())
    {
        // The comparison runs before XsimplifyPath, so tidying the route does not by itself mark
        // the link as modified; a real change of an end or a bend does.
        const bool moved = moveStart->source != getSourceAnchor() || moveStart->destination != getDestAnchor()
                           || moveStart->route.count != route.count || moveStart->route.bends != route.bends;

        if (moved)
            link->XsetModified (true);
    }

    if (XsimplifyPath())
        XupdatePathPosition();

    // The write to the model follows the simplification, so the model gets the final bends. The
    // thumbs are then rebuilt to match the new bend count.
    XupdateDataModel();
    setThumbsVisible (XisSelected());
    moveStart.reset();
}

// dx and dy are totals since the start of the move, not steps, because the bends are worked out
// from the snapshot's route. Calls with 10 and then 20 leave a bend 20 away, not 30. Without a
// snapshot nothing moves.
void XGUILink::XmoveBy (int dx, int dy, int, int, bool apply)
{
    if (! moveStart.has_value())
        return;

    if (route.moveSelectedBends (moveStart->route, dx, dy) && apply)
        XupdatePathPosition();
}

// A thumb does not move its bend directly. Its gestures become the same begin, move and end
// messages that the mouse handlers send, with fractions of a pixel cut off.
void XGUILink::XperformThumbAction (int, int action, double dx, double dy, int)
{
    switch (action)
    {
        case XGUIThumb::start:
            callListeners ([] (XGUIComponentListener& l) { l.XguiMoveBeginHandler(); });
            return;

        case XGUIThumb::end:
            callListeners ([] (XGUIComponentListener& l) { l.XguiMoveEndHandler(); });
            return;

        case XGUIThumb::moveBy:
        {
            const int ix = (int) dx, iy = (int) dy;
            callListeners ([ix, iy] (XGUIComponentListener& l) { l.XguiMoveByHandler (ix, iy, 0, 0); });
            return;
        }

        default:
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XGUILink->XperformThumbAction : Invalid Thumb action:" + juce::String (action));
            return;
    }
}

bool XGUILink::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (XgetOperatingMode() == 1 || ! isEditable())
        return false;

    const auto& texts = XTextLookup::XgetInstance();
    auto* editor = findEditor();
    auto* link = getLink();
    auto* sourceIO = link != nullptr ? link->XgetSourceIO() : nullptr;
    // Tagging is offered for an ordinary cable that starts at an output pin. When this is true,
    // link is known to be non-null, which the untag test below relies on.
    const bool mayBeTagged = sourceIO != nullptr && ! link->isInOutLink() && sourceIO->getDirection() == XIO::output;

    if (editor != nullptr && editor->getEditingMode() == designMode && mayBeTagged)
    {
        if (link->isTagged())
            menu.addItem (untagItem, texts.XgetGUIText (untagItemRow));
        else
            menu.addItem (tagItem, texts.XgetGUIText (tagItemRow));

        menu.addSeparator();
    }

    menu.addItem (deleteItem, texts.XgetGUIText (deleteItemRow));
    return true;
}

void XGUILink::XperformPopupAction (int itemID)
{
    auto* link = getLink();

    switch (itemID)
    {
        case deleteItem:
            // Asks the listeners to delete the whole selection rather than this cable alone. The
            // right press that opens the menu has already sent a select request for the cable.
            callListeners ([] (XGUIComponentListener& l) { l.XguiDeleteSelectionRequestHandler(); });
            return;

        case tagItem:
            if (link != nullptr)
            {
                juce::String name;
                auto* sourceIO = link->XgetSourceIO();

                // If the source pin already has a tag, its name is reused for this cable without
                // asking. The user is prompted only when there is none.
                if (sourceIO != nullptr && sourceIO->XhasLinkTag (name))
                    link->XsetLinkTag (true, name);
                else
                    askForTagName();
            }
            return;

        case untagItem:
            if (link != nullptr)
                link->XsetLinkTag (false, {});
            return;

        default:
            XGUIComponent::XperformPopupAction (itemID);
            return;
    }
}

void XGUILink::askForTagName()
{
    const auto& texts = XTextLookup::XgetInstance();
    juce::String name;

    if (! XshowTextInputBox (texts.XgetMessageText (tagTitleRow), texts.XgetMessageText (tagPromptRow), name, false))
        return;

    // The link is fetched after the input box has closed, so no model pointer is held while the
    // box is open.
    auto* link = getLink();

    if (link == nullptr)
        return;

    if (name.isNotEmpty() && link->XisTagNameFree (name))
        link->XsetLinkTag (true, name);
    else
        showTagNameUsed (name);
}

void XGUILink::showTagNameUsed (const juce::String& name)
{
    XshowWarningOkCancelBox ("\"" + name + "\"" + XTextLookup::XgetInstance().XgetMessageText (tagNameUsedRow));
}

// Writes the whole cable state to the link. XobtainDataFromModel reads the same values back, so a
// field added to one of them belongs in the other too.
void XGUILink::XupdateDataModel()
{
    auto* link = getLink();

    if (link == nullptr)
        return;

    link->setStart ({ sourceX, sourceY });
    link->setEnd ({ destX, destY });
    link->XsetPathStyle (route.state);
    link->setCustomPath (routeInitialised);

    for (int i = 0; i < route.count; ++i)
        link->setBendPoint (i, route.bends[(size_t) i]);
}

void XGUILink::XobtainDataFromModel()
{
    auto* link = getLink();

    if (link == nullptr)
        return;

    link->XgetLinkEnds (sourceComponentID, sourceIndex, destComponentID, destIndex);
    inOut = link->isInOutLink() ? 1 : 0;
    sourceX = link->getStart().x;
    sourceY = link->getStart().y;
    destX = link->getEnd().x;
    destY = link->getEnd().y;
    routeInitialised = link->hasCustomPath();

    const int state = link->getPathStyle();
    // The selection flags are kept aside because the route is reset next. They come back only with
    // a valid stored route, so a refresh does not drop the user's selected bends.
    const auto previousSelection = route.selected;
    route = {};

    // A stored route that does not fit its state is routed afresh.
    if (state >= 1 && state <= 4 && link->getBendCount() == 2 * (state - 1))
    {
        route.state = state;
        route.count = link->getBendCount();

        for (int i = 0; i < route.count; ++i)
            route.bends[(size_t) i] = link->getBendPoint (i);

        route.selected = previousSelection;
    }
    else
    {
        // Clearing this flag makes the next XcalculatePath choose a new route instead of keeping
        // the emptied one.
        routeInitialised = false;
    }

    wireTag = link->isTagged();
    wireTagName = link->getTagName();

    // Refreshes the text of existing labels only. XupdatePathPosition creates them for a tagged
    // cable and deletes them once the tag is gone.
    for (auto& label : tagLabels)
    {
        if (label != nullptr && wireTag)
        {
            label->setText (wireTagName, juce::dontSendNotification);
            label->setTooltip (wireTagName);
        }
    }

    setThumbsVisible (XisSelected());
}

// Disconnects both ends and then forgets them. Each index is reset only after its disconnect call,
// which needs it to name the pin. The destination pin's behaviour picks the call at that end, and
// the inOut flag picks it at the source.
void XGUILink::XdetachLinks()
{
    if (destComponent != nullptr)
    {
        auto* pin = destComponent->XgetInputIO (destIndex);

        if (pin != nullptr && pin->XgetBehaviour() == XIO::inOut)
            destComponent->XdisconnectInOutDestPoint (destIndex, this);
        else
            destComponent->XdisconnectInputPoint (destIndex, this);
    }

    destComponentID = 0;
    destIndex = 0;
    destComponent = nullptr;

    if (sourceComponent != nullptr)
    {
        if (inOut != 0)
            sourceComponent->XdisconnectInOutSourcePoint (sourceIndex, this);
        else
            sourceComponent->XdisconnectOutputPoint (sourceIndex, this);
    }

    // A cable never joined to its owner is still held by its parent pin.
    if (auto* pin = dynamic_cast<XGUIIO*> (XgetParentObject()))
    {
        if (pin->getOutputLinks().contains (this))
            pin->XremoveOutputLink (this);

        if (pin->getInOutSourceLinks().contains (this))
            pin->XremoveInOutSourceLink (this);
    }

    sourceComponentID = 0;
    sourceIndex = 0;
    sourceComponent = nullptr;
}

// Drops the pointer without calling the component's disconnect methods. The id and index stay as
// they are.
void XGUILink::forgetDestination() noexcept
{
    destComponent = nullptr;
}

//==============================================================================
bool XGUILink::XreConnectGUILinks()
{
    // Turns the ids stored in the link into component pointers. The source is merely looked up,
    // whereas the destination pin must also accept the cable. The result is false if the editor,
    // link or pin is missing or the connection is refused.
    auto* editor = findEditor();

    if (editor == nullptr)
    {
        logError ("XGUILink::XreConnectGUILinks: Error connecting GUI link. No editor found!");
        return false;
    }

    auto* link = getLink();

    if (link == nullptr)
        return false;

    link->XgetLinkEnds (sourceComponentID, sourceIndex, destComponentID, destIndex);

    if (sourceComponentID != 0)
    {
        if (auto* found = dynamic_cast<XGUIConnectivityComponent*> (editor->findChildByComponentID (sourceComponentID)))
        {
            if (sourceComponent != nullptr && sourceComponent != found)
                XUtility::XlogMessage (XUtility::XlogWarning, "XGUILink::XreConnectGUILinks: Reconnecting with a different source object");

            sourceComponent = found;
        }
    }

    auto* found = destComponentID != 0
                      ? dynamic_cast<XGUIConnectivityComponent*> (editor->findChildByComponentID (destComponentID))
                      : nullptr;

    // A destination that is unset or cannot be found is not an error: the source has been resolved
    // and there is nothing to connect.
    if (found == nullptr)
        return true;

    if (destComponent != nullptr && destComponent != found)
        XUtility::XlogMessage (XUtility::XlogWarning, "XGUILink::XreConnectGUILinks: Reconnecting with a different destination object");

    const auto id = juce::String (destComponentID);
    auto* pin = found->XgetInputIO (destIndex);

    if (pin == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XGUILink::XreConnectGUILinks: Input point index Not found for ID :" + id);
        return false;
    }

    switch (pin->XgetBehaviour())
    {
        case XIO::input:
            if (found->XconnectInputPoint (destIndex, this))
            {
                // The pointer is stored only after the pin has accepted the cable, so a refusal
                // leaves the previous value in place.
                destComponent = found;
                return true;
            }

            XUtility::XlogMessageString (XUtility::XlogError, "XGUILink::XreConnectGUILinks: Error connecting inputs for destination object :" + id);
            return false;

        case XIO::inOut:
            if (found->XconnectInOutDestPoint (destIndex, this))
            {
                destComponent = found;
                return true;
            }

            XUtility::XlogMessageString (XUtility::XlogError, "XGUILink::XreConnectGUILinks: Error connecting inout for destination object :" + id);
            return false;

        default:
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XGUILink::XreConnectGUILinks: Invlid type. Error connecting inputs for destination ID :" + id);
            return false;
    }
}

void XGUILink::XsetLoopHighlight (bool on)
{
    // Switching the highlight off restores the black, 1-pixel stroke set in XobjectInitialize. The
    // two places have to agree.
    setStrokeFill (juce::FillType (on ? juce::Colours::red : juce::Colours::black));
    setStrokeThickness (on ? 4.0f : 1.0f);
}

void XGUILink::XupdatePathPosition()
{
    auto* editor = findEditor();

    if (editor == nullptr)
    {
        logError ("XGUILink->XupdatePathPosition : Null container to show label");
        return;
    }

    juce::Path outline;

    // An untagged cable is one line through its anchors and bends. A tagged one shows just a stub
    // and a label at each end, and its bends are kept but not drawn.
    if (! wireTag)
    {
        const auto points = route.getPathPoints (getSourceAnchor(), getDestAnchor());
        outline.startNewSubPath (points.getFirst().toFloat());

        for (int i = 1; i < points.size(); ++i)
            outline.lineTo (points[i].toFloat());

        deleteTagLabels();
    }
    else
    {
        outline.startNewSubPath ((float) sourceX, (float) sourceY);
        outline.lineTo ((float) (sourceX + stubLength), (float) sourceY);
        outline.startNewSubPath ((float) (destX - stubLength), (float) destY);
        outline.lineTo ((float) destX, (float) destY);

        // With sourceX at 100 the stub covers 100 to 110 and the label 110 to 160; with destX at
        // 400 the label covers 340 to 390 and the stub 390 to 400. Starting 5 above the row
        // centres the 10-pixel-high label on it.
        showTagLabel (0, { sourceX + stubLength, sourceY - 5, tagLabelWidth, tagLabelHeight });
        showTagLabel (1, { destX - stubLength - tagLabelWidth, destY - 5, tagLabelWidth, tagLabelHeight });
    }

    setPath (outline.createPathWithRoundedCorners (10.0f));

    // During a gesture the thumbs must follow each redraw. At other times setThumbsVisible places
    // them.
    if (CanvasDragState::bendDragInProgress() || CanvasDragState::cablePressInProgress())
        placeThumbs();
}

void XGUILink::showTagLabel (int end, juce::Rectangle<int> bounds)
{
    auto& label = tagLabels[(size_t) end];

    // The label is created on first use and kept afterwards, so later calls just update its
    // colour, text and position.
    if (label == nullptr)
    {
        auto* editor = findEditor();

        if (editor == nullptr)
            return;

        label = std::make_unique<juce::Label>();
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (9.0f);
        label->setBorderSize ({});
        // Mouse events pass through the label to what lies beneath, and hitTest counts the label's
        // area as part of the cable.
        label->setInterceptsMouseClicks (false, false);
        editor->getCanvasComponent().addAndMakeVisible (*label);
    }

    label->setColour (juce::Label::backgroundColourId, XisSelected() ? tagSelectedColour : tagColour);
    label->setText (wireTagName, juce::dontSendNotification);
    label->setTooltip (wireTagName);
    label->setBounds (bounds);
}

//==============================================================================
void XGUILink::XcalculatePath()
{
    if (sourceComponent == nullptr || destComponent == nullptr)
        return;

    juce::Point<int> source, destination;

    // Both anchors are read into locals first, so if either cannot be read, the old coordinates
    // and route stay intact.
    if (! readAnchor (false, destination) || ! readAnchor (true, source))
        return;

    sourceX = source.x;
    sourceY = source.y;
    destX = destination.x;
    destY = destination.y;

    // An existing route is kept, including bends the user has placed, unless XneedsReroute finds
    // that it no longer suits the ends.
    if (! routeInitialised || XneedsReroute())
        routeFresh();

    for (int i = 0; i < CableRoute::maxBends; ++i)
        route.bends[(size_t) i] = { roundToGrid (route.bends[(size_t) i].x), roundToGrid (route.bends[(size_t) i].y) };

    XupdateDataModel();
}

// Tries the cases from simplest to longest: a straight line, the route put aside by XneedsReroute,
// one vertical lane, and finally a detour around the source component. The order matters, as each
// case relies on the earlier ones having failed.
void XGUILink::routeFresh()
{
    const bool isOutputCable = inOut == 0;

    if (sourceY == destY && sourceX < destX)
    {
        route.state = 1;
        route.count = 0;
    }
    else if (savedRoute.has_value())
    {
        // Brings back the lane used before the cable went straight, fitted to the current rows. A
        // saved pair (150,100), (150,200) with the ends now on rows 200 and 240 becomes (150,200),
        // (150,240).
        route = *savedRoute;
        savedRoute.reset();
        route.bends[0].y = sourceY;
        route.bends[(size_t) route.count - 1].y = destY;
    }
    else if (sourceX < destX || ! isOutputCable)
    {
        // One vertical lane: right of the source's outputs, or for an in/out
        // cable left of the inputs (of the source, resp. of a destination
        // that lies to the left).
        const auto search = [&] (int a)
        {
            if (isOutputCable)
                return sourceComponent->XnextLaneRightOfOutputs (a);

            return sourceX < destX ? sourceComponent->XnextLaneLeftOfInputs (a) : destComponent->XnextLaneLeftOfInputs (a);
        };

        // Lanes may be shared with other cables, so the candidate is checked against the component
        // whose inputs it runs past: the source for an in/out cable whose destination is not to
        // its right, otherwise the destination.
        auto& usedBy = (isOutputCable || sourceX < destX) ? *destComponent : *sourceComponent;
        // The search starts 20 pixels away from the source. For an output cable from (100,50) to
        // (300,120) it starts at 120; if it yields a free lane at 130, the bends are (130,50) and
        // (130,120).
        int e = search (isOutputCable ? sourceX + 20 : sourceX - 20);

        for (int tries = 0; tries < maxLaneTries && usedBy.XisInputLaneUsed (e); ++tries)
            e = search (e);

        route.state = 2;
        route.count = 2;
        route.bends[0] = { e, sourceY };
        route.bends[1] = { e, destY };
    }
    else
    {
        // The destination of an output cable is not to the right, so the line leaves rightwards,
        // passes above or below the source component and enters from the left. From (400,100) to
        // (200,300) with d = 430, f = 160 and h = 180, the bends are (430,100), (430,160),
        // (180,160) and (180,300).
        const int d = sourceComponent->XfirstLaneRightOfComponent (sourceX + 20);
        const bool above = destY < sourceY;
        const auto rowSearch = [&] (int a)
        {
            return above ? sourceComponent->XlaneAboveComponent (a) : sourceComponent->XlaneBelowComponent (a);
        };

        // Starts from -1, and each retry then continues from the row just refused.
        int f = rowSearch (-1);

        for (int tries = 0; tries < maxLaneTries && destComponent->XisInputRowUsed (f); ++tries)
            f = rowSearch (f);

        // The last vertical run depends on whether the row lies strictly between the two ends.
        // With ends on rows 100 and 300, a row of 160 does and takes h from
        // XfirstLaneLeftOfInputs, while a row of 80 takes it from XlastLaneLeftOfInputs.
        const bool between = f > juce::jmin (sourceY, destY) && f < juce::jmax (sourceY, destY);
        const int h = between ? destComponent->XfirstLaneLeftOfInputs() : destComponent->XlastLaneLeftOfInputs();

        route.state = 3;
        route.count = 4;
        route.bends[0] = { d, sourceY };
        route.bends[1] = { d, f };
        route.bends[2] = { h, f };
        route.bends[3] = { h, destY };
    }

    // Unused slots are zeroed because XendMove compares the whole bend arrays, and leftovers there
    // would look like a move.
    for (int i = route.count; i < CableRoute::maxBends; ++i)
        route.bends[(size_t) i] = {};

    routeInitialised = true;
}

// A straight cable needs a new route once its ends leave a common row, and a two-bend cable once
// they reach one. Other states are kept. Besides answering, this can store savedRoute, which
// routeFresh uses up.
bool XGUILink::XneedsReroute()
{
    if (route.state == 1 && sourceY != destY)
        return true;

    if (route.state == 2 && sourceY == destY)
    {
        // Remembers the lane so that dragging an end through the level position and out again
        // gives the same route back.
        savedRoute = route;
        return true;
    }

    return false;
}

bool XGUILink::XsimplifyPath()
{
    return route.simplify (getSourceAnchor(), getDestAnchor());
}

bool XGUILink::XinsertBend (juce::Point<int> p, juce::Point<int> n)
{
    return route.insertBend (getSourceAnchor(), getDestAnchor(), p, n);
}

// Follows the source pin after its component has moved. A return of false means the pin could not
// be read and nothing was changed.
bool XGUILink::XupdateSourceEnd()
{
    juce::Point<int> anchor;

    if (sourceComponent == nullptr || ! readAnchor (true, anchor))
        return false;

    sourceX = anchor.x;
    sourceY = anchor.y;

    // The first bend shares the source's row, which keeps the first run horizontal: if the source
    // moves from row 50 to row 80, a bend at (130,50) becomes (130,80). This comes before the
    // reroute test, so a route saved there has the new row.
    if (route.count > 0)
        route.bends[0].y = sourceY;

    if (XneedsReroute())
        XcalculatePath();

    XupdatePathPosition();
    XupdateDataModel();
    return true;
}

bool XGUILink::XupdateDestEnd()
{
    juce::Point<int> anchor;

    if (destComponent == nullptr || ! readAnchor (false, anchor))
        return false;

    destX = anchor.x;
    destY = anchor.y;

    // The mirror of the source end: the last bend takes the destination's row, so the final run
    // stays horizontal.
    if (route.count > 0)
        route.bends[(size_t) route.count - 1].y = destY;

    if (XneedsReroute())
        XcalculatePath();

    XupdatePathPosition();
    XupdateDataModel();
    return true;
}

void XGUILink::XfollowSelectedEnds()
{
    // readAnchor looks pins up by index, so the indices noted at the start of the move are put
    // back before either end is read.
    if (moveStart.has_value())
    {
        sourceIndex = moveStart->sourceIndex;
        destIndex = moveStart->destIndex;
    }

    if (sourceEndSelected)
        XupdateSourceEnd();

    if (destEndSelected)
        XupdateDestEnd();

    XupdatePathPosition();
}

// Reads a pin's position and snaps it to the grid. The source of an in/out cable sits among its
// component's input points, so the inOut flag decides which lookup is used. On failure, anchor is
// left untouched.
bool XGUILink::readAnchor (bool sourceEnd, juce::Point<int>& anchor)
{
    int x = 0, y = 0;
    bool found = false;

    if (sourceEnd)
        found = sourceComponent != nullptr
                && (inOut != 0 ? sourceComponent->XgetInputPointContainerPosition (sourceIndex, x, y)
                               : sourceComponent->XgetOutputPointContainerPosition (sourceIndex, x, y));
    else
        found = destComponent != nullptr && destComponent->XgetInputPointContainerPosition (destIndex, x, y);

    if (! found)
        return false;

    XUtility::XsnapPointToGrid (x, y);
    anchor = { x, y };
    return true;
}

// Both end flags count together: the deselect request goes out only when neither end is selected
// any more.
void XGUILink::XsetSourceEndSelected (bool isSelected)
{
    sourceEndSelected = isSelected;
    tellListeners (sourceEndSelected || destEndSelected ? &XGUIComponentListener::XguiLinkStartEndSelectRequestHandler
                                                        : &XGUIComponentListener::XguiLinkStartEndDeSelectRequestHandler);
}

void XGUILink::XsetDestEndSelected (bool isSelected)
{
    destEndSelected = isSelected;
    tellListeners (sourceEndSelected || destEndSelected ? &XGUIComponentListener::XguiLinkStartEndSelectRequestHandler
                                                        : &XGUIComponentListener::XguiLinkStartEndDeSelectRequestHandler);
}

void XGUILink::XsetAllBendsSelected (bool shouldBeSelected)
{
    route.selectAll (shouldBeSelected);
}

// The link is removed through its source pin, so this has to run before XdetachLinks, which clears
// sourceComponent. Without a source, a link or a pin it does nothing.
void XGUILink::XdeleteDataModelLink()
{
    auto* link = getLink();

    if (sourceComponent == nullptr || link == nullptr)
        return;

    auto* pin = inOut != 0 ? sourceComponent->XgetInputIO (sourceIndex) : sourceComponent->XgetOutputIO (sourceIndex);

    if (pin == nullptr)
        return;

    if (inOut != 0)
        pin->XdeleteInOutSourceLink (link);
    else
        pin->XdeleteOutputSourceLink (link);
}

//==============================================================================
XGUIThumb* XGUILink::getThumb (int bend) const
{
    // Returns null for an index out of range and also for a bend that has no thumb at the moment.
    return juce::isPositiveAndBelow (bend, CableRoute::maxBends) ? thumbs[(size_t) bend].get() : nullptr;
}

juce::Label* XGUILink::getTagLabel (int end) const
{
    return juce::isPositiveAndBelow (end, 2) ? tagLabels[(size_t) end].get() : nullptr;
}

void XGUILink::setThumbsVisible (bool show)
{
    auto* editor = findEditor();

    if (editor == nullptr)
    {
        logError ("XGUILink->xsetThumbVisible : Null container to show Thumb");
        return;
    }

    // A tagged cable shows no bends, so it has no thumbs and its selection appears in the label
    // colour instead.
    if (wireTag || ! show)
    {
        deleteThumbs();

        for (auto& label : tagLabels)
            if (label != nullptr)
                label->setColour (juce::Label::backgroundColourId, show ? tagSelectedColour : tagColour);

        return;
    }

    // Thumbs that exist stay: one of them may be carrying the gesture.
    for (int i = 0; i < CableRoute::maxBends; ++i)
    {
        auto& thumb = thumbs[(size_t) i];

        if (i >= route.count)
        {
            thumb.reset();
        }
        else if (thumb == nullptr)
        {
            thumb = std::make_unique<XGUIThumb> (XGUIThumb::move, juce::Colours::red, 8, 8, this);
            // The tag ties the thumb to its bend's slot in the route.
            thumb->setTag (i);
            // Added without being shown, because placeThumbs below decides on visibility for each
            // bend.
            editor->getCanvasComponent().addChildComponent (*thumb);
        }
    }

    placeThumbs();
}

void XGUILink::placeThumbs()
{
    for (int i = 0; i < CableRoute::maxBends; ++i)
    {
        if (auto& thumb = thumbs[(size_t) i]; thumb != nullptr)
        {
            // Half the 8-pixel size is taken off to centre the thumb: a bend at (130,50) gets a
            // thumb with its corner at (126,46).
            thumb->XsetThumbPosition (route.bends[(size_t) i].x - 4, route.bends[(size_t) i].y - 4);
            thumb->setVisible (i < route.count && route.selected[(size_t) i]);
        }
    }
}

void XGUILink::deleteThumbs()
{
    for (auto& thumb : thumbs)
        thumb.reset();
}

void XGUILink::deleteTagLabels()
{
    for (auto& label : tagLabels)
        label.reset();
}

//==============================================================================
bool XGUILink::hitTest (int x, int y)
{
    // Answers whether the point is on the cable and also sets the mouse cursor for what a drag
    // would do there. Points arrive relative to this component, while the route is stored in
    // canvas coordinates.
    const auto p = toCanvas ({ x, y });
    const auto source = getSourceAnchor(), destination = getDestAnchor();

    // Only the two tagged ends can be hit, not the gap between them. With the source at (100,50)
    // this accepts x from 100 to 160 and y from 45 to 55.
    if (wireTag)
        return (std::abs (p.y - sourceY) <= tagHitTolerance && p.x >= sourceX && p.x <= sourceX + tagHitLength)
            || (std::abs (p.y - destY) <= tagHitTolerance && p.x >= destX - tagHitLength && p.x <= destX);

    bool corner = false;
    const bool hit = route.findRunAt (source, destination, p, &corner) >= 0;

    if (! hit)
        return false;

    auto* editor = findEditor();
    const bool inDesign = editor != nullptr && editor->getEditingMode() == designMode;
    // The copying cursor depends on a recorded press that lies away from ends and bends, the same
    // condition under which mouseDrag inserts a bend.
    const bool insertsBends = pressPoint.has_value()
                              && ! route.isNearEndOrBend (source, destination, *pressPoint, pressTolerance);

    if (inDesign && route.state >= 1 && route.state <= 3 && ! corner && insertsBends)
        setMouseCursor (CopyingCursor::get());
    else if (route.allSelected() || corner)
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    return true;
}

void XGUILink::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        wrapRequest (&XGUIComponentListener::XguiLinkSelectRequestHandler);
        showPopupMenu (juce::PopupMenu::Options());
        return;
    }

    if (! event.mods.isLeftButtonDown())
        return;

    if (event.mods.isCtrlDown())
    {
        // The bends take the state the cable will have after the toggle, so this must come before
        // the request.
        route.selectAll (! XisSelected());
        wrapRequest (&XGUIComponentListener::XguiLinkToggleSelectRequestHandler);
        return;
    }

    const auto p = toCanvas (event.getPosition());
    bool bendHit = false;

    for (int i = 0; i < route.count; ++i)
    {
        const auto bend = route.bends[(size_t) i];
        // Each flag is overwritten, so pressing a bend drops other selected bends unless they too
        // lie within 5 pixels of the press.
        route.selected[(size_t) i] = std::abs (bend.x - p.x) <= pressTolerance && std::abs (bend.y - p.y) <= pressTolerance;
        bendHit = bendHit || route.selected[(size_t) i];
    }

    if (bendHit)
    {
        CanvasDragState::bendDragInProgress() = true;
        // The selection request goes out before the move begins, so the listeners already know
        // what is selected when the move starts.
        wrapRequest (&XGUIComponentListener::XguiLinkSelectRequestHandler);
        callListeners ([] (XGUIComponentListener& l) { l.XguiMoveBeginHandler(); });
        CanvasDragState::cablePressInProgress() = true;
        // Comes after the begin message because XbeginMove hides the thumbs.
        setThumbsVisible (true);
    }
    else
    {
        route.selectAll (true);
        wrapRequest (&XGUIComponentListener::XguiLinkSelectRequestHandler);
    }

    // The press is stored on the grid, so 137 becomes 140. mouseDrag measures its distances from
    // here.
    pressPoint = juce::Point<int> { roundToGrid (p.x), roundToGrid (p.y) };
}

void XGUILink::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! pressPoint.has_value())
        return;

    const auto p = toCanvas (event.getPosition());
    // Measured from the press point and not from the previous event, which gives XmoveBy the
    // totals it expects.
    const int dx = roundDistance (p.x - pressPoint->x), dy = roundDistance (p.y - pressPoint->y);

    if (CanvasDragState::bendDragInProgress())
    {
        callListeners ([dx, dy] (XGUIComponentListener& l) { l.XguiMoveByHandler (dx, dy, 0, 0); });
        return;
    }

    auto* editor = findEditor();
    const int rawDx = p.x - pressPoint->x, rawDy = p.y - pressPoint->y;

    // A bend is inserted only in design mode, on a route of state 1 to 3, after the mouse has
    // moved at least 6 pixels from the stored press on either axis, and away from ends and bends.
    // Smaller movements are treated as a click.
    if (editor == nullptr || editor->getEditingMode() != designMode || route.state < 1 || route.state > 3
        || ! (std::abs (rawDx) > pressTolerance || std::abs (rawDy) >= pressTolerance + 1)
        || route.isNearEndOrBend (getSourceAnchor(), getDestAnchor(), *pressPoint, pressTolerance))
        return;

    CanvasDragState::bendDragInProgress() = true;
    // A press stored at (140,50) and a mouse now at (152,63) give distances of 10 and 10, so the
    // new point is (150,60). With the press point moved there, a mouse at (171,63) reports a move
    // of 20 and 0.
    const auto newPoint = *pressPoint + juce::Point<int> { dx, dy };

    if (! XinsertBend (*pressPoint, newPoint))
        return;

    // Later moves are measured from the new bend, which already stands there.
    pressPoint = newPoint;
    XupdatePathPosition();
    setThumbsVisible (true);
    wrapRequest (&XGUIComponentListener::XguiLinkMultipleSelectRequestHandler);
    // The move begins after the bend is in the route, so the snapshot taken by XbeginMove includes
    // it.
    callListeners ([] (XGUIComponentListener& l) { l.XguiMoveBeginHandler(); });
}

void XGUILink::mouseUp (const juce::MouseEvent&)
{
    // The end message goes out only if a bend was being dragged, so a plain click does not end a
    // move that never began.
    if (CanvasDragState::bendDragInProgress())
    {
        CanvasDragState::bendDragInProgress() = false;
        callListeners ([] (XGUIComponentListener& l) { l.XguiMoveEndHandler(); });
        pressPoint.reset();
    }

    CanvasDragState::cablePressInProgress() = false;
}

//==============================================================================
XLink* XGUILink::getLink() const
{
    // Gives null if there is no data model or it is not an XLink, so callers test the result.
    return dynamic_cast<XLink*> (XgetDataModel());
}

XCanvasEditor* XGUILink::findEditor()
{
    // Not const, because looking up the container may cache it.
    return dynamic_cast<XCanvasEditor*> (XgetOwningContainer());
}

juce::Point<int> XGUILink::toCanvas (juce::Point<int> local) const
{
    // Adds this component's top left corner: with the component at (95,40), the local point
    // (10,12) is (105,52) on the canvas.
    return local + getPosition();
}

void XGUILink::tellListeners (void (XGUIComponentListener::*request) (XGUIComponent*))
{
    callListeners ([this, request] (XGUIComponentListener& l) { (l.*request) (this); });
}

// Puts a single request between a selection-change begin and end, so listeners see it as one
// complete change. tellListeners on its own sends the bare request.
void XGUILink::wrapRequest (void (XGUIComponentListener::*request) (XGUIComponent*))
{
    XtriggerSelectionChangeBegin();
    tellListeners (request);
    XtriggerSelectionChangeEnd();
}
