/*
 * Drives a rack device proxy against a fake device and checks four things: what its calls return,
 * what its identity holds, which short action messages it sends and which frames the device
 * received. A test first sets the device's standing or queued replies, then calls the proxy, then
 * looks at the results. Delivered messages and received frames pile up during a test, so later
 * checks cut off or count past the earlier ones. The helpers build a framed, zipped firmware
 * image, count change messages and search frames for text.
 */
#include "XDravikProxyTestSupport.h"

#include "foundation/XLog.h"
#include "model/XDravikFirmware.h"
#include "model/XTavrinFirmware.h"
#include "model/XTavrinNetworkConfig.h"
#include "transport/rack/XDravikMessage.h"

#include "XLogCapture.h"
#include "XTemporaryFolder.h"
#include "XMessageLoop.h"

using namespace XDravikProxyTest;
using XProxyTestSupport::waitUntil;

namespace
{
    // The read-back target is built from this path, while the check for the run command spells the
    // same path out as text, so the two have to change together.
    const juce::String firmwarePath ("/root/tmp/Firmware.zip");

    /** Counts the change messages of a proxy as the message thread receives them. */
    class ChangeCounter final : public juce::ChangeListener
    {
    public:
        // Holds a reference and unregisters in the destructor, so the broadcaster must outlive the
        // counter.
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b)  { broadcaster.addChangeListener (this); }
        ~ChangeCounter() override                                               { broadcaster.removeChangeListener (this); }

        // Change messages arrive asynchronously, so pending ones are dispatched before the count
        // is read. The count is a running total and is not reset. JUCE folds several changes sent
        // before a dispatch into one callback.
        int delivered()
        {
            dispatchPendingMessages();
            return count;
        }

        void changeListenerCallback (juce::ChangeBroadcaster*) override        { ++count; }

    private:
        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };

    /** A rack firmware archive whose one entry is a framed image of the payload. */
    XTavrinFirmware::Ptr rackFirmware (const Bytes& payload)
    {
        // The frame is an 8-byte header followed by the payload. Bytes 4 to 7 hold the payload
        // length, high byte first: 300 is 0x12C and gives 00 00 01 2C.
        Bytes image (8 + payload.size());
        const auto length = (juce::uint32) payload.size();
        image[4] = (juce::uint8) (length >> 24);
        image[5] = (juce::uint8) (length >> 16);
        image[6] = (juce::uint8) (length >> 8);
        image[7] = (juce::uint8) length;
        std::copy (payload.begin(), payload.end(), image.begin() + 8);
        // Comes last because it is handed the complete image, with length and payload already in
        // place.
        RackImageFrame::writeCRC (image.data(), image.size());

        juce::ZipFile::Builder builder;
        // The stream keeps its own copy of the image and the builder takes ownership of the
        // stream. Compression level 0 stores the bytes unpacked, so they appear in the archive as
        // they are.
        builder.addEntry (new juce::MemoryInputStream (image.data(), image.size(), true), 0, "Firmware.xfw",
                          juce::Time::getCurrentTime());
        juce::MemoryOutputStream archive;
        builder.writeToStream (archive, nullptr);

        XDravikFirmware::Ptr firmware (new XDravikFirmware());
        juce::String error;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // recorded as a test failure and the object is still returned.
        EXPECT_TRUE (firmware->loadFromFileBytes (XTavrinFirmware::kindDravikFile, archive.getMemoryBlock(), error)) << error;
        // The reference count lives in the object, so the returned pointer shares it and the
        // firmware survives the end of the local one.
        return XTavrinFirmware::Ptr (firmware.get());
    }

    // Fills a repeatable pattern in which neighbouring bytes differ: 3, 10, 17 and so on, wrapping
    // from 255 at index 36 to 6 at index 37.
    Bytes payloadOf (size_t size)
    {
        Bytes bytes (size);

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) (i * 7 + 3);

        return bytes;
    }

    // Builds the string from the frame's full range, so zero bytes inside a binary frame do not
    // end the search. Text split over two frames is not found.
    bool hasFrameContaining (const std::vector<Bytes>& frames, const std::string& text)
    {
        for (const auto& frame : frames)
            if (std::string (frame.begin(), frame.end()).find (text) != std::string::npos)
                return true;

        return false;
    }
}

//==============================================================================
using DravikDeviceProxy = RackProxyFixture;

TEST_F (DravikDeviceProxy, GoingOnlineAnnouncesItTwiceAndOnlyOnce)
{
    // While messages of earlier tests still wait in the relay, the second
    // announcement would wait behind them and fold into the first: those are
    // delivered first, so that the message thread's sends go out at once.
    const int before = actions->deliveredMessages().size();

    EXPECT_TRUE (proxy->XsetOnlineFlag (true));
    auto delivered = actions->deliveredMessages();
    delivered.removeRange (0, before);
    EXPECT_EQ (delivered, juce::StringArray ({ "c", "c" }));

    // Setting the flag to the value it already has reports no change and must add no message to
    // the two above.
    EXPECT_FALSE (proxy->XsetOnlineFlag (true));
    EXPECT_EQ (actions->deliveredMessages().size(), before + 2);
}

TEST_F (DravikDeviceProxy, ClearingUserDataTakesTheDeviceOfflineOnlyWhenTheDeviceAgreed)
{
    struct Case { const char* name; const char* reply; bool result; bool onlineAfter; };
    const Case cases[] = { { "device answers Ok", "Ok", true, false }, { "device answers Error", "Error", false, true } };

    for (const auto& c : cases)
    {
        // The first case ends offline, so the flag is set again before each command.
        proxy->XsetOnlineFlag (true);
        device.setStandingReply ("Run", XFakeRackDevice::frame (c.reply));

        EXPECT_EQ (proxy->XperformRemoteCommand (16), c.result) << c.name;
        EXPECT_EQ (proxy->XgetOnlineFlag(), c.onlineAfter) << c.name;
        EXPECT_EQ (proxy->getLoadState(), 3) << c.name;
        EXPECT_TRUE (hasFrameContaining (framesWithWord ("Run"), "/Dev/ClearData")) << c.name;
    }
}

TEST_F (DravikDeviceProxy, FirmwareCommandsAnswerByTheirArgument)
{
    XTavrinNetworkConfig::Ptr notFirmware (new XTavrinNetworkConfig());
    XTavrinFirmware::Ptr compactImage (new XTavrinFirmware());

    // Command 23 refuses an object that is no firmware as well as a plain number, whereas command
    // 24 returns true for both objects below and starts no USB load.
    EXPECT_FALSE (proxy->XperformRemoteCommand (23, juce::var (notFirmware.get())));
    EXPECT_FALSE (proxy->XperformRemoteCommand (23, juce::var (5)));
    EXPECT_TRUE (proxy->XperformRemoteCommand (24, juce::var (compactImage.get()))) << "another kind is no USB load";
    EXPECT_TRUE (proxy->XperformRemoteCommand (24, juce::var (notFirmware.get())));
    EXPECT_FALSE (proxy->isUsbLoadInProgress());
}

//==============================================================================
TEST_F (DravikDeviceProxy, CardsResolveThroughTheModelAndFillTheIOTable)
{
    // The definition has to be in place before the identity update, because the card numbers are
    // resolved through it. On its own it leaves the table at 0, as the count below shows.
    proxy->XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    ASSERT_NE (proxy->getDeviceDefinition(), nullptr);
    EXPECT_EQ (proxy->XgetDeviceIOCount (4, 0), 0);
    actions->deliveredMessages();

    XDravikDeviceID update;
    // Starting from a copy of the current identity keeps the fields not set below equal, so the
    // update differs in the cards alone.
    update.XcopyFrom (identity(), false);
    update.XsetCardType (0, 1);
    update.XsetCardType (1, 2);
    update.XsetCardValue (0, 1);
    update.XsetCardValue (1, 1);
    update.XsetDanteCardType (3);
    update.XsetDanteCard (1);

    EXPECT_TRUE (proxy->XupdateDeviceID (update));
    // The update carried 1 as the value of both cards; the identity now holds the boards found for
    // card types 1 and 2.
    EXPECT_EQ (identity().XgetCardValue (0), inputBoardA);
    EXPECT_EQ (identity().XgetCardValue (1), inputBoardB);
    EXPECT_EQ (identity().XgetDanteCard(), danteBoard);
    EXPECT_EQ (proxy->XgetDeviceIOCount (4, 0), 20) << "two cards of 8 and a Dante card of 4";
    EXPECT_EQ (proxy->XgetDeviceIOCount (4, 1), 2);
    EXPECT_TRUE (actions->deliveredMessages().contains ("k"));

    // Only the name: the table is rebuilt, but nobody is told the cards changed.
    XDravikDeviceID renamed;
    // This copy is taken after the update, so it already carries the resolved boards and differs
    // in nothing but the name set next.
    renamed.XcopyFrom (identity(), false);
    renamed.XsetName ("Renamed Rack");
    const auto before = actions->deliveredMessages().size();

    EXPECT_TRUE (proxy->XupdateDeviceID (renamed));
    auto messages = actions->deliveredMessages();
    messages.removeRange (0, before);
    EXPECT_FALSE (messages.contains ("k"));
    EXPECT_FALSE (messages.contains ("a")) << "a rename is no change of the identity's other fields";
    EXPECT_TRUE (messages.contains ("d"));
    // Still 20 and not 40: a rebuild starts afresh and does not add to the old counts.
    EXPECT_EQ (proxy->XgetDeviceIOCount (4, 0), 20);
}

TEST_F (DravikDeviceProxy, WithoutAModelEveryCardResolvesToNothingAndTheTableStaysZero)
{
    proxy->XsetDeviceDefinitionCache (definitionNamed ("Rack Bare"));

    XDravikDeviceID update;
    update.XcopyFrom (identity(), false);
    update.XsetModelName ("Rack Bare");
    update.XsetCardType (0, 1);
    update.XsetDanteCardType (3);

    EXPECT_TRUE (proxy->XupdateDeviceID (update));
    // 9999999 is the value of a card that resolved to nothing. The loop below expects it in slot
    // 0, which was given a type, and in the slots that were not.
    EXPECT_EQ (identity().XgetDanteCard(), 9999999);

    for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
        EXPECT_EQ (identity().XgetCardValue (slot), 9999999) << "slot " << slot;

    // Walks the flat table as rows of three: entry 12 is (4, 0), the cell that held 20 in the test
    // above, and entry 14 is (4, 2).
    for (int entry = 0; entry < XDravikDeviceProxy::ioCountTableSize; ++entry)
        EXPECT_EQ (proxy->XgetDeviceIOCount (entry / 3, entry % 3), 0) << "entry " << entry;
}

TEST_F (DravikDeviceProxy, TheIOTableAsksForEntriesInsideItOnly)
{
    EXPECT_EQ (proxy->XgetDeviceIOCount (20, 0), 0);
    // With rows of three, (-1, 2) would be flat entry -1, right before the table.
    EXPECT_EQ (proxy->XgetDeviceIOCount (-1, 2), 0);
}

//==============================================================================
TEST_F (DravikDeviceProxy, StatusWordsPassTheUpgradeBitOnAndAskForInformationWhenBit0x100Clears)
{
    device.setStandingReply ("DevInfo", XFakeRackDevice::frame ("Ok"));
    ChangeCounter changes (*proxy);

    // 0x140 is 0x100 and 0x40 together; the 0x40 bit is the one the identity shows as upgrading.
    EXPECT_TRUE (proxy->XsetDeviceStatusFlags (0x140));
    EXPECT_TRUE (identity().XisUpgrading());
    EXPECT_EQ (changes.delivered(), 1);

    // 0x140 to 0x040: 0x100 cleared, 0x40 stays.
    EXPECT_TRUE (proxy->XsetDeviceStatusFlags (0x040));
    EXPECT_TRUE (waitUntil ([&] { return framesWithWord ("DevInfo").size() == 1; }));
    EXPECT_TRUE (identity().XisUpgrading());
    // The total stays at 1: the status word changed, but the upgrade bit did not.
    EXPECT_EQ (changes.delivered(), 1);

    // 0x040 to 0x140: nothing to ask.
    EXPECT_TRUE (proxy->XsetDeviceStatusFlags (0x140));
    // Proving that nothing was sent needs a fence: once the markers have arrived, a request sent
    // before them would have arrived too.
    ASSERT_TRUE (sendMarkersBehindEverythingSent());
    EXPECT_EQ (framesWithWord ("DevInfo").size(), 1u);

    EXPECT_FALSE (proxy->XsetDeviceStatusFlags (0x140)) << "the same word is no change";

    // From 0x140 to 0x100 only 0x40 clears, which ends the upgrade and brings the second change
    // message.
    EXPECT_TRUE (proxy->XsetDeviceStatusFlags (0x100));
    EXPECT_FALSE (identity().XisUpgrading());
    EXPECT_EQ (changes.delivered(), 2);
    EXPECT_TRUE (actions->deliveredMessages().contains ("e"));
}

//==============================================================================
TEST_F (DravikDeviceProxy, NetworkFirmwareOfAnotherKindIsRefused)
{
    XTavrinFirmware::Ptr archive (new XTavrinFirmware());
    XLogCapture capture (1);

    EXPECT_FALSE (proxy->xloadDeviceFirmware (archive.get()));
    EXPECT_TRUE (capture.hasMessage ("XDravikDeviceProxy::xloadDeviceFirmware: Invalid firmware type.")) << "kind 0";
}

TEST_F (DravikDeviceProxy, NetworkFirmwareIsWrittenReadBackAndRunOnlyWhenEveryByteCameBack)
{
    const auto firmware = rackFirmware (payloadOf (300));
    ASSERT_NE (firmware, nullptr);
    const auto size = (int) firmware->getSize();
    const auto* bytes = static_cast<const juce::uint8*> (firmware->getData().getData());
    const Bytes sent (bytes, bytes + size);
    // One range covers the whole image from offset 0, so a single queued reply answers the
    // read-back of each attempt.
    const auto target = XDravikService::fileRangeTarget (firmwarePath, 0, size, size);

    device.setStandingReply ("UploadFile", XFakeRackDevice::frame ("Ok"));

    {
        // The failing attempt runs first, since a run frame or "j" left by a successful one would
        // spoil the checks for their absence. Only the last byte is changed, and XOR with a
        // non-zero value always changes it, so the comparison has to reach position size - 1 to
        // notice.
        auto lastDiffers = sent;
        lastDiffers.back() ^= 0x5A;
        device.queueReply (binaryOk (target, lastDiffers));
        XLogCapture capture (1);

        EXPECT_FALSE (proxy->XperformRemoteCommand (23, juce::var (firmware.get())));
        EXPECT_TRUE (capture.hasMessage ("XDravikDeviceProxy::xloadDeviceFirmware: Validation error at positoin :"
                                         + juce::String (size - 1) + " value:" + juce::String ((int) sent.back())
                                         + " device value:" + juce::String ((int) lastDiffers.back())));
        ASSERT_TRUE (sendMarkersBehindEverythingSent());
        EXPECT_FALSE (hasFrameContaining (framesWithWord ("Run"), "/Dev/FirmwareRun"));
        EXPECT_FALSE (proxy->isLoading());
        EXPECT_FALSE (actions->deliveredMessages().contains ("j"));
    }

    device.queueReply (binaryOk (target, sent));
    EXPECT_TRUE (proxy->XperformRemoteCommand (23, juce::var (firmware.get())));
    // The run frame may reach the fake device after the command has returned, hence the wait.
    EXPECT_TRUE (waitUntil ([&] { return hasFrameContaining (framesWithWord ("Run"), "/Dev/FirmwareRun:/root/tmp/Firmware.zip"); }));
    EXPECT_TRUE (actions->deliveredMessages().contains ("j"));
}

TEST_F (DravikDeviceProxy, AnArchiveThatFailsItsCheckIsNeverSent)
{
    auto firmware = rackFirmware (payloadOf (64));
    ASSERT_NE (firmware, nullptr);

    // The same bytes with the entry damaged: a copy held by a plain holder of kind 4.
    auto damaged = firmware->getData();
    // An archive built from a 64-byte payload has 194 bytes: 42 of local header and name, 72 of
    // stored image, then the directory. The middle, offset 97, therefore falls inside the image
    // and leaves the zip structure intact.
    static_cast<juce::uint8*> (damaged.getData())[damaged.getSize() / 2] ^= 0xFF;
    XTemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("damaged.xfw");
    file.replaceWithData (damaged.getData(), damaged.getSize());
    XTavrinFirmware::Ptr plain (new XTavrinFirmware());
    juce::String error;
    // The plain holder loads the damaged file without complaint, so the refusal below comes from
    // the proxy's own check before the upload.
    ASSERT_TRUE (plain->XloadFirmwareFile (XTavrinFirmware::kindDravikFile, file.getFullPathName(), error));

    XLogCapture capture (1);
    EXPECT_FALSE (proxy->xloadDeviceFirmware (plain.get()));
    EXPECT_TRUE (capture.hasMessage ("XDravikDeviceProxy::xloadDeviceFirmware: Invalid firmware image!"));
    ASSERT_TRUE (sendMarkersBehindEverythingSent());
    EXPECT_TRUE (framesWithWord ("UploadFile").empty());
}

//==============================================================================
TEST_F (DravikDeviceProxy, HeartbeatNetworkSettingsChangeOnlyWhatParses)
{
    const juce::uint8 gateway[4] = { 127, 0, 0, 254 };
    const juce::uint8 mask[4] = { 255, 0, 0, 0 };
    // Gateway, mask and DHCP are set to what the first call passes, so that call finds nothing to
    // change, returns false and sends no message.
    identity().XsetGateway (gateway);
    identity().XsetSubnetMask (mask);
    identity().XsetDHCP (false);

    EXPECT_FALSE (proxy->XsetDeviceNetworkInfo ("127.0.0.1", "127.0.0.254", "255.0.0.0", false)) << "equal settings";
    EXPECT_TRUE (actions->deliveredMessages().isEmpty());

    // The address does not parse and stays as it was, while the other three values are still taken
    // over.
    EXPECT_TRUE (proxy->XsetDeviceNetworkInfo ("not an address", "127.0.0.9", "255.255.0.0", true));
    EXPECT_EQ (identity().XgetIPAddressText(), "127.0.0.1");
    EXPECT_EQ (identity().XgetGateway()[3], 9);
    EXPECT_EQ (identity().XgetSubnetMask()[1], 255);
    EXPECT_EQ (identity().XgetBroadcastAddressText(), "127.0.255.255");
    EXPECT_TRUE (identity().XisDHCP());
    // Three changed settings are announced by a single message.
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ({ "a" }));
}

TEST_F (DravikDeviceProxy, TheNetworkSetupSendsTheRecordsOwnAddressAndDNSServer)
{
    // The identity's DNS server differs: the record's is the one asked for.
    const juce::uint8 identityDNS[] = { 1, 1, 1, 1 };
    identity().XsetDNSServerIP (identityDNS);

    XTavrinNetworkConfig::Ptr config (new XTavrinNetworkConfig());
    config->currentIPAddress = { 10, 0, 0, 5 };
    config->currentGateway = { 10, 0, 0, 1 };
    config->currentSubnetMask = { 255, 255, 0, 0 };
    config->currentDHCP = 0;
    config->currentDNS = { 8, 8, 4, 4 };

    juce::uint8 record[XDravikService::networkConfigRecordSize];
    XDravikService::writeNetworkConfigRecord (0x0A000005, 0x0A000001, 0xFFFF0000, false, 0x08080404, record);

    XDravikBinaryMessage upload;
    upload.XinitializeMessage (XdravikCommandUpload);
    const juce::String target ("/Sys/NetworkConfig");
    upload.XaddSegment (XdravikCommandUpload, target.toRawUTF8(), (int) target.getNumBytesAsUTF8(), record, (int) sizeof (record));
    ASSERT_NE (upload.XgetOutputBuffer(), nullptr);
    const std::string expected (reinterpret_cast<const char*> (upload.XgetOutputBuffer()), (size_t) upload.XgetUsedLength());

    device.setStandingReply ("Upload", XFakeRackDevice::frame ("Ok"));
    EXPECT_TRUE (proxy->XperformRemoteCommand (5, juce::var (config.get())));
    EXPECT_TRUE (hasFrameContaining (device.getFrames(), expected));
}
