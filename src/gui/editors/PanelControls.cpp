/*
 * Applies mode and subscription changes to the controls on a canvas. Both operations go through
 * forEach, which picks out the widget and model pairs, so they act on the same set of controls.
 */
#include "gui/editors/PanelControls.h"

#include "gui/canvas/XGUISizableComponent.h"
#include "gui/views/XGUIControlComponent.h"
#include "panels/XControlBaseComponent.h"

void PanelControls::forEach (const juce::OwnedArray<XGUISizableComponent>& canvasChildren, const Visitor& visit)
{
    // Canvas children of another kind, and widgets whose model is null or no panel control, are
    // skipped, so visitors get valid references.
    for (auto* child : canvasChildren)
        if (auto* widget = dynamic_cast<XGUIControlComponent*> (child))
            if (auto* control = dynamic_cast<XControlBaseComponent*> (widget->XgetDataModel()))
                visit (*widget, *control);
}

void PanelControls::applyOnlineMode (const juce::OwnedArray<XGUISizableComponent>& canvasChildren, int mode)
{
    forEach (canvasChildren, [mode] (XGUIControlComponent& widget, XControlBaseComponent& control)
    {
        if (mode == 1)
        {
            // The proxies are bound before the widget is told to refresh, so the refresh runs with
            // the new binding in place. Modes other than 0 and 1 change nothing.
            control.XrebindDSPProxy();
            widget.XcontrolValueChanged (&control);
        }
        else if (mode == 0)
        {
            control.XresetControlValue();
        }
    });
}

void PanelControls::applyDSPSubscription (const juce::OwnedArray<XGUISizableComponent>& canvasChildren, bool active)
{
    forEach (canvasChildren, [active] (XGUIControlComponent& widget, XControlBaseComponent& control)
    {
        if (widget.XgetOperatingMode() == 1)
            control.XsetDSPSubscription (active);
    });
}
