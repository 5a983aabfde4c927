/*
 * Gathers what a module's control panel needs to show its repeated channels and hands it to the
 * panel container. The of function starts from an expansion of zero counts and fills it in two
 * stages: counts and labels when the module has connection points, then limits, bands and first
 * channel when it is also a DSP module. The expand method only passes these values on, so
 * everything is decided beforehand.
 */
#include "gui/editors/ModuleExpansion.h"

#include "containers/XExpandableControlPanelContainer.h"
#include "model/XConnectivityComponent.h"
#include "schematic/XDSPModuleComponent.h"

namespace
{
    juce::StringArray textsOf (const juce::Array<const juce::String*>& labels)
    {
        juce::StringArray texts;

        for (auto* label : labels)
            texts.add (label != nullptr ? *label : juce::String());

        return texts;
    }
}

ModuleExpansion ModuleExpansion::of (XComponent& module)
{
    ModuleExpansion expansion;
    auto* connectable = dynamic_cast<XConnectivityComponent*> (&module);

    if (connectable == nullptr)
        return expansion;

    juce::Array<const juce::String*> inputs, outputs;
    connectable->XgetInputLabels (connectable->getInputOffset(), inputs);
    connectable->XgetOutputLabels (connectable->getOutputOffset(), outputs);
    expansion.inputLabels = textsOf (inputs);
    expansion.outputLabels = textsOf (outputs);
    // The labels above start at the same offset, so counts and labels cover the same points: 12
    // inputs with an offset of 4 give 8.
    expansion.inputCount = connectable->getInputCount() - connectable->getInputOffset();
    expansion.outputCount = connectable->getOutputCount() - connectable->getOutputOffset();

    if (auto* dsp = dynamic_cast<XDSPModuleComponent*> (&module))
    {
        expansion.inputLimit = dsp->XgetActivePhysicalInputCount();
        expansion.outputLimit = dsp->XgetActivePhysicalOutputCount();
        expansion.channelOffset = (juce::uint8) dsp->XgetFirstPointNumber();
        expansion.bandCount = dsp->getFrequencyCount();

        // A limit below 1 leaves the count alone. The input count takes its limit whether lower or
        // higher, the output count only a lower one: 8 outputs with a limit of 4 become 4, with a
        // limit of 12 they stay 8.
        if (dsp->XgetDSPType() == 0)
        {
            if (expansion.inputLimit >= 1)
                expansion.inputCount = expansion.inputLimit;

            if (expansion.outputLimit >= 1 && expansion.outputLimit < expansion.outputCount)
                expansion.outputCount = expansion.outputLimit;
        }
    }

    return expansion;
}

bool ModuleExpansion::expand (XExpandableControlPanelContainer& panel, const juce::Array<XComponent*>& objects) const
{
    return panel.XexpandMultiChannelControlElements (inputCount, outputCount, bandCount, channelOffset, &inputLabels,
                                                     &outputLabels, inputLimit, outputLimit, objects);
}
