/*
 * Pins the fixed texts, the receive file names and the default ports, so that a change to one of
 * them fails a test.
 */
#include "services/ServiceConstants.h"
#include "services/ServiceNetworkSettings.h"

#include <gtest/gtest.h>

TEST (ServiceConstants, HoldTheFixedTexts)
{
    EXPECT_STREQ (ServiceConstants::broadcastAddress, "255.255.255.255");
    EXPECT_STREQ (ServiceConstants::anyInterfaceAddress, "");
    EXPECT_STREQ (ServiceConstants::zeroMacText, "00-00-00-00-00-00");
}

TEST (ServiceConstants, NameAReceiveFileForKinds0To5Only)
{
    struct Case { int kind; const char* name; };
    // The kinds -1 and 6 are the nearest neighbours outside the range, and 1000 lies far beyond
    // it.
    const Case cases[] = {
        { -1, "" },
        { 0, "TempNetlistReceiveBuffer" },
        { 1, "TempSchematicReceiveBuffer" },
        { 2, "TempDigitalUpgradeReceiveBuffer" },
        { 3, "TempPresetReceiveBuffer" },
        { 4, "TempFileReceiveBuffer" },
        { 5, "TempPanelMiniReceiveBuffer" },
        { 6, "" },
        { 1000, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ServiceConstants::receiveFileName (c.kind), c.name) << "kind " << c.kind;
}

TEST (ServiceNetworkSettings, DefaultToTheAddressesAndPortsTheDevicesUse)
{
    // Some numbers occur twice: 10002, for example, is both the service's own compact port and the
    // device's. Each field is checked by itself, so changing one of such a pair is noticed.
    const ServiceNetworkSettings settings;

    EXPECT_EQ (settings.broadcastAddress, ServiceConstants::broadcastAddress);
    EXPECT_EQ (settings.serialBridgeLocalPort, 1500);
    EXPECT_EQ (settings.serialBridgePort, 1500);
    EXPECT_EQ (settings.rackServiceLocalPort, 19153);
    EXPECT_EQ (settings.rackDevicePort, 19153);
    EXPECT_EQ (settings.rackKeepAlivePort, 19150);
    EXPECT_EQ (settings.compactServicePort, 10002);
    EXPECT_EQ (settings.compactValuePort, 10006);
    EXPECT_EQ (settings.compactExtraPort, 10003);
    EXPECT_EQ (settings.compactDevicePort, 10002);
}
