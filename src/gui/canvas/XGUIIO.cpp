/*
 * Shows one connection point of a canvas block and keeps the cables meeting it in step with the
 * data model. A pin owns the cables that start at it and deletes them; for cables ending at it, it
 * keeps only pointers. A drop changes the model alone: the pin asks it for a link, and the cable
 * is built when the model's created handler is called. Existing links become cables in
 * XobjectInitialize, get their ends joined by XreConnectGUIIOLinks and reach the editor through
 * XrefreshFromDataModel. Drags share their dragged and highlighted pins through CanvasDragState.
 */
#include "gui/canvas/XGUIIO.h"

#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/CopyingCursor.h"
#include "gui/canvas/SignalLoopStamp.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUILink.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"

namespace
{
    // Marks a direction not read from the model yet, so it must differ from every direction value
    // of XIO.
    constexpr int notReadYet = 99;
    constexpr int signalLoopMessageRow = 163;

    void logError (const char* text)                { XUtility::XlogMessage (XUtility::XlogError, text); }
    void logWarning (const char* text)              { XUtility::XlogMessage (XUtility::XlogWarning, text); }

    // Gives null for any drag that does not carry pins. The kind has to be tested before the cast,
    // because static_cast cannot check what the payload really points to.
    const juce::Array<XGUIIO*>* draggedPinsOf (const juce::DragAndDropTarget::SourceDetails& details)
    {
        auto* data = XDragAndDropData::fromDescription (details.description);

        if (data == nullptr || data->XgetKind() != CanvasDragState::pinsDragKind)
            return nullptr;

        return static_cast<const juce::Array<XGUIIO*>*> (data->XgetObject());
    }
}

XGUIIO::XGUIIO (XComponent* dataModel)
    : XGUIComponent (dataModel)
{
    setSize (pinWidth, pinHeight);

    // Makes the pin hear of links created and deleted in the model; the destructor takes the
    // registration back.
    if (auto* io = dynamic_cast<XIO*> (dataModel))
        io->XaddListener (this);
}

XGUIIO::~XGUIIO()
{
    // Cables arriving here belong to their source pins: they only forget this end.
    for (auto* cable : inOutDestLinks)
        if (cable != nullptr)
            cable->forgetDestination();

    if (inputLink != nullptr)
        inputLink->forgetDestination();

    // Owned cables are detached before they are deleted. The loop runs over a copy, so a cable
    // leaving the pin's lists while it detaches does not disturb it.
    for (auto* cable : getOwnedCables())
    {
        cable->XdetachLinks();
        delete cable;
    }

    if (auto* io = getModelIO())
        io->XremoveListener (this);
}

//==============================================================================
void XGUIIO::XobjectInitialize()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The lists are emptied without deleting their cables, so cables from an earlier
    // initialisation must be gone by now.
    inputLink = nullptr;
    dropHighlight = false;
    outputLinks.clear();
    inOutSourceLinks.clear();
    inOutDestLinks.clear();
    behaviour = notReadYet;

    if (auto* io = getModelIO())
    {
        // The direction decides which of the model's lists is read. An input pin builds no cable:
        // its cable is made by the pin at the source end and registered here through
        // XaddInputLink.
        behaviour = io->getDirection();

        if (behaviour == XIO::output)
            for (auto* link : io->getOutputLinks())
                outputLinks.add (createCable (link));   // null entries keep the model's positions
        else if (behaviour == XIO::inOut)
            for (auto* link : io->getInOutSourceLinks())
                inOutSourceLinks.add (createCable (link));
    }

    XGUIComponent::XobjectInitialize();
}

void XGUIIO::XobjectClone (XBaseObject&, bool) const
{
    logError ("XGUIIO::XobjectClone: Does NOT support object clone for GUI IO!");
}

// Selecting new components and grouping undo steps are asked of the owning block, as itemDropped
// and connectDraggedPins do, not of a pin.
void XGUIIO::XtriggerContainerAutoSelectNewComponent (bool)
{
    logError ("XGUIIO::XtriggerContainerAutoSelectNewComponent: Should not be called. Programming error!");
}

void XGUIIO::XtriggerContainerMultiObjectUndo (bool)
{
    logError ("XGUIIO::XtriggerContainerMultiObjectUndo: Should not be called. Programming error!");
}

void XGUIIO::XtriggerSelectRequest()          { wrapSelectRequest (&XGUIIOListener::XioSelectRequestHandler); }
void XGUIIO::XtriggerToggleSelectRequest()    { wrapSelectRequest (&XGUIIOListener::XioToggleSelectRequestHandler); }
void XGUIIO::XtriggerDeSelectRequest()        { wrapSelectRequest (&XGUIIOListener::XioDeSelectRequestHandler); }

void XGUIIO::XtriggerSelectionChangeBegin()
{
    callIOListeners ([] (XGUIIOListener& l) { l.XioSelectionChangeBeginHandler(); });
}

void XGUIIO::XtriggerSelectionChangeEnd()
{
    callIOListeners ([] (XGUIIOListener& l) { l.XioSelectionChangeEndHandler(); });
}

// Sent without the begin and end calls that wrapSelectRequest puts around the single requests; a
// caller wanting them makes them itself.
void XGUIIO::XtriggerMultipleSelectRequest()
{
    callIOListeners ([this] (XGUIIOListener& l) { l.XioMultipleSelectRequestHandler (this); });
}

void XGUIIO::XrefreshFromDataModel()
{
    auto* editor = findEditor();

    if (editor == nullptr)
        return;

    // Cables are children of the editor rather than of the pin, since JUCE clips a child to its
    // parent and a cable runs far beyond the pin. Until the pin has an editor, nothing is placed.
    for (auto* cable : getOwnedCables())
    {
        editor->addCanvasChild (cable);
        cable->XrefreshFromDataModel();
    }
}

// Takes owned and arriving cables off the canvas but deletes none and keeps the lists, so
// XrefreshFromDataModel can put the owned ones back. Listeners are told of each cable while it is
// still on the canvas.
void XGUIIO::XhideThumbs()
{
    auto* editor = findEditor();

    if (editor == nullptr)
        return;

    auto cables = getOwnedCables();
    cables.addArray (inOutDestLinks);

    if (inputLink != nullptr)
        cables.add (inputLink);

    for (auto* cable : cables)
    {
        if (cable == nullptr)
            continue;

        cable->XhideThumbs();
        callIOListeners ([cable] (XGUIIOListener& l) { l.XioLinkRemovedHandler (cable); });
        editor->removeCanvasChild (cable);
    }
}

void XGUIIO::XrefreshDisplay()
{
    repaint();
}

// Asks the parent for the container the first time and caches the answer. A null answer is not
// final: the next call asks again, so a pin may be queried before it sits on a canvas.
XBaseObject* XGUIIO::XgetOwningContainer()
{
    if (auto* cached = XGUIComponent::XgetOwningContainer())
        return cached;

    if (auto* parentView = dynamic_cast<XGUIComponent*> (XgetParentObject()))
        cacheOwningContainer (parentView->XgetOwningContainer());

    return XGUIComponent::XgetOwningContainer();
}

void XGUIIO::XsetOperatingMode (int mode, int isEditable)
{
    XGUIComponent::XsetOperatingMode (mode, isEditable);

    // Arriving cables are left out: they get the mode from the pin that owns them.
    for (auto* cable : getOwnedCables())
        cable->XsetOperatingMode (mode, isEditable);
}

void XGUIIO::XsetSelected (bool shouldBeSelected)
{
    // Compared before the base call, which changes what XisSelected() answers. Without a change,
    // the cables, cursor and painting are left alone.
    const bool changed = shouldBeSelected != XisSelected();
    XGUIComponent::XsetSelected (shouldBeSelected);

    if (! changed)
        return;

    // Each cable is told which of its ends is selected: the source end for cables starting here,
    // the destination end for those arriving.
    for (auto* cable : getOwnedCables())
        cable->XsetSourceEndSelected (shouldBeSelected);

    if (inputLink != nullptr)
        inputLink->XsetDestEndSelected (shouldBeSelected);

    for (auto* cable : inOutDestLinks)
        if (cable != nullptr)
            cable->XsetDestEndSelected (shouldBeSelected);

    setMouseCursor (shouldBeSelected ? CopyingCursor::get() : juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    if (isShowing())
        updateMouseCursor();

    repaint();
}

bool XGUIIO::XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside)
{
    bool any = false;

    // The call stands to the left of || on purpose: the other way round, the first hit would
    // short-circuit the rest and later cables would not be tested against the rectangle.
    for (auto* cable : getOwnedCables())
        any = cable->XselectByRectangle (left, top, right, bottom, fullyInside) || any;

    return any;
}

void XGUIIO::XobtainDataFromModel()
{
    if (auto* io = getModelIO())
        behaviour = io->getDirection();
}

// Goes further than the destructor: it deletes the arriving cables too, not just the owned ones.
// The pin's lists are emptied first, so nothing that looks at this pin during the detaching finds
// a cable about to be deleted.
void XGUIIO::XdetachLinks()
{
    auto cables = getOwnedCables();
    cables.addArray (inOutDestLinks);

    if (inputLink != nullptr)
        cables.add (inputLink);

    outputLinks.clear();
    inOutSourceLinks.clear();
    inOutDestLinks.clear();
    inputLink = nullptr;

    for (auto* cable : cables)
    {
        if (cable == nullptr)
            continue;

        cable->XdetachLinks();
        delete cable;
    }
}

//==============================================================================
bool XGUIIO::XacceptsConnection (const PinConnectionRule::Pin& other)
{
    auto* io = getModelIO();

    if (io == nullptr)
        return false;

    // The rule weighs this pin's type and direction, whether its model is connected and whether a
    // cable already arrives here against the other pin's record. A drop needs this answer from
    // both pins.
    return PinConnectionRule::accepts (getRecord(), { io->isConnected(), inputLink != nullptr }, other);
}

// Compares addresses only. Two null owners count as the same one, and isInterestedInDragSource
// refuses a drop between pins with the same owner.
bool XGUIIO::XownersDiffer (const XComponent* ownerA, const XComponent* ownerB) const
{
    return ownerA != ownerB;
}

void XGUIIO::XhandleDropItem (XGUIIO* dragged)
{
    if (dragged == nullptr)
    {
        logError ("XGUIIO->XhandleDropItem : Cannot create link");
        return;
    }

    juce::uint16 targetID = 0, draggedID = 0;
    int targetIndex = 0, draggedIndex = 0;
    XgetIOInfo (targetID, targetIndex);
    dragged->XgetIOInfo (draggedID, draggedIndex);

    const int target = XgetBehaviour();
    const int source = dragged->XgetBehaviour();

    // Whichever pin is the signal's source creates the link, and its ID and index go first.
    // Dragging output 2 of block 7 onto input 0 of block 9 makes the dragged pin create (7, 2, 9,
    // 0); dragging that input onto the output gives the same link, created by this pin. Between
    // two in-out pins the dragged one is the source. Two inputs or two outputs match no case and
    // are only logged.
    if (target == XIO::output && (source == XIO::input || source == XIO::inOut))
        XcreateNewOutputLink (targetID, targetIndex, draggedID, draggedIndex);
    else if (target == XIO::input && source == XIO::output)
        dragged->XcreateNewOutputLink (draggedID, draggedIndex, targetID, targetIndex);
    else if (target == XIO::input && source == XIO::inOut)
        dragged->XcreateNewInputAndOutputSourceLink (draggedID, draggedIndex, targetID, targetIndex);
    else if (target == XIO::inOut && source == XIO::output)
        dragged->XcreateNewOutputLink (draggedID, draggedIndex, targetID, targetIndex);
    else if (target == XIO::inOut && source == XIO::input)
        XcreateNewInputAndOutputSourceLink (targetID, targetIndex, draggedID, draggedIndex);
    else if (target == XIO::inOut && source == XIO::inOut)
        dragged->XcreateNewInputAndOutputSourceLink (draggedID, draggedIndex, targetID, targetIndex);
    else
        logError ("XGUIIO->XhandleDropItem : Invalid Drop IO type. Add aborted!");
}

//==============================================================================
void XGUIIO::XIONewInputAndOutputSourceLinkCreatedHandler (XLink* link, juce::uint16, int, juce::uint16, int)
{
    createdHandler (link, true);
}

void XGUIIO::XIONewOutputSourceLinkCreatedHandler (XLink* link, juce::uint16, int, juce::uint16, int)
{
    createdHandler (link, false);
}

// Runs when the link already exists in the model and gives it a cable. If the model, editor or
// link is missing, the error is logged and no cable is made.
void XGUIIO::createdHandler (XLink* link, bool inOut)
{
    auto* editor = findEditor();

    if (getModelIO() == nullptr || editor == nullptr || link == nullptr)
    {
        logError (inOut ? "XGUIIO::XIONewInputAndOutputSourceLinkCreatedHandler: Error adding output GUI link! Data Model or Editor does not exists"
                        : "XGUIIO::XIONewOutputSourceLinkCreatedHandler: Error adding output GUI link! Data Model or Editor does not exists");
        return;
    }

    auto* cable = createCable (link);

    if (cable == nullptr)
        return;

    if (! (inOut ? XaddInOutSourceLink (cable) : XaddOutputLink (cable)))
        logError (inOut ? "XGUIIO::XIONewInputAndOutputSourceLinkCreatedHandler: Error adding output GUI link!"
                        : "XGUIIO::XIONewOutputSourceLinkCreatedHandler: Error adding output GUI link!");

    // The cable's ends are joined and its data read before the editor receives it, so it goes onto
    // the canvas complete.
    cable->XreConnectGUILinks();
    cable->XrefreshFromDataModel();
    editor->addCanvasChild (cable);
}

void XGUIIO::XIOInputAndOutputSourceLinkDeletedHandler (XLink* link)
{
    deleteCableOf (inOutSourceLinks, link, "XGUIIO::XIOInputAndOutputSourceLinkDeletedHandler: Error deleting Output GUI link object!");
}

void XGUIIO::XIOOutputSourceLinkDeletedHandler (XLink* link)
{
    deleteCableOf (outputLinks, link, "XGUIIO::XIOOutputSourceLinkDeletedHandler: Error deleting Output GUI link object!");
}

// Finds the cable by its model link, passing over null entries. Listeners, editor and both ends
// let go of it before it is deleted.
void XGUIIO::deleteCableOf (juce::Array<XGUILink*>& list, XLink* link, const char* logText)
{
    for (auto* cable : list)
    {
        if (cable == nullptr || cable->XgetDataModel() != link)
            continue;

        cable->XhideThumbs();

        if (auto* editor = findEditor())
        {
            callIOListeners ([cable] (XGUIIOListener& l) { l.XioLinkRemovedHandler (cable); });
            editor->removeCanvasChild (cable);
        }

        cable->XdetachLinks();
        // Does nothing if detaching has already taken the cable out. The list changes under the
        // range loop here, so the method must return without going round again.
        list.removeFirstMatchingValue (cable);
        delete cable;
        return;
    }

    logError (logText);
}

//==============================================================================
bool XGUIIO::XaddOutputLink (XGUILink* cable)
{
    return addCable (outputLinks, cable, "XGUIIO::XaddOutputLink: IO point already has the link added");
}

bool XGUIIO::XaddInOutSourceLink (XGUILink* cable)
{
    return addCable (inOutSourceLinks, cable, "XGUIIO::XaddInOutSourceLink: IO point already has the link added");
}

bool XGUIIO::XaddInOutDestLink (XGUILink* cable)
{
    return addCable (inOutDestLinks, cable, "XGUIIO::XaddInOutDestLink: IO point already has the link added");
}

// An input holds one cable. Adding the same one again is silent; a different one is logged, the
// first stays, and the answer is still true.
bool XGUIIO::XaddInputLink (XGUILink* cable)
{
    if (inputLink == nullptr || inputLink == cable)
        inputLink = cable;
    else
        logWarning ("XGUIIO::XaddInputLink: Adding input link to IO points that already has input connected");

    return true;
}

bool XGUIIO::XremoveOutputLink (XGUILink* cable)
{
    return removeCable (outputLinks, cable, "XGUIIO::XremoveOutputLink: Cannot remove output link");
}

bool XGUIIO::XremoveInOutSourceLink (XGUILink* cable)
{
    return removeCable (inOutSourceLinks, cable, "XGUIIO::XremoveInOutSourceLink: Cannot remove input and output link");
}

bool XGUIIO::XremoveInOutDestLink (XGUILink* cable)
{
    return removeCable (inOutDestLinks, cable, "XGUIIO::XremoveInOutDestLink: Cannot remove input and output link");
}

bool XGUIIO::XremoveInputLink (XGUILink* cable)
{
    if (inputLink == cable)
        repaint();
    else
        logWarning ("XGUIIO::XremoveInputLink: Link object does not match.");

    inputLink = nullptr;
    return true;
}

// Keeps each cable in the list once. A repeat is only a warning and still answers true, as the
// cable is in the list either way.
bool XGUIIO::addCable (juce::Array<XGUILink*>& list, XGUILink* cable, const char* logText)
{
    if (list.contains (cable))
        logWarning (logText);
    else
        list.add (cable);

    return true;
}

bool XGUIIO::removeCable (juce::Array<XGUILink*>& list, XGUILink* cable, const char* logText)
{
    // Null is tested by itself because the lists may hold null entries, which contains() would
    // find. The cable is only taken off the list, not deleted.
    if (cable == nullptr || ! list.contains (cable))
    {
        logError (logText);
        return false;
    }

    list.removeFirstMatchingValue (cable);
    repaint();
    return true;
}

//==============================================================================
XLink* XGUIIO::XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    // Only the model is changed here. The cable follows from the created handler, so the returned
    // link is not wrapped in a cable by this method.
    auto* io = getModelIO();
    auto* link = io != nullptr ? io->XcreateNewOutputLink (sourceID, sourceIndex, destinationID, destinationIndex) : nullptr;

    if (link == nullptr)
        logError ("XGUIIO::XcreateNewOutputLink: Error adding output GUI link! Data Model or Editor does not exists");

    return link;
}

XLink* XGUIIO::XcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex,
                                                   juce::uint16 destinationID, int destinationIndex)
{
    auto* io = getModelIO();
    auto* link = io != nullptr ? io->XcreateNewInputAndOutputSourceLink (sourceID, sourceIndex, destinationID, destinationIndex)
                               : nullptr;

    if (link == nullptr)
        logError ("XGUIIO::XcreateNewInputAndOutputSourceLink: Error adding output GUI link! Data Model or Editor does not exists");

    return link;
}

// Leaves the cable alone: it goes when the model reports the deletion to
// XIOOutputSourceLinkDeletedHandler.
void XGUIIO::XdeleteOutputSourceLink (XLink* link)
{
    if (auto* io = getModelIO())
        io->XdeleteOutputSourceLink (link);
}

void XGUIIO::XdeleteInOutSourceLink (XLink* link)
{
    if (auto* io = getModelIO())
        io->XdeleteInOutSourceLink (link);
}

bool XGUIIO::XreConnectGUIIOLinks()
{
    bool allConnected = true;

    for (auto* list : { &outputLinks, &inOutSourceLinks })
    {
        // A failure does not stop the loop, so the remaining cables still get joined. Null entries
        // are skipped but counted, which keeps the logged number equal to the position in the
        // list: in { cable, null, cable } the last one is number 2.
        for (int i = 0; i < list->size(); ++i)
        {
            auto* cable = list->getUnchecked (i);

            if (cable != nullptr && ! cable->XreConnectGUILinks())
            {
                XUtility::XlogMessageString (XUtility::XlogError,
                                             "XGUIIO::XreConnectGUIIOLinks: Error reconnecting GUI link number:" + juce::String (i));
                allConnected = false;
            }
        }
    }

    return allConnected;
}

// Moves only the ends that touch this pin: the source end of owned cables, the destination end of
// arriving ones.
void XGUIIO::XrefreshLinkEnds()
{
    for (auto* cable : getOwnedCables())
        cable->XupdateSourceEnd();

    if (inputLink != nullptr)
        inputLink->XupdateDestEnd();

    for (auto* cable : inOutDestLinks)
        if (cable != nullptr)
            cable->XupdateDestEnd();
}

// Covers owned cables only; the path of an arriving cable is updated through its source pin.
void XGUIIO::XupdateLinkPaths()
{
    for (auto* cable : getOwnedCables())
        cable->XupdatePathPosition();
}

// Tells whether a cable at this pin already bends at exactly this x. On a route with four bends,
// an output looks at bend 0, the one nearest to it, and an input at bend 3, the last. A route with
// too few bends uses no lane.
bool XGUIIO::usesLane (int x) const
{
    if (currentDirection() == XIO::output)
    {
        for (auto* cable : getOwnedCables())
            if (cable->getRoute().count > 0 && cable->getRoute().bends[0].x == x)
                return true;

        return false;
    }

    if (inputLink != nullptr && inputLink->getRoute().count >= 2
        && inputLink->getRoute().bends[(size_t) inputLink->getRoute().count - 1].x == x)
        return true;

    for (auto* cable : inOutDestLinks)
        if (cable != nullptr && cable->getRoute().count > 0 && cable->getRoute().bends[0].x == x)
            return true;

    return false;
}

// The same question for y, asked only of routes with more than three bends. An output looks at the
// second bend and an input at the last but one: of five bends, number 1 and number 3.
bool XGUIIO::usesRow (int y) const
{
    if (currentDirection() == XIO::output)
    {
        for (auto* cable : getOwnedCables())
            if (cable->getRoute().count > 3 && cable->getRoute().bends[1].y == y)
                return true;

        return false;
    }

    if (inputLink != nullptr && inputLink->getRoute().count > 3
        && inputLink->getRoute().bends[(size_t) inputLink->getRoute().count - 2].y == y)
        return true;

    for (auto* cable : inOutDestLinks)
        if (cable != nullptr && cable->getRoute().count > 3 && cable->getRoute().bends[1].y == y)
            return true;

    return false;
}

bool XGUIIO::XwalkSignalPath (XGUIConnectivityComponent* target, bool highlight, juce::int64 stamp)
{
    // An input or in-out pin hands the walk to its block; an output pin follows its cables to the
    // blocks they feed. Block and pin thus call each other along the signal, passing the same
    // stamp through the whole walk.
    if (XgetBehaviour() != XIO::output)
    {
        auto* owner = getOwner();
        return owner == nullptr || owner->XwalkSignalPath (target, highlight, stamp);
    }

    for (auto* cable : outputLinks)
    {
        if (cable == nullptr || cable->getDestOwner() == nullptr)
            continue;

        // False means the walk met the target. It is passed straight back, so each output pin on
        // the way home sets the highlight on the one cable that led there; the other cables stay
        // as they are.
        if (! cable->getDestOwner()->XwalkSignalPath (target, highlight, stamp))
        {
            cable->XsetLoopHighlight (highlight);
            return false;
        }
    }

    return true;
}

//==============================================================================
void XGUIIO::XgetIOInfo (juce::uint16& ownerID, int& index) const
{
    // Zeroed first, so a pin without a model reports owner 0 and index 0 instead of leaving the
    // caller's variables unset.
    ownerID = 0;
    index = 0;

    if (auto* io = getModelIO())
    {
        ownerID = io->getParentComponentID();
        index = io->getNumber();
    }
}

int XGUIIO::XgetIOIndex() const
{
    auto* io = getModelIO();
    return io != nullptr ? io->getNumber() : 0;
}

// Reads the direction on first use and then keeps it. Without a model the answer stays 99, which
// matches no case in XhandleDropItem.
int XGUIIO::XgetBehaviour()
{
    if (behaviour == notReadYet)
        XobtainDataFromModel();

    return behaviour;
}

juce::String XGUIIO::XgetLabel() const
{
    auto* io = getModelIO();
    return io != nullptr ? io->XgetDisplayLabel() : juce::String();
}

void XGUIIO::XgetCanvasPosition (int& x, int& y) const
{
    x = y = 0;

    if (auto* owner = getOwner())
    {
        // Pin positions are relative to the block: a block at (100, 40) with a pin at (5, 30)
        // gives (105, 70). Without an owner the result is (0, 0), not the pin's own offset.
        x = owner->XgetComponentX() + pinX;
        y = owner->XgetComponentY() + pinY;
    }
}

void XGUIIO::XsetPosition (int x, int y)
{
    pinX = x;
    pinY = y;
    setBounds (pinX, pinY, pinWidth, pinHeight);
}

void XGUIIO::XsetSize (int width, int height)
{
    pinWidth = width;
    pinHeight = height;
    setBounds (pinX, pinY, pinWidth, pinHeight);
}

void XGUIIO::XsetPinStyle (int style)
{
    pinStyle = style;

    // Style 1 is an upright pin and style 2 a flat one; any other style keeps the present size.
    if (pinStyle == 1)
        XsetSize (12, 20);
    else if (pinStyle == 2)
        XsetSize (20, 12);
}

void XGUIIO::XaddIOListener (XGUIIOListener* listener)
{
    // Null and repeated registrations are ignored, so a listener hears each event once.
    if (listener != nullptr)
        ioListeners.addIfNotAlreadyThere (listener);
}

void XGUIIO::XremoveIOListener (XGUIIOListener* listener)
{
    ioListeners.removeFirstMatchingValue (listener);
}

void XGUIIO::XsetDropHighlight (bool shouldBeHighlighted)
{
    dropHighlight = shouldBeHighlighted;
    repaint();
}

XIO* XGUIIO::getModelIO() const
{
    return dynamic_cast<XIO*> (XgetDataModel());
}

XGUIConnectivityComponent* XGUIIO::getOwner() const
{
    // Null when the parent is not a connectivity component; such a pin can neither start a pin
    // drag nor take a drop.
    return dynamic_cast<XGUIConnectivityComponent*> (XgetParentObject());
}

// Pairs the point type with the direction. Not const, because XgetBehaviour may have to read and
// store the direction first.
PinConnectionRule::Pin XGUIIO::getRecord()
{
    auto* io = getModelIO();
    return { io != nullptr ? io->getPointType() : 0, XgetBehaviour() };
}

//==============================================================================
void XGUIIO::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // The begin and end calls enclose the request, so listeners can treat whatever it changes as
    // one selection change.
    XtriggerSelectionChangeBegin();

    if (event.mods.isCtrlDown())
        callIOListeners ([this] (XGUIIOListener& l) { l.XioToggleSelectRequestHandler (this); });
    else
        callIOListeners ([this] (XGUIIOListener& l) { l.XioSelectRequestHandler (this); });

    XtriggerSelectionChangeEnd();
}

void XGUIIO::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || CanvasDragState::pinDragInProgress())
        return;

    // Set before the checks below, so a drag that cannot start logs its error once and not at
    // every mouse move. It stays set until mouseUp.
    CanvasDragState::pinDragInProgress() = true;
    auto* owner = getOwner();

    if (owner == nullptr || getModelIO() == nullptr)
    {
        logError ("XGUIIO->mouseDrag : Dragging IO from non Connectivity component! Abort Operation!");
        return;
    }

    auto& dragged = CanvasDragState::getDraggedPins();
    dragged.clear();
    // The shared list is emptied before the block is asked for its selected pins, and only those
    // with this pin's direction are wanted, so inputs and outputs are not mixed in one drag.
    owner->XgetSelectedIOPointInfo (XgetBehaviour());
    juce::Desktop::getInstance().beginDragAutoRepeat (50);

    // The var holds the payload by reference count, so it is not deleted here. The payload merely
    // points to the pin list, which belongs to CanvasDragState and outlives this call.
    auto* payload = new XDragAndDropData (CanvasDragState::pinsDragKind);
    payload->XsetObject (&dragged);
    startDragging (juce::var (payload), this, juce::ScaledImage(), true);
}

void XGUIIO::mouseUp (const juce::MouseEvent&)
{
    CanvasDragState::pinDragInProgress() = false;
}

bool XGUIIO::hitTest (int x, int y)
{
    return x >= 0 && x <= pinWidth && y >= 0 && y <= pinHeight;
}

void XGUIIO::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, pinWidth, pinHeight);
}

//==============================================================================
bool XGUIIO::isInterestedInDragSource (const SourceDetails& details)
{
    const auto* dragged = draggedPinsOf (details);

    if (! isEditable() || dragged == nullptr || getOwner() == nullptr)
        return false;

    // Answering the question also moves the highlight. The shared list may still hold the partners
    // found for the pin the mouse was over before, so they are cleared first.
    clearDropHighlights();

    if (! dragged->isEmpty())
    {
        auto* firstIO = dragged->getFirst()->getModelIO();
        auto* io = getModelIO();

        // Looking at the first pin is enough, as mouseDrag collects the pins from a single block.
        if (firstIO != nullptr && io != nullptr
            && ! XownersDiffer (firstIO->getParentConnectivity(), io->getParentConnectivity()))
            return false;
    }

    auto& highlightedPins = CanvasDragState::getHighlightedPins();

    for (auto* pin : *dragged)
    {
        // The drop is all or nothing. Each dragged pin needs a partner other than itself, and both
        // must accept each other; a single failure clears the highlights and refuses the whole
        // group.
        auto* partner = findPartner (*pin);

        if (partner == nullptr || partner == pin
            || ! partner->XacceptsConnection (pin->getRecord()) || ! pin->XacceptsConnection (partner->getRecord()))
        {
            clearDropHighlights();
            return false;
        }

        highlightedPins.add (partner);
    }

    dropHighlight = true;
    repaint();

    // Partners light up only after every pair has passed, so a refused group is not shown half
    // highlighted.
    for (auto* partner : highlightedPins)
        partner->XsetDropHighlight (true);

    return true;
}

void XGUIIO::itemDragExit (const SourceDetails&)
{
    clearDropHighlights();
}

void XGUIIO::itemDropped (const SourceDetails& details)
{
    if (! isEditable())
        return;

    const auto* dragged = draggedPinsOf (details);
    auto* targetOwner = getOwner();

    if (dragged == nullptr || targetOwner == nullptr)
    {
        clearDropHighlights();
        return;
    }

    // Opens a group for undo, so that all links of one drop belong together. The closing call
    // below has to be reached even when the loop check refuses the drop, hence no early return in
    // between.
    targetOwner->XtriggerContainerMultiObjectUndo (true);

    if (! dragged->isEmpty())
    {
        auto* sourceOwner = dragged->getFirst()->getOwner();
        // True when the drop may go ahead. The walk is skipped for an in-out target and for a
        // source without an owner, and it comes last because it may open a message box.
        const bool loopChecked = XgetBehaviour() == XIO::inOut || sourceOwner == nullptr
                                  || signalLoopFree (*sourceOwner, *targetOwner);

        if (loopChecked)
            connectDraggedPins (*dragged);
    }

    targetOwner->XtriggerContainerMultiObjectUndo (false);
    clearDropHighlights();
}

bool XGUIIO::signalLoopFree (XGUIConnectivityComponent& sourceOwner, XGUIConnectivityComponent& targetOwner)
{
    // A new cable into an input runs from the source owner into the target
    // owner; from an output, the other way round.
    const bool intoTarget = XgetBehaviour() == XIO::input;
    // The walk begins where the new cable would end: if the signal can already get from there to
    // the block feeding the cable, the cable would close a loop.
    auto& start = intoTarget ? targetOwner : sourceOwner;
    auto& end = intoTarget ? sourceOwner : targetOwner;

    // This walk highlights the cables of a loop as it finds them, so they stand out while the
    // message is shown. The second walk, with a fresh stamp, switches the highlight off again.
    if (start.XcheckSignalLoop (&end, true, SignalLoopStamp::next()))
        return true;

    XshowWarningOkCancelBox (XTextLookup::XgetInstance().XgetMessageText (signalLoopMessageRow));
    start.XcheckSignalLoop (&end, false, SignalLoopStamp::next());
    return false;
}

void XGUIIO::connectDraggedPins (const juce::Array<XGUIIO*>& dragged)
{
    auto* targetOwner = getOwner();
    targetOwner->XtriggerContainerAutoSelectNewComponent (true);

    int targetX = 0, targetY = 0, firstX = 0, firstY = 0;
    XgetCanvasPosition (targetX, targetY);
    dragged.getFirst()->XgetCanvasPosition (firstX, firstY);

    // Drawn from the far end first, so that new cables take lanes in order.
    const bool isOutput = XgetBehaviour() == XIO::output;
    // With an output target at y 50 and the first dragged pin at y 200, 50 < 200 makes it run
    // backwards: three pins are connected in the order 2, 1, 0. An input or in-out target reverses
    // the comparison.
    const bool backwards = (isOutput && targetY < firstY) || (! isOutput && targetY > firstY);
    // A copy, because the argument is the shared drag list and creating links calls out to the
    // model and its listeners, which might change that list during the loop.
    const auto pins = dragged;

    for (int n = 0; n < pins.size(); ++n)
    {
        auto* pin = pins.getUnchecked (backwards ? pins.size() - 1 - n : n);

        if (pin->getModelIO() == nullptr)
            continue;

        if (auto* partner = findPartner (*pin))
            partner->XhandleDropItem (pin);
    }

    targetOwner->XtriggerContainerAutoSelectNewComponent (false);
}

// Maps a dragged pin to the pin it would meet here, by its offset within the selection. Dropped on
// output 3, a pin with offset 2 meets output 5; offset 0 meets this pin itself. For any direction
// but output, the block's inputs are searched. Callers must be ready for null.
XGUIIO* XGUIIO::findPartner (XGUIIO& dragged)
{
    auto* draggedIO = dragged.getModelIO();
    auto* owner = getOwner();

    if (draggedIO == nullptr || owner == nullptr)
        return nullptr;

    const int index = XgetIOIndex();
    const int partnerIndex = index + draggedIO->getSelectionOffset();

    if (partnerIndex == index)
        return this;

    return XgetBehaviour() == XIO::output ? owner->XgetOutputIO (partnerIndex) : owner->XgetInputIO (partnerIndex);
}

void XGUIIO::clearDropHighlights()
{
    dropHighlight = false;
    repaint();

    // The list is shared by all pins, so any pin can put out highlights that another one lit. It
    // is emptied only after each pin in it has been told.
    auto& highlightedPins = CanvasDragState::getHighlightedPins();

    for (auto* pin : highlightedPins)
        pin->XsetDropHighlight (false);

    highlightedPins.clear();
}

//==============================================================================
template <typename Call>
void XGUIIO::callIOListeners (Call&& call)
{
    // Listeners may come and go during a call. Looping over the copy keeps the indices valid, and
    // the contains() test skips one that was removed earlier in the same round; one added
    // meanwhile waits for the next event. The latest listener is called first.
    const auto snapshot = ioListeners;

    for (int i = snapshot.size(); --i >= 0;)
        if (ioListeners.contains (snapshot.getUnchecked (i)))
            call (*snapshot.getUnchecked (i));
}

// Takes the listener method as a pointer, so select, toggle and deselect share one sequence of
// begin, request and end.
void XGUIIO::wrapSelectRequest (void (XGUIIOListener::*request) (XGUIComponent*))
{
    XtriggerSelectionChangeBegin();
    callIOListeners ([this, request] (XGUIIOListener& l) { (l.*request) (this); });
    XtriggerSelectionChangeEnd();
}

// A const counterpart of XgetBehaviour for usesLane and usesRow: it looks at the model without
// storing the answer. Without a model it gives 99, and those methods then check the arriving
// cables.
int XGUIIO::currentDirection() const
{
    if (behaviour != notReadYet)
        return behaviour;

    auto* io = getModelIO();
    return io != nullptr ? io->getDirection() : behaviour;
}

XCanvasEditor* XGUIIO::findEditor()
{
    // Null until the pin belongs to a canvas whose container is an editor, so callers test the
    // result.
    return dynamic_cast<XCanvasEditor*> (XgetOwningContainer());
}

XGUILink* XGUIIO::createCable (XLink* link)
{
    if (link == nullptr)
        return nullptr;

    // release() hands the cable over to this pin, which must delete it itself: in the destructor,
    // in XdetachLinks or in deleteCableOf.
    return link->xcreateGUIComponentFromTypeID<XGUILink> (this).release();
}

// Returns a new array without the null entries, outputs first. Callers can therefore skip the null
// test, append arriving cables to it or delete cables while looping.
juce::Array<XGUILink*> XGUIIO::getOwnedCables() const
{
    juce::Array<XGUILink*> cables;

    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* cable : *list)
            if (cable != nullptr)
                cables.add (cable);

    return cables;
}
