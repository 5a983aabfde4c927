#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class XControlBaseComponent;
class XGUIControlComponent;
class XGUISizableComponent;

/**
    What a control-panel editor and a control display do to all the panel
    controls they show: the canvas components that are control widgets with a
    control model, in canvas order. Stateless; message thread only.
*/
namespace PanelControls
{
    using Visitor = std::function<void (XGUIControlComponent& widget, XControlBaseComponent& control)>;

    void forEach (const juce::OwnedArray<XGUISizableComponent>& canvasChildren, const Visitor& visit);

    /** Mode 1: each control binds its proxies again and its widget shows the
        control's value. Mode 0: each control drops its proxies and shows an
        empty value. */
    void applyOnlineMode (const juce::OwnedArray<XGUISizableComponent>& canvasChildren, int mode);

    /** Every control whose widget operates live subscribes to its values
        while active, and unsubscribes otherwise. */
    void applyDSPSubscription (const juce::OwnedArray<XGUISizableComponent>& canvasChildren, bool active);
}
