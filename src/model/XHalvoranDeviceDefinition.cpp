/*
 * Reads a compact device model from its XML element into plain fields. The base class loads first
 * and can reject the element; the common fields follow, then the limits and module numbers, and
 * last the link to the device model, which depends on the boot identifier read before it. The
 * definition library manager is needed only during that lookup, while the model it returns is kept
 * as a plain pointer for later queries.
 */
#include "model/XHalvoranDeviceDefinition.h"

#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionXMLNames.h"

namespace A = XDefinitionXMLNames::Attributes;
namespace V = XDefinitionXMLNames::Values;
using namespace XDefinitionAttributes;

namespace
{
    // Memory kinds the definition gives: Data Mem A, Program Mem A, External Mem.
    constexpr size_t dataMemoryA = 0;
    constexpr size_t programMemoryA = 2;
    // The highest index in use, and the last valid one for an array of XnumMemoryKinds (7)
    // entries.
    constexpr size_t externalMemory = 6;

    int readCompileType (const DefinitionElement& element)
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

        // The comparison below is exact, including letter case, so text in another case falls
        // through to XcompileNone. That does not make the load fail.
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
    // Resolved at each call and not at construction, so a default-constructed definition does not
    // touch the process's manager until it loads.
    return libraries != nullptr ? *libraries : XDefinitionLibraryManager::XgetInstance();
}

int XHalvoranDeviceDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XConnectivityObjectDefinition::loadDefinition (element);

    // On rejection the fields of this class keep their earlier values, and no device model is
    // looked up.
    if (result == 0)
        return 0;

    // The value is read as an int and then narrowed: 40000 becomes -25536 and 65535 becomes -1,
    // with no message.
    const auto read16 = [&element] (const XObjectXMLKey& key) { return (juce::int16) XreadInteger (element, key); };

    common.read (element, true);
    maxMips = XreadInteger (element, A::maxMips);
    // Cleared first so that the four kinds not set below (1, 3, 4 and 5) are 0 even if the object
    // is loaded a second time.
    maxMemory = {};
    maxMemory[dataMemoryA] = XreadInteger (element, A::maxDataMemory);
    maxMemory[programMemoryA] = XreadInteger (element, A::maxProgramMemory);
    maxMemory[externalMemory] = XreadInteger (element, A::maxExternalMemory);
    maxIO = read16 (A::maxIO);
    maxNetworkIO = read16 (A::maxNetworkIO);
    maxReservedIO = read16 (A::maxReservedIO);
    maxLogicIO = read16 (A::maxLogicIO);
    hardwareModuleID = read16 (A::hardwareModuleID);
    maxHardwareChannels = read16 (A::maxHardwareChannels);
    hardwareModuleDefinition = read16 (A::hardwareModuleDefinition);
    systemModuleID = read16 (A::systemModuleID);
    maxSystemChannels = read16 (A::maxSystemChannels);
    systemModuleDefinition = read16 (A::systemModuleDefinition);
    cpuModuleID = read16 (A::cpuModuleID);
    maxCPUChannels = read16 (A::maxCPUChannels);
    cpuModuleDefinition = read16 (A::cpuModuleDefinition);
    // Must come after the base load, which supplies the identifier passed along here, and after
    // common.read, which supplies the boot identifier. The result may be null, and the load still
    // succeeds.
    deviceModelDefinition = DeviceDefinitionFields::findDeviceModel (getLibraries(), common.bootID,
                                                                     "XHalvoranDeviceDefinition", XgetID());
    compileType = readCompileType (element);
    return result;
}

int XHalvoranDeviceDefinition::XgetNetworkViewGUIObjectID() const noexcept
{
    // The link is passed on even when null, as it is before a load, so the helper has to handle a
    // device without a model.
    return DeviceDefinitionFields::getNetworkViewGUIObjectID (deviceModelDefinition);
}
