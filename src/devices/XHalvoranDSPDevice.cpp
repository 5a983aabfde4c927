/*
 * Covers the design side of a compact DSP device: saving and loading, editors, the default
 * schematic, design import and export, preset recall and point labels. The device definition
 * supplies the limits that applyDefinitionToSchematics copies into the schematics, so that method
 * runs after loading, after creating the default child and after an import. Calls meant for
 * hardware go through getMappedUnit, which gives null unless the mapped device is a compact DSP
 * unit.
 */
#include "devices/XHalvoranDSPDevice.h"

#include "compile/XSchematicContainer.h"
#include "containers/ContainerEditors.h"
#include "devices/CompactDesignSupport.h"
#include "devices/DeviceElementWriting.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XObjectXMLNames.h"

namespace Elements = XObjectXMLNames::Elements;

namespace
{
    // Message table row given to the user when an import finds no device definition.
    constexpr int designNotReadRow = 140;
    constexpr int schematicEditorTypeID = 220001;

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }
}

XHalvoranDSPDevice::XHalvoranDSPDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice), DSPDeviceServices (*this, *this)
{
    // Set in the constructor so that the restriction is in force before a load or an import can
    // add children.
    setAllowedChildElements ({ Elements::schematic });
}

XHalvoranDSPDevice::~XHalvoranDSPDevice()
{
    // A compile that was never pushed still holds its data at this point.
    compiled.release();
}

bool XHalvoranDSPDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The lambda writes the inherited body and the helper puts this device's element around it, so
    // the base class need not know the element name.
    return DeviceElementWriting::writeElement (stream, Elements::halvoranDevice, [&]
    {
        return XHalvoranDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

bool XHalvoranDSPDevice::XloadXML (const juce::XmlElement& element)
{
    // The two steps below work on what the base load has read, so they are skipped when it fails.
    if (! XHalvoranDevice::XloadXML (element))
        return false;

    applyDefinitionToSchematics();
    rebuildThirdPartyControlState();
    return true;
}

// Without a definition the schematics keep the values they have. Call it again whenever a
// schematic is added or replaced, because the values are copied and not looked up later.
void XHalvoranDSPDevice::applyDefinitionToSchematics()
{
    const auto* compactDefinition = getDeviceDefinition();

    if (compactDefinition == nullptr)
        return;

    // Fetched once, so the loop and the getLast calls below work on the same list.
    const auto schematics = getSchematics();

    for (auto* schematic : schematics)
    {
        schematic->XsetHardwarePanelName (compactDefinition->XgetHardwarePanelName());
        schematic->XsetFixedModuleChannelCounts (compactDefinition->XgetMaxHardwareChannels(), compactDefinition->XgetMaxSystemChannels(),
                                                 compactDefinition->XgetMaxCPUChannels(), compactDefinition->XgetMaxHardwareMicPreChannels(),
                                                 compactDefinition->XgetMaxHardwareLogicOutChannels());
        schematic->XsetDSPTypeAndCoreCount (compactDefinition->XgetDSPDeviceType(), compactDefinition->XgetCoreCount());

        // Physical IO counts are handed over only for DSP device type 0; schematics of other types
        // do not get them here.
        if (compactDefinition->XgetDSPDeviceType() == 0)
            CompactDesignSupport::setPhysicalIOCounts (*schematic, *compactDefinition);
    }

    // The resources belong to the processor, which the last design describes.
    if (schematics.isEmpty())
        return;

    // The empty braces set each entry to 0, which the branch without a processor definition relies
    // on.
    std::array<juce::uint32, XSchematicContainer::numMemoryKinds> memory {};

    if (const auto* processor = compactDefinition->XgetProcessorDefinition())
    {
        // Clamping comes before the cast because a negative limit would wrap: -1 would become
        // 4294967295 as an unsigned 32-bit value, whereas jmax turns it into 0.
        for (int kind = 0; kind < XSchematicContainer::numMemoryKinds; ++kind)
            memory[(size_t) kind] = (juce::uint32) juce::jmax (0, processor->XgetMaxMemory (kind));

        schematics.getLast()->XsetDSPResourceLimits ((juce::uint32) juce::jmax (0, processor->XgetMaxMips()), memory,
                                                     processor->XgetMaxAudioIO(), processor->XgetMaxNetworkIO(),
                                                     processor->XgetSamplingRates());
    }
    else
    {
        // Zero limits are written explicitly, so that values from an earlier call do not remain in
        // the schematic.
        schematics.getLast()->XsetDSPResourceLimits (0, memory, 0, 0, {});
    }
}

//==============================================================================
bool XHalvoranDSPDevice::XisModulePresetNameAvailable (juce::uint16, const juce::String& entryName)
{
    // The base class is named on purpose: an unqualified call with these arguments would reach
    // this override again and never end.
    return XHalvoranDevice::XisModulePresetNameAvailable (XHalvoranDevice::XgetComponentID(), entryName);
}

int XHalvoranDSPDevice::XgetModulePresetCount (juce::uint16)
{
    return XHalvoranDevice::XgetModulePresetCount (XHalvoranDevice::XgetComponentID());
}

bool XHalvoranDSPDevice::XaddModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID,
                                           const juce::String& entryName)
{
    // Only the device identifier is exchanged; the key, the module identifier and the name pass
    // through unchanged.
    return XHalvoranDevice::XaddModulePreset (key, XHalvoranDevice::XgetComponentID(), moduleComponentID, entryName);
}

bool XHalvoranDSPDevice::XremoveModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID)
{
    return XHalvoranDevice::XremoveModulePreset (key, XHalvoranDevice::XgetComponentID(), moduleComponentID);
}

bool XHalvoranDSPDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                              juce::OwnedArray<XBaseObject>& editors)
{
    // Set before the schematic is looked up, so the caller gets 0 on the failure path too.
    editorPanelKind = 0;
    auto* schematic = getSchematics().getFirst();

    if (schematic == nullptr)
    {
        logError ("XHalvoranDSPDevice::XcreateObjectEditor: Not able to obtain schematic for device");
        return false;
    }

    // The array takes over ownership, hence the release.
    if (auto editor = ContainerEditors::create (schematicEditorTypeID, parentComponent, *schematic))
        editors.add (editor.release());

    return true;
}

std::unique_ptr<XBaseObject> XHalvoranDSPDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                               XBaseObject* child)
{
    // The child must be one of this device's own schematics. An object of another type becomes
    // null in the cast, and a schematic of another device is not in the list, so both end at the
    // logged error.
    if (child != nullptr && getSchematics().contains (dynamic_cast<XSchematicContainer*> (child)))
        return ContainerEditors::create (schematicEditorTypeID, parentComponent, *child);

    logError ("XHalvoranDSPDevice->XcreateObjectEditorForChild: Child not found!");
    return {};
}

XBaseObject* XHalvoranDSPDevice::XcreateDefaultChild()
{
    const auto* compactDefinition = getDeviceDefinition();
    // A missing definition is not refused here; the helper's null answer below decides whether
    // creation failed.
    const auto resource = compactDefinition != nullptr ? compactDefinition->XgetChild() : juce::String();
    auto* created = CompactDesignSupport::addChildFromResource (*this, *this, XSchematicContainer::typeID, resource);

    if (created == nullptr)
    {
        logError ("XHalvoranDSPDevice::XcreateDefaultChild: Error creating child schematic");
        return nullptr;
    }

    // Applied to the whole list and not just to the new schematic, because the processor's
    // resource limits go to whichever schematic is last.
    applyDefinitionToSchematics();
    return created;
}

//==============================================================================
bool XHalvoranDSPDevice::recallPresetOnDevice (int presetNumber, PresetRecall::Answer::Ptr answer)
{
    // With no mapped compact DSP unit the request counts as handled: the result is true and the
    // answer object is not passed on.
    if (auto* unit = getMappedUnit())
        return unit->XrecallHalvoranPreset (presetNumber, std::move (answer));

    return true;
}

HalvoranDSPUnit* XHalvoranDSPDevice::getMappedUnit() const
{
    // One cast covers both cases: the result is null when nothing is mapped and when the mapped
    // device is of another type.
    return dynamic_cast<HalvoranDSPUnit*> (getMappedPhysicalDevice());
}

bool XHalvoranDSPDevice::XupdateFromPhysicalDevice (int, int)
{
    auto* physicalDevice = getMappedPhysicalDevice();

    // The null test stands first so that the online query is not made through a null pointer.
    return rereadCurrentValuesFromUnit (physicalDevice != nullptr && getMappedUnit() != nullptr
                                        && physicalDevice->XisDeviceOnline());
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

    // The file's DSP type can only be compared with a definition, so the import stops here with
    // the present design untouched.
    if (compactDefinition == nullptr)
    {
        message = messageText (designNotReadRow);
        return false;
    }

    if (! CompactDesignSupport::replaceDesignFromFile (*this, *this, sourceFile, compactDefinition->XgetDSPDeviceType(),
                                                       message))
        return false;

    // The imported schematics have not received the definition's values yet, and the preset names
    // may differ from those of the replaced design.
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
