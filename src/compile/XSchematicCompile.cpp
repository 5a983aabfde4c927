/*
 * Compiles a schematic into a netlist, preset data and third-party control data for the rack or
 * compact processor family. XcompileSchematic installs buffer allocators that live for one call,
 * has the pre-compile fill the module list, then lets the modules write into objects the caller
 * supplies. The steps share the buffer remaps, the next buffer numbers and one resultCode and
 * errorText pair; the first step to return false ends the compile. Netlist records follow the
 * compile order, while parameters, presets and control data take the system modules first and the
 * rest by ascending identifier. A refused compile can leave those objects partly filled.
 */
#include "compile/XSchematicContainer.h"

#include "containers/XBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinNetlist.h"
#include "model/XDSPTavrinPreset.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XModulePreset.h"

namespace
{
    // The figures are row numbers in the text table that message() reads, so they are tied to the
    // layout of that table: a changed figure shows the user a different text.
    enum MessageRow
    {
        designTooLargeRow = 64,
        parameterCountRow = 65,
        meterCountRow = 66,
        internalErrorRow = 71,
        presetDataRow = 94,
        thirdPartyDataRow = 157,
        reachedMaximumRow = 164,
        ioPinCountRow = 399
    };

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    constexpr int errorLevel = 2;
    // These codes are compared with dspType, which is loaded from and saved to the schematic's
    // XML, so changing them changes the meaning of existing files.
    constexpr int compactFamily = 0, rackFamily = 1;
    constexpr juce::uint16 rackBufferBase = 4096;
    constexpr int maxIOPinsPerCore = 1536;
    constexpr int compactPresetSlots = 70;

    // The action-trigger channel parameters of the CPU module: module type 7, aux 0, the
    // enable flag (parameter 7) and the value it triggers with (parameter 8).
    constexpr juce::uint8 actionTriggerModType = 7, actionTriggerEnable = 7, actionTriggerValue = 8;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** The limits netlist generation enforces for a processor family. */
    struct NetlistLimits
    {
        // The first record position that is refused: with 4092 a module may answer 4091, and an
        // answer of 4092 counts as an overflow.
        juce::uint16 recordEnd;
        // The highest parameter count that is not reported as too large; the meter limit below
        // works the same way.
        juce::uint32 parameters;
        juce::uint32 meters;
        // Subtracted from absolute buffer numbers to get the header figures, so it has to equal
        // the base the family's allocators were built with.
        juce::uint16 bufferBase;
    };

    NetlistLimits limitsOf (int family) noexcept
    {
        if (family == compactFamily)
            return { 4092, 4094, 1024, 0 };

        if (family == rackFamily)
            return { 8188, 16384, 2048, rackBufferBase };

        // XcompileSchematic turns away every family but the two above before it generates a
        // netlist, so its own path does not reach this row.
        return { 4092, 4094, 2048, 0 };
    }

    // Appends to errorText instead of replacing it, so texts from earlier steps stay in front. The
    // result is false in every case, which lets a caller log, report and leave with a single
    // return statement.
    bool fail (int& resultCode, juce::String& errorText, const juce::String& appended)
    {
        errorText << appended;
        resultCode = errorLevel;
        return false;
    }

    juce::String internalError (const char* code)
    {
        return message (internalErrorRow) + code + "\n";
    }

    /** Empties the process-wide allocator pair when the compile leaves, whichever way. */
    struct CurrentAllocatorPairReset
    {
        CurrentAllocatorPairReset() = default;
        // The allocators are locals of XcompileSchematic, so the process-wide pair must not keep
        // referring to them after the call. A destructor covers the many early returns without a
        // clean-up line at each.
        ~CurrentAllocatorPairReset()    { XDSPModuleComponent::XclearIOBufferAllocators(); }

        JUCE_DECLARE_NON_COPYABLE (CurrentAllocatorPairReset)
    };

    /** The modules in ascending order of component identifier; equal identifiers keep their order. */
    juce::Array<XDSPCompilableComponent*> sortByComponentID (const juce::Array<XDSPCompilableComponent*>& modules)
    {
        // An insertion sort. The strict comparison stops behind an equal identifier, which keeps
        // the order of equals. Identifiers 7, 3, 5 give [7], then [3, 7], and 5 steps back past 7
        // but not past 3, giving [3, 5, 7]. The list must not hold null, as each module is asked
        // for its identifier.
        juce::Array<XDSPCompilableComponent*> sorted;

        for (auto* module : modules)
        {
            int index = sorted.size();

            while (index > 0 && sorted.getUnchecked (index - 1)->XgetComponentID() > module->XgetComponentID())
                --index;

            sorted.insert (index, module);
        }

        return sorted;
    }
}

//==============================================================================
juce::Array<XDSPCompilableComponent*> XSchematicContainer::getSystemModulesInCompileOrder() const
{
    // The fixed order decides which system module takes parameter numbers first, because the
    // counters run on from one module to the next. Empty slots are left out, so callers need no
    // null test.
    juce::Array<XDSPCompilableComponent*> modules;

    for (auto* module : { cpuModule.get(), hardwareModule.get(), systemModule.get(), systemCore2Module.get() })
        if (module != nullptr)
            modules.add (module);

    return modules;
}

bool XSchematicContainer::XcompileSchematic (XBaseDevice* device, XDSPTavrinNetlist* netlist,
                                             XDSPTavrinPreset* presetData, XDSPTavrin3rdPartyControlConfig* configData,
                                             int& resultCode, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const CurrentAllocatorPairReset pairReset;

    // A step that meets an inconsistency it can only log would otherwise
    // leave a wrong netlist that passes for a sound one.
    const XUtility::ScopedErrorCount loggedErrors;

    // Both remaps and the module list are handed to the pre-compile first and then, unchanged, to
    // the netlist step, so records are written with the numbering settled there.
    XIOBufferRemap audioRemap, logicRemap;
    juce::Array<XDSPCompilableComponent*> orderedModules;

    XUniqueDravikAudioIOBufferID rackAudio (rackBufferBase);
    XUniqueDravikLogicIOBufferID rackLogic (rackBufferBase);
    // A null device does not stop the compile here; it gives the compact allocators a limit of 0
    // for each kind of buffer. Both families' allocators are built in any case, and dspType
    // decides below which pair is installed.
    XUniqueHalvoranAudioIOBufferID compactAudio (device != nullptr ? device->XgetMaxAudioIO() : 0,
                                                 device != nullptr ? device->XgetMaxNetworkIO() : 0,
                                                 device != nullptr ? device->XgetMaxReservedIO() : 0);
    XUniqueHalvoranLogicIOBufferID compactLogic (device != nullptr ? device->XgetMaxLogicIO() : 0,
                                                 device != nullptr ? device->XgetMaxControlPoints() : 0,
                                                 device != nullptr ? device->XgetMaxTriggerIO() : 0);

    juce::uint16 nextAudioBuffer = 0, nextLogicBuffer = 0;
    juce::uint16 lastInterCoreAudioBuffer = 0, lastInterCoreLogicBuffer = 0;
    juce::uint16 moduleCount = 0, ioPointCount = 0;
    bool multiCore = false;

    xresetPhysicalIOCardOffsets();

    if (netlist == nullptr)
    {
        logError ("XSchematicContainer::XcompileSchematic: Null device or netlist passed in. Abort!");
        return fail (resultCode, errorText, internalError ("SCH0003"));
    }

    // Links, buffers and parameters find modules by identifier: two modules
    // under one would compile one of them with nothing connected.
    if (const auto shared = findSharedComponentID(); shared != 0)
    {
        logError ("XSchematicContainer::XcompileSchematic: Two modules hold component ID " + juce::String (shared)
                  + ". Abort!");
        return fail (resultCode, errorText, internalError ("SCH0009"));
    }

    if (dspType == compactFamily)
    {
        XDSPModuleComponent::XsetIOBufferAllocators (&compactAudio, &compactLogic);
        // Numbering goes on just above what the allocator already holds: if its largest identifier
        // is 9, the next buffer is 10. The allocators must be installed before the pre-compile
        // runs, since modules reach them through the process-wide pair.
        nextAudioBuffer = (juce::uint16) (compactAudio.XgetLargestIOBufferID() + 1);
        nextLogicBuffer = (juce::uint16) (compactLogic.XgetLargestIOBufferID() + 1);
    }
    else if (dspType == rackFamily)
    {
        XDSPModuleComponent::XsetIOBufferAllocators (&rackAudio, &rackLogic);
        nextAudioBuffer = (juce::uint16) (rackAudio.XgetLargestIOBufferID() + 1);
        nextLogicBuffer = (juce::uint16) (rackLogic.XgetLargestIOBufferID() + 1);

        // The empty buffers keep their numbers when a two-core compile renumbers the rest.
        for (auto* remap : { &audioRemap, &logicRemap })
            for (juce::uint16 empty : { rackBufferBase, (juce::uint16) (rackBufferBase + 1) })
                (*remap)[empty] = empty;
    }
    else
    {
        // No allocator of this family exists: its buffers would never be numbered.
        logError ("XSchematicContainer::XcompileSchematic: Invalid DSP type:" + juce::String (dspType));
        return fail (resultCode, errorText, internalError ("SCH0004"));
    }

    // The next buffer numbers, the last inter-core numbers and multiCore are passed in with their
    // starting values and used afterwards for the netlist, so this step has to come before the
    // records. It shares resultCode and errorText, hence the bare return.
    if (! xpreCompileSchematic (device, orderedModules, moduleCount, ioPointCount, nextAudioBuffer, nextLogicBuffer,
                                lastInterCoreAudioBuffer, lastInterCoreLogicBuffer, multiCore, audioRemap, logicRemap,
                                true, resultCode, errorText))
        return false;

    // Both orders are kept: the records need the compile order, while parameters, presets and
    // control data go by identifier.
    const auto sortedModules = sortByComponentID (orderedModules);

    if (! xgenerateSchematicNetlist (orderedModules, sortedModules, netlist, coreCount, nextAudioBuffer,
                                     nextLogicBuffer, lastInterCoreAudioBuffer, multiCore, audioRemap, logicRemap,
                                     resultCode, errorText))
        return false;

    // The short-circuit skips the control data once the preset data has failed, so errorText holds
    // the message of one failure, not two.
    if (! xgeneratePresetData (sortedModules, presetData, resultCode, errorText)
        || ! xgenerate3rdPartyConfigData (sortedModules, configData, resultCode, errorText))
        return false;

    // The trailers go in before the hash is generated, and nothing in this function changes the
    // netlist after it. A new write to the netlist belongs above these two lines.
    netlist->XwriteCoreTrailers();
    netlist->XgenerateHash();

    // Any error logged since the start of the compile refuses the result, even when each step
    // returned true. A step called from here must therefore not log at error level for something
    // harmless.
    if (loggedErrors.getCount() > 0)
    {
        logError ("XSchematicContainer::XcompileSchematic: " + juce::String (loggedErrors.getCount())
                  + " error(s) logged while compiling. Abort!");
        return fail (resultCode, errorText, internalError ("SCH0009"));
    }

    if (XSystemSettings::XgetSystemSettings().logDSPDebug)
    {
        // coreCount is kept as it was read from the file, so it is bounded here: 0 still writes
        // the file of core 0, and a count above maxCores stops at maxCores.
        for (int core = 0; core < juce::jlimit (1, maxCores, coreCount); ++core)
            netlist->XwriteNetlistDebugFile (core);

        netlist->XwriteParamDebugFile();
    }

    return true;
}

//==============================================================================
bool XSchematicContainer::writeActionTriggerChannels (XDSPTavrinNetlist& netlist) const
{
    // Only the rack netlist has action trigger channels, so another kind of netlist is an error
    // here. The caller has to make sure that cpuModule is not null, as it is used without a test.
    auto* rackNetlist = dynamic_cast<XDSPDravikNetlist*> (&netlist);

    if (rackNetlist == nullptr)
        return false;

    const auto* values = cpuModule->getCurrentValues();

    for (int channel = 0; channel < cpuModule->getInputChannels(); ++channel)
    {
        // Without current values there is nothing to trigger, which counts as success, not as an
        // error.
        if (values == nullptr)
            break;

        const auto c = (juce::uint8) channel;
        juce::var enabled, value;

        // A channel is passed over unless both parameters can be read and the enable flag is
        // exactly 1. If channel 3 has the flag at 1 and the value 20, the call below is made with
        // 3, 1 and 20.
        if (! values->XgetValue (actionTriggerModType, c, 0, actionTriggerEnable, enabled)
            || ! values->XgetValue (actionTriggerModType, c, 0, actionTriggerValue, value)
            || (int) enabled != 1)
            continue;

        if (! rackNetlist->XsetActionTriggerChannel (channel, 1, (juce::uint16) (int) value))
            return false;
    }

    return true;
}

bool XSchematicContainer::xgenerateSchematicNetlist (const juce::Array<XDSPCompilableComponent*>& orderedModules,
                                                     const juce::Array<XDSPCompilableComponent*>& sortedModules,
                                                     XDSPTavrinNetlist* netlist, int numCores,
                                                     juce::uint16 nextAudioBuffer, juce::uint16 nextLogicBuffer,
                                                     juce::uint16 lastInterCoreAudioBuffer, bool multiCore,
                                                     const XIOBufferRemap& audioRemap,
                                                     const XIOBufferRemap& logicRemap, int& resultCode,
                                                     juce::String& errorText)
{
    static const juce::String operation ("XSchematicContainer::xgenerateSchematicNetlist: ");

    if (netlist == nullptr)
    {
        logError (operation + "Null netlist passed in. Abort!");
        return fail (resultCode, errorText, internalError ("SCH0003"));
    }

    // Filled module by module in the record loop and read twice later, for the pin limit and for
    // the headers. They start at zero, so a core without modules reports zero.
    std::array<juce::uint16, maxCores> moduleCounts {}, ioPinCounts {};
    const auto limits = limitsOf (dspType);
    const int cores = juce::jlimit (1, maxCores, numCores);

    for (auto* module : orderedModules)
    {
        module->XaddToCoreCounts (moduleCounts, ioPinCounts);
        const auto position = module->XwriteNetlistData (netlist, multiCore, audioRemap, logicRemap);

        // The writer answers 0 for a record it could not make (no definition, a buffer or
        // channel that was never allocated): the record would address the wrong memory.
        if (position == 0)
        {
            logError (operation + "Netlist record of module " + juce::String (module->XgetComponentID())
                      + " not written!");
            return fail (resultCode, errorText, internalError ("SCH0009"));
        }

        // The test follows the write, so the record that crosses the limit is already in the
        // netlist when the compile is refused.
        if (position >= limits.recordEnd)
        {
            logError (operation + "Netlist overflow");
            return fail (resultCode, errorText, message (designTooLargeRow) + "\n");
        }
    }

    // The counters are passed by reference through the system modules and then the sorted modules,
    // so each module continues where the one before it stopped.
    juce::uint32 parameterCounter = 0, meterCounter = 0;

    // Finds the reason after a module has refused its parameters; the limits are not consulted
    // while modules succeed. In the compact family a counter of 4095 exceeds 4094, and the user
    // sees both figures. If neither counter is over its limit, the given code tells which of the
    // two loops failed.
    const auto reportParameterRefusal = [&] (const char* code)
    {
        if (parameterCounter > limits.parameters)
        {
            logError (operation + "Parameter count exceed system limit. Count is:" + juce::String (parameterCounter));
            return fail (resultCode, errorText, message (parameterCountRow) + juce::String (parameterCounter) + "\n"
                                                    + message (reachedMaximumRow) + juce::String (limits.parameters) + "\n");
        }

        if (meterCounter > limits.meters)
        {
            logError (operation + "Meter count exceed system limit. Count is:" + juce::String (meterCounter));
            return fail (resultCode, errorText, message (meterCountRow) + juce::String (meterCounter) + "\n"
                                                    + message (reachedMaximumRow) + juce::String (limits.meters) + "\n");
        }

        logError (operation + "Unknown compile error!");
        return fail (resultCode, errorText, internalError (code));
    };

    for (auto* module : getSystemModulesInCompileOrder())
        if (! module->XwriteNetlistParam (parameterCounter, meterCounter, netlist))
            return reportParameterRefusal ("SCH0005");

    // The cast also answers null for an empty CPU slot, which keeps writeActionTriggerChannels
    // from using a null module. The channels are written after the system modules' parameters and
    // before those of the other modules.
    if (dspType == rackFamily && dynamic_cast<XDSPActionTriggerCompilableComponent*> (cpuModule.get()) != nullptr
        && ! writeActionTriggerChannels (*netlist))
    {
        logError (operation + "error generating action trigger parameter!");
        return fail (resultCode, errorText, internalError ("SCH0008"));
    }

    for (auto* module : sortedModules)
        if (! module->XwriteNetlistParam (parameterCounter, meterCounter, netlist))
            return reportParameterRefusal ("SCH0006");

    // A core may have exactly 1536 pins; 1537 is refused. This comes after the parameter loops, so
    // a design that breaks both limits is told about its parameters first.
    for (auto pins : ioPinCounts)
    {
        if (pins > maxIOPinsPerCore)
        {
            logError (operation + "Maximum # of IO pin has reached per core limit!");
            return fail (resultCode, errorText, message (ioPinCountRow) + juce::String (pins) + "\n"
                                                    + message (reachedMaximumRow) + juce::String (maxIOPinsPerCore) + "\n");
        }
    }

    // Turns an absolute buffer number into a figure relative to the family's base. A next buffer
    // of 4100 in the rack family gives 4100 - 4096 + 1 = 5; in the compact family, with base 0, 10
    // gives 11.
    const auto figure = [&limits] (juce::uint16 buffer) { return (juce::uint16) (buffer - limits.bufferBase + 1); };

    // The buffer figures are the same for each core, while module and pin counts are the core's
    // own.
    for (int core = 0; core < cores; ++core)
    {
        netlist->XsetHeaderNumOfModule (core, moduleCounts[(size_t) core]);
        netlist->XsetHeaderNumOfAudioIOBuffer (core, figure (nextAudioBuffer));
        netlist->XsetHeaderNumOfLogicIOBuffer (core, figure (nextLogicBuffer));
        netlist->XsetHeaderNumOfIOPin (core, ioPinCounts[(size_t) core]);
        netlist->XsetHeaderNumOfEQ (core, 0);
        netlist->XsetHeaderNumOfBand (core, 0);
        netlist->XsetHeaderNumOfInterCoreAudioBuffer (core, figure (lastInterCoreAudioBuffer));
        netlist->XsetHeaderNumOfIIR (core, 0);
        netlist->XsetHeaderNumOfFIR (core, 0);
        netlist->XsetHeaderSamplingRate (core, samplingRate);
    }

    return true;
}

//==============================================================================
bool XSchematicContainer::xgeneratePresetData (const juce::Array<XDSPCompilableComponent*>& sortedModules,
                                               XDSPTavrinPreset* presetData, int& resultCode, juce::String& errorText)
{
    auto* project = dynamic_cast<XProjectContainer*> (XfindProjectContainer());

    // A schematic outside a project, or a project without presets, compiles with no preset data
    // and is not an error.
    if (project == nullptr || project->XgetPresetContainer() == nullptr)
        return true;

    const auto& presets = *project->XgetPresetContainer();
    const int slots = dspType == compactFamily ? compactPresetSlots : numPresets;

    for (int slot = 0; slot < slots; ++slot)
    {
        // Asked by number: the name lookup answers a placeholder text for a slot without a preset.
        const auto* preset = presets.XgetProjectPreset ((juce::uint16) slot);

        // Slots without a named preset are skipped but not closed up: the modules get the original
        // slot number, so a preset in slot 5 stays in slot 5 when slot 4 is empty.
        if (preset == nullptr || preset->XgetName().isEmpty())
            continue;

        for (auto* module : getSystemModulesInCompileOrder())
        {
            if (! module->XwritePresetData (slot, presetData))
            {
                logError ("XSchematicContainer::xgeneratePresetData: Error generating system module preset");
                return fail (resultCode, errorText, message (presetDataRow));
            }
        }

        for (auto* module : sortedModules)
        {
            if (! module->XwritePresetData (slot, presetData))
            {
                logError ("XSchematicContainer::xgeneratePresetData: Error generating DSP  module preset");
                return fail (resultCode, errorText, message (presetDataRow));
            }
        }
    }

    return true;
}

bool XSchematicContainer::xgenerate3rdPartyConfigData (const juce::Array<XDSPCompilableComponent*>& sortedModules,
                                                       XDSPTavrin3rdPartyControlConfig* configData, int& resultCode,
                                                       juce::String& errorText)
{
    // The same order as for parameters and presets: system modules, then the rest by identifier.
    // The first module that refuses ends the step, and what earlier modules wrote stays in
    // configData.
    for (auto* module : getSystemModulesInCompileOrder())
    {
        if (! module->Xwrite3rdPartyControlConfigData (configData))
        {
            logError ("XSchematicContainer::xgenerate3rdPartyConfigData: Error generating system module config");
            return fail (resultCode, errorText, message (thirdPartyDataRow));
        }
    }

    for (auto* module : sortedModules)
    {
        if (! module->Xwrite3rdPartyControlConfigData (configData))
        {
            logError ("XSchematicContainer::xgenerate3rdPartyConfigData: Error generating DSP  module config");
            return fail (resultCode, errorText, message (thirdPartyDataRow));
        }
    }

    return true;
}
