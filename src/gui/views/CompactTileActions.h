#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class XHalvoranPhysicalDevice;

/**
    The device operations the compact- and rack-family tiles share: each asks
    what its item asks (a confirmation, a file) and then calls the physical
    device, which only queues the work on the proxy's workers. A refused
    queue is logged; a failed firmware load shows the device's error text.

    owner names the tile class in log lines ("XNVHalvoranDeviceGUIComponent").
    Message thread; the boxes block, the work does not.
*/
namespace CompactTileActions
{
    /** Logs "<owner>->XperformPopupAction ID pressed : <id>" at XlogDebug. */
    void logItem (const juce::String& owner, int itemID);

    /** Asks the firmware-upgrade warning; true on Ok. */
    bool confirmFirmwareUpgrade();

    /** Front-panel flashing on or off. */
    void setFlashing (XHalvoranPhysicalDevice& device, bool on);

    /** Asks, then mutes or unmutes the device. */
    void setMuted (XHalvoranPhysicalDevice& device, bool mute);

    /** Asks, then clears all user data. */
    void clearUserData (XHalvoranPhysicalDevice& device);

    /** Asks, then resets the device. */
    void remoteReset (XHalvoranPhysicalDevice& device);

    /** Opens one existing file of the pattern from the home folder: the file,
        or nothing when the user chose none. */
    juce::File chooseFirmwareFile (const juce::String& pattern);

    /** Loads the chosen firmware of a type: a missing file is logged with
        "<owner>-><operation> Cannot locate firmware file: " and its path; a
        failed load shows its error; a type 3 load tells how to activate it. */
    void loadFirmware (XHalvoranPhysicalDevice& device, int type, const juce::String& pattern,
                       const juce::String& owner, const juce::String& operation);

    /** Asks for a "*.sxml" file to save the live design to and reports how the export went. */
    void exportDesign (const std::function<bool (const juce::String& file)>& exportTo);
}
