/*
 * Draws three device set-up screens, each attached to a made-up rack device, and registers them
 * under names. One template does the shared work: it fills in an identity, lets a callback add the
 * values that matter for the screen, moves the identity into a proxy and gives the screen a
 * physical device on top of it. The boards and the processor come from documents served to the
 * shared definition manager while the picture lives. The rack's own definition is kept beside them
 * and passed to the proxy directly.
 */
#include "ScreenshotRegistry.h"
#include "gui/dialogs/XDeviceSetupCardConfigScreen.h"
#include "gui/dialogs/XDeviceSetupGeneralScreen.h"
#include "gui/dialogs/XDeviceSetupResourceScreen.h"
#include "identity/XDravikDeviceID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    /** The width a set-up screen gets in a dialog of the first size. */
    constexpr int screenWidth = 576;

    /** Cards and a processor for the set-up pictures, loaded while a picture lives. */
    class SetupDefinitions final : private XDefinitionDocumentSource
    {
    public:
        SetupDefinitions()
        {
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            // The shared manager refers to this object until the destructor restores the embedded
            // documents, so the source is set before loading and the libraries are released before
            // it is switched back.
            manager.XsetDocumentSource (*this);
            manager.XloadDefinitionLibraries();

            // The rack is parsed here because the documents served below hold only boards and a
            // processor. Its PROCESSOR value names the DUAL_CORE entry there, so the libraries are
            // loaded first and the two names must match.
            const auto element = juce::parseXML ("<DEFINITION ID=\"701009\" NAME=\"DRAVIK_2U\" DESC=\"Dravik DSP, 2U\""
                                                 " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\" DANTE_OPTION_AVAILABLE=\"TRUE\""
                                                 " PROCESSOR=\"DUAL_CORE\" SET_PASS=\"TRUE\" REMOTE_RST=\"TRUE\"/>");
            rackDefinition.XloadXML (element.get());
        }

        ~SetupDefinitions() override
        {
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            manager.XreleaseDefinitionLibraries();
            manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        }

        // Public because the picture passes its address to the proxy.
        XDravikDeviceDefinition rackDefinition;

    private:
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            juce::String library;

            // Documents with other names come out as an empty library and still count as found.
            if (resourceName == "TavrinIOBoardConf_xml")
                library = "<DEFINITION ID=\"600100\" NAME=\"ANALOG_IN_4\" DESC=\"4 Ch Mic/Line Input\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"4\"/></DEFINITION>"
                          "<DEFINITION ID=\"600101\" NAME=\"ANALOG_OUT_4\" DESC=\"4 Ch Line Output\" IOFIX=\"TRUE\"><IO G_3_T_4_OUT=\"4\"/></DEFINITION>"
                          "<DEFINITION ID=\"601000\" NAME=\"DANTE_64\" DESC=\"Dante 64 x 64\" IOFIX=\"TRUE\"><IO G_3_T_2_IN=\"64\" G_3_T_2_OUT=\"64\"/></DEFINITION>";
            else if (resourceName == "TavrinDeviceProcessorConf_xml")
                library = "<DEFINITION ID=\"610000\" NAME=\"DUAL_CORE\" NUM_OF_DSP_CORE=\"2\" SAMPLE_RATES=\"0 1\"/>";

            text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
                   "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n" + library + "\n</LIBRARY>\n</TAVRIN>\n";
            return true;
        }
    };

    /** A set-up screen attached to a rack DSP device of the sample model. */
    template <typename Screen>
    struct SetupPicture : public juce::Component
    {
        SetupPicture (bool online, std::function<void (XDravikDeviceID&)> describeDevice)
        {
            auto identity = std::make_unique<XDravikDeviceID>();
            // Read as one hexadecimal number, these six bytes equal the ID on the next line,
            // 0x1c4a10223f, with the leading zero byte dropped. Keep the two in step.
            const juce::uint8 mac[] { 0x00, 0x1c, 0x4a, 0x10, 0x22, 0x3f };
            identity->XsetID (0x1c4a10223f);
            identity->XsetName ("Main Hall DSP");
            identity->XsetModelName ("Dravik 2U");
            identity->XsetVersion ("3.4.1");
            identity->XsetMACAddress (mac);
            // Runs after the common fields are set, so a callback can replace them, and before the
            // identity is moved into the proxy, after which this pointer is empty.
            describeDevice (*identity);

            proxy = std::make_unique<XDravikDSPDeviceProxy> (std::move (identity));
            proxy->XsetDeviceDefinitionCache (&definitions.rackDefinition);
            proxy->XsetOnlineFlag (online);
            physical = std::make_unique<XDravikDSPPhysicalDevice> (proxy.get());

            // The height of 10 is only a starting value. The picture takes the height that the
            // screen has after it has been given the device.
            screen.setSize (screenWidth, 10);
            screen.XsetPhysicalDevice (physical.get());
            addAndMakeVisible (screen);
            setSize (screen.getWidth(), screen.getHeight());
        }

        // The screen lets go of the device while the device and its proxy still exist.
        ~SetupPicture() override { screen.XclearPhysicalDevice(); }

        void resized() override { screen.setBounds (getLocalBounds()); }

        // Holds the rack definition whose address the proxy keeps, so it is declared first and
        // destroyed last.
        SetupDefinitions definitions;
        std::unique_ptr<XDravikDSPDeviceProxy> proxy;
        std::unique_ptr<XDravikDSPPhysicalDevice> physical;
        Screen screen;
    };

    const ScreenshotRegistration generalScreen ("dialogs_device_setup_general", []
    {
        return std::make_unique<SetupPicture<XDeviceSetupGeneralScreen>> (true, [] (XDravikDeviceID& identity)
        {
            identity.XsetPassword ("HARBOUR");
            identity.XsetLocalPassword ("HARBOUR");
        });
    });

    const ScreenshotRegistration resourceScreen ("dialogs_device_setup_resource_usage", []
    {
        // Offline: an online device would be asked for its figures over the network.
        return std::make_unique<SetupPicture<XDeviceSetupResourceScreen>> (false, [] (XDravikDeviceID& identity)
        {
            // The array length is fixed by the identity class: more values than that would not
            // compile, and missing ones at the end would become 0.
            const juce::uint32 values[XDravikDeviceID::XnumResourceValues] { 4210, 3876, 1520, 1302, 65536, 40960, 47, 0 };
            identity.XsetResourceValues (values);
        });
    });

    const ScreenshotRegistration cardScreen ("dialogs_device_setup_option_cards", []
    {
        return std::make_unique<SetupPicture<XDeviceSetupCardConfigScreen>> (true, [] (XDravikDeviceID& identity)
        {
            // The card values are IDs from the board document served above: two input boards in
            // slots 0 and 1 and an output board in slot 2. The other slots of the 8 in the rack
            // definition are not set.
            identity.XsetCardValue (0, 600100);
            identity.XsetCardVersion (0, "2.1");
            identity.XsetCardValue (1, 600100);
            identity.XsetCardVersion (1, "2.1");
            identity.XsetCardValue (2, 600101);
            identity.XsetCardVersion (2, "1.7");
            identity.XsetDanteCard (601000);
            identity.XsetStatusWord (0x20);
        });
    });
}
