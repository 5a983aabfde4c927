/*
 * Answers questions about the modules of a schematic and passes device settings on to them. The
 * checks hand the children, in order, to DSPSchematicModuleChecks, which does the actual work. The
 * setters store values in the container, forward them to the modules, or both. The hardware,
 * system, second system and CPU modules sit in members of their own that may be null, so the
 * setters reach them separately from the children.
 */
#include "compile/XSchematicContainer.h"

#include "schematic/DSPSchematicModuleChecks.h"
#include "schematic/XDSPIOModuleComponent.h"

// The array is a snapshot of plain pointers: a child added or removed after the call does not
// change it.
juce::Array<XBaseObject*> XSchematicContainer::getChildrenInOrder() const
{
    juce::Array<XBaseObject*> list;

    for (auto* child : getChildren())
        list.add (child);

    return list;
}

//==============================================================================
bool XSchematicContainer::XisModuleLimitReached (int moduleTypeID, juce::uint32 limit) const
{
    return DSPSchematicModuleChecks::isModuleLimitReached (getChildrenInOrder(), moduleTypeID, limit);
}

bool XSchematicContainer::XfindConflictingModule (const juce::Array<int>& definitionIDs, juce::String& conflictingName) const
{
    return DSPSchematicModuleChecks::findConflictingModule (getChildrenInOrder(), definitionIDs, conflictingName);
}

bool XSchematicContainer::XvalidateModuleDefinitions (const juce::String& processorName, juce::String& messageText)
{
    return DSPSchematicModuleChecks::validateModuleDefinitions (getChildrenInOrder(), processorName,
                                                                samplingRate, messageText);
}

void XSchematicContainer::XupdateDeviceCardSlots (int samplingRateClass)
{
    DSPSchematicModuleChecks::updateDeviceCardSlots (XgetParentObject(), dspType, samplingRateClass);
}

// The pointers are borrowed. The three fixed modules come back as null when the schematic has
// none, so the caller must test them before use.
void XSchematicContainer::XgetMicPreInfo (juce::String& panelName, XDSPIOModuleComponent*& inputModule,
                                          XDSPCompilableComponent*& hardware, XDSPCompilableComponent*& system,
                                          XDSPCompilableComponent*& cpu) const
{
    inputModule = DSPSchematicModuleChecks::findAudioInputModule (getChildrenInOrder());
    hardware = hardwareModule.get();
    system = systemModule.get();
    cpu = cpuModule.get();
    panelName = hardwarePanelName;
}

//==============================================================================
void XSchematicContainer::XsetHardwarePanelName (const juce::String& panelName)
{
    hardwarePanelName = panelName;
}

void XSchematicContainer::XsetFixedModuleChannelCounts (juce::uint16 hardwareChannels, juce::uint16 systemChannels,
                                                        juce::uint16 cpuChannels, juce::uint16 micPreChannels,
                                                        juce::uint16 logicOutChannels)
{
    // Returns whether the module exists, so that the channel limits below are set just when there
    // is a hardware module to take them.
    const auto setChannels = [] (XDSPCompilableComponent* module, juce::uint16 channels)
    {
        if (module == nullptr)
            return false;

        module->setDeviceInputChannels (channels);
        return true;
    };

    if (setChannels (hardwareModule.get(), hardwareChannels))
        hardwareModule->setChannelLimits (micPreChannels, logicOutChannels);

    setChannels (systemModule.get(), systemChannels);
    // The second system module takes the same count as the first.
    setChannels (systemCore2Module.get(), systemChannels);
    setChannels (cpuModule.get(), cpuChannels);
}

void XSchematicContainer::XsetDSPTypeAndCoreCount (int newDSPType, int newCoreCount)
{
    // The type and count are stored as given; the compile code clamps the count to 1 to maxCores
    // before it loops over cores.
    dspType = newDSPType;
    coreCount = newCoreCount;

    for (auto* module : { hardwareModule.get(), systemModule.get(), systemCore2Module.get(), cpuModule.get() })
        if (module != nullptr)
            module->XsetDSPType (newDSPType);

    DSPSchematicModuleChecks::setModulesDSPType (getChildrenInOrder(), newDSPType);
}

void XSchematicContainer::XsetActivePhysicalIOCounts (int ioKind, int inputCount, int outputCount)
{
    DSPSchematicModuleChecks::setActivePhysicalIOCounts (getChildrenInOrder(), ioKind, inputCount, outputCount);
}
