/*
 * Builds a network-view tile with a device behind it and gives tests the means to steer and read
 * it. DeviceUnderTest creates the definition, identity, recording proxy, device and tile in that
 * order, since the later ones use the earlier. A test changes state with setWords, reads the
 * result with menuOf and the find helpers, and sees commands in the proxy's queue. TileFixture has
 * to be alive around this, because it supplies the GUI, texts, shared images and fake boxes and
 * dialogs.
 */
#pragma once

#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/views/XNetworkViewClasses.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XRackPanelProxies.h"
#include "text/XTextTables.h"

#include "XFakeCanvasDialogLauncher.h"
#include "XFakeMessageBoxPresenter.h"
#include "XMessageLoop.h"
#include "XQueueRecordingProxy.h"
#include "XScopedTextTables.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** Helpers of the network-view tile tests. */
namespace NetworkTileTest
{
    /** Every capability flag a compact-family definition can give a tile's menu. */
    inline const char* const allCapabilities =
        "CHECK_CLOCK=\"TRUE\" CLEAR_DATA=\"TRUE\" FLASH=\"TRUE\" MUTE=\"TRUE\" FWUPGRADE=\"TRUE\" REMOTE_RST=\"TRUE\"";

    /** One menu entry as the tests compare it. */
    struct MenuEntry
    {
        int id;
        bool enabled;

        bool operator== (const MenuEntry& other) const  { return id == other.id && enabled == other.enabled; }
    };

    /* Found by GoogleTest through the namespace, so a mismatch prints entries such as "7-" for
       item 7 disabled. */
    inline std::ostream& operator<< (std::ostream& out, const MenuEntry& entry)
    {
        return out << entry.id << (entry.enabled ? "+" : "-");
    }

    /** The tile's menu items (separators left out), in order, with their texts. */
    inline std::vector<MenuEntry> menuOf (XNVDeviceGUIComponent& tile, juce::StringArray* texts = nullptr)
    {
        juce::PopupMenu menu;
        /* A non-fatal check: when the tile refuses to build a menu, the test fails but still gets
           the entries collected. */
        EXPECT_TRUE (tile.XbuildPopupMenu (menu));
        std::vector<MenuEntry> entries;

        /* Visits the top level; the entries of a submenu are not entered. */
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                continue;

            entries.push_back ({ item.itemID, item.isEnabled });

            /* Appends without clearing, so the texts line up with the entries only if the array
               was empty. */
            if (texts != nullptr)
                texts->add (item.text);
        }

        return entries;
    }

    /** The label among the tile's current children that shows the text, or null. */
    inline juce::Label* findLabel (juce::Component& tile, const juce::String& text)
    {
        /* Direct children only, exact text, first match; the label stays the tile's property. */
        for (auto* child : tile.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return label;

        return nullptr;
    }

    /** The icon among the tile's current children whose tooltip is the hint row's, or null. */
    inline juce::ImageComponent* findIcon (juce::Component& tile, int hintRow)
    {
        for (auto* child : tile.getChildren())
            if (auto* icon = dynamic_cast<juce::ImageComponent*> (child);
                icon != nullptr && icon->getTooltip() == XUtility::XgetHintText (hintRow))
                return icon;

        return nullptr;
    }

    /* The first direct child of the type in child order, or null; nested components are not
       searched. */
    template <typename ChildType>
    ChildType* findChild (juce::Component& tile)
    {
        for (auto* child : tile.getChildren())
            if (auto* found = dynamic_cast<ChildType*> (child))
                return found;

        return nullptr;
    }

    /** A physical device of a class over a recording proxy of a class, with
        the definition the attributes give, and its tile made by the factory. */
    template <typename Proxy, typename Identity, typename Device>
    struct DeviceUnderTest
    {
        explicit DeviceUnderTest (const juce::String& definitionAttributes, bool online = true)
        {
            /* Made first because the proxy is given a raw pointer to it. */
            definition = makeDeviceDefinition (definitionAttributes);
            /* Filled in here, before it is moved into the proxy; afterwards it is reached through
               identity(). */
            auto identity = std::make_unique<Identity>();
            identity->XsetID (0x0102030405AA);
            /* Tests build their expected questions from this name. */
            identity->XsetName ("Foyer");
            identity->XsetModelName ("Model");
            identity->XsetVersion ("1.2.3");
            const juce::uint8 mac[] = { 0x00, 0x1D, 0xC1, 0x22, 0x33, 0x44 };
            const juce::uint8 ip[] = { 192, 168, 1, 20 };
            const juce::uint8 mask[] = { 255, 255, 255, 0 };
            identity->XsetMACAddress (mac);
            identity->XsetIPAddress (ip);
            identity->XsetSubnetMask (mask);
            proxy = std::make_unique<XQueueRecordingProxy<Proxy>> (std::move (identity));
            /* Set before the tile exists, as its menu depends on the definition's attributes. */
            proxy->XsetDeviceDefinitionCache (definition.get());
            proxy->XsetOnlineFlag (online);
            device = std::make_unique<Device> (proxy.get());
            device->XobjectInitialize();
            makeTile();
        }

        ~DeviceUnderTest()
        {
            /* The tile goes before the device it shows. Messages still pending are then delivered
               while the proxy and definition are alive. */
            tile.reset();
            device.reset();
            dispatchPendingMessages();
        }

        void makeTile()
        {
            /* Runs for each harness, so registering the classes again must do no harm. */
            XregisterNetworkViewClasses();
            auto created = XBaseObject::XcreateObject (device->XgetNetworkViewObjectID(), nullptr,
                                                       static_cast<XBaseObject*> (device.get()));
            /* Until release() below, created still owns the object, so one of the wrong type is
               deleted and tile stays null. */
            tile.reset (dynamic_cast<XNVDeviceGUIComponent*> (created.get()));

            if (tile == nullptr)
            {
                ADD_FAILURE() << "no tile for " << device->XgetNetworkViewObjectID();
                return;
            }

            created.release();
            tile->XrefreshFromDataModel();
        }

        /* The cast is unchecked; it holds because the constructor gave the proxy an Identity. */
        Identity& identity()  { return *static_cast<Identity*> (proxy->getDeviceIdentity()); }

        /** Sets the status and extra words as the proxy stores them and lets the tile read them. */
        void setWords (juce::uint32 status, juce::uint32 extra)
        {
            /* Both words are replaced before the single reread, so setWords (0, 0) clears earlier
               flags. */
            identity().XsetStatusWord (status);
            identity().XsetLocalFlags (extra);
            tile->XobtainDataFromModel();
        }

        /* Command numbers in queue order; the arguments have to be read from proxy->queued. */
        std::vector<int> queuedCommands() const
        {
            std::vector<int> numbers;

            for (const auto& c : proxy->queued)
                numbers.push_back (c.command);

            return numbers;
        }

        /* Each member is used by those after it, and destruction runs in reverse, so this order
           matters. */
        std::unique_ptr<XDravikDeviceDefinition> definition;
        std::unique_ptr<XQueueRecordingProxy<Proxy>> proxy;
        std::unique_ptr<Device> device;
        std::unique_ptr<XNVDeviceGUIComponent> tile;
    };

    using CompactDevice = DeviceUnderTest<XHalvoranDeviceProxy, XHalvoranDeviceID, XHalvoranPhysicalDevice>;
    using CompactDSPDevice = DeviceUnderTest<XHalvoranDSPDeviceProxy, XHalvoranDeviceID, XHalvoranDSPPhysicalDevice>;
    using RackDSPDevice = DeviceUnderTest<XDravikDSPDeviceProxy, XDravikDeviceID, XDravikDSPPhysicalDevice>;
    using RackControlDevice = DeviceUnderTest<XDravikControlDeviceProxy, XHalvoranDeviceID, XDravikControlPhysicalDevice>;
    using WallPanelDevice = DeviceUnderTest<XPelmaDeviceProxy, XDravikDeviceID, XPelmaPhysicalDevice>;

    /** GUI, shared images, real texts, answered boxes and dialogs, a settings folder. */
    class TileFixture : public ::testing::Test
    {
    protected:
        /* The body runs after the members are built, so JUCE is up before the images are made; the
           destructor releases them before JUCE shuts down. */
        TileFixture()             { XGUIStyle::XbuildSharedResources(); }
        ~TileFixture() override   { XGUIStyle::XreleaseSharedResources(); }

        /* Declared first so that it is destroyed last, after the members that follow. */
        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
        XScopedTextTables texts;
        XFakeMessageBoxPresenter boxes;
        XFakeCanvasDialogLauncher dialogs;
    };

    /** Records what the tile asks its display. */
    struct RecordingTileListener final : public XNVDeviceGUIComponentListener
    {
        void XnvDeviceRemoveRequestHandler (XNVDeviceGUIComponent* tile) override  { removed.push_back (tile); }

        void XnvDeviceOpenRequestHandler (XPhysicalDevice* device, int x, int y) override
        {
            opened.push_back ({ device, x, y });
        }

        struct Open { XPhysicalDevice* device; int x, y; };
        std::vector<XNVDeviceGUIComponent*> removed;
        std::vector<Open> opened;
    };
}
