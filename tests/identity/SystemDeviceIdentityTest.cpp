/*
 * Runs the start-up load of the system identity with a compact record, then checks the default
 * values and a save followed by a second load. Both loads go through the one shared settings
 * object, so a test has to copy whatever it wants to compare before it loads again.
 */
#include "identity/XHalvoranDeviceID.h"
#include "identity/XSystemDeviceIdentity.h"
#include "foundation/XSystemSettings.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    class SystemDeviceIdentity : public ::testing::Test
    {
    protected:
        // Loads a fresh compact identity the way the start-up does and returns its record.
        XDeviceID& load (const juce::String& ip)
        {
            auto identity = std::make_unique<XSystemDeviceIdentity> (std::make_unique<XHalvoranDeviceID>());
            // Taken before the move below; moving the pointer leaves the record where it is, so
            // the reference still holds afterwards.
            auto& record = identity->XgetDeviceID();
            settings.XloadSystemDeviceXML (std::move (identity), "00-00-00-00-00-65", ip, { ip });
            return record;
        }

        XSettingsSandbox sandbox;
        XSystemSettings& settings = XSystemSettings::XgetSystemSettings();
    };
}

TEST_F (SystemDeviceIdentity, FirstStartGivesTheDefaultDeviceAtTheChosenAddress)
{
    const auto& record = load ("192.168.0.30");

    EXPECT_EQ (record.XgetName(), "Harborline Dorozoro");
    EXPECT_EQ (record.XgetModelName(), "Harborline");
    EXPECT_EQ (record.XgetIPAddressText(), "192.168.0.30");   // as typed, not reversed
    // The last byte of the MAC that load() passes is hexadecimal 65, which is 101.
    EXPECT_EQ (record.XgetID(), 101u);
    EXPECT_EQ (record.XgetVersion(), "4_0_0");
}

TEST_F (SystemDeviceIdentity, SavedDeviceComesBackEqualOnTheNextStart)
{
    auto& first = load ("10.20.30.40");
    first.XsetName ("Renamed Console");
    ASSERT_TRUE (settings.XsaveSystemDeviceXML());

    // A separate copy, because the second load replaces the identity that first refers to.
    XHalvoranDeviceID saved;
    saved.XcopyFrom (first, false);

    const auto& second = load ("10.20.30.40");
    EXPECT_NE (&first, &second) << "the new identity replaces the old";
    EXPECT_EQ (second.XgetName(), "Renamed Console");
    EXPECT_TRUE (second.XisEqual (saved));
}
