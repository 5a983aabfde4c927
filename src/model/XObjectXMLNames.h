#pragma once

/**
    Every element and attribute name of the object XML: the names that project,
    schematic, panel and device files carry. Code that reads or writes object XML
    names elements and attributes through these constants only.

    The names are part of the file formats: each one is written and read exactly
    as it stands here, case and misspellings included ("EXPANABLE_PANEL",
    "GARPH_MIN", "Memory1", "Slot"). None may change.

    An attribute is an XObjectXMLKey: its bare name, which readers look up, and
    its key text (a blank, the name, an equals sign and a double quote), which a
    writer follows with the value and one closing double quote. Numbered names
    ("DYN_NAME_" + n and the like) are given as their bare parts; the writers
    join them with XObjectXML::XgetNumberedName and write them with
    XObjectXML::XwriteNamedAttribute.

    Everything here is a compile-time constant: usable from any thread, even
    during static initialisation.
*/
struct XObjectXMLKey
{
    const char* name;   ///< the bare name, as readers look it up
    const char* key;    ///< blank, name, equals sign and double quote, as writers write it
};

#define HARBORLINE_OBJECT_XML_KEY(identifier, text) \
    inline constexpr XObjectXMLKey identifier { text, " " text "=\"" };

namespace XObjectXMLNames
{
    //==============================================================================
    /** Element names. */
    namespace Elements
    {
        // Components of every kind: DSP modules, CTL blocks, controls, drawings,
        // system-view components.
        inline constexpr const char* component = "COMPONENT";
        inline constexpr const char* editAttributes = "EDIT_ATTR";
        inline constexpr const char* deviceIOCard = "DEVICE_IO_CARD";

        // Containers.
        inline constexpr const char* project = "PROJECT";
        inline constexpr const char* schematic = "SCHEMATIC";
        inline constexpr const char* controlSchematic = "CTL_SCHEMATIC";
        inline constexpr const char* touchPanel = "TOUCH_PANEL";
        inline constexpr const char* pcPanel = "PC_PANEL";
        inline constexpr const char* webPanel = "WEB_PANEL";
        inline constexpr const char* miniPanel = "MINI_PANEL";
        inline constexpr const char* canPanel = "CAN_PANEL";
        inline constexpr const char* expandablePanel = "EXPANABLE_PANEL";
        inline constexpr const char* dravikPanel = "DRAVIK_PANEL";
        inline constexpr const char* pelmaPanel = "PELMA_PANEL";
        inline constexpr const char* projectPresetList = "PROJECT_PRESET_LIST";
        inline constexpr const char* projectPreset = "PROJECT_PRESET";
        inline constexpr const char* scheduler = "SCHEDULER";
        inline constexpr const char* scheduleObject = "SCHEDULE_OBJECT";
        /** Both the project's third party control container and the third party
            parameter binding; the reading context tells them apart. */
        inline constexpr const char* thirdPartyControl = "THIRD_PARTY_CONTROL";
        inline constexpr const char* thirdPartyControlObject = "THIRD_PARTY_CONTROL_OBJECT";
        inline constexpr const char* webServer = "WEB_SERVER";
        inline constexpr const char* canController = "CAN_CONTROLLER";

        // The fixed module groups of a DSP schematic.
        inline constexpr const char* cpuComponents = "CPU_COMP";
        inline constexpr const char* hardwareComponents = "HW_COMP";
        inline constexpr const char* systemComponents = "SYS_COMP";
        inline constexpr const char* systemComponentsCore2 = "SYS_COMP_CORE2";

        // Devices.
        inline constexpr const char* halvoranDevice = "HALVORAN_DEVICE";
        inline constexpr const char* plexpadMiniDevice = "PLEXPAD_MINI_DEVICE";
        inline constexpr const char* plexpadTouchDevice = "PLEXPAD_TOUCH_DEVICE";
        inline constexpr const char* plexpadPCDevice = "PLEXPAD_PC_DEVICE";
        inline constexpr const char* halvoranSiteMasterDevice = "HALVORAN_SITE_MASTER_DEVICE";
        inline constexpr const char* plexconDevice = "PLEXCON_DEVICE";
        inline constexpr const char* danteDevice = "DANTE_DEVICE";
        inline constexpr const char* genericDevice = "GENERIC_DEVICE";
        inline constexpr const char* thirdPartyDevice = "THIRD_PARTY_DEVICE";
        inline constexpr const char* dravikDSPDevice = "DRAVIK_DSP_DEVICE";
        inline constexpr const char* dravikControlDevice = "DRAVIK_CONTROL_DEVICE";
        inline constexpr const char* pelmaDevice = "PELMA_DEVICE";
        inline constexpr const char* deviceAttribute = "DEV_ATTR";

        // DSP module records.
        inline constexpr const char* preset = "PRESET";
        inline constexpr const char* presetValue = "DSP_V";
        inline constexpr const char* dsp3rdPartyList = "DSP_3RDPARTY_LIST";
        inline constexpr const char* dsp3rdParty = "DSP_3RD_PARTY";

        // Parameter bindings of control components and CTL modules.
        inline constexpr const char* dspControl = "DSP_CONTROL";
        inline constexpr const char* genericControl = "GENERIC_CONTROL";
        inline constexpr const char* keyAttribute = "KEY_ATTR";
        inline constexpr const char* graphControl = "GRAPH_CONTROL";
        /** Read like "THIRD_PARTY_CONTROL" in older files; never written. */
        inline constexpr const char* thirdPartyControlLegacy = "3RD_PARTY_CONTROL";

        // Older files: one point element per IO point, read by position, and
        // the link element inside an IO point. Read only.
        inline constexpr const char* inputPointLegacy = "IN";
        inline constexpr const char* outputPointLegacy = "OUT";
        inline constexpr const char* linkLegacy = "LNK";

        //==============================================================================
        // IO points: the element prefix of the point's class and "_IN", "_OUT"
        // or "_INOUT"; links: the prefix and "_LNK". The physical DSP points
        // (PA, PL, PC) carry the links of their local kinds.
        inline constexpr const char* laIn = "LA_IN";
        inline constexpr const char* laOut = "LA_OUT";
        inline constexpr const char* laInOut = "LA_INOUT";
        inline constexpr const char* laLink = "LA_LNK";
        inline constexpr const char* llIn = "LL_IN";
        inline constexpr const char* llOut = "LL_OUT";
        inline constexpr const char* llInOut = "LL_INOUT";
        inline constexpr const char* llLink = "LL_LNK";
        inline constexpr const char* lcIn = "LC_IN";
        inline constexpr const char* lcOut = "LC_OUT";
        inline constexpr const char* lcInOut = "LC_INOUT";
        inline constexpr const char* lcLink = "LC_LNK";
        inline constexpr const char* paIn = "PA_IN";
        inline constexpr const char* paOut = "PA_OUT";
        inline constexpr const char* paInOut = "PA_INOUT";
        inline constexpr const char* plIn = "PL_IN";
        inline constexpr const char* plOut = "PL_OUT";
        inline constexpr const char* plInOut = "PL_INOUT";
        inline constexpr const char* pcIn = "PC_IN";
        inline constexpr const char* pcOut = "PC_OUT";
        inline constexpr const char* pcInOut = "PC_INOUT";
        inline constexpr const char* clIn = "CL_IN";
        inline constexpr const char* clOut = "CL_OUT";
        inline constexpr const char* clInOut = "CL_INOUT";
        inline constexpr const char* clLink = "CL_LNK";
        inline constexpr const char* cnIn = "CN_IN";
        inline constexpr const char* cnOut = "CN_OUT";
        inline constexpr const char* cnInOut = "CN_INOUT";
        inline constexpr const char* cnLink = "CN_LNK";
        inline constexpr const char* cbIn = "CB_IN";
        inline constexpr const char* cbOut = "CB_OUT";
        inline constexpr const char* cbInOut = "CB_INOUT";
        inline constexpr const char* cbLink = "CB_LNK";
        inline constexpr const char* saIn = "SA_IN";
        inline constexpr const char* saOut = "SA_OUT";
        inline constexpr const char* saInOut = "SA_INOUT";
        inline constexpr const char* saLink = "SA_LNK";
        inline constexpr const char* slIn = "SL_IN";
        inline constexpr const char* slOut = "SL_OUT";
        inline constexpr const char* slInOut = "SL_INOUT";
        inline constexpr const char* slLink = "SL_LNK";
        inline constexpr const char* scIn = "SC_IN";
        inline constexpr const char* scOut = "SC_OUT";
        inline constexpr const char* scInOut = "SC_INOUT";
        inline constexpr const char* scLink = "SC_LNK";
        inline constexpr const char* naIn = "NA_IN";
        inline constexpr const char* naOut = "NA_OUT";
        inline constexpr const char* naInOut = "NA_INOUT";
        inline constexpr const char* naLink = "NA_LNK";
        inline constexpr const char* nlIn = "NL_IN";
        inline constexpr const char* nlOut = "NL_OUT";
        inline constexpr const char* nlInOut = "NL_INOUT";
        inline constexpr const char* nlLink = "NL_LNK";
        inline constexpr const char* ncIn = "NC_IN";
        inline constexpr const char* ncOut = "NC_OUT";
        inline constexpr const char* ncInOut = "NC_INOUT";
        inline constexpr const char* ncLink = "NC_LNK";
        inline constexpr const char* seIn = "SE_IN";
        inline constexpr const char* seOut = "SE_OUT";
        inline constexpr const char* seInOut = "SE_INOUT";
        inline constexpr const char* seLink = "SE_LNK";
        inline constexpr const char* s232In = "S232_IN";
        inline constexpr const char* s232Out = "S232_OUT";
        inline constexpr const char* s232InOut = "S232_INOUT";
        inline constexpr const char* s232Link = "S232_LNK";
        inline constexpr const char* s485In = "S485_IN";
        inline constexpr const char* s485Out = "S485_OUT";
        inline constexpr const char* s485InOut = "S485_INOUT";
        inline constexpr const char* s485Link = "S485_LNK";
        inline constexpr const char* spotIn = "SPOT_IN";
        inline constexpr const char* spotOut = "SPOT_OUT";
        inline constexpr const char* spotInOut = "SPOT_INOUT";
        inline constexpr const char* spotLink = "SPOT_LNK";
        inline constexpr const char* ddIn = "DD_IN";
        inline constexpr const char* ddOut = "DD_OUT";
        inline constexpr const char* ddInOut = "DD_INOUT";
        inline constexpr const char* ddLink = "DD_LNK";
    }

    //==============================================================================
    /** Attribute names, grouped by the class family that writes them. A name that
        several families share appears once, under the first family that uses it. */
    namespace Attributes
    {
        // XBaseObject
        HARBORLINE_OBJECT_XML_KEY (defId, "DEF_ID")

        // XComponent
        HARBORLINE_OBJECT_XML_KEY (compId, "COMP_ID")
        HARBORLINE_OBJECT_XML_KEY (displayOrder, "DISPLAY_ORDER")
        HARBORLINE_OBJECT_XML_KEY (nonEditable, "NON_EDITABLE")
        HARBORLINE_OBJECT_XML_KEY (objectModel, "O_MODEL")
        HARBORLINE_OBJECT_XML_KEY (objectManufacturer, "O_MANUFACTURER")

        // XSizableComponent (X, Y, WIDTH and HEIGHT also in "EDIT_ATTR")
        HARBORLINE_OBJECT_XML_KEY (x, "X")
        HARBORLINE_OBJECT_XML_KEY (y, "Y")
        HARBORLINE_OBJECT_XML_KEY (width, "WIDTH")
        HARBORLINE_OBJECT_XML_KEY (height, "HEIGHT")
        HARBORLINE_OBJECT_XML_KEY (componentColour, "COMP_COLOR")
        HARBORLINE_OBJECT_XML_KEY (borderColour, "BORDER_COLOR")
        HARBORLINE_OBJECT_XML_KEY (textColour, "TEXT_COLOR")
        HARBORLINE_OBJECT_XML_KEY (fontSize, "F_SIZE")
        HARBORLINE_OBJECT_XML_KEY (containerWidth, "CONTAINER_WIDTH")
        HARBORLINE_OBJECT_XML_KEY (containerHeight, "CONTAINER_HEIGHT")

        // XNamedComponent (also project presets, buttons, page buttons; read on labels)
        HARBORLINE_OBJECT_XML_KEY (name, "NAME")

        // XExpandableComponent
        HARBORLINE_OBJECT_XML_KEY (dynMaxOffset, "DYN_MAX_OFFSET")
        HARBORLINE_OBJECT_XML_KEY (dynInputMax, "DYN_INPUT_MAX")
        HARBORLINE_OBJECT_XML_KEY (dynOutputMax, "DYN_OUTPUT_MAX")
        HARBORLINE_OBJECT_XML_KEY (dynFreqMax, "DYN_FREQ_MAX")
        HARBORLINE_OBJECT_XML_KEY (dynInputLabel, "DYN_INPUT_LABEL")
        HARBORLINE_OBJECT_XML_KEY (dynOutputLabel, "DYN_OUTPUT_LABEL")
        HARBORLINE_OBJECT_XML_KEY (hasDynName, "HAS_DYN_NAME")
        HARBORLINE_OBJECT_XML_KEY (perInput, "PER_INPUT")
        HARBORLINE_OBJECT_XML_KEY (perOutput, "PER_OUTPUT")
        HARBORLINE_OBJECT_XML_KEY (perFrequency, "PER_FREQUENCY")
        HARBORLINE_OBJECT_XML_KEY (channelDirection, "CHANNEL_DIRECTION")
        HARBORLINE_OBJECT_XML_KEY (multiXOffset, "MULTI_X_OFFSET")
        HARBORLINE_OBJECT_XML_KEY (multiYOffset, "MULTI_Y_OFFSET")
        /** + n: dynamic display name n, 0 to 256. */
        inline constexpr const char* dynNamePrefix = "DYN_NAME_";

        // XConnectivityComponent
        HARBORLINE_OBJECT_XML_KEY (numInIO, "NUM_IN_IO")
        HARBORLINE_OBJECT_XML_KEY (numOutIO, "NUM_OUT_IO")
        HARBORLINE_OBJECT_XML_KEY (channelOffsetDone, "CH_OFFSET_DONE")
        HARBORLINE_OBJECT_XML_KEY (inOffset, "IN_OFFSET")
        HARBORLINE_OBJECT_XML_KEY (outOffset, "OUT_OFFSET")

        // XModuleConnectivityComponent
        HARBORLINE_OBJECT_XML_KEY (numIn, "NUM_IN")
        HARBORLINE_OBJECT_XML_KEY (numOut, "NUM_OUT")
        /** + IO kind code (0, 1, 6, 17, 18, 19): user input and output counts. */
        inline constexpr const char* userInputCountPrefix = "U_IN_";
        inline constexpr const char* userOutputCountPrefix = "U_OUT_";

        // XCardConnectivityComponent
        /** + n: option card name of slot n, 0 to 23. */
        inline constexpr const char* cardNamePrefix = "CARD_NAME_";
        HARBORLINE_OBJECT_XML_KEY (danteOptionName, "DANTE_OPTION_NAME")
        HARBORLINE_OBJECT_XML_KEY (danteNumPoints, "DANTE_NUM_PTS")
        HARBORLINE_OBJECT_XML_KEY (netLogicNumPoints, "NET_LOGIC_NUM_PTS")
        HARBORLINE_OBJECT_XML_KEY (netControlNumPoints, "NET_CONTROL_NUM_PTS")

        // XDeviceIOCard: "TYPE_" + card kind index + "_IN", "_INOUT" or "_OUT".
        inline constexpr const char* cardTypePrefix = "TYPE_";
        inline constexpr const char* cardTypeInSuffix = "_IN";
        inline constexpr const char* cardTypeInOutSuffix = "_INOUT";
        inline constexpr const char* cardTypeOutSuffix = "_OUT";

        // Editing attributes ("EDIT_ATTR")
        HARBORLINE_OBJECT_XML_KEY (scale, "SCALE")
        HARBORLINE_OBJECT_XML_KEY (graphMax, "GRAPH_MAX")
        /** Spelt so in every file: the graph minimum of a DSP editing-attributes record. */
        HARBORLINE_OBJECT_XML_KEY (garphMin, "GARPH_MIN")
        HARBORLINE_OBJECT_XML_KEY (graphShowMagnitude, "GRAPH_SHOW_MAG")
        HARBORLINE_OBJECT_XML_KEY (graphShowPhase, "GRAPH_SHOW_PHASE")

        //==============================================================================
        // XProjectContainer
        HARBORLINE_OBJECT_XML_KEY (companyName, "COMPANY_NAME")
        HARBORLINE_OBJECT_XML_KEY (projectType, "PROJECT_TYPE")
        HARBORLINE_OBJECT_XML_KEY (projectId, "PROJECT_ID")
        HARBORLINE_OBJECT_XML_KEY (companyAddress, "COMPANY_ADDRESS")
        HARBORLINE_OBJECT_XML_KEY (author, "AUTHOR")
        HARBORLINE_OBJECT_XML_KEY (description, "DESC")
        HARBORLINE_OBJECT_XML_KEY (note, "NOTE")
        /** The project password. */
        HARBORLINE_OBJECT_XML_KEY (key, "KEY")
        HARBORLINE_OBJECT_XML_KEY (powerOnPreset, "POWERON_PRESET")

        // XDocumentContainer
        HARBORLINE_OBJECT_XML_KEY (docTitle, "DOC_TITLE")
        HARBORLINE_OBJECT_XML_KEY (docNumber, "DOC_NUMBER")
        HARBORLINE_OBJECT_XML_KEY (docDate, "DOC_DATE")

        // XSchematicContainer (DSP_TYPE also on compilable modules and rack bindings,
        // MIPS also on DSP modules)
        HARBORLINE_OBJECT_XML_KEY (dspType, "DSP_TYPE")
        HARBORLINE_OBJECT_XML_KEY (numDSPCore, "NUM_DSP_CORE")
        HARBORLINE_OBJECT_XML_KEY (samplingRate, "SAMPLING_RATE")
        HARBORLINE_OBJECT_XML_KEY (mips, "MIPS")
        HARBORLINE_OBJECT_XML_KEY (memory1, "Memory1")
        HARBORLINE_OBJECT_XML_KEY (memory2, "Memory2")
        HARBORLINE_OBJECT_XML_KEY (memory3, "Memory3")
        HARBORLINE_OBJECT_XML_KEY (memory4, "Memory4")
        HARBORLINE_OBJECT_XML_KEY (memory5, "Memory5")
        HARBORLINE_OBJECT_XML_KEY (memory6, "Memory6")
        HARBORLINE_OBJECT_XML_KEY (memory7, "Memory7")
        HARBORLINE_OBJECT_XML_KEY (audioIOBuffer, "AUDIO_IO_BUFFER")
        HARBORLINE_OBJECT_XML_KEY (logicIOBuffer, "LOGIC_IO_BUFFER")
        HARBORLINE_OBJECT_XML_KEY (model, "MODEL")
        HARBORLINE_OBJECT_XML_KEY (fileHash, "FILE_HASH")

        // XControlSchematicContainer
        HARBORLINE_OBJECT_XML_KEY (maxIOBuffer, "MAX_IO_BUF")

        // XControlPanelContainer (PASSWORD also on rack control and wall-panel
        // devices, SYS also on image and page-button drawings)
        HARBORLINE_OBJECT_XML_KEY (password, "PASSWORD")
        HARBORLINE_OBJECT_XML_KEY (autoLogout, "AUTO_LOGOUT")
        HARBORLINE_OBJECT_XML_KEY (timeoutLogout, "TIMEOUT_LOGOUT")
        HARBORLINE_OBJECT_XML_KEY (backgroundColour, "BG_COLOR")
        HARBORLINE_OBJECT_XML_KEY (backgroundImage, "BG_IMAGE")
        HARBORLINE_OBJECT_XML_KEY (backgroundImageData, "BG_IMAGE_DATA")
        HARBORLINE_OBJECT_XML_KEY (sys, "SYS")

        // XControlPanelCANContainer
        HARBORLINE_OBJECT_XML_KEY (busId, "BUS_ID")
        HARBORLINE_OBJECT_XML_KEY (resource, "RESOURCE")

        // XProjectPresetContainer
        HARBORLINE_OBJECT_XML_KEY (lastOnline, "LAST_ONLINE")
        HARBORLINE_OBJECT_XML_KEY (lastOffline, "LAST_OFFLINE")

        // XProjectPreset (ID also on module presets)
        HARBORLINE_OBJECT_XML_KEY (id, "ID")
        HARBORLINE_OBJECT_XML_KEY (noMute, "NOMUTE")

        // XProjectScheduleComponent (PRESET_ID also on preset buttons)
        HARBORLINE_OBJECT_XML_KEY (presetId, "PRESET_ID")
        HARBORLINE_OBJECT_XML_KEY (dateTime, "DATETIME")
        HARBORLINE_OBJECT_XML_KEY (endDate, "END_DATE")
        HARBORLINE_OBJECT_XML_KEY (type, "TYPE")

        // XProjectThirdPartyControlComponent (also on control components)
        HARBORLINE_OBJECT_XML_KEY (precision, "PRECISION")

        //==============================================================================
        // Devices
        HARBORLINE_OBJECT_XML_KEY (mappedDeviceId, "MAPPED_DEVICE_ID")
        HARBORLINE_OBJECT_XML_KEY (mappedControlIP, "MAPPED_CONTROL_IP")
        HARBORLINE_OBJECT_XML_KEY (webOption, "WEB_OPTION")
        HARBORLINE_OBJECT_XML_KEY (scheduleOption, "SCHEDULE_OPTION")
        HARBORLINE_OBJECT_XML_KEY (controllerOption, "CONTROLLER_OPTION")
        HARBORLINE_OBJECT_XML_KEY (lumoraId, "LUMORA_ID")
        HARBORLINE_OBJECT_XML_KEY (loadPassword, "LOAD_PASSWORD")

        // Device and key attribute records ("DEV_ATTR", "KEY_ATTR"); T also on
        // links, V also on preset values
        HARBORLINE_OBJECT_XML_KEY (t, "T")
        HARBORLINE_OBJECT_XML_KEY (v, "V")

        //==============================================================================
        // DSP modules and their records
        HARBORLINE_OBJECT_XML_KEY (numFrequencies, "NUM_FRQ")
        HARBORLINE_OBJECT_XML_KEY (invalid, "INVALID")
        HARBORLINE_OBJECT_XML_KEY (core, "CORE")
        HARBORLINE_OBJECT_XML_KEY (memory, "Memory")
        HARBORLINE_OBJECT_XML_KEY (slot, "Slot")
        HARBORLINE_OBJECT_XML_KEY (pointsPerCard, "PointsPerCard")
        HARBORLINE_OBJECT_XML_KEY (nameOverride, "NameOverride")
        HARBORLINE_OBJECT_XML_KEY (typeOrder, "TypeOrder")

        // Parameter address of preset values, 3rd party records and rack bindings
        HARBORLINE_OBJECT_XML_KEY (mt, "MT")
        HARBORLINE_OBJECT_XML_KEY (c, "C")
        HARBORLINE_OBJECT_XML_KEY (a, "A")
        HARBORLINE_OBJECT_XML_KEY (p, "P")
        HARBORLINE_OBJECT_XML_KEY (valueType, "VT")
        HARBORLINE_OBJECT_XML_KEY (maxConfig, "MAX_CONFIG")
        HARBORLINE_OBJECT_XML_KEY (n, "N")

        //==============================================================================
        // Control-logic blocks (DSP_MAX and DSP_MIN also on generic and 3rd party bindings)
        HARBORLINE_OBJECT_XML_KEY (compiledId, "COMPILED_ID")
        HARBORLINE_OBJECT_XML_KEY (dynamicId, "DYNAMIC_ID")
        /** + n: IO buffer number of input or output n, below 64. */
        inline constexpr const char* inputBufferPrefix = "IN_BUF_";
        inline constexpr const char* outputBufferPrefix = "OUT_BUF_";
        HARBORLINE_OBJECT_XML_KEY (uiMax, "UI_MAX")
        HARBORLINE_OBJECT_XML_KEY (uiMin, "UI_MIN")
        HARBORLINE_OBJECT_XML_KEY (uiStep, "UI_STEP")
        HARBORLINE_OBJECT_XML_KEY (dspMax, "DSP_MAX")
        HARBORLINE_OBJECT_XML_KEY (dspMin, "DSP_MIN")

        //==============================================================================
        // XControlBaseComponent
        HARBORLINE_OBJECT_XML_KEY (thirdParty, "THIRD_PARTY")
        /** Read like "THIRD_PARTY" in older files; never written. */
        HARBORLINE_OBJECT_XML_KEY (thirdPartyLegacy, "3RD_PARTY")
        HARBORLINE_OBJECT_XML_KEY (generic, "GENERIC")
        HARBORLINE_OBJECT_XML_KEY (showUnit, "SHOW_UNIT")
        HARBORLINE_OBJECT_XML_KEY (maxValue, "MAX")
        HARBORLINE_OBJECT_XML_KEY (minValue, "MIN")
        HARBORLINE_OBJECT_XML_KEY (step, "STEP")
        HARBORLINE_OBJECT_XML_KEY (value, "VALUE")
        HARBORLINE_OBJECT_XML_KEY (controlDescription, "CTRL_DESC")
        HARBORLINE_OBJECT_XML_KEY (nonControllable, "NON_CONTROLLABLE")
        HARBORLINE_OBJECT_XML_KEY (onlineDisable, "ONLINE_DISABLE")
        HARBORLINE_OBJECT_XML_KEY (useAux, "USE_AUX")
        HARBORLINE_OBJECT_XML_KEY (alwaysOnline, "ALWAYS_ONLINE")
        HARBORLINE_OBJECT_XML_KEY (netDelay, "NET_DELAY")
        HARBORLINE_OBJECT_XML_KEY (toAllDevices, "TO_ALL_DEVICES")
        HARBORLINE_OBJECT_XML_KEY (allDeviceId, "ALL_DEVICE_ID")
        HARBORLINE_OBJECT_XML_KEY (allDSPType, "ALL_DSP_TYPE")
        // The parameter definition copied into wall-panel and touch-panel device files
        HARBORLINE_OBJECT_XML_KEY (definitionMax, "D_MAX")
        HARBORLINE_OBJECT_XML_KEY (definitionMin, "D_MIN")
        HARBORLINE_OBJECT_XML_KEY (definitionStep, "D_STEP")
        HARBORLINE_OBJECT_XML_KEY (unit, "UNIT")
        HARBORLINE_OBJECT_XML_KEY (mapString, "MAP_STR")
        /** + n: value name n of the copied parameter. */
        inline constexpr const char* valueNamePrefix = "STR_";

        // XControlButtonComponent (NAME above)
        HARBORLINE_OBJECT_XML_KEY (buttonText, "BUTTON_TEXT")
        HARBORLINE_OBJECT_XML_KEY (buttonOnText, "BUTTON_ON_TEXT")
        HARBORLINE_OBJECT_XML_KEY (buttonOffColour, "BUTTON_OFF_COLOR")
        HARBORLINE_OBJECT_XML_KEY (buttonImageName, "BUTTON_IMG_NAME")
        HARBORLINE_OBJECT_XML_KEY (buttonOnImageName, "BUTTON_ON_IMG_NAME")
        HARBORLINE_OBJECT_XML_KEY (buttonImageData, "BUTTON_IMG_DATA")
        HARBORLINE_OBJECT_XML_KEY (buttonOnImageData, "BUTTON_ON_IMG_DATA")
        HARBORLINE_OBJECT_XML_KEY (imageSys, "IMG_SYS")
        HARBORLINE_OBJECT_XML_KEY (onImageSys, "ON_IMG_SYS")
        HARBORLINE_OBJECT_XML_KEY (buttonType, "BUTTON_TYPE")
        HARBORLINE_OBJECT_XML_KEY (reverse, "REVERSE")
        HARBORLINE_OBJECT_XML_KEY (buttonMinHoldTime, "BUTTON_MIN_HOLD_TIME")
        HARBORLINE_OBJECT_XML_KEY (buttonRepeatTime, "BUTTON_REPEAT_TIME")
        /** Buttons, dials and meters; also read on container children of the two
            older system Dante IO types. */
        HARBORLINE_OBJECT_XML_KEY (defName, "DEF_NAME")

        // XControlDialComponent
        HARBORLINE_OBJECT_XML_KEY (dialType, "DIAL_TYPE")
        HARBORLINE_OBJECT_XML_KEY (maxLabel, "MAX_LABEL")
        HARBORLINE_OBJECT_XML_KEY (minLabel, "MIN_LABEL")
        HARBORLINE_OBJECT_XML_KEY (optionLabel, "OPTION_LABEL")
        HARBORLINE_OBJECT_XML_KEY (knobColour, "KNOB_COLOR")
        HARBORLINE_OBJECT_XML_KEY (railColour, "RAIL_COLOR")
        HARBORLINE_OBJECT_XML_KEY (noTextInput, "NO_TEXT_INPUT")
        HARBORLINE_OBJECT_XML_KEY (controlRemap, "CTL_REMAP")
        HARBORLINE_OBJECT_XML_KEY (controlRemapMax, "CTL_REMAP_MAX")
        HARBORLINE_OBJECT_XML_KEY (controlRemapMin, "CTL_REMAP_MIN")
        HARBORLINE_OBJECT_XML_KEY (controlRemapDecimal, "CTL_REMAP_DEC")
        HARBORLINE_OBJECT_XML_KEY (controlRemapUnit, "CTL_REMAP_UNIT")

        // XControlLedComponent and XControlMeterComponent
        HARBORLINE_OBJECT_XML_KEY (threshold, "THRESHOLD")
        HARBORLINE_OBJECT_XML_KEY (ledColour, "LED_COLOR")
        HARBORLINE_OBJECT_XML_KEY (numLed, "NUM_LED")
        HARBORLINE_OBJECT_XML_KEY (meterType, "METER_TYPE")
        HARBORLINE_OBJECT_XML_KEY (ledOffColour, "LED_OFF_COLOR")

        // XControlPelmaControlComponent and the mini and CAN controls
        HARBORLINE_OBJECT_XML_KEY (controllerId, "CONTROLLER_ID")
        HARBORLINE_OBJECT_XML_KEY (pelmaLabel, "PELMA_LABEL")
        HARBORLINE_OBJECT_XML_KEY (actionType, "ACTION_TYPE")
        HARBORLINE_OBJECT_XML_KEY (toggleOnText, "TOGGLE_ON_TEXT")
        HARBORLINE_OBJECT_XML_KEY (toggleOffText, "TOGGLE_OFF_TEXT")
        HARBORLINE_OBJECT_XML_KEY (advance, "ADVANCE")
        HARBORLINE_OBJECT_XML_KEY (optionStrings, "OPT_STR")
        HARBORLINE_OBJECT_XML_KEY (miniLabel, "MINI_LABEL")
        HARBORLINE_OBJECT_XML_KEY (asAction, "AS_ACTION")
        HARBORLINE_OBJECT_XML_KEY (controlId, "CONTROL_ID")

        // XControlPresetButtonComponent, the CTL text box and text editor
        HARBORLINE_OBJECT_XML_KEY (presetName, "PRESET_NAME")
        HARBORLINE_OBJECT_XML_KEY (textValueType, "TEXT_VT")
        HARBORLINE_OBJECT_XML_KEY (hexConversion, "HEX_CONV")
        HARBORLINE_OBJECT_XML_KEY (loadFile, "LOAD_FILE")

        //==============================================================================
        // Drawings
        HARBORLINE_OBJECT_XML_KEY (labelText, "LABEL_TEXT")
        HARBORLINE_OBJECT_XML_KEY (dynamicLabelText, "DYNAMIC_LABEL_TEXT")
        HARBORLINE_OBJECT_XML_KEY (image, "IMAGE")
        HARBORLINE_OBJECT_XML_KEY (imageData, "IMAGE_DATA")
        HARBORLINE_OBJECT_XML_KEY (lineThickness, "LINE_THICKNESS")
        HARBORLINE_OBJECT_XML_KEY (fillArea, "FILL_AREA")
        HARBORLINE_OBJECT_XML_KEY (lineType, "LINE_TYPE")
        HARBORLINE_OBJECT_XML_KEY (pageName, "PAGE_NAME")
        HARBORLINE_OBJECT_XML_KEY (webUrl, "WEB_URL")
        HARBORLINE_OBJECT_XML_KEY (webMenu, "WEB_MENU")
        HARBORLINE_OBJECT_XML_KEY (webReload, "WEB_RELOAD")
        HARBORLINE_OBJECT_XML_KEY (webBack, "WEB_BACK")
        HARBORLINE_OBJECT_XML_KEY (webForward, "WEB_FORWARD")

        //==============================================================================
        // XIO
        HARBORLINE_OBJECT_XML_KEY (label, "LBL")
        HARBORLINE_OBJECT_XML_KEY (baseLabel, "BLBL")
        HARBORLINE_OBJECT_XML_KEY (groupType, "GT")
        HARBORLINE_OBJECT_XML_KEY (groupIndex, "GI")
        HARBORLINE_OBJECT_XML_KEY (pointType, "PT")
        HARBORLINE_OBJECT_XML_KEY (io, "IO")
        HARBORLINE_OBJECT_XML_KEY (number, "NU")
        HARBORLINE_OBJECT_XML_KEY (danteIndex, "DANTE_IDX")

        // XLink (T above)
        HARBORLINE_OBJECT_XML_KEY (b, "B")
        HARBORLINE_OBJECT_XML_KEY (sourceId, "SRCID")
        HARBORLINE_OBJECT_XML_KEY (destinationId, "DSTID")
        HARBORLINE_OBJECT_XML_KEY (sourceIndex, "SRCIDX")
        HARBORLINE_OBJECT_XML_KEY (destinationIndex, "DSTIDX")
        HARBORLINE_OBJECT_XML_KEY (startX, "SX")
        HARBORLINE_OBJECT_XML_KEY (startY, "SY")
        HARBORLINE_OBJECT_XML_KEY (endX, "EX")
        HARBORLINE_OBJECT_XML_KEY (endY, "EY")
        HARBORLINE_OBJECT_XML_KEY (tag, "TAG")
        HARBORLINE_OBJECT_XML_KEY (tagName, "TAG_N")
        /** Bend point n (0 to 5): "P" + n + "X" and "P" + n + "Y". */
        inline constexpr const char* bendPointPrefix = "P";
        inline constexpr const char* bendPointXSuffix = "X";
        inline constexpr const char* bendPointYSuffix = "Y";

        // XSystemLink
        HARBORLINE_OBJECT_XML_KEY (cable, "CABLE")
        HARBORLINE_OBJECT_XML_KEY (cableType, "CABLE_TYPE")
        HARBORLINE_OBJECT_XML_KEY (cableLength, "CABLE_LENGTH")
        HARBORLINE_OBJECT_XML_KEY (cableDescription, "CABLE_DESC")
        HARBORLINE_OBJECT_XML_KEY (cableColour, "CABLE_COLOR")

        //==============================================================================
        // Parameter bindings: every binding
        HARBORLINE_OBJECT_XML_KEY (descriptionName, "DESC_NAME")

        // XDSPTavrinParameterID ("DSP_CONTROL"; DSP_TYPE and the address above)
        HARBORLINE_OBJECT_XML_KEY (dravikProcessorType, "DRV_PROC_T")
        HARBORLINE_OBJECT_XML_KEY (moduleName, "MN")
        HARBORLINE_OBJECT_XML_KEY (moduleId, "MID")
        HARBORLINE_OBJECT_XML_KEY (devicePhysicalId, "DEVICE_PHYSICAL_ID")
        HARBORLINE_OBJECT_XML_KEY (devicePermanentId, "DEVICE_PERM_ID")

        // XDSPGenericParameterID ("GENERIC_CONTROL")
        HARBORLINE_OBJECT_XML_KEY (ip, "IP")
        HARBORLINE_OBJECT_XML_KEY (periodicRead, "PERIODIC_READ")
        HARBORLINE_OBJECT_XML_KEY (protocol, "PROTOCOL")
        HARBORLINE_OBJECT_XML_KEY (writeMessageId, "WRITE_MSG_ID")
        HARBORLINE_OBJECT_XML_KEY (writeReplyId, "WRITE_REPLY_ID")
        HARBORLINE_OBJECT_XML_KEY (readMessageId, "READ_MSG_ID")
        HARBORLINE_OBJECT_XML_KEY (readReplyId, "READ_REPLY_ID")
        HARBORLINE_OBJECT_XML_KEY (dspDecimal, "DSP_DECIMAL")
        HARBORLINE_OBJECT_XML_KEY (dspUnit, "DSP_UNIT")

        // XDSP3rdPartyParameterID ("THIRD_PARTY_CONTROL")
        HARBORLINE_OBJECT_XML_KEY (port, "PORT")
        HARBORLINE_OBJECT_XML_KEY (transport, "TRANSPORT")
        HARBORLINE_OBJECT_XML_KEY (tcpKeep, "TCP_KEEP")
        HARBORLINE_OBJECT_XML_KEY (checkSum, "CHECK_SUM")
        HARBORLINE_OBJECT_XML_KEY (checkSumStart, "CHECK_SUM_START")
        HARBORLINE_OBJECT_XML_KEY (checkSumLength, "CHECK_SUM_LENGTH")
        HARBORLINE_OBJECT_XML_KEY (writeEnable, "WRITE_ENABLE")
        HARBORLINE_OBJECT_XML_KEY (readEnable, "READ_ENABLE")
        HARBORLINE_OBJECT_XML_KEY (stringFormat, "STRING_FORMAT")
        HARBORLINE_OBJECT_XML_KEY (valueFormat, "VALUE_FORMAT")
        HARBORLINE_OBJECT_XML_KEY (startType, "START_TYPE")
        HARBORLINE_OBJECT_XML_KEY (startRaw, "START_RAW")
        HARBORLINE_OBJECT_XML_KEY (endType, "END_TYPE")
        HARBORLINE_OBJECT_XML_KEY (endRaw, "END_RAW")
        HARBORLINE_OBJECT_XML_KEY (writeRaw, "WRITE_RAW")
        HARBORLINE_OBJECT_XML_KEY (writeValueStart, "WRITE_VALUE_START")
        HARBORLINE_OBJECT_XML_KEY (writeValueLength, "WRITE_VALUE_LENGTH")
        HARBORLINE_OBJECT_XML_KEY (readRaw, "READ_RAW")
        HARBORLINE_OBJECT_XML_KEY (readResultRaw, "READ_RESULT_RAW")
        HARBORLINE_OBJECT_XML_KEY (readResultValueStart, "READ_RESULT_VALUE_START")
        HARBORLINE_OBJECT_XML_KEY (readResultValueLength, "READ_RESULT_VALUE_LENGTH")

        // Graph binding ("GRAPH_CONTROL")
        HARBORLINE_OBJECT_XML_KEY (graphType, "GRAPH_TYPE")
        HARBORLINE_OBJECT_XML_KEY (graphModuleId, "GRAPH_MODULE_ID")
        HARBORLINE_OBJECT_XML_KEY (graphModuleDefName, "GRAPH_MODULE_DEF_NAME")
        HARBORLINE_OBJECT_XML_KEY (graphGainParamId, "GRAPH_GAIN_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphFreqParamId, "GRAPH_FREQ_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphBandParamId, "GRAPH_BAND_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphSlopeParamId, "GRAPH_SLOPE_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphAngleParamId, "GRAPH_ANGLE_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphBypassParamId, "GRAPH_BYPASS_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphTypeParamId, "GRAPH_TYPE_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphNumBand, "GRAPH_NUM_BAND")

        //==============================================================================
        // Read only: older files and aliases.
        /** An older binding form of control components; on DSP parameter addresses
            and bindings it makes the reader take the address from the four keys
            below instead of MT, C, A and P. */
        HARBORLINE_OBJECT_XML_KEY (moduleDefNameLegacy, "MOD_DEF_NAME")
        HARBORLINE_OBJECT_XML_KEY (moduleTypeLegacy, "MOD_TYPE")
        HARBORLINE_OBJECT_XML_KEY (channelIdLegacy, "CHNL_ID")
        HARBORLINE_OBJECT_XML_KEY (auxIdLegacy, "AUX_ID")
        HARBORLINE_OBJECT_XML_KEY (paramIdLegacy, "PARAM_ID")
        /** Older binding owner keys. */
        HARBORLINE_OBJECT_XML_KEY (moduleIdLegacy, "MOD_ID")
        HARBORLINE_OBJECT_XML_KEY (deviceIdLegacy, "DEV_ID")
        HARBORLINE_OBJECT_XML_KEY (graphHPFreqParamId, "GRAPH_HP_FREQ_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphHPSlopeParamId, "GRAPH_HP_SLOPE_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphHPBypassParamId, "GRAPH_HP_BYPASS_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphHPTypeParamId, "GRAPH_HP_TYPE_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphLPFreqParamId, "GRAPH_LP_FREQ_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphLPSlopeParamId, "GRAPH_LP_SLOPE_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphLPBypassParamId, "GRAPH_LP_BYPASS_PARAM_ID")
        HARBORLINE_OBJECT_XML_KEY (graphLPTypeParamId, "GRAPH_LP_TYPE_PARAM_ID")
    }

    //==============================================================================
    /** Attribute values with a fixed text. */
    namespace Values
    {
        /** Truth values: only the exact "TRUE" reads as true. */
        inline constexpr const char* trueText = "TRUE";
        inline constexpr const char* falseText = "FALSE";

        /** "CHANNEL_DIRECTION". */
        inline constexpr const char* horizontal = "Horizontal";
        inline constexpr const char* vertical = "Vertical";

        /** "MODEL" and "FILE_HASH" of a DSP schematic: always these. */
        inline constexpr const char* schematicModel = "Generic";
        inline constexpr const char* schematicFileHash = "                                ";

        /** "DEF_NAME" of a dial whose "DIAL_TYPE" is absent or 0. */
        inline constexpr const char* dial = "Dial";
        inline constexpr const char* verticalSlider = "VerticalSlider";
        inline constexpr const char* horizontalSlider = "HorizontalSlider";
        inline constexpr const char* textDial = "TextDial";
        inline constexpr const char* upDownDial = "UpDownDial";
        inline constexpr const char* upDownScaleDial = "UpDownScaleDial";
        inline constexpr const char* optionDial = "OptionDial";

        /** "DEF_NAME" of a meter. */
        inline constexpr const char* verticalPeakMeter = "VerticalPeakMeter";
        inline constexpr const char* verticalMeter = "VerticalMeter";
        inline constexpr const char* horizontalPeakMeter = "HorizontalPeakMeter";
        inline constexpr const char* horizontalMeter = "HorizontalMeter";

        /** "DEF_NAME" of a button ("Colour" and "Color" as the files have them). */
        inline constexpr const char* actionButton = "ActionButton";
        inline constexpr const char* actionColourButton = "ActionColourButton";
        inline constexpr const char* actionRoundButton = "ActionRoundButton";
        inline constexpr const char* toggleButton = "ToggleButton";
        inline constexpr const char* toggleColorButton = "ToggleColorButton";
        inline constexpr const char* toggleRoundButton = "ToggleRoundButton";
    }

    //==============================================================================
    /** The texts that frame elements. */
    namespace Framing
    {
        /** Before an element name: a line feed and "<". */
        inline constexpr const char* elementStart = "\n<";
        /** Closes a start tag. */
        inline constexpr const char* startTagEnd = ">";
        /** Before the name in an end tag: a line feed and "</". */
        inline constexpr const char* endTagStart = "\n</";
        /** Before the name in an end tag that follows its content directly (IO points). */
        inline constexpr const char* endTagStartTight = "</";
        /** Closes an end tag. */
        inline constexpr const char* endTagEnd = ">";
        /** Closes an attribute value. */
        inline constexpr const char* closingQuote = "\"";

        /** "DSP_V" and "DSP_3RD_PARTY" close at once: this, then the name and ">". */
        inline constexpr const char* leafCloseTight = "></";
        /** "KEY_ATTR" and "DEV_ATTR": this, then the name and ">". */
        inline constexpr const char* leafCloseSpaced = "> </";
        /** "GRAPH_CONTROL": this, then the name and ">". */
        inline constexpr const char* leafCloseOnNewLine = ">\n</";
    }
}

#undef HARBORLINE_OBJECT_XML_KEY
