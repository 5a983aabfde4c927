// The Dante connection view following the discovered devices.

#include "gui/editors/XDanteConnectionViewPanel.h"

#include "containers/XDanteConnectionDetailContainer.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XDanteDetailConnectionEditor.h"
#include "gui/editors/XDanteHorTransmitterEditor.h"
#include "gui/editors/XDanteVerReceiverEditor.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    // Rows of the GUI text table that showHints reads. Creating a detail device sets the last two;
    // removing the last one through removeDetailDevice puts noDeviceRow into both hints.
    constexpr int noDeviceRow = 189, overviewHintRow = 177, matrixHintRow = 184;

    // Decides which of a device's two listener lists the panel uses, so adding and removing a
    // listener must both ask this.
    bool isPlainDanteDevice (const DiscoveredDevice& device)
    {
        return device.getFamily() == DiscoveredDevice::Family::dante;
    }
}

// The overview is left out because its own repaint handler calls this on its listeners; calling it
// back from here would recurse.
void XDanteConnectionViewPanel::XdanteConnectionLayoutChangedHandler()
{
    transmitterEditor->XguiRepaintRequestHandler();
    receiverEditor->XguiRepaintRequestHandler();
    matrixEditor->XguiRepaintRequestHandler();
}

//==============================================================================
void XDanteConnectionViewPanel::XphysicalDeviceAdded (XPhysicalDevice* device)
{
    if (device == nullptr)
        return;

    const bool online = device->XisDeviceOnline();

    if (isPlainDanteDevice (*device))
    {
        // An offline device is listened to, so that it is shown once it comes online.
        if (! online || createDetailDevice (*device))
            device->XaddDanteStatusListener (this);
    }
    else if (device->getDanteProxy() == nullptr)
    {
        // A device without a Dante part gets neither a listener nor a layout pass;
        // XphysicalDeviceUpdated picks it up once the part is attached.
        return;
    }
    else if (! online || createDetailDevice (*device))
    {
        // The short circuit matters here as above: an online device whose detail device cannot be
        // made is not listened to.
        device->XaddStatusListener (this);
    }

    deviceSetChanged();
}

// Plain Dante devices are skipped, since XphysicalDeviceAdded handles them completely.
void XDanteConnectionViewPanel::XphysicalDeviceUpdated (XPhysicalDevice* device)
{
    if (device == nullptr || isPlainDanteDevice (*device) || device->getDanteProxy() == nullptr)
        return;

    // The registry also tells of a device that came with its Dante part already
    // attached, which the addition has shown.
    if (findDetailDevice (device->XgetDeviceKey()) == nullptr && ! createDetailDevice (*device))
        return;

    device->XaddStatusListener (this);
    deviceSetChanged();
}

void XDanteConnectionViewPanel::XphysicalDeviceRemoved (XPhysicalDevice* device)
{
    if (device != nullptr)
        removeDetailDevice (*device);
}

void XDanteConnectionViewPanel::XphysicalDeviceDeleted (DiscoveredDevice* device)
{
    if (dynamic_cast<XPhysicalDevice*> (device) != nullptr)
        removeDetailDevice (*device);
}

// Boxes with a Dante part report through this callback and plain Dante devices through the other;
// any non-zero byte counts as online, and both end in the same code.
void XDanteConnectionViewPanel::XphysicalDeviceOnlineStatusChanged (DiscoveredDevice* device, juce::uint8 online)
{
    XdanteDeviceOnlineStatusChanged (device, online != 0);
}

void XDanteConnectionViewPanel::XdanteDeviceOnlineStatusChanged (DiscoveredDevice* device, bool online)
{
    auto* physical = dynamic_cast<XPhysicalDevice*> (device);

    if (physical == nullptr)
        return;

    if (auto* shown = findDetailDevice (physical->XgetDeviceKey()))
    {
        // Offline devices leave the view but stay listened to, and the hints stay.
        if (! online)
        {
            detailContainer->XremoveChild (shown);
            deviceSetChanged();
        }
    }
    else if (online)
    {
        // The addition asks the device for its online state again, so the device must already
        // report itself online by now, or no detail device is made.
        XphysicalDeviceAdded (physical);
    }
}

//==============================================================================
bool XDanteConnectionViewPanel::createDetailDevice (XPhysicalDevice& device)
{
    auto created = XBaseObject::XcreateObject (detailDeviceTypeID, detailContainer.get(),
                                               static_cast<DiscoveredDevice*> (&device));
    // The cast gives null both when the factory returns nothing and when it returns another type;
    // what was created is then released on return.
    auto* detail = dynamic_cast<XDanteConnectionDetailDevice*> (created.get());

    if (detail == nullptr)
        return false;

    int receiveCount = 0, transmitCount = 0;
    // Names, counts and labels are filled in before XaddChild, because the editors build their
    // components from this model when a child is added.
    detail->XupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
    detail->XsetCustomMasterCardConfig (-1, receiveCount, transmitCount);

    const auto danteName = device.XgetDanteDeviceName();
    detail->XsetName (danteName);
    // A plain device named Stage is labelled "Stage"; a box named Rack whose Dante part is called
    // Stage is labelled "Stage" with "(Rack)" on a second line.
    detail->XsetDetailLabel (isPlainDanteDevice (device) ? danteName
                                                         : danteName + "\n(" + device.XgetDeviceName() + ")");
    // Ownership passes to the container here, so created is empty afterwards.
    detailContainer->XaddChild (std::move (created));
    showHints (overviewHintRow, matrixHintRow);
    return true;
}

XBaseObject* XDanteConnectionViewPanel::findDetailDevice (juce::uint64 deviceKey) const
{
    // The loop has no increment of its own and relies on XgetNextChild to advance index; a null
    // child ends it.
    for (int index = 0; auto* child = detailContainer->XgetNextChild (index);)
        if (auto* detail = dynamic_cast<XDanteConnectionDetailDevice*> (child))
            if (detail->getMappedDeviceKey() == deviceKey)
                return child;

    return nullptr;
}

// Does nothing for a device that is not shown. Otherwise the listener is taken from the same list
// that the addition used.
void XDanteConnectionViewPanel::removeDetailDevice (DiscoveredDevice& device)
{
    auto* shown = findDetailDevice (device.XgetDeviceKey());

    if (shown == nullptr)
        return;

    detailContainer->XremoveChild (shown);

    if (isPlainDanteDevice (device))
        device.XremoveDanteStatusListener (this);
    else
        device.XremoveStatusListener (this);

    if (detailContainer->XgetChildCount() == 0)
        showHints (noDeviceRow, noDeviceRow);

    deviceSetChanged();
}

void XDanteConnectionViewPanel::deviceSetChanged()
{
    // The display order is put right before the layout, because the editors place their blocks by
    // walking the devices in that order.
    detailContainer->XnormalizeDisplayOrder();
    XdanteConnectionLayoutChangedHandler();
}

void XDanteConnectionViewPanel::showHints (int overviewRow, int matrixRow)
{
    const auto& texts = XTextLookup::XgetInstance();
    overviewHint.setText (texts.XgetGUIText (overviewRow), juce::dontSendNotification);
    matrixHint.setText (texts.XgetGUIText (matrixRow), juce::dontSendNotification);
}
