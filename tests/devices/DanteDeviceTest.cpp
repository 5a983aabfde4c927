#include "XDeviceTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include "devices/XDanteDevice.h"

#include <thread>

namespace
{
    constexpr int danteBox = 701002;
    constexpr int danteKind = 2;        // network audio points
    constexpr int interfaceKind = 9;

    const juce::String danteDocument = juce::String (DeviceTestDefinitions::rackDevices)
        + "<DEFINITION ID=\"701002\" NAME=\"Dante Box\" DESC=\"Dante Box\" MANUFACTURER=\"Acme\" CONF_MAP=\"TRUE\"/>";

    const juce::String boardsWithoutCustomMaster = juce::String (DeviceTestDefinitions::boards)
                                                       .fromFirstOccurrenceOf ("MASTER=\"TRUE\"/>", false, false);

    int countOfKind (const juce::OwnedArray<XIO>& points, int kind)
    {
        int count = 0;

        for (auto* point : points)
            if (point != nullptr && point->getPointType() == kind)
                ++count;

        return count;
    }

    struct DanteFixture : DeviceFixture
    {
        DanteFixture() : DeviceFixture (danteDocument)
        {
            physical.danteCapable = true;
            physical.danteInterfaces = 2;
            registry.add (physical);
            device = add<XDanteDevice> (danteBox, &physical);
        }

        XFakeDiscoveredDevice physical { 101 };
        XDanteDevice* device = nullptr;
    };
}

TEST (DanteDevice, ChannelCountsFromAnotherThreadRebuildTheNetworkAudioPointsOnTheMessageThread)
{
    DanteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    EXPECT_EQ (fixture.device->XgetNetworkViewGUIObjectID(), 410007);
    fixture.physical.proxyOnline = 2;
    EXPECT_EQ (fixture.device->XgetMappedDeviceStatus(), 2) << "its definition asks for a mapping";

    std::thread announcer ([&] { fixture.device->XdanteDeviceIOCountChanged (16, 8); });
    announcer.join();
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), danteKind), 0) << "not before the message thread runs it";

    dispatchPendingMessages();
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), danteKind), 16);
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), interfaceKind), 2) << "the mapped device's interfaces";
    EXPECT_EQ (countOfKind (fixture.device->getOutputPoints(), danteKind), 8);

    fixture.device->XdanteDeviceIOCountChanged (0, 0);
    dispatchPendingMessages();
    EXPECT_EQ (countOfKind (fixture.device->getInputPoints(), danteKind), 0);
    EXPECT_EQ (countOfKind (fixture.device->getOutputPoints(), danteKind), 0);
}

TEST (DanteDevice, ANotificationForADeviceThatIsGoneIsDropped)
{
    DanteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    fixture.device->XdanteDeviceIOCountChanged (4, 4);
    fixture.project.XremoveChild (fixture.device);
    EXPECT_NO_FATAL_FAILURE (dispatchPendingMessages());
}

TEST (DanteDevice, WithoutTheCustomMasterDefinitionThePointsStay)
{
    XScopedDefinitionLibraries libraries (std::map<juce::String, juce::String> {
        { "TavrinIOBoardConf_xml", boardsWithoutCustomMaster },
        { "TavrinDravikDeviceComponentConf_xml", danteDocument } });
    XDeviceHolder project;
    auto created = XBaseObject::XcreateObject (danteBox, &project, nullptr);
    auto* device = dynamic_cast<XDanteDevice*> (created.get());
    ASSERT_NE (device, nullptr);
    const auto inputsBefore = device->getInputPoints().size();
    XLogCapture log;

    EXPECT_FALSE (device->XsetCustomMasterCardConfig (0, 16, 8));
    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::XsetCustomMasterCardConfig: "
                                 "Cannot obtain custom master card definition"));
    EXPECT_EQ (device->getInputPoints().size(), inputsBefore);
}

TEST (DanteDevice, PointLabelsTakeTheChannelTextsBoundedByTheListsAndThePointCounts)
{
    DanteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    ASSERT_TRUE (fixture.device->XsetCustomMasterCardConfig (0, 4, 3));

    fixture.device->XsetInputPointLabels ({ "Vox", "   " });
    fixture.device->XsetOutputPointLabels ({ "Tx 1", "Tx 2", "Tx 3" }, { "", "Main" });

    auto& inputs = fixture.device->getInputPoints();
    auto& outputs = fixture.device->getOutputPoints();
    EXPECT_EQ (inputs[0]->getLabel(), "Vox");
    EXPECT_EQ (inputs[1]->getLabel(), "") << "a blank name";
    EXPECT_EQ (inputs[2]->getLabel(), "") << "beyond the list";
    EXPECT_EQ (outputs[0]->getLabel(), "Tx 1") << "an empty label gives the name";
    EXPECT_EQ (outputs[1]->getLabel(), "Main");
    EXPECT_EQ (outputs[2]->getLabel(), "Tx 3");
    EXPECT_FALSE (fixture.device->XisModified());
}
