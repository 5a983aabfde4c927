/*
 * Gives panel control widgets their common link to a control model: cached limits and read-only
 * state, overlays, and the calls for presets and binding. The widget listens to the model from
 * construction to destruction; status changes refresh the cache and the blocking overlay, value
 * changes only repaint. Overlays are children lying over the widget, chosen by operating mode,
 * operability and selection, so code that adds children must call XrebuildControlChildren
 * afterwards. Calls that need a control model do nothing, or return false, when the data model is
 * of another class.
 */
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
    takeSmallestSizeFromModel();
    maximumWidth = 1030;
    maximumHeight = 1000;

    if (auto* control = getControlModel())
        control->XaddComponentListener (this);

    // With true the watch also hears presses on children at any depth, which do not reach the
    // widget's own mouse handlers.
    addMouseListener (&childPressWatch, true);
}

XGUIControlComponent::~XGUIControlComponent()
{
    removeMouseListener (&childPressWatch);
    XModalDialogResultListener::XremoveListener (this);

    // The model may outlive the widget, and would otherwise go on calling a destroyed listener.
    if (auto* control = getControlModel())
        control->XremoveComponentListener (this);
}

XControlBaseComponent* XGUIControlComponent::getControlModel() const
{
    return dynamic_cast<XControlBaseComponent*> (XgetDataModel());
}

// The widget's own presses announce themselves. A press on an overlay operates nothing: the
// blocking veil stops it, and the selection wash takes it only with Ctrl held.
void XGUIControlComponent::ChildPressWatch::mouseDown (const juce::MouseEvent& event)
{
    // The watch hears the widget's own presses as well; they are left out here because they
    // announce themselves, and would be announced twice.
    if (event.eventComponent != &owner && dynamic_cast<XControlSelectThumb*> (event.eventComponent) == nullptr
        && owner.operatesWith (event))
        owner.announceOperating();
}

//==============================================================================
void XGUIControlComponent::takeSmallestSizeFromModel()
{
    // A model that is not sizable leaves the minimum size unchanged.
    if (auto* sizable = getSizableModel())
    {
        const auto smallest = sizable->getSmallestSize();
        minimumWidth = smallest.x;
        minimumHeight = smallest.y;
    }
}

void XGUIControlComponent::cacheFromModel()
{
    // Done before the check for a control, since a sizable model need not be one. Without a
    // control the limits, step, value and read-only state keep what they held.
    takeSmallestSizeFromModel();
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
    // The cache is filled before the base runs, so that code called from there sees the model's
    // current limits and read-only state. XobtainDataFromModel keeps the same order.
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
        // At most one overlay is shown here: the blocking one for a control that cannot be
        // operated, or the design one in design mode. An operable control in operating mode gets
        // neither.
        if (XgetOperatingMode() == operatingModeValue && ! control->XisOperable())
            overlays.show (XControlSelectThumb::blocking);
        else if (XgetOperatingMode() == designModeValue)
            overlays.show (XControlSelectThumb::design);
    }

    XGUIDragableComponent::XrefreshFromDataModel();
}

void XGUIControlComponent::XsetOperatingMode (int mode, int isEditable)
{
    // Setting the current mode again changes nothing, so the overlays are not switched a second
    // time.
    if (mode == XgetOperatingMode())
        return;

    XGUIDragableComponent::XsetOperatingMode (mode, isEditable);
    overlays.followOperatingMode (mode);
}

void XGUIControlComponent::XsetSelected (bool shouldBeSelected)
{
    // Compared before the base call, since afterwards XisSelected may already give the new state
    // and the change would be missed.
    const bool changed = shouldBeSelected != XisSelected();
    XGUIDragableComponent::XsetSelected (shouldBeSelected);

    if (changed)
        overlays.followSelection (shouldBeSelected);
}

void XGUIControlComponent::XsetHighlighted (bool shouldBeHighlighted)
{
    // Outside operating mode the request is dropped, including one to remove a highlight.
    if (XgetOperatingMode() == operatingModeValue)
        XGUIDragableComponent::XsetHighlighted (shouldBeHighlighted);
}

//==============================================================================
XControlSelectThumb* XGUIControlComponent::getShownOverlay (int kind) const
{
    return overlays.getShown (kind);
}

// Restores the stacking after children were added. Selection comes last, so its overlay ends up
// above the blocking or design one.
void XGUIControlComponent::XrebuildControlChildren()
{
    if (XgetOperatingMode() == operatingModeValue)
        overlays.bringToFront (XControlSelectThumb::blocking);

    if (XgetOperatingMode() == designModeValue)
        overlays.bringToFront (XControlSelectThumb::design);

    if (XisSelected())
        overlays.bringToFront (XControlSelectThumb::selection);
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
        // Fills just the region being repainted. The colour is half transparent, so the control
        // stays visible beneath it.
        g.fillRect (g.getClipBounds());
    }

    if (isMarked())
    {
        g.setColour (juce::Colours::white);
        // Ring and dot share the centre 6, 6: the ring spans 2 to 10, the dot 3 to 9.
        g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
        g.setColour (markerDot);
        g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
    }
}

void XGUIControlComponent::resized()
{
    overlays.fitToOwner();

    if (auto* sizable = dynamic_cast<XSizableComponent*> (XgetDataModel()))
        labelHeight = (int) (sizable->getFontSize() * 1.5);
}

//==============================================================================
void XGUIControlComponent::XcontrolStatusChanged (XControlBaseComponent*, bool available)
{
    // Operability can alter the read-only state, so the cache is renewed before the overlay
    // changes.
    cacheFromModel();

    if (available)
        overlays.remove (XControlSelectThumb::blocking);
    else
        overlays.show (XControlSelectThumb::blocking);
}

void XGUIControlComponent::XcontrolValueChanged (XControlBaseComponent*)
{
    // The cached limits are not read again here; a subclass that shows the value overrides this
    // and fetches it.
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
        // Set after the rebinding, so that the tooltip describes the new binding. The offline and
        // online calls below follow the same order.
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
