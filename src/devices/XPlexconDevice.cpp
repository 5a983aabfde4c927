/*
 * Gives a device its role from the compile type in its compact definition and routes each request
 * by that role: default child creation, preset and label requests, design import and export, and
 * the DSP services. The role is not stored; getKind() reads it from the definition at each call,
 * and the methods branch on the answer. Whenever schematics appear, by a load, a default child or
 * an import, xapplyDefinitionToSchematics() writes the definition's values into them. The compiled
 * data is only tested and released here: the compile fills it and the push hands it to the unit.
 */
#include "devices/XPlexconDevice.h"

#include "compile/XSchematicContainer.h"
#include "containers/HalvoranDSPUnit.h"
#include "devices/CompactDesignSupport.h"
#include "devices/DeviceElementWriting.h"
#include "devices/XHalvoranSMDevice.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XObjectXMLNames.h"

namespace
{
    constexpr int designNotReadRow = 140;

    // Type numbers for creating child panels. addDefaultPanel() chooses among the PC, touch and
    // rack control ones; the mini panel one goes with a layout resource.
    constexpr int pcPanelTypeID = 130007;
    constexpr int miniPanelTypeID = 130008;
    constexpr int touchPanelTypeID = 130013;
    constexpr int rackControlPanelTypeID = 130020;

    // A console processor runs compact designs on one core at 48 kHz.
    constexpr int compactFamily = 0;
    constexpr int consoleCoreCount = 1;
    const juce::Array<int> consoleSamplingRates { 0 };

    // Fallbacks for a device without a definition; the image is used only when no unit is mapped
    // either.
    const char* const defaultMakerName = "Tavrin";
    const char* const defaultDeviceImage = "device_default_png";

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    // Keeps the bits of the signed value: 16 stays 16 and -1 becomes 65535. There is no clamp to 0
    // as the memory and MIPS limits have below.
    juce::uint16 toCount (juce::int16 value)        { return (juce::uint16) value; }
}

// The services base receives this object for both of its arguments. XHalvoranBaseDevice stands
// first in the base list, so it is built before the services base gets the references.
XPlexconDevice::XPlexconDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranBaseDevice (physicalDevice), DSPDeviceServices (*this, *this)
{
    setInitialSize (250, 120);
}

// Drops what a compile left behind when no push followed it.
XPlexconDevice::~XPlexconDevice()
{
    releaseCompiledData();
}

// The definition's number is passed on unchanged, so it can lie outside Kind; a switch over the
// result needs a default branch.
int XPlexconDevice::getKind() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr ? compactDefinition->XgetCompileType() : (int) noKind;
}

// Only kind 1 counts. The rack DSP kind, 7, answers false and so gets none of the DSP services
// below.
bool XPlexconDevice::XisDSPDevice() const
{
    return getKind() == dspKind;
}

bool XPlexconDevice::hostsOwnSchedule() const
{
    return getKind() == siteManagerKind;
}

juce::String XPlexconDevice::XgetManufacturerName() const
{
    if (const auto* compactDefinition = getDeviceDefinition())
        return compactDefinition->XgetManufacturer();

    return defaultMakerName;
}

// The first source that exists wins: the mapped unit, then the definition, then the default.
// Mapping a unit can therefore change the picture.
juce::String XPlexconDevice::XgetDeviceImageName() const
{
    if (auto* device = getMappedPhysicalDevice())
        return device->getImageName();

    if (const auto* compactDefinition = getDeviceDefinition())
        return compactDefinition->XgetImage();

    return defaultDeviceImage;
}

// One piece is enough, since each kind fills its own subset: a mini panel compile sets miniImage
// and panelSchematic and none of the other pointers.
bool XPlexconDevice::hasCompiledData() const noexcept
{
    return ! compiledDSP.isEmpty() || panelConfiguration != nullptr || miniImage != nullptr
        || panelSchematic != nullptr || panelImages != nullptr || webFiles != nullptr;
}

// Lets go of this device's references, whichever kind filled them. A new compiled member has to be
// added both here and in hasCompiledData(), or it would outlive its push.
void XPlexconDevice::releaseCompiledData()
{
    compiledDSP.release();
    panelConfiguration = nullptr;
    miniImage = nullptr;
    panelSchematic = nullptr;
    panelImages = nullptr;
    webFiles = nullptr;
}

//==============================================================================
bool XPlexconDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The qualified call writes the base body between the tags. An unqualified one would come back
    // to this override and nest elements without end.
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::plexconDevice, [&]
    {
        return XHalvoranBaseDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

bool XPlexconDevice::xwritePanelDeviceElement (juce::OutputStream& stream, const char* elementName, bool writerMode) const
{
    // The writer mode takes the place of the base's flag2, while flag1 is fixed to false and flag3
    // to true. Going straight to the base body leaves out the element tags of XsaveXML(), so the
    // given name is the outer one.
    return DeviceElementWriting::writeElement (stream, elementName, [&]
    {
        return XHalvoranBaseDevice::XsaveXML (stream, false, writerMode, true);
    });
}

bool XPlexconDevice::XloadXML (const juce::XmlElement& element)
{
    // The base maps the device whenever the loaded key is above 0.
    if (! XHalvoranBaseDevice::XloadXML (element))
        return false;

    // Reached only after the base load has succeeded, because the schematics that take the
    // definition's values have to exist first.
    xapplyDefinitionToSchematics();
    rebuildThirdPartyControlState();
    return true;
}

// Callers run this right after schematics have come in. It checks definition and kind itself and
// changes nothing when either does not fit, so it can be called for a device of another kind.
void XPlexconDevice::xapplyDefinitionToSchematics()
{
    const auto* compactDefinition = getDeviceDefinition();

    if (compactDefinition == nullptr || getKind() != dspKind)
        return;

    const auto schematics = getSchematics();

    for (auto* schematic : schematics)
    {
        schematic->XsetHardwarePanelName (compactDefinition->XgetHardwarePanelName());
        // The counts go in the order hardware, system, CPU; a console passes 0 for the last two.
        schematic->XsetFixedModuleChannelCounts (toCount (compactDefinition->XgetMaxHardwareChannels()),
                                                 toCount (compactDefinition->XgetMaxSystemChannels()),
                                                 toCount (compactDefinition->XgetMaxCPUChannels()), 0, 0);
        schematic->XsetDSPTypeAndCoreCount (compactDefinition->XgetDSPDeviceType(), consoleCoreCount);

        // Physical IO counts are given only to designs of DSP type 0.
        if (compactDefinition->XgetDSPDeviceType() == compactFamily)
            CompactDesignSupport::setPhysicalIOCounts (*schematic, *compactDefinition);
    }

    // The resources belong to the processor, which the last design describes.
    if (schematics.isEmpty())
        return;

    // The braces start each kind at 0, and the loop stops at the shorter of the two lists. If the
    // definition lists just 4096 and -1, and there are three kinds, the result is 4096, 0 and 0.
    std::array<juce::uint32, XSchematicContainer::numMemoryKinds> memory {};
    const auto& definedMemory = compactDefinition->XgetMaxMemory();

    for (size_t kind = 0; kind < memory.size() && kind < definedMemory.size(); ++kind)
        memory[kind] = (juce::uint32) juce::jmax (0, definedMemory[kind]);

    // The clamp comes before the cast: a MIPS value of -1 becomes 0, where the cast alone would
    // give 4294967295 and practically lift the limit. The two IO limits are passed as the
    // definition has them.
    schematics.getLast()->XsetDSPResourceLimits ((juce::uint32) juce::jmax (0, compactDefinition->XgetMaxMips()), memory,
                                                 compactDefinition->XgetMaxIO(), compactDefinition->XgetMaxNetworkIO(),
                                                 consoleSamplingRates);
}

//==============================================================================
XBaseObject* XPlexconDevice::XcreateDefaultChild()
{
    // Without a definition the answer is null and nothing is logged, the same as for kinds 0 and 7
    // in the default branch.
    const auto* compactDefinition = getDeviceDefinition();
    const auto kind = getKind();

    if (compactDefinition == nullptr)
        return nullptr;

    switch (kind)
    {
        case dspKind:
        {
            auto* schematic = CompactDesignSupport::addChildFromResource (*this, *this, XSchematicContainer::typeID,
                                                                          compactDefinition->XgetChild());

            if (schematic == nullptr)
            {
                logError ("XPlexconDevice::XcreateDefaultChild: Error creating child schematic");
                return nullptr;
            }

            // The new schematic is among the children by now, so the walk over getSchematics()
            // reaches it. Without this step it would keep the values of its resource.
            xapplyDefinitionToSchematics();
            return schematic;
        }

        case miniKind:
        {
            auto* panel = CompactDesignSupport::addChildFromResource (*this, *this, miniPanelTypeID,
                                                                      compactDefinition->XgetChild());

            if (panel == nullptr)
                logError ("XPlexconDevice::XcreateDefaultChild: Error creating child mini panel");

            return panel;
        }

        // These kinds start with an empty page made by type number, not with a layout resource.
        case touchKind:
        case pcKind:
        case rackControlKind:
            return addDefaultPanel (kind);

        case siteManagerKind:
        {
            auto* webServer = XHalvoranSMDevice::addDefaultContainers (*this, *this);

            if (webServer == nullptr)
                logError ("XPlexconDevice::XcreateDefaultChild: Error creating child web panel");

            return webServer;
        }

        default:
            return nullptr;
    }
}

// Makes one panel, names it and hands it to the child list. A failure is logged and adds no child.
XBaseObject* XPlexconDevice::addDefaultPanel (int kind)
{
    // Any kind other than touch and PC falls through to the rack control type, so only the three
    // panel kinds of XcreateDefaultChild() may come in.
    const auto panelTypeID = kind == touchKind ? touchPanelTypeID : kind == pcKind ? pcPanelTypeID : rackControlPanelTypeID;
    auto created = XBaseObject::XcreateObject (panelTypeID, this);
    // One test covers two failures: the cast gives null when nothing was created as well as when
    // the object is no named component.
    auto* panel = dynamic_cast<XNamedComponent*> (created.get());

    if (panel == nullptr)
    {
        logError (kind == pcKind ? "XPlexconDevice::XcreateDefaultChild: Error creating child PC panel"
                                 : "XPlexconDevice::XcreateDefaultChild: Error creating child touch panel");
        return nullptr;
    }

    panel->XsetName ("Page 1");
    // Taken before the move, which leaves created empty; the pointer stays valid because the child
    // list now owns the panel.
    auto* answer = created.get();
    XaddChild (std::move (created));
    return answer;
}

//==============================================================================
bool XPlexconDevice::XisModulePresetNameAvailable (juce::uint16, const juce::String& entryName)
{
    // The identifier sent by the caller is left unnamed and ignored, here and in the three methods
    // below. The kind test comes first, so the base is not asked for a device of another kind.
    return XisDSPDevice() && XHalvoranBaseDevice::XisModulePresetNameAvailable (XBaseObject::XgetComponentID(), entryName);
}

int XPlexconDevice::XgetModulePresetCount (juce::uint16)
{
    return XisDSPDevice() ? XHalvoranBaseDevice::XgetModulePresetCount (XBaseObject::XgetComponentID()) : 0;
}

bool XPlexconDevice::XaddModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID, const juce::String& entryName)
{
    return XisDSPDevice()
        && XHalvoranBaseDevice::XaddModulePreset (key, XBaseObject::XgetComponentID(), moduleComponentID, entryName);
}

bool XPlexconDevice::XremoveModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID)
{
    return XisDSPDevice()
        && XHalvoranBaseDevice::XremoveModulePreset (key, XBaseObject::XgetComponentID(), moduleComponentID);
}

// Only the origin and the label are used; the propagate flag, the originating point and the
// reserved number have no effect.
bool XPlexconDevice::XsetIOPointLabel (bool, XIO* origin, XIO*, int, const juce::String& label)
{
    return XisDSPDevice() && takePointLabelFromSchematic (origin, label);
}

bool XPlexconDevice::XsyncIOPointLabel (bool, XIO* origin, XIO*, const juce::String& label)
{
    return XisDSPDevice() && mirrorPointLabelToSchematic (origin, label, LabelTarget::ioModule);
}

//==============================================================================
bool XPlexconDevice::XexportSchematic (const juce::File& targetFile)
{
    // Exports the first schematic only. Another kind, or a processor without a schematic, gives
    // false before any file is touched.
    auto* schematic = XisDSPDevice() ? getSchematics().getFirst() : nullptr;
    return schematic != nullptr && schematic->XsaveSchematicXML (targetFile.getFullPathName(), true);
}

bool XPlexconDevice::XimportSchematic (const juce::File& sourceFile, juce::String& message)
{
    // The kind is tested before the children are replaced, so a refusal here leaves them as they
    // were.
    if (! XisDSPDevice())
    {
        message = messageText (designNotReadRow);
        return false;
    }

    if (! CompactDesignSupport::replaceDesignFromFile (*this, *this, sourceFile, compactFamily, message))
        return false;

    // The imported design brings the values of its file; those of this device's definition have to
    // be written over them.
    xapplyDefinitionToSchematics();
    return true;
}

bool XPlexconDevice::recallPresetOnDevice (int presetNumber, PresetRecall::Answer::Ptr answer)
{
    // The answer is moved on to the unit and must not be used here afterwards. With no DSP unit
    // mapped, true means only that nothing failed, not that a preset was recalled.
    if (auto* unit = dynamic_cast<HalvoranDSPUnit*> (getMappedPhysicalDevice()))
        return unit->XrecallHalvoranPreset (presetNumber, std::move (answer));

    return true;
}

//==============================================================================
// The DSP services answer only for a DSP processor; any other kind answers
// without effect.

juce::String XPlexconDevice::XgetModuleName (juce::uint16 moduleComponentID)
{
    return XisDSPDevice() ? DSPDeviceServices::XgetModuleName (moduleComponentID) : juce::String();
}

juce::String XPlexconDevice::XgetParameterName (juce::uint16 moduleComponentID, int parameterNumber)
{
    return XisDSPDevice() ? DSPDeviceServices::XgetParameterName (moduleComponentID, parameterNumber) : juce::String();
}

void XPlexconDevice::XgetParameterRange (juce::uint16 moduleComponentID, int parameterNumber, double& maximum,
                                         double& minimum, int& rawMaximum, int& rawMinimum, juce::String& unit)
{
    // For other kinds the output arguments stay as the caller set them, so they need values before
    // the call.
    if (XisDSPDevice())
        DSPDeviceServices::XgetParameterRange (moduleComponentID, parameterNumber, maximum, minimum, rawMaximum,
                                               rawMinimum, unit);
}

bool XPlexconDevice::XapplyPreset (int presetNumber)
{
    // For other kinds having nothing to apply is no failure, hence true. recallPreset(),
    // XcopyPreset() and XremoveModulePresets() follow the same rule, while
    // XsetCurrentValueToPreset() answers false.
    return ! XisDSPDevice() || DSPDeviceServices::XapplyPreset (presetNumber);
}

bool XPlexconDevice::recallPreset (int presetNumber, PresetRecall& recall)
{
    return ! XisDSPDevice() || DSPDeviceServices::recallPreset (presetNumber, recall);
}

bool XPlexconDevice::XhasModulePreset (int presetNumber)
{
    return XisDSPDevice() && DSPDeviceServices::XhasModulePreset (presetNumber);
}

bool XPlexconDevice::XhasModule3rdPartyControls()
{
    return XisDSPDevice() && DSPDeviceServices::XhasModule3rdPartyControls();
}

bool XPlexconDevice::XsetCurrentValueToPreset (int presetNumber)
{
    return XisDSPDevice() && DSPDeviceServices::XsetCurrentValueToPreset (presetNumber);
}

bool XPlexconDevice::XcopyPreset (int sourcePresetNumber, int targetPresetNumber)
{
    return ! XisDSPDevice() || DSPDeviceServices::XcopyPreset (sourcePresetNumber, targetPresetNumber);
}

bool XPlexconDevice::XremoveModulePresets (int presetNumber)
{
    return ! XisDSPDevice() || DSPDeviceServices::XremoveModulePresets (presetNumber);
}

bool XPlexconDevice::XisModule3rdPartyControlNameFree (const juce::String& controlName)
{
    // False reads as not free, so on a device of another kind no control name can be claimed.
    return XisDSPDevice() && DSPDeviceServices::XisModule3rdPartyControlNameFree (controlName);
}

void XPlexconDevice::XcountModule3rdPartyControls (int& count)
{
    // Other kinds leave the count as it came in; it is not set to 0, which keeps a caller's
    // running total.
    if (XisDSPDevice())
        DSPDeviceServices::XcountModule3rdPartyControls (count);
}

void XPlexconDevice::XcollectModule3rdPartyControlNames()
{
    if (XisDSPDevice())
        DSPDeviceServices::XcollectModule3rdPartyControlNames();
}

void XPlexconDevice::XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list)
{
    if (XisDSPDevice())
        DSPDeviceServices::XcollectModule3rdPartyControlList (list);
}

void XPlexconDevice::XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber)
{
    // The list is left untouched for other kinds, so entries gathered earlier stay in it.
    if (XisDSPDevice())
        DSPDeviceServices::XcollectPresetParameterList (list, presetNumber);
}

int XPlexconDevice::XgetModule3rdPartyControlCount()
{
    return XisDSPDevice() ? DSPDeviceServices::XgetModule3rdPartyControlCount() : 0;
}

bool XPlexconDevice::XaddModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID,
                                                const juce::String& controlName)
{
    return XisDSPDevice() && DSPDeviceServices::XaddModule3rdPartyControl (entryKey, moduleComponentID, controlName);
}

bool XPlexconDevice::XremoveModule3rdPartyControl (int entryKey, juce::uint16 moduleComponentID)
{
    return XisDSPDevice() && DSPDeviceServices::XremoveModule3rdPartyControl (entryKey, moduleComponentID);
}
