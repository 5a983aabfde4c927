/*
 * Compiles the first schematic of a compact DSP device and loads the result into its unit.
 * XcompileDevice checks the mapping, prepares the compiled data and calls compileForUnit, which
 * fills the pieces through XgenericCompileDSPDevice and compares hashes with an online unit.
 * XpushProjectToPhysicalDevice later hands these pieces over and releases them. The static steps
 * get schematics and data as parameters and use no members, so they can serve another device
 * class.
 */
#include "devices/XHalvoranDSPDevice.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/CompiledDesignCapture.h"
#include "devices/DSPDeviceMessageRows.h"
#include "devices/DSPSchematicValidation.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XTextLookup.h"
#include "model/XDravikDeviceDefinition.h"

// The compile road of the compact DSP device, and the steps of it that the
// console device runs on its own schematics.

namespace
{
    using namespace DSPDeviceMessageRows;

    // These numbers leave through the plain int syncState, so callers depend on them. For an
    // offline unit neither is assigned and the caller's value stays.
    enum SyncState
    {
        syncSame = 1,
        syncDiffers = 2
    };

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // The search starts at the object's parent and climbs until an ancestor is a project. It gives
    // null for a device outside a project, which XcompileDevice turns into error code 2.
    XProjectContainer* findProject (const XBaseObject& object)
    {
        for (auto* parent = object.XgetParentObject(); parent != nullptr; parent = parent->XgetParentObject())
            if (auto* project = dynamic_cast<XProjectContainer*> (parent))
                return project;

        return nullptr;
    }
}

//==============================================================================
bool XHalvoranDSPDevice::xpreCompileSchematics (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                                                int& severity, juce::String& message)
{
    return DSPSchematicValidation::validateSchematics (device, schematics, severity, message);
}

// The checks run before any compile work: unit type, schematic, the four target pieces, then the
// modules. On failure the pieces may be partly filled, and discarding them is left to the caller,
// as compileForUnit does.
bool XHalvoranDSPDevice::XgenericCompileDSPDevice (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                                                   const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                                   XDSPHalvoranNetlist* netlist, XDSPHalvoranPreset* presets,
                                                   XDSPTavrinSchematic* design,
                                                   XDSPHalvoran3rdPartyControlConfig* thirdPartyData,
                                                   int& errorCode, juce::String& message)
{
    if (physicalDevice == nullptr || dynamic_cast<HalvoranDSPUnit*> (physicalDevice) == nullptr)
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    // Only the first design is compiled: a compact processor runs one.
    auto* schematic = schematics.getFirst();

    if (schematic == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (designMissingRow, deviceName);
        errorCode = 2;
        return false;
    }

    if (netlist == nullptr || presets == nullptr || design == nullptr || thirdPartyData == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        errorCode = 2;
        return false;
    }

    // The validation collects the unsupported modules in the message, which is why the heading row
    // is put in front of that text and the removal hint after it.
    if (! schematic->XvalidateDSPModules (&device, physicalDevice, message))
    {
        message = messageText (unsupportedModulesRow) + "\"" + deviceName + "\"\n\n" + message
                  + messageText (removeModulesRow);
        return false;
    }

    // The design piece is not filled by this call. The capture below does that from the
    // schematic's file, and only after the compile has succeeded.
    if (! schematic->XcompileSchematic (&device, netlist, presets, thirdPartyData, errorCode, message))
        return false;

    const auto designFile = PanelDeviceSupport::getWorkFile (physicalDevice->XgetDeviceKey(), "Schematic.xml");
    return CompiledDesignCapture::capture (*schematic, designFile, false, *design, deviceName,
                                           "XHalvoranDSPDevice::XgenericPushProjectToPhysicalDevice", errorCode, message);
}

bool XHalvoranDSPDevice::xloadDSPDataToDevice (const juce::String& deviceName,
                                               const juce::Array<XSchematicContainer*>& schematics,
                                               DiscoveredDevice* physicalDevice, XDSPHalvoranNetlist* netlist,
                                               XDSPHalvoranPreset* presets, XDSPTavrinSchematic* design,
                                               XDSPHalvoran3rdPartyControlConfig* thirdPartyData,
                                               juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                               juce::String& message)
{
    // A null device and a device of another type both give null here, so one test answers both.
    auto* unit = dynamic_cast<HalvoranDSPUnit*> (physicalDevice);

    if (unit == nullptr)
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    if (netlist == nullptr || presets == nullptr || design == nullptr || thirdPartyData == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    // The schematics themselves are not read for the load, which sends the compiled pieces; the
    // list only has to contain something.
    if (schematics.isEmpty())
    {
        message << PanelDeviceSupport::rowMessage (designMissingRow, deviceName);
        return false;
    }

    // Added before the load is tried, so a unit that refuses the load is in the list as well.
    pushedDevices.add (physicalDevice);

    if (! unit->XloadNetlistPresetSchematic (netlist, presets, design, thirdPartyData, deviceName, fullLoad))
    {
        message << PanelDeviceSupport::rowMessage (loadFailedRow, deviceName);
        return false;
    }

    return true;
}

bool XHalvoranDSPDevice::compileForUnit (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                                         const juce::String& deviceName, DiscoveredDevice& physicalDevice,
                                         HalvoranCompiledData& data, bool withPresets, juce::uint8& onlineState,
                                         int& syncState, int& errorCode, juce::String& message)
{
    // The raw pointers are only lent for the compile; data goes on holding the pieces.
    if (! XgenericCompileDSPDevice (device, schematics, deviceName, &physicalDevice, data.netlist.get(),
                                    data.presets.get(), data.design.get(), data.thirdPartyData.get(), errorCode, message))
    {
        // Some pieces may already be filled when a later step fails. Releasing them all prevents a
        // half-made design from being pushed.
        data.release();
        return false;
    }

    // The generic compile has refused any device that is no compact DSP unit.
    if (physicalDevice.XisDeviceOnline())
    {
        onlineState = 1;
        // A reference cast throws std::bad_cast on a wrong type instead of giving null, so it must
        // stay behind the type check of the generic compile.
        syncState = compareWithUnit (data, dynamic_cast<HalvoranDSPUnit&> (physicalDevice), withPresets);
    }

    return true;
}

// The first difference ends the comparison. The pieces are used without null checks, so data must
// be complete: compileForUnit calls this only after a successful compile, and unitHolds tests
// isComplete first.
int XHalvoranDSPDevice::compareWithUnit (const HalvoranCompiledData& data, const HalvoranDSPUnit& unit, bool withPresets)
{
    // Hashes remembered from an earlier session may belong to a device since reset or replaced.
    if (! unit.hasReportedDesign())
        return syncDiffers;

    if (data.netlist->XgetHash() != unit.XgetHalvoranNetlistHash()
        || data.design->XgetHash() != unit.XgetHalvoranSchematicHash())
        return syncDiffers;

    if (! withPresets)
        return syncSame;

    // The hashes are generated before the loop reads them. The const on data does not extend to
    // the object behind its pointer, so this is allowed here.
    data.presets->XgenerateAllHashes();

    // Runs through presets 0 to 69. If preset 12 is the first to differ, the result is 2 after 13
    // comparisons and the remaining 57 are not looked at.
    for (int number = 0; number < numPresets; ++number)
        if (data.presets->XgetHash ((juce::uint16) number) != unit.XgetHalvoranPresetHash (number))
            return syncDiffers;

    return syncSame;
}

bool XHalvoranDSPDevice::unitHolds (const HalvoranCompiledData& data, const DiscoveredDevice* physicalDevice,
                                    bool withPresets)
{
    auto* unit = dynamic_cast<const HalvoranDSPUnit*> (physicalDevice);
    // The order of the tests matters: the unit must exist and the data be complete before
    // compareWithUnit uses either of them.
    return unit != nullptr && data.isComplete() && compareWithUnit (data, *unit, withPresets) == syncSame;
}

bool XHalvoranDSPDevice::stillHoldsCompiledDesign()
{
    // Once a push has released the data the answer is false until the next successful compile.
    return unitHolds (compiled, getMappedPhysicalDevice(), true);
}

//==============================================================================
bool XHalvoranDSPDevice::hasCompiledData() const noexcept
{
    return ! compiled.isEmpty();
}

bool XHalvoranDSPDevice::XvalidateDevice (int& severity, juce::String& message)
{
    return xpreCompileSchematics (*this, getSchematics(), severity, message);
}

bool XHalvoranDSPDevice::XcompileDevice (const DeviceRemapTables&, bool& mapped, juce::String& mappedName,
                                         juce::uint8& onlineState, int& syncState, juce::String& message,
                                         int& errorCode)
{
    auto* physicalDevice = getMappedPhysicalDevice();
    auto* unit = getMappedUnit();

    // Returning true with error code 1 lets the caller tell a device that has no unit to compile
    // for from a compile that failed, which returns false.
    if (getMappedDeviceKey() == 0 || physicalDevice == nullptr || unit == nullptr)
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    mapped = true;
    mappedName = physicalDevice->XgetDeviceName();

    auto* project = findProject (*this);

    // The null test guards the dereference of project. The preparation must succeed before
    // compileForUnit takes the piece pointers out of the compiled data.
    if (project == nullptr || ! compiled.prepare (getMappedDeviceKey(), *project))
    {
        errorCode = 2;
        return false;
    }

    // The list holds pointers, so the DSP type set on the first schematic below is seen by the
    // compile that receives this same list.
    const auto schematics = getSchematics();

    // A design added after the load has not had the definition's family yet.
    if (const auto* compactDefinition = getDeviceDefinition())
        if (auto* first = schematics.getFirst())
            first->XsetDSPTypeAndCoreCount (compactDefinition->XgetDSPDeviceType(), compactDefinition->XgetCoreCount());

    // The true asks for the preset comparison too, so a unit counts as the same only if all its
    // preset hashes match.
    return compileForUnit (*this, schematics, XgetName(), *physicalDevice, compiled, true, onlineState, syncState,
                           errorCode, message);
}

bool XHalvoranDSPDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                       bool skipDante, juce::String& message)
{
    auto* physicalDevice = getMappedPhysicalDevice();
    const auto deviceName = XgetName();

    if (getMappedDeviceKey() == 0 || physicalDevice == nullptr)
    {
        // Released on this exit too, so that a design compiled for an earlier mapping cannot reach
        // a unit mapped later.
        compiled.release();
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    // Without a preceding compile the piece pointers are null, and the load step refuses them with
    // a message.
    const bool loaded = xloadDSPDataToDevice (deviceName, getSchematics(), physicalDevice, compiled.netlist.get(),
                                              compiled.presets.get(), compiled.design.get(),
                                              compiled.thirdPartyData.get(), pushedDevices, fullLoad, message);

    // The load keeps its own references: the next push needs a new compile.
    compiled.release();

    // The inherited push runs only after a successful load, and works with the same list of pushed
    // devices.
    if (! loaded)
        return false;

    return XHalvoranDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}
