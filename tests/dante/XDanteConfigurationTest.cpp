/*
 * Sends configuration requests to XDanteBase by device name and checks what reaches the routing
 * and ConMon processors. The base looks the name up in the device list; a match becomes a call on
 * a recording fake, and a miss becomes one log line and no call. A single table of requests is run
 * twice, once with a known and once with an unknown name, so a new request needs just one row to
 * be covered both ways. Renaming and the value limits have tests of their own.
 */
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"

#include "FakeDanteProcessors.h"
#include "RecordingDanteListeners.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    /** The base with recording processors and one record "amp"; no processing
        loop runs, so handed-over requests run at once on the test's thread. */
    class Configuration : public ::testing::Test
    {
    protected:
        // The record is entered in the list directly, so no browse or start is needed before the
        // base can find "amp".
        void SetUp() override
        {
            base = XDanteBase::XgetInstance();
            base->XaddNetworkListener (&network);
            list = XDanteProcessDeviceList::XgetInstance();
            amp = list->XcreateProcessDevice ("amp");
        }

        void TearDown() override
        {
            // Removed while the base still exists. The list is deleted last, and with it any
            // record the amp pointer refers to.
            base->XremoveNetworkListener (&network);
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
        }

        FakeDanteRoutingProcessor routing;
        FakeDanteConmonProcessor conmon;
        RecordingNetworkListener network;
        XDanteBase* base = nullptr;
        XDanteProcessDeviceList* list = nullptr;
        XDanteProcessDevice* amp = nullptr;
    };

    // The request takes the base and the device name as arguments, which lets the same row run for
    // "amp" and for a name without a record.
    struct RequestCase
    {
        const char* name;
        std::function<void (XDanteBase&, const juce::String&)> request;
        const char* line;           // when the device is unknown, followed by its name
        juce::StringArray calls;    // what "amp" gets, routing then ConMon
    };

    // Most rows expect one call, but both interface rows expect a reset after the new address
    // settings. An empty receive name is replaced by the channel number, index plus one, padded to
    // two digits: index 6 gives 07, while index 99 gives 100 uncut. Connecting takes the device
    // before the channel, yet the subscription reads channel@device, so "stage" and "out1" become
    // out1@stage. Addresses arrive unchanged, 0xC0A8010A as c0a8010a, and flags show as 1 or 0.
    const RequestCase requestCases[] {
        { "transmit enable", [] (XDanteBase& b, const juce::String& d) { b.XconfigSetDeviceTransmitChannelEnable (d, 2, true); },
          "XDanteBase::XconfigSetDeviceTransmitChannelEnable: Cannot obtain dante device:", { "txEnable amp 2 1" } },
        { "transmit mute", [] (XDanteBase& b, const juce::String& d) { b.XconfigSetDeviceTransmitChannelMute (d, 1, false); },
          "XDanteBase::XconfigSetDeviceTransmitChannelMute: Cannot obtain dante device:", { "txMute amp 1 0" } },
        { "receive mute", [] (XDanteBase& b, const juce::String& d) { b.XconfigSetDeviceReceiveChannelMute (d, 0, true); },
          "XDanteBase::XconfigSetDeviceReceiveChannelMute: Cannot obtain dante device:", { "rxMute amp 0 1" } },
        { "transmit label", [] (XDanteBase& b, const juce::String& d) { b.XconfigSetDeviceTransmitChannelLabel (d, 3, "Vox", "Mic"); },
          "XDanteBase::XconfigSetDeviceTransmitChannelLabel: Cannot obtain dante device:", { "txLabel amp 3 [Vox] [Mic]" } },
        { "receive name", [] (XDanteBase& b, const juce::String& d) { b.XconfigSetDeviceReceiveChannelName (d, 4, "Stage L"); },
          "XDanteBase::XconfigSetDeviceReceiveChannelName: Cannot obtain dante device:", { "rxName amp 4 [Stage L]" } },
        { "empty receive name, index 6", [] (XDanteBase& b, const juce::String& d) { b.XconfigSetDeviceReceiveChannelName (d, 6, ""); },
          "XDanteBase::XconfigSetDeviceReceiveChannelName: Cannot obtain dante device:", { "rxName amp 6 [07]" } },
        { "empty receive name, index 99", [] (XDanteBase& b, const juce::String& d) { b.XconfigSetDeviceReceiveChannelName (d, 99, ""); },
          "XDanteBase::XconfigSetDeviceReceiveChannelName: Cannot obtain dante device:", { "rxName amp 99 [100]" } },
        { "clear", [] (XDanteBase& b, const juce::String& d) { b.XconfigClearDeviceReceiveChannel (d, 3); },
          "XDanteBase::XconfigClearDeviceReceiveChannel: Cannot obtain destination device :", { "unsubscribe amp 3" } },
        { "connect", [] (XDanteBase& b, const juce::String& d) { b.XconfigConnectDeviceReceiveChannel (d, 3, "stage", "out1"); },
          "XDanteBase::XconfigConnectDeviceReceiveChannel: Cannot obtain destination device :", { "subscribe amp 3 out1@stage" } },
        { "unicast performance", [] (XDanteBase& b, const juce::String& d) { b.XconfigDeviceUnicastPerformance (d, 2000, 16); },
          "XDanteBase::XconfigDeviceUnicastPerformance: Cannot obtain destination device :", { "performance amp 2000 16" } },
        { "static interface", [] (XDanteBase& b, const juce::String& d) { b.XconfigDeviceInterfaceStatic (d, 1, 0xC0A8010A, 0xFFFFFF00, 0xC0A80101, 0xC0A801FE); },
          "XDanteBase::XconfigDeviceInterfaceStatic: Cannot obtain destination device :", { "static amp 1 c0a8010a ffffff00 c0a80101 c0a801fe", "reset amp" } },
        { "dynamic interface", [] (XDanteBase& b, const juce::String& d) { b.XconfigDeviceInterfaceDynamic (d, 0); },
          "XDanteBase::XconfigDeviceInterfaceDynamic: Cannot obtain destination device :", { "dynamic amp 0", "reset amp" } },
        { "encoding", [] (XDanteBase& b, const juce::String& d) { b.XconfigEncodingFormat (d, 24); },
          "XDanteBase::XconfigEncodingFormat: Cannot obtain destination device :", { "encoding amp 24" } },
        { "sample rate", [] (XDanteBase& b, const juce::String& d) { b.XconfigSamplingRate (d, 96000); },
          "XDanteBase::XconfigSamplingRate: Cannot obtain destination device :", { "srate amp 96000" } },
        { "slave only", [] (XDanteBase& b, const juce::String& d) { b.XconfigClockingSlaveOnly (d, true); },
          "XDanteBase::XconfigClockingSlaveOnly: Cannot obtain destination device :", { "slaveOnly amp 1" } },
        { "preferred master", [] (XDanteBase& b, const juce::String& d) { b.XconfigClockingPerferredMaster (d, false); },
          "XDanteBase::XconfigClockingPerferredMaster: Cannot obtain destination device :", { "preferred amp 0" } },
        { "clear errors", [] (XDanteBase& b, const juce::String& d) { b.XsendDeviceIfstatClearError (d); },
          "XDanteBase::XsendDeviceIfstatClearError: Cannot obtain destination device :", { "clearErrors amp" } },
        { "statistics query", [] (XDanteBase& b, const juce::String& d) { b.XsendDeviceIfstatQuery (d); },
          "XDanteBase::XsendDeviceIfstatQuery: Cannot obtain destination device :", { "ifstats amp" } },
        { "identify", [] (XDanteBase& b, const juce::String& d) { b.XsendDeviceIdentify (d); },
          "XDanteBase::XsendDeviceIdentify: Cannot obtain destination device :", { "identify amp" } },
        { "soft reset", [] (XDanteBase& b, const juce::String& d) { b.XsendDeviceSoftReset (d); },
          "XDanteBase::XsendDeviceSoftReset: Cannot obtain destination device :", { "reset amp" } }
    };

    // Joins both records with routing first, so one comparison covers both processors and also
    // catches a call that reached the second one by mistake.
    juce::StringArray callsOf (FakeDanteRoutingProcessor& routing, FakeDanteConmonProcessor& conmon)
    {
        auto calls = routing.calls();
        calls.addArray (conmon.calls());
        return calls;
    }
}

//==============================================================================
TEST_F (Configuration, EachRequestReachesItsProcessorForTheNamedDevice)
{
    for (const auto& c : requestCases)
    {
        // Empties both records, so that a row is not judged by calls from the row before or from
        // the set-up.
        routing.clear();
        conmon.clear();
        c.request (*base, "amp");
        // The full list is compared, so a missing, extra or reordered call fails the row.
        EXPECT_EQ (c.calls, callsOf (routing, conmon)) << c.name;
    }
}

TEST_F (Configuration, ARequestForAnUnknownNameLogsItsLineAndSendsNothing)
{
    for (const auto& c : requestCases)
    {
        routing.clear();
        conmon.clear();
        // A new capture for each row keeps an earlier row's line from satisfying this one.
        XLogCapture log (1);
        c.request (*base, "dev");

        // Only the clear and connect lines also name the channel, and both rows use channel 3. The
        // search text has a colon right after "ReceiveChannel", which keeps the receive mute row
        // out. The clear row thus expects its line to end in "device :dev Or Channel Number:3".
        const auto suffix = juce::String (c.line).contains ("ReceiveChannel: Cannot obtain destination") ? " Or Channel Number:3" : "";
        EXPECT_TRUE (log.hasMessage (juce::String (c.line) + "dev" + suffix)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_TRUE (callsOf (routing, conmon).isEmpty()) << c.name;
    }
}

TEST_F (Configuration, ARenameDropsTheRecordUnderItsOldName)
{
    XLogCapture log (1);
    // The record is dropped during this call, so the fixture's amp pointer must not be used
    // afterwards.
    base->XconfigSetDeviceName ("amp", "amp-2");

    // The rename is the first routing call and goes out under the old name, which is the one the
    // device still answers to.
    EXPECT_EQ (juce::String ("rename amp amp-2"), routing.calls()[0]);
    EXPECT_TRUE (log.hasMessage ("XDanteBase::XconfigSetDeviceName: Device Renamed to :amp-2"));
    EXPECT_EQ (nullptr, list->XgetProcessDevice ("amp"));
    // No record is made for the new name here. Whoever renames a device must not expect to find it
    // under that name straight away.
    EXPECT_EQ (nullptr, list->XgetProcessDevice ("amp-2"));
    // Listeners are told that the old name went offline; nothing is announced for the new one.
    EXPECT_EQ (juce::StringArray { "online amp 0" }, network.get());

    XLogCapture unknown (1);
    // The old name is now unknown, so a second rename ends in the usual log line.
    base->XconfigSetDeviceName ("amp", "amp-3");
    EXPECT_TRUE (unknown.hasMessage ("XDanteBase::XconfigSetDeviceName: Cannot obtain dante device:amp"));
}

TEST_F (Configuration, UnicastValuesBeyondTheRoutingWidthsAreRefused)
{
    XLogCapture log (1);
    // Each refused call breaks one limit only: 0x100000000 is one more than 32 bits can hold, and
    // in the next call 0x10000 is one more than 16 bits can hold. The third call uses the largest
    // value of each width and must pass.
    base->XconfigDeviceUnicastPerformance ("amp", 0x100000000ULL, 16);
    base->XconfigDeviceUnicastPerformance ("amp", 1000, 0x10000);
    base->XconfigDeviceUnicastPerformance ("amp", 0xFFFFFFFFULL, 0xFFFF);

    // Only the third call arrives. Cut down to their widths, both oversized values would have
    // become 0, so they are refused before any conversion.
    EXPECT_EQ (juce::StringArray { "performance amp 4294967295 65535" }, routing.calls());
    EXPECT_EQ (2, log.getMessages().size());
    // Only the start of the line is fixed here, up to the device name; what follows may change
    // without breaking the test.
    EXPECT_TRUE (log.getMessages()[0].startsWith ("XDanteBase::XconfigDeviceUnicastPerformance: Value out of range for device :amp"));
}
