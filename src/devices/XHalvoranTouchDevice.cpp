#include "devices/XHalvoranTouchDevice.h"

#include "containers/ContainerEditors.h"
#include "containers/XControlPanelTouchContainer.h"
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

    constexpr auto touchUnit = DiscoveredDevice::PanelUnit::halvoranTouch;
}

XHalvoranTouchDevice::XHalvoranTouchDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice)
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::touchPanel });
}

XHalvoranTouchDevice::~XHalvoranTouchDevice() = default;

bool XHalvoranTouchDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::plexpadTouchDevice, [&]
    {
        return XHalvoranDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

//==============================================================================
bool XHalvoranTouchDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 1;

    for (auto* panel : PanelDeviceSupport::getPanelsInDisplayOrder<XControlPanelTouchContainer> (*this))
        if (auto editor = ContainerEditors::create (panelEditorTypeID, parentComponent, *panel))
            editors.add (editor.release());

    return true;
}

std::unique_ptr<XBaseObject> XHalvoranTouchDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                 XBaseObject* child)
{
    if (child != nullptr && getChildren().contains (child) && dynamic_cast<XControlPanelTouchContainer*> (child) != nullptr)
        return ContainerEditors::create (panelEditorTypeID, parentComponent, *child);

    XUtility::XlogMessage (XUtility::XlogError, "XHalvoranTouchDevice->XcreateObjectEditorForChild: Child not found!");
    return {};
}

XBaseObject* XHalvoranTouchDevice::XcreateDefaultChild()
{
    auto created = XBaseObject::XcreateObject (panelTypeID, this);
    auto* panel = dynamic_cast<XControlPanelTouchContainer*> (created.get());

    if (panel == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranTouchDevice::XcreateDefaultChild: Error creating child touch panel");
        return nullptr;
    }

    panel->XsetName ("Page 1");
    XaddChild (std::move (created));
    return panel;
}

void XHalvoranTouchDevice::XdeviceHook (const DeviceRemapTables& tables)
{
    PanelDeviceSupport::remapPanelControls (*this, tables);
}

bool XHalvoranTouchDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                           juce::uint8& onlineState, int& syncState, juce::String& message,
                                           int& errorCode)
{
    const auto deviceKey = getMappedDeviceKey();
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;

    if (device == nullptr || ! device->isPanelUnit (touchUnit))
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

    if (! PanelDeviceSupport::remapPanelControls (*this, tables)
        || ! PanelDeviceSupport::collectPanelImages (*this, *panelImages, errorCode, message))
        return false;

    if (device->XisDeviceOnline())
        onlineState = 1;

    return true;
}

bool XHalvoranTouchDevice::XvalidateDevice (int& severity, juce::String&)
{
    severity = 0;
    return true;
}

bool XHalvoranTouchDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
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

    if (! PanelDeviceSupport::pushPanelConfiguration (touchUnit, device, deviceKey, deviceName, "PanelDevice.xml",
                                                      [this] (const juce::String& path) { return XsaveTouchDeviceXML (path); },
                                                      panelNotSavedRow, panelImages, pushedDevices, message))
        return false;

    return XHalvoranDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

//==============================================================================
bool XHalvoranTouchDevice::XsaveTouchDeviceXML (const juce::String& targetPath)
{
    const auto target = targetPath.isEmpty() || ! juce::File::isAbsolutePath (targetPath) ? juce::File()
                                                                                         : juce::File (targetPath);

    if (! PanelDeviceSupport::saveDeviceFile (*this, target, XUtility::XXmlType::panelDesign,
                                              "XHalvoranTouchDevice::XsaveTouchDeviceXML"))
        return false;

    XsetModifiedState (false);
    return true;
}
