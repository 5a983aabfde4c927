#pragma once

#include "services/ServiceConstants.h"

#include "foundation/XSystemSettings.h"

/**
    Where the device services send and listen. The application keeps the
    defaults, the fixed addresses and ports the devices use; tests point them
    at loopback and at ports they picked free. A service takes a copy before
    it starts.
*/
struct ServiceNetworkSettings
{
    /** The defaults, with what the user's settings record (Settings.xml)
        keeps for the services: the first-contact time-out and the device
        ports' receive buffer. Message thread. */
    static ServiceNetworkSettings fromSystemSettings();

    /** The destination of every broadcast. */
    juce::String broadcastAddress { ServiceConstants::broadcastAddress };

    /** The serial-bridge service's own port: its UDP server binds it, and its
        probes and configuration datagrams leave from it. */
    int serialBridgeLocalPort = 1500;

    /** The port serial bridges listen on. */
    int serialBridgePort = 1500;

    /** The rack-device service's own port: its UDP server binds it to hear
        the devices' heartbeats. */
    int rackServiceLocalPort = 19153;

    /** The port rack devices listen on: the rack-device service's broadcasts go there. */
    int rackDevicePort = 19153;

    /** The rack devices' control port: keep-alive frames are acted on only
        when they come from a connection to it. */
    int rackKeepAlivePort = 19150;

    /** The compact-device service's three UDP servers: devices' answers and
        heartbeats; pushed DSP values, taken only from polled devices; and a
        third port devices send to. */
    int compactServicePort = 10002;
    int compactValuePort = 10006;
    int compactExtraPort = 10003;

    /** The port compact devices hear datagrams on: the compact-device
        service's broadcasts and single datagrams go there. */
    int compactDevicePort = 10002;

    /** The port compact devices take TCP requests on: every request with a
        reply, and the frames of data transfers, go there. */
    int compactDeviceTcpPort = 10001;

    /** How long a device met for the first time (or asked at its old
        address) may stay silent before its answer is given up. */
    int firstContactTimeoutMilliseconds = 1000 * XSystemSettings::defaultFirstContactTimeoutSeconds;

    /** The receive buffer the UDP ports devices send to ask for (the rack
        and compact services' ports and the serial bridges'). */
    int deviceReceiveBufferBytes = 1024 * XSystemSettings::defaultDeviceReceiveBufferKilobytes;
};
