/*
 * Builds pictures of device set-up screens, set-up dialogs and a statistics histogram, and
 * registers each under a name. RackDevice and CompactDevice assemble a definition, an identity, a
 * proxy and a physical device without real hardware. ScreenPicture attaches such a device to a
 * single screen, while DialogPicture opens a whole dialog on a chosen tab. Both detach or release
 * the screen in their destructors, before the device it shows is destroyed.
 */
#include "ScreenshotRegistry.h"
#include "devices/XDeviceClasses.h"
#include "gui/dialogs/NetworkStatisticHistogram.h"
#include "gui/dialogs/XDeviceForceDanteSetupDialog.h"
#include "gui/dialogs/XDeviceSetupDialog.h"
#include "gui/dialogs/XDeviceSetupForceDanteNetworkScreen.h"
#include "gui/dialogs/XDeviceSetupNetworkScreen.h"
#include "gui/dialogs/XDeviceWithDanteSetupDialog.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

#include "XFakeDanteProxyRequests.h"

namespace
{
    // Shared by the single screens and the histogram, so those pictures come out equally wide. The
    // dialogs keep their own width.
    constexpr int screenWidth = 576;

    // The attributes are pasted into the XML tag as they stand, so they must be well-formed
    // NAME="value" pairs. A malformed string makes parseXML return null, and the result goes to
    // XloadXML without a check.
    std::unique_ptr<XDravikDeviceDefinition> makeDefinition (const juce::String& attributes)
    {
        auto definition = std::make_unique<XDravikDeviceDefinition>();
        const auto element = juce::parseXML ("<DEFINITION ID=\"701009\" NAME=\"DRAVIK_2U\" DESC=\"Dravik DSP, 2U\" "
                                             + attributes + "/>");
        definition->XloadXML (element.get());
        return definition;
    }

    // A template, so that the rack and compact identity classes can be filled by the same calls.
    template <typename Identity>
    void describeNetwork (Identity& identity, const juce::String& name)
    {
        const juce::uint8 mac[] { 0x00, 0x1c, 0x4a, 0x10, 0x22, 0x3f };
        const juce::uint8 ip[] { 192, 168, 1, 20 }, mask[] { 255, 255, 255, 0 }, gateway[] { 192, 168, 1, 1 };
        const juce::uint8 dns[] { 192, 168, 1, 2 };
        // The ID is the MAC address read as one number: bytes 00 1c 4a 10 22 3f give 0x1c4a10223f.
        // Change both together.
        identity.XsetID (0x1c4a10223f);
        identity.XsetName (name);
        identity.XsetMACAddress (mac);
        identity.XsetIPAddress (ip);
        identity.XsetSubnetMask (mask);
        identity.XsetGateway (gateway);
        identity.XsetDHCP (false);
        identity.XsetDNSServerIP (dns);
        identity.XsetNTP (true);
        identity.XsetTimeZone ("CET-01:00:00CEST-02:00:00");
    }

    /** An online rack DSP device of a model with every network feature; optionally with a found Dante interface. */
    struct RackDevice
    {
        explicit RackDevice (bool withDanteProxy = false)
        {
            auto identity = std::make_unique<XDravikDeviceID>();
            describeNetwork (*identity, "Main Hall DSP");

            // The settings hold plain arrays, which cannot be assigned, so the four address bytes
            // are copied in. Only interface 0 is described.
            XDravikDeviceID::XDanteInterfaceSettings primary;
            const juce::uint8 danteIP[] { 169, 254, 12, 40 }, danteMask[] { 255, 255, 0, 0 };
            std::copy (std::begin (danteIP), std::end (danteIP), primary.ip);
            std::copy (std::begin (danteMask), std::end (danteMask), primary.subnetMask);
            primary.dhcp = 0;
            identity->XsetDanteInterface (0, primary);

            // The identity moves into the proxy here, so everything set through the local pointer
            // has to come before this line.
            proxy = std::make_unique<XDravikDSPDeviceProxy> (std::move (identity));
            // The definition is built by its member initialiser before the constructor body runs,
            // so the pointer is valid here. The proxy gets a plain pointer while this struct keeps
            // ownership.
            proxy->XsetDeviceDefinitionCache (definition.get());
            proxy->XsetOnlineFlag (true);
            device = std::make_unique<XDravikDSPPhysicalDevice> (proxy.get());

            if (withDanteProxy)
            {
                auto record = std::make_unique<XDanteDeviceID>();
                record->XsetID (0x1d);
                record->XsetName ("Main-Hall-Dante");
                record->XsetDanteVendorName ("Audinate");
                record->XsetDanteModelName ("Brooklyn II");
                // Two interfaces are reported here, although only the first has address settings
                // above.
                record->XsetDanteNumInterface (2);
                dante = std::make_unique<XDeviceProxy> (std::move (record));
                // The physical device receives a plain pointer, so the dante member has to stay
                // alive as long as the device does.
                device->XsetDanteProxy (dante.get());
            }
        }

        // The physical device points at both proxies, so it is released first. The member order
        // gives the same result, with device declared last.
        ~RackDevice()   { device.reset(); }

        // Declared first, so it exists before the other members are built and is destroyed after
        // them.
        XFakeDanteProxyRequests role;
        std::unique_ptr<XDravikDeviceDefinition> definition { makeDefinition ("CHECK_CLOCK=\"TRUE\" NET_TEST=\"TRUE\" SET_NET=\"TRUE\" DANTE=\"TRUE\"") };
        std::unique_ptr<XDravikDSPDeviceProxy> proxy;
        std::unique_ptr<XDeviceProxy> dante;
        std::unique_ptr<XDravikDSPPhysicalDevice> device;
    };

    /** An online compact device whose model may not be set up from here. */
    struct CompactDevice
    {
        CompactDevice()
        {
            auto identity = std::make_unique<XHalvoranDeviceID>();
            describeNetwork (*identity, "Lobby Zone");
            proxy = std::make_unique<XHalvoranDeviceProxy> (std::move (identity));
            proxy->XsetDeviceDefinitionCache (definition.get());
            proxy->XsetOnlineFlag (true);
            device = std::make_unique<XHalvoranPhysicalDevice> (proxy.get());
        }

        ~CompactDevice()   { device.reset(); }

        // Unlike the rack's definition, this one has no SET_NET or DANTE attribute, which is what
        // sets the two devices' screens apart.
        std::unique_ptr<XDravikDeviceDefinition> definition { makeDefinition ("CHECK_CLOCK=\"TRUE\" NET_TEST=\"TRUE\"") };
        std::unique_ptr<XHalvoranDeviceProxy> proxy;
        std::unique_ptr<XHalvoranPhysicalDevice> device;
    };

    /** A screen attached to a device, as tall as it lays itself out. */
    template <typename Device, typename Screen>
    struct ScreenPicture : public juce::Component
    {
        // The optional prepare step runs once the device is attached, so it can press buttons that
        // need one. An empty function skips it.
        explicit ScreenPicture (std::function<void (Screen&)> prepare = {})
        {
            // The height of 10 is a placeholder. The final height is read back from the screen
            // after it has laid itself out.
            screen.setSize (screenWidth, 10);
            screen.XsetPhysicalDevice (device.device.get());

            if (prepare != nullptr)
                prepare (screen);

            // The time-zone box settles its daylight flag asynchronously.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            addAndMakeVisible (screen);
            setSize (screen.getWidth(), screen.getHeight());
        }

        // Detaches the screen while both members still exist.
        ~ScreenPicture() override   { screen.XclearPhysicalDevice(); }

        void resized() override     { screen.setBounds (getLocalBounds()); }

        Device device;
        Screen screen;
    };

    /** A set-up dialog opened for a device on one tab. */
    template <typename Dialog>
    struct DialogPicture : public juce::Component
    {
        // The dialogs are always shown with a RackDevice. The flag decides whether it also carries
        // a Dante proxy.
        DialogPicture (bool withDanteProxy, int tab) : device (withDanteProxy)
        {
            XregisterDeviceClasses();
            // The tab is chosen before the device is handed over, so the screen updated below is
            // the one on that tab.
            dialog.setCurrentTabIndex (tab);

            // The dialog classes name their setter differently. In a template the branch not taken
            // is never instantiated, so each dialog needs only the methods of its own branch.
            if constexpr (std::is_same_v<Dialog, XDeviceWithDanteSetupDialog>)
            {
                dialog.XsetPhysicalDevice (device.device.get());
            }
            else
            {
                dialog.setPhysicalDevice (device.device.get());
                dialog.XupdateCurrentScreen();
            }

            addAndMakeVisible (dialog);
            setSize (dialog.getWidth(), dialog.getHeight());
        }

        ~DialogPicture() override   { dialog.XreleaseCurrentScreen(); }

        void resized() override     { dialog.setBounds (getLocalBounds()); }

        RackDevice device;
        Dialog dialog;
    };

    /** The histogram of a statistic run, as the network screen draws it. */
    struct HistogramPicture : public juce::Component
    {
        HistogramPicture()  { setSize (screenWidth, 240); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (XDialogScreenLook::background);
            // Fixed counts keep the picture the same on each run. They peak at 310 in the second
            // bin and include a 0 between 1 and 10, so the painter also meets an empty bin.
            const NetworkStatisticHistogram::Bins bins { 120, 310, 240, 160, 90, 40, 20, 10, 6, 3, 1, 0, 10 };
            NetworkStatisticHistogram::paint (g, getWidth(), 0, bins, 1000);
        }
    };

    const ScreenshotRegistration rackNetworkScreen ("dialogs_device_setup_network_rack", []
    {
        return std::make_unique<ScreenPicture<RackDevice, XDeviceSetupNetworkScreen>>();
    });

    const ScreenshotRegistration compactNetworkScreen ("dialogs_device_setup_network_compact_editing_time", []
    {
        return std::make_unique<ScreenPicture<CompactDevice, XDeviceSetupNetworkScreen>> ([] (XDeviceSetupNetworkScreen& screen)
        {
            // Calls the handler directly, so the screen is in its editing state before its height
            // is read. Button::triggerClick would only post a message.
            screen.buttonClicked (&screen.XgetChangeTimeButton());
        });
    });

    const ScreenshotRegistration histogram ("dialogs_device_setup_network_histogram", []
    {
        return std::make_unique<HistogramPicture>();
    });

    const ScreenshotRegistration forcedScreenDetached ("dialogs_device_force_dante_network_without_device", []
    {
        // The screen itself is the picture here. With no device to attach or detach, it needs no
        // ScreenPicture around it, and it keeps its own height.
        auto screen = std::make_unique<XDeviceSetupForceDanteNetworkScreen>();
        screen->setSize (screenWidth, screen->getHeight());
        return screen;
    });

    const ScreenshotRegistration forcedScreenEditing ("dialogs_device_force_dante_network_editing", []
    {
        return std::make_unique<ScreenPicture<RackDevice, XDeviceSetupForceDanteNetworkScreen>> ([] (XDeviceSetupForceDanteNetworkScreen& screen)
        {
            screen.buttonClicked (&screen.XgetChangeButton());
        });
    });

    const ScreenshotRegistration setupDialog ("dialogs_device_setup_dialog_network", []
    {
        return std::make_unique<DialogPicture<XDeviceSetupDialog>> (false, XDeviceSetupDialog::networkTab);
    });

    const ScreenshotRegistration withDanteDialog ("dialogs_device_with_dante_setup_dialog_dante", []
    {
        // The only picture that asks for the Dante proxy, which it shows on the general Dante tab.
        return std::make_unique<DialogPicture<XDeviceWithDanteSetupDialog>> (true, XDeviceWithDanteSetupDialog::danteGeneralTab);
    });

    const ScreenshotRegistration forcedDialog ("dialogs_device_force_dante_setup_dialog", []
    {
        return std::make_unique<DialogPicture<XDeviceForceDanteSetupDialog>> (false, XDeviceForceDanteSetupDialog::danteNetworkTab);
    });
}
