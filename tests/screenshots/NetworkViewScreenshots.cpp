/*
 * Builds the picture of a network view from three DSP devices assembled in memory. The constructor
 * prepares the shared style, the display and its panel, then joins identities, proxies and
 * physical devices and registers the devices with XPhysicalDeviceManager. The rack's schematic is
 * generated by a separate device inside a project, saved as XML and copied into the rack's proxy.
 * Much of the state sits in singletons, so the destructor undoes it in a fixed order, users before
 * the things they point to.
 */
#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XNetworkViewDisplay.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"

#include <cstring>

namespace
{
    template <typename Identity>
    std::unique_ptr<Identity> identityOf (const juce::String& name, const juce::String& model, juce::uint8 lastByte)
    {
        auto identity = std::make_unique<Identity>();
        identity->XsetID (0x001DC1330000 + lastByte);
        identity->XsetName (name);
        identity->XsetModelName (model);
        identity->XsetVersion ("3.1." + juce::String (lastByte));
        const juce::uint8 mac[] = { 0x00, 0x1D, 0xC1, 0x33, 0x00, lastByte };
        const juce::uint8 ip[] = { 10, 0, 0, lastByte };
        const juce::uint8 mask[] = { 255, 255, 255, 0 };
        identity->XsetMACAddress (mac);
        identity->XsetIPAddress (ip);
        identity->XsetSubnetMask (mask);
        identity->XsetDHCP (false);
        return identity;
    }

    /**
        The network view of three discovered devices, the second selected,
        with the first (a 2U rack DSP device) opened for control: its
        schematic, as the device holds it, in a floating panel.
    */
    class NetworkViewSheet final : public juce::Component
    {
    public:
        NetworkViewSheet()
        {
            registerEditorScreenshotClassesOnce();
            XGUIStyle::XbuildSharedResources();
            XSystemSettings::XgetSystemSettings().localAddresses = { "10.0.0.2" };

            display = std::make_unique<XNetworkViewDisplay>();
            panel = std::make_unique<XNetworkViewPanel>();
            panel->XsetNetworkViewDisplay (display.get());
            addAndMakeVisible (*panel);
            // A top-level panel takes its room from its parent: 4 narrower.
            setSize (1104, 720);
            panel->setBounds (0, 0, 1100, 720);

            // The devices are added once the display and panel exist, and the tiles are fetched by
            // index afterwards, so the order of these three calls matters. The result is null if
            // the definition, the schematic text or the registration fails.
            auto* rack = addRackDevice();
            addCompactDevice ("Foyer DSP", 21);
            addCompactDevice ("Bar DSP", 22, false);

            if (auto* tile = display->getTile (1))
                display->XguiComponentSelectRequestHandler (tile);

            // Without a rack device or a first tile the floating panel is left out and the rest of
            // the sheet still appears.
            if (auto* tile = display->getTile (0); tile != nullptr && rack != nullptr)
                tile->xnotifyListenersAtPosition (rack, 380, 240);
        }

        ~NetworkViewSheet() override
        {
            // The panel was given a raw pointer to the display, so it has to go first.
            panel.reset();
            display.reset();

            // Asking for the existing instance avoids creating a manager just to tear it down. The
            // listeners are taken off while the proxies are still alive.
            if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists())
                registry->XunregisterProxyListeners();

            XPhysicalDeviceManager::XdeleteInstance();
            // The physical devices were built on raw proxy pointers, and the compact proxies point
            // to definitions held here. Hence the order: manager, proxies, definitions.
            proxies.clear();
            compactDefinitions.clear();
            project.reset();
            XMouseMoveEventFilter::XdeleteInstance();
            XEditorClipboard::getInstance().XclearClipboard();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XSystemSettings::XgetSystemSettings().localAddresses.clear();
            XGUIStyle::XreleaseSharedResources();
        }

    private:
        /** A 2U rack DSP device of the shipped library whose proxy read its default schematic. */
        XPhysicalDevice* addRackDevice()
        {
            // The cast gives null both for a missing definition and for one of another class, and
            // the check below covers either case.
            auto* definition = dynamic_cast<XDravikDeviceDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (701008));
            const auto text = defaultSchematicText();

            if (definition == nullptr || text.isEmpty())
                return nullptr;

            auto proxy = std::make_unique<XDravikDSPDeviceProxy> (identityOf<XDravikDeviceID> ("Main Hall Rack", "DRAVIK_2U", 20));
            proxy->XsetDeviceDefinitionCache (definition);
            proxy->XsetOnlineFlag (true);
            proxy->XsetDeviceLoadState (1);
            const auto bytes = text.toStdString();
            // The buffer is sized to the text exactly, so no terminating zero is copied. The text
            // is known not to be empty here.
            std::memcpy (proxy->getSchematic().XallocateDataBuffer (bytes.size()), bytes.data(), bytes.size());
            return add (std::move (proxy), [] (XDeviceProxy* p) { return std::make_unique<XDravikDSPPhysicalDevice> (p); });
        }

        void addCompactDevice (const juce::String& name, juce::uint8 lastByte, bool online = true)
        {
            const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"Model\" DESC=\"Model\" "
                                                 "MANUFACTURER=\"Tavrin\" IMAGE=\"device_halvoran_png\"/>");
            auto definition = std::make_unique<XDravikDeviceDefinition>();

            // If the XML did not parse, the definition stays as constructed and the device is
            // still added.
            if (element != nullptr)
                definition->XloadXML (element.get());

            auto proxy = std::make_unique<XHalvoranDSPDeviceProxy> (identityOf<XHalvoranDeviceID> (name, "HALVORAN_DSP", lastByte));
            proxy->XsetDeviceDefinitionCache (definition.get());
            proxy->XsetOnlineFlag (online);
            proxy->XsetDeviceLoadState (online ? 1 : 0);
            // Moving the unique_ptr leaves the definition at the same address, so the pointer
            // given to the proxy stays valid. The vector keeps it alive until the destructor has
            // cleared the proxies.
            compactDefinitions.push_back (std::move (definition));
            add (std::move (proxy), [] (XDeviceProxy* p) { return std::make_unique<XHalvoranDSPPhysicalDevice> (p); });
        }

        template <typename Maker>
        XPhysicalDevice* add (std::unique_ptr<XDeviceProxy> proxy, Maker makeDevice)
        {
            auto device = makeDevice (proxy.get());
            device->XobjectInitialize();
            auto* shown = device.get();
            // The raw device pointer and the key are taken before the moves below, because
            // afterwards neither proxy nor device can be used to reach them.
            const auto key = proxy->getDeviceIdentity()->XgetID();
            proxies.push_back (std::move (proxy));
            return XPhysicalDeviceManager::XgetInstance()->XaddDevice (key, device.release()) ? shown : nullptr;
        }

        /** The default schematic of a 2U rack DSP device as the device would hold it. */
        juce::String defaultSchematicText()
        {
            auto created = createObjectAs<XDravikDSPDevice> (701008, project.get());

            if (created == nullptr)
                return {};

            // The raw pointer is needed because created is empty once the project has taken the
            // device over.
            auto* device = created.get();
            device->XreConstructIOPointsFromDefinition();
            project->XaddChild (std::move (created));
            device->XcreateDefaultChild();
            int index = 0;

            // Returns the first schematic child that saves successfully, wrapped in a ROOT
            // element. If none does, the result is empty and addRackDevice() gives up.
            while (auto* child = device->XgetNextChild (index))
            {
                if (auto* schematic = dynamic_cast<XSchematicContainer*> (child))
                {
                    juce::MemoryOutputStream stream;

                    if (schematic->XsaveXML (stream, false, false, false))
                        return "<ROOT>" + stream.toString() + "</ROOT>";
                }
            }

            return {};
        }


        // Declared first, so the definitions are loaded before the project and the constructor
        // body, and outlive everything the destructor releases.
        XScopedShippedDefinitions definitions;
        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
        std::vector<std::unique_ptr<XDravikDeviceDefinition>> compactDefinitions;
        std::vector<std::unique_ptr<XDeviceProxy>> proxies;
        std::unique_ptr<XNetworkViewDisplay> display;
        std::unique_ptr<XNetworkViewPanel> panel;
    };

    const ScreenshotRegistration networkView ("editors_network_view", []
    {
        return std::make_unique<NetworkViewSheet>();
    });
}
