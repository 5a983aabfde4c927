/*
 * Pins down how a project device attaches to a discovered device and lets go of it again. Mapping
 * finds the fake by key in the registry, enters the device in the fake's listener lists and raises
 * its follower count; unmapping, mapping elsewhere or destroying the project device reverses this.
 * A deletion notice also ends the mapping, possibly from another thread, but leaves the follower
 * count alone. The remaining tests cover the default answers of a device that overrides nothing
 * and the key built from a control IP address.
 */
#include "XFakeDiscoveredDevice.h"

#include "containers/XBaseDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
    /** A device class that overrides nothing. */
    class PlainDevice final : public XBaseDevice
    {
    public:
        using XBaseDevice::XBaseDevice;
    };

    /** Two devices the registry knows, one of them Dante-capable. */
    struct MappingFixture
    {
        MappingFixture()
        {
            first.modelName = "First Model";
            first.imageName = "first_png";
            first.proxyOnline = 1;
            // The pair holds the two arguments of XgetIOCount, so asking for (4, 0) finds 8.
            first.ioCounts[{ 4, 0 }] = 8;
            second.danteCapable = true;
            registry.add (first);
            registry.add (second);
        }

        // Declared ahead of the fakes, so it outlives them. Tests declare their device after the
        // fixture, so the device unmaps while both still exist.
        XFakeDiscoveredDeviceRegistry registry;
        XFakeDiscoveredDevice first { 101 };
        XFakeDiscoveredDevice second { 202 };
    };

    // True if the device is still in at least one of the three lists, so a false result proves
    // that nothing was left behind.
    bool listensTo (const XFakeDiscoveredDevice& device, const XBaseDevice& listener)
    {
        // The lists hold pointers to the listener base classes. With several bases such a pointer
        // can differ from the address of the whole object, so each list is searched with its own
        // base pointer.
        auto* status = static_cast<const XPhysicalDeviceStatusListener*> (&listener);
        auto* dante = static_cast<const XPhysicalDanteDeviceStatusListener*> (&listener);
        const auto has = [] (const auto& list, const auto* item)
        {
            return std::find (list.begin(), list.end(), item) != list.end();
        };

        return has (device.statusListeners, status) || has (device.danteListeners, dante)
            || has (device.detailListeners, dante);
    }
}

//==============================================================================
TEST (BaseDevice, ADeviceThatOverridesNothingGivesTheDefaultAnswers)
{
    PlainDevice device;

    EXPECT_EQ (device.XgetManufacturerName(), "Unknown");
    EXPECT_EQ (device.XgetDeviceImageName(), "device_default_png");
    EXPECT_EQ (device.XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_TRUE (device.XisFixedArchitecture());
    EXPECT_FALSE (device.XhasFixedModules());
    EXPECT_FALSE (device.XhasConfigMap());
    EXPECT_FALSE (device.XhasControlMap());
    EXPECT_FALSE (device.XisDSPDevice());
    EXPECT_EQ (device.XgetMappedDeviceStatus(), 0);
    EXPECT_EQ (device.XgetModelName(), "");
    EXPECT_EQ (device.XgetIOCount (4, 0), 0);
    EXPECT_EQ (device.XgetGenericProtocol(), nullptr);

    // These start values differ from what a cleared variable would hold, so the checks below show
    // that the default XcompileDevice succeeds without writing to its output arguments.
    bool mapped = true;
    juce::String name ("untouched"), message;
    juce::uint8 online = 7;
    int syncState = 9, errorCode = 5, severity = 0;
    EXPECT_TRUE (device.XcompileDevice ({}, mapped, name, online, syncState, message, errorCode));
    EXPECT_TRUE (mapped);
    EXPECT_EQ (name, "untouched");
    EXPECT_EQ (online, 7);
    EXPECT_EQ (syncState, 9);
    EXPECT_EQ (errorCode, 5);

    EXPECT_TRUE (device.XvalidateDevice (severity, message));
    juce::Array<DiscoveredDevice*> pushed;
    EXPECT_TRUE (device.XpushProjectToPhysicalDevice (pushed, true, false, message));
    // The default push reports success and adds no device to the list of those it pushed to.
    EXPECT_TRUE (pushed.isEmpty());
    EXPECT_TRUE (device.XmuteDanteTransmitChannels (0, 0));
    EXPECT_TRUE (device.XunmuteDanteTransmitChannels (0, 0));
    EXPECT_TRUE (device.XupdateFromPhysicalDevice (0, 0));
    EXPECT_TRUE (message.isEmpty());
}

TEST (BaseDevice, AnAttachedDeviceAnswersForModelPictureIOCountsAndOnlineState)
{
    MappingFixture fixture;
    PlainDevice device;
    ASSERT_TRUE (device.XmapPhysicalDevice (101));

    EXPECT_EQ (device.XgetModelName(), "First Model");
    EXPECT_EQ (device.XgetDeviceImageName(), "first_png");
    EXPECT_EQ (device.XgetIOCount (4, 0), 8);
    EXPECT_EQ (device.XgetMappedDeviceStatus(), 1);

    // Taking the proxy away while mapped drops the status from 1 to 0, so the status is read on
    // each call rather than stored at mapping time.
    fixture.first.proxy = false;
    EXPECT_EQ (device.XgetMappedDeviceStatus(), 0) << "a device without proxy reports nothing";
}

TEST (BaseDevice, MappingAnUnknownKeyFailsAndLeavesThePreviousMappingRemoved)
{
    MappingFixture fixture;
    PlainDevice device;
    ASSERT_TRUE (device.XmapPhysicalDevice (101));

    // The old mapping is removed before the new key is looked up. A failed call therefore leaves
    // the device unmapped, and callers can't count on still having the previous one.
    EXPECT_FALSE (device.XmapPhysicalDevice (999));
    EXPECT_EQ (device.getMappedPhysicalDevice(), nullptr);
    EXPECT_EQ (device.getMappedDeviceKey(), 0u);
    EXPECT_FALSE (listensTo (fixture.first, device));
}

TEST (BaseDevice, WithoutARegistryNoKeyMaps)
{
    PlainDevice device;
    // No registry object exists in this test, and the device must cope with that: mapping returns
    // false and the key stays 0.
    EXPECT_FALSE (device.XmapPhysicalDevice (101));
    EXPECT_EQ (device.getMappedDeviceKey(), 0u);
}

TEST (BaseDevice, MappingTwiceLeavesTheDeviceRegisteredWithTheSecondOnly)
{
    MappingFixture fixture;
    PlainDevice device;

    ASSERT_TRUE (device.XmapPhysicalDevice (202));
    EXPECT_EQ (fixture.second.statusListeners.size(), 1u);
    // Key 202 is the Dante-capable fake, which gets one entry in each of its three lists.
    EXPECT_EQ (fixture.second.danteListeners.size(), 1u) << "a Dante-capable device is listened to in both lists";
    EXPECT_EQ (fixture.second.detailListeners.size(), 1u);

    ASSERT_TRUE (device.XmapPhysicalDevice (101));
    EXPECT_FALSE (listensTo (fixture.second, device));
    EXPECT_EQ (fixture.first.statusListeners.size(), 1u);
    // Key 101 is not Dante-capable, so mapping to it adds a status listener and leaves the Dante
    // list empty.
    EXPECT_TRUE (fixture.first.danteListeners.empty());
    EXPECT_EQ (device.getMappedDeviceKey(), 101u);
    EXPECT_EQ (device.getMappedPhysicalDevice(), &fixture.first);
}

TEST (BaseDevice, TheDanteListsAreLeftAsTheyWereFoundWhenCapabilityChangesWhileMapped)
{
    MappingFixture fixture;
    PlainDevice device;
    ASSERT_TRUE (device.XmapPhysicalDevice (202));

    // If unmapping asked for the capability again, it would now skip the Dante lists and leave a
    // pointer to this device in them. What was registered at mapping time has to decide what is
    // removed.
    fixture.second.danteCapable = false;
    EXPECT_TRUE (device.XunmapPhysicalDevice());
    EXPECT_FALSE (listensTo (fixture.second, device)) << "registered as Dante-capable, so removed from both lists";
}

TEST (BaseDevice, TheDeletionNoticeFromAnotherThreadUnmapsAtOnce)
{
    MappingFixture fixture;
    PlainDevice device;
    ASSERT_TRUE (device.XmapPhysicalDevice (202));

    // The notice is sent by hand and the fake stays alive, so its lists can still be inspected
    // afterwards.
    std::thread notifier ([&] { device.XphysicalDeviceDeleted (&fixture.second); });
    // Once joined, the checks follow directly with no message loop in between, so unmapping can't
    // be posted for later.
    notifier.join();

    EXPECT_EQ (device.getMappedDeviceKey(), 0u);
    EXPECT_EQ (device.getMappedPhysicalDevice(), nullptr);
    EXPECT_FALSE (listensTo (fixture.second, device));
}

TEST (BaseDevice, DeletingTheMappedDeviceOnAnotherThreadLeavesNoPointerBehind)
{
    XFakeDiscoveredDeviceRegistry registry;
    // Owned by pointer, because this fake has to be destroyed in the middle of the test while the
    // project device lives on.
    auto physical = std::make_unique<XFakeDiscoveredDevice> (303);
    physical->danteCapable = true;
    registry.add (*physical);

    {
        PlainDevice device;
        ASSERT_TRUE (device.XmapPhysicalDevice (303));

        // The registry holds a reference to the fake, so its entry goes before the fake does.
        registry.remove (303);
        // The fake's destructor runs on this thread. Its end must reach the project device before
        // join returns, or the pointer read below would dangle.
        std::thread deleter ([&] { physical.reset(); });
        deleter.join();

        EXPECT_EQ (device.getMappedDeviceKey(), 0u);
        EXPECT_EQ (device.getMappedPhysicalDevice(), nullptr);
        // With the mapping gone the picture name falls back to the default instead of asking the
        // deleted device.
        EXPECT_EQ (device.XgetDeviceImageName(), "device_default_png");
    }   // the device's own unmap must not reach the deleted device (the sanitizer would tell)
}

TEST (BaseDevice, TheDeletionNoticeOfAnotherDeviceChangesNothing)
{
    MappingFixture fixture;
    PlainDevice device;
    ASSERT_TRUE (device.XmapPhysicalDevice (101));

    // The notice carries the device that is going away. It is compared with the mapped one, so a
    // notice about 202 leaves the mapping to 101 in place.
    device.XphysicalDeviceDeleted (&fixture.second);
    EXPECT_EQ (device.getMappedPhysicalDevice(), &fixture.first);
    EXPECT_EQ (device.getMappedDeviceKey(), 101u);
}

TEST (BaseDevice, ADeviceMadeForADiscoveredDeviceIsMappedToItAndUnmapsWhenDestroyed)
{
    XFakeDiscoveredDevice physical (404);
    physical.danteCapable = true;

    {
        // This constructor takes the device directly, so no registry is needed. The inner scope
        // ends the project device first, which lets the fake's lists be checked for leftovers.
        PlainDevice device (&physical);
        EXPECT_EQ (device.getMappedDeviceKey(), 404u);
        EXPECT_EQ (device.getMappedPhysicalDevice(), &physical);
        EXPECT_TRUE (listensTo (physical, device));
    }

    EXPECT_TRUE (physical.statusListeners.empty());
    EXPECT_TRUE (physical.danteListeners.empty());
    EXPECT_TRUE (physical.detailListeners.empty());

    XFakeDiscoveredDevice withoutProxy (505);
    withoutProxy.proxy = false;
    PlainDevice device (&withoutProxy);
    EXPECT_EQ (device.getMappedDeviceKey(), 0u) << "the key comes from the proxy's identity";
    // The pointer is set even though the key is 0, so a key of 0 alone does not prove that a
    // device is unmapped.
    EXPECT_EQ (device.getMappedPhysicalDevice(), &withoutProxy);
}

TEST (BaseDevice, TheControlIPKeyCarriesTheMarkAndTheAddressValue)
{
    struct Case
    {
        const char* name;
        const char* text;
        juce::uint64 key;
    };

    const Case cases[] =
    {
        { "dotted address", "192.168.1.20", 0x0F000000C0A80114ull },
        { "another address", "10.0.0.255", 0x0F0000000A0000FFull },
        { "not an address", "abc", 0x0F00000000000000ull },
        { "too many numbers", "1.2.3.4.5", 0x0F00000000000000ull },
        { "empty", "", 0x0F00000000000000ull },
    };

    for (const auto& c : cases)
    {
        PlainDevice device;
        // Text that is no address is accepted too. It is kept as given, and its key holds the mark
        // with address value 0.
        EXPECT_TRUE (device.XsetMappedIPAddress (c.text)) << c.name;
        EXPECT_EQ (device.getControlIPKey(), c.key) << c.name;
        EXPECT_EQ (device.getMappedControlIP(), c.text) << c.name;

        EXPECT_TRUE (device.XclearMappedIPAddress()) << c.name;
        // Clearing removes the mark as well, so key 0 means no address was set, while
        // 0x0F00000000000000 means one was set but gave no value.
        EXPECT_EQ (device.getControlIPKey(), 0u) << c.name;
        EXPECT_TRUE (device.getMappedControlIP().isEmpty()) << c.name;
    }
}

TEST (BaseDevice, AMappedDeviceIsFollowedUntilItIsUnmappedOrGoesAway)
{
    MappingFixture fixture;

    {
        PlainDevice device;
        ASSERT_TRUE (device.XmapPhysicalDevice (101));
        // Followers are counted on the fake: one up when mapped, one down when let go. A missed
        // decrease would leave a device followed by nobody.
        EXPECT_EQ (fixture.first.followers, 1);

        ASSERT_TRUE (device.XmapPhysicalDevice (202));
        EXPECT_EQ (fixture.first.followers, 0) << "mapped to another device";
        EXPECT_EQ (fixture.second.followers, 1);

        EXPECT_TRUE (device.XunmapPhysicalDevice());
        EXPECT_EQ (fixture.second.followers, 0);

        // Left mapped on purpose, so that the end of the scope has a follower to release.
        ASSERT_TRUE (device.XmapPhysicalDevice (101));
    }

    EXPECT_EQ (fixture.first.followers, 0) << "the project device destroyed";

    // A device going away is not asked to let go: its deletion notice only drops it.
    PlainDevice device;
    ASSERT_TRUE (device.XmapPhysicalDevice (202));
    device.XphysicalDeviceDeleted (&fixture.second);
    // The count stays at 1, unlike after XunmapPhysicalDevice, because a device being destroyed
    // must not be called back.
    EXPECT_EQ (fixture.second.followers, 1);
}
