#include "devices/XHalvoranPCDevice.h"

#include "containers/ContainerEditors.h"
#include "containers/XControlPanelPCContainer.h"
#include "devices/DeviceElementWriting.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XLog.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XObjectXMLNames.h"

namespace
{
    enum MessageRow
    {
        compiledDataMissingRow = 68,
        panelNotSavedRow = 74
    };

    constexpr auto pcUnit = DiscoveredDevice::PanelUnit::halvoranPC;
}

XHalvoranPCDevice::XHalvoranPCDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice)
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::pcPanel });
}

XHalvoranPCDevice::~XHalvoranPCDevice() = default;

bool XHalvoranPCDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::plexpadPCDevice, [&]
    {
        return XHalvoranDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

//==============================================================================
bool XHalvoranPCDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 1;

    for (auto* panel : PanelDeviceSupport::getPanelsInDisplayOrder<XControlPanelPCContainer> (*this))
        if (auto editor = ContainerEditors::create (panelEditorTypeID, parentComponent, *panel))
            editors.add (editor.release());

    return true;
}

std::unique_ptr<XBaseObject> XHalvoranPCDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                 XBaseObject* child)
{
    if (child != nullptr && getChildren().contains (child) && dynamic_cast<XControlPanelPCContainer*> (child) != nullptr)
        return ContainerEditors::create (panelEditorTypeID, parentComponent, *child);

    XUtility::XlogMessage (XUtility::XlogError, "XHalvoranPCDevice->XcreateObjectEditorForChild: Child not found!");
    return {};
}

XBaseObject* XHalvoranPCDevice::XcreateDefaultChild()
{
    auto created = XBaseObject::XcreateObject (panelTypeID, this);
    auto* panel = dynamic_cast<XControlPanelPCContainer*> (created.get());

    if (panel == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranPCDevice::XcreateDefaultChild: Error creating child PC panel");
        return nullptr;
    }

    panel->XsetName ("Page 1");
    XaddChild (std::move (created));
    return panel;
}

void XHalvoranPCDevice::XdeviceHook (const DeviceRemapTables& tables)
{
    PanelDeviceSupport::remapPanelControls (*this, tables);
}

bool XHalvoranPCDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                           juce::uint8& onlineState, int& syncState, juce::String&, int& errorCode)
{
    const auto deviceKey = getMappedDeviceKey();
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;

    if (device == nullptr || ! device->isPanelUnit (pcUnit))
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    mapped = true;
    mappedName = device->XgetDeviceName();

    panelImages = new XHalvoranPanelImageConfig();
    panelImages->XsetDeviceID (deviceKey);
    panelImages->XclearImages();
    syncState = 0;

    // The PC application takes no pictures: the list stays empty.
    if (! PanelDeviceSupport::remapPanelControls (*this, tables))
        return false;

    if (device->XisDeviceOnline())
        onlineState = 1;

    return true;
}

bool XHalvoranPCDevice::XvalidateDevice (int& severity, juce::String&)
{
    severity = 0;
    return true;
}

bool XHalvoranPCDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                         bool skipDante, juce::String& message)
{
    const auto deviceKey = getMappedDeviceKey();
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;
    const auto deviceName = XgetName();

    if (device == nullptr)
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    if (! PanelDeviceSupport::pushPanelConfiguration (pcUnit, device, deviceKey, deviceName, "PCPanelDevice.xml",
                                                      [this] (const juce::String& path) { return XsavePCDeviceXML (path); },
                                                      panelNotSavedRow, panelImages, pushedDevices, message))
        return false;

    return XHalvoranDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

//==============================================================================
bool XHalvoranPCDevice::XsavePCDeviceXML (const juce::String& targetPath)
{
    const auto target = targetPath.isEmpty() || ! juce::File::isAbsolutePath (targetPath) ? juce::File()
                                                                                         : juce::File (targetPath);

    if (! PanelDeviceSupport::saveDeviceFile (*this, target, XUtility::XXmlType::panelDesign,
                                              "XHalvoranPCDevice::XsavePCDeviceXML"))
        return false;

    XsetModifiedState (false);
    return true;
}
