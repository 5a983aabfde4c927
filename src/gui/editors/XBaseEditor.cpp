/*
 * Turns gestures, menu choices and keys on a canvas into changes of the shown container's model,
 * and keeps the property sheet in step with the selection. A move starts in XguiMoveBeginHandler;
 * XguiMoveByHandler posts clamped offsets to the mouse filter, which come back through
 * XfilteredMouseEvent to applyMoveOffsets, and XguiMoveEndHandler closes it, with moveState tying
 * the steps together. Delete and paste work inside one undo group where the container supports
 * undo, then refresh the sheet. Requests to open a component are passed on to the registered
 * editor listeners. The flags editable and modifiable together gate changes to the model.
 */
#include "gui/editors/XBaseEditor.h"

#include "containers/XProjectContainer.h"
#include "containers/XUndoableContainer.h"
#include "controllogic/XCTLModuleComponent.h"
#include "devices/XDanteDevice.h"
#include "devices/XGenericDevice.h"
#include "foundation/XGridSnapping.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/DevicePageRequest.h"
#include "gui/editors/PasteOffset.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XEditorListener.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "model/XDragableComponent.h"
#include "schematic/XDSPModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

namespace
{
    constexpr int pasteRow = 88;
    constexpr int undoRow = 526;

    /** A listed selection, copied: its handlers may change the lists. */
    template <typename Type>
    juce::Array<Type*> snapshotOf (const juce::Array<Type*>& list)    { return list; }

    /** The model as an IO card whose three mic/line-pre references are set, or null. */
    XDSPPhysicalIOCardComponent* asCardWithMicPreReferences (XComponent* model)
    {
        auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (model);

        // A failed cast skips the loop and falls through to the return, which then gives null.
        // References are counted from 1, and a single unset one disqualifies the card.
        for (int which = 1; card != nullptr && which <= XDSPPhysicalIOCardComponent::numAssociatedModules; ++which)
            if (card->getAssociatedModule (which) == nullptr)
                return nullptr;

        return card;
    }

    // An object without a data model counts as editable, so it takes part in moves; only a model
    // that says it is locked holds its object back.
    bool isEditableModel (XGUIComponent& object)
    {
        auto* model = object.XgetDataModel();
        return model == nullptr || model->XisEditable();
    }
}

//==============================================================================
XBaseEditor::XBaseEditor (XBaseContainer* containerToEdit)
    : XSelectableDisplay (containerToEdit)
{
    if (auto* component = dynamic_cast<XComponent*> (containerToEdit))
        project = dynamic_cast<XProjectContainer*> (component->XfindProjectContainer());

    setMayModify (true);
    setBackgroundColour (juce::Colour (backgroundARGB));
    setWantsKeyboardFocus (true);
}

XBaseEditor::~XBaseEditor()
{
    // Done first, while the canvas children and the selection lists that the search compares still
    // exist.
    clearSheetShowingThis();
    outlineRectangles.clear();
}

// Empties the property sheet if it shows the container, a canvas child, or a selected link or pin
// of this editor. Passing null objects leaves the sheet with nothing to point at once they are
// gone.
void XBaseEditor::clearSheetShowingThis()
{
    auto* panel = XObjectPropertyPanel::findInstance();

    if (panel == nullptr)
        return;

    // While the container is being deleted, what the sheet held of it may
    // have gone already, and it can no longer be cast to compare.
    auto& sheet = panel->getSheet();

    // The order of the two tests matters: when the sheet already lost its object, the short
    // circuit skips isShowingInSheet and with it the cast of a container that may be half
    // destroyed.
    if (sheet.hasLostShownObject() || isShowingInSheet())
        sheet.XshowObjectProperties (nullptr, nullptr, false, false);
}

bool XBaseEditor::isShowingInSheet() const
{
    auto* panel = XObjectPropertyPanel::findInstance();

    if (panel == nullptr)
        return false;

    const auto& sheet = panel->getSheet();

    // The null test is needed because the cast gives null for a container that is not an
    // XComponent, and two nulls would otherwise compare as a match.
    if (sheet.getShownObject() != nullptr && sheet.getShownObject() == dynamic_cast<XComponent*> (getShownContainer()))
        return true;

    for (auto* child : getCanvasChildren())
        if (sheet.isShowing (child))
            return true;

    for (auto* link : getSelectedLinks())
        if (sheet.isShowing (link))
            return true;

    for (auto* pin : getSelectedIOs())
        if (sheet.isShowing (pin))
            return true;

    return false;
}

//==============================================================================
bool XBaseEditor::XinstantiateContainerGUIComponent()
{
    const bool joined = XSelectableDisplay::XinstantiateContainerGUIComponent();
    // The sheet is refreshed even when the base class reports failure, so it does not go on
    // showing an earlier selection.
    XrefreshPropertySheet (editable);
    return joined;
}

// Modifying is allowed only while both flags are set. Each setter stores its own flag and combines
// it with the other, so the two can be called in either order.
void XBaseEditor::XsetModifiable (bool shouldBeModifiable)
{
    modifiable = shouldBeModifiable;
    setMayModify (editable && modifiable);
}

void XBaseEditor::XsetEditable (bool shouldBeEditable)
{
    editable = shouldBeEditable;
    setMayModify (editable && modifiable);
}

// Guards deleting, restacking and pasting. A true result also guarantees a shown container, which
// is why those methods use its pointer without a further null check.
bool XBaseEditor::mayChangeStructure() const noexcept
{
    return editable && modifiable && getShownContainer() != nullptr;
}

XUndoableContainer* XBaseEditor::getUndoableContainer() const
{
    return dynamic_cast<XUndoableContainer*> (getShownContainer());
}

// Returns false and adds nothing when the editor is not editable. Otherwise both items are listed,
// greyed out when the clipboard or the undo buffer is empty.
bool XBaseEditor::XbuildDisplayPopupMenu (juce::PopupMenu& menu)
{
    if (! editable)
        return false;

    const auto& texts = XTextLookup::XgetInstance();
    auto* undoable = getUndoableContainer();

    menu.addItem (pasteItem, texts.XgetGUIText (pasteRow), ! XEditorClipboard::getInstance().isEmpty());
    menu.addSeparator();
    menu.addItem (undoItem, texts.XgetGUIText (undoRow), undoable != nullptr && ! undoable->XisUndoBufferEmpty());
    return true;
}

void XBaseEditor::XperformDisplayPopupAction (int itemID)
{
    if (itemID == pasteItem)
        XpasteClipboard();
    else if (itemID == undoItem)
        undoLastStep();
    else
        XSelectableDisplay::XperformDisplayPopupAction (itemID);
}

// On success the object has been handed to the container, so a caller that still needs it must
// keep a raw pointer beforehand. On failure it stays with the caller.
bool XBaseEditor::XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object)
{
    auto* shownContainer = getShownContainer();

    if (shownContainer == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XBaseEditor::XdropOrPasteComponentToContainer: Errro data Model Container is NULL");
        return false;
    }

    shownContainer->XaddChild (std::move (object));
    return true;
}

// Pulls an object back inside the right and bottom edges. With a canvas 1000 wide, an object 100
// wide at x = 950 would end at 1050, so it goes to x = 900. Only a corrected position is snapped
// to the grid; one that already fits stays as it was.
void XBaseEditor::placeWithinCanvas (XSizableComponent& object) const
{
    int x = object.getX(), y = object.getY();
    const int w = object.getWidth(), h = object.getHeight();
    bool snap = false;

    if (x + w > getCanvasWidth())
    {
        x = getCanvasWidth() - w;
        snap = true;
    }

    if (y + h > getCanvasHeight())
    {
        y = getCanvasHeight() - h;
        snap = true;
    }

    if (snap)
        XUtility::XsnapPointToGrid (x, y);

    object.setPosition (x, y);
}

//==============================================================================
void XBaseEditor::XrefreshPropertySheet (bool editableFlag)
{
    auto& sheet = XObjectPropertyPanel::XgetInstance().getSheet();
    auto& library = XComponentSelectionPanel::XgetInstance();
    auto* undoable = getUndoableContainer();

    // The first list that is not empty decides: components, then links, then pins, and with
    // nothing selected the container itself. The sheet is given the addresses of the live
    // selection lists.
    if (! getSelectedComponents().isEmpty())
        sheet.XshowComponentProperties (undoable, &getSelectedComponents(), editableFlag, modifiable);
    else if (! getSelectedLinks().isEmpty())
        sheet.XshowLinkProperties (undoable, &getSelectedLinks(), editableFlag, modifiable);
    else if (! getSelectedIOs().isEmpty())
        sheet.XshowIOProperties (undoable, &getSelectedIOs(), editableFlag, modifiable);
    else
        sheet.XshowObjectProperties (undoable, dynamic_cast<XNamedContainer*> (getShownContainer()), editableFlag, modifiable);

    if (auto* shownContainer = getShownContainer())
        library.XsetLibraryContext (shownContainer->XgetComponentLibraryKind());
}

void XBaseEditor::XguiSelectionChangeEndHandler()
{
    XSelectableDisplay::XguiSelectionChangeEndHandler();
    XrefreshPropertySheet (editable);
}

//==============================================================================
// Opening the editors of components.

void XBaseEditor::XguiComponentOpenRequestHandler (XGUIComponent* object)
{
    auto* component = dynamic_cast<XGUISizableComponent*> (object);
    auto* model = component != nullptr ? component->XgetDataModel() : nullptr;

    if (model == nullptr)
        return;

    const auto id = component->XgetComponentID();

    // The container test comes first, so a model that is both a container and a module opens as a
    // container. A card with an unset reference fails the next test and can still open as a plain
    // DSP module.
    if (auto* modelContainer = dynamic_cast<XBaseContainer*> (model))
    {
        if (dynamic_cast<XDanteDevice*> (model) != nullptr || dynamic_cast<XGenericDevice*> (model) != nullptr)
            callEditorListeners ([id, model] (XEditorListener& l) { l.XeditDeviceControlContainerRequest (id, model); });
        else
            callEditorListeners ([id, modelContainer] (XEditorListener& l)
                                 { l.XeditContainerRequest (id, 0, dynamic_cast<XBaseObject*> (modelContainer), 0); });
    }
    else if (auto* card = asCardWithMicPreReferences (model))
    {
        // A trigger-action card's panel works on the CPU and system modules, other cards' on the hardware and system ones.
        const bool trigger = dynamic_cast<XDSPTriggerActionIOCardComponent*> (card) != nullptr;
        auto* first = card->getAssociatedModule (trigger ? 3 : 1);
        auto* second = card->getAssociatedModule (2);
        callEditorListeners ([card, first, second] (XEditorListener& l)
                             { l.XeditDSPMicPreParameterRequest (card->XgetComponentID(), card->XgetDefinitionName(), card, first, second); });
    }
    else if (dynamic_cast<XDSPModuleComponent*> (model) != nullptr)
    {
        callEditorListeners ([model] (XEditorListener& l) { l.XeditDSPParameterRequest (model->XgetComponentID(), model); });
    }
    else if (dynamic_cast<XCTLModuleComponent*> (model) != nullptr)
    {
        callEditorListeners ([model] (XEditorListener& l) { l.XeditCTLParameterRequest (model->XgetComponentID(), model); });
    }
}

void XBaseEditor::XguiComponentEditRequestHandler (XGUIComponent* object)
{
    XguiComponentOpenRequestHandler (object);
}

void XBaseEditor::XguiComponentPageRequestHandler (XGUIComponent* object, int kind)
{
    const auto page = DevicePageRequest::of (object, kind);

    // A request that yields no container is dropped without telling the listeners.
    if (page.container != nullptr)
        callEditorListeners ([page] (XEditorListener& l)
                             { l.XeditContainerRequest (page.componentID, page.discriminator, page.container, page.extra); });
}

//==============================================================================
// Moving and resizing the selection.

void XBaseEditor::XguiMoveBeginHandler()
{
    if (! editable || ! modifiable)
        return;

    // moveState is 0 when idle, 1 when armed and 2 once an offset has been applied. The step from
    // 1 to 2 is where the undo entries are written.
    moveState = 1;

    const int simplifyCount = XSystemSettings::XgetSystemSettings().simplifyCount;
    // With a simplifyCount of 10, eleven selected components are dragged as outlines and ten are
    // drawn in full. A count below 1 turns outlines off.
    outlineMode = simplifyCount >= 1 && getSelectedComponents().size() > simplifyCount;

    for (auto* link : getSelectedLinks())
        link->XbeginMove();

    // A marked link may be selected too; the test keeps XbeginMove from being called twice on it.
    // XguiMoveEndHandler uses the same test for XendMove.
    for (auto* link : getMarkedLinks())
        if (! getSelectedLinks().contains (link))
            link->XbeginMove();

    for (auto* pin : getSelectedIOs())
        pin->XbeginMove();

    if (outlineMode)
        beginOutlines();

    for (auto* component : getSelectedComponents())
    {
        if (! isEditableModel (*component))
            continue;

        if (outlineMode)
            component->setVisible (false);

        component->XbeginMove();
    }

    // Measured once per move; the later clamping relies on these limits, so they must be set
    // before the first offset arrives.
    XcomputeSelectionBounds();
    lastDx = lastDy = lastDw = lastDh = 0;
    requestedDx = requestedDy = requestedDw = requestedDh = 0;
    listenToMouseFilter (true);
}

void XBaseEditor::beginOutlines()
{
    for (auto* component : getSelectedComponents())
    {
        auto* outline = outlineRectangles.add (new XGUIRectangle());
        outline->XsetRectangle (component->getX(), component->getY(), component->getWidth(), component->getHeight());
        // The stored rectangle is the starting place that applyMoveOffsets adds each offset to.
        outline->XstoreOffset();
        addAndMakeVisible (outline);
    }
}

// The rectangles are taken off the canvas before the array is cleared. Afterwards the editable
// components, the ones hidden at the start of the move, are shown again.
void XBaseEditor::endOutlines()
{
    for (auto* outline : outlineRectangles)
        removeChildComponent (outline);

    outlineRectangles.clear();

    for (auto* component : getSelectedComponents())
        if (isEditableModel (*component))
            component->setVisible (true);
}

// Starts from the size of the container, or of the canvas if there is no container, and lets each
// selected component and link adjust the limits through the pointers. The result holds for the
// selection as a whole, so one object near an edge restrains the others.
void XBaseEditor::XcomputeSelectionBounds()
{
    auto* shownContainer = getShownContainer();
    limits.reset (shownContainer != nullptr ? shownContainer->XgetContainerWidth() : getCanvasWidth(),
                  shownContainer != nullptr ? shownContainer->XgetContainerHeight() : getCanvasHeight());

    const auto widen = [this] (XGUIComponent& object)
    {
        object.XcollectGroupBounds (&limits.left, &limits.top, &limits.right, &limits.bottom,
                                    &limits.largestWidthChange, &limits.largestHeightChange,
                                    &limits.smallestWidthChange, &limits.smallestHeightChange);
    };

    for (auto* component : getSelectedComponents())
        widen (*component);

    for (auto* link : getSelectedLinks())
        widen (*link);
}

// Clamps the wanted offsets and posts them instead of applying them, so that the filter decides
// when the canvas follows. Offsets equal to the ones last applied are ignored, which also means
// that a press without movement changes nothing.
void XBaseEditor::XguiMoveByHandler (int dx, int dy, int dw, int dh)
{
    if (! editable || ! modifiable || moveState == 0)
        return;

    limits.clamp (dx, dy, dw, dh);

    if (dx == lastDx && dy == lastDy && dw == lastDw && dh == lastDh)
        return;

    // Recorded so that XguiMoveEndHandler can tell whether the latest request was still waiting in
    // the filter.
    requestedDx = dx;
    requestedDy = dy;
    requestedDw = dw;
    requestedDh = dh;
    XMouseMoveEventFilter::XgetInstance()->XpostMouseEvent (moveEvent, dx, dy, dw, dh);
}

void XBaseEditor::XfilteredMouseEvent (int eventKind, int value1, int value2, int value3, int value4)
{
    if (eventKind == moveEvent)
    {
        // An event that arrives after the move has ended finds moveState 0 and is dropped. Either
        // way it is not passed to the base class.
        if (moveState != 0)
            applyMoveOffsets (value1, value2, value3, value4);

        return;
    }

    XSelectableDisplay::XfilteredMouseEvent (eventKind, value1, value2, value3, value4);
}

// Offsets count from the start of the move, not from the previous call: an outline that began at x
// = 40 goes to 50 for dx = 10 and then to 65 for dx = 25.
void XBaseEditor::applyMoveOffsets (int dx, int dy, int dw, int dh)
{
    // The undo entries are written just before the first change, while the models still hold their
    // old values. A click that moves nothing therefore leaves no undo step.
    if (moveState == 1)
    {
        moveState = 2;
        XpushMoveUndoEntries();
    }

    lastDx = dx;
    lastDy = dy;
    lastDw = dw;
    lastDh = dh;

    for (auto* outline : outlineRectangles)
    {
        const auto start = outline->getStoredOffset();
        outline->XsetRectangle (start.getX() + dx, start.getY() + dy, start.getWidth(), start.getHeight());
    }

    for (auto* component : getSelectedComponents())
        if (isEditableModel (*component))
            component->XmoveBy (dx, dy, dw, dh, true);

    // The last argument is false for a link that is marked as well, because such a link is
    // adjusted by XfollowSelectedEnds below.
    for (auto* link : getSelectedLinks())
        link->XmoveBy (dx, dy, dw, dh, ! getMarkedLinks().contains (link));

    // Runs last, since the ends can only be followed once the components have moved.
    for (auto* link : getMarkedLinks())
        link->XfollowSelectedEnds();
}

// Records the models of the selected links, the marked links and the selected components as one
// group, so a single undo takes back the whole move. A link that is both selected and marked is
// pushed once, and objects without a model are skipped.
void XBaseEditor::XpushMoveUndoEntries()
{
    auto* undoable = getUndoableContainer();

    if (undoable == nullptr)
        return;

    const auto push = [undoable] (XGUIComponent& object)
    {
        if (auto* model = object.XgetDataModel())
            undoable->XpushUndoBuffer (XUndoEntry::modify, model);
    };

    undoable->xpushUndoGroupStart();
    undoable->XstartMultiObjectUndo();

    for (auto* link : getSelectedLinks())
        push (*link);

    for (auto* link : getMarkedLinks())
        if (! getSelectedLinks().contains (link))
            push (*link);

    for (auto* component : getSelectedComponents())
        push (*component);

    undoable->XendMultiObjectUndo();
}

void XBaseEditor::XguiMoveEndHandler()
{
    if (moveState == 0)
        return;

    // The filter may still hold the last request of a quick drag.
    if (requestedDx != lastDx || requestedDy != lastDy || requestedDw != lastDw || requestedDh != lastDh)
    {
        // If dx = 20 was applied and dx = 32 is still waiting, the waiting event is cancelled and
        // 32 is applied here, so the selection ends where the mouse was released.
        XMouseMoveEventFilter::XgetInstance()->XcancelPendingEvent();
        applyMoveOffsets (requestedDx, requestedDy, requestedDw, requestedDh);
    }

    // Must follow the catch-up above: applyMoveOffsets writes the undo entries only while
    // moveState is 1, and a quick drag may not have applied anything before its end.
    moveState = 0;

    if (outlineMode)
        endOutlines();

    for (auto* component : getSelectedComponents())
        if (isEditableModel (*component))
            component->XendMove();

    for (auto* link : getSelectedLinks())
        link->XendMove();

    for (auto* link : getMarkedLinks())
        if (! getSelectedLinks().contains (link))
            link->XendMove();

    outlineRectangles.clear();
    lastDx = lastDy = lastDw = lastDh = 0;
    requestedDx = requestedDy = requestedDw = requestedDh = 0;
    outlineMode = false;
    XrefreshPropertySheet (editable);
    listenToMouseFilter (false);
}

// Runs a complete move in one call, without going through the mouse filter. If the move cannot
// begin, moveState stays 0 and the end handler returns at once; if the limits forbid the step, the
// move closes with no offset and no undo entry.
void XBaseEditor::stepSelection (int dx, int dy)
{
    XguiMoveBeginHandler();

    if (moveState != 0 && limits.allowsStep (dx, dy))
    {
        // Has to match what is applied. Left at 0, it would differ from lastDx or lastDy, and
        // XguiMoveEndHandler would apply 0 and put the selection back.
        requestedDx = dx;
        requestedDy = dy;
        applyMoveOffsets (dx, dy, 0, 0);
    }

    XguiMoveEndHandler();
}

//==============================================================================
// Deleting, restacking, undo.

void XBaseEditor::XguiDeleteSelectionRequestHandler()
{
    if (! mayChangeStructure())
        return;

    auto* shownContainer = getShownContainer();
    auto* undoable = getUndoableContainer();

    if (undoable != nullptr)
    {
        undoable->xpushUndoGroupStart();
        undoable->XstartMultiObjectUndo();
    }

    for (auto* link : snapshotOf (getSelectedLinks()))
    {
        // Deleting one cable's link can take others with it.
        if (! getSelectedLinks().contains (link))
            continue;

        // Taken off the marked list before the deletion, so that list does not keep a pointer to a
        // link that is gone.
        markedLinkSelection().removeFirstMatchingValue (link);
        link->XdeleteDataModelLink();
    }

    linkSelection().clearQuick();

    for (auto* component : snapshotOf (getSelectedComponents()))
    {
        if (! getSelectedComponents().contains (component))
            continue;

        auto* model = component->XgetDataModel();

        // Locked or non-removable components stay in the container, although the selection is
        // cleared for them too.
        if (model == nullptr || ! model->XisEditable() || ! model->XisRemovable())
            continue;

        shownContainer->XremoveChildByComponentID (model->XgetComponentID());
        // The pointer is only compared here, not followed, because the component may have gone
        // together with its model.
        componentSelection().removeFirstMatchingValue (component);
    }

    XclearSelection();

    if (undoable != nullptr)
        undoable->XendMultiObjectUndo();

    XrefreshPropertySheet (editable);
}

void XBaseEditor::XguiBringToFrontRequestHandler()
{
    restack (true);
}

void XBaseEditor::XguiSendToBackRequestHandler()
{
    restack (false);
}

// Changes the order in the container and on the canvas together, so that both agree. Several
// components are handled in selection order, so when bringing to the front the last one selected
// ends up on top.
void XBaseEditor::restack (bool toFront)
{
    if (! mayChangeStructure())
        return;

    auto* shownContainer = getShownContainer();

    for (auto* component : getSelectedComponents())
    {
        if (toFront)
        {
            shownContainer->XbringChildToFront (component->XgetComponentID());
            // The false argument keeps the component from taking the keyboard focus.
            component->toFront (false);
        }
        else
        {
            shownContainer->XsendChildToBack (component->XgetComponentID());
            component->toBack();
        }
    }

    XcompactDisplayOrder();

    if (auto* named = dynamic_cast<XNamedContainer*> (shownContainer))
        named->XsetModified (true);
}

void XBaseEditor::undoLastStep()
{
    // An undo of nothing would still clear the selection through the bulk notices.
    if (auto* undoable = getUndoableContainer(); undoable != nullptr && ! undoable->XisUndoBufferEmpty())
    {
        undoable->XperformUndoAction();
        XrefreshPropertySheet (editable);
    }
}

//==============================================================================
// Copy and paste.

void XBaseEditor::XclearClipboard()
{
    XEditorClipboard::getInstance().XclearClipboard();
}

// Copies the models of components only. Selected links are not put on the clipboard; links among
// the copied components are rebuilt when pasting.
void XBaseEditor::XcopySelection()
{
    juce::Array<XComponent*> models;

    for (auto* component : getSelectedComponents())
        if (auto* model = component->XgetDataModel())
            models.add (model);

    XEditorClipboard::getInstance().copy (models);
}

namespace
{
    /** Only components that can be dragged between panels carry the kinds of
        container they may stand in; the others go wherever they are pasted. */
    bool mayBePastedInto (const XBaseObject& entry, const XBaseContainer& container)
    {
        auto* dragable = dynamic_cast<const XDragableComponent*> (&entry);
        return dragable == nullptr || container.XisContainerKindInMask (dragable->getContainerKindMask());
    }
}

// Works in two passes inside one undo group. The first creates a clone of each clipboard entry,
// strips its links, shifts it and hands it to the container; the second rebuilds the links among
// the clones. An entry that cannot be pasted is skipped and the rest go on, with one warning at
// the end.
void XBaseEditor::XpasteClipboard()
{
    auto& clipboard = XEditorClipboard::getInstance();

    if (clipboard.isEmpty() || ! mayChangeStructure())
        return;

    auto* shownContainer = getShownContainer();
    auto* undoable = getUndoableContainer();

    XclearSelection();
    // Switched on only while objects are inserted and off again below. The old selection is
    // cleared beforehand so that it does not mix with the new objects.
    XguiAutoSelectNewComponentRequestHandler (true);

    if (undoable != nullptr)
    {
        undoable->xpushUndoGroupStart();
        undoable->XstartMultiObjectUndo();
    }

    juce::Array<juce::Rectangle<int>> extents;

    for (auto* entry : clipboard.getEntries())
        if (auto* sizable = dynamic_cast<XSizableComponent*> (entry))
            extents.add ({ sizable->getX(), sizable->getY(), sizable->getWidth(), sizable->getHeight() });

    // One offset serves all entries, so they keep their places relative to each other. The paste
    // counter goes into it, and the container may be enlarged if it allows that.
    const auto offset = PasteOffset::compute (extents, clipboard.getPasteCounter(), shownContainer->XgetContainerWidth(),
                                              shownContainer->XgetContainerHeight(), shownContainer->isEnlargedOnPaste());

    if (offset.canvasWidth != shownContainer->XgetContainerWidth() || offset.canvasHeight != shownContainer->XgetContainerHeight())
        shownContainer->XsetContainerSize (offset.canvasWidth, offset.canvasHeight);

    bool complete = true;
    juce::Array<XConnectivityComponent*> copiedEntries, pastedObjects;
    juce::Array<juce::uint16> oldIDs, newIDs;

    for (auto* entry : clipboard.getEntries())
    {
        auto* entryComponent = dynamic_cast<XComponent*> (entry);

        if (entryComponent == nullptr || ! entryComponent->XisEditable() || ! mayBePastedInto (*entry, *shownContainer))
        {
            complete = false;
            continue;
        }

        auto created = XBaseObject::XcreateObject (entry->XgetObjectTypeID(), dynamic_cast<XBaseObject*> (shownContainer));

        if (created == nullptr)
        {
            complete = false;
            continue;
        }

        entry->XobjectClone (*created, true);

        // Links brought along by the clone would belong to the original's partners, so they go
        // before the object enters the container.
        if (auto* connectable = dynamic_cast<XConnectivityComponent*> (created.get()))
            connectable->XremoveAllLinks();

        if (auto* entryContainer = dynamic_cast<XBaseContainer*> (entry))
            if (auto* createdContainer = dynamic_cast<XBaseContainer*> (created.get()))
                entryContainer->XcloneChildren (createdContainer);

        // The copy must not enter the container under the ID of its original. The new ID is read
        // only after insertion, when newIDs is filled.
        created->XsetComponentID (0);

        if (auto* sizable = dynamic_cast<XSizableComponent*> (created.get()))
            sizable->setPosition (sizable->getX() + offset.dx, sizable->getY() + offset.dy);

        // Kept because the unique pointer gives up the object in the call below.
        auto* pasted = created.get();

        if (! XdropOrPasteComponentToContainer (created))
        {
            complete = false;
            continue;
        }

        auto* copiedConnectable = dynamic_cast<XConnectivityComponent*> (entry);
        auto* pastedConnectable = dynamic_cast<XConnectivityComponent*> (pasted);

        if (copiedConnectable != nullptr && pastedConnectable != nullptr)
        {
            // The four arrays run in parallel: index i names the entry, its copy, the old ID and
            // the new one. With old IDs 5 and 9 and new IDs 21 and 22, a link to 9 can be
            // translated to 22.
            copiedEntries.add (copiedConnectable);
            pastedObjects.add (pastedConnectable);
            oldIDs.add (entry->XgetComponentID());
            newIDs.add (pasted->XgetComponentID());
        }
    }

    bool linksRebuilt = true;

    // A separate pass, because a link may lead to an object that is pasted later in the first
    // loop.
    for (int i = 0; i < pastedObjects.size(); ++i)
        if (! pastedObjects[i]->XreConnectComponentLinksFromPastedObjects (copiedEntries[i], oldIDs, newIDs,
                                                                           offset.dx, offset.dy))
            linksRebuilt = false;

    // Advanced even after an incomplete paste, so the next one is computed with a different count.
    clipboard.advancePasteCounter();
    XcompactDisplayOrder();

    if (undoable != nullptr)
        undoable->XendMultiObjectUndo();

    XguiAutoSelectNewComponentRequestHandler (false);

    constexpr int incompleteRow = 159;
    constexpr int linksFailedRow = 160;
    const auto& texts = XTextLookup::XgetInstance();

    // At most one warning appears; skipped entries take precedence over links that failed.
    if (! complete)
        XshowWarningOkCancelBox (texts.XgetMessageText (incompleteRow));
    else if (! linksRebuilt)
        XshowWarningOkCancelBox (texts.XgetMessageText (linksFailedRow));

    XrefreshPropertySheet (editable);
}

//==============================================================================
void XBaseEditor::XcontainerSizeChanged (int width, int height)
{
    XSelectableDisplay::XcontainerSizeChanged (width, height);
    callEditorListeners ([width, height] (XEditorListener& l) { l.XeditorSizeChanged (width, height); });
}

void XBaseEditor::XchildRemoved (XBaseObject* child)
{
    XSelectableDisplay::XchildRemoved (child);

    if (child != nullptr)
    {
        // Read after the base class has handled the removal, so the child must still exist at this
        // point.
        const auto id = child->XgetComponentID();
        callEditorListeners ([id] (XEditorListener& l) { l.XeditComponentRemoveRequest (id); });
    }
}

void XBaseEditor::XcontainerDeleted (XBaseContainer& deleted)
{
    if (&deleted != getShownContainer())
        return;

    // Comes before the base class handles the deletion, because the search needs its canvas
    // children and selections. Listeners are told last.
    clearSheetShowingThis();
    XSelectableDisplay::XcontainerDeleted (deleted);
    callEditorListeners ([] (XEditorListener& l) { l.XeditorContainerDeleted(); });
}

void XBaseEditor::mouseUp (const juce::MouseEvent& event)
{
    XSelectableDisplay::mouseUp (event);
    XrefreshPropertySheet (editable);

    // JUCE expects a component to be showing when it grabs the focus. Holding the focus is what
    // brings later key presses to keyPressed.
    if (isShowing())
        grabKeyboardFocus();
}

// Returns true for each key, handled or not, so none travels on to a parent component. Escape
// works in a read-only editor too; the other keys, copying included, need editable.
bool XBaseEditor::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        XclearSelection();
        XrefreshPropertySheet (editable);
        return true;
    }

    if (! editable)
        return true;

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        XguiDeleteSelectionRequestHandler();
    else if (code == juce::KeyPress::leftKey)
        stepSelection (-arrowStep, 0);
    else if (code == juce::KeyPress::upKey)
        stepSelection (0, -arrowStep);
    else if (code == juce::KeyPress::rightKey)
        stepSelection (arrowStep, 0);
    else if (code == juce::KeyPress::downKey)
        stepSelection (0, arrowStep);
    else if (key.getModifiers().withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))
    {
        // Reached only with Ctrl as the sole modifier, so Ctrl+Shift+Z does nothing. Lower-casing
        // makes the cases match whichever case the key code has.
        switch (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code))
        {
            case 'c': XcopySelection(); break;
            case 'v': XpasteClipboard(); break;
            case 'x': XcopySelection(); XguiDeleteSelectionRequestHandler(); break;
            case 'z': undoLastStep(); break;
            default: break;
        }
    }

    return true;
}

bool XBaseEditor::isInterestedInDragSource (const SourceDetails&)
{
    // With this answer JUCE sends no drag callbacks here; a derived class that accepts drags has
    // to override it.
    return false;
}

void XBaseEditor::itemDragMove (const SourceDetails& details)
{
    const auto at = details.localPosition;
    callEditorListeners ([at] (XEditorListener& l) { l.XeditorDragPosition (at.x, at.y); });
}

// JUCE's drag target interface requires this method; the base editor does nothing on a drop.
void XBaseEditor::itemDropped (const SourceDetails&)
{
}

//==============================================================================
void XBaseEditor::XaddEditorListener (XEditorListener* listener)
{
    // Null and repeated listeners are ignored. Only the pointer is stored, so a listener must be
    // removed before it is deleted.
    if (listener != nullptr)
        editorListeners.addIfNotAlreadyThere (listener);
}

void XBaseEditor::XremoveEditorListener (XEditorListener* listener)
{
    editorListeners.removeFirstMatchingValue (listener);
}

void XBaseEditor::callEditorListeners (const std::function<void (XEditorListener&)>& callback)
{
    // Walks backwards and checks the size again, because a callback may remove listeners. If the
    // one at index 2 of three removes itself and another, index 1 is skipped and index 0 is still
    // called.
    for (int i = editorListeners.size(); --i >= 0;)
        if (i < editorListeners.size())
            callback (*editorListeners.getUnchecked (i));
}
