#pragma once

#include "gui/views/XDeviceGUIComponent.h"

/**
    The system-view blocks of the third-party, serial-bridge and generic
    devices, and of the wall panel. The first three offer the block's base
    items only, under their own GUI types. The wall panel block offers in
    design mode the "Map Physical Device ..." submenu of the physical devices
    of its series ("name (model) <MAC>"), then the base items.
*/
class X3rdPartyDeviceGUIComponent final : public XDeviceGUIComponent
{
public:
    static constexpr int typeID = 400010;
    using XDeviceGUIComponent::XDeviceGUIComponent;
};

class XIP232DeviceGUIComponent final : public XDeviceGUIComponent
{
public:
    static constexpr int typeID = 400011;
    using XDeviceGUIComponent::XDeviceGUIComponent;
};

class XGenericDeviceGUIComponent final : public XDeviceGUIComponent
{
public:
    static constexpr int typeID = 400012;
    using XDeviceGUIComponent::XDeviceGUIComponent;
};

class XPelmaDeviceGUIComponent final : public XDeviceGUIComponent
{
public:
    static constexpr int typeID = 400013;
    using XDeviceGUIComponent::XDeviceGUIComponent;

    /** Nothing in operating mode; the series' devices, a separator, the base items. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** Mapping items; others go to the base. */
    void XperformPopupAction (int itemID) override;
};
