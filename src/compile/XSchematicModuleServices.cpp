/*
 * Carries out preset and third-party control requests by walking over the modules of a schematic.
 * The shared path is getModulesInWalkOrder, which puts the fixed modules before the children;
 * requests for one module go through findModule, which searches the same list by component ID.
 * Preset numbers are first cut to 16 bits. The modules hold the presets and control lists
 * themselves, while name registries, counters and result lists belong to the caller and are passed
 * from module to module.
 */
#include "compile/XSchematicContainer.h"

#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XDSPCompilableComponent.h"

// The services the DSP devices offer over every module of their schematic.

namespace
{
    bool isPresetNumber (int presetNumber) noexcept
    {
        return juce::isPositiveAndBelow (presetNumber, XSchematicContainer::numPresets);
    }

    // Preset numbers arrive as unsigned 16-bit numbers: -1 names slot 65535, which is none.
    int asPresetNumber (int presetNumber) noexcept
    {
        return (int) (juce::uint16) presetNumber;
    }
}

// Missing fixed modules are skipped, so the array holds no null. The order matters to callers: it
// decides which module wins on a duplicate ID, where a failed copy stops and in which order shared
// counters advance.
juce::Array<XDSPModuleComponent*> XSchematicContainer::getModulesInWalkOrder() const
{
    juce::Array<XDSPModuleComponent*> modules;

    for (auto* module : { hardwareModule.get(), systemModule.get(), systemCore2Module.get(), cpuModule.get() })
        if (module != nullptr)
            modules.add (module);

    for (auto* child : getChildren())
        if (auto* module = dynamic_cast<XDSPModuleComponent*> (child))
            modules.add (module);

    return modules;
}

// A linear search in which the first match wins. It gives null for an unknown ID, which callers
// must test for.
XDSPModuleComponent* XSchematicContainer::findModule (juce::uint16 moduleComponentID) const
{
    for (auto* module : getModulesInWalkOrder())
        if (module->XgetComponentID() == moduleComponentID)
            return module;

    return nullptr;
}

//==============================================================================
bool XSchematicContainer::XapplyPreset (int presetNumber)
{
    const int preset = asPresetNumber (presetNumber);

    // A number out of range, or a preset that no module holds, changes nothing and still gives
    // true, so the result does not tell whether a value changed.
    if (isPresetNumber (preset))
        for (auto* module : getModulesInWalkOrder())
            if (module->XhasPreset (preset))
                module->XapplyPreset (preset);

    return true;
}

bool XSchematicContainer::XremoveModulePresets (int presetNumber)
{
    const int preset = asPresetNumber (presetNumber);

    if (isPresetNumber (preset))
        for (auto* module : getModulesInWalkOrder())
            if (module->XhasPreset (preset))
                module->XremovePreset (preset);

    return true;
}

// Stops at the first module that refuses. Modules earlier in the walk have then already been asked
// to copy, and nothing is rolled back here. The range is not checked either: -1 reaches the
// modules as 65535.
bool XSchematicContainer::XcopyPreset (int sourceNumber, int targetNumber)
{
    for (auto* module : getModulesInWalkOrder())
        if (! module->XcopyPreset (asPresetNumber (sourceNumber), asPresetNumber (targetNumber)))
            return false;

    return true;
}

// Stops at the first refusal in the same way as XcopyPreset, with no undo for the modules already
// handled.
bool XSchematicContainer::XsetCurrentValueToPreset (int presetNumber)
{
    for (auto* module : getModulesInWalkOrder())
        if (! module->XsetCurrentValueToPreset (asPresetNumber (presetNumber)))
            return false;

    return true;
}

bool XSchematicContainer::XhasModulePreset (int presetNumber) const
{
    const int preset = asPresetNumber (presetNumber);

    if (! isPresetNumber (preset))
        return false;

    // One module holding the preset is enough, so the walk ends at the first hit.
    for (auto* module : getModulesInWalkOrder())
        if (module->XhasPreset (preset))
            return true;

    return false;
}

void XSchematicContainer::XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber,
                                                       const juce::String& deviceName)
{
    const int preset = asPresetNumber (presetNumber);

    if (! isPresetNumber (preset))
        return;

    // A module without a definition is left out even if it holds the preset.
    for (auto* module : getModulesInWalkOrder())
        if (module->XhasPreset (preset) && module->getDSPModuleDefinition() != nullptr)
            module->XcollectPresetExportValues (preset, list, deviceName, module->XgetName());
}

bool XSchematicContainer::XsetModulePresetValue (int presetNumber, juce::uint16 moduleComponentID, juce::uint8 mt,
                                                 juce::uint8 c, juce::uint8 a, juce::uint8 p, const juce::var& value)
{
    const int preset = asPresetNumber (presetNumber);
    auto* module = findModule (moduleComponentID);

    // Both checks come before the preset is created, so an unknown module or a bad number leaves
    // no empty preset behind.
    if (module == nullptr || ! isPresetNumber (preset))
        return false;

    // The first value written to a preset the module lacks creates that preset, so callers need no
    // separate step for it.
    if (! module->XhasPreset (preset))
        module->xcreateEmptyPreset (preset);

    return module->XsetPresetValue (preset, mt, c, a, p, value);
}

bool XSchematicContainer::XregenerateCurrentValueLists (juce::uint64 deviceID)
{
    for (auto* module : getModulesInWalkOrder())
        module->xreGenerateCurrentValueList (false, true, deviceID);

    return true;
}

//==============================================================================
bool XSchematicContainer::XhasModule3rdPartyControls() const
{
    for (auto* module : getModulesInWalkOrder())
        if (auto* list = module->getThirdPartyControlList(); list != nullptr && list->size() > 0)
            return true;

    return false;
}

// Adds to the caller's count instead of setting it, so the caller must initialise it and can sum
// over several schematics.
void XSchematicContainer::XcountModule3rdPartyControls (int& count) const
{
    for (auto* module : getModulesInWalkOrder())
        if (auto* list = module->getThirdPartyControlList())
            count += list->size();
}

void XSchematicContainer::XcollectModule3rdPartyControlNames (XUniqueName& registry) const
{
    for (auto* module : getModulesInWalkOrder())
        if (module->getThirdPartyControlList() != nullptr)
            module->XcollectModule3rdPartyControlNames (registry);
}

// Unlike the other walks over these controls, this one also calls modules whose list is null, so
// the module's method has to cope with that.
void XSchematicContainer::settleModule3rdPartyControlNames (XUniqueName& registry, int& entryCount)
{
    for (auto* module : getModulesInWalkOrder())
        module->settleModule3rdPartyControlNames (registry, entryCount);
}

// The running counter is passed by reference, so it carries on from one module to the next instead
// of restarting.
void XSchematicContainer::XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list,
                                                             int& runningCounter, juce::uint16 deviceComponentID,
                                                             const juce::String& deviceName)
{
    for (auto* module : getModulesInWalkOrder())
        if (module->getThirdPartyControlList() != nullptr)
            module->XcollectModule3rdPartyControlList (list, runningCounter, deviceComponentID, deviceName);
}

bool XSchematicContainer::XaddModule3rdPartyControl (int key, juce::uint16 moduleComponentID, const juce::String& entryName,
                                                     XUniqueName& registry, int& entryCount)
{
    auto* module = findModule (moduleComponentID);
    return module != nullptr && module->XaddModule3rdPartyControl (key, entryName, registry, entryCount);
}

bool XSchematicContainer::XremoveModule3rdPartyControl (int key, juce::uint16 moduleComponentID,
                                                        XUniqueName& registry, int& entryCount)
{
    // Component ID 0 stands for all modules. In that case the key is offered to each module that
    // has a list and the result is true even if none held it; otherwise the result is that one
    // module's answer, or false for an unknown ID.
    if (moduleComponentID != 0)
    {
        auto* module = findModule (moduleComponentID);
        return module != nullptr && module->XremoveModule3rdPartyControl (key, registry, entryCount);
    }

    for (auto* module : getModulesInWalkOrder())
        if (module->getThirdPartyControlList() != nullptr)
            module->XremoveModule3rdPartyControl (key, registry, entryCount);

    return true;
}
