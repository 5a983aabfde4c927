#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XHalvoranDeviceProxy;

/**
    The device items of the compact- and rack-family tiles, built from what
    the device's proxy reports and the words the tile last applied.

    Each family says which items it offers and which of the login and mute
    items it acts on; items it offers but ignores are shown disabled. A null
    proxy gives no items. Message thread.
*/
namespace CompactTileMenu
{
    enum Item
    {
        login = 1,
        logout = 2,
        deviceSetup = 3,
        firmwareUpgrade = 4,
        mute = 7,
        unmute = 8,
        flashPanel = 9,
        stopFlashing = 10,
        exportDesign = 11,
        clearUserData = 12,
        remoteReset = 13,
        usbRecovery = 15,
        synchroniseClock = 16,
        cpuBoardRecovery = 17,
        resynchronise = 20
    };

    struct Options
    {
        bool actsOnLogin = true;        // items 1 and 2
        bool actsOnMute = true;         // items 7 and 8
        bool offersClockItem = true;    // item 16
        bool offersUsbRecovery = true;  // item 15
        bool offersResynchronise = true; // item 20
    };

    /** Appends the family's items in their order (login, set-up, mute,
        flashing, clear data, clock, firmware, re-synchronise, reset), each
        group closed by a separator. */
    void addFamilyItems (juce::PopupMenu& menu, const XHalvoranDeviceProxy* proxy, int statusWord, int extraWord,
                         const Options& options);
}
