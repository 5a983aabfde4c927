#include "model/XHalvoranDeviceDefinition.h"

#include "foundation/XLog.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionXMLNames.h"
#include "model/XHardwareDefinitions.h"

namespace A = XDefinitionXMLNames::Attributes;
namespace V = XDefinitionXMLNames::Values;
using namespace XDefinitionAttributes;

namespace
{
    // Memory kinds the definition gives: Data Mem A, Program Mem A, External Mem.
    constexpr size_t dataMemoryA = 0;
    constexpr size_t programMemoryA = 2;
    constexpr size_t externalMemory = 6;

    int readCompileType (const juce::XmlElement& element)
    {
        const std::pair<const char*, int> codes[] =
        {
            { V::compileHalvoranDSP,          XHalvoranDeviceDefinition::XcompileHalvoranDSP },
            { V::compileHalvoranTouch,        XHalvoranDeviceDefinition::XcompileHalvoranTouch },
            { V::compileHalvoranMini,         XHalvoranDeviceDefinition::XcompileHalvoranMini },
            { V::compileHalvoranPC,           XHalvoranDeviceDefinition::XcompileHalvoranPC },
            { V::compileHalvoranSiteManager,  XHalvoranDeviceDefinition::XcompileHalvoranSiteManager },
            { V::compileDravikControl,        XHalvoranDeviceDefinition::XcompileDravikControl },
            { V::compileDravikDSP,            XHalvoranDeviceDefinition::XcompileDravikDSP },
        };

        const auto text = XreadText (element, A::compileType);

        for (const auto& [name, code] : codes)
            if (text == name)
                return code;

        return XHalvoranDeviceDefinition::XcompileNone;
    }
}

XHalvoranDeviceDefinition::XHalvoranDeviceDefinition (const XDefinitionLibraryManager& definitionLibraries) noexcept
    : libraries (&definitionLibraries)
{
}

const XDefinitionLibraryManager& XHalvoranDeviceDefinition::getLibraries() const noexcept
{
    return libraries != nullptr ? *libraries : XDefinitionLibraryManager::XgetInstance();
}

int XHalvoranDeviceDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XConnectivityObjectDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    const auto& e = *element;
    const auto read16 = [&e] (const XObjectXMLKey& key) { return (juce::int16) XreadInteger (e, key); };

    processorName = e.getStringAttribute (A::processor.name, DeviceDefinitionFields::noProcessorName);
    physicalModel = XreadText (e, A::physicalModel);
    bootID = XreadHexadecimal (e, A::bootID);
    child = XreadText (e, A::child);
    numInputs = read16 (A::numInputs);
    numOutputs = read16 (A::numOutputs);
    numNetworkInputs = read16 (A::numNetworkInputs);
    numNetworkOutputs = read16 (A::numNetworkOutputs);
    numLogicInputs = read16 (A::numLogicInputs);
    numLogicOutputs = read16 (A::numLogicOutputs);
    maxMips = XreadInteger (e, A::maxMips);
    maxMemory = {};
    maxMemory[dataMemoryA] = XreadInteger (e, A::maxDataMemory);
    maxMemory[programMemoryA] = XreadInteger (e, A::maxProgramMemory);
    maxMemory[externalMemory] = XreadInteger (e, A::maxExternalMemory);
    maxIO = read16 (A::maxIO);
    maxNetworkIO = read16 (A::maxNetworkIO);
    maxReservedIO = read16 (A::maxReservedIO);
    maxLogicIO = read16 (A::maxLogicIO);
    hardwareModuleID = read16 (A::hardwareModuleID);
    maxHardwareChannels = read16 (A::maxHardwareChannels);
    hardwareModuleDefinition = read16 (A::hardwareModuleDefinition);
    hardwarePanelName = XreadText (e, A::hardwarePanelName);
    systemModuleID = read16 (A::systemModuleID);
    maxSystemChannels = read16 (A::maxSystemChannels);
    systemModuleDefinition = read16 (A::systemModuleDefinition);
    systemPanelName = XreadText (e, A::systemPanelName);
    cpuModuleID = read16 (A::cpuModuleID);
    maxCPUChannels = read16 (A::maxCPUChannels);
    cpuModuleDefinition = read16 (A::cpuModuleDefinition);
    cpuPanelName = XreadText (e, A::cpuPanelName);
    flags.read (e, true);
    deviceChildDragType = XreadText (e, A::deviceChildDragType);
    baseName = XreadText (e, A::baseName);
    controlProtocol = XreadInteger (e, A::controlProtocol, XTypeIdentifiers::XnoTypeID);
    dspDeviceType = XreadInteger (e, A::dspDeviceType);
    firmwareType = DeviceDefinitionFields::readFirmwareType (e);

    deviceModelDefinition = nullptr;

    if (bootID != 0)
    {
        deviceModelDefinition = getLibraries().XgetDeviceModelByBootID (bootID);

        if (deviceModelDefinition == nullptr)
            XUtility::XlogMessageString (XUtility::XlogWarning,
                                         "XHalvoranDeviceDefinition->XloadXML: cannot locate BootID for device= "
                                             + juce::String (XgetID()) + " ID=" + juce::String ((int) bootID));
    }

    compileType = readCompileType (e);
    return result;
}

int XHalvoranDeviceDefinition::XgetNetworkViewGUIObjectID() const noexcept
{
    return deviceModelDefinition != nullptr ? deviceModelDefinition->XgetNetworkViewTypeID()
                                            : DeviceDefinitionFields::defaultNetworkViewGUIObjectID;
}
