#include "devices/XHalvoranDSPDevice.h"

#include "compile/XSchematicContainer.h"
#include "containers/ContainerEditors.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/CompiledDesignCapture.h"
#include "devices/DeviceElementWriting.h"
#include "devices/DSPSchematicValidation.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XObjectXMLNames.h"

#include <cstring>

namespace Elements = XObjectXMLNames::Elements;

namespace
{
    enum MessageRow
    {
        loadFailedRow = 67,
        compiledDataMissingRow = 68,
        designMissingRow = 69,
        unsupportedModulesRow = 125,
        removeModulesRow = 126,
        designNotReadRow = 140,
        designNotLoadedRow = 260,
        designNotSuitableRow = 261
    };

    enum SyncState
    {
        syncSame = 1,
        syncDiffers = 2
    };

    // Point kinds of the compact IO modules: analogue, network and logic.
    enum PointKind
    {
        networkPoints = 2,
        analoguePoints = 4,
        logicPoints = 5
    };

    constexpr int schematicEditorTypeID = 220001;
    constexpr int schematicXMLType = 1;

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    XProjectContainer* findProject (const XBaseObject& object)
    {
        for (auto* parent = object.XgetParentObject(); parent != nullptr; parent = parent->XgetParentObject())
            if (auto* project = dynamic_cast<XProjectContainer*> (parent))
                return project;

        return nullptr;
    }
}

XHalvoranDSPDevice::XHalvoranDSPDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice), DSPDeviceServices (*this, *this)
{
    setAllowedChildElements ({ Elements::schematic });
}

XHalvoranDSPDevice::~XHalvoranDSPDevice()
{
    releaseCompiledData();
}

bool XHalvoranDSPDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, Elements::halvoranDevice, [&]
    {
        return XHalvoranDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

bool XHalvoranDSPDevice::XloadXML (const juce::XmlElement& element)
{
    if (! XHalvoranDevice::XloadXML (element))
        return false;

    applyDefinitionToSchematics();
    rebuildThirdPartyControlState();
    return true;
}

void XHalvoranDSPDevice::applyDefinitionToSchematics()
{
    const auto* compactDefinition = getDeviceDefinition();

    if (compactDefinition == nullptr)
        return;

    const auto schematics = getSchematics();

    for (auto* schematic : schematics)
    {
        schematic->XsetHardwarePanelName (compactDefinition->XgetHardwarePanelName());
        schematic->XsetFixedModuleChannelCounts (compactDefinition->XgetMaxHardwareChannels(), compactDefinition->XgetMaxSystemChannels(),
                                                 compactDefinition->XgetMaxCPUChannels(), compactDefinition->XgetMaxHardwareMicPreChannels(),
                                                 compactDefinition->XgetMaxHardwareLogicOutChannels());
        schematic->XsetDSPTypeAndCoreCount (compactDefinition->XgetDSPDeviceType(), compactDefinition->XgetCoreCount());

        if (compactDefinition->XgetDSPDeviceType() == 0)
        {
            schematic->XsetActivePhysicalIOCounts (analoguePoints, compactDefinition->XgetNumInputs(), compactDefinition->XgetNumOutputs());
            schematic->XsetActivePhysicalIOCounts (networkPoints, compactDefinition->XgetNumNetworkInputs(),
                                                   compactDefinition->XgetNumNetworkOutputs());
            schematic->XsetActivePhysicalIOCounts (logicPoints, compactDefinition->XgetNumLogicInputs(),
                                                   compactDefinition->XgetNumLogicOutputs());
        }
    }

    // The resources belong to the processor, which the last design describes.
    if (schematics.isEmpty())
        return;

    std::array<juce::uint32, XSchematicContainer::numMemoryKinds> memory {};

    if (const auto* processor = compactDefinition->XgetProcessorDefinition())
    {
        for (int kind = 0; kind < XSchematicContainer::numMemoryKinds; ++kind)
            memory[(size_t) kind] = (juce::uint32) juce::jmax (0, processor->XgetMaxMemory (kind));

        schematics.getLast()->XsetDSPResourceLimits ((juce::uint32) juce::jmax (0, processor->XgetMaxMips()), memory,
                                                     processor->XgetMaxAudioIO(), processor->XgetMaxNetworkIO(),
                                                     processor->XgetSamplingRates());
    }
    else
    {
        schematics.getLast()->XsetDSPResourceLimits (0, memory, 0, 0, {});
    }
}

//==============================================================================
bool XHalvoranDSPDevice::XisModulePresetNameAvailable (juce::uint16, const juce::String& entryName)
{
    return XHalvoranDevice::XisModulePresetNameAvailable (XHalvoranDevice::XgetComponentID(), entryName);
}

int XHalvoranDSPDevice::XgetModulePresetCount (juce::uint16)
{
    return XHalvoranDevice::XgetModulePresetCount (XHalvoranDevice::XgetComponentID());
}

bool XHalvoranDSPDevice::XaddModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID,
                                           const juce::String& entryName)
{
    return XHalvoranDevice::XaddModulePreset (key, XHalvoranDevice::XgetComponentID(), moduleComponentID, entryName);
}

bool XHalvoranDSPDevice::XremoveModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID)
{
    return XHalvoranDevice::XremoveModulePreset (key, XHalvoranDevice::XgetComponentID(), moduleComponentID);
}

bool XHalvoranDSPDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                              juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 0;
    auto* schematic = getSchematics().getFirst();

    if (schematic == nullptr)
    {
        logError ("XHalvoranDSPDevice::XcreateObjectEditor: Not able to obtain schematic for device");
        return false;
    }

    if (auto editor = ContainerEditors::create (schematicEditorTypeID, parentComponent, *schematic))
        editors.add (editor.release());

    return true;
}

std::unique_ptr<XBaseObject> XHalvoranDSPDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                               XBaseObject* child)
{
    if (child != nullptr && getSchematics().contains (dynamic_cast<XSchematicContainer*> (child)))
        return ContainerEditors::create (schematicEditorTypeID, parentComponent, *child);

    logError ("XHalvoranDSPDevice->XcreateObjectEditorForChild: Child not found!");
    return {};
}

XBaseObject* XHalvoranDSPDevice::XcreateDefaultChild()
{
    const auto* compactDefinition = getDeviceDefinition();
    auto schematic = XBaseObject::XcreateObject (XSchematicContainer::typeID, this);
    auto* created = dynamic_cast<XSchematicContainer*> (schematic.get());

    if (compactDefinition == nullptr || compactDefinition->XgetChild().isEmpty() || created == nullptr
        || ! created->XloadContainerXMLFromResource (compactDefinition->XgetChild()))
    {
        logError ("XHalvoranDSPDevice::XcreateDefaultChild: Error creating child schematic");
        return nullptr;
    }

    XaddChild (std::move (schematic));
    applyDefinitionToSchematics();
    return created;
}

//==============================================================================
bool XHalvoranDSPDevice::recallPresetOnDevice (int presetNumber)
{
    if (auto* unit = getMappedUnit())
        return unit->XrecallHalvoranPreset (presetNumber);

    return true;
}

HalvoranDSPUnit* XHalvoranDSPDevice::getMappedUnit() const
{
    return dynamic_cast<HalvoranDSPUnit*> (getMappedPhysicalDevice());
}

bool XHalvoranDSPDevice::hasCompiledData() const noexcept
{
    return compiledNetlist != nullptr || compiledPresets != nullptr || compiledDesign != nullptr
        || compiledThirdPartyData != nullptr;
}

void XHalvoranDSPDevice::releaseCompiledData()
{
    compiledNetlist = nullptr;
    compiledPresets = nullptr;
    compiledDesign = nullptr;
    compiledThirdPartyData = nullptr;
}

bool XHalvoranDSPDevice::XvalidateDevice (int& severity, juce::String& message)
{
    return DSPSchematicValidation::validateSchematics (*this, getSchematics(), severity, message);
}

bool XHalvoranDSPDevice::XcompileDevice (const DeviceRemapTables&, bool& mapped, juce::String& mappedName,
                                         juce::uint8& onlineState, int& syncState, juce::String& message,
                                         int& errorCode)
{
    auto* physicalDevice = getMappedPhysicalDevice();
    auto* unit = getMappedUnit();

    if (getMappedDeviceKey() == 0 || physicalDevice == nullptr || unit == nullptr)
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    mapped = true;
    mappedName = physicalDevice->XgetDeviceName();

    auto* project = findProject (*this);
    auto* presetContainer = project != nullptr ? project->XgetPresetContainer() : nullptr;

    if (presetContainer == nullptr)
    {
        errorCode = 2;
        return false;
    }

    const auto deviceKey = getMappedDeviceKey();

    compiledNetlist = new XDSPHalvoranNetlist();
    compiledNetlist->XinitializeNetlistHeader (deviceKey, 1);
    compiledPresets = new XDSPHalvoranPreset();
    compiledPresets->XinitializePresets (deviceKey);
    compiledDesign = new XDSPTavrinSchematic();
    compiledDesign->XsetHeader (deviceKey, {}, project->XgetPowerOnPreset());
    compiledThirdPartyData = new XDSPHalvoran3rdPartyControlConfig();
    compiledThirdPartyData->XsetDeviceID (deviceKey);

    for (int number = 0; number < numPresets; ++number)
    {
        auto* preset = presetContainer->XgetProjectPreset ((juce::uint16) number);

        if (preset != nullptr && preset->XgetName().isNotEmpty())
            compiledPresets->XenablePreset ((juce::uint16) number, preset->XgetName(), preset->XgetNoMute());
        else
            compiledPresets->XclearPreset ((juce::uint16) number);
    }

    if (! compileForUnit (*physicalDevice, XgetName(), errorCode, message))
    {
        releaseCompiledData();
        return false;
    }

    if (physicalDevice->XisDeviceOnline())
    {
        onlineState = 1;
        syncState = compareWithUnit (*unit);
    }

    return true;
}

int XHalvoranDSPDevice::compareWithUnit (const HalvoranDSPUnit& unit)
{
    if (compiledNetlist->XgetHash() != unit.XgetHalvoranNetlistHash()
        || compiledDesign->XgetHash() != unit.XgetHalvoranSchematicHash())
        return syncDiffers;

    compiledPresets->XgenerateAllHashes();

    for (int number = 0; number < numPresets; ++number)
        if (compiledPresets->XgetHash ((juce::uint16) number) != unit.XgetHalvoranPresetHash (number))
            return syncDiffers;

    return syncSame;
}

bool XHalvoranDSPDevice::compileForUnit (DiscoveredDevice& physicalDevice, const juce::String& deviceName,
                                         int& errorCode, juce::String& message)
{
    // Only the first design is compiled: a compact processor runs one.
    auto* schematic = getSchematics().getFirst();

    if (schematic == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (designMissingRow, deviceName);
        errorCode = 2;
        return false;
    }

    if (const auto* compactDefinition = getDeviceDefinition())
        schematic->XsetDSPTypeAndCoreCount (compactDefinition->XgetDSPDeviceType(), compactDefinition->XgetCoreCount());

    if (! schematic->XvalidateDSPModules (this, &physicalDevice, message))
    {
        message = messageText (unsupportedModulesRow) + "\"" + deviceName + "\"\n\n" + message
                  + messageText (removeModulesRow);
        return false;
    }

    if (! schematic->XcompileSchematic (this, compiledNetlist.get(), compiledPresets.get(),
                                        compiledThirdPartyData.get(), errorCode, message))
        return false;

    const auto designFile = PanelDeviceSupport::getWorkFile (physicalDevice.XgetDeviceKey(), "Schematic.xml");
    return CompiledDesignCapture::capture (*schematic, designFile, false, *compiledDesign, deviceName,
                                           "XHalvoranDSPDevice::XgenericPushProjectToPhysicalDevice", errorCode, message);
}

bool XHalvoranDSPDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                       bool skipDante, juce::String& message)
{
    auto* physicalDevice = getMappedPhysicalDevice();
    auto* unit = getMappedUnit();
    const auto deviceName = XgetName();

    if (getMappedDeviceKey() == 0 || physicalDevice == nullptr || unit == nullptr)
    {
        releaseCompiledData();
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    bool loaded = false;

    if (compiledNetlist == nullptr || compiledPresets == nullptr || compiledDesign == nullptr
        || compiledThirdPartyData == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
    }
    else if (getSchematics().isEmpty())
    {
        message << PanelDeviceSupport::rowMessage (designMissingRow, deviceName);
    }
    else
    {
        pushedDevices.add (physicalDevice);
        loaded = unit->XloadNetlistPresetSchematic (compiledNetlist, compiledPresets, compiledDesign,
                                                    compiledThirdPartyData.get(), deviceName, fullLoad);

        if (! loaded)
            message << PanelDeviceSupport::rowMessage (loadFailedRow, deviceName);
    }

    // The load keeps its own references: the next push needs a new compile.
    releaseCompiledData();

    if (! loaded)
        return false;

    return XHalvoranDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

bool XHalvoranDSPDevice::XupdateFromPhysicalDevice (int, int)
{
    auto* physicalDevice = getMappedPhysicalDevice();

    if (physicalDevice == nullptr || getMappedUnit() == nullptr || ! physicalDevice->XisDeviceOnline())
        return true;

    for (auto* schematic : getSchematics())
        if (! schematic->XregenerateCurrentValueLists (getMappedDeviceKey()))
            return false;

    return true;
}

//==============================================================================
bool XHalvoranDSPDevice::XexportSchematic (const juce::File& targetFile)
{
    auto* schematic = getSchematics().getFirst();
    return schematic != nullptr && schematic->XsaveSchematicXML (targetFile.getFullPathName(), true);
}

bool XHalvoranDSPDevice::XimportSchematic (const juce::File& sourceFile, juce::String& message)
{
    const auto* compactDefinition = getDeviceDefinition();

    if (compactDefinition == nullptr)
    {
        message = messageText (designNotReadRow);
        return false;
    }

    auto loaded = XBaseObject::XcreateObject (XSchematicContainer::typeID, this);
    auto* schematic = dynamic_cast<XSchematicContainer*> (loaded.get());

    if (schematic == nullptr)
    {
        message = messageText (designNotReadRow);
        return false;
    }

    if (! schematic->XloadSchematicXML (sourceFile.getFullPathName()))
    {
        message = messageText (designNotLoadedRow);
        return false;
    }

    if (schematic->getDSPType() != compactDefinition->XgetDSPDeviceType())
    {
        message = messageText (designNotSuitableRow);
        return false;
    }

    while (XgetChildCount() > 0)
    {
        int index = 0;
        XremoveChild (XgetNextChild (index));
    }

    XaddChild (std::move (loaded));
    applyDefinitionToSchematics();
    rebuildProjectPresetNames();
    return true;
}

//==============================================================================
bool XHalvoranDSPDevice::XsetIOPointLabel (bool, XIO* origin, XIO*, int, const juce::String& label)
{
    return takePointLabelFromSchematic (origin, label);
}

bool XHalvoranDSPDevice::XsyncIOPointLabel (bool, XIO* origin, XIO*, const juce::String& label)
{
    return mirrorPointLabelToSchematic (origin, label, LabelTarget::ioModule);
}
