/*
 * Checks how a network profile, a small XML text, replaces the default addresses, ports and
 * broadcast address. The first two tests hand the text straight to read, which fills a profile and
 * gives a reason when it refuses. The last goes through fromEnvironment, which finds the file by
 * an environment variable and falls back to the defaults, with one log message, when the file
 * can't be used.
 */
#include "app/NetworkProfile.h"

#include "XLogCapture.h"
#include "XScopedEnvironmentVariable.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

TEST (NetworkProfile, AProfileReplacesTheAddressesPortsBroadcastAndDanteServerPorts)
{
    XSettingsSandbox sandbox;
    NetworkProfile profile;
    juce::String reason;

    // The serial bridge port is 65535, the highest a port can be, so this also checks the upper
    // bound from the accepted side.
    ASSERT_TRUE (NetworkProfile::read ("<NETWORK_PROFILE BROADCAST=\"127.0.0.1\" COMPACT_SERVICE_PORT=\"40001\""
                                       " RACK_SERVICE_PORT=\"40002\" SERIAL_BRIDGE_PORT=\"65535\" CONMON_PORT=\"40003\""
                                       " CMM_PORT=\"40004\"><ADDRESS IP=\"127.0.0.1\"/><ADDRESS IP=\"10.0.0.2\"/>"
                                       "</NETWORK_PROFILE>", profile, reason)) << reason;

    EXPECT_TRUE (profile.given);
    EXPECT_EQ (profile.addresses, juce::StringArray ({ "127.0.0.1", "10.0.0.2" }));
    EXPECT_EQ (profile.services.broadcastAddress, "127.0.0.1");
    EXPECT_EQ (profile.services.compactServicePort, 40001);
    EXPECT_EQ (profile.services.rackServiceLocalPort, 40002);
    EXPECT_EQ (profile.services.serialBridgePort, 65535);
    EXPECT_EQ (profile.services.compactValuePort, 10006) << "what the profile leaves out keeps its default";
    EXPECT_EQ (profile.conmonPort, 40003);
    EXPECT_EQ (profile.cmmPort, 40004);

    // The given flag tells this profile from having none at all, as the address list is empty in
    // both cases.
    NetworkProfile empty;
    ASSERT_TRUE (NetworkProfile::read ("<NETWORK_PROFILE/>", empty, reason));
    EXPECT_TRUE (empty.given) << "a profile without addresses means: no interface";
    EXPECT_TRUE (empty.addresses.isEmpty());
}

TEST (NetworkProfile, AMalformedProfileIsRefusedWholeAndTheDefaultsStay)
{
    XSettingsSandbox sandbox;
    juce::String tooMany ("<NETWORK_PROFILE>");

    // The loop runs to maxAddresses inclusive, which makes one address more than the limit.
    for (int i = 0; i <= NetworkProfile::maxAddresses; ++i)
        tooMany << "<ADDRESS IP=\"10.0.0." << i << "\"/>";

    // Most cases sit just past a rule: port 0 and 65536 lie on either side of the valid range, 256
    // is one above the largest octet, and "-0" is refused for its sign although its value is zero.
    // The case with port 40001 pairs a good port with a bad address, to show that nothing is taken
    // from a profile refused later on.
    const juce::String cases[] = {
        "not xml",
        "<OTHER/>",
        "<NETWORK_PROFILE COMPACT_SERVICE_PORT=\"0\"/>",
        "<NETWORK_PROFILE RACK_DEVICE_PORT=\"65536\"/>",
        "<NETWORK_PROFILE RACK_DEVICE_PORT=\"12ab\"/>",
        "<NETWORK_PROFILE CMM_PORT=\"-1\"/>",
        "<NETWORK_PROFILE BROADCAST=\"255.255.255.256\"/>",
        "<NETWORK_PROFILE><ADDRESS IP=\"-0.1.2.3\"/></NETWORK_PROFILE>",
        "<NETWORK_PROFILE><ADDRESS IP=\"\"/></NETWORK_PROFILE>",
        "<NETWORK_PROFILE COMPACT_SERVICE_PORT=\"40001\"><ADDRESS IP=\"host\"/></NETWORK_PROFILE>",
        tooMany + "</NETWORK_PROFILE>",
    };

    for (const auto& text : cases)
    {
        // A fresh profile and reason for each case, so that nothing left by an earlier one can
        // hide a failure.
        NetworkProfile profile;
        juce::String reason;
        EXPECT_FALSE (NetworkProfile::read (text, profile, reason)) << text;
        EXPECT_TRUE (reason.isNotEmpty()) << text;
        EXPECT_FALSE (profile.given) << text;
        // For the case with port 40001 this is the proof that the good port wasn't kept.
        EXPECT_EQ (profile.services.compactServicePort, 10002) << text;
        EXPECT_EQ (profile.services.broadcastAddress, ServiceNetworkSettings().broadcastAddress) << text;
    }
}

TEST (NetworkProfile, TheEnvironmentNamesTheFileAndABadOneIsLogged)
{
    XSettingsSandbox sandbox;
    XTemporaryFolder folder;

    {
        // An empty variable counts as no profile. The inner block ends its scope before the next
        // value is set.
        const XScopedEnvironmentVariable unset (NetworkProfile::environmentVariable, "");
        EXPECT_FALSE (NetworkProfile::fromEnvironment().given);
    }

    const auto good = folder.writeFile ("good.xml", "<NETWORK_PROFILE><ADDRESS IP=\"127.0.0.1\"/></NETWORK_PROFILE>");

    {
        const XScopedEnvironmentVariable variable (NetworkProfile::environmentVariable, good.getFullPathName().toRawUTF8());
        const auto profile = NetworkProfile::fromEnvironment();
        EXPECT_TRUE (profile.given);
        EXPECT_EQ (profile.addresses, juce::StringArray ({ "127.0.0.1" }));
    }

    // Well-formed XML, but 18 characters of element plus maxFileBytes spaces exceed the size limit
    // by 18 bytes, so the size alone is the ground for refusal.
    const auto large = folder.writeFile ("large.xml", "<NETWORK_PROFILE/>" + juce::String::repeatedString (" ", (int) NetworkProfile::maxFileBytes));
    const auto bad = folder.writeFile ("bad.xml", "<NETWORK_PROFILE BROADCAST=\"x\"/>");

    // Four ways to fail: too large, bad content, a path that isn't absolute, and a file that
    // doesn't exist.
    for (const auto& path : { large.getFullPathName(), bad.getFullPathName(), juce::String ("relative.xml"),
                              folder.getFolder().getChildFile ("missing.xml").getFullPathName() })
    {
        // Made anew on each pass, before the call, so the count of one message belongs to this
        // path alone.
        const XLogCapture log (1);
        const XScopedEnvironmentVariable variable (NetworkProfile::environmentVariable, path.toRawUTF8());
        EXPECT_FALSE (NetworkProfile::fromEnvironment().given) << path;
        EXPECT_EQ (log.getMessages().size(), 1) << path;
        EXPECT_TRUE (log.getMessages()[0].startsWith ("NetworkProfile::fromEnvironment: Profile refused, defaults kept: ")) << path;
    }
}
