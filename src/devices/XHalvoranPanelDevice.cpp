/*
 * Carries out saving, editing, compile and push for a multi-page panel device, taking whatever
 * differs between the kinds from the Kind record. Compile and push both look up the mapped unit
 * through its key. A compile starts a fresh image list under that key, re-addresses the controls
 * and, for kinds that collect images, fills the list. A later push hands that same list on, so it
 * needs a compile before it.
 */
#include "devices/XHalvoranPanelDevice.h"

#include "devices/DeviceElementWriting.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XXmlFileHeader.h"

namespace
{
    constexpr int panelNotSavedRow = 74;
}

// Only a reference to deviceKind is kept, so the record must outlive the device.
XHalvoranPanelDevice::XHalvoranPanelDevice (const Kind& deviceKind, DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice), kind (deviceKind)
{
    setAllowedChildElements ({ kind.panelElement });
}

XHalvoranPanelDevice::~XHalvoranPanelDevice() = default;

bool XHalvoranPanelDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, kind.deviceElement, [&]
    {
        return XHalvoranDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

//==============================================================================
bool XHalvoranPanelDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 1;
    PanelDeviceSupport::addPanelEditorsInOrder (*this, kind.isPanel, kind.panelEditorTypeID, parentComponent, editors);
    return true;
}

std::unique_ptr<XBaseObject> XHalvoranPanelDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                XBaseObject* child)
{
    return PanelDeviceSupport::createChildPanelEditor (*this, child, kind.isPanel, kind.panelEditorTypeID,
                                                       parentComponent, kind.className);
}

XBaseObject* XHalvoranPanelDevice::XcreateDefaultChild()
{
    return PanelDeviceSupport::addDefaultPanel (*this, kind.panelTypeID, kind.isPanel, PanelDeviceSupport::nameFirstPage,
                                                kind.className, kind.panelNoun);
}

// Re-addresses the controls outside a compile. The outcome is dropped here, whereas XcompileDevice
// fails on it.
void XHalvoranPanelDevice::XdeviceHook (const DeviceRemapTables& tables)
{
    PanelDeviceSupport::remapPanelControls (*this, tables);
}

bool XHalvoranPanelDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                           juce::uint8& onlineState, int& syncState, juce::String& message,
                                           int& errorCode)
{
    const auto deviceKey = getMappedDeviceKey();
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;

    // Having no unit, or a unit of another panel type, does not fail the compile: the answer is
    // true with mapped false and errorCode 1, and the image list of an earlier compile stays as it
    // was.
    if (device == nullptr || ! device->isPanelUnit (kind.unit))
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

    if (! PanelDeviceSupport::remapPanelControls (*this, tables))
        return false;

    // For a kind that collects no images the test stops at the flag, and the list stays empty but
    // not null.
    if (kind.collectsPanelImages && ! PanelDeviceSupport::collectPanelImages (*this, *panelImages, errorCode, message))
        return false;

    // onlineState is only ever raised here. An offline unit leaves the caller's value alone, so
    // the caller has to set it beforehand.
    if (device->XisDeviceOnline())
        onlineState = 1;

    return true;
}

bool XHalvoranPanelDevice::XvalidateDevice (int& severity, juce::String&)
{
    severity = 0;
    return true;
}

bool XHalvoranPanelDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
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

    // The helper gets the file writer as a callback because savePanelDeviceFile is protected. The
    // rack base's common push runs only when this step has succeeded.
    if (! PanelDeviceSupport::pushPanelConfiguration (kind.unit, device, deviceKey, deviceName, kind.workFileName,
                                                      [this] (const juce::String& path) { return savePanelDeviceFile (path); },
                                                      panelNotSavedRow, panelImages, pushedDevices, message))
        return false;

    return XHalvoranDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

//==============================================================================
bool XHalvoranPanelDevice::savePanelDeviceFile (const juce::String& targetPath)
{
    return PanelDeviceSupport::saveDeviceFileAt (*this, targetPath, XUtility::XXmlType::panelDesign, kind.saveOrigin);
}
