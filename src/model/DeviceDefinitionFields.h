#pragma once

#include <juce_core/juce_core.h>

#include <bitset>

/**
    What the device definitions of both families read alike: the capability
    flags, the firmware file type and the network-view default.

    Each flag is true only for the exact text "TRUE" of its attribute. The rack
    family reads every flag; the compact family all but the four controller
    options (scheduler, controller, CAN, preset trigger), which stay false.

    Stateless helpers and a small value type; any thread.
*/
enum class DeviceFlag
{
    checkSchematic,     ///< CHECK_SCHEMATIC: the schematic is compared when the device goes online
    checkMini,          ///< CHECK_MINI: the wall-panel information is read when online
    checkTouch,         ///< CHECK_TOUCH: the touch-panel information is read when online
    checkClock,         ///< CHECK_CLOCK: the device's real-time clock is checked
    needsInit,          ///< NEED_INIT: initialised when first connected
    dante,              ///< DANTE: a Dante device
    fixedArchitecture,  ///< FIXED_ARCHI: the schematic cannot be changed
    fixedModules,       ///< FIXED_MODS
    hideMips,           ///< HIDE_MIPS: the DSP load is not shown
    clearData,          ///< CLEAR_DATA: all user data can be cleared
    exportDesign,       ///< EXPORT_DSG
    importDesign,       ///< IMPORT_DSG
    flash,              ///< FLASH: the device can be made to flash (identify)
    mute,               ///< MUTE
    scheduler,          ///< SCHEDULER (rack family only)
    controller,         ///< CONTROLLER (rack family only)
    can,                ///< CAN: the CAN controller option (rack family only)
    presetTrigger,      ///< PRESET_TRIGGER (rack family only)
    firmwareUpgrade,    ///< FWUPGRADE
    setNetwork,         ///< SET_NET: network settings can be changed
    networkTest,        ///< NET_TEST: TCP and UDP network test
    setName,            ///< SET_NAME
    setPassword,        ///< SET_PASS
    remoteReset,        ///< REMOTE_RST
    dravikControl,      ///< DRAVIK_CTL: the rack family's newer control elements
    configurationMap,   ///< CONF_MAP
    controlMap          ///< CTL_MAP
};

namespace DeviceDefinitionFields
{
    constexpr int numFlags = (int) DeviceFlag::controlMap + 1;

    /** FWTYPE codes; 0 stands for any other text and for an absent attribute. */
    constexpr int firmwareHalvoranImage = 1;
    constexpr int firmwareHalvoranZip = 2;
    constexpr int firmwareAndroidZip = 3;
    constexpr int firmwareDravikImage = 4;

    /** The processor a definition names when it gives none. */
    inline constexpr const char* noProcessorName = "NO_PROCESSOR";

    /** The network-view object of a device whose definition has no device model. */
    constexpr int defaultNetworkViewGUIObjectID = 410000;

    /** The attribute name of a flag. */
    const char* getFlagName (DeviceFlag flag) noexcept;

    /** Whether the compact family reads the flag. */
    bool isCompactFlag (DeviceFlag flag) noexcept;

    /** The FWTYPE code of the element (exact text comparison). */
    int readFirmwareType (const juce::XmlElement& element);

    /** The flags read from an element. */
    class Flags
    {
    public:
        /** Reads every flag, or only the compact family's. */
        void read (const juce::XmlElement& element, bool compactFlagsOnly);

        bool has (DeviceFlag flag) const noexcept   { return flags[(size_t) flag]; }

    private:
        std::bitset<numFlags> flags;
    };
}
