/*
 * Gives hardware panel widgets their shared binding behaviour: painting, the clear item, checks on
 * drops and the binding of a CPU action. The bound state comes from the control itself through
 * XhasParameterID, so nothing is kept here. A drop of controls is judged by acceptsControls with a
 * rule from the caller, for which the last two functions supply the tests; a CPU action is
 * recognised by findCPUAction and bound by bindCPUAction.
 */
#include "gui/views/HardwareControlBinding.h"

#include "containers/XProjectPreset.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int clearControlRow = 283;
    constexpr int rackDSPType = 1;
    constexpr int compactDSPType = 0;
}

const juce::Colour HardwareControlBinding::boundColour = juce::Colour (0xFF008000).withAlpha (0.5f);
const juce::Colour HardwareControlBinding::unboundColour = juce::Colour (0xFFFFC0CB).withAlpha (0.3f);

void HardwareControlBinding::paintBindingState (juce::Graphics& g, const XControlBaseComponent& control)
{
    g.setColour (control.XhasParameterID() ? boundColour : unboundColour);
    g.fillRect (g.getClipBounds());
}

void HardwareControlBinding::addClearItem (juce::PopupMenu& menu, const XControlBaseComponent& control)
{
    menu.addSeparator();
    menu.addItem (clearControlItem, XUtility::XgetGUIText (clearControlRow), control.XhasParameterID());
    menu.addSeparator();
}

bool HardwareControlBinding::acceptsControls (const juce::var& dragDescription, const XControlBaseComponent& target,
                                              const ModelRule& rule)
{
    juce::Array<XGUIControlComponent*> dragged;

    if (! XGUIControlComponent::findDraggedControls (dragDescription, dragged) || dragged.isEmpty())
        return false;

    // A bound target starts the chain of comparisons. With an unbound target the first dragged
    // model has only the rule to pass and becomes the reference for the second, the second for the
    // third, so one differing model rejects the whole drag.
    const XControlBaseComponent* previous = target.XhasParameterID() ? &target : nullptr;

    for (auto* widget : dragged)
    {
        auto& model = *dynamic_cast<XControlBaseComponent*> (widget->XgetDataModel());

        if (! rule (model) || (previous != nullptr && ! model.XhasSameParameterID (*previous)))
            return false;

        previous = &model;
    }

    return true;
}

XProjectPreset* HardwareControlBinding::findCPUAction (const juce::var& dragDescription)
{
    auto* data = XDragAndDropData::fromDescription (dragDescription);

    // The kind must be checked before the cast below, which has no type check of its own.
    if (data == nullptr || data->XgetKind() != cpuActionDragKind)
        return nullptr;

    return static_cast<XProjectPreset*> (data->XgetObject());
}

bool HardwareControlBinding::bindCPUAction (XControlBaseComponent& control)
{
    // An existing binding is not replaced; the control has to be cleared first.
    if (control.XhasParameterID())
        return false;

    auto action = std::make_unique<XDSPTavrinParameterID>();
    action->XsetDeviceID (0);
    action->XsetComponentID (1);
    action->XsetModuleName ("CPU____0");
    action->XsetModType (7);
    action->XsetChannelID (255);
    action->XsetAuxID (0);
    action->XsetParamID (0);

    // The cache update takes a reference to a base-class pointer, so ownership moves into one
    // here. Whatever the call leaves in it is deleted on return.
    std::unique_ptr<XDSPParameterID> held (action.release());
    return control.XupdateDSPParameterCache (held);
}

bool HardwareControlBinding::isRackParameterOfDevice (XControlBaseComponent& dragged, juce::uint16 deviceComponentID,
                                                      int kind, int otherKind)
{
    auto* first = dragged.XgetFirstParameterID();

    // The null test has to stay first, as the device comparison reads through the pointer.
    return first != nullptr && dragged.XgetParameterUpdateMode() == rackDSPType
        && first->XgetDevicePermID() == deviceComponentID
        && (dragged.XisDefinitionParameterKind (kind) || dragged.XisDefinitionParameterKind (otherKind));
}

bool HardwareControlBinding::isCompactParameterOfKind (XControlBaseComponent& dragged, int kind, int otherKind)
{
    return dragged.XgetParameterUpdateMode() == compactDSPType
        && (dragged.XisDefinitionParameterKind (kind) || dragged.XisDefinitionParameterKind (otherKind));
}
