/*
 * Paints the placeholder of a mini-panel control and decides which dragged items its dial and
 * button variants take. Both variants pass their accepted parameter kinds to one shared helper.
 * The button also takes a CPU action, and it tests for one first both when asked about a drag and
 * when the drop arrives, so the two methods must keep the same order. The drop does not ask again
 * whether the button is unbound; it relies on the earlier interest check.
 */
#include "gui/views/XGUIControlMiniControlComponent.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XProjectPreset.h"
#include "gui/views/FirstDroppedControl.h"
#include "gui/views/HardwareControlBinding.h"
#include "panels/XControlMiniControlComponent.h"

namespace
{
    bool acceptsCompactParameters (XControlBaseComponent* target, const juce::var& dragDescription, int kind, int otherKind)
    {
        // The null test must come first, since the target is dereferenced in the next operand.
        return target != nullptr
            && HardwareControlBinding::acceptsControls (dragDescription, *target, [=] (XControlBaseComponent& dragged)
               {
                   return HardwareControlBinding::isCompactParameterOfKind (dragged, kind, otherKind);
               });
    }
}

const juce::Colour XGUIControlMiniControlComponent::labelColour { 0xFFD3D3D3 };

XControlMiniControlComponent* XGUIControlMiniControlComponent::getMiniControl() const
{
    return dynamic_cast<XControlMiniControlComponent*> (XgetDataModel());
}

void XGUIControlMiniControlComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIHardwareControlComponent::paint (g);

    auto* mini = getMiniControl();

    if (mini == nullptr)
        return;

    // The binding state goes over the base drawing and under the label, so the label stays
    // readable.
    HardwareControlBinding::paintBindingState (g, *mini);
    g.setColour (labelColour);
    g.setFont (12.0f);
    TextFitting::draw (g, mini->getLabel(), getLocalBounds(), juce::Justification::centred);
}

//==============================================================================
bool XGUIControlMiniDialComponent::XisInterestedInControlDrop (const juce::var& dragDescription)
{
    return acceptsCompactParameters (getControlModel(), dragDescription, 1, 3);
}

//==============================================================================
bool XGUIControlMiniButtonComponent::XisInterestedInControlDrop (const juce::var& dragDescription)
{
    auto* control = getControlModel();

    // For a CPU action the answer depends only on the button being unbound; the parameter kinds
    // are not consulted.
    if (HardwareControlBinding::findCPUAction (dragDescription) != nullptr)
        return control != nullptr && ! control->XhasParameterID();

    return acceptsCompactParameters (control, dragDescription, 2, 3);
}

bool XGUIControlMiniButtonComponent::XcontrolItemDropped (const juce::var& dragDescription)
{
    auto* button = dynamic_cast<XControlMiniButtonComponent*> (XgetDataModel());

    if (button == nullptr)
        return XGUIControlMiniControlComponent::XcontrolItemDropped (dragDescription);

    if (auto* preset = HardwareControlBinding::findCPUAction (dragDescription))
    {
        applyUndoableModelEdit ([button, preset]
        {
            // The binding comes first, so a refused one leaves force-send, value and action as
            // they were.
            if (! HardwareControlBinding::bindCPUAction (*button))
                return;

            button->setForceSend (true);
            button->XsetValueField (preset->XgetPresetID());
            button->setAction (true);
        });

        repaint();
        return true;
    }

    // This must run before the base handles the drop, because the test needs the state before any
    // new binding. A button that is already bound keeps its action and value.
    if (! button->XhasParameterID())
    {
        const auto first = FirstDroppedControl::of (dragDescription);

        if (first.isButton)
        {
            // A toggling source gives action off and value -1; a non-toggling one with value 5
            // gives action on and value 5. A source that is not a button changes neither.
            button->setAction (! first.toggles);
            button->XsetValueField (first.toggles ? -1 : first.value);
        }
    }

    return XGUIControlMiniControlComponent::XcontrolItemDropped (dragDescription);
}
