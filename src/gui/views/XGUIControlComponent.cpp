#include "gui/views/XGUIControlComponent.h"

#include "foundation/XLog.h"
#include "model/XSizableComponent.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    constexpr int designModeValue = 0;
    constexpr int operatingModeValue = 1;

    const juce::Colour selectionWash = juce::Colour (0xFFFFA500).withAlpha (0.5f);
    const juce::Colour markerDot { 0xFFFF0000 };
}

XGUIControlComponent::XGUIControlComponent (XComponent* dataModel) : XGUIDragableComponent (dataModel)
{
    minimumWidth = 10;
    minimumHeight = 10;
    maximumWidth = 1030;
    maximumHeight = 1000;

    if (auto* control = getControlModel())
        control->XaddComponentListener (this);
}

XGUIControlComponent::~XGUIControlComponent()
{
    XModalDialogResultListener::XremoveListener (this);

    if (auto* control = getControlModel())
        control->XremoveComponentListener (this);
}

XControlBaseComponent* XGUIControlComponent::getControlModel() const
{
    return dynamic_cast<XControlBaseComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIControlComponent::cacheFromModel()
{
    auto* control = getControlModel();

    if (control == nullptr)
        return;

    effectiveMaximum = control->XgetMaximumValue();
    effectiveMinimum = control->XgetMinimumValue();
    step = control->XgetStepValue();
    configuredValue = control->XgetValueField();
    readOnly = ! control->XisControllableAndNotConnected();
}

void XGUIControlComponent::XobjectInitialize()
{
    cacheFromModel();
    XGUIDragableComponent::XobjectInitialize();
    labelHeight = 0;
    lastShownValue = nothingShown;
}

void XGUIControlComponent::XobtainDataFromModel()
{
    cacheFromModel();
    XGUIDragableComponent::XobtainDataFromModel();
}

void XGUIControlComponent::XrefreshFromDataModel()
{
    if (auto* control = getControlModel())
    {
        if (XgetOperatingMode() == operatingModeValue && ! control->XisOperable())
            showOverlay (XControlSelectThumb::blocking);
        else if (XgetOperatingMode() == designModeValue)
            showOverlay (XControlSelectThumb::design);
    }

    XGUIDragableComponent::XrefreshFromDataModel();
}

void XGUIControlComponent::XsetOperatingMode (int mode, int isEditable)
{
    if (mode == XgetOperatingMode())
        return;

    XGUIDragableComponent::XsetOperatingMode (mode, isEditable);

    if (mode == operatingModeValue)
        removeOverlay (XControlSelectThumb::design);
    else if (mode == designModeValue)
        showOverlay (XControlSelectThumb::design);
}

void XGUIControlComponent::XsetSelected (bool shouldBeSelected)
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

void XGUIControlComponent::XsetHighlighted (bool shouldBeHighlighted)
{
    if (XgetOperatingMode() == operatingModeValue)
        XGUIDragableComponent::XsetHighlighted (shouldBeHighlighted);
}

//==============================================================================
std::unique_ptr<XControlSelectThumb>& XGUIControlComponent::overlayOf (int kind)
{
    switch (kind)
    {
        case XControlSelectThumb::blocking:  return blockingOverlay;
        case XControlSelectThumb::selection: return selectionOverlay;
        default:                             return designOverlay;
    }
}

void XGUIControlComponent::showOverlay (int kind)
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

void XGUIControlComponent::removeOverlay (int kind)
{
    if (auto& overlay = overlayOf (kind); overlay != nullptr && overlay->getParentComponent() == this)
        removeChildComponent (overlay.get());
}

XControlSelectThumb* XGUIControlComponent::getShownOverlay (int kind) const
{
    for (auto* overlay : { blockingOverlay.get(), selectionOverlay.get(), designOverlay.get() })
        if (overlay != nullptr && overlay->getKind() == kind && overlay->getParentComponent() == this && overlay->isVisible())
            return overlay;

    return nullptr;
}

void XGUIControlComponent::XrebuildControlChildren()
{
    if (blockingOverlay != nullptr && XgetOperatingMode() == operatingModeValue)
        blockingOverlay->toFront (false);

    if (designOverlay != nullptr && XgetOperatingMode() == designModeValue)
        designOverlay->toFront (false);

    if (selectionOverlay != nullptr && XisSelected())
        selectionOverlay->toFront (false);
}

//==============================================================================
void XGUIControlComponent::paint (juce::Graphics& g)
{
    XGUIDragableComponent::paint (g);

    if (XgetOperatingMode() != operatingModeValue)
        return;

    if (XisSelected())
    {
        g.setColour (selectionWash);
        g.fillRect (g.getClipBounds());
    }

    if (isMarked())
    {
        g.setColour (juce::Colours::white);
        g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
        g.setColour (markerDot);
        g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
    }
}

void XGUIControlComponent::resized()
{
    for (auto* overlay : { blockingOverlay.get(), selectionOverlay.get(), designOverlay.get() })
        if (overlay != nullptr)
            overlay->XsetOverlaySize (getWidth(), getHeight());

    if (auto* sizable = dynamic_cast<XSizableComponent*> (XgetDataModel()))
        labelHeight = (int) (sizable->getFontSize() * 1.5);
}

//==============================================================================
void XGUIControlComponent::XcontrolStatusChanged (XControlBaseComponent*, bool available)
{
    cacheFromModel();

    if (available)
        removeOverlay (XControlSelectThumb::blocking);
    else
        showOverlay (XControlSelectThumb::blocking);
}

void XGUIControlComponent::XcontrolValueChanged (XControlBaseComponent*)
{
    repaint();
}

//==============================================================================
bool XGUIControlComponent::XcopyValueToPreset (int presetIndex)
{
    if (auto* control = getControlModel())
        return control->XaddParameterToPreset (presetIndex);

    XUtility::XlogMessage (XUtility::XlogDebug, "XGUIControlComponent->XcopyValueToPreset: Invalid data model");
    return false;
}

bool XGUIControlComponent::XremovePreset (int presetIndex)
{
    if (auto* control = getControlModel())
        return control->XremoveParameterFromPreset (presetIndex);

    XUtility::XlogMessage (XUtility::XlogDebug, "XGUIControlComponent->XremovePreset: Invalid data model");
    return false;
}

void XGUIControlComponent::XresetControlValue()
{
    if (auto* control = getControlModel())
        control->XresetControlValue();
}

void XGUIControlComponent::XrebindControl()
{
    if (auto* control = getControlModel())
    {
        control->XrebindDSPProxy();
        setTooltip (control->XgetBindingDescription());
    }
}

void XGUIControlComponent::XenterOfflineControl (XCompilableComponent* module)
{
    if (auto* control = getControlModel())
    {
        control->XenterOfflineMode (module);
        setTooltip (control->XgetBindingDescription());
    }
}

void XGUIControlComponent::XenterOnlineControl (juce::uint64 deviceKey, XBaseDevice* device)
{
    if (auto* control = getControlModel())
    {
        control->XenterOnlineMode (deviceKey, device);
        setTooltip (control->XgetBindingDescription());
    }
}
