/*
 * Checks whether each child module may run on the given device's processor and, for one DSP
 * family, at the current sampling rate. Each refused module is marked invalid and adds one line to
 * the caller's message text, and the walk goes on so that the user sees all refusals at once.
 */
#include "compile/XSchematicContainer.h"

#include "containers/XBaseDevice.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "foundation/XValueTables.h"
#include "model/XDSPModuleDefinition.h"

namespace
{
    enum MessageRow
    {
        internalErrorRow = 71,
        moduleTypeRow = 122,
        processorRefusedRow = 123,
        samplingRateRefusedRow = 373
    };

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    constexpr int rackFamily = 1;

    /** The rate's name; a code the device never offers is written in decimal. */
    juce::String samplingRateText (int code)
    {
        const auto& names = XUtility::XgetSampleRateNames();
        // The range check keeps an unknown code from indexing past the table.
        return juce::isPositiveAndBelow (code, (int) names.size()) ? names[(size_t) code] : juce::String (code);
    }

    /** '"<module name>" -- DSP module type "<definition description>"' */
    juce::String lineStart (const XDSPModuleComponent& module, const XDSPModuleDefinition* definition)
    {
        return "\"" + module.XgetName() + "\" -- " + message (moduleTypeRow) + "\""
               + (definition != nullptr ? definition->XgetDescription() : juce::String()) + "\"";
    }
}

bool XSchematicContainer::XvalidateDSPModules (XBaseDevice* device, DiscoveredDevice*, juce::String& messageText)
{
    // The caller must hold the message manager lock, as the walk reads the component's children.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSchematicContainer::XvalidateDSPModules: Null device passed in. Abort!");
        messageText << message (internalErrorRow) << "SCH0007\n";
        return false;
    }

    const auto processorName = device->XgetProcessorName();
    bool allPassed = true;

    for (auto* child : getChildren())
    {
        auto* module = dynamic_cast<XDSPModuleComponent*> (child);

        if (module == nullptr)
            continue;

        // Clears the mark of an earlier run first, so a module that passes now does not stay
        // invalid.
        module->setValid (true);
        // Null both when there is no definition and when it is of another type.
        const auto* moduleDefinition = dynamic_cast<const XDSPModuleDefinition*> (module->XgetDefinition());

        // A module without a definition cannot run anywhere.
        if (moduleDefinition == nullptr || ! moduleDefinition->xisProcessorAllowed (processorName))
        {
            // Skips the rate check below, so a module gets at most one line.
            module->setValid (false);
            messageText << lineStart (*module, moduleDefinition) << message (processorRefusedRow) << "\n";
            allPassed = false;
            continue;
        }

        // The sampling rate matters for the rack family alone; on other types the processor check
        // decides.
        if (dspType != rackFamily || moduleDefinition->xisSamplingRateAllowed (samplingRate))
            continue;

        module->setValid (false);
        messageText << lineStart (*module, moduleDefinition) << message (samplingRateRefusedRow)
                    << samplingRateText (samplingRate) << "\n";
        allPassed = false;
    }

    return allPassed;
}
