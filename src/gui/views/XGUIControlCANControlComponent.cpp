/*
 * Paints the binding state of a CAN panel control over the ordinary hardware widget and decides
 * which dragged controls it may receive. The dial and the button share one drop test, which passes
 * HardwareControlBinding a filter on the device and kind of a rack parameter; they differ only in
 * the first kind they name.
 */
#include "gui/views/XGUIControlCANControlComponent.h"

#include "gui/views/HardwareControlBinding.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    bool acceptsRackParameters (XControlBaseComponent* target, const juce::var& dragDescription, int kind, int otherKind)
    {
        if (target == nullptr)
            return false;

        // Read once and captured by value, so each dragged control is compared with the target's
        // own device.
        const auto device = target->XgetDeviceComponentID();
        return HardwareControlBinding::acceptsControls (dragDescription, *target, [=] (XControlBaseComponent& dragged)
        {
            return HardwareControlBinding::isRackParameterOfDevice (dragged, device, kind, otherKind);
        });
    }
}

void XGUIControlCANControlComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIHardwareControlComponent::paint (g);

    // Drawn last, because the base picture would otherwise cover it.
    if (auto* control = getControlModel())
        HardwareControlBinding::paintBindingState (g, *control);
}

//==============================================================================
bool XGUIControlCANDialComponent::XisInterestedInControlDrop (const juce::var& dragDescription)
{
    return acceptsRackParameters (getControlModel(), dragDescription, 1, 3);
}

bool XGUIControlCANButtonComponent::XisInterestedInControlDrop (const juce::var& dragDescription)
{
    return acceptsRackParameters (getControlModel(), dragDescription, 2, 3);
}
