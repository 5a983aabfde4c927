#pragma once

#include "gui/views/CompactTileMenu.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/widgets/XModalDialogResultListener.h"

/**
    The network-view tile of a rack control panel (410009; Lumora screens
    too, and the wall-panel tile derives from it). Its menu is the compact
    family's without the clock, USB recovery and re-synchronise items; the
    login, logout, mute and unmute items are shown disabled, since the panel
    takes no such command. Set-up, firmware over the network (types 1 to 4),
    flashing, clearing user data and resetting act as on the compact tiles.
    Without a compact-family physical device no item does anything.
    Message thread only.
*/
class XNVDravikControlDeviceGUIComponent : public XNVDeviceGUIComponent,
                                           public XModalDialogResultListener
{
public:
    static constexpr int typeID = 410009;

    /** The firmware-source result id, answered by the tile itself. */
    static constexpr int firmwareSourceChosen = 3;

    // The tile's own listeners; the dialog-result registry is always named in full.
    using XNVDeviceGUIComponent::XaddListener;
    using XNVDeviceGUIComponent::XremoveListener;

    explicit XNVDravikControlDeviceGUIComponent (XComponent* dataModel);
    ~XNVDravikControlDeviceGUIComponent() override;

    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;
    void XmodalDialogResultCallback (int resultId, int modalResult) override;

private:
    void loadFirmwareOfType (XHalvoranPhysicalDevice& device, int type);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNVDravikControlDeviceGUIComponent)
};

/**
    The network-view tile of a Pelma wall panel (410011): the rack control
    tile with the firmware-upgrade notice over the tile while the panel
    upgrades. Message thread only.
*/
class XNVPelmaDeviceGUIComponent : public XNVDravikControlDeviceGUIComponent
{
public:
    static constexpr int typeID = 410011;

    using XNVDravikControlDeviceGUIComponent::XNVDravikControlDeviceGUIComponent;

    /** Copies the proxy's upgrade-running flag, then the base reading. */
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

private:
    bool upgradeRunning = false;
};
