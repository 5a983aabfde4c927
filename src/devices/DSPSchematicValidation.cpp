/*
 * Checks schematics by running their pre-compile with buffer allocators made fresh for each one.
 * The DSP type of a schematic picks which allocator pair is installed process-wide and where its
 * buffer numbers start; the pre-compile then runs to its verdict, and its other results are
 * dropped with the locals. The list stops at the first schematic that fails, so the ones after it
 * go unchecked.
 */
#include "devices/DSPSchematicValidation.h"

#include "compile/XSchematicContainer.h"
#include "containers/XBaseDevice.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XDSPModuleComponent.h"

namespace
{
    constexpr int compactFamily = 0, rackFamily = 1;
    constexpr int errorSeverity = 2;
    constexpr int internalErrorRow = 71;

    // Rack-family buffers are numbered above the processor's fixed ones.
    constexpr juce::uint16 rackBufferBase = 4096;

    /** Empties the process-wide allocator pair however the check leaves. */
    struct AllocatorPairReset
    {
        AllocatorPairReset() = default;
        ~AllocatorPairReset()   { XDSPModuleComponent::XclearIOBufferAllocators(); }

        JUCE_DECLARE_NON_COPYABLE (AllocatorPairReset)
    };

    bool validateSchematic (XBaseDevice& device, XSchematicContainer& schematic, int& severity, juce::String& message,
                            const char* operationName)
    {
        XUniqueHalvoranAudioIOBufferID compactAudio (device.XgetMaxAudioIO(), device.XgetMaxNetworkIO(),
                                                     device.XgetMaxReservedIO());
        XUniqueHalvoranLogicIOBufferID compactLogic (device.XgetMaxLogicIO(), device.XgetMaxControlPoints(),
                                                     device.XgetMaxTriggerIO());
        XUniqueDravikAudioIOBufferID rackAudio (rackBufferBase);
        XUniqueDravikLogicIOBufferID rackLogic (rackBufferBase);

        schematic.xresetPhysicalIOCardOffsets();

        // Declared after the four allocators, so it is destroyed before them: the process-wide
        // pair is emptied while the objects it points to still exist. Moved above them, it would
        // leave the pair pointing at destroyed allocators for a moment.
        const AllocatorPairReset pairReset;
        juce::uint16 nextAudioBuffer = 0, nextLogicBuffer = 0;

        if (schematic.getDSPType() == compactFamily)
        {
            XDSPModuleComponent::XsetIOBufferAllocators (&compactAudio, &compactLogic);
            // Numbering goes on one past the largest ID the allocator reports, so a largest of 99
            // gives 100. The sum is an int and is cut back to 16 bits.
            nextAudioBuffer = (juce::uint16) (compactAudio.XgetLargestIOBufferID() + 1);
            nextLogicBuffer = (juce::uint16) (compactLogic.XgetLargestIOBufferID() + 1);
        }
        else if (schematic.getDSPType() == rackFamily)
        {
            XDSPModuleComponent::XsetIOBufferAllocators (&rackAudio, &rackLogic);
            nextAudioBuffer = (juce::uint16) (rackAudio.XgetLargestIOBufferID() + 1);
            nextLogicBuffer = (juce::uint16) (rackLogic.XgetLargestIOBufferID() + 1);
        }
        else
        {
            XUtility::XlogMessageString (XUtility::XlogError, juce::String (operationName) + ": Invalid DSP type:"
                                                                  + juce::String (schematic.getDSPType()));
            // Severity is overwritten while the message is appended to, so text already in it
            // stays in front.
            severity = errorSeverity;
            message << XTextLookup::XgetInstance().XgetMessageText (internalErrorRow) << "SCH0004\n";
            return false;
        }

        juce::Array<XDSPCompilableComponent*> orderedModules;
        juce::uint16 moduleCount = 0, ioPointCount = 0, lastInterCoreAudioBuffer = 0, lastInterCoreLogicBuffer = 0;
        bool multiCore = false;
        XIOBufferRemap audioRemap, logicRemap;

        return schematic.xpreCompileSchematic (&device, orderedModules, moduleCount, ioPointCount, nextAudioBuffer,
                                               nextLogicBuffer, lastInterCoreAudioBuffer, lastInterCoreLogicBuffer,
                                               multiCore, audioRemap, logicRemap, true, severity, message);
    }
}

bool DSPSchematicValidation::validateSchematics (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                                                 int& severity, juce::String& message, const char* operationName)
{
    // Each entry is dereferenced, so the list must hold no null pointer; an empty list passes.
    for (auto* schematic : schematics)
        if (! validateSchematic (device, *schematic, severity, message, operationName))
            return false;

    return true;
}
