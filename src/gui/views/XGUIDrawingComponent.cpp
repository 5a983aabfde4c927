/*
 * Adds two overlays, a popup menu and a selection wash to a dragable panel element. Mode and
 * selection changes go to the base class first and then to the overlays, and only when the state
 * really changes. Menu choices do not touch the model here; they become requests to the element's
 * listeners. Subclasses that override paint or resized call these versions to keep the wash and
 * the overlay sizes.
 */
#include "gui/views/XGUIDrawingComponent.h"

#include "panels/XDrawingComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int designModeValue = 0;
    constexpr int operatingModeValue = 1;

    // The IDs tie XbuildPopupMenu to XperformPopupAction, so both must use the same set; the
    // GUIRow values only pick the menu texts.
    enum ItemID { deleteItem = 40, copyItem = 41, moveToTopItem = 42, moveToBackItem = 43 };
    enum GUIRow { copyRow = 87, deleteRow = 89, moveToTopRow = 438, moveToBackRow = 439 };
}

const juce::Colour XGUIDrawingComponent::selectedWash = juce::Colour (0xFFFFA500).withAlpha (0.5f);

XGUIDrawingComponent::XGUIDrawingComponent (XComponent* dataModel) : XGUIDragableComponent (dataModel)
{
    minimumWidth = 10;
    minimumHeight = 10;
    maximumWidth = 2000;
    maximumHeight = 2000;
}

XGUIDrawingComponent::~XGUIDrawingComponent() = default;

XDrawingComponent* XGUIDrawingComponent::getDrawingModel() const
{
    return dynamic_cast<XDrawingComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIDrawingComponent::XrefreshFromDataModel()
{
    // A model that is not a drawing gets no design overlay from a refresh.
    if (getDrawingModel() != nullptr && XgetOperatingMode() == designModeValue)
        overlays.show (XControlSelectThumb::design);

    XGUIDragableComponent::XrefreshFromDataModel();
}

void XGUIDrawingComponent::XsetOperatingMode (int mode, int isEditable)
{
    // Must come before the base call, which is given the new mode; afterwards the old one could no
    // longer be compared.
    if (mode == XgetOperatingMode())
        return;

    XGUIDragableComponent::XsetOperatingMode (mode, isEditable);
    overlays.followOperatingMode (mode);
}

void XGUIDrawingComponent::XsetSelected (bool shouldBeSelected)
{
    // Read before the base takes the new state. The base is called even for an unchanged
    // selection, but the overlays are left alone then.
    const bool changed = shouldBeSelected != XisSelected();
    XGUIDragableComponent::XsetSelected (shouldBeSelected);

    if (changed)
        overlays.followSelection (shouldBeSelected);
}

//==============================================================================
void XGUIDrawingComponent::keepOverlaysInFront()
{
    // The selection overlay is raised last, so it ends above the design overlay when both are
    // shown.
    overlays.bringToFront (XControlSelectThumb::design);
    overlays.bringToFront (XControlSelectThumb::selection);
}

XControlSelectThumb* XGUIDrawingComponent::getShownOverlay (int kind) const
{
    return overlays.getShown (kind);
}

//==============================================================================
bool XGUIDrawingComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    auto* drawing = getDrawingModel();

    // The element's own flag and the model's flag must both allow editing; either one alone
    // suppresses the whole menu.
    if (drawing == nullptr || XgetOperatingMode() == operatingModeValue || ! isEditable() || ! drawing->XisEditable())
        return false;

    menu.addSeparator();
    menu.addItem (copyItem, XUtility::XgetGUIText (copyRow));
    menu.addItem (deleteItem, XUtility::XgetGUIText (deleteRow));
    menu.addSeparator();
    menu.addItem (moveToTopItem, XUtility::XgetGUIText (moveToTopRow));
    menu.addItem (moveToBackItem, XUtility::XgetGUIText (moveToBackRow));
    return true;
}

void XGUIDrawingComponent::XperformPopupAction (int itemID)
{
    // The requests carry no element, so the listeners decide what they apply to. Other IDs go on
    // to XGUIComponent.
    switch (itemID)
    {
        case deleteItem:     callListeners ([] (XGUIComponentListener& l) { l.XguiDeleteSelectionRequestHandler(); }); return;
        case copyItem:       callListeners ([] (XGUIComponentListener& l) { l.XguiCopySelectionRequestHandler(); }); return;
        case moveToTopItem:  callListeners ([] (XGUIComponentListener& l) { l.XguiBringToFrontRequestHandler(); }); return;
        case moveToBackItem: callListeners ([] (XGUIComponentListener& l) { l.XguiSendToBackRequestHandler(); }); return;
        default:             XGUIComponent::XperformPopupAction (itemID); return;
    }
}

//==============================================================================
void XGUIDrawingComponent::paint (juce::Graphics& g)
{
    // The wash goes over whatever the base has painted; a subclass that draws after calling this
    // paint draws over the wash.
    XGUIDragableComponent::paint (g);

    if (XgetOperatingMode() == operatingModeValue && XisSelected())
    {
        g.setColour (selectedWash);
        g.fillRect (getLocalBounds());
    }
}

void XGUIDrawingComponent::resized()
{
    // A subclass that overrides resized without calling this leaves the overlays at their old
    // size.
    overlays.fitToOwner();
}
