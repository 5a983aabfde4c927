#pragma once

#include <juce_core/juce_core.h>

class XComponent;
class XExpandableControlPanelContainer;

/**
    What a module's control panel is expanded to: its channel counts and
    point labels from the first repeated point on, and, for a DSP module, its
    band count, first device channel and physical channel limits. A compact
    module (DSP type 0) shows no more channels than its limits allow; a rack
    module shows them all. Message thread only.
*/
struct ModuleExpansion
{
    int inputCount = 0;
    int outputCount = 0;
    int bandCount = 0;
    juce::uint8 channelOffset = 0;
    int inputLimit = -1;
    int outputLimit = -1;
    juce::StringArray inputLabels;
    juce::StringArray outputLabels;

    /** The expansion of a module or block; one that has no points expands nothing. */
    static ModuleExpansion of (XComponent& module);

    /** Expands the panel for the objects (the first is the module). */
    bool expand (XExpandableControlPanelContainer& panel, const juce::Array<XComponent*>& objects) const;
};
