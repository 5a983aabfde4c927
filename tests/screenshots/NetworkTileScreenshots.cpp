/*
 * Draws the tiles and popup menus of the network view for made-up devices, so that their states
 * and families can be compared on one sheet. compactFamilyDevice assembles a definition, proxy and
 * physical device, and makeTile has the object factory create the matching tile. TileSheet places
 * tiles on a grid with captions and owns the devices behind them, while MenuSheet keeps just the
 * menu items of devices it builds briefly. Device state is set before a device is passed to show,
 * because show moves it into the sheet. Both sheet classes build the shared GUI resources first
 * and release them last.
 */
#include "ScreenshotRegistry.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/views/XNetworkViewClasses.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XRackPanelProxies.h"

#include "XFakeDanteProxyRequests.h"

namespace
{
    // Attributes pasted into a DEFINITION tag. Families created with an empty string instead get
    // none of these capabilities.
    constexpr const char* everyCapability =
        "CHECK_CLOCK=\"TRUE\" CLEAR_DATA=\"TRUE\" FLASH=\"TRUE\" MUTE=\"TRUE\" FWUPGRADE=\"TRUE\" REMOTE_RST=\"TRUE\"";

    /** One device as the network view shows it: definition, proxy, physical device, tile. */
    struct ShownDevice
    {
        // The member order matters: destruction runs in reverse, so the tile goes before the
        // device, the device before its proxy, and the proxy before the definition it points to.
        // Moving the struct moves only the owning pointers, so plain pointers between the parts
        // stay valid.
        std::unique_ptr<XDravikDeviceDefinition> definition;
        std::unique_ptr<XDeviceProxy> proxy;
        std::unique_ptr<XPhysicalDevice> device;
        std::unique_ptr<XNVDeviceGUIComponent> tile;
    };

    std::unique_ptr<XDravikDeviceDefinition> definitionOf (const juce::String& attributes)
    {
        const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"Model\" DESC=\"Model\" " + attributes + "/>");
        auto definition = std::make_unique<XDravikDeviceDefinition>();

        // parseXML returns null for malformed text. The caller then gets a definition that has
        // loaded nothing.
        if (element != nullptr)
            definition->XloadXML (element.get());

        return definition;
    }

    // Derives a whole set of identity data from one number, so each device on a sheet should get
    // its own lastByte.
    template <typename Identity>
    std::unique_ptr<Identity> identityOf (const juce::String& name, const juce::String& model, juce::uint8 lastByte)
    {
        auto identity = std::make_unique<Identity>();
        identity->XsetID (0x001DC1220000 + lastByte);
        identity->XsetName (name);
        identity->XsetModelName (model);
        identity->XsetVersion ("2.4." + juce::String (lastByte));
        const juce::uint8 mac[] = { 0x00, 0x1D, 0xC1, 0x22, 0x00, lastByte };
        const juce::uint8 ip[] = { 192, 168, 1, lastByte };
        const juce::uint8 mask[] = { 255, 255, 255, 0 };
        identity->XsetMACAddress (mac);
        identity->XsetIPAddress (ip);
        identity->XsetSubnetMask (mask);
        // Even numbers get DHCP and odd ones a fixed address, so a sheet shows both: 20 is on, 21
        // is off.
        identity->XsetDHCP (lastByte % 2 == 0);
        return identity;
    }

    /** The tile the factory makes for the device, placed as the view places it. */
    void makeTile (ShownDevice& shown, int x, int y)
    {
        // The device names the class of its own tile through this ID, so the class must be
        // registered before this call. The sheets do that in their constructors.
        auto created = XBaseObject::XcreateObject (shown.device->XgetNetworkViewObjectID(), nullptr,
                                                   static_cast<XBaseObject*> (shown.device.get()));
        shown.tile.reset (dynamic_cast<XNVDeviceGUIComponent*> (created.release()));

        // With no tile the device is left unplaced, and callers have to test tile before using it.
        if (shown.tile == nullptr)
            return;

        // The position goes to the device and not to the tile, so the refresh has to follow for
        // the tile to pick it up.
        shown.device->setPosition (x, y);
        shown.tile->XrefreshFromDataModel();
    }

    /** The picture a family's definitions name. */
    template <typename Device>
    juce::String imageOf()
    {
        // Each test compares types at compile time. A type that matches none falls through to the
        // last return, as XHalvoranPhysicalDevice and XHalvoranDSPPhysicalDevice do.
        if constexpr (std::is_same_v<Device, XDravikDSPPhysicalDevice>)       return "device_dravik_png";
        if constexpr (std::is_same_v<Device, XDravikControlPhysicalDevice>)   return "device_dravik_control_png";
        if constexpr (std::is_same_v<Device, XPelmaPhysicalDevice>)           return "device_dravik_pelma_png";
        if constexpr (std::is_same_v<Device, XHalvoranMiniPhysicalDevice>)    return "device_mini_k1_png";
        if constexpr (std::is_same_v<Device, XHalvoranTouchPhysicalDevice>)   return "device_plexpad_touch7_png";
        if constexpr (std::is_same_v<Device, XHalvoranPCPhysicalDevice>)      return "device_plexpad_pc_png";
        if constexpr (std::is_same_v<Device, XHalvoranSMPhysicalDevice>)      return "device_sitemanager_png";
        return "device_halvoran_png";
    }

    // Serves the rack, panel and wall families as well as the compact ones. The three types must
    // fit together: the proxy has to accept the identity, and the device the proxy.
    template <typename Proxy, typename Identity, typename Device>
    ShownDevice compactFamilyDevice (const juce::String& name, const juce::String& model, juce::uint8 lastByte,
                                     const juce::String& attributes, bool online)
    {
        ShownDevice shown;
        // The leading space separates the caller's attributes from the ones added here, and an
        // empty attribute string works too.
        shown.definition = definitionOf (attributes + " MANUFACTURER=\"Tavrin\" IMAGE=\"" + imageOf<Device>() + "\"");
        // Kept in a local of its exact type, because the device constructor is given that type,
        // while ShownDevice stores a base pointer.
        auto proxy = std::make_unique<Proxy> (identityOf<Identity> (name, model, lastByte));
        proxy->XsetDeviceDefinitionCache (shown.definition.get());
        proxy->XsetOnlineFlag (online);
        // Online devices start in load state 1 and offline ones in 0. Sheets that need another
        // state change it afterwards.
        proxy->XsetDeviceLoadState (online ? 1 : 0);
        shown.device = std::make_unique<Device> (proxy.get());
        shown.device->XobjectInitialize();
        // Moving the owner does not move the proxy itself, so the pointer the device received
        // above stays valid.
        shown.proxy = std::move (proxy);
        return shown;
    }

    // Overloads the template of the same name, but returns the identity an assembled device
    // already has. It needs a proxy, so it cannot be used on a device built without one.
    XDeviceID& identityOf (ShownDevice& shown)  { return *shown.proxy->getDeviceIdentity(); }

    /** A canvas of tiles, each with a caption under it. */
    class TileSheet : public juce::Component
    {
    public:
        TileSheet()
        {
            // Base constructors run before derived ones, so the resources and classes are ready
            // when a derived sheet makes its first tile.
            XGUIStyle::XbuildSharedResources();
            XregisterNetworkViewClasses();
        }

        ~TileSheet() override
        {
            // The tiles are destroyed before the shared style resources are released. Left to the
            // member destructors, they would go afterwards.
            shownDevices.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            g.setColour (juce::Colours::black);
            g.setFont (13.0f);

            for (const auto& [caption, area] : captions)
                g.drawText (caption, area, juce::Justification::centredLeft);
        }

    protected:
        // The size of one grid cell. Derived sheets compute their own size from it, so a wider
        // cell also widens the sheet.
        static constexpr int columnWidth = 270, rowHeight = 205;

        // Takes the device by value, so callers move it in and cannot adjust it afterwards except
        // through lastTile.
        void show (ShownDevice shown, const juce::String& caption, int column, int row)
        {
            // Column 2 in row 1 starts at x = 10 + 2 * 270 = 550 and y = 10 + 205 = 215.
            const int x = 10 + column * columnWidth, y = 10 + row * rowHeight;
            makeTile (shown, x, y);

            // Without a tile the cell stays blank and gets no caption, and the device is dropped.
            if (shown.tile == nullptr)
                return;

            addAndMakeVisible (*shown.tile);
            // Loads the tile from its model before its bottom edge is read to place the caption.
            shown.tile->XobtainDataFromModel();
            captions.push_back ({ caption, { x, shown.tile->getBottom() + 4, columnWidth - 20, 16 } });
            // The device is stored last, as the move empties shown and its tile is needed until
            // then.
            shownDevices.push_back (std::make_unique<ShownDevice> (std::move (shown)));
        }

        // Needs at least one stored device. It returns the latest one that got a tile, so call it
        // straight after show.
        XNVDeviceGUIComponent& lastTile()  { return *shownDevices.back()->tile; }

    private:
        std::vector<std::unique_ptr<ShownDevice>> shownDevices;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

    //==============================================================================
    /** The live states of a compact tile. */
    class TileStateSheet final : public TileSheet
    {
    public:
        TileStateSheet()
        {
            // Three columns and three rows give 820 by 625 pixels. Growing the grid means changing
            // these factors as well.
            setSize (10 + 3 * columnWidth, 10 + 3 * rowHeight);
            using Compact = XHalvoranDeviceProxy;

            auto online = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Lobby Stage Box", "Halvoran 88", 20, everyCapability, true);
            show (std::move (online), "Online, clock ok", 0, 0);

            auto offline = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Spare Stage Box", "Halvoran 88", 21, everyCapability, false);
            show (std::move (offline), "Offline", 1, 0);

            auto busy = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Busy Stage Box", "Halvoran 88", 22, everyCapability, true);
            // The status word is set before show, so the tile already finds it when it reads its
            // model.
            identityOf (busy).XsetStatusWord (0x1);
            show (std::move (busy), "Busy", 2, 0);

            auto flashing = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Flashing Stage Box", "Halvoran 88", 23, everyCapability, true);
            identityOf (flashing).XsetStatusWord (0x2);
            show (std::move (flashing), "Flashing", 0, 1);

            auto upgrading = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Upgrading Stage Box", "Halvoran 88", 24, everyCapability, true);
            // The upgrading flag belongs to the concrete identity class. The cast is valid because
            // this device was assembled with XHalvoranDeviceID as its identity type.
            static_cast<XHalvoranDeviceID&> (identityOf (upgrading)).XsetUpgrading (true);
            // The text is a fixed string and is not derived from the fraction, so 0.4 and 40% must
            // be kept in step by hand.
            identityOf (upgrading).XsetProgress (0.4, "Uploading firmware 40%");
            show (std::move (upgrading), "Upgrading", 1, 1);

            auto progress = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Loading Stage Box", "Halvoran 88", 25, everyCapability, true);
            identityOf (progress).XsetProgress (0.6, "Loading design");
            show (std::move (progress), "Progress bar", 2, 1);

            auto warnings = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Muted Stage Box", "Halvoran 88", 26, everyCapability, true);
            // Combines two bits, 0x1000 and 0x4, and the local flags below add two more, so one
            // tile shows several warnings at once.
            identityOf (warnings).XsetStatusWord (0x1004);
            identityOf (warnings).XsetLocalFlags (0x2 | 0x8);
            show (std::move (warnings), "Muted, sampling rate, clock, firmware", 0, 2);

            auto noData = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "New Stage Box", "Halvoran 88", 27, everyCapability, true);
            show (std::move (noData), "No data", 1, 2);
            // Sent to the tile after show, because show loads the tile from its model, where this
            // device is in load state 1. Called earlier, there would be no tile to receive it.
            lastTile().XphysicalDeviceLoadStateChanged (nullptr, 3);

            auto ipIssue = compactFamilyDevice<Compact, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                "Far Stage Box", "Halvoran 88", 28, everyCapability, true);
            show (std::move (ipIssue), "TCP trouble in a foreign subnet", 2, 2);
            // The same late call with state 2, made while this device is still the last one
            // stored.
            lastTile().XphysicalDeviceLoadStateChanged (nullptr, 2);
        }
    };

    //==============================================================================
    /** One tile of every family. */
    class FamilySheet final : public TileSheet
    {
    public:
        FamilySheet()
        {
            // Four columns and three rows, 1090 by 625 pixels.
            setSize (10 + 4 * columnWidth, 10 + 3 * rowHeight);

            auto dsp = compactFamilyDevice<XHalvoranDSPDeviceProxy, XHalvoranDeviceID, XHalvoranDSPPhysicalDevice> (
                "Hall DSP", "Halvoran DSP 8", 30, everyCapability, true);
            // Only the device password is set here. The next tile also sets an equal local
            // password, and that difference separates the locked picture from the logged-in one.
            static_cast<XHalvoranDeviceID&> (identityOf (dsp)).XsetPassword ("pw");
            show (std::move (dsp), "Compact DSP, locked", 0, 0);

            auto open = compactFamilyDevice<XHalvoranDSPDeviceProxy, XHalvoranDeviceID, XHalvoranDSPPhysicalDevice> (
                "Bar DSP", "Halvoran DSP 8", 31, everyCapability, true);
            auto& openIdentity = static_cast<XHalvoranDeviceID&> (identityOf (open));
            openIdentity.XsetPassword ("pw");
            openIdentity.XsetLocalPassword ("pw");
            show (std::move (open), "Compact DSP, logged in", 1, 0);

            auto mini = compactFamilyDevice<XHalvoranMiniDeviceProxy, XHalvoranDeviceID, XHalvoranMiniPhysicalDevice> (
                "Room 4 Panel", "Mini K1", 32, "", true);
            show (std::move (mini), "Mini panel", 2, 0);

            auto touch = compactFamilyDevice<XHalvoranTouchDeviceProxy, XHalvoranDeviceID, XHalvoranTouchPhysicalDevice> (
                "Foyer Touch", "Plexpad Touch 7", 33, "", false);
            show (std::move (touch), "Touch panel, offline", 3, 0);

            auto pc = compactFamilyDevice<XHalvoranPCDeviceProxy, XHalvoranDeviceID, XHalvoranPCPhysicalDevice> (
                "Control Room PC", "Plexpad PC", 34, "", true);
            show (std::move (pc), "PC panel", 0, 1);

            auto sm = compactFamilyDevice<XHalvoranSMDeviceProxy, XHalvoranDeviceID, XHalvoranSMPhysicalDevice> (
                "Site Manager", "Site Manager", 35, "", true);
            show (std::move (sm), "Site manager", 1, 1);

            auto rack = compactFamilyDevice<XDravikDSPDeviceProxy, XDravikDeviceID, XDravikDSPPhysicalDevice> (
                "Main Rack", "Dravik 2U", 36, everyCapability, true);
            // Bit 11, or 0x800, marks firmware recovery here. The recovery menu on the menu sheet
            // sets the same bit.
            identityOf (rack).XsetStatusWord (1u << 11);
            show (std::move (rack), "Rack DSP in firmware recovery", 2, 1);

            auto control = compactFamilyDevice<XDravikControlDeviceProxy, XHalvoranDeviceID, XDravikControlPhysicalDevice> (
                "Rack Control", "Dravik Control", 37, everyCapability, true);
            show (std::move (control), "Rack control panel", 3, 1);

            auto wall = compactFamilyDevice<XPelmaDeviceProxy, XDravikDeviceID, XPelmaPhysicalDevice> (
                "Lobby Wall", "Pelma 4", 38, everyCapability, true);
            show (std::move (wall), "Wall panel", 0, 2);

            // Assembled by hand, as this device is given no definition. That member stays null,
            // and the steps otherwise follow the order of compactFamilyDevice.
            ShownDevice bridge;
            bridge.proxy = std::make_unique<XIP232DeviceProxy> (identityOf<XIP232DeviceID> ("Serial Bridge", "IP232", 39));
            bridge.proxy->XsetOnlineFlag (true);
            bridge.device = std::make_unique<XIP232PhysicalDevice> (bridge.proxy.get());
            bridge.device->XobjectInitialize();
            show (std::move (bridge), "Serial bridge", 1, 2);

            ShownDevice dante;
            // With no proxy there is no identity to carry a name, so the name is set on the device
            // itself.
            dante.device = std::make_unique<XDantePhysicalDevice> (nullptr);
            dante.device->XobjectInitialize();
            dante.device->XsetName ("Dante Stagebox");
            show (std::move (dante), "Dante device without proxy", 2, 2);

            // Where no local Dante monitoring server runs, its status stands in place of what only it reports.
            danteRequests.monitoringUnavailableText = "Dante monitoring unavailable: no local control-and-monitoring server";
            // The identity is filled before it moves into the proxy, and the generic XDeviceProxy
            // is enough for this device.
            auto ampIdentity = std::make_unique<XDanteDeviceID>();
            ampIdentity->XsetID (0x0001000000000001ULL);
            ampIdentity->XsetName ("Amp-1");
            ShownDevice amp;
            amp.proxy = std::make_unique<XDeviceProxy> (std::move (ampIdentity));
            amp.proxy->XsetOnlineFlag (true);
            amp.device = std::make_unique<XDantePhysicalDevice> (amp.proxy.get());
            amp.device->XobjectInitialize();
            // The unavailable text has to be in place by now, since show makes the tile and loads
            // its data.
            show (std::move (amp), "Dante device without monitoring", 3, 2);
        }

    private:
        XFakeDanteProxyRequests danteRequests;
    };

    //==============================================================================
    /** Menus drawn with the look-and-feel's popup items, side by side. */
    class MenuSheet final : public juce::Component
    {
    public:
        MenuSheet()
        {
            // Needed before the first addMenu, because each menu comes from a real tile.
            XGUIStyle::XbuildSharedResources();
            XregisterNetworkViewClasses();

            // The menu depends on the state set in this lambda: a password without a matching
            // local one, a local flag and load state 2.
            addMenu ("Compact, online, logged out", [] {
                auto d = compactFamilyDevice<XHalvoranDeviceProxy, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                    "Stage Box", "Halvoran 88", 40, everyCapability, true);
                static_cast<XHalvoranDeviceID&> (*d.proxy->getDeviceIdentity()).XsetPassword ("pw");
                d.proxy->getDeviceIdentity()->XsetLocalFlags (0x2);
                d.proxy->XsetDeviceLoadState (2);
                return d;
            });

            addMenu ("Compact, offline", [] {
                // Adds a firmware type to the shared capabilities and builds the device offline.
                return compactFamilyDevice<XHalvoranDeviceProxy, XHalvoranDeviceID, XHalvoranPhysicalDevice> (
                    "Stage Box", "Halvoran 88", 41, juce::String (everyCapability) + " FWTYPE=\"Halvoran_img\"", false);
            });

            addMenu ("Compact DSP, online", [] {
                auto d = compactFamilyDevice<XHalvoranDSPDeviceProxy, XHalvoranDeviceID, XHalvoranDSPPhysicalDevice> (
                    "Hall DSP", "Halvoran DSP 8", 42, everyCapability, true);
                d.proxy->getDeviceIdentity()->XsetStatusWord (0x4);
                return d;
            });

            addMenu ("Rack DSP, recovery mode", [] {
                auto d = compactFamilyDevice<XDravikDSPDeviceProxy, XDravikDeviceID, XDravikDSPPhysicalDevice> (
                    "Main Rack", "Dravik 2U", 43, everyCapability, false);
                // Recovery is combined with an offline device here, unlike the tile sheet, where
                // the rack is online.
                d.proxy->getDeviceIdentity()->XsetStatusWord (1u << 11);
                return d;
            });

            addMenu ("Rack control, online", [] {
                return compactFamilyDevice<XDravikControlDeviceProxy, XHalvoranDeviceID, XDravikControlPhysicalDevice> (
                    "Rack Control", "Dravik Control", 44, everyCapability, true);
            });

            int height = 0;

            // The tallest menu sets the sheet height. The 30 pixels are the caption strip above
            // each panel and match the origin used in paint.
            for (const auto& m : menus)
                height = juce::jmax (height, 30 + m.height);

            // Each menu takes 240 pixels, so five of them make 10 + 5 * 240 = 1210 pixels. The
            // sheet widens by itself when another menu is added.
            setSize (10 + (int) menus.size() * (menuWidth + 10), height + 10);
        }

        // No tile is alive at this point, as each one was destroyed when its addMenu call
        // returned.
        ~MenuSheet() override { XGUIStyle::XreleaseSharedResources(); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            auto& lf = getLookAndFeel();
            int x = 10;

            for (const auto& m : menus)
            {
                g.setColour (juce::Colours::black);
                g.setFont (13.0f);
                // Drawn before the origin moves, so the caption uses sheet coordinates.
                g.drawText (m.caption, x, 8, menuWidth, 16, juce::Justification::centredLeft);

                // Restores the origin and clip region at the end of each pass. Without it the
                // offsets would add up from menu to menu.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (x, 30);
                g.reduceClipRegion (0, 0, menuWidth, m.height);
                lf.drawPopupMenuBackground (g, menuWidth, m.height);
                int y = 2;

                for (const auto& item : m.items)
                {
                    const int h = item.isSeparator ? separatorHeight : itemHeight;
                    // Highlight, tick and submenu arrow are passed as false, so ticked items and
                    // items with submenus look like plain ones on this sheet.
                    lf.drawPopupMenuItem (g, { 0, y, menuWidth, h }, item.isSeparator, item.isEnabled, false, false,
                                          false, item.text, {}, nullptr, nullptr);
                    y += h;
                }

                x += menuWidth + 10;
            }
        }

    private:
        static constexpr int menuWidth = 230;

        // Used for adding up the height in addMenu and for stepping through the items in paint, so
        // the two always agree.
        static constexpr int itemHeight = 22, separatorHeight = 8;

        struct DrawnMenu
        {
            juce::String caption;
            std::vector<juce::PopupMenu::Item> items;
            // Starts at 4 for a margin of 2 pixels above and below the items, which is why paint
            // begins at y = 2.
            int height = 4;
        };

        // Takes a function and not a device, so each device lives only as long as its menu is
        // being read.
        void addMenu (const juce::String& caption, const std::function<ShownDevice()>& make)
        {
            auto shown = make();
            // The position is irrelevant because the tile is never shown. It is needed only to
            // build its menu.
            makeTile (shown, 0, 0);
            juce::PopupMenu menu;

            // Without a tile the menu stays empty, and the sheet shows the caption over a panel 4
            // pixels high.
            if (shown.tile != nullptr)
                shown.tile->XbuildPopupMenu (menu);

            DrawnMenu drawn { caption, {}, 4 };

            // The items are copied out, because the menu, the tile and the device all end with
            // this call.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                drawn.items.push_back (it.getItem());

            // As the shown menu does, a separator at the end is left out.
            if (! drawn.items.empty() && drawn.items.back().isSeparator)
                drawn.items.pop_back();

            // Three items and one separator give 4 + 3 * 22 + 8 = 78 pixels. Trimming the last
            // separator first keeps it out of the sum.
            for (const auto& item : drawn.items)
                drawn.height += item.isSeparator ? separatorHeight : itemHeight;

            menus.push_back (std::move (drawn));
        }

        std::vector<DrawnMenu> menus;
    };

    // Each lambda builds a complete sheet when called, including its devices, so the sheets share
    // no device objects.
    const ScreenshotRegistration tileStates ("views_network_tile_states", [] { return std::make_unique<TileStateSheet>(); });
    const ScreenshotRegistration tileFamilies ("views_network_tile_families", [] { return std::make_unique<FamilySheet>(); });
    const ScreenshotRegistration tileMenus ("views_network_tile_menus", [] { return std::make_unique<MenuSheet>(); });
}
