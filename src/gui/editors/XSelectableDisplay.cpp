/*
 * Shows a container's children as canvas objects and keeps the selection of components, pins and
 * cables. The container reports added, removed and bulk-changed children, and the canvas creates
 * or deletes the matching objects; the objects in turn send selection requests back to the canvas,
 * their listener. Sizable components are held in canvasChildren, whereas cables are only JUCE
 * children that go with their pins. Display order lives in the data model and is copied to the
 * canvas objects. Mouse input becomes a rubber band, a swipe, a popup menu or a zoom request, and
 * outside parties hear of results through the display listeners.
 */
#include "gui/editors/XSelectableDisplay.h"

#include "containers/XBaseContainer.h"
#include "containers/XUndoableContainer.h"
#include "foundation/XLog.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XSelectableDisplayListener.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/views/XHalvoranDeviceGUIComponent.h"
#include "model/XSizableComponent.h"
#include "schematic/XCompilableComponent.h"

#include <cmath>

namespace
{
    constexpr float rubberBandThickness = 1.0f;
    constexpr float pageFrameThickness = 5.0f;

    // Used by handlers whose argument turns out to be of another type: the request is dropped and
    // only logged.
    void logSkipped (const char* handler)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XBaseEditor::") + handler
                                                              + ": Trying to handle non-GUI object. Skipped!");
    }

    /** The four selection patterns, the same for components, pins and cables. */
    template <typename Type>
    struct SelectionList
    {
        // A reference, so the patterns work directly on the display's own list and the wrapper can
        // be a temporary.
        juce::Array<Type*>& list;

        /** True when the selection changed. */
        bool select (Type* object, XSelectableDisplay& display)
        {
            // Selecting an object that is already selected changes nothing, so the other members
            // of a multiple selection stay selected.
            if (list.contains (object))
                return false;

            // Must come before the object is added: it empties all selection lists, this one
            // included, and would drop the new entry again.
            display.XclearSelection();
            object->XsetSelected (true);
            list.add (object);
            return true;
        }

        void add (Type* object)
        {
            if (list.contains (object))
                return;

            // Unlike select(), this leaves what is already selected alone and reports nothing to
            // the caller.
            object->XsetSelected (true);
            list.add (object);
        }

        void toggle (Type* object)
        {
            // Read before anything changes, since both the object's flag and the list update
            // depend on the old state.
            const bool listed = list.contains (object);
            object->XsetSelected (! listed);

            if (listed)
                list.removeFirstMatchingValue (object);
            else
                list.add (object);
        }

        void deselect (Type* object)
        {
            if (! list.contains (object))
                return;

            object->XsetSelected (false);
            list.removeFirstMatchingValue (object);
        }
    };

    template <typename Type>
    SelectionList<Type> selectionOf (juce::Array<Type*>& list)    { return { list }; }
}

//==============================================================================
XSelectableDisplay::XSelectableDisplay (XBaseContainer* containerToShow)
    : container (containerToShow)
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    rubberBand.XsetOutline (juce::Colours::blue, rubberBandThickness);

    if (container != nullptr)
    {
        // The display registers in two roles, for changes to the children and for the deletion of
        // the container itself; both have to be undone together.
        container->XaddContainerListener (this);
        container->XaddRemovalListener (this);
        canvasWidth = container->XgetContainerWidth();
        canvasHeight = container->XgetContainerHeight();
    }
}

XSelectableDisplay::~XSelectableDisplay()
{
    // The filter is a shared instance, so a display deleted during a press must leave its listener
    // list first.
    listenToMouseFilter (false);

    // Null when the container went first; XcontainerDeleted has then already unregistered the
    // display.
    if (container != nullptr)
    {
        container->XremoveContainerListener (this);
        container->XremoveRemovalListener (this);
    }

    // The objects are about to be deleted, so the lists are emptied without telling each object
    // that it is no longer selected.
    selectedComponents.clearQuick();
    selectedIOs.clearQuick();
    selectedLinks.clearQuick();
    markedLinks.clearQuick();

    // The cables go with their pins; each tells us through the removal handlers.
    while (! canvasChildren.isEmpty())
        XremoveChild (canvasChildren.getLast());
}

//==============================================================================
void XSelectableDisplay::forEachChildInDisplayOrder (XBaseContainer& shown, const std::function<void (XBaseObject&)>& call)
{
    // A gap or a doubled order would end the walk early and hide children.
    shown.XnormalizeDisplayOrder();

    // Each round looks for the child with exactly this order. With orders 0, 1 and 2, rounds 0 to
    // 2 find one child each and round 3 finds none, which ends the walk.
    for (int order = 0;; ++order)
    {
        XBaseObject* child = nullptr;

        for (int index = 0; auto* candidate = shown.XgetNextChild (index);)
        {
            if (candidate->XgetDisplayOrder() == order)
            {
                child = candidate;
                break;
            }
        }

        if (child == nullptr)
            return;

        // Called after the inner search has ended, so the callback does not run in the middle of a
        // scan over the children.
        call (*child);
    }
}

bool XSelectableDisplay::XinstantiateContainerGUIComponent()
{
    // No container means nothing to show, which counts as success.
    if (container == nullptr)
        return true;

    forEachChildInDisplayOrder (*container, [this] (XBaseObject& child)
    {
        // Some children have no canvas object at all; they are passed over without a log entry.
        if (child.XgetGUITypeID() == noCanvasObject)
            return;

        auto created = XBaseObject::XcreateObject (child.XgetGUITypeID(), this, &child);

        // Tested before the release below: releasing first and then failing the cast would leak
        // the object.
        if (dynamic_cast<XGUIComponent*> (created.get()) == nullptr)
            return;

        auto* object = XaddChild (std::unique_ptr<XGUIComponent> (dynamic_cast<XGUIComponent*> (created.release())));

        if (object == nullptr)
            return;

        placeChild (*object);

        if (auto* sizable = dynamic_cast<XGUISizableComponent*> (object))
            sizable->XobtainSizePositionFromDataModel();
    });

    // Cables are joined only after the whole walk, because a cable may lead to a child that is
    // created later than its source.
    const bool joined = XreConnectGUIChildComponentLinks();
    routeJoinedCables();

    if (joined)
        return true;

    XUtility::XlogMessage (XUtility::XlogWarning,
                           "XSelectableDisplay::XinstantiateContainerGUIComponent: Cannot re-connect some links!");
    return false;
}

bool XSelectableDisplay::XreConnectGUIChildComponentLinks()
{
    // A failure does not stop the loop, so each component that cannot be joined gets its own log
    // entry and the others are still connected.
    bool allJoined = true;

    for (auto* child : canvasChildren)
    {
        auto* connectivity = dynamic_cast<XGUIConnectivityComponent*> (child);

        if (connectivity == nullptr || connectivity->XreConnectGUIComponentLinks())
            continue;

        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XSelectableDisplay::XreConnectGUIChildComponentLinks: Error connecting component ID:"
                                         + juce::String (connectivity->XgetComponentID()) + " Component Name:"
                                         + connectivity->XgetComponentName());
        allJoined = false;
    }

    return allJoined;
}

void XSelectableDisplay::routeJoinedCables()
{
    // A cable placed with its source pin had no destination to route to yet.
    for (auto* child : canvasChildren)
    {
        auto* connectivity = dynamic_cast<XGUIConnectivityComponent*> (child);

        if (connectivity == nullptr)
            continue;

        const auto refresh = [] (const juce::Array<XGUILink*>& cables)
        {
            // Cables that still lack a destination are left as they are, since there is no second
            // end to route to.
            for (auto* cable : cables)
                if (cable != nullptr && cable->getDestOwner() != nullptr)
                    cable->XrefreshFromDataModel();
        };

        for (int i = 0; i < connectivity->getOutputCount(); ++i)
            if (auto* pin = connectivity->XgetOutputIO (i))
                refresh (pin->getOutputLinks());

        // Input pins have a cable list of their own and are walked as well, so their cables get
        // routed too.
        for (int i = 0; i < connectivity->getInputCount(); ++i)
            if (auto* pin = connectivity->XgetInputIO (i))
                refresh (pin->getInOutSourceLinks());
    }
}

void XSelectableDisplay::placeChild (XGUIComponent& object)
{
    // Shared by the first layout and by children added later, so both start with the current mode
    // and modifiable flag before their values are read from the model.
    object.XsetOperatingMode (onlineMode, modifiable ? 1 : 0);
    object.XrefreshFromDataModel();
}

void XSelectableDisplay::XsetOnlineMode (int mode)
{
    onlineMode = mode;

    // Existing children are told here; children added afterwards take the stored mode in
    // placeChild().
    for (auto* child : canvasChildren)
        child->XsetOperatingMode (mode, modifiable ? 1 : 0);

    repaint();
}

void XSelectableDisplay::XsetModifiable (bool shouldBeModifiable)
{
    // Only stored: children receive it with the next XsetOnlineMode() or when they are placed. The
    // canvas' own editing state depends on mayModify instead.
    modifiable = shouldBeModifiable;
}

bool XSelectableDisplay::XbuildDisplayPopupMenu (juce::PopupMenu&)
{
    // False tells mouseDown() that there is no menu to show.
    return false;
}

void XSelectableDisplay::XperformDisplayPopupAction (int itemID)
{
    // JUCE reports 0 when a menu is dismissed without a choice, so that is not an error.
    if (itemID != 0)
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XGUIComponent->XperformDisplayPopupAction : Invalid Popup menu action ID="
                                         + juce::String (itemID));
}

//==============================================================================
XGUIComponent* XSelectableDisplay::XaddChild (std::unique_ptr<XGUIComponent> object)
{
    auto* sizable = dynamic_cast<XGUISizableComponent*> (object.get());

    // Cables are refused here; they enter through addCanvasChild(). A refused object is deleted
    // with the unique_ptr on return.
    if (sizable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseEditor::XaddChild: Invalid GUI component type to add! Skipped!");
        return nullptr;
    }

    // The list takes over the object before the unique_ptr lets go of it. The display order is
    // copied next, so it is in place when the object becomes visible.
    canvasChildren.add (sizable);
    object.release();
    takeModelDisplayOrder (*sizable);
    addCanvasChild (sizable);
    return sizable;
}

void XSelectableDisplay::XremoveChild (XGUIComponent* object)
{
    // Taken off the canvas, its listeners and the selection first, because removing it from the
    // owning list deletes it.
    removeCanvasChild (object);

    if (auto* sizable = dynamic_cast<XGUISizableComponent*> (object))
        canvasChildren.removeObject (sizable);
}

void XSelectableDisplay::addCanvasChild (XGUIComponent* object)
{
    if (auto* sizable = dynamic_cast<XGUISizableComponent*> (object))
    {
        addAndMakeVisible (sizable);
        sizable->XaddGUIComponentListener (this);

        // Adds to the selection without a notification; during a bulk change many objects arrive
        // one after another.
        if (autoSelectNewComponents)
            XguiComponentMultipleSelectRequestHandler (sizable);

        return;
    }

    if (auto* link = dynamic_cast<XGUILink*> (object))
    {
        // With cables hidden, nothing is added or listened to. removeCanvasChild() makes the same
        // test, so the two stay in step.
        if (! linksShown)
            return;

        addAndMakeVisible (link);
        link->XaddGUIComponentListener (this);

        if (autoSelectNewComponents)
        {
            // A newly added cable is selected together with its bends and both ends, not just as a
            // line.
            link->XsetAllBendsSelected (true);
            link->XsetSourceEndSelected (true);
            link->XsetDestEndSelected (true);
            XguiLinkMultipleSelectRequestHandler (link);
        }

        return;
    }

    XUtility::XlogMessage (XUtility::XlogError, "XBaseEditor::XaddChild: Invalid GUI component type to add! Skipped!");
}

void XSelectableDisplay::removeCanvasChild (XGUIComponent* object)
{
    if (auto* sizable = dynamic_cast<XGUISizableComponent*> (object))
    {
        removeChildComponent (sizable);
        sizable->XremoveGUIComponentListener (this);
        // Leaves the object's own selected flag alone, as the object is leaving the canvas; only
        // the list must not keep the pointer.
        selectedComponents.removeFirstMatchingValue (sizable);
        return;
    }

    if (auto* link = dynamic_cast<XGUILink*> (object))
    {
        if (! linksShown)
            return;

        removeChildComponent (link);
        link->XremoveGUIComponentListener (this);
        // A cable can be in both lists, so both are cleared of it.
        selectedLinks.removeFirstMatchingValue (link);
        markedLinks.removeFirstMatchingValue (link);
        return;
    }

    XUtility::XlogMessage (XUtility::XlogError, "XBaseEditor::XremoveChild: Invalid GUI component type to remove! Skipped!");
}

XBaseObject* XSelectableDisplay::findChildByComponentID (juce::uint16 componentID)
{
    // Looks at sizable components only, not at pins or cables, and gives the first match.
    for (auto* child : canvasChildren)
        if (child->XgetComponentID() == componentID)
            return child;

    return nullptr;
}

XGUISizableComponent* XSelectableDisplay::findCanvasChildFor (const XBaseObject* model) const
{
    for (auto* child : canvasChildren)
        if (child->XgetDataModel() == model)
            return child;

    return nullptr;
}

int XSelectableDisplay::getEditingMode()
{
    // Editing needs both the permission and the offline mode: 1 when mayModify is set and
    // onlineMode is 0, otherwise 0.
    return mayModify && onlineMode == 0 ? 1 : 0;
}

void XSelectableDisplay::moveToDisplayPosition (XGUIComponent* child, int position)
{
    // Inserting may leave gaps in the numbering, so it is compacted afterwards. A child that is
    // not on this canvas changes nothing and needs no compacting.
    if (XsetChildDisplayOrder (child, position) != nullptr)
        XcompactDisplayOrder();
}

//==============================================================================
void XSelectableDisplay::XclearSelection()
{
    // Listeners are not told here; callers that want them to know call XnotifySelectionChanged()
    // once their whole change is done. The objects must still exist, since each one is told to
    // drop its selected state.
    for (auto* component : selectedComponents)
        component->XsetSelected (false);

    for (auto* pin : selectedIOs)
        pin->XsetSelected (false);

    for (auto* link : selectedLinks)
        link->XsetSelected (false);

    selectedComponents.clearQuick();
    selectedIOs.clearQuick();
    selectedLinks.clearQuick();
    markedLinks.clearQuick();
}

void XSelectableDisplay::XnotifySelectionChanged()
{
    callDisplayListeners ([this] (XSelectableDisplayListener& l) { l.XdisplaySelectionChangedHandler (this); });
}

void XSelectableDisplay::XselectInRectangle (int left, int top, int right, int bottom, bool enclosedOnly)
{
    // The band may add cables to the canvas' lists while it is walked.
    const juce::Array<XGUISizableComponent*> components (canvasChildren.begin(), canvasChildren.size());

    for (auto* component : components)
        component->XselectByRectangle (left, top, right, bottom, enclosedOnly);

    // Cables are not in canvasChildren, so they are found among the JUCE children, which also
    // means that hidden cables cannot be selected by the band.
    for (auto* child : getChildren())
        if (auto* link = dynamic_cast<XGUILink*> (child))
            link->XselectByRectangle (left, top, right, bottom, enclosedOnly);
}

void XSelectableDisplay::callDisplayListeners (const std::function<void (XSelectableDisplayListener&)>& callback)
{
    // Walks backwards so that a listener may remove itself during the call without another being
    // skipped.
    for (int i = displayListeners.size(); --i >= 0;)
    {
        // A callback may remove several listeners. If the one at index 2 of three removes itself
        // and another, the size is 1: index 1 is skipped and index 0 is still called.
        if (i >= displayListeners.size())
            continue;

        callback (*displayListeners.getUnchecked (i));
    }
}

void XSelectableDisplay::XaddDisplayListener (XSelectableDisplayListener* listener)
{
    // Null is ignored and a listener added twice is still called once per event.
    if (listener != nullptr)
        displayListeners.addIfNotAlreadyThere (listener);
}

void XSelectableDisplay::XremoveDisplayListener (XSelectableDisplayListener* listener)
{
    displayListeners.removeFirstMatchingValue (listener);
}

void XSelectableDisplay::setBackgroundColour (juce::Colour colour)
{
    // Recorded separately because paint() fills with a colour only after one has been chosen.
    backgroundColourSet = true;
    backgroundColour = colour;
    repaint();
}

//==============================================================================
XGUIComponent* XSelectableDisplay::XsetChildDisplayOrder (XGUIComponent* child, int order)
{
    auto* shown = dynamic_cast<XGUISizableComponent*> (child);

    // Only a component on this canvas can be moved; null tells the caller that no order was
    // changed.
    if (shown == nullptr || ! canvasChildren.contains (shown))
        return nullptr;

    for (auto* other : canvasChildren)
    {
        auto* model = other->XgetDataModel();

        // Makes room at the wanted order: others at or above it move up by one. With A 0, B 1 and
        // C 2, moving C to 1 shifts B to 2 and leaves A at 0. Moving A to 3 shifts nobody and
        // leaves 1, 2, 3, a gap that XcompactDisplayOrder() closes.
        if (other == shown || model == nullptr || model->XgetDisplayOrder() < order)
            continue;

        model->XsetDisplayOrder (model->XgetDisplayOrder() + 1);
        other->XsetDisplayOrder (model->XgetDisplayOrder());
    }

    if (auto* model = shown->XgetDataModel())
        model->XsetDisplayOrder (order);

    // The canvas object keeps a copy of the order, which is set alongside the model's.
    shown->XsetDisplayOrder (order);
    return shown;
}

int XSelectableDisplay::XcompactDisplayOrder()
{
    if (container != nullptr)
        container->XnormalizeDisplayOrder();

    // The container renumbers the models only, so the copies in the canvas objects have to be read
    // again.
    takeModelDisplayOrders();
    // The highest order in use when each child has a canvas object: 2 for three children, -1 for
    // an empty canvas.
    return canvasChildren.size() - 1;
}

void XSelectableDisplay::takeModelDisplayOrders()
{
    for (auto* child : canvasChildren)
        takeModelDisplayOrder (*child);
}

void XSelectableDisplay::takeModelDisplayOrder (XGUIComponent& child)
{
    // A canvas object without a data model keeps the order it has.
    if (auto* model = child.XgetDataModel())
        child.XsetDisplayOrder (model->XgetDisplayOrder());
}

XGUIComponent* XSelectableDisplay::XgetChildByDisplayOrder (int& order)
{
    // The caller's counter moves on even when nothing is found, so repeated calls step through the
    // orders. Null means that no child has this order, which after compacting happens only past
    // the last one.
    const int wanted = order++;

    for (auto* child : canvasChildren)
        if (auto* model = child->XgetDataModel(); model != nullptr && model->XgetDisplayOrder() == wanted)
            return child;

    return nullptr;
}

//==============================================================================
void XSelectableDisplay::XguiAutoSelectNewComponentRequestHandler (bool shouldSelect)
{
    autoSelectNewComponents = shouldSelect;
}

void XSelectableDisplay::XguiMultiObjectUndoRequestHandler (bool shouldOpen)
{
    auto* undoable = dynamic_cast<XUndoableContainer*> (container);

    // A container without undo support makes both the start and the end request do nothing.
    if (undoable == nullptr)
        return;

    if (shouldOpen)
    {
        // The group start goes in before recording begins; the matching call with false closes the
        // recording, so the two requests have to come in pairs.
        undoable->xpushUndoGroupStart();
        undoable->XstartMultiObjectUndo();
    }
    else
    {
        undoable->XendMultiObjectUndo();
    }
}

void XSelectableDisplay::XguiSelectionChangeEndHandler()
{
    // Ends a series of requests that change the selection silently, such as multiple-select and
    // deselect, with a single notification.
    XnotifySelectionChanged();
}

void XSelectableDisplay::XguiComponentDeSelectRequestHandler (XGUIComponent* object)
{
    if (auto* component = dynamic_cast<XGUISizableComponent*> (object))
        selectionOf (selectedComponents).deselect (component);
    else
        logSkipped ("XguiComponentDeSelectRequestHandler");
}

void XSelectableDisplay::XguiComponentSelectRequestHandler (XGUIComponent* object)
{
    // Listeners hear of it only when the selection really changed; an object of another type is
    // ignored without a log entry.
    if (auto* component = dynamic_cast<XGUISizableComponent*> (object))
        if (selectionOf (selectedComponents).select (component, *this))
            XnotifySelectionChanged();
}

void XSelectableDisplay::XguiComponentMultipleSelectRequestHandler (XGUIComponent* object)
{
    if (auto* component = dynamic_cast<XGUISizableComponent*> (object))
        selectionOf (selectedComponents).add (component);
    else
        logSkipped ("XguiComponentMultipleSelectRequestHandler");
}

void XSelectableDisplay::XguiComponentToggleSelectRequestHandler (XGUIComponent* object)
{
    auto* component = dynamic_cast<XGUISizableComponent*> (object);

    if (component == nullptr)
    {
        logSkipped ("XguiComponentToggleSelectRequestHandler");
        return;
    }

    // Keeps the rest of the selection and notifies at once, since a toggle always changes
    // something.
    selectionOf (selectedComponents).toggle (component);
    XnotifySelectionChanged();
}

void XSelectableDisplay::XguiIODeSelectRequestHandler (XGUIComponent* object)
{
    if (auto* pin = dynamic_cast<XGUIIO*> (object))
        selectionOf (selectedIOs).deselect (pin);
    else
        logSkipped ("XguiIODeSelectRequestHandler");
}

void XSelectableDisplay::XguiIOSelectRequestHandler (XGUIComponent* object)
{
    // Selecting a single pin clears components and cables as well, because select() goes through
    // XclearSelection().
    if (auto* pin = dynamic_cast<XGUIIO*> (object))
        if (selectionOf (selectedIOs).select (pin, *this))
            XnotifySelectionChanged();
}

void XSelectableDisplay::XguiIOMultipleSelectRequestHandler (XGUIComponent* object)
{
    if (auto* pin = dynamic_cast<XGUIIO*> (object))
        selectionOf (selectedIOs).add (pin);
    else
        logSkipped ("XguiIOMultipleSelectRequestHandler");
}

void XSelectableDisplay::XguiIOToggleSelectRequestHandler (XGUIComponent* object)
{
    auto* pin = dynamic_cast<XGUIIO*> (object);

    if (pin == nullptr)
    {
        logSkipped ("XguiIOToggleSelectRequestHandler");
        return;
    }

    selectionOf (selectedIOs).toggle (pin);
    XnotifySelectionChanged();
}

void XSelectableDisplay::XguiLinkDeSelectRequestHandler (XGUIComponent* object)
{
    if (auto* link = dynamic_cast<XGUILink*> (object))
        selectionOf (selectedLinks).deselect (link);
    else
        logSkipped ("XguiLinkDeSelectRequestHandler");
}

void XSelectableDisplay::XguiLinkSelectRequestHandler (XGUIComponent* object)
{
    // The same exclusive pattern as for components and pins: one cable selected, all else cleared.
    if (auto* link = dynamic_cast<XGUILink*> (object))
        if (selectionOf (selectedLinks).select (link, *this))
            XnotifySelectionChanged();
}

void XSelectableDisplay::XguiLinkMultipleSelectRequestHandler (XGUIComponent* object)
{
    if (auto* link = dynamic_cast<XGUILink*> (object))
        selectionOf (selectedLinks).add (link);
    else
        logSkipped ("XguiLinkMultipleSelectRequestHandler");
}

void XSelectableDisplay::XguiLinkToggleSelectRequestHandler (XGUIComponent* object)
{
    auto* link = dynamic_cast<XGUILink*> (object);

    if (link == nullptr)
    {
        logSkipped ("XguiLinkToggleSelectRequestHandler");
        return;
    }

    selectionOf (selectedLinks).toggle (link);
    XnotifySelectionChanged();
}

void XSelectableDisplay::XguiLinkStartEndSelectRequestHandler (XGUIComponent* object)
{
    // Marks are a list apart from selectedLinks, so a cable can be marked by its ends without
    // being selected as a whole.
    if (auto* link = dynamic_cast<XGUILink*> (object))
        markedLinks.addIfNotAlreadyThere (link);
    else
        logSkipped ("XguiLinkStartEndSelectRequestHandler");
}

void XSelectableDisplay::XguiLinkStartEndDeSelectRequestHandler (XGUIComponent* object)
{
    if (auto* link = dynamic_cast<XGUILink*> (object))
        markedLinks.removeFirstMatchingValue (link);
    else
        logSkipped ("XguiLinkStartEndDeSelectRequestHandler");
}

void XSelectableDisplay::XguiComponentRemovedHandler (XGUIComponent* object)
{
    // The object is going away, so only the pointer is dropped; its selected state is not touched
    // and nobody is notified.
    if (auto* component = dynamic_cast<XGUISizableComponent*> (object))
        selectedComponents.removeFirstMatchingValue (component);
}

void XSelectableDisplay::XguiIORemovedHandler (XGUIComponent* object)
{
    if (auto* pin = dynamic_cast<XGUIIO*> (object))
        selectedIOs.removeFirstMatchingValue (pin);
}

void XSelectableDisplay::XguiLinkRemovedHandler (XGUIComponent* object)
{
    if (auto* link = dynamic_cast<XGUILink*> (object))
    {
        // Both lists may hold the cable and neither may keep a pointer to it.
        selectedLinks.removeFirstMatchingValue (link);
        markedLinks.removeFirstMatchingValue (link);
    }
}

void XSelectableDisplay::XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent*, int, int,
                                                                         XGUIComponent*& counterpart)
{
    // This display knows no counterpart; the output is set so that the caller does not read an old
    // value.
    counterpart = nullptr;
}

void XSelectableDisplay::XguiCollectSelectedComponentsHandler (juce::Array<XGUIComponent*>& components)
{
    // Appends to what the caller's list already holds, without clearing it and without entering a
    // component twice.
    for (auto* component : selectedComponents)
        components.addIfNotAlreadyThere (component);
}

void XSelectableDisplay::XguiOperateModePressHandler (XGUIComponent* object)
{
    // Pressing a selected component keeps the selection. An object of another type casts to null,
    // is not in the list and so leads to clearing.
    if (selectedComponents.contains (dynamic_cast<XGUISizableComponent*> (object)))
        return;

    // With nothing selected the press ends here, which spares the listeners an empty change.
    if (selectedComponents.isEmpty() && selectedIOs.isEmpty() && selectedLinks.isEmpty())
        return;

    XclearSelection();
    XnotifySelectionChanged();
}

void XSelectableDisplay::XguiCopyValueToPresetRequestHandler (int presetIndex)
{
    for (auto* component : selectedComponents)
    {
        // The canvas object is asked first, as a control or as a device; only otherwise does the
        // data model take the value, if it is compilable. Each component is handled by one branch
        // at most.
        if (auto* control = dynamic_cast<XGUIControlComponent*> (component))
            control->XcopyValueToPreset (presetIndex);
        else if (auto* device = dynamic_cast<XHalvoranDeviceGUIComponent*> (component))
            device->XcopyValueToPreset (presetIndex);
        else if (auto* module = dynamic_cast<XCompilableComponent*> (component->XgetDataModel()))
            module->XsetCurrentValueToPreset (presetIndex);
    }

    // Sent once after the loop, even when no component was selected.
    callDisplayListeners ([presetIndex] (XSelectableDisplayListener& l) { l.XdisplayPresetChangedHandler (presetIndex); });
}

void XSelectableDisplay::XguiRemovePresetRequestHandler (int presetIndex)
{
    for (auto* component : selectedComponents)
    {
        // Takes the same three routes as copying a value, so a preset is removed where it was
        // stored.
        if (auto* control = dynamic_cast<XGUIControlComponent*> (component))
            control->XremovePreset (presetIndex);
        else if (auto* device = dynamic_cast<XHalvoranDeviceGUIComponent*> (component))
            device->XremovePreset (presetIndex);
        else if (auto* module = dynamic_cast<XCompilableComponent*> (component->XgetDataModel()))
            module->XremovePreset (presetIndex);
    }

    callDisplayListeners ([presetIndex] (XSelectableDisplayListener& l) { l.XdisplayPresetChangedHandler (presetIndex); });
}

//==============================================================================
void XSelectableDisplay::XfilteredMouseEvent (int eventKind, int value1, int value2, int value3, int value4)
{
    // Receives what mouseDrag() posts: left, top, and a width and height that are negative when
    // dragging left or up. Other event kinds are ignored.
    if (eventKind == rubberBandEvent)
        rubberBand.XsetRectangle (value1, value2, value3, value4);
}

//==============================================================================
void XSelectableDisplay::XchildAdded (XBaseObject* child)
{
    // Children without a size and position get no canvas object of their own here.
    if (dynamic_cast<XSizableComponent*> (child) != nullptr)
        showCanvasObjectFor (*child);
}

bool XSelectableDisplay::showCanvasObjectFor (XBaseObject& child)
{
    auto created = child.xcreateGUIComponentFromTypeID<XGUIComponent> (this);

    if (created == nullptr)
        return false;

    auto* object = XaddChild (std::move (created));

    // Brings a child added at run time to the same mode and model values as those from the first
    // layout.
    if (object != nullptr)
        placeChild (*object);

    return object != nullptr;
}

void XSelectableDisplay::XchildRemoved (XBaseObject* child)
{
    if (dynamic_cast<XComponent*> (child) != nullptr)
        removeCanvasObjectOf (*child);

    // The container has renumbered the children that stay.
    takeModelDisplayOrders();
}

void XSelectableDisplay::removeCanvasObjectOf (XBaseObject& child)
{
    // The match is made by component ID; a child that was never shown gives null and needs no
    // work.
    auto* shown = dynamic_cast<XGUISizableComponent*> (findChildByComponentID (child.XgetComponentID()));

    if (shown == nullptr)
        return;

    // Everything that refers to the object is undone before the last step deletes it: its
    // selection, its thumbs and its cables.
    XguiComponentDeSelectRequestHandler (shown);
    shown->XhideThumbs();
    shown->XdetachLinks();
    XremoveChild (shown);
}

void XSelectableDisplay::XcontainerDeleted (XBaseContainer& deleted)
{
    // Word of another container's deletion does not concern this display.
    if (&deleted != container)
        return;

    // Unregistered while the container can still be called. The selection is cleared next, while
    // the selected objects still exist.
    container->XremoveContainerListener (this);
    container->XremoveRemovalListener (this);
    XclearSelection();

    // The canvas objects show the children, which go right after.
    while (! canvasChildren.isEmpty())
        XremoveChild (canvasChildren.getLast());

    // Set last; from here on the destructor and the layout treat the display as one without a
    // container.
    container = nullptr;
}

void XSelectableDisplay::XcontainerSizeChanged (int width, int height)
{
    canvasWidth = width;
    canvasHeight = height;
    setBounds (0, 0, width, height);
}

void XSelectableDisplay::XbulkChangeBegin()
{
    // Objects added between begin and end become the new selection, so the old one is cleared
    // first.
    XclearSelection();
    autoSelectNewComponents = true;
}

void XSelectableDisplay::XbulkChangeEnd()
{
    // Must follow each begin, otherwise later single additions would keep joining the selection.
    autoSelectNewComponents = false;
}

//==============================================================================
void XSelectableDisplay::listenToMouseFilter (bool shouldListen)
{
    // Makes repeated calls harmless, such as the destructor's after a finished press, and keeps
    // the display from being added twice.
    if (shouldListen == listeningToMouseFilter)
        return;

    listeningToMouseFilter = shouldListen;

    if (shouldListen)
        XMouseMoveEventFilter::XgetInstance()->XaddListener (this);
    else
        XMouseMoveEventFilter::XgetInstance()->XremoveListener (this);
}

void XSelectableDisplay::mouseDown (const juce::MouseEvent& event)
{
    // Starts with any button, before the menu test, and lasts until mouseUp().
    listenToMouseFilter (true);

    if (event.mods.isPopupMenu())
    {
        juce::PopupMenu menu;

        if (XbuildDisplayPopupMenu (menu))
        {
            // The menu answers later, when the display may already be deleted; the safe pointer is
            // then null and the choice is dropped.
            juce::Component::SafePointer<XSelectableDisplay> self (this);
            menu.showMenuAsync (juce::PopupMenu::Options(), [self] (int itemID)
            {
                if (self != nullptr)
                    self->XperformDisplayPopupAction (itemID);
            });
        }

        return;
    }

    if (! event.mods.isLeftButtonDown())
        return;

    // The anchor of the gesture: mouseDrag() and mouseUp() measure their distances from it.
    const auto at = event.position.roundToInt();
    downX = at.x;
    downY = at.y;

    if (! swipeMode)
    {
        // Starts as a single pixel at the anchor. Swipe mode shows no band, as the movement is
        // judged only on release.
        rubberBand.XsetRectangle (downX, downY, 1, 1);
        addAndMakeVisible (rubberBand);
    }
}

void XSelectableDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    const auto at = event.position.roundToInt();
    // The band is not moved here: the event goes through the filter and comes back in
    // XfilteredMouseEvent().
    XMouseMoveEventFilter::XgetInstance()->XpostMouseEvent (rubberBandEvent, downX, downY, at.x - downX, at.y - downY);
}

void XSelectableDisplay::mouseUp (const juce::MouseEvent& event)
{
    // Comes before the button test, so a right-button press also ends the listening it started.
    listenToMouseFilter (false);

    // JUCE passes the modifiers of the button just released, so this holds for the end of a
    // left-button press.
    if (! event.mods.isLeftButtonDown())
        return;

    const auto at = event.position.roundToInt();
    const int dx = at.x - downX;
    const int dy = at.y - downY;

    if (swipeMode)
        reportSwipe (dx, dy);
    else
        applyRubberBand (dx, dy);
}

void XSelectableDisplay::reportSwipe (int dx, int dy)
{
    // Too short in both directions to be a swipe; reaching the minimum in one direction is enough.
    if (std::abs (dx) < swipeMinimum && std::abs (dy) < swipeMinimum)
        return;

    // The longer direction decides: 3 is right, 2 left, 1 down and 0 up. A long enough movement of
    // -60 across and 20 down gives 2; with equal lengths the vertical one wins.
    const int direction = std::abs (dy) < std::abs (dx) ? (dx > 0 ? 3 : 2)
                                                         : (dy > 0 ? 1 : 0);
    callDisplayListeners ([direction] (XSelectableDisplayListener& l) { l.XdisplaySwipeHandler (direction); });
}

void XSelectableDisplay::applyRubberBand (int dx, int dy)
{
    // Cleared before the size test, so a plain click on the canvas deselects everything.
    removeChildComponent (&rubberBand);
    XclearSelection();

    // Both sides must exceed the minimum: a long but nearly flat drag counts as a click.
    if (std::abs (dx) > rubberBandMinimum && std::abs (dy) > rubberBandMinimum)
    {
        // With the direction rule on, dragging down asks for enclosed objects only and dragging up
        // does not. From (100, 200) with -40 and -30 the rectangle is 60, 170 to 100, 200 and
        // enclosedOnly is false. With the rule off it is always true.
        const bool enclosedOnly = ! rubberBandDirectionRule || dy > 0;
        XselectInRectangle (juce::jmin (downX, downX + dx), juce::jmin (downY, downY + dy),
                            juce::jmax (downX, downX + dx), juce::jmax (downY, downY + dy), enclosedOnly);
    }

    // Sent once for the whole gesture, also when it only cleared the selection.
    XnotifySelectionChanged();
}

void XSelectableDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Events from the momentum after the fingers have left are dropped, so neither zooming nor
    // scrolling runs on.
    if (wheel.isInertial)
        return;

    if (event.mods.isCtrlDown() && wheel.deltaY != 0.0f)
    {
        // One fixed step per event whatever the wheel's speed; only the sign of the movement
        // counts.
        const float step = wheel.deltaY > 0.0f ? zoomStep : -zoomStep;
        callDisplayListeners ([step] (XSelectableDisplayListener& l) { l.XdisplayZoomRequestHandler (step); });
        return;
    }

    // JUCE's default hands the event to the parent, so a surrounding viewport can scroll.
    juce::Component::mouseWheelMove (event, wheel);
}

void XSelectableDisplay::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();

    // Export comes first and replaces the grid and the background colour with plain white.
    if (exporting)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (clip);
    }
    else if (mayModify && onlineMode == 0 && ! pageFrame)
    {
        const auto& tile = XGUIStyle::getImage (transparentGrid ? XGUIStyle::SharedImage::transparentTileBlack
                                                                : XGUIStyle::SharedImage::tile);

        // Without a valid tile image the background is left unpainted.
        if (tile.isValid())
        {
            g.setTiledImageFill (tile, 0, 0, 1.0f);
            g.fillRect (clip);
        }
    }
    else if (backgroundColourSet && ! pageFrame)
    {
        g.setColour (backgroundColour);
        g.fillRect (clip);
    }

    // Drawn over whatever came before. The page uses the stored canvas size, not the clip, so the
    // frame stays at the sheet's edges during partial repaints.
    if (pageFrame && container != nullptr)
    {
        const juce::Rectangle<int> page (0, 0, canvasWidth, canvasHeight);
        g.setColour (juce::Colours::white);
        g.fillRect (page);
        g.setColour (juce::Colours::black);
        g.drawRect (page.toFloat(), pageFrameThickness);
    }
}
