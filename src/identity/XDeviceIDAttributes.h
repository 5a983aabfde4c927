#pragma once

/**
    The XML names of the device identity records: one childless element per
    record, its fields as attributes. These names are stored in Devices.xml and
    SystemDevice.xml, so none of them may change.
*/
namespace XDeviceIDXml
{
    //==============================================================================
    /** Element names, one per identity family. */
    inline constexpr const char* deviceElement         = "DEVICE";
    inline constexpr const char* halvoranDeviceElement = "DEVICE_HALVORAN";
    inline constexpr const char* dravikDeviceElement   = "DEVICE_DRAVIK";
    inline constexpr const char* ip232DeviceElement    = "DEVICE_IP232";
    inline constexpr const char* danteDeviceElement    = "DEVICE_DANTE";

    /** The element of Devices.xml that holds the stored records. */
    inline constexpr const char* deviceListElement     = "DEVICES";

    //==============================================================================
    /** Attributes of every identity record. */
    inline constexpr const char* id         = "ID";
    inline constexpr const char* name       = "NAME";
    inline constexpr const char* modelName  = "MODEL_NAME";
    inline constexpr const char* version    = "VERSION";
    inline constexpr const char* mac        = "MAC";
    inline constexpr const char* ip         = "IP";
    inline constexpr const char* gateway    = "GATEWAY";
    inline constexpr const char* subnetMask = "SUBNET_MASK";
    inline constexpr const char* dhcp       = "DHCP";
    /** Followed by the preset number in decimal. */
    inline constexpr const char* presetHashPrefix = "PRESET_HASH_";

    //==============================================================================
    /** Attributes the compact-family record adds; the rack-family record
        shares them. */
    inline constexpr const char* localPassword      = "LOCAL_PASS";
    inline constexpr const char* password           = "PASSWORD0";
    inline constexpr const char* bootId             = "BOOT_ID";
    inline constexpr const char* analogId           = "ANALOG_ID";
    inline constexpr const char* analogVersion      = "ANALOG_VERSION";
    inline constexpr const char* panelId            = "PANEL_ID";
    inline constexpr const char* panelVersion       = "PANEL_VERSION";
    inline constexpr const char* lastRecalledPreset = "LAST_RECALLED_PRESET";
    inline constexpr const char* uninitialised      = "UNINIT";
    /** Followed by the Dante interface number: "1" or "2" in the compact and
        rack records, "0" or "1" in the Dante record. */
    inline constexpr const char* danteIpPrefix      = "DANTE_IP_";
    inline constexpr const char* danteGatewayPrefix = "DANTE_GATEWAY_";
    inline constexpr const char* danteSubnetPrefix  = "DANTE_SUBNET_";
    inline constexpr const char* danteDhcpPrefix    = "DANTE_DHCP_";
    inline constexpr const char* dnsIp              = "DNS_IP";
    inline constexpr const char* ntp                = "NTP";
    inline constexpr const char* timeZone           = "TIMEZONE";
    inline constexpr const char* consoleApp         = "CONSOLE_APP";
    inline constexpr const char* netlistSize        = "NETLIST_SIZE";
    inline constexpr const char* netlistHash        = "NETLIST_HASH";
    inline constexpr const char* schematicSize      = "SCHEMATIC_SIZE";
    inline constexpr const char* schematicHash      = "SCHEMATIC_HASH";
    inline constexpr const char* firmwareUpgrade    = "FW_UPGRADE";
    inline constexpr const char* upgrading          = "UPGRADING";

    //==============================================================================
    /** Attributes the rack-family record adds. */
    inline constexpr const char* controlPort        = "CONTROL_PORT";
    inline constexpr const char* updatePort         = "UPDATE_PORT";
    inline constexpr const char* mainVersion        = "MAIN_VER";
    inline constexpr const char* samplingRate       = "SAMPLING_RATE";
    /** Followed by the Dante interface number, "1" or "2". */
    inline constexpr const char* danteMacPrefix     = "DANTE_MAC_";
    inline constexpr const char* scheduler          = "SCHEDULER";
    inline constexpr const char* schedulerHash      = "SCH_HASH";
    inline constexpr const char* controller         = "CONTROLLER";
    inline constexpr const char* controllerHash     = "CTL_HASH";
    inline constexpr const char* projectHash        = "PRJ_HASH";
    inline constexpr const char* touchPanelHash     = "LU_HASH";
    /** Followed by the slot number, 1 to 24. */
    inline constexpr const char* cardPrefix         = "CARD_";
    inline constexpr const char* cardTypePrefix     = "CARDTYPE_";
    inline constexpr const char* cardVersionPrefix  = "CARD_VER_";
    inline constexpr const char* danteCard          = "CARD_DANTE";
    inline constexpr const char* danteCardType      = "CARD_DANTETYPE";

    //==============================================================================
    /** Attributes the serial-bridge record adds. */
    inline constexpr const char* ip232Version       = "IP232_VER";
    inline constexpr const char* targetIp           = "TARGET_IP";
    inline constexpr const char* targetPort         = "TARGET_PORT";
    inline constexpr const char* devicePort         = "DEVICE_PORT";
    inline constexpr const char* ip232Mode          = "IP232_MODE";
    inline constexpr const char* baudRate           = "BAUDRATE";
    inline constexpr const char* ip232Param         = "IP232_PARAM";
    inline constexpr const char* ip232Id            = "IP232_ID";
    inline constexpr const char* ip232IdType        = "IP232_IDTYPE";

    //==============================================================================
    /** Attributes the Dante record adds. */
    inline constexpr const char* danteManufacturerId   = "DANTE_MANUFACTURER_ID";
    inline constexpr const char* danteModelId          = "DANTE_MODEL_ID";
    inline constexpr const char* danteVendorName       = "DANTE_VENDOR_NAME";
    inline constexpr const char* danteProductType      = "DANTE_PRODUCT_TYPE";
    inline constexpr const char* danteProductVersion   = "DANTE_PRODUCT_VERSION";
    inline constexpr const char* danteModelName        = "DANTE_MODEL_NAME";
    inline constexpr const char* danteSoftwareVersion  = "DANTE_SW_VERSION";
    inline constexpr const char* danteFirmwareVersion  = "DANTE_FW_VERSION";
    inline constexpr const char* danteSampleRate       = "DANTE_SRATE";
    inline constexpr const char* danteEncoding         = "DANTE_ENC";
    inline constexpr const char* danteCapabilityMask   = "DANTE_CAP_MASK";
    inline constexpr const char* danteClockPreferredMaster = "DANTE_CLOCK_PREFERRED_MASTER";
    inline constexpr const char* danteClockSlaveOnly   = "DANTE_CLOCK_SLAVE_ONLY";
    inline constexpr const char* danteNumIn            = "DANTE_NUM_IN";
    inline constexpr const char* danteNumOut           = "DANTE_NUM_OUT";
    inline constexpr const char* danteNumInterface     = "DANTE_NUM_INTERFACE";
    inline constexpr const char* danteAvailableSampleRates = "DANTE_AVAIL_SRATE";
    inline constexpr const char* danteAvailableEncodings   = "DANTE_AVAIL_ENC";
    /** Followed by the interface number, "0" or "1"; the subnet, gateway and
        DHCP attributes take the prefixes above. */
    inline constexpr const char* danteMacAddressPrefix = "DANTE_MAC_ADDRESS_";
    inline constexpr const char* danteIpAddressPrefix  = "DANTE_IP_ADDRESS_";
    inline constexpr const char* danteDnsPrefix        = "DANTE_DNS_";

    //==============================================================================
    /** The two values of a flag attribute; only the exact upper-case "TRUE" reads as true. */
    inline constexpr const char* trueValue  = "TRUE";
    inline constexpr const char* falseValue = "FALSE";
}
