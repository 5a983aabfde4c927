/*
 * Checks how a project device exchanges Dante channel data with the device it is mapped to. The
 * fixture maps two project devices to fake discovered devices, and the fakes record requests as
 * short texts in the order they arrive. The tests label or connect points, call the push, mute or
 * update method and compare those texts or the resulting labels. The last test follows a cable
 * from an input back to its source. Points are addressed by kind and position, since one list
 * mixes several kinds.
 */
#include "XDeviceTestObjects.h"
#include "XLogCapture.h"

namespace
{
    using namespace DeviceTestDefinitions;

    /** The position in the list of the nth point of the kind. */
    int indexOfKind (const juce::OwnedArray<XIO>& points, int kind, int nth)
    {
        // The position is counted from 0 and goes down only on a matching kind, because && skips
        // the decrement otherwise. For kinds 2, 3, 2 and the second point of kind 2 (nth is 1),
        // index 0 lowers nth to 0, index 1 is passed over and index 2 is returned.
        for (int i = 0; i < points.size(); ++i)
            if (points[i]->getPointType() == kind && nth-- == 0)
                return i;

        // Fewer points of the kind than asked for.
        return -1;
    }

    XIO* danteInput (XConnectivityComponent& device, int n)  { return device.XgetInputPoint (indexOfKind (device.getInputPoints(), 2, n)); }
    XIO* danteOutput (XConnectivityComponent& device, int n) { return device.XgetOutputPoint (indexOfKind (device.getOutputPoints(), 2, n)); }

    /** A project device mapped to a Dante-capable device with four receive
        channels (DANTE_NUM_IN) and five transmit channels (DANTE_NUM_OUT),
        and a source device whose first Dante output feeds its first input. */
    struct DanteFixture : DeviceFixture
    {
        DanteFixture()
        {
            physical.danteCapable = true;
            // The box has three Dante points in each direction, fewer than the four and five
            // channels here, so a push also meets channels that have no point.
            physical.danteInputs = 4;
            physical.danteOutputs = 5;
            physical.receiveNames = XFakeDiscoveredDevice::makeTable ({ "In 1", "In 2", "In 3", "In 4" });
            physical.transmitNames = XFakeDiscoveredDevice::makeTable ({ "Out 1", "Out 2", "Out 3", "Out 4", "Out 5" });
            physical.transmitLabels = XFakeDiscoveredDevice::makeTable ({});
            registry.add (physical);

            stageBox.danteCapable = true;
            stageBox.danteName = "Stage Box";
            registry.add (stageBox);

            // No cable is laid here; a test that needs one connects the two devices itself.
            device = add<XGenericDevice> (dantePanelBox, &physical);
            source = add<XGenericDevice> (dantePanelBox, &stageBox);
        }

        XFakeDiscoveredDevice physical { 101 };
        XFakeDiscoveredDevice stageBox { 202 };
        XGenericDevice* device = nullptr;
        XGenericDevice* source = nullptr;
    };
}

//==============================================================================
TEST (DeviceDanteChannels, ThePushSendsTransmitLabelsUpToTheTransmitCountAndReceiveNamesUpToTheReceiveCount)
{
    DanteFixture fixture;
    auto& device = *fixture.device;

    // The label equals the name the device already has for channel 0, so no request is expected
    // for it. The changed label of channel 1 and the empty one of channel 2 are both sent.
    danteOutput (device, 0)->xsetLabel ("Out 1");
    danteOutput (device, 1)->xsetLabel ("Main L");
    danteOutput (device, 2)->xsetLabel ("");

    danteOutput (*fixture.source, 0)->xsetLabel ("Mic 1");
    // The connect request names the source as channel label and Dante name, here "Mic 1@Stage
    // Box".
    ASSERT_NE (DeviceFixture::connect (*fixture.source, indexOfKind (fixture.source->getOutputPoints(), 2, 0), device,
                                       indexOfKind (device.getInputPoints(), 2, 0)), nullptr);
    danteInput (device, 0)->xsetLabel ("In 1");
    danteInput (device, 1)->xsetLabel ("Vox");
    danteInput (device, 2)->xsetLabel ("In 3");

    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;
    EXPECT_TRUE (device.XpushProjectToPhysicalDevice (pushed, true, false, message));

    // Transmit channels come first, then each receive channel in turn. Labels 3 and 4 have no
    // point and are sent empty. Receive channel 0 has a cable and an unchanged name, so it only
    // connects; channel 1 sends "Vox" and, without a cable, is cleared; channels 2 and 3 are only
    // cleared.
    const juce::StringArray expected {
        "label 1 Main L", "label 2 ", "label 3 ", "label 4 ",
        "connect 0 Mic 1@Stage Box", "name 1 Vox", "clear 1", "clear 2", "clear 3" };
    EXPECT_EQ (fixture.physical.requests.joinIntoString (" | "), expected.joinIntoString (" | "));
    EXPECT_TRUE (pushed.isEmpty());
    EXPECT_TRUE (message.isEmpty());
}

TEST (DeviceDanteChannels, PointsBeyondTheDevicesChannelsAreNotPushed)
{
    DanteFixture fixture;
    // The counts are now below the three points, so the device's channels set the limit: two
    // labels, one name and one clear.
    fixture.physical.danteInputs = 1;
    fixture.physical.danteOutputs = 2;

    for (int i = 0; i < 3; ++i)
    {
        danteOutput (*fixture.device, i)->xsetLabel ("T" + juce::String (i));
        danteInput (*fixture.device, i)->xsetLabel ("R" + juce::String (i));
    }

    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;
    fixture.device->XpushProjectToPhysicalDevice (pushed, false, false, message);
    EXPECT_EQ (fixture.physical.requests.joinIntoString (" | "), "label 0 T0 | label 1 T1 | name 0 R0 | clear 0");
}

TEST (DeviceDanteChannels, TheSkipFlagAndAnUnattachedOrNonDanteDeviceSendNothing)
{
    DanteFixture fixture;
    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;

    // Having nothing to send counts as success, so each of the three situations answers true.
    EXPECT_TRUE (fixture.device->XpushProjectToPhysicalDevice (pushed, true, true, message));
    EXPECT_TRUE (fixture.physical.requests.isEmpty()) << "skip-Dante set";

    fixture.physical.danteCapable = false;
    EXPECT_TRUE (fixture.device->XpushProjectToPhysicalDevice (pushed, true, false, message));
    // The mute takes the same route and must stop at the same check for a Dante-capable device.
    EXPECT_TRUE (fixture.device->XmuteDanteTransmitChannels (0, 0));
    EXPECT_TRUE (fixture.physical.requests.isEmpty()) << "not Dante-capable";

    fixture.device->XunmapPhysicalDevice();
    EXPECT_TRUE (fixture.device->XpushProjectToPhysicalDevice (pushed, true, false, message));
}

TEST (DeviceDanteChannels, MutesGoToEveryDanteOutputInOrder)
{
    DanteFixture fixture;
    EXPECT_TRUE (fixture.device->XmuteDanteTransmitChannels (0, 0));
    EXPECT_TRUE (fixture.device->XunmuteDanteTransmitChannels (0, 0));
    // Mutes go by the project's three Dante outputs and not by the five transmit channels the
    // device reports.
    EXPECT_EQ (fixture.physical.requests.joinIntoString (" | "),
               "mute 0 on | mute 1 on | mute 2 on | mute 0 off | mute 1 off | mute 2 off");
}

TEST (DeviceDanteChannels, TheNameUpdateTakesTheDevicesNamesAtIndicesBelowItsCounts)
{
    DanteFixture fixture;
    fixture.physical.danteInputs = 2;
    fixture.physical.danteOutputs = 3;
    // Only index 1 has a label of its own; the empty entries make the outputs fall back to the
    // transmit names "Out 1" and "Out 3".
    fixture.physical.transmitLabels = XFakeDiscoveredDevice::makeTable ({ "", "Label 2", "" });

    for (int i = 0; i < 3; ++i)
        danteInput (*fixture.device, i)->xsetLabel ("old");

    // Starting at -1 shows that the call fills in both counts; they are the device's counts and
    // not those of the points.
    int receiveCount = -1, transmitCount = -1;
    fixture.device->XupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
    EXPECT_EQ (receiveCount, 2);
    EXPECT_EQ (transmitCount, 3);

    EXPECT_EQ (danteInput (*fixture.device, 0)->getLabel(), "In 1");
    EXPECT_EQ (danteInput (*fixture.device, 1)->getLabel(), "In 2");
    EXPECT_EQ (danteInput (*fixture.device, 2)->getLabel(), "old") << "index 2 is past a count of 2";
    EXPECT_EQ (danteOutput (*fixture.device, 0)->getLabel(), "Out 1");
    EXPECT_EQ (danteOutput (*fixture.device, 1)->getLabel(), "Label 2");
    EXPECT_EQ (danteOutput (*fixture.device, 2)->getLabel(), "Out 3");
}

TEST (DeviceDanteChannels, ANameUpdateOfANonDanteDeviceIsIgnoredWithAWarning)
{
    DanteFixture fixture;
    fixture.physical.danteCapable = false;
    danteInput (*fixture.device, 0)->xsetLabel ("kept");

    XLogCapture log;
    int receiveCount = -1, transmitCount = -1;
    fixture.device->XupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
    EXPECT_TRUE (log.hasMessage ("XDravikBaseDevice::XupdateDanteIONamesFromPhysicalDevice: NON Dante device "
                                 "called. Ignored"));
    // The count keeps its starting value, so a caller must not rely on it being set when the
    // device is not Dante-capable.
    EXPECT_EQ (receiveCount, -1);
    EXPECT_EQ (danteInput (*fixture.device, 0)->getLabel(), "kept");
}

//==============================================================================
TEST (DeviceDanteChannels, AnInputReportsTheDeviceAndChannelItsCableComesFrom)
{
    DanteFixture fixture;
    auto& device = *fixture.device;
    auto& source = *fixture.source;

    auto* input = dynamic_cast<XSystemIO*> (danteInput (device, 1));
    ASSERT_NE (input, nullptr);
    // Filled beforehand, so the empty result proves that the call clears both texts when there is
    // no cable.
    juce::String deviceName ("x"), channelName ("y");
    input->XgetNetworkAudioLabel (deviceName, channelName);
    EXPECT_TRUE (deviceName.isEmpty() && channelName.isEmpty()) << "no cable";

    // Output 2 feeds input 1; the different positions would expose a mix-up of source and target
    // channel.
    ASSERT_NE (DeviceFixture::connect (source, indexOfKind (source.getOutputPoints(), 2, 2), device,
                                       indexOfKind (device.getInputPoints(), 2, 1)), nullptr);
    input->XgetNetworkAudioLabel (deviceName, channelName);
    EXPECT_EQ (deviceName, "Stage Box");
    EXPECT_EQ (channelName, danteOutput (source, 2)->getBaseLabel()) << "an empty label gives the base label";

    // The cable stays in place. Only the mapping goes, and with it the Dante name, which belongs
    // to the discovered device and not to the project device.
    fixture.source->XunmapPhysicalDevice();
    input->XgetNetworkAudioLabel (deviceName, channelName);
    EXPECT_TRUE (deviceName.isEmpty()) << "an unmapped source has no Dante name";

    auto* logicInput = dynamic_cast<XSystemIO*> (device.XgetInputPoint (indexOfKind (device.getInputPoints(), 3, 0)));
    ASSERT_NE (logicInput, nullptr);
    ASSERT_NE (DeviceFixture::connect (source, indexOfKind (source.getOutputPoints(), 3, 0), device,
                                       indexOfKind (device.getInputPoints(), 3, 0)), nullptr);
    // The logic source is reported by the ID of the mapped device, so the source has to be mapped
    // again before the key can be 202.
    ASSERT_TRUE (source.XmapPhysicalDevice (202));

    // Both start at 1, so the channel 0 below is a written result; it is the source's first logic
    // output, counted from 0.
    juce::uint64 key = 1;
    int channel = 1;
    logicInput->XgetNetworkLogicSource (key, channel);
    EXPECT_EQ (key, 202u);
    EXPECT_EQ (channel, 0);

    logicInput->XgetNetworkControlSource (key, channel);
    EXPECT_EQ (key, 0u) << "a network logic cable is no control source";
    EXPECT_EQ (channel, 0);

    // This input still has its cable, but an audio cable is no logic source and so gives key 0.
    input->XgetNetworkLogicSource (key, channel);
    EXPECT_EQ (key, 0u);
}
