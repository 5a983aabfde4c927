/*
 * Supplies the data that turns the shared panel device into the PC panel device: one constant Kind
 * record, handed to the base constructor and read by the base's methods.
 */
#include "devices/XHalvoranPCDevice.h"

#include "containers/XControlPanelPCContainer.h"
#include "devices/PanelDeviceSupport.h"
#include "model/XObjectXMLNames.h"

namespace
{
    // The base keeps a reference to this record, not a copy, so it must stay at namespace scope.
    const XHalvoranPanelDevice::Kind pcPanelDevice {
        "XHalvoranPCDevice", "PC panel",
        XObjectXMLNames::Elements::plexpadPCDevice, XObjectXMLNames::Elements::pcPanel,
        XHalvoranPCDevice::panelTypeID, XHalvoranPCDevice::panelEditorTypeID,
        DiscoveredDevice::PanelUnit::halvoranPC,
        "PCPanelDevice.xml", "XHalvoranPCDevice::XsavePCDeviceXML",
        false, // the PC application takes no pictures
        PanelDeviceSupport::isPanelOf<XControlPanelPCContainer>
    };
}

XHalvoranPCDevice::XHalvoranPCDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranPanelDevice (pcPanelDevice, physicalDevice)
{
}

XHalvoranPCDevice::~XHalvoranPCDevice() = default;
