/*
 * Compiles the device's first schematic into four objects, judges them against what the mapped
 * unit reports, and later hands the same objects to that unit. XcompileDevice creates them as
 * members, compileForUnit and writeCardList fill them, and compareWithUnit turns their hashes into
 * a sync state. XpushProjectToPhysicalDevice adds what is only settled at push time, the network
 * tables and the generic protocols, then loads and drops them, so a push needs a compile before it
 * and uses it up. Both steps look the unit up afresh through getMappedUnit and answer for
 * themselves when there is none.
 */
#include "devices/XDravikDSPDevice.h"

#include "compile/XSchematicContainer.h"
#include "containers/ControlSchematicRole.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XSystemIO.h"
#include "devices/CompiledDesignCapture.h"
#include "devices/DSPDeviceMessageRows.h"
#include "devices/DSPSchematicValidation.h"
#include "devices/PanelDeviceSupport.h"
#include "devices/XDravikControlDevice.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XIO.h"
#include "model/XLink.h"

#include <cstring>

// The rack DSP device's compile, comparison with the processor and push.

namespace
{
    using namespace DSPDeviceMessageRows;

    constexpr int controlDeviceXMLType = 4;
    constexpr int numPresets = XSchematicContainer::numPresets;

    enum SyncState
    {
        syncSame = 1,
        syncDiffers = 2,
        syncOtherRate = 4
    };

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    // Climbs from the object's parent, not the object itself, and stops at the nearest project;
    // null when the object hangs outside one, so callers test the result.
    XProjectContainer* findProject (const XBaseObject& object)
    {
        for (auto* parent = object.XgetParentObject(); parent != nullptr; parent = parent->XgetParentObject())
            if (auto* project = dynamic_cast<XProjectContainer*> (parent))
                return project;

        return nullptr;
    }

    /** The mapped key of the device owning the source point of the link that feeds the input, and the point's number. */
    std::pair<juce::uint64, juce::uint32> describeSource (const XIO& input)
    {
        // Each link in the chain may be absent: no link on the input, a link without a source, or
        // a source point that belongs to something other than a device. All of these end in the
        // pair 0, 0, the same entry fillNetworkTables uses for unused places.
        if (auto* link = input.getInputLink())
            if (auto* source = link->XgetSourceIO())
                if (auto* device = dynamic_cast<XBaseDevice*> (source->getParentConnectivity()))
                    return { device->getMappedDeviceKey(), (juce::uint32) source->getNumber() };

        return { 0, 0 };
    }
}

DravikDSPUnit* XDravikDSPDevice::getMappedUnit() const
{
    // Null both when nothing is mapped and when the mapped device is of another kind, which lets
    // callers treat the two cases alike.
    return dynamic_cast<DravikDSPUnit*> (getMappedPhysicalDevice());
}

bool XDravikDSPDevice::hasCompiledData() const noexcept
{
    // One object is enough for true, whereas a load needs all four, so this does not tell whether
    // a push can succeed.
    return compiledNetlist != nullptr || compiledPresets != nullptr || compiledDesign != nullptr
        || compiledThirdPartyData != nullptr;
}

void XDravikDSPDevice::releaseCompiledData()
{
    // The hash goes with the objects because stillHoldsCompiledDesign compares it together with
    // them; clearing one without the other would mix two compiles. Calling this with nothing held
    // is harmless.
    compiledNetlist = nullptr;
    compiledPresets = nullptr;
    compiledDesign = nullptr;
    compiledThirdPartyData = nullptr;
    compiledControlDeviceHash.clear();
}

//==============================================================================
bool XDravikDSPDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                       juce::uint8& onlineState, int& syncState, juce::String& message,
                                       int& errorCode)
{
    auto* physicalDevice = getMappedPhysicalDevice();
    auto* unit = getMappedUnit();

    // A missing or foreign unit is an answer, not a failure: the result is true and the caller
    // learns of it from mapped and the error code.
    if (physicalDevice == nullptr || unit == nullptr)
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    mapped = true;
    mappedName = physicalDevice->XgetDeviceName();

    auto* project = findProject (*this);
    auto* presetContainer = project != nullptr ? project->XgetPresetContainer() : nullptr;
    const auto* rackDefinition = getDeviceDefinition();

    if (presetContainer == nullptr || rackDefinition == nullptr)
    {
        errorCode = 2;
        return false;
    }

    juce::Array<juce::uint64> dspDeviceKeys;

    // The remap table's second value is taken for each entry, and the resulting list goes into the
    // compiled design's device list.
    for (const auto& entry : tables.dspDeviceKeys)
        dspDeviceKeys.add (entry.second);

    const auto deviceKey = getMappedDeviceKey();

    // New objects replace whatever an earlier compile left, so nothing from a previous run can
    // carry over into this one. From here on a failure has to go through releaseCompiledData, or
    // half-filled objects would look like a finished compile to hasCompiledData.
    compiledNetlist = new XDSPDravikNetlist();
    compiledNetlist->XinitializeNetlistHeader (deviceKey, (juce::uint32) rackDefinition->XgetCoreCount());
    compiledPresets = new XDSPDravikPreset();
    compiledPresets->XinitializePresets (deviceKey);
    compiledDesign = new XDSPTavrinSchematic();
    compiledDesign->XsetHeader (deviceKey, project->XgetProjectID(), project->XgetPowerOnPreset());
    compiledDesign->XsetDeviceList (dspDeviceKeys);
    compiledThirdPartyData = new XDSPDravik3rdPartyControlConfig();
    compiledThirdPartyData->XsetDeviceID (deviceKey);

    // Every preset number is written, either enabled or cleared. A preset that exists but has an
    // empty name counts as absent and is cleared.
    for (int number = 0; number < numPresets; ++number)
    {
        auto* preset = presetContainer->XgetProjectPreset ((juce::uint16) number);

        if (preset != nullptr && preset->XgetName().isNotEmpty())
            compiledPresets->XenablePreset ((juce::uint16) number, preset->XgetName(), preset->XgetNoMute());
        else
            compiledPresets->XclearPreset ((juce::uint16) number);
    }

    // The built-in panel's parameters are tied to this device's component identifier and mapped
    // key before the schematic is compiled and before any control device is saved to the work
    // file.
    if (getBuiltInControlDevice() != nullptr)
        getBuiltInControlDevice()->XsetPanelParameterOwner (XDravikDevice::XgetComponentID(), deviceKey);

    const auto deviceName = XgetName();

    if (hasProjectRole (controllerRole))
    {
        // The control schematic adds its parameters to the netlist ahead of the DSP compile, which
        // receives the same netlist. A project without a control schematic of this role simply
        // skips the step, even though the device has the controller role.
        if (auto* controlSchematic = dynamic_cast<ControlSchematicRole*> (project->getControlSchematic()))
        {
            juce::uint32 parameterCount = 0, meterCount = 0;

            if (! controlSchematic->XgenerateNetlistParam (parameterCount, meterCount, compiledNetlist.get(),
                                                           errorCode, message))
            {
                releaseCompiledData();
                return false;
            }
        }
    }

    juce::String controlDeviceHash;

    if (! compileForUnit (*physicalDevice, deviceName, controlDeviceHash, errorCode, message))
    {
        releaseCompiledData();
        return false;
    }

    // The option flags and the card list must be in the netlist before compareWithUnit below asks
    // it for its hash.
    compiledNetlist->setWebFlag (webOption);
    compiledNetlist->setSchedulerFlag (schedulerOption);
    compiledNetlist->setControllerFlag (controllerOption);
    writeCardList();
    compiledControlDeviceHash = controlDeviceHash;

    // For an offline unit, onlineState and syncState are left as the caller passed them, so the
    // caller has to initialise both.
    if (physicalDevice->XisDeviceOnline())
    {
        onlineState = 1;
        syncState = compareWithUnit (*unit, controlDeviceHash);
    }

    return true;
}

bool XDravikDSPDevice::XvalidateDevice (int& severity, juce::String& message)
{
    return DSPSchematicValidation::validateSchematics (*this, getSchematics(), severity, message,
                                                       "XDravikDSPDevice::xpreCompileSchematics");
}

int XDravikDSPDevice::compareWithUnit (const DravikDSPUnit& unit, const juce::String& controlDeviceHash)
{
    // The sampling rate is checked first and outranks the rest: if the rate and the hashes both
    // differ, the answer is syncOtherRate, not syncDiffers. Without a schematic the rate check is
    // skipped. The rate is read from the live schematic, not from the compiled objects.
    auto* schematic = getFirstSchematic();

    if (schematic != nullptr && schematic->getSamplingRate() != unit.XgetDravikSamplingRate())
        return syncOtherRate;

    // Hashes remembered from an earlier session may belong to a device since reset or replaced.
    if (! unit.hasReportedDesign())
        return syncDiffers;

    // One differing hash out of netlist, schematic and control devices is enough for syncDiffers.
    // The hash calls use the compiled objects unchecked, so callers must hold them.
    if (compiledNetlist->XgetHash() != unit.XgetDravikNetlistHash()
        || compiledDesign->XgetHash() != unit.XgetDravikSchematicHash()
        || controlDeviceHash != unit.XgetDravikControlDeviceHash())
        return syncDiffers;

    // Presets are compared number by number, cleared ones included, so a preset deleted from the
    // project since the last load can show up as a difference.
    for (int number = 0; number < numPresets; ++number)
        if (compiledPresets->XgenerateHash ((juce::uint16) number) != unit.XgetDravikPresetHash (number))
            return syncDiffers;

    return syncSame;
}

bool XDravikDSPDevice::stillHoldsCompiledDesign()
{
    auto* unit = getMappedUnit();

    // The null checks come first because compareWithUnit dereferences the netlist, presets and
    // design. After a push these are released, so the answer is false until the next compile.
    return unit != nullptr && compiledNetlist != nullptr && compiledPresets != nullptr && compiledDesign != nullptr
        && compareWithUnit (*unit, compiledControlDeviceHash) == syncSame;
}

bool XDravikDSPDevice::compileForUnit (DiscoveredDevice& physicalDevice, const juce::String& deviceName,
                                       juce::String& controlDeviceHash, int& errorCode, juce::String& message)
{
    const auto deviceKey = getMappedDeviceKey();
    const auto designFile = PanelDeviceSupport::getWorkFile (deviceKey, "Schematic.xml");
    // Only the first schematic is compiled; further ones among the children play no part in the
    // compiled objects.
    auto* schematic = getSchematics().getFirst();

    if (schematic == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (designMissingRow, deviceName);
        errorCode = 2;
        return false;
    }

    // The type and core count are set again from the definition before validation and compile, so
    // that both work with this device's hardware.
    if (const auto* rackDefinition = getDeviceDefinition())
        schematic->XsetDSPTypeAndCoreCount (rackDefinition->XgetDSPDeviceType(), rackDefinition->XgetCoreCount());

    if (! schematic->XvalidateDSPModules (this, &physicalDevice, message))
    {
        // The text is rebuilt rather than appended to, because the module details must stand
        // between the heading with the device name and the closing advice. Whatever was in message
        // before the validation also ends up in that middle part.
        message = messageText (unsupportedModulesRow) + "\"" + deviceName + "\"\n\n" + message
                  + messageText (removeModulesRow);
        return false;
    }

    if (! schematic->XcompileSchematic (this, compiledNetlist.get(), compiledPresets.get(),
                                        compiledThirdPartyData.get(), errorCode, message))
        return false;

    // Capturing comes after the compile, so a schematic that fails to compile never reaches
    // compiledDesign or the work file.
    if (! CompiledDesignCapture::capture (*schematic, designFile, true, *compiledDesign, deviceName,
                                          "XDravikDSPDevice::XgenericPushProjectToPhysicalDevice", errorCode, message))
        return false;
    controlDeviceHash.clear();

    // Without attached control devices no file is written, and the cleared hash is what
    // compareWithUnit sets against the unit's. Any file from an earlier compile is left alone
    // here.
    if (getAttachedControlDevices().isEmpty())
        return true;

    return writeControlDeviceFile (PanelDeviceSupport::getWorkFile (physicalDevice.XgetDeviceKey(), "LumoraConfig.xml"),
                                   controlDeviceHash);
}

bool XDravikDSPDevice::writeControlDeviceFile (const juce::File& file, juce::String& hash) const
{
    // The previous file goes first, so a failed save cannot leave old panel data to be taken for
    // the current one. failedStep remembers where the writer stopped: 1 for the header, 2 for the
    // footer, 0 when a control device or the save itself failed, which is not logged here.
    file.deleteFile();
    int failedStep = 0;

    // The panels read this file back later and it carries their passwords:
    // it is written whole or not at all, readable by its owner alone.
    const auto ownedFolder = XSystemSettings::XgetSystemSettings().getOwnedFolderFor (file);
    const bool written = XUtility::saveOwnedFile (ownedFolder, file, [&] (juce::OutputStream& stream)
    {
        if (! XUtility::XwriteXMLFileHeader (stream, controlDeviceXMLType))
        {
            failedStep = 1;
            return false;
        }

        // Attached entries of another type are passed over. The order of the attached list is the
        // order in the file, so reordering the list changes the hash even when the panels are the
        // same.
        for (auto* device : getAttachedControlDevices())
            if (auto* controlDevice = dynamic_cast<XDravikControlDevice*> (device))
                if (! controlDevice->XsaveXML (stream, true, false, false))
                    return false;

        if (! XUtility::XwriteXMLFileFooter (stream))
        {
            failedStep = 2;
            return false;
        }

        return true;
    }, true);

    if (failedStep == 1)
        logError ("XDravikDSPDevice::XgenericCompileDSPDevice: Error writing header");
    else if (failedStep == 2)
        logError ("XDravikDSPDevice::XgenericCompileDSPDevice: Error writing footer");

    if (! written)
        return false;

    // The hash is taken from the finished file on disk, so it can only be computed once the save
    // has succeeded.
    hash = XUtility::XgetFileMD5HexString (file);
    return true;
}

void XDravikDSPDevice::writeCardList()
{
    const auto* rackDefinition = getDeviceDefinition();

    // Devices with neither configurable slots nor hardcoded cards keep the card list the netlist
    // already has; it is not even cleared.
    if (compiledNetlist == nullptr || rackDefinition == nullptr
        || ! (rackDefinition->XareCardSlotsConfigurable() || rackDefinition->XhasHardcodedCards()))
        return;

    compiledNetlist->XclearCardList();

    // A hardcoded list wins over the slots, even if the definition also marks them configurable.
    if (rackDefinition->XhasHardcodedCards())
    {
        const auto& cards = rackDefinition->XgetHardcodedCardList();
        compiledNetlist->XsetCardList (cards.size(), std::vector<juce::int32> (cards.begin(), cards.end()));
        return;
    }

    // The loop ends at the smaller of the slot count and maxCards; slots beyond that are not
    // listed. Slot 0 becomes the first entry, so list position and slot number agree.
    for (int slot = 0; slot < rackDefinition->XgetCardSlotCount() && slot < XDSPDravikNetlist::maxCards; ++slot)
        compiledNetlist->XaddCard (XgetSlotCardTypeID (slot));
}

//==============================================================================
void XDravikDSPDevice::fillNetworkTables()
{
    // Two separate counters let logic and voltage points interleave freely among the inputs: the
    // order logic, voltage, logic fills logic entries 0 and 1 and voltage entry 0. An unlinked
    // point still takes an entry, which keeps later points at their places.
    int logicEntries = 0, voltageEntries = 0;

    for (auto* point : getInputPoints())
    {
        const bool isLogic = dynamic_cast<XSystemNetworkLogicIO*> (point) != nullptr;
        const bool isVoltage = dynamic_cast<XSystemNetworkControlIO*> (point) != nullptr;

        // Other kinds of point are skipped, and so is a point whose own table is full; the other
        // table can still take entries after that.
        if (! ((isLogic && logicEntries < XDSPDravikNetlist::networkConfigEntries)
               || (isVoltage && voltageEntries < XDSPDravikNetlist::networkConfigEntries)))
            continue;

        const auto [key, number] = describeSource (*point);
        // The 64-bit key is split into two 32-bit halves: 0x0000000500000007 gives low 7 and high
        // 5.
        const auto low = (juce::uint32) (key & 0xffffffffu), high = (juce::uint32) (key >> 32);

        if (isLogic)
            compiledNetlist->XsetNetworkLogicConfig (logicEntries++, low, high, number);
        else
            compiledNetlist->XsetNetworkVoltageConfig (voltageEntries++, low, high, number);
    }

    // Unused entries are written as zeros, so the tables hold no leftovers when fewer points exist
    // than entries.
    while (logicEntries < XDSPDravikNetlist::networkConfigEntries)
        compiledNetlist->XsetNetworkLogicConfig (logicEntries++, 0, 0, 0);

    while (voltageEntries < XDSPDravikNetlist::networkConfigEntries)
        compiledNetlist->XsetNetworkVoltageConfig (voltageEntries++, 0, 0, 0);
}

bool XDravikDSPDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                     bool skipDante, juce::String& message)
{
    auto* physicalDevice = getMappedPhysicalDevice();
    auto* unit = getMappedUnit();
    const auto deviceName = XgetName();

    // Even this early refusal drops the compiled objects, since they were made for a mapping that
    // no longer holds.
    if (getMappedDeviceKey() == 0 || physicalDevice == nullptr || unit == nullptr)
    {
        releaseCompiledData();
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    // The tables are filled now rather than at compile time, so the keys are those the source
    // devices are mapped to at the moment of the push.
    if (compiledNetlist != nullptr)
        fillNetworkTables();

    const auto protocolFile = PanelDeviceSupport::getWorkFile (getMappedDeviceKey(), "ControlGenericProtocol.xml");
    // The old protocol file is removed before the role is checked, so a device that has lost the
    // controller role does not keep one.
    protocolFile.deleteFile();

    if (! attachControllerProtocols (protocolFile))
    {
        releaseCompiledData();
        message << PanelDeviceSupport::rowMessage (loadFailedRow, deviceName);
        return false;
    }

    const bool loaded = loadCompiledData (*unit, *physicalDevice, deviceName, pushedDevices, fullLoad, message);
    // Released whether or not the load worked. A second push without a new compile therefore ends
    // in the message for missing compiled data.
    releaseCompiledData();

    if (! loaded)
        return false;

    // The base class's part runs only after a successful load and decides the final result.
    return XDravikDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

bool XDravikDSPDevice::attachControllerProtocols (const juce::File& protocolFile)
{
    auto* project = findProject (*this);
    auto* controlSchematic = project != nullptr ? dynamic_cast<ControlSchematicRole*> (project->getControlSchematic())
                                                : nullptr;

    // Having nothing to attach counts as success. A missing netlist is also passed over here,
    // because loadCompiledData reports it with its own message.
    if (! hasProjectRole (controllerRole) || compiledNetlist == nullptr || controlSchematic == nullptr)
        return true;

    juce::Array<int> protocolIDs;
    controlSchematic->XcollectGenericProtocolIDs (protocolIDs);
    // The buffer is emptied before the list is tested, so a schematic that uses no generic
    // protocol leaves none in the netlist.
    compiledNetlist->XfreeProtocolBuffer();

    if (protocolIDs.isEmpty())
        return true;

    const auto& library = XDefinitionLibraryManager::XgetInstance();

    const bool written = XUtility::saveOwnedFile (XSystemSettings::XgetSystemSettings().getOwnedFolderFor (protocolFile),
                                                  protocolFile,
                                                  [&] (juce::OutputStream& stream)
    {
        if (! library.XexportGenericProtocolXMLHeader (&stream))
            return false;

        for (auto protocolID : protocolIDs)
            if (! library.XexportGenericProtocolXML (&stream, protocolID))
                return false;

        return library.XexportGenericProtocolXMLFooter (&stream);
    });

    // The bytes are read back from the saved file, so the netlist carries what is actually on
    // disk. An empty file is treated like a failed write.
    juce::MemoryBlock data;

    // Without the definitions the controller could not speak to the devices
    // its schematic drives, so the push stops rather than load it short.
    if (! written || ! protocolFile.loadFileAsData (data) || data.isEmpty())
    {
        logError ("XDravikDSPDevice::XpushProjectToPhysicalDevice: Error writing generic protocol file");
        return false;
    }

    if (auto* block = compiledNetlist->XallocateProtocolBuffer (data.getSize()))
        std::memcpy (block, data.getData(), data.getSize());

    return true;
}

bool XDravikDSPDevice::loadCompiledData (DravikDSPUnit& unit, DiscoveredDevice& physicalDevice,
                                         const juce::String& deviceName, juce::Array<DiscoveredDevice*>& pushedDevices,
                                         bool fullLoad, juce::String& message)
{
    if (compiledNetlist == nullptr || compiledPresets == nullptr || compiledDesign == nullptr
        || compiledThirdPartyData == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    if (getSchematics().isEmpty())
    {
        message << PanelDeviceSupport::rowMessage (designMissingRow, deviceName);
        return false;
    }

    auto* project = findProject (*this);
    const auto projectPath = project != nullptr ? project->XgetProjectFilePath() : juce::String();

    // The device is listed before the load is tried, so it stays in pushedDevices even when the
    // load fails.
    pushedDevices.add (&physicalDevice);

    // The unit is told whether control devices are attached by the same list that decided in
    // compileForUnit whether their file was written. An empty path is passed when the device is
    // outside a project.
    if (! unit.XloadCompiledDSPData (fullLoad, compiledNetlist, compiledPresets, compiledDesign, compiledThirdPartyData,
                                     ! getAttachedControlDevices().isEmpty(), deviceName, projectPath))
    {
        message << PanelDeviceSupport::rowMessage (loadFailedRow, deviceName);
        return false;
    }

    return true;
}

//==============================================================================
bool XDravikDSPDevice::XupdateFromPhysicalDevice (int, int)
{
    auto* physicalDevice = getMappedPhysicalDevice();

    // The whole condition goes in as one flag, so the shared reread routine also handles an
    // unmapped or offline unit.
    return rereadCurrentValuesFromUnit (physicalDevice != nullptr && getMappedUnit() != nullptr
                                        && physicalDevice->XisDeviceOnline());
}

bool XDravikDSPDevice::XisSchedulerOutOfDate (const juce::String& scheduleHash) const
{
    auto* unit = getMappedUnit();
    const bool option = hasProjectRole (schedulerRole);

    // The hash counts only while the option is on. Option on and unit off, or the reverse, is out
    // of date at once; both off is up to date whatever the hashes say; both on depends on the
    // hash. Without a unit the answer is false.
    return unit != nullptr
        && (option != unit->XisDravikSchedulerOn() || (option && scheduleHash != unit->XgetDravikSchedulerHash()));
}

bool XDravikDSPDevice::XisControllerOutOfDate (const juce::String& controlSchematicHash) const
{
    auto* unit = getMappedUnit();
    const bool option = hasProjectRole (controllerRole);

    // The same rule as for the scheduler, with the unit's controller state and the control
    // schematic's hash.
    return unit != nullptr
        && (option != unit->XisDravikControllerOn() || (option && controlSchematicHash != unit->XgetDravikControllerHash()));
}
