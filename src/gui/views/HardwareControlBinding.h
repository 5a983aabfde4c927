#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class XControlBaseComponent;
class XProjectPreset;

/**
    What the widgets of CAN, mini and wall panels share: the look of a bound
    or unbound control, the "Clear Control" popup item, the rules on which
    they take dropped control widgets, and the binding of a CPU action (a
    project preset dragged from the component library) to a control.

    Stateless; message thread only.
*/
struct HardwareControlBinding
{
    static constexpr int clearControlItem = 90;
    static constexpr int cpuActionDragKind = 13;

    static const juce::Colour boundColour;
    static const juce::Colour unboundColour;

    /** Fills the clip: translucent green while bound, translucent pink otherwise. */
    static void paintBindingState (juce::Graphics& g, const XControlBaseComponent& control);

    /** A separator, "Clear Control" (enabled while bound) and a separator. */
    static void addClearItem (juce::PopupMenu& menu, const XControlBaseComponent& control);

    /** Whether the models of a kind-7 drag may bind: each passes the rule
        and has the first parameter of the one before it, and of the target
        when the target is bound. */
    using ModelRule = std::function<bool (XControlBaseComponent& dragged)>;
    static bool acceptsControls (const juce::var& dragDescription, const XControlBaseComponent& target, const ModelRule& rule);

    /** The preset a CPU-action drag carries, or null for another drag. */
    static XProjectPreset* findCPUAction (const juce::var& dragDescription);

    /** Binds the CPU's action parameter to an unbound control (module
        "CPU____0", component 1, module type 7, channel 255); false, nothing
        bound, when the control has a parameter or refuses it. */
    static bool bindCPUAction (XControlBaseComponent& control);

    /** The rule of CAN controls: a rack parameter (DSP type 1) of the
        target's own device whose definition is of one of the two kinds. */
    static bool isRackParameterOfDevice (XControlBaseComponent& dragged, juce::uint16 deviceComponentID, int kind, int otherKind);

    /** The rule of mini controls: a compact parameter (DSP type 0) whose
        definition is of one of the two kinds. */
    static bool isCompactParameterOfKind (XControlBaseComponent& dragged, int kind, int otherKind);
};
