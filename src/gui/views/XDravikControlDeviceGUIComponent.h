#pragma once

#include "gui/views/XDeviceGUIComponent.h"

class XDravikDSPDevice;

/**
    The system-view block of a rack control (touch panel) device. In design
    mode its popup menu offers, for a device with a config map, the physical
    devices of its series ("name (model) <MAC>") and the project's rack DSP
    devices its design can be associated with ("name (model)", ticked while
    attached; choosing one attaches or detaches it): both as "Physical
    Devices ..." and "Associate Lumora design with Dravik DSP Devices ..."
    under "Map Physical Device ...", or whichever exists alone. In
    super-user mode "Export Universal Control Panel" writes the panel design
    to a chosen file. Then the base items.

    Made by the factory (GUI type 400009) with the rack control device as its
    model. Message thread only.
*/
class XDravikControlDeviceGUIComponent final : public XDeviceGUIComponent
{
public:
    static constexpr int typeID = 400009;

    enum Item
    {
        exportUniversalPanelItem = 61,
        firstRackDSPItem = 2000001
    };

    using XDeviceGUIComponent::XDeviceGUIComponent;

    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

private:
    juce::Array<XDravikDSPDevice*> findRackDSPDevices() const;
    void toggleAttachment (int index);
    void exportUniversalPanel();

    /** The rack DSP devices of the last menu built. */
    juce::Array<XDravikDSPDevice*> rackDSPDevices;
};
