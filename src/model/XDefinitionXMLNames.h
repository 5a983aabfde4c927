#pragma once

#include "model/XObjectXMLNames.h"

/**
    Every element and attribute name of the definition library documents: the
    embedded documents that describe each object kind and the user's custom
    protocol file. Definition loaders and writers name elements and attributes
    through these constants only.

    Element names are matched without regard to letter case, attribute names
    exactly. The names are part of the document format ("AFFELIATES" included)
    and must not change. Numbered families (IO point counts, value texts, model
    names and the like) are prepared by XDefinitionKeys; the few composed here
    are given as their bare prefix.

    An attribute is an XObjectXMLKey: its bare name, which readers look up, and
    its key text, which a writer follows with the value and a closing quote.
    Everything is a compile-time constant, usable from any thread.
*/
#define HARBORLINE_DEFINITION_XML_KEY(identifier, text) \
    inline constexpr XObjectXMLKey identifier { text, " " text "=\"" };

namespace XDefinitionXMLNames
{
    //==============================================================================
    /** Element names (the root is XUtility::XXmlFrame::rootTag). */
    namespace Elements
    {
        inline constexpr const char* library = "LIBRARY";
        inline constexpr const char* definition = "DEFINITION";

        /** The IO layout of a connectivity definition. */
        inline constexpr const char* io = "IO";

        /** Cost data of a module for the compact family (0) and the rack family (1). */
        inline constexpr const char* dspHalvoranMips = "DSP_HALVORAN_MIPS";
        inline constexpr const char* dspDravikMips = "DSP_DRAVIK_MIPS";
        /** Band and delay-line choices of a module. */
        inline constexpr const char* dspFrequency = "DSP_FREQUENCY";
        inline constexpr const char* dspDelay = "DSP_DELAY";
        /** Parameters of DSP modules and of control-logic modules. */
        inline constexpr const char* dspParameter = "DSP_PARAMETER";
        inline constexpr const char* ctlParameter = "CTL_PARAMETER";
    }

    //==============================================================================
    /** Attribute names. */
    namespace Attributes
    {
        // XObjectDefinition
        HARBORLINE_DEFINITION_XML_KEY (id, "ID")
        HARBORLINE_DEFINITION_XML_KEY (name, "NAME")
        HARBORLINE_DEFINITION_XML_KEY (description, "DESC")
        HARBORLINE_DEFINITION_XML_KEY (hidden, "HIDDEN")
        HARBORLINE_DEFINITION_XML_KEY (category1, "CAT1")
        HARBORLINE_DEFINITION_XML_KEY (category2, "CAT2")

        // XManufacturerDefinition
        HARBORLINE_DEFINITION_XML_KEY (manufacturer, "MANUFACTURER")
        HARBORLINE_DEFINITION_XML_KEY (oem, "OEM")
        HARBORLINE_DEFINITION_XML_KEY (region, "REGION")

        // XDragableDefinition
        HARBORLINE_DEFINITION_XML_KEY (image, "IMAGE")
        HARBORLINE_DEFINITION_XML_KEY (dragCursor, "DRAG_CUR")
        HARBORLINE_DEFINITION_XML_KEY (dragType, "DRAG_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (displayOrder, "DISPLAY_ORDER")
        HARBORLINE_DEFINITION_XML_KEY (limitedObject, "LIMITED_OBJ")
        HARBORLINE_DEFINITION_XML_KEY (totalLimit, "TOTAL_LIMIT")

        // XConnectivityObjectDefinition ("IO" element; point counts, labels and
        // single channel choices come from XDefinitionKeys)
        HARBORLINE_DEFINITION_XML_KEY (supportPropagate, "SUPPORT_PROPAGATE")
        HARBORLINE_DEFINITION_XML_KEY (inputOutputOffset, "INPUTOUTPUT_OFFSET")
        HARBORLINE_DEFINITION_XML_KEY (inputs1To64, "IN_1_TO_64")
        HARBORLINE_DEFINITION_XML_KEY (inputs2To64, "IN_2_TO_64")
        HARBORLINE_DEFINITION_XML_KEY (outputs1To64, "OUT_1_TO_64")
        /** Between a point-count name and the point number of a label. */
        inline constexpr const char* labelSeparator = "_";

        // XControlDefinition
        HARBORLINE_DEFINITION_XML_KEY (templateName, "TEMPLATE")
        HARBORLINE_DEFINITION_XML_KEY (dravikOnly, "DRAVIK_ONLY")

        // XMiniPanelDefinition
        HARBORLINE_DEFINITION_XML_KEY (width, "WIDTH")
        HARBORLINE_DEFINITION_XML_KEY (height, "HEIGHT")

        //==============================================================================
        // XParameterDefinition (value texts "STR_n" come from XDefinitionKeys)
        HARBORLINE_DEFINITION_XML_KEY (valueType, "VT")
        HARBORLINE_DEFINITION_XML_KEY (defaultValue, "DEFAULT")
        HARBORLINE_DEFINITION_XML_KEY (maximum, "D_MAX")
        HARBORLINE_DEFINITION_XML_KEY (minimum, "D_MIN")
        HARBORLINE_DEFINITION_XML_KEY (step, "D_STEP")
        HARBORLINE_DEFINITION_XML_KEY (unit, "UNIT")
        HARBORLINE_DEFINITION_XML_KEY (precision, "PRECISION")
        HARBORLINE_DEFINITION_XML_KEY (noRead, "NOREAD")
        HARBORLINE_DEFINITION_XML_KEY (mapStrings, "MAP_STR")
        HARBORLINE_DEFINITION_XML_KEY (moduleType, "MODTYPE")
        HARBORLINE_DEFINITION_XML_KEY (nonCurrentValue, "NON_CURRENT_VALUE_PARAM")
        HARBORLINE_DEFINITION_XML_KEY (noPreset, "NO_PRESET")
        HARBORLINE_DEFINITION_XML_KEY (duplicatePolicy, "DUPLICATE_POLICY")

        // XDSPParameterDefinition
        HARBORLINE_DEFINITION_XML_KEY (micPreParameter, "MIC_PRE_PARAM")
        HARBORLINE_DEFINITION_XML_KEY (hardwareLogicOutParameter, "HW_LOGIC_OUT_PARAM")
        HARBORLINE_DEFINITION_XML_KEY (miniControlType, "MINI_CONTROL_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (thirdPartyType, "THIRD_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (thirdPartyStringType, "THIRD_STRING_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (thirdPartyToggle, "THIRD_TOGGLE")
        HARBORLINE_DEFINITION_XML_KEY (thirdPartyIncrement, "THIRD_INC")

        //==============================================================================
        // XDSPModuleDefinition (band and delay flags "FRQ_n", "DELAY_n" come from
        // XDefinitionKeys; NO_PRESET above)
        HARBORLINE_DEFINITION_XML_KEY (supportedProcessors, "SUPPORTED_PROCESSOR")
        HARBORLINE_DEFINITION_XML_KEY (excludedProcessors, "EXCLUDED_PROCESSOR")
        HARBORLINE_DEFINITION_XML_KEY (excludedSamplingRates, "EXCLUDED_SAMPLING_RATE")
        HARBORLINE_DEFINITION_XML_KEY (exclusiveModuleIDs, "EXCLUSIVE_MOD_ID")
        HARBORLINE_DEFINITION_XML_KEY (obsolete, "OBSOLETE")
        HARBORLINE_DEFINITION_XML_KEY (signalSource, "IS_SIGNAL_SOURCE")
        HARBORLINE_DEFINITION_XML_KEY (signalOutput, "IS_SIGNAL_OUTPUT")
        HARBORLINE_DEFINITION_XML_KEY (usesAuxiliary, "IS_USE_AUX")
        HARBORLINE_DEFINITION_XML_KEY (multiFrequency, "IS_MULTI_FREQUENCY")
        HARBORLINE_DEFINITION_XML_KEY (physicalIO, "IS_PHYSICAL_IO")
        HARBORLINE_DEFINITION_XML_KEY (networkIO, "IS_NETWORK_IO")
        HARBORLINE_DEFINITION_XML_KEY (expanderNetworkIO, "IS_XIO_NETWORK_IO")
        HARBORLINE_DEFINITION_XML_KEY (supportExportConfig, "SUPPORT_EXPORT_CONFIG")

        // Cost elements of a module
        HARBORLINE_DEFINITION_XML_KEY (perCoreLimit, "PER_CORE_LIMIT")
        HARBORLINE_DEFINITION_XML_KEY (channelOnly, "CH_ONLY")
        HARBORLINE_DEFINITION_XML_KEY (mipsHardCoded, "MIPS_HARDCODE")
        HARBORLINE_DEFINITION_XML_KEY (mipsBase, "MIPS_BASE")
        HARBORLINE_DEFINITION_XML_KEY (mipsFirstChannel, "MIPS_1_CH")
        HARBORLINE_DEFINITION_XML_KEY (mipsAdditionalChannel, "MIPS_ADD_CH")
        HARBORLINE_DEFINITION_XML_KEY (dataMemoryHardCoded, "DM_HARDCODE")
        HARBORLINE_DEFINITION_XML_KEY (singleMips, "SINGLE_MIPS")
        HARBORLINE_DEFINITION_XML_KEY (singleMipsGroup, "SINGLE_MIPS_GROUP")
        HARBORLINE_DEFINITION_XML_KEY (singleDataMemoryGroup, "SINGLE_DM_GROUP")
        HARBORLINE_DEFINITION_XML_KEY (singleDataMemoryBase, "SINGLE_DM_BASE")
        HARBORLINE_DEFINITION_XML_KEY (memoryBase, "MEM_BASE")
        HARBORLINE_DEFINITION_XML_KEY (memoryFirstChannel, "MEM_1_CH")
        HARBORLINE_DEFINITION_XML_KEY (memoryAdditionalChannel, "MEM_ADD_CH")

        //==============================================================================
        // XDeviceModelDefinition (model names "T_n" come from XDefinitionKeys)
        HARBORLINE_DEFINITION_XML_KEY (cpuFirmware, "CPU_FW")
        HARBORLINE_DEFINITION_XML_KEY (analogFirmware, "ANALOG_FW")
        HARBORLINE_DEFINITION_XML_KEY (panelFirmware, "PANEL_FW")
        HARBORLINE_DEFINITION_XML_KEY (bootID, "BOOT_ID")
        HARBORLINE_DEFINITION_XML_KEY (proxyID, "PROXY_ID")
        HARBORLINE_DEFINITION_XML_KEY (networkViewGUI, "NV_GUI")
        /** Followed by the card type number 0 to 22. */
        inline constexpr const char* ioBoardTypePrefix = "IO_BOARD_T_";

        // XDeviceProcessorDefinition
        HARBORLINE_DEFINITION_XML_KEY (numDSPCores, "NUM_OF_DSP_CORE")
        HARBORLINE_DEFINITION_XML_KEY (maxMips, "MAX_MIPS")
        HARBORLINE_DEFINITION_XML_KEY (maxMemory, "MAX_MEM")
        HARBORLINE_DEFINITION_XML_KEY (maxAudioIO, "MAX_AUDIO_IO")
        HARBORLINE_DEFINITION_XML_KEY (maxNetworkIO, "MAX_NETWORK_IO")
        HARBORLINE_DEFINITION_XML_KEY (maxReservedIO, "MAX_RESERVED_IO")
        HARBORLINE_DEFINITION_XML_KEY (maxLogicIO, "MAX_LOGIC_IO")
        HARBORLINE_DEFINITION_XML_KEY (maxControlIO, "MAX_CONTROL_IO")
        HARBORLINE_DEFINITION_XML_KEY (maxTriggerIO, "MAX_TRIGGER_IO")
        HARBORLINE_DEFINITION_XML_KEY (hardwareModuleID, "HW_MOD_ID")
        HARBORLINE_DEFINITION_XML_KEY (hardwareModuleDefinition, "HW_MOD_DEF")
        HARBORLINE_DEFINITION_XML_KEY (systemModuleID, "SYS_MOD_ID")
        HARBORLINE_DEFINITION_XML_KEY (systemModuleDefinition, "SYS_MOD_DEF")
        HARBORLINE_DEFINITION_XML_KEY (cpuModuleID, "CPU_MOD_ID")
        HARBORLINE_DEFINITION_XML_KEY (cpuModuleDefinition, "CPU_MOD_DEF")
        HARBORLINE_DEFINITION_XML_KEY (sampleRates, "SAMPLE_RATES")

        // XIOBoardDefinition
        HARBORLINE_DEFINITION_XML_KEY (ioFixed, "IOFIX")
        HARBORLINE_DEFINITION_XML_KEY (master, "MASTER")
        HARBORLINE_DEFINITION_XML_KEY (cardModuleID, "CARD_MODULE_ID")
        HARBORLINE_DEFINITION_XML_KEY (minNumPoints, "MIN_NUM_OF_POINTS")
        HARBORLINE_DEFINITION_XML_KEY (numPoints, "NUM_OF_POINTS")
        HARBORLINE_DEFINITION_XML_KEY (affiliates, "AFFELIATES")
        HARBORLINE_DEFINITION_XML_KEY (supportRate, "SUPPORT_RATE")
        HARBORLINE_DEFINITION_XML_KEY (orderCode, "SKU")

        //==============================================================================
        // Device definitions of both families (XDravikDeviceDefinition,
        // XHalvoranDeviceDefinition); BOOT_ID, MAX_MIPS, the IO limits and the
        // module identifiers above.
        HARBORLINE_DEFINITION_XML_KEY (processor, "PROCESSOR")
        HARBORLINE_DEFINITION_XML_KEY (physicalModel, "PHYSICAL_MODEL")
        HARBORLINE_DEFINITION_XML_KEY (child, "CHILD")
        HARBORLINE_DEFINITION_XML_KEY (numInputs, "NUM_IN")
        HARBORLINE_DEFINITION_XML_KEY (numOutputs, "NUM_OUT")
        HARBORLINE_DEFINITION_XML_KEY (numNetworkInputs, "NUM_NET_IN")
        HARBORLINE_DEFINITION_XML_KEY (numNetworkOutputs, "NUM_NET_OUT")
        HARBORLINE_DEFINITION_XML_KEY (numLogicInputs, "NUM_LOG_IN")
        HARBORLINE_DEFINITION_XML_KEY (numLogicOutputs, "NUM_LOG_OUT")
        HARBORLINE_DEFINITION_XML_KEY (maxHardwareChannels, "MAX_HW_CHNL")
        HARBORLINE_DEFINITION_XML_KEY (maxSystemChannels, "MAX_SYS_CHNL")
        HARBORLINE_DEFINITION_XML_KEY (maxCPUChannels, "MAX_CPU_CHNL")
        HARBORLINE_DEFINITION_XML_KEY (hardwarePanelName, "HW_PANEL_NAME")
        HARBORLINE_DEFINITION_XML_KEY (systemPanelName, "SYS_PANEL_NAME")
        HARBORLINE_DEFINITION_XML_KEY (cpuPanelName, "CPU_PANEL_NAME")
        HARBORLINE_DEFINITION_XML_KEY (deviceChildDragType, "DEVICE_CHILD_DRAG_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (baseName, "BASE_NAME")
        HARBORLINE_DEFINITION_XML_KEY (firmwareType, "FWTYPE")
        HARBORLINE_DEFINITION_XML_KEY (controlProtocol, "CTL_PCOL")
        HARBORLINE_DEFINITION_XML_KEY (dspDeviceType, "DSP_D_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (checkSchematic, "CHECK_SCHEMATIC")
        HARBORLINE_DEFINITION_XML_KEY (checkMini, "CHECK_MINI")
        HARBORLINE_DEFINITION_XML_KEY (checkTouch, "CHECK_TOUCH")
        HARBORLINE_DEFINITION_XML_KEY (checkClock, "CHECK_CLOCK")
        HARBORLINE_DEFINITION_XML_KEY (needsInit, "NEED_INIT")
        HARBORLINE_DEFINITION_XML_KEY (dante, "DANTE")
        HARBORLINE_DEFINITION_XML_KEY (fixedArchitecture, "FIXED_ARCHI")
        HARBORLINE_DEFINITION_XML_KEY (fixedModules, "FIXED_MODS")
        HARBORLINE_DEFINITION_XML_KEY (hideMips, "HIDE_MIPS")
        HARBORLINE_DEFINITION_XML_KEY (clearData, "CLEAR_DATA")
        HARBORLINE_DEFINITION_XML_KEY (exportDesign, "EXPORT_DSG")
        HARBORLINE_DEFINITION_XML_KEY (importDesign, "IMPORT_DSG")
        HARBORLINE_DEFINITION_XML_KEY (flash, "FLASH")
        HARBORLINE_DEFINITION_XML_KEY (mute, "MUTE")
        HARBORLINE_DEFINITION_XML_KEY (schedulerOption, "SCHEDULER")
        HARBORLINE_DEFINITION_XML_KEY (controllerOption, "CONTROLLER")
        HARBORLINE_DEFINITION_XML_KEY (canOption, "CAN")
        HARBORLINE_DEFINITION_XML_KEY (presetTrigger, "PRESET_TRIGGER")
        HARBORLINE_DEFINITION_XML_KEY (firmwareUpgrade, "FWUPGRADE")
        HARBORLINE_DEFINITION_XML_KEY (setNetwork, "SET_NET")
        HARBORLINE_DEFINITION_XML_KEY (networkTest, "NET_TEST")
        HARBORLINE_DEFINITION_XML_KEY (setName, "SET_NAME")
        HARBORLINE_DEFINITION_XML_KEY (setPassword, "SET_PASS")
        HARBORLINE_DEFINITION_XML_KEY (remoteReset, "REMOTE_RST")
        HARBORLINE_DEFINITION_XML_KEY (dravikControl, "DRAVIK_CTL")
        HARBORLINE_DEFINITION_XML_KEY (configurationMap, "CONF_MAP")
        HARBORLINE_DEFINITION_XML_KEY (controlMap, "CTL_MAP")

        // XDravikDeviceDefinition
        HARBORLINE_DEFINITION_XML_KEY (cardSlotsConfigurable, "IOCARD_CONFIGURABLE")
        HARBORLINE_DEFINITION_XML_KEY (cardSlotCount, "IOCARD_MAX")
        HARBORLINE_DEFINITION_XML_KEY (masterCard, "MASTER_IO_CARD")
        HARBORLINE_DEFINITION_XML_KEY (commonSlotTypes, "SLOT_TYPE")
        /** Followed by the slot number 0 to 23: the fixed card and the slot's own card types. */
        inline constexpr const char* fixedCardPrefix = "IOCARD_";
        inline constexpr const char* slotTypesPrefix = "SLOT_TYPE_";
        HARBORLINE_DEFINITION_XML_KEY (danteOptionAvailable, "DANTE_OPTION_AVAILABLE")
        HARBORLINE_DEFINITION_XML_KEY (danteDefaultType, "DANTE_DEFAULT_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (danteType, "DANTE_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (networkGPIOAvailable, "NETWORK_GPIO_AVAILABLE")
        HARBORLINE_DEFINITION_XML_KEY (networkLogicType, "NETWORK_LOGIC_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (networkVoltageType, "NETWORK_VOLTAGE_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (hardcodedCards, "IOCARD_HARDCODE")
        HARBORLINE_DEFINITION_XML_KEY (seriesModels, "SERIES_MODEL")
        HARBORLINE_DEFINITION_XML_KEY (maxHardwareMicPreChannels, "MAX_HW_MIC_PRE_CHNL")
        HARBORLINE_DEFINITION_XML_KEY (maxHardwareLogicOutChannels, "MAX_HW_LOGIC_OUT_CHNL")
        HARBORLINE_DEFINITION_XML_KEY (maxAnalogInputs, "MAX_ANALOG_IN")
        HARBORLINE_DEFINITION_XML_KEY (maxAnalogOutputs, "MAX_ANALOG_OUT")
        HARBORLINE_DEFINITION_XML_KEY (excludedProjectTypes, "EXCLUDE_PROJECT_TYPE")

        // XHalvoranDeviceDefinition
        HARBORLINE_DEFINITION_XML_KEY (compileType, "COMPILE_TYPE")
        HARBORLINE_DEFINITION_XML_KEY (maxDataMemory, "MAX_DM")
        HARBORLINE_DEFINITION_XML_KEY (maxProgramMemory, "MAX_PM")
        HARBORLINE_DEFINITION_XML_KEY (maxExternalMemory, "MAX_EM")
        HARBORLINE_DEFINITION_XML_KEY (maxIO, "MAX_IO")

        // XGenericProtocolDefinition (the protocol's own attributes: XGenericProtocolXml)
        HARBORLINE_DEFINITION_XML_KEY (custom, "CUSTOM")
    }

    //==============================================================================
    /** Attribute values with a fixed text (truth values: XObjectXMLNames::Values). */
    namespace Values
    {
        /** MINI_CONTROL_TYPE: codes 1, 2 and 3. */
        inline constexpr const char* miniControlDial = "MINI_CONTROL_DIAL";
        inline constexpr const char* miniControlButton = "MINI_CONTROL_BUTTON";
        inline constexpr const char* miniControlDialButton = "MINI_CONTROL_DIAL_BUTTON";

        /** FWTYPE: codes 1 to 4, compared exactly; any other text is 0. */
        inline constexpr const char* firmwareHalvoranImage = "Halvoran_img";
        inline constexpr const char* firmwareHalvoranZip = "Halvoran_zip";
        inline constexpr const char* firmwareAndroidZip = "Android_zip";
        inline constexpr const char* firmwareDravikImage = "Dravik_xfw";

        /** COMPILE_TYPE: codes 1 to 7, compared exactly; any other text is 0. */
        inline constexpr const char* compileHalvoranDSP = "HALVORAN_DSP";
        inline constexpr const char* compileHalvoranTouch = "HALVORAN_TOUCH";
        inline constexpr const char* compileHalvoranMini = "HALVORAN_MINI";
        inline constexpr const char* compileHalvoranPC = "HALVORAN_PC";
        inline constexpr const char* compileHalvoranSiteManager = "HALVORAN_SITE_MANAGER";
        inline constexpr const char* compileDravikControl = "DRAVIK_CONTROL";
        inline constexpr const char* compileDravikDSP = "DRAVIK_DSP";
    }
}

#undef HARBORLINE_DEFINITION_XML_KEY
