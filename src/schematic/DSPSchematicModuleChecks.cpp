/*
 * Walks a schematic's children in order, picks out those of one component class and applies one
 * check or setting to each. The child loops share one template whose callback answers true to go
 * on and false to stop, so the searches end at their first hit while the counting and marking
 * passes see every match. Nothing is kept between calls: results leave through return values,
 * reference arguments, or the mark, DSP type and active count set on the modules themselves.
 */
#include "schematic/DSPSchematicModuleChecks.h"

#include "foundation/XTextLookup.h"
#include "foundation/XValueTables.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDSPModuleDefinition.h"
#include "schematic/XDSPIOModuleComponent.h"

namespace
{
    // These are row numbers in the message table and go unchanged to XgetMessageText, so a wrong
    // number shows another text without any compile error.
    enum MessageRow
    {
        moduleTypeRow = 122,
        processorRefusedRow = 123,
        samplingRateRefusedRow = 373
    };

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    constexpr int audioInputModuleTypeID = 3;
    constexpr int rackDSPType = 1;

    // A null child or one of another class fails the cast and is skipped without a call.
    // ModuleType may be a base class, in which case modules of derived classes are visited too.
    template <typename ModuleType, typename Visit>
    void forEachChild (const DSPSchematicModuleChecks::Children& children, Visit&& visit)
    {
        for (auto* child : children)
            if (auto* module = dynamic_cast<ModuleType*> (child))
                if (! visit (*module))
                    return;
    }

    // A class outside the name table is shown as its bare number: with four names, 3 gives the
    // last name and 4 gives the text "4".
    juce::String samplingRateText (int rateClass)
    {
        const auto& names = XUtility::XgetSampleRateNames();
        return juce::isPositiveAndBelow (rateClass, (int) names.size()) ? names[(size_t) rateClass] : juce::String (rateClass);
    }

    /** '"<module>" -- DSP module type "<definition>"' */
    juce::String moduleLineStart (const XDSPModuleComponent& module)
    {
        // A module without a definition still gets its line, with empty quotes where the type name
        // would stand.
        const auto* definition = module.XgetDefinition();
        return "\"" + module.XgetName() + "\" -- " + message (moduleTypeRow)
             + "\"" + (definition != nullptr ? definition->XgetName() : juce::String()) + "\"";
    }
}

bool DSPSchematicModuleChecks::isModuleLimitReached (const Children& children, int typeID, juce::uint32 limit)
{
    juce::uint32 count = 0;

    forEachChild<XDSPModuleComponent> (children, [&] (XDSPModuleComponent& module)
    {
        if (module.XgetObjectTypeID() == typeID)
            ++count;

        return true;
    });

    // With a limit of 2, one module of the type answers false and two answer true.
    return count >= limit;
}

bool DSPSchematicModuleChecks::findConflictingModule (const Children& children, const juce::Array<int>& definitionIDs,
                                                      juce::String& name)
{
    bool free = true;

    forEachChild<XDSPModuleComponent> (children, [&] (XDSPModuleComponent& module)
    {
        const auto* definition = module.XgetDefinition();

        // True here only means "keep looking"; the function's own answer travels in `free`.
        if (definition == nullptr || ! definitionIDs.contains (definition->XgetID()))
            return true;

        name = definition->XgetName();
        free = false;
        return false;
    });

    return free;
}

bool DSPSchematicModuleChecks::validateModuleDefinitions (const Children& children, const juce::String& processorName,
                                                          int samplingRateClass, juce::String& messageText)
{
    bool allSupported = true;

    forEachChild<XDSPModuleComponent> (children, [&] (XDSPModuleComponent& module)
    {
        // The mark is set before the tests so that a module refused in an earlier run recovers
        // once the processor or rate suits it.
        module.setValid (true);
        const auto* definition = dynamic_cast<const XDSPModuleDefinition*> (module.XgetDefinition());

        // A module with no DSP module definition counts as refused by the processor. The rate is
        // tested only after the processor passed, so a module adds at most one line.
        if (definition == nullptr || ! definition->xisProcessorAllowed (processorName))
        {
            module.setValid (false);
            messageText << moduleLineStart (module) << message (processorRefusedRow) << "\n";
            allSupported = false;
        }
        else if (! definition->xisSamplingRateAllowed (samplingRateClass))
        {
            module.setValid (false);
            messageText << moduleLineStart (module) << message (samplingRateRefusedRow)
                        << samplingRateText (samplingRateClass) << "\n";
            allSupported = false;
        }

        return true;
    });

    return allSupported;
}

void DSPSchematicModuleChecks::setModulesDSPType (const Children& children, int dspType)
{
    forEachChild<XDSPModuleComponent> (children, [dspType] (XDSPModuleComponent& module)
    {
        module.XsetDSPType (dspType);
        return true;
    });
}

void DSPSchematicModuleChecks::setActivePhysicalIOCounts (const Children& children, int ioKind,
                                                          int inputCount, int outputCount)
{
    forEachChild<XDSPIOModuleComponent> (children, [&] (XDSPIOModuleComponent& module)
    {
        const auto* definition = dynamic_cast<const XDSPModuleDefinition*> (module.XgetDefinition());

        // Modules of another IO kind keep their count. With 8 inputs and 4 outputs, a signal
        // source of this kind is given 8 and any other module 4.
        if (module.getPhysicalPointType() == ioKind && definition != nullptr)
            module.setActivePhysicalCount (definition->XisSignalSource() ? inputCount : outputCount);

        return true;
    });
}

// The pointer refers to the child in the caller's list and passes no ownership.
XDSPIOModuleComponent* DSPSchematicModuleChecks::findAudioInputModule (const Children& children)
{
    XDSPIOModuleComponent* found = nullptr;

    forEachChild<XDSPIOModuleComponent> (children, [&found] (XDSPIOModuleComponent& module)
    {
        if (module.XgetObjectTypeID() != audioInputModuleTypeID)
            return true;

        found = &module;
        return false;
    });

    return found;
}

void DSPSchematicModuleChecks::updateDeviceCardSlots (XBaseObject* schematicParent, int dspType, int samplingRateClass)
{
    if (dspType != rackDSPType)
        return;

    // A null parent, or one of another class, fails the cast and nothing happens.
    if (auto* device = dynamic_cast<XCardConnectivityComponent*> (schematicParent))
        device->XupdateCardSlots (samplingRateClass);
}
