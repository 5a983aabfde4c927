/*
 * Searches the device components by following each one to its model, its mapped device and that
 * device's Dante name, and passes every resize on to the derived editor's layout.
 */
#include "gui/editors/XDanteDevicePositionEditor.h"

#include "containers/DiscoveredDevice.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/views/XDanteConnectionDetailDeviceGUIComponent.h"

XDanteDevicePositionEditor::XDanteDevicePositionEditor (XBaseContainer* containerToEdit)
    : XBaseEditor (containerToEdit)
{
    clearBackgroundColour();
}

XDanteConnectionDetailDeviceGUIComponent* XDanteDevicePositionEditor::XfindDeviceByDanteName (const juce::String& danteName)
{
    for (auto* child : getCanvasChildren())
    {
        auto* component = dynamic_cast<XDanteConnectionDetailDeviceGUIComponent*> (child);
        auto* model = component != nullptr ? dynamic_cast<XDanteConnectionDetailDevice*> (component->XgetDataModel()) : nullptr;

        if (model == nullptr)
            continue;

        const auto* physical = model->getMappedPhysicalDevice();

        // The comparison is case-sensitive. An empty name matches an unmapped model, so callers
        // should rule it out first, as XDanteOverviewEditor does.
        if ((physical != nullptr ? physical->XgetDanteDeviceName() : juce::String()) == danteName)
            return component;
    }

    return nullptr;
}

// A layout that changes the editor's own size comes back through here and needs a check to stop.
void XDanteDevicePositionEditor::resized()
{
    XlayoutDevices();
}
