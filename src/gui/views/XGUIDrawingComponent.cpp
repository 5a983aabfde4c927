#include "gui/views/XGUIDrawingComponent.h"

#include "panels/XDrawingComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int designModeValue = 0;
    constexpr int operatingModeValue = 1;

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
    if (getDrawingModel() != nullptr && XgetOperatingMode() == designModeValue)
        showOverlay (XControlSelectThumb::design);

    XGUIDragableComponent::XrefreshFromDataModel();
}

void XGUIDrawingComponent::XsetOperatingMode (int mode, int isEditable)
{
    if (mode == XgetOperatingMode())
        return;

    XGUIDragableComponent::XsetOperatingMode (mode, isEditable);

    if (mode == operatingModeValue)
        removeOverlay (XControlSelectThumb::design);
    else if (mode == designModeValue)
        showOverlay (XControlSelectThumb::design);
}

void XGUIDrawingComponent::XsetSelected (bool shouldBeSelected)
{
    const bool changed = shouldBeSelected != XisSelected();
    XGUIDragableComponent::XsetSelected (shouldBeSelected);

    if (! changed)
        return;

    if (shouldBeSelected)
        showOverlay (XControlSelectThumb::selection);
    else
        removeOverlay (XControlSelectThumb::selection);
}

//==============================================================================
std::unique_ptr<XControlSelectThumb>& XGUIDrawingComponent::overlayOf (int kind)
{
    return kind == XControlSelectThumb::selection ? selectionOverlay : designOverlay;
}

void XGUIDrawingComponent::showOverlay (int kind)
{
    auto& overlay = overlayOf (kind);

    if (overlay == nullptr)
        overlay = std::make_unique<XControlSelectThumb> (kind, *this);

    overlay->XsetOverlaySize (getWidth(), getHeight());

    if (overlay->getParentComponent() != this)
        addChildComponent (*overlay);

    overlay->setVisible (true);
    overlay->toFront (false);
}

void XGUIDrawingComponent::removeOverlay (int kind)
{
    if (auto& overlay = overlayOf (kind); overlay != nullptr && overlay->getParentComponent() == this)
        removeChildComponent (overlay.get());
}

void XGUIDrawingComponent::keepOverlaysInFront()
{
    for (auto* overlay : { designOverlay.get(), selectionOverlay.get() })
        if (overlay != nullptr && overlay->getParentComponent() == this)
            overlay->toFront (false);
}

XControlSelectThumb* XGUIDrawingComponent::getShownOverlay (int kind) const
{
    for (auto* overlay : { selectionOverlay.get(), designOverlay.get() })
        if (overlay != nullptr && overlay->getKind() == kind && overlay->getParentComponent() == this && overlay->isVisible())
            return overlay;

    return nullptr;
}

//==============================================================================
bool XGUIDrawingComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    auto* drawing = getDrawingModel();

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
    XGUIDragableComponent::paint (g);

    if (XgetOperatingMode() == operatingModeValue && XisSelected())
    {
        g.setColour (selectedWash);
        g.fillRect (getLocalBounds());
    }
}

void XGUIDrawingComponent::resized()
{
    for (auto* overlay : { selectionOverlay.get(), designOverlay.get() })
        if (overlay != nullptr)
            overlay->XsetOverlaySize (getWidth(), getHeight());
}
