/*
 * Draws the Dante set-up dialog, tab by tab, and the general screen on its own as a host device
 * uses it. Each picture owns a DanteStageBox with fixed data: identity and formats sit in a device
 * record, while addresses, clock state and labels sit in a fake role. The box is built first and
 * handed to the dialog or screen as a plain pointer. Each picture's destructor therefore detaches
 * the device before anything is destroyed. The registrations differ only in the tab, in whether
 * editing is started and in whether monitoring is available.
 */
#include "ScreenshotRegistry.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "devices/XDeviceClasses.h"
#include "gui/dialogs/XDanteDeviceSetupDialog.h"
#include "gui/dialogs/XDanteDeviceSetupGeneralScreen.h"
#include "gui/dialogs/XDanteDeviceSetupNetworkScreen.h"
#include "identity/XDanteDeviceID.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

#include "XFakeDanteProxyRequests.h"

namespace
{
    /** A two-interface stage box whose Dante side answers from a recording role;
        without monitoring its cached values are stale and the screens show the status instead. */
    class DanteStageBox
    {
    public:
        explicit DanteStageBox (bool monitored = true)
        {
            // This text is the only difference between the two cases; all the values below are
            // filled in either way.
            if (! monitored)
                role.monitoringUnavailableText = "Dante monitoring unavailable: no local control-and-monitoring server";

            // The record moves into the proxy, and the device is then built on a plain pointer to
            // that proxy. Everything must be set on the record before it is moved.
            auto record = std::make_unique<XDanteDeviceID>();
            record->XsetID (0x1d);
            record->XsetName ("Stage-Left-01");
            record->XsetDanteVendorName ("Audinate");
            record->XsetDanteProductType ("Stagebox 16x8");
            record->XsetDanteProductVersion ("2.4.1");
            record->XsetDanteModelName ("Brooklyn II");
            record->XsetDanteSoftwareVersion ("4.2.3");
            record->XsetDanteFirmwareVersion ("4.1.6");
            // Two interfaces, matching the entries 0 and 1 that are filled in on the role below.
            record->XsetDanteNumInterface (2);
            record->XsetDanteCapabilityMask (0x2);
            record->XsetDanteAvailableSampleRates ({ 44100, 48000, 96000 });
            // The current rate is one of the available rates above, just as the encoding 24 is one
            // of 16, 24 and 32.
            record->XsetDanteSampleRate (48000);
            record->XsetDanteAvailableEncodings ({ 16, 24, 32 });
            record->XsetDanteEncoding (24);
            record->XsetDanteClockPreferredMaster (true);
            record->XsetDanteNumIn (4);
            // Six transmit channels, so the labels at 0 and 1 and the mute at 4, the fifth
            // channel, all fall on channels that exist.
            record->XsetDanteNumOut (6);
            proxy = std::make_unique<XDeviceProxy> (std::move (record));
            device = std::make_unique<XDantePhysicalDevice> (proxy.get());

            role.interfaces[0].ip = std::array<juce::uint8, 4> { 192, 168, 1, 40 };
            role.interfaces[0].subnetMask = std::array<juce::uint8, 4> { 255, 255, 255, 0 };
            role.interfaces[0].gateway = std::array<juce::uint8, 4> { 192, 168, 1, 1 };
            role.interfaces[0].transmitUtilisation = 1536;
            role.interfaces[0].receiveUtilisation = 768;
            role.interfaces[1].ip = std::array<juce::uint8, 4> { 172, 16, 0, 40 };
            role.interfaces[1].subnetMask = std::array<juce::uint8, 4> { 255, 255, 0, 0 };
            role.interfaces[1].gateway = std::array<juce::uint8, 4> { 172, 16, 0, 1 };
            // The second interface is made to differ from the first, with DHCP on and 3 receive
            // errors, so the network screen has both cases to show.
            role.interfaces[1].dhcp = true;
            role.interfaces[1].receiveErrors = 3;
            role.interfaces[0].clockState = 6;
            role.interfaces[0].clockStateName = "Follower";
            role.interfaces[1].clockStateName = "Unknown";
            role.device.latency = 1000;
            role.device.minimumLatency = 250;
            role.transmitLabels[0] = "Main L";
            role.transmitLabels[1] = "Main R";
            role.transmitMutes[4] = false;
        }

        // Lends the device without giving it away; the pointer is good only while this box lives.
        XPhysicalDevice* get() const noexcept { return device.get(); }

    private:
        // Members are destroyed from the bottom up: the device, then the proxy it points to, then
        // the role.
        XFakeDanteProxyRequests role;
        std::unique_ptr<XDeviceProxy> proxy;
        std::unique_ptr<XPhysicalDevice> device;
    };

    /** The dialog on one tab, holding the stage box. */
    class DialogPicture final : public juce::Component
    {
    public:
        explicit DialogPicture (int tab, bool editing = false, bool monitored = true)
            : box (monitored)
        {
            // The device classes are registered before the dialog is given a device.
            XregisterDeviceClasses();
            dialog.setCurrentTabIndex (tab);
            dialog.XsetDanteDevice (box.get());

            if (editing)
                if (auto* network = dynamic_cast<XDanteDeviceSetupNetworkScreen*> (&dialog.getScreen (tab)))
                    network->buttonClicked (&network->getChangeButton());

            addAndMakeVisible (dialog);
            // The picture takes the dialog's own size; resized() then fits the dialog to it.
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        // Detaches the device while both it and the dialog exist. The box is declared before the
        // dialog, so it is also destroyed after it.
        ~DialogPicture() override { dialog.XclearDanteDevice(); }

        void resized() override { dialog.setBounds (getLocalBounds()); }

    private:
        DanteStageBox box;
        XDanteDeviceSetupDialog dialog;
    };

    /** The general screen as a host device's set-up shows it: fixed name, no soft reset. */
    class HostedGeneralPicture final : public juce::Component
    {
    public:
        HostedGeneralPicture()
        {
            XregisterDeviceClasses();
            // The object is made from a class number at run time, which is why the classes are
            // registered first.
            auto made = XBaseObject::XcreateObject (702000, nullptr, static_cast<DiscoveredDevice*> (box.get()));
            device.reset (dynamic_cast<XDanteConnectionDetailDevice*> (made.release()));
            // The width is fixed, but the height of 10 is just a start: the picture's size is read
            // back after the device has been set.
            screen.setSize (576, 10);
            screen.XsetDevice (device.get(), false);
            addAndMakeVisible (screen);
            setSize (screen.getWidth(), screen.getHeight());
        }

        // The screen lets go of the device before the members are destroyed.
        ~HostedGeneralPicture() override { screen.XclearDevice(); }

    private:
        DanteStageBox box;
        std::unique_ptr<XDanteConnectionDetailDevice> device;
        XDanteDeviceSetupGeneralScreen screen;
    };

    const ScreenshotRegistration general ("dialogs_dante_setup_general", []
    {
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::generalTab);
    });

    const ScreenshotRegistration network ("dialogs_dante_setup_network", []
    {
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::networkTab);
    });

    const ScreenshotRegistration networkEditing ("dialogs_dante_setup_network_editing", []
    {
        // The second argument starts editing, so this differs from the plain network picture only
        // by the pressed change button.
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::networkTab, true);
    });

    const ScreenshotRegistration config ("dialogs_dante_setup_config", []
    {
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::configTab);
    });

    const ScreenshotRegistration channels ("dialogs_dante_setup_channels", []
    {
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::channelTab);
    });

    // Where no local monitoring server runs: the status in place of what only it reports.
    const ScreenshotRegistration generalUnmonitored ("dialogs_dante_setup_general_without_monitoring", []
    {
        // The arguments after the tab are editing, then monitored; both are false here.
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::generalTab, false, false);
    });

    const ScreenshotRegistration networkUnmonitored ("dialogs_dante_setup_network_without_monitoring", []
    {
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::networkTab, false, false);
    });

    const ScreenshotRegistration configUnmonitored ("dialogs_dante_setup_config_without_monitoring", []
    {
        return std::make_unique<DialogPicture> (XDanteDeviceSetupDialog::configTab, false, false);
    });

    const ScreenshotRegistration hostedGeneral ("dialogs_dante_general_hosted", []
    {
        return std::make_unique<HostedGeneralPicture>();
    });
}
