#pragma once

#include "gui/canvas/XGUIComponentListener.h"
#include "foundation/ReentrantListenerList.h"
#include "model/XComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

/**
    The base of every object drawn on a canvas: component bodies, pins,
    cables, drawing elements, control widgets and the device components of
    the views. It is not drawable itself; subclasses add the visible part.

    Each canvas object shows one model component (its data model, not owned,
    possibly null). It listens to the model: a change broadcast of the model
    runs XobtainDataFromModel, then XrefreshDisplay; the model's destruction
    clears the pointer and leaves the canvas object inert, so that its own
    later destruction touches nothing of the model. Everything the user asks
    for (select, move, delete, open, copy, paste, presets) goes to the
    XGUIComponentListeners, last registered first.

    The virtual operations are the object's slots, after those of the object
    base. The factory makes the object with its model, then runs
    XobjectInitialize; the owner places it with XrefreshFromDataModel and
    deletes it. Message thread only.
*/
class XGUIComponent : public XBaseObject,
                      public XComponentDestroyedListener,
                      public juce::ChangeListener
{
public:
    /** Registers with the model (destruction and change) when it is not null. */
    explicit XGUIComponent (XComponent* dataModel);

    /** Unregisters from a model that still exists; the listeners are not told. */
    ~XGUIComponent() override;

    //==============================================================================
    /** Resets the object base, clears selected, highlighted, marked and the
        owning container, sets operating mode 0 and editable 1, and copies the
        component identifier of the model when there is one. */
    void XobjectInitialize() override;

    /** Refused: logs "XGUIComponent::XobjectClone: Does NOT support object
        clone for GUI Component!" and copies nothing. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The model's answer; true without a model. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The model's answer; false without a model. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    // Requests a concrete object relays to its listeners.

    virtual void XtriggerContainerAutoSelectNewComponent (bool shouldSelect) = 0;
    virtual void XtriggerContainerMultiObjectUndo (bool shouldOpen) = 0;
    virtual void XtriggerSelectRequest() = 0;
    virtual void XtriggerToggleSelectRequest() = 0;
    virtual void XtriggerSelectionChangeBegin() = 0;
    virtual void XtriggerMultipleSelectRequest() = 0;
    virtual void XtriggerSelectionChangeEnd() = 0;
    virtual void XtriggerDeSelectRequest() = 0;

    /** Re-reads the model and places the object (the first placement too). */
    virtual void XrefreshFromDataModel() = 0;

    /** Takes the object's thumbs off the canvas. */
    virtual void XhideThumbs() = 0;

    /** Re-applies the current geometry and repaints. */
    virtual void XrefreshDisplay() = 0;

    //==============================================================================
    /** The display or editor that shows the object: the cached one, null here
        until a subclass finds and caches it (cacheOwningContainer). Callers
        cast it to the role they need (XCanvasEditor) and treat a failed cast
        as no editor. */
    virtual XBaseObject* XgetOwningContainer();

    virtual void XsetOperatingMode (int mode, int isEditable);
    virtual void XsetSelected (bool shouldBeSelected);
    virtual void XsetHighlighted (bool shouldBeHighlighted);
    virtual void XsetMarked (bool shouldBeMarked);

    /** Widens the running bounds of a group move with the object's extent
        (lowest left and top, highest right and bottom, then the room each
        size has to grow and to shrink); nothing here. */
    virtual void XcollectGroupBounds (int* minX, int* minY, int* maxRight, int* maxBottom,
                                      int* widthRoom, int* heightRoom, int* widthShrink, int* heightShrink);

    /** Tests the rubber band and reports a multiple-select request; false here. */
    virtual bool XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside);

    virtual void XbeginMove();
    virtual void XendMove();
    virtual void XmoveBy (int dx, int dy, int dw, int dh, bool apply);
    virtual void XperformThumbAction (int thumbType, int action, double dx, double dy, int tag);

    /** Fills the object's popup menu; false (no menu) here. */
    virtual bool XbuildPopupMenu (juce::PopupMenu& menu);

    /** Carries out a chosen popup item. 0 (dismissed) does nothing; any other
        id reaching this base is logged as an error ("XGUIComponent->
        XperformPopupAction : Invalid Popup menu action ID=" and the id).
        Subclasses handle their ids and pass the others here. */
    virtual void XperformPopupAction (int itemID);

    /** Writes the object's geometry back into the model; nothing here. */
    virtual void XupdateDataModel();

    /** Copies the model's state into the object; nothing here. */
    virtual void XobtainDataFromModel();

    /** Pins delete their cables, cables leave their pins; nothing here. */
    virtual void XdetachLinks();

    //==============================================================================
    void XaddGUIComponentListener (XGUIComponentListener* listener)     { listeners.add (listener); }
    void XremoveGUIComponentListener (XGUIComponentListener* listener)  { listeners.remove (listener); }

    XComponent* XgetDataModel() const noexcept    { return model; }
    bool XisSelected() const noexcept             { return selected; }
    int XgetOperatingMode() const noexcept        { return operatingMode; }
    bool isEditable() const noexcept              { return editable != 0; }
    bool isHighlighted() const noexcept           { return highlighted; }
    bool isMarked() const noexcept                { return marked; }

    /** The object's icon: named components draw it with their name plate.
        Empty until set. */
    const juce::Image& getPicture() const noexcept        { return picture; }
    void setPicture (const juce::Image& newPicture)       { picture = newPicture; }

    /** Asks XbuildPopupMenu for the menu and shows it asynchronously; when it
        closes, the chosen id (0 when dismissed) goes to XperformPopupAction,
        unless this object has been deleted meanwhile. A menu without items is
        not shown. Returns whether a menu was shown. */
    bool showPopupMenu (const juce::PopupMenu::Options& options);

    //==============================================================================
    /** The model is being deleted: forget it. */
    void XcomponentDestroyed (XComponent* component) override;

    /** The model changed: XobtainDataFromModel, then XrefreshDisplay. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    /** Calls every listener, last registered first (see ReentrantListenerList). */
    template <typename Callback>
    void callListeners (Callback&& callback)        { listeners.call (std::forward<Callback> (callback)); }

    void cacheOwningContainer (XBaseObject* container) noexcept   { owningContainer = container; }

    /** Runs a change that the object makes to its model by itself in design
        mode (a label text, a control address, a binding) as one undo step of
        the nearest undoable container above the model: a group start and a
        saved copy of the model, then the change. Without such a container,
        or without a model, the change just runs. */
    void applyUndoableModelEdit (const std::function<void()>& edit);

private:
    XComponent* model;
    int operatingMode = 0;
    int editable = 1;
    XBaseObject* owningContainer = nullptr;
    bool selected = false;
    bool highlighted = false;
    bool marked = false;
    ReentrantListenerList<XGUIComponentListener> listeners;
    juce::Image picture;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XGUIComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIComponent)
};
