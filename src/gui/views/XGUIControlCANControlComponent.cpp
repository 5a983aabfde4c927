#include "gui/views/XGUIControlCANControlComponent.h"

#include "gui/views/HardwareControlBinding.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    constexpr int operatingModeValue = 1;

    bool acceptsRackParameters (XControlBaseComponent* target, const juce::var& dragDescription, int kind, int otherKind)
    {
        if (target == nullptr)
            return false;

        const auto device = target->XgetDeviceComponentID();
        return HardwareControlBinding::acceptsControls (dragDescription, *target, [=] (XControlBaseComponent& dragged)
        {
            return HardwareControlBinding::isRackParameterOfDevice (dragged, device, kind, otherKind);
        });
    }
}

bool XGUIControlCANControlComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (auto* control = getControlModel(); control != nullptr && XgetOperatingMode() != operatingModeValue)
        HardwareControlBinding::addClearItem (menu, *control);

    return XGUIControlComponent::XbuildPopupMenu (menu) || menu.getNumItems() > 0;
}

void XGUIControlCANControlComponent::XperformPopupAction (int itemID)
{
    auto* control = getControlModel();

    if (itemID != HardwareControlBinding::clearControlItem || control == nullptr)
    {
        XGUIControlComponent::XperformPopupAction (itemID);
        return;
    }

    if (control->XremoveAllParameterIDs())
        repaint();
}

void XGUIControlCANControlComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);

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
