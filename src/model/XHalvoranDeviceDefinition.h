#pragma once

#include "model/DeviceDefinitionFields.h"
#include "model/XConnectivityObjectDefinition.h"

#include <array>

class XDefinitionLibraryManager;
class XDeviceModelDefinition;

/**
    The definition of a compact-family device model (DSP processors, touch,
    wall and PC panels, site managers) as older designs use it: beside its IO
    layout (the connectivity data) its channel counts, DSP budget, the fixed
    hardware, system and CPU modules of its schematic with their panels, the
    checks and operations it supports, its firmware type, how it is compiled,
    its control protocol and a link to its device model.

    16-bit fields keep the low 16 bits of their decimal value, signed. The
    processor is a name only (it is not looked up); the device model is found
    by boot identifier through a definition library manager that has loaded
    the device models already: the one given at construction, else the
    process's manager. A boot identifier without a model logs a level-2
    warning and leaves the link empty; only a missing ID rejects the
    definition. The device model is not owned.

    Same ownership and threading as every definition: filled once on the
    message thread while the libraries load, read-only afterwards.
*/
class XHalvoranDeviceDefinition final : public XConnectivityObjectDefinition
{
public:
    static constexpr int XnumMemoryKinds = 7;

    /** COMPILE_TYPE codes; 0 for any other text and for an absent attribute. */
    enum XCompileType
    {
        XcompileNone = 0,
        XcompileHalvoranDSP = 1,
        XcompileHalvoranTouch = 2,
        XcompileHalvoranMini = 3,
        XcompileHalvoranPC = 4,
        XcompileHalvoranSiteManager = 5,
        XcompileDravikControl = 6,
        XcompileDravikDSP = 7
    };

    /** Looks its device model up through the process's manager. */
    XHalvoranDeviceDefinition() = default;

    /** Looks its device model up through the given manager, which must outlive
        the load. */
    explicit XHalvoranDeviceDefinition (const XDefinitionLibraryManager& libraries) noexcept;

    int loadDefinition (const DefinitionElement& element) override;

    //==============================================================================
    const juce::String& XgetProcessorName() const noexcept      { return common.processorName; }
    const juce::String& XgetPhysicalModel() const noexcept      { return common.physicalModel; }
    juce::uint16 XgetBootID() const noexcept                    { return common.bootID; }
    int XgetCompileType() const noexcept                        { return compileType; }
    const juce::String& XgetChild() const noexcept              { return common.child; }

    juce::int16 XgetNumInputs() const noexcept                  { return (juce::int16) common.numInputs; }
    juce::int16 XgetNumOutputs() const noexcept                 { return (juce::int16) common.numOutputs; }
    juce::int16 XgetNumNetworkInputs() const noexcept           { return (juce::int16) common.numNetworkInputs; }
    juce::int16 XgetNumNetworkOutputs() const noexcept          { return (juce::int16) common.numNetworkOutputs; }
    juce::int16 XgetNumLogicInputs() const noexcept             { return (juce::int16) common.numLogicInputs; }
    juce::int16 XgetNumLogicOutputs() const noexcept            { return (juce::int16) common.numLogicOutputs; }

    int XgetMaxMips() const noexcept                            { return maxMips; }
    /** Data Mem A (MAX_DM), Program Mem A (MAX_PM) and External Mem (MAX_EM)
        in the memory-kind order; the other kinds are 0. */
    const std::array<int, XnumMemoryKinds>& XgetMaxMemory() const noexcept { return maxMemory; }
    juce::int16 XgetMaxIO() const noexcept                      { return maxIO; }
    juce::int16 XgetMaxNetworkIO() const noexcept               { return maxNetworkIO; }
    juce::int16 XgetMaxReservedIO() const noexcept              { return maxReservedIO; }
    juce::int16 XgetMaxLogicIO() const noexcept                 { return maxLogicIO; }

    juce::int16 XgetHardwareModuleID() const noexcept           { return hardwareModuleID; }
    juce::int16 XgetMaxHardwareChannels() const noexcept        { return maxHardwareChannels; }
    juce::int16 XgetHardwareModuleDefinition() const noexcept   { return hardwareModuleDefinition; }
    const juce::String& XgetHardwarePanelName() const noexcept  { return common.hardwarePanelName; }
    juce::int16 XgetSystemModuleID() const noexcept             { return systemModuleID; }
    juce::int16 XgetMaxSystemChannels() const noexcept          { return maxSystemChannels; }
    juce::int16 XgetSystemModuleDefinition() const noexcept     { return systemModuleDefinition; }
    const juce::String& XgetSystemPanelName() const noexcept    { return common.systemPanelName; }
    juce::int16 XgetCPUModuleID() const noexcept                { return cpuModuleID; }
    juce::int16 XgetMaxCPUChannels() const noexcept             { return maxCPUChannels; }
    juce::int16 XgetCPUModuleDefinition() const noexcept        { return cpuModuleDefinition; }
    const juce::String& XgetCPUPanelName() const noexcept       { return common.cpuPanelName; }

    /** A capability flag; the rack-only options (scheduler, controller, CAN,
        preset trigger) are always false here. */
    bool XhasFlag (DeviceFlag flag) const noexcept              { return common.flags.has (flag); }
    const juce::String& XgetDeviceChildDragType() const noexcept { return common.deviceChildDragType; }
    const juce::String& XgetBaseName() const noexcept           { return common.baseName; }
    /** FWTYPE as its code (DeviceDefinitionFields). */
    int XgetFirmwareType() const noexcept                       { return common.firmwareType; }
    /** The generic-protocol definition identifier; 9999999 for none. */
    int XgetControlProtocol() const noexcept                    { return common.controlProtocol; }
    int XgetDSPDeviceType() const noexcept                      { return common.dspDeviceType; }
    /** The sampling-rate indices the device supports: 48 kHz only. */
    const juce::Array<int>& XgetSamplingRates() const noexcept  { return samplingRates; }

    /** The device model of the boot identifier; null when there is none. */
    const XDeviceModelDefinition* XgetDeviceModelDefinition() const noexcept { return deviceModelDefinition; }

    /** The device model's NV_GUI; 410000 without a device model. */
    int XgetNetworkViewGUIObjectID() const noexcept;

private:
    const XDefinitionLibraryManager& getLibraries() const noexcept;

    const XDefinitionLibraryManager* libraries = nullptr;

    DeviceDefinitionFields::CommonFields common;
    int compileType = XcompileNone;
    int maxMips = 0;
    std::array<int, XnumMemoryKinds> maxMemory {};
    juce::int16 maxIO = 0;
    juce::int16 maxNetworkIO = 0;
    juce::int16 maxReservedIO = 0;
    juce::int16 maxLogicIO = 0;
    juce::int16 hardwareModuleID = 0;
    juce::int16 maxHardwareChannels = 0;
    juce::int16 hardwareModuleDefinition = 0;
    juce::int16 systemModuleID = 0;
    juce::int16 maxSystemChannels = 0;
    juce::int16 systemModuleDefinition = 0;
    juce::int16 cpuModuleID = 0;
    juce::int16 maxCPUChannels = 0;
    juce::int16 cpuModuleDefinition = 0;
    juce::Array<int> samplingRates { 0 };
    const XDeviceModelDefinition* deviceModelDefinition = nullptr;
};
