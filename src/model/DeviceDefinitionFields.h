#pragma once

#include "model/DefinitionElement.h"
#include "model/XTypeIdentifiers.h"

#include <bitset>

class XDefinitionLibraryManager;
class XDeviceModelDefinition;

/**
    What the device definitions of both families read alike: the capability
    flags, the firmware file type, the fields both load the same way, the
    device model found by boot identifier and the network-view default.

    Each flag is true only for the exact text "TRUE" of its attribute. The rack
    family reads every flag; the compact family all but the four controller
    options (scheduler, controller, CAN, preset trigger), which stay false.

    Stateless helpers and small value types; any thread, except the device
    model lookup, which runs where the definition libraries load.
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
    int readFirmwareType (const DefinitionElement& element);

    /** The flags read from an element. */
    class Flags
    {
    public:
        /** Reads every flag, or only the compact family's. */
        void read (const DefinitionElement& element, bool compactFlagsOnly);

        bool has (DeviceFlag flag) const noexcept   { return flags[(size_t) flag]; }

    private:
        std::bitset<numFlags> flags;
    };

    /** The fields both families load alike. The IO counts are kept as read;
        each family keeps the low 16 bits its getters give. */
    struct CommonFields
    {
        juce::String processorName { noProcessorName };
        juce::String physicalModel;
        juce::uint16 bootID = 0;
        juce::String child;
        int numInputs = 0;
        int numOutputs = 0;
        int numNetworkInputs = 0;
        int numNetworkOutputs = 0;
        int numLogicInputs = 0;
        int numLogicOutputs = 0;
        juce::String hardwarePanelName;
        juce::String systemPanelName;
        juce::String cpuPanelName;
        Flags flags;
        juce::String deviceChildDragType;
        juce::String baseName;
        int firmwareType = 0;
        int controlProtocol = XTypeIdentifiers::XnoTypeID;
        int dspDeviceType = 0;

        /** Reads every field; the flags as Flags::read does. */
        void read (const DefinitionElement& element, bool compactFlagsOnly);
    };

    /** The device model of a boot identifier; null for identifier 0, and null
        with a warning naming the definition ("<definitionClass>->XloadXML:
        cannot locate BootID ...") when the libraries know none. */
    const XDeviceModelDefinition* findDeviceModel (const XDefinitionLibraryManager& libraries, juce::uint16 bootID,
                                                   const char* definitionClass, int definitionID);

    /** The device model's NV_GUI, or the default without a device model. */
    int getNetworkViewGUIObjectID (const XDeviceModelDefinition* deviceModel) noexcept;
}
