/*
 * Fills a tile's popup menu from what the proxy says the device can do, bits of two status words
 * and the caller's options. Capabilities mainly decide whether an item appears, while online state
 * and current status decide whether it is enabled. Paired items such as mute and unmute test
 * opposite states, so at most one of a pair is enabled.
 */
#include "gui/views/CompactTileMenu.h"

#include "gui/views/NetworkTileTexts.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "proxies/XHalvoranDeviceProxy.h"

namespace CompactTileMenu
{
    namespace
    {
        // Bits count from 0: word 6 has bits 1 and 2 set, but not bit 0.
        bool isBitSet (int word, int bit) noexcept  { return (word & (1 << bit)) != 0; }

        void add (juce::PopupMenu& menu, int item, int textRow, bool enabled)
        {
            menu.addItem (item, NetworkTileTexts::gui (textRow), enabled);
        }
    }

    void addFamilyItems (juce::PopupMenu& menu, const XHalvoranDeviceProxy* proxy, int statusWord, int extraWord,
                         const Options& options)
    {
        // Without a proxy the menu is left as it was.
        if (proxy == nullptr)
            return;

        using Tile = XNVDeviceGUIComponent;
        const bool online = proxy->XgetOnlineFlag();

        if (proxy->XisPasswordProtected())
        {
            const bool loggedIn = proxy->XisPasswordAccepted();
            add (menu, login, 27, options.actsOnLogin && online && ! loggedIn);
            add (menu, logout, 28, options.actsOnLogin && online && loggedIn);
            menu.addSeparator();
        }

        add (menu, deviceSetup, 29, true);
        menu.addSeparator();

        if (proxy->XcanMute())
        {
            const bool muted = isBitSet (statusWord, Tile::mutedBit);
            // With actsOnMute off, both items still appear but stay disabled.
            add (menu, mute, 31, options.actsOnMute && online && ! muted);
            add (menu, unmute, 32, options.actsOnMute && online && muted);
            menu.addSeparator();
        }

        if (proxy->XcanFlashPanel())
        {
            const bool flashing = isBitSet (statusWord, Tile::flashingBit);
            add (menu, flashPanel, 33, online && ! flashing);
            add (menu, stopFlashing, 34, online && flashing);
            menu.addSeparator();
        }

        if (proxy->XcanClearData())
            add (menu, clearUserData, 36, online);

        if (options.offersClockItem && proxy->XcanCheckClock() && isBitSet (extraWord, Tile::clockNotSynchronisedBit))
            add (menu, synchroniseClock, 684, online);

        if (proxy->XcanUpgradeFirmware())
        {
            add (menu, firmwareUpgrade, 30, online);

            // Offered only while the device is offline, when the upgrade item above is disabled;
            // hence the fixed true.
            if (options.offersUsbRecovery && ! online && proxy->XgetFirmwareType() == 1)
                add (menu, usbRecovery, 678, true);
        }

        // Both items share one separator, so the tests are repeated to add none when neither is
        // present.
        if (proxy->XcanClearData() || proxy->XcanUpgradeFirmware())
            menu.addSeparator();

        // The condition already requires the device to be online, so the item needs no further
        // enabling test.
        if (options.offersResynchronise && online && proxy->getLoadState() == Tile::dataTcpError)
        {
            add (menu, resynchronise, 783, true);
            menu.addSeparator();
        }

        if (proxy->XcanRemoteReset())
        {
            add (menu, remoteReset, 37, online);
            menu.addSeparator();
        }
    }
}
