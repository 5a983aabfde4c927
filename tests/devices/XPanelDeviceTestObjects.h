#pragma once

#include "containers/XControlPanelContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XHalvoranMiniDevice.h"
#include "devices/XHalvoranPCDevice.h"
#include "devices/XHalvoranTouchDevice.h"
#include "devices/XPelmaDevice.h"
#include "foundation/XChecksums.h"
#include "foundation/XSystemSettings.h"
#include "model/XDSPGenericParameterID.h"
#include "panels/XControlBaseComponent.h"

#include "XDeviceTestObjects.h"
#include "XFakeTextLookup.h"

#include <algorithm>

/**
    Definitions, control doubles and a bench for the tests of the panel
    devices: one rack device definition per panel device class (the wall and
    mini panels with the shipped layouts as CHILD), two generic protocols, a
    panel control and a mini control registered in the factory, and the
    discovered-device registry, text rows and a project to put devices in.
*/
namespace PanelDeviceTypes
{
    constexpr int control = 700165;
    constexpr int wall = 701021;
    constexpr int touch = 700104;
    constexpr int pc = 700100;
    constexpr int mini = 700110;

    constexpr int panelControl = 112000;    // XControlDialComponent
    constexpr int miniControl = 113001;     // XControlMiniDialComponent
    constexpr int wallControl = 113003;     // XControlPelmaControlComponent

    constexpr int protocolA = 2500007;
    constexpr int protocolB = 2500008;

    inline const char* const devices =
        "<DEFINITION ID=\"700165\" NAME=\"Control\" DESC=\"Rack Control\"/>"
        "<DEFINITION ID=\"701021\" NAME=\"PELMA\" DESC=\"Wall Panel\" CHILD=\"Pelma_Panel_xml\"/>"
        "<DEFINITION ID=\"700104\" NAME=\"Touch\" DESC=\"Touch Panel\"/>"
        "<DEFINITION ID=\"700100\" NAME=\"PC\" DESC=\"PC Panel\"/>"
        "<DEFINITION ID=\"700110\" NAME=\"MINI_K1\" DESC=\"Mini Panel\" CHILD=\"PanelMini_Mini_K1_xml\"/>";

    inline const char* const protocols =
        "<DEFINITION ID=\"2500007\" NAME=\"Proto A\" DESC=\"Protocol A\"/>"
        "<DEFINITION ID=\"2500008\" NAME=\"Proto B\" DESC=\"Protocol B\"/>";
}

/** A panel control that counts its re-addressing. */
class XTestPanelControl : public XControlBaseComponent
{
public:
    void XremapDSPParameterIDs (const DeviceRemapTables& tables) override
    {
        ++remapCount;
        XControlBaseComponent::XremapDSPParameterIDs (tables);
    }

    /** Binds the control to a new generic parameter of the protocol. */
    void useProtocol (int protocolID)
    {
        XaddGenericParameterID();
        bool changed = false;
        auto* identifier = dynamic_cast<XDSPGenericParameterID*> (XgetFirstParameterID());
        ASSERT_NE (identifier, nullptr);
        identifier->XsetProtocolID (protocolID, changed);
        XupdateDSPParameterCache();
    }

    int remapCount = 0;
};

/** A mini control: writes recordCount 64-byte records of its fill byte
    (none bound: one record of 0xFF, as a control without parameters does)
    while the image has room; answers failRecords. */
class XTestMiniControl : public XTestPanelControl
{
public:
    bool isMiniPanelControl() const noexcept override   { return true; }

    bool XwriteMiniPanelRecords (const juce::Array<juce::uint64>&, XHalvoranMiniPanelConfig& image) override
    {
        for (int i = 0; i < juce::jmax (1, recordCount) && image.getUsedSize() < XHalvoranMiniPanelConfig::imageSize; ++i)
        {
            int length = 0;
            std::fill_n (image.XgetImageBuffer (length) + image.getUsedSize(), 64, recordCount > 0 ? fill : (juce::uint8) 0xFF);
            image.XsetDataSize (image.getUsedSize() + 64);
        }

        ++recordCalls;
        return ! failRecords;
    }

    int recordCount = 0;
    juce::uint8 fill = 0x11;
    bool failRecords = false;
    int recordCalls = 0;
};

/** An editor stand-in: the object it edits. */
class XPanelEditorRecord final : public XBaseObject
{
public:
    explicit XPanelEditorRecord (void* context) : edited (static_cast<XBaseObject*> (context)) {}
    XBaseObject* edited;
};

/** What a compile answered and gave back. */
struct CompileOutcome
{
    bool result = false;
    bool mapped = true;
    juce::String mappedName { "unset" };
    juce::uint8 onlineState = 9;
    int syncState = 9;
    juce::String message;
    int errorCode = 0;
};

/** What a push answered and gave back. */
struct PushOutcome
{
    bool result = false;
    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;
};

struct PanelDeviceBench
{
    /** A device of the type, made through the factory in the project and
        named "Hall", mapped to the discovered device when one is given. */
    template <typename DeviceType>
    DeviceType* add (int typeID, XFakeDiscoveredDevice* unit = nullptr)
    {
        if (unit != nullptr)
            registry.add (*unit);

        auto created = XBaseObject::XcreateObject (typeID, &project, unit);
        auto* device = dynamic_cast<DeviceType*> (created.get());

        if (device == nullptr)
            return nullptr;

        if (auto* named = dynamic_cast<XNamedComponent*> (created.get()))
            named->XsetName ("Hall");

        project.XaddChild (std::move (created));
        return device;
    }

    /** A control of the type made through the factory and added to the panel. */
    template <typename ControlType>
    static ControlType* addControl (XControlPanelContainer& panel, int typeID)
    {
        auto created = XBaseObject::XcreateObject (typeID, &panel);
        auto* control = dynamic_cast<ControlType*> (created.get());
        panel.XaddChild (std::move (created));
        return control;
    }

    /** A panel of the type added to the device. */
    template <typename PanelType, typename DeviceType>
    static PanelType* addPanel (DeviceType& device, int typeID)
    {
        auto created = XBaseObject::XcreateObject (typeID, dynamic_cast<XBaseObject*> (&device));
        auto* panel = dynamic_cast<PanelType*> (created.get());
        device.XaddChild (std::move (created));
        return panel;
    }

    static CompileOutcome compile (XBaseDevice& device, const DeviceRemapTables& tables = {})
    {
        CompileOutcome outcome;
        outcome.result = device.XcompileDevice (tables, outcome.mapped, outcome.mappedName, outcome.onlineState,
                                                outcome.syncState, outcome.message, outcome.errorCode);
        return outcome;
    }

    static PushOutcome push (XBaseDevice& device)
    {
        PushOutcome outcome;
        outcome.result = device.XpushProjectToPhysicalDevice (outcome.pushed, true, true, outcome.message);
        return outcome;
    }

    /** Every file in the application data folder, by name. */
    static juce::StringArray workFileNames()
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (applicationFolder(), false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());

        return names;
    }

    static juce::File applicationFolder()
    {
        return juce::File (XSystemSettings::XgetSystemSettings().applicationDataFolder);
    }

    XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
        { "TavrinDravikDeviceComponentConf_xml", PanelDeviceTypes::devices },
        { "TavrinGenericProtocolConf_xml", PanelDeviceTypes::protocols } } };
    XFakeDiscoveredDeviceRegistry registry;
    XFakeTextLookup texts;
    XScopedClassRegistration controls { "XControlDialComponent", makePlainCreator<XTestPanelControl>() };
    XScopedClassRegistration miniControls { "XControlMiniDialComponent", makePlainCreator<XTestMiniControl>() };
    XScopedClassRegistration wallControls { "XControlPelmaControlComponent", makePlainCreator<XTestPanelControl>() };
    XDeviceHolder project;
};

/** A discovered device of a panel unit kind under the key, named "Unit". */
inline std::unique_ptr<XFakeDiscoveredDevice> makeUnit (juce::uint64 key, std::optional<DiscoveredDevice::PanelUnit> kind)
{
    auto unit = std::make_unique<XFakeDiscoveredDevice> (key);
    unit->panelUnit = kind;
    unit->name = "Unit";
    return unit;
}
