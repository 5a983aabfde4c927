/*
 * Supplies the table of element names, type numbers, unit kind, work file name and panel test that
 * turns the shared panel device into the touch-panel one. The constructor passes it to the base
 * and adds no behaviour of its own.
 */
#include "devices/XHalvoranTouchDevice.h"

#include "containers/XControlPanelTouchContainer.h"
#include "devices/PanelDeviceSupport.h"
#include "model/XObjectXMLNames.h"

namespace
{
    const XHalvoranPanelDevice::Kind touchPanelDevice {
        "XHalvoranTouchDevice", "touch panel",
        XObjectXMLNames::Elements::plexpadTouchDevice, XObjectXMLNames::Elements::touchPanel,
        XHalvoranTouchDevice::panelTypeID, XHalvoranTouchDevice::panelEditorTypeID,
        DiscoveredDevice::PanelUnit::halvoranTouch,
        "PanelDevice.xml", "XHalvoranTouchDevice::XsaveTouchDeviceXML",
        true,
        PanelDeviceSupport::isPanelOf<XControlPanelTouchContainer>
    };
}

XHalvoranTouchDevice::XHalvoranTouchDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranPanelDevice (touchPanelDevice, physicalDevice)
{
}

XHalvoranTouchDevice::~XHalvoranTouchDevice() = default;
