/*
 * Draws the Dante connection view for a made-up network of three devices. The fake request object
 * is filled with channel names and interface state first, then the panel is created, and only then
 * are the devices added to the shared device manager. Two network interfaces are announced and the
 * console is selected last, once it can be found. The panel and several singletons share this
 * state, so the destructor takes it apart in a fixed order.
 */
#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"
#include "XFakeDanteProxyRequests.h"
#include "XScopedDefinitionLibraries.h"

#include "dante/XDanteBase.h"
#include "dante/XDanteProcessDeviceList.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteConnectionViewPanel.h"
#include "gui/editors/XDanteOverviewEditor.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "identity/XDanteDeviceID.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"

namespace
{
    /**
        The Dante view of three Dante devices with the mixing console
        selected: it receives from the stage box and feeds the amplifier rack,
        so both are highlighted and joined to it in the overview, and their
        subscriptions cross in the matrix.
    */
    class DanteConnectionViewSheet final : public juce::Component
    {
    public:
        DanteConnectionViewSheet()
        {
            registerEditorScreenshotClassesOnce();
            XGUIStyle::XbuildSharedResources();

            // Names count from 1, giving "Out 1", "Out 2" and so on. The subscriptions below refer
            // to these names, so the two must agree.
            for (size_t i = 0; i < danteRequests.transmitNames.size(); ++i)
            {
                danteRequests.transmitNames[i] = "Out " + juce::String ((int) i + 1);
                danteRequests.transmitLabels[i] = {};
                danteRequests.receiveNames[i] = "In " + juce::String ((int) i + 1);
            }

            danteRequests.interfaces[0].online = true;
            danteRequests.interfaces[0].linkSpeed = 1000;
            danteRequests.interfaces[0].clockState = 6;
            danteRequests.interfaces[0].clockStateName = "Locked";

            panel = std::make_unique<XDanteConnectionViewPanel>();
            addAndMakeVisible (*panel);
            setSize (1000, 600);
            panel->setBounds (getLocalBounds());

            // The numbers are receive channels, then transmit channels. A subscription reads
            // channel@device and must repeat a device name exactly as it is given here.
            addDevice (0x1D0001, "Stage-Box", 8, 8, {});
            addDevice (0x1D0002, "FOH-Console", 16, 16, { "Out 1@Stage-Box", "Out 2@Stage-Box", "Out 3@Stage-Box", "Out 4@Stage-Box" });
            addDevice (0x1D0003, "Amp-Rack", 4, 0, { "Out 1@FOH-Console", "Out 2@FOH-Console" });

            panel->XdanteCMMInterfaceListChangedHandler ({ "eth0", "eth1" });
            panel->XdanteCMMActiveInterfaceChangedHandler ("eth0");

            auto& overview = panel->getOverviewEditor();

            // The lookup can return null, in which case the picture is simply drawn with nothing
            // selected.
            if (auto* console = overview.XfindDeviceByDanteName ("FOH-Console"))
                overview.XguiComponentSelectRequestHandler (console);
        }

        ~DanteConnectionViewSheet() override
        {
            // The panel goes first, since it shows the devices. The manager goes before the
            // proxies, because each device was built on a plain pointer to its proxy. The style
            // resources go last.
            panel.reset();
            XPhysicalDeviceManager::XdeleteInstance();
            proxies.clear();
            XDanteBase::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XGUIStyle::XreleaseSharedResources();
        }

    private:
        void addDevice (juce::uint64 key, const juce::String& name, int receive, int transmit,
                        const juce::StringArray& subscriptions)
        {
            auto record = std::make_unique<XDanteDeviceID>();
            record->XsetID (key);
            record->XsetName (name);
            record->XsetDanteNumIn (receive);
            record->XsetDanteNumOut (transmit);
            record->XsetDanteNumInterface (2);
            auto proxy = std::make_unique<XDeviceProxy> (std::move (record));
            proxy->XsetOnlineFlag (true);

            // Keyed by the proxy's address, which does not change when the unique_ptr is moved
            // into proxies below.
            auto& connections = danteRequests.receiveConnections[proxy.get()];

            for (int i = 0; i < subscriptions.size(); ++i)
                connections[(size_t) i] = subscriptions[i];

            auto device = std::make_unique<XDantePhysicalDevice> (proxy.get());
            proxies.push_back (std::move (proxy));
            // The manager receives the device as a plain pointer and takes it over; the proxy
            // stays with this sheet.
            XPhysicalDeviceManager::XgetInstance()->XaddDevice (key, device.release());
        }

        XScopedDefinitionLibraries libraries { "TavrinIOBoardConf_xml",
            "<DEFINITION ID=\"600000\" NAME=\"CUSTOM_MASTER\" DESC=\"Custom Master Board\" MASTER=\"TRUE\"/>" };
        XFakeDanteProxyRequests danteRequests;
        std::vector<std::unique_ptr<XDeviceProxy>> proxies;
        std::unique_ptr<XDanteConnectionViewPanel> panel;
    };

    const ScreenshotRegistration danteConnectionView ("editors_dante_connection_view", []
    {
        return std::make_unique<DanteConnectionViewSheet>();
    });
}
