#pragma once

#include "foundation/XAddressConversions.h"
#include "identity/XDeviceID.h"
#include "services/ServiceNetworkSettings.h"

#include "XFreePort.h"

#include <array>

/**
    The computer's side of the service tests on loopback: its own identity and
    the services' own ports. Header only: the test program links the services
    library. Message thread, or the test's own.
*/
namespace LoopbackServiceSetup
{
    /** Gives the identity the MAC, the key the MAC makes, 127.0.0.1 and the name "Harborline PC". */
    inline void setOwnIdentity (XDeviceID& identity, const std::array<juce::uint8, 6>& mac)
    {
        const juce::uint8 loopback[4] = { 127, 0, 0, 1 };
        identity.XsetMACAddress (mac.data());
        identity.XsetID (XUtility::XmacBytesToValue (mac.data()));
        identity.XsetIPAddress (loopback);
        identity.XsetName ("Harborline PC");
    }

    /** Puts five distinct ports, each free a moment ago, in the services' own
        ports (compact service, value and extra, rack service, serial bridge)
        and sends broadcasts to 127.0.0.1. False when five could not be found. */
    inline bool pickServicePorts (ServiceNetworkSettings& settings)
    {
        const auto ports = XFreePort::pickFreeUdpPorts (5);

        if (ports.size() < 5)
            return false;

        settings.compactServicePort = ports[0];
        settings.compactValuePort = ports[1];
        settings.compactExtraPort = ports[2];
        settings.rackServiceLocalPort = ports[3];
        settings.serialBridgeLocalPort = ports[4];
        settings.broadcastAddress = "127.0.0.1";
        return true;
    }
}
