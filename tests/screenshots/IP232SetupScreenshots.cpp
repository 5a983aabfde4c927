/*
 * Pictures a serial bridge's setup dialog on its general, network and serial tabs, plus the serial
 * tab in the middle of an edit. A made-up device record is wrapped in a proxy and then in a
 * physical device, which the dialog receives as if a real bridge were online. Each picture owns
 * its own bridge, which must outlive the dialog attached to it.
 */
#include "ScreenshotRegistry.h"
#include "gui/dialogs/XIP232DeviceSetupDialog.h"
#include "gui/dialogs/XIP232DeviceSetupSerialScreen.h"
#include "identity/XIP232DeviceID.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    /** An online serial bridge that sends the commands of a serial line on to a controller on the network. */
    class SerialBridge
    {
    public:
        SerialBridge()
        {
            auto record = std::make_unique<XIP232DeviceID>();
            const juce::uint8 mac[] { 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e };
            const juce::uint8 ip[] { 192, 168, 1, 50 }, mask[] { 255, 255, 255, 0 }, gateway[] { 192, 168, 1, 1 };
            const juce::uint8 target[] { 192, 168, 1, 80 };
            record->XsetID (0x232);
            record->XsetName ("Projector-Bridge");
            record->XsetMACAddress (mac);
            record->XsetIPAddress (ip);
            record->XsetSubnetMask (mask);
            record->XsetGateway (gateway);
            record->XsetDevicePort (4001);
            record->XsetIP232Mode (1);
            record->XsetBaudRate (9600);
            record->XsetIP232Param (0x1F);
            record->XsetTargetIP (target);
            record->XsetTargetPort (5000);
            record->XsetVersionNumber (0x21);
            // The record is complete before it is moved into the proxy; afterwards record is null
            // and must not be used.
            proxy = std::make_unique<XIP232DeviceProxy> (std::move (record));
            proxy->XsetOnlineFlag (true);
            device = std::make_unique<XIP232PhysicalDevice> (proxy.get());
        }

        // The bridge keeps ownership, so the pointer is good only as long as the bridge lives.
        XPhysicalDevice* get() const noexcept { return device.get(); }

    private:
        // The device is built on a plain pointer to the proxy. Declared in this order, the proxy
        // is destroyed last.
        std::unique_ptr<XIP232DeviceProxy> proxy;
        std::unique_ptr<XPhysicalDevice> device;
    };

    /** The dialog on one tab, attached to the bridge as an opener leaves it; optionally editing
        the serial line with the serial-port mode chosen. */
    class DialogPicture final : public juce::Component
    {
    public:
        explicit DialogPicture (int tab, bool choosingSerialPortMode = false)
        {
            // Tab and device are both set before the update, so the current screen is filled from
            // the bridge.
            dialog.setCurrentTabIndex (tab);
            dialog.setPhysicalDevice (bridge.get());
            dialog.XupdateCurrentScreen();

            // The cast gives null for the general and network screens, so the editing steps apply
            // to the serial tab alone.
            if (auto* serial = dynamic_cast<XIP232DeviceSetupSerialScreen*> (&dialog.getScreen (tab));
                serial != nullptr && choosingSerialPortMode)
            {
                // Calls the click handler directly, which puts the screen into editing at once
                // with no message loop needed.
                serial->buttonClicked (&serial->getChangeButton());
                // Combo box IDs start at 1, as 0 means no selection, hence the mode plus one. The
                // synchronous notification lets the screen react before the constructor goes on.
                serial->getModeBox().setSelectedId (XIP232DeviceSetupSerialScreen::serialPortMode + 1,
                                                    juce::sendNotificationSync);
            }

            addAndMakeVisible (dialog);
            // Takes the dialog's own size; this calls resized, which then places the dialog at the
            // origin.
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        // Releases the screen while dialog and bridge both still exist.
        ~DialogPicture() override { dialog.XreleaseCurrentScreen(); }

        void resized() override { dialog.setBounds (getLocalBounds()); }

    private:
        // Declared before the dialog, so the dialog is destroyed first.
        SerialBridge bridge;
        XIP232DeviceSetupDialog dialog;
    };

    const ScreenshotRegistration general ("dialogs_serial_bridge_setup_general", []
    {
        return std::make_unique<DialogPicture> (XIP232DeviceSetupDialog::generalTab);
    });

    const ScreenshotRegistration network ("dialogs_serial_bridge_setup_network", []
    {
        return std::make_unique<DialogPicture> (XIP232DeviceSetupDialog::networkTab);
    });

    const ScreenshotRegistration serial ("dialogs_serial_bridge_setup_serial", []
    {
        return std::make_unique<DialogPicture> (XIP232DeviceSetupDialog::serialTab);
    });

    const ScreenshotRegistration serialEditing ("dialogs_serial_bridge_setup_serial_editing", []
    {
        return std::make_unique<DialogPicture> (XIP232DeviceSetupDialog::serialTab, true);
    });
}
