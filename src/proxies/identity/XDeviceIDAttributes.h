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
    /** Attributes the compact-family record adds. */
    inline constexpr const char* localPassword      = "LOCAL_PASS";
    inline constexpr const char* password           = "PASSWORD0";
    inline constexpr const char* bootId             = "BOOT_ID";
    inline constexpr const char* analogId           = "ANALOG_ID";
    inline constexpr const char* analogVersion      = "ANALOG_VERSION";
    inline constexpr const char* panelId            = "PANEL_ID";
    inline constexpr const char* panelVersion       = "PANEL_VERSION";
    inline constexpr const char* lastRecalledPreset = "LAST_RECALLED_PRESET";
    inline constexpr const char* uninitialised      = "UNINIT";
    /** Followed by the Dante interface number, "1" or "2". */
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
    /** The two values of a flag attribute; only the exact upper-case "TRUE" reads as true. */
    inline constexpr const char* trueValue  = "TRUE";
    inline constexpr const char* falseValue = "FALSE";
}
