/*
 * Builds the DSP data pieces of one device and drops them together. prepare() starts from an empty
 * set and, given a preset container, makes all four under one key. Setting a single piece from
 * outside can leave a partial set, which neither isComplete() nor isEmpty() accepts.
 */
#include "devices/HalvoranCompiledData.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"

bool HalvoranCompiledData::prepare (juce::uint64 deviceKey, XProjectContainer& project)
{
    // Comes before the container check, so a failed call keeps no pieces of an earlier one.
    release();
    auto* presetContainer = project.XgetPresetContainer();

    if (presetContainer == nullptr)
        return false;

    netlist = new XDSPHalvoranNetlist();
    netlist->XinitializeNetlistHeader (deviceKey, 1);
    presets = new XDSPHalvoranPreset();
    presets->XinitializePresets (deviceKey);
    design = new XDSPTavrinSchematic();
    design->XsetHeader (deviceKey, {}, project.XgetPowerOnPreset());
    thirdPartyData = new XDSPHalvoran3rdPartyControlConfig();
    thirdPartyData->XsetDeviceID (deviceKey);

    for (int number = 0; number < numPresets; ++number)
    {
        auto* preset = presetContainer->XgetProjectPreset ((juce::uint16) number);

        // A missing or unnamed preset is cleared explicitly, so the loop settles each number from
        // 0 to 69.
        if (preset != nullptr && preset->XgetName().isNotEmpty())
            presets->XenablePreset ((juce::uint16) number, preset->XgetName(), preset->XgetNoMute());
        else
            presets->XclearPreset ((juce::uint16) number);
    }

    return true;
}

bool HalvoranCompiledData::isComplete() const noexcept
{
    return netlist != nullptr && presets != nullptr && design != nullptr && thirdPartyData != nullptr;
}

bool HalvoranCompiledData::isEmpty() const noexcept
{
    return netlist == nullptr && presets == nullptr && design == nullptr && thirdPartyData == nullptr;
}

void HalvoranCompiledData::release() noexcept
{
    netlist = nullptr;
    presets = nullptr;
    design = nullptr;
    thirdPartyData = nullptr;
}
