/*
 * Ties a canvas object to the model component it shows and supplies neutral defaults for the
 * operations that subclasses override. The model is not owned: registration in the constructor and
 * the destruction notice keep the pointer either valid or null, and the other methods test it
 * before use. Model changes arrive through the change callback, which copies state first and
 * redraws second. Property edits go straight to the model, while edits the object makes by itself
 * can be wrapped in an undo step.
 */
#include "gui/canvas/XGUIComponent.h"

#include "containers/XUndoEntry.h"
#include "containers/XUndoableContainer.h"
#include "foundation/XLog.h"

XGUIComponent::XGUIComponent (XComponent* dataModel) : model (dataModel)
{
    if (model != nullptr)
    {
        model->XaddComponentDestroyedListener (this);
        model->addChangeListener (this);
    }
}

XGUIComponent::~XGUIComponent()
{
    // Cleared first, so that a popup menu still open finds a null reference instead of an object
    // that is being torn down.
    masterReference.clear();

    // A pointer that is not null means the model has not announced its destruction, so
    // unregistering from it is still possible.
    if (model != nullptr)
    {
        model->XremoveComponentDestroyedListener (this);
        model->removeChangeListener (this);
    }
}

//==============================================================================
void XGUIComponent::XobjectInitialize()
{
    XBaseObject::XobjectInitialize();

    selected = false;
    highlighted = false;
    marked = false;
    owningContainer = nullptr;
    operatingMode = 0;
    editable = 1;

    if (model != nullptr)
        XsetComponentID (model->XgetComponentID());
}

void XGUIComponent::XobjectClone (XBaseObject&, bool) const
{
    XUtility::XlogMessage (XUtility::XlogError,
                           "XGUIComponent::XobjectClone: Does NOT support object clone for GUI Component!");
}

bool XGUIComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    // Having no model counts as success with nothing added to the table.
    return model == nullptr || model->XfillPropertyList (table, permission1, permission2);
}

bool XGUIComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    return model != nullptr && model->XsetPropertyValue (propertyNumber, value);
}

//==============================================================================
XBaseObject* XGUIComponent::XgetOwningContainer()                 { return owningContainer; }

void XGUIComponent::XsetOperatingMode (int mode, int isEditable)
{
    operatingMode = mode;
    editable = isEditable;
}

void XGUIComponent::XsetSelected (bool shouldBeSelected)          { selected = shouldBeSelected; }
void XGUIComponent::XsetHighlighted (bool shouldBeHighlighted)    { highlighted = shouldBeHighlighted; }
void XGUIComponent::XsetMarked (bool shouldBeMarked)              { marked = shouldBeMarked; }

void XGUIComponent::XcollectGroupBounds (int*, int*, int*, int*, int*, int*, int*, int*) {}
bool XGUIComponent::XselectByRectangle (int, int, int, int, bool)   { return false; }
void XGUIComponent::XbeginMove() {}
void XGUIComponent::XendMove() {}
void XGUIComponent::XmoveBy (int, int, int, int, bool) {}
void XGUIComponent::XperformThumbAction (int, int, double, double, int) {}
bool XGUIComponent::XbuildPopupMenu (juce::PopupMenu&)             { return false; }

void XGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID == 0)
        return;

    XUtility::XlogMessageString (XUtility::XlogError,
                                 "XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=" + juce::String (itemID));
}

void XGUIComponent::XupdateDataModel() {}
void XGUIComponent::XobtainDataFromModel() {}
void XGUIComponent::XdetachLinks() {}

//==============================================================================
bool XGUIComponent::showPopupMenu (const juce::PopupMenu::Options& options)
{
    juce::PopupMenu menu;

    if (! XbuildPopupMenu (menu) || menu.getNumItems() == 0)
        return false;

    // The menu outlives a click; the object may be deleted before it closes.
    menu.showMenuAsync (options, [object = juce::WeakReference<XGUIComponent> (this)] (int itemID)
    {
        if (auto* stillThere = object.get())
            stillThere->XperformPopupAction (itemID);
    });

    return true;
}

//==============================================================================
void XGUIComponent::XcomponentDestroyed (XComponent* component)
{
    // Once the pointer is null, the destructor skips unregistering from the dead model.
    if (component == model)
        model = nullptr;
}

void XGUIComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The state is copied before the redraw, which would otherwise show the old values.
    XobtainDataFromModel();
    XrefreshDisplay();
}

void XGUIComponent::applyUndoableModelEdit (const std::function<void()>& edit)
{
    XUndoableContainer* container = nullptr;

    // The climb starts at the model's parent, so a model that is itself an undoable container is
    // not its own undo owner. It stops at the first container found.
    for (auto* above = model != nullptr ? model->XgetParentObject() : nullptr;
         above != nullptr && container == nullptr;
         above = above->XgetParentObject())
        container = dynamic_cast<XUndoableContainer*> (above);

    if (container != nullptr)
    {
        container->xpushUndoGroupStart();
        // The copy has to be saved before the edit runs; taken afterwards it would hold the new
        // state and undo would change nothing.
        container->XpushUndoBuffer (XUndoEntry::modify, model);
    }

    edit();
}
