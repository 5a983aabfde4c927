#pragma once

#include "gui/views/CompactTileMenu.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "transport/XSerialPortList.h"

/**
    The network-view tile of a compact-family device (410001; the compact
    panels, the site manager and the DSP tiles derive from it). Its menu acts
    on the device: log in and out, set-up, flashing, clearing user data, the
    clock, firmware over the network or by USB recovery, re-synchronising the
    data and resetting; compact tiles other than the DSP one show the mute
    items disabled. It shows a lock icon when the device asks for a password,
    clock and firmware icons, and a notice over the tile while the firmware
    is upgraded.

    The physical device only queues the work; progress comes back through
    the device's status calls. The serial-port choice and the USB upgrade
    dialog are asynchronous: the tile registers as modal-dialog result
    listener just before launching them (result ids 1 and 2) and leaves the
    registry first thing in every result callback. Without a compact-family
    physical device no item does anything. Message thread only.
*/
class XNVHalvoranDeviceGUIComponent : public XNVDeviceGUIComponent,
                                      public XModalDialogResultListener
{
public:
    static constexpr int typeID = 410001;

    /** Result ids of the dialogs the tile launches or answers itself. */
    enum ResultID
    {
        serialPortChosen = 1,
        usbUpgradeClosed = 2,
        firmwareSourceChosen = 3
    };

    // The tile's own listeners; the dialog-result registry is always named in full.
    using XNVDeviceGUIComponent::XaddListener;
    using XNVDeviceGUIComponent::XremoveListener;

    explicit XNVHalvoranDeviceGUIComponent (XComponent* dataModel);
    ~XNVHalvoranDeviceGUIComponent() override;

    /** The family's items, then the base menu. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    /** Firmware source, serial port and USB upgrade results. */
    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    /** Copies the proxy's upgrade-running flag, then the base reading and the access state. */
    void XobtainDataFromModel() override;

    /** The progress bar, then the clock and firmware icons. */
    void XupdateExtraFlags (int word) override;

    /** The tooltip: logged in or locked when the device asks for a password, else none. */
    virtual void XupdateAccessState();

    void paint (juce::Graphics& g) override;

    void XphysicalDeviceOnlineStatusChanged (DiscoveredDevice* device, juce::uint8 online) override;
    void XphysicalDeviceLoadStateChanged (DiscoveredDevice* device, int dataState) override;

    /** Where the USB recovery looks for serial ports; the machine's by default. */
    void setSerialDeviceTree (const SerialDeviceTree& tree)    { serialDeviceTree = tree; }

    /** The image file chosen for the last USB recovery. */
    const juce::String& getRecoveryImagePath() const noexcept  { return recoveryImagePath; }

protected:
    /** Which of the family's items this tile offers and acts on. */
    virtual CompactTileMenu::Options getMenuOptions() const;

    /** Whether the device's user is logged in (also when it asks for no password). */
    bool isLoggedIn() const;

private:
    bool isLoginSupported() const;

    /** Loads network firmware of the device's type from a chosen file, after
        logging the types this tile refuses. */
    void loadFirmwareOfType (XHalvoranPhysicalDevice& device, int type);
    void logIn (XHalvoranPhysicalDevice& device);
    void logOut (XHalvoranPhysicalDevice& device);
    void openDeviceSetup (XHalvoranPhysicalDevice& device);
    void startUsbRecovery (XHalvoranPhysicalDevice& device);
    void loadUsbFirmware (XHalvoranPhysicalDevice& device);

    juce::String recoveryImagePath;
    bool upgradeRunning = false;
    SerialDeviceTree serialDeviceTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNVHalvoranDeviceGUIComponent)
};
