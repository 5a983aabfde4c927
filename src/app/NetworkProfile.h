#pragma once

#include "services/ServiceNetworkSettings.h"

#include <juce_core/juce_core.h>

/**
    Where the application's network side runs when the environment variable
    HARBORLINE_NETWORK_PROFILE names a profile file: the interface addresses
    to use in place of the ones found, the services' ports and broadcast
    address, and the Dante control-and-monitoring server ports. Test runs
    put the whole application on loopback with it.

    The file is XML:

        <NETWORK_PROFILE BROADCAST="127.0.0.1" COMPACT_SERVICE_PORT="..." ...>
          <ADDRESS IP="127.0.0.1"/>
        </NETWORK_PROFILE>

    with the optional port attributes of portAttributes below, CONMON_PORT
    and CMM_PORT (each 1-65535), at most maxAddresses ADDRESS elements of
    dotted IPv4 text, and no more than maxFileBytes. A profile that breaks any
    of this is refused whole, with a log line, and the defaults stay. Without
    the variable nothing changes. Message thread: read once at start-up,
    after the settings.
*/
struct NetworkProfile
{
    static constexpr const char* environmentVariable = "HARBORLINE_NETWORK_PROFILE";
    static constexpr int maxAddresses = 16;
    static constexpr juce::int64 maxFileBytes = 65536;

    /** A port attribute of the profile and the services' port it sets. */
    struct PortAttribute
    {
        const char* name;
        int ServiceNetworkSettings::* port;
    };

    /** The services' port attributes; ServiceNetworkSettings says what each
        port is for and holds its default, which an absent attribute keeps. */
    static constexpr PortAttribute portAttributes[] =
    {
        { "COMPACT_SERVICE_PORT",     &ServiceNetworkSettings::compactServicePort },
        { "COMPACT_VALUE_PORT",       &ServiceNetworkSettings::compactValuePort },
        { "COMPACT_EXTRA_PORT",       &ServiceNetworkSettings::compactExtraPort },
        { "COMPACT_DEVICE_PORT",      &ServiceNetworkSettings::compactDevicePort },
        { "COMPACT_DEVICE_TCP_PORT",  &ServiceNetworkSettings::compactDeviceTcpPort },
        { "RACK_SERVICE_PORT",        &ServiceNetworkSettings::rackServiceLocalPort },
        { "RACK_DEVICE_PORT",         &ServiceNetworkSettings::rackDevicePort },
        { "RACK_KEEP_ALIVE_PORT",     &ServiceNetworkSettings::rackKeepAlivePort },
        { "SERIAL_BRIDGE_LOCAL_PORT", &ServiceNetworkSettings::serialBridgeLocalPort },
        { "SERIAL_BRIDGE_PORT",       &ServiceNetworkSettings::serialBridgePort },
    };

    /** The profile the environment names, or the defaults. */
    static NetworkProfile fromEnvironment();

    /** Reads a profile's text into the profile; false, with the reason, when
        it is refused (the profile is then left as it was). */
    static bool read (const juce::String& xmlText, NetworkProfile& profile, juce::String& reason);

    /** True when a profile was read: its addresses replace the interfaces found. */
    bool given = false;
    juce::StringArray addresses;

    ServiceNetworkSettings services = ServiceNetworkSettings::fromSystemSettings();

    /** The Dante control-and-monitoring server ports (CONMON_PORT, CMM_PORT);
        0 keeps the fixed ones. */
    juce::uint16 conmonPort = 0;
    juce::uint16 cmmPort = 0;
};
