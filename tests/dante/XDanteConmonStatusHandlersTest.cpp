/*
 * Feeds hand-built big-endian status bodies to handleStatusBody and checks what they leave in the
 * device record, in the listener's text lines and in the log. Small builder functions lay out one
 * body per status type, and the fixture passes them to the processor with the device "amp". Work
 * that a handler puts off lands in the browse processor's queue and runs only when a test calls
 * runDeferred, which moves a hand-driven clock. The browse processor and the device list are
 * singletons, so the fixture deletes them after each test.
 */
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteConmonProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/ConmonBodyView.h"

#include "FakeDanteProcessors.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // The variable exists only so that its initialiser registers the environment before the tests
    // are run. GoogleTest owns the object from then on, so it must not be deleted here.
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    using Bytes = std::vector<juce::uint8>;

    // Grows the body when the field would end beyond it, so a builder may write past the size it
    // started with; the new bytes are zero. Both writers store big-endian.
    void put16 (Bytes& b, size_t at, juce::uint16 v) { if (b.size() < at + 2) b.resize (at + 2); dante_api::writeBigEndian16 (b.data() + at, v); }
    void put32 (Bytes& b, size_t at, juce::uint32 v) { if (b.size() < at + 4) b.resize (at + 4); dante_api::writeBigEndian32 (b.data() + at, v); }

    Bytes header (juce::uint16 version, juce::uint16 type, size_t size)
    {
        Bytes b (size, 0);
        put16 (b, 0, version);
        put16 (b, 2, type);
        return b;
    }

    struct Interface
    {
        juce::uint32 speed;
        juce::uint16 flags;
        juce::uint8 lastMacByte;
        juce::uint32 address, mask, dns, gateway;
    };

    // Lays out 12 bytes of header and then 28 bytes per interface, with the record count at offset
    // 8. A negative claimedCount writes the true count; another value lets the count disagree with
    // the records that follow, as the truncation test needs.
    Bytes interfaceStatus (const std::vector<Interface>& interfaces, int claimedCount = -1)
    {
        auto b = header (0x0100, 0x0011, 12 + 28 * interfaces.size());
        put16 (b, 8, (juce::uint16) (claimedCount < 0 ? (int) interfaces.size() : claimedCount));

        for (size_t i = 0; i < interfaces.size(); ++i)
        {
            const auto at = 12 + 28 * i;
            const auto& f = interfaces[i];
            put32 (b, at, f.speed);
            put16 (b, at + 4, f.flags);
            const juce::uint8 mac[6] { 0x00, 0x1D, 0xC1, 0x10, 0x20, f.lastMacByte };
            std::memcpy (b.data() + at + 6, mac, 6);
            put32 (b, at + 12, f.address);
            put32 (b, at + 16, f.mask);
            put32 (b, at + 20, f.dns);
            put32 (b, at + 24, f.gateway);
        }

        return b;
    }

    // One record that starts at offset 12: the two rates, then 3 and 4 as the error counts and 1
    // as the flags at offset 30. The rates go in as bytes per second.
    Bytes ifstatsStatus (juce::uint32 txRate, juce::uint32 rxRate)
    {
        auto b = header (0x0200, 0x0040, 12 + 24);
        put16 (b, 8, 1);
        put32 (b, 12, txRate);
        put32 (b, 16, rxRate);
        put32 (b, 20, 3);
        put32 (b, 24, 4);
        put16 (b, 30, 1);
        return b;
    }

    Bytes versionsStatus()
    {
        auto b = header (0x0701, 0x0060, 48);
        put32 (b, 8, 0x01020003);
        put32 (b, 12, 0x02000001);
        put32 (b, 28, 0x55);
        put32 (b, 40, 4);
        put32 (b, 44, 5);
        return b;
    }

    // The 16 stored at offset 8 equals the offset where the loop starts to write the rates, so the
    // two must change together.
    Bytes srateStatus (const std::vector<juce::uint32>& rates, juce::uint32 current = 48000)
    {
        auto b = header (0x0100, 0x0080, 16 + 4 * rates.size());
        put16 (b, 8, 16);
        put16 (b, 10, (juce::uint16) rates.size());
        put32 (b, 12, current);

        for (size_t i = 0; i < rates.size(); ++i)
            put32 (b, 16 + 4 * i, rates[i]);

        return b;
    }

    // Each text has 128 bytes, from 52 to 180 and from 180 to 308. The copy has no bound, so a
    // text must stay below 128 characters to leave room for its terminator. The last word,
    // 0x0203000A, reads as 2.3.10.
    Bytes manfStatus (const char* manufacturer, const char* product)
    {
        auto b = header (0x0704, 0x00C0, 312);
        put32 (b, 8, 0x11223344);
        put32 (b, 20, 0x55);
        std::strcpy (reinterpret_cast<char*> (b.data() + 52), manufacturer);
        std::strcpy (reinterpret_cast<char*> (b.data() + 180), product);
        put32 (b, 308, 0x0203000A);
        return b;
    }

    /** A processor, a device "amp" and a recording listener; the deferred queue seen through fakes. */
    class StatusFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            list = XDanteProcessDeviceList::XgetInstance();
            amp = list->XcreateProcessDevice ("amp");
            processor.XaddListener (&listener);
            browse = XDanteBrowseProcessor::XgetInstance();
            browse->setClock ([this] { return clockMs; });
        }

        // The browse processor's clock captures this fixture, so that processor has to go before
        // the fixture does. Deleting the device list as well gives the next test an "amp" with a
        // temporary ID again.
        void TearDown() override
        {
            processor.XremoveListener (&listener);
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
        }

        void feed (const Bytes& body) { processor.handleStatusBody (amp, body.data(), body.size()); }

        /** Runs every deferred item that is due after the clock moved on. */
        void runDeferred (juce::int64 advanceMs = 200)
        {
            clockMs += advanceMs;

            // Stops at the first call that finds nothing due. The limit of ten keeps a request
            // that queues itself again from hanging the test.
            for (int i = 0; i < 10 && browse->xprocessNextDeferredRequest(); ++i) {}
        }

        struct Listener final : public XDanteProcessorListener
        {
            void XdanteConmonManufacturerInfoChangedHandler (XDanteProcessDevice* d, const juce::String& v, juce::uint64, const juce::String& m,
                                                             juce::uint64, const juce::String& p) override { lines.add ("manufacturer " + d->name + " [" + v + "] [" + m + "] " + p); }
            void XdanteConmonInterfaceAddressChangedHandler (XDanteProcessDevice* d, int i) override { lines.add ("address " + d->name + " " + juce::String (i)); }
            void XdanteConmonInterfaceLinkChangedHandler (XDanteProcessDevice* d, int i, bool up, juce::uint32 speed) override
            {
                lines.add ("link " + d->name + " " + juce::String (i) + " " + juce::String ((int) up) + " " + juce::String (speed));
            }
            void XdanteConmonInterfaceConfigChangedHandler (XDanteProcessDevice* d, int i) override { lines.add ("config " + d->name + " " + juce::String (i)); }
            void XdanteConmonVersionsChangedHandler (XDanteProcessDevice* d) override { lines.add ("versions " + d->name); }
            void XdanteConmonSampleRateChangedHandler (XDanteProcessDevice* d) override { lines.add ("srate " + d->name); }
            void XdanteConmonInterfaceStatisticsChangedHandler (XDanteProcessDevice* d, int i) override { lines.add ("ifstats " + d->name + " " + juce::String (i)); }
            void XdanteDeviceTxChannelChangedHandler (XDanteProcessDevice* d) override { lines.add ("txChannel " + d->name); }

            juce::StringArray lines;
        };

        XDanteConmonProcessor processor;
        Listener listener;
        XDanteProcessDeviceList* list = nullptr;
        XDanteProcessDevice* amp = nullptr;
        XDanteBrowseProcessor* browse = nullptr;
        juce::int64 clockMs = 10000;
    };

    // The first interface has flags 0x0001 and is expected up with DHCP, the second has 0x0002 and
    // is expected down without it. Addresses are packed with the first octet on top, so 0xC0A80102
    // is 192.168.1.2.
    const std::vector<Interface> twoInterfaces {
        { 1000, 0x0001, 0x01, 0xC0A80102, 0xFFFFFF00, 0xC0A80101, 0xC0A801FE },
        { 100, 0x0002, 0x02, 0xC0A80202, 0xFFFFFF00, 0, 0xC0A802FE }
    };
}

//==============================================================================
TEST_F (StatusFixture, InterfaceStatusTakesTheFirstMacAsIdentityAndOpensTheRoutingDeviceOnce)
{
    FakeDanteRoutingProcessor routing;
    ASSERT_GE (amp->deviceId, XDanteProcessDeviceList::firstTemporaryID);

    feed (interfaceStatus (twoInterfaces));

    // The six MAC bytes 00 1D C1 10 20 01 read as one number; the second interface's MAC, which
    // ends in 02, plays no part.
    EXPECT_EQ (amp->deviceId, 0x001DC1102001ULL);
    EXPECT_EQ (list->getProcessDeviceByID (0x001DC1102001ULL), amp);
    EXPECT_EQ (amp->interfaceCount, 2);
    EXPECT_EQ (amp->ipAddress[1], (XDanteIPv4 { 192, 168, 2, 2 }));
    EXPECT_TRUE (amp->dhcp[0]);
    EXPECT_FALSE (amp->dhcp[1]);
    EXPECT_EQ (listener.lines, juce::StringArray ({ "address amp 0", "link amp 0 1 1000", "config amp 0",
                                                    "address amp 1", "link amp 1 0 100", "config amp 1" }));

    // The same body again adds only the two link lines, six plus two, because address and config
    // are reported on change alone. Both bodies arrive before the queue runs, yet the device is
    // opened once.
    feed (interfaceStatus (twoInterfaces));
    runDeferred();
    EXPECT_EQ (routing.calls(), juce::StringArray ({ "open amp" }));
    EXPECT_EQ (listener.lines.size(), 8) << "the link handler is called every time";
}

TEST_F (StatusFixture, AnotherMacLaterIsLoggedAndKeepsTheIdentity)
{
    feed (interfaceStatus (twoInterfaces));
    auto other = twoInterfaces;
    other[0].lastMacByte = 0x09;

    XLogCapture log (4);
    feed (interfaceStatus (other));

    EXPECT_EQ (amp->deviceId, 0x001DC1102001ULL);
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor->xhandleINTERFACE_STATUS: Already has a different Mac address for device:amp"));
}

TEST_F (StatusFixture, IfstatsRatesBecomeKilobitsPerSecond)
{
    feed (ifstatsStatus (125000, 250000));

    // Bytes per second times 8, divided by 1024 and cut to a whole number: 125000 gives 976.56 and
    // so 976, 250000 gives 1953.125 and so 1953.
    EXPECT_EQ (amp->txUtilisation[0], 976u);
    EXPECT_EQ (amp->rxUtilisation[0], 1953u);
    EXPECT_EQ (amp->txErrors[0], 3u);
    EXPECT_EQ (amp->rxErrors[0], 4u);
    EXPECT_EQ (amp->interfaceFlags[0], 1);
    EXPECT_EQ (listener.lines, juce::StringArray ({ "ifstats amp 0" }));

    feed (ifstatsStatus (125000, 250000));
    EXPECT_EQ (listener.lines.size(), 1);

    // 1 GiB/s: eight times that no longer fits 32 bits.
    feed (ifstatsStatus (0x40000000, 0));
    EXPECT_EQ (amp->txUtilisation[0], 8388608u);
}

TEST_F (StatusFixture, VersionsBecomeDottedTexts)
{
    feed (versionsStatus());

    EXPECT_EQ (amp->softwareVersion, "1.2.3.4");
    EXPECT_EQ (amp->firmwareVersion, "2.0.1.5");
    EXPECT_EQ (amp->capabilityMask, 0x55);
    EXPECT_EQ (amp->modelName, "");
    EXPECT_EQ (listener.lines, juce::StringArray ({ "versions amp" }));
}

TEST_F (StatusFixture, OneChangedRateListElementGivesOneNotice)
{
    // Three bodies, two notices: the first fills the list, the second is equal and stays silent,
    // and the third differs only in its last rate.
    feed (srateStatus ({ 44100, 48000, 96000 }));
    feed (srateStatus ({ 44100, 48000, 96000 }));
    feed (srateStatus ({ 44100, 48000, 88200 }));

    EXPECT_EQ (listener.lines, juce::StringArray ({ "srate amp", "srate amp" }));
    EXPECT_EQ (amp->availableSampleRates, (juce::Array<juce::uint64> { 44100, 48000, 88200 }));
}

TEST_F (StatusFixture, ManufacturerWithoutNameStillMarksTheInfoAndQueuesTheQueries)
{
    FakeDanteConmonProcessor conmon;
    // A nonzero start value, so that the check for 0 below proves the handler cleared the
    // deadline.
    amp->manufacturerQueryDeadline = 12345;
    XLogCapture log (4);

    feed (manfStatus ("", "Amp Pro"));
    // Advancing by 0 ms shows that both follow-up queries are due at once and need no waiting
    // time.
    runDeferred (0);

    EXPECT_EQ (amp->vendorName, "");
    EXPECT_EQ (amp->productVersion, "2.3.10");
    // The builder fills only four bytes at offset 8 and leaves the next four zero, so the 64-bit
    // ID carries 0x11223344 in its upper half. The model's 0x55 sits at offset 20, in the lower
    // half of its ID.
    EXPECT_EQ (amp->manufacturerId, 0x1122334400000000ULL);
    EXPECT_EQ (amp->modelId, 0x55ULL);
    EXPECT_TRUE (amp->manufacturerInfoReceived);
    EXPECT_EQ (amp->manufacturerQueryDeadline, 0);
    EXPECT_EQ (listener.lines, juce::StringArray ({ "manufacturer amp [] [Amp Pro] 2.3.10" }));
    EXPECT_TRUE (log.getLines().joinIntoString ("\n").contains ("WARNING* Null Manufacturer detected for Device:amp"));
    EXPECT_EQ (conmon.calls(), juce::StringArray ({ "query amp 97", "query amp 19" }));
}

TEST_F (StatusFixture, ChannelChangesNeedTheRoutingDevice)
{
    XLogCapture log (4);
    const auto body = header (0x0100, 0x0101, 8);

    feed (body);
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor->xhandleTX_CHANNEL_CHANGE: Route Device Not Connected :amp"));
    EXPECT_TRUE (listener.lines.isEmpty());

    // The handler needs only a pointer that is not null, so the address of an int will do as long
    // as nothing dereferences it. It is cleared again before teardown, because no real device
    // stands behind it.
    int standIn = 0;
    amp->routingDevice = reinterpret_cast<dr_device_t*> (&standIn);
    feed (body);
    amp->routingDevice = nullptr;
    EXPECT_EQ (listener.lines, juce::StringArray ({ "txChannel amp" }));
}

TEST_F (StatusFixture, StatusWithoutADeviceChangesNothing)
{
    XLogCapture log (4);
    const auto body = interfaceStatus (twoInterfaces);
    // Bypasses feed, which passes amp. The body itself is complete, so the null device is the sole
    // reason for the abort.
    processor.handleStatusBody (nullptr, body.data(), body.size());

    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor->xhandleINTERFACE_STATUS: Null ProcessDevice. Abort!"));
    EXPECT_TRUE (listener.lines.isEmpty());
}

TEST_F (StatusFixture, ACountBeyondTheBodyTakesOnlyTheRecordsThatArrived)
{
    // Claims 40 records but keeps one whole record and 20 bytes of the second. The second address
    // lies at bytes 12 to 15 of its record and did arrive, so the empty ipAddress[1] below shows
    // that a partial record is left out entirely.
    auto body = interfaceStatus (twoInterfaces, 40);
    body.resize (12 + 28 + 20);
    feed (body);

    EXPECT_EQ (amp->interfaceCount, 1);
    EXPECT_EQ (amp->ipAddress[0], (XDanteIPv4 { 192, 168, 1, 2 }));
    EXPECT_EQ (amp->ipAddress[1], (XDanteIPv4 {}));
}

TEST_F (StatusFixture, BodiesCutAtEveryLengthAreReadSafely)
{
    struct Case { const char* name; Bytes body; };
    const Case cases[] {
        { "interface", interfaceStatus (twoInterfaces) }, { "ifstats", ifstatsStatus (1, 2) },
        { "versions", versionsStatus() }, { "srate", srateStatus ({ 44100, 48000 }) },
        { "manufacturer", manfStatus ("Maker", "Amp") }, { "clocking", header (0x0400, 0x0020, 60) },
        { "encoding", header (0x0100, 0x0082, 24) }, { "change", header (0x0100, 0x0106, 8) }
    };

    for (const auto& c : cases)
    {
        // Runs from an empty body up to and including the full one. The same device takes them
        // all, so each cut also meets the state that earlier bodies left.
        for (size_t cut = 0; cut <= c.body.size(); ++cut)
        {
            // A copy of exactly the cut length, so that a read beyond it trips the sanitizer.
            const Bytes bytes (c.body.begin(), c.body.begin() + (long) cut);
            processor.handleStatusBody (amp, bytes.data(), bytes.size());
        }
    }

    EXPECT_LE (amp->interfaceCount, 2);
}
