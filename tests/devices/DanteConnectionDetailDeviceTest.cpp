/*
 * Checks how XDanteConnectionDetailDevice turns notification calls into listener events, and how
 * its label is copied. Each test builds a DetailFixture, which creates the device, hands it to the
 * project and registers listeners that write to one shared journal. A notification test makes its
 * calls, runs dispatchPendingMessages and then reads the result, because delivery waits for the
 * message thread. Since both listeners share the journal, its order is the order of delivery
 * across them.
 */
#include "XDeviceTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include "devices/XDanteConnectionDetailDevice.h"

#include <thread>

namespace
{
    constexpr int detailDeviceType = 702000;

    /** Notes every event it hears as "<name> in|out <code> <channel>" in a shared journal. */
    struct RecordingListener final : XDanteConnectionListener, XDanteDetailListener
    {
        RecordingListener (juce::StringArray& j, juce::String n) : journal (j), name (std::move (n)) {}

        void XdanteConnectionInputModifiedHandler (int code, XBaseDevice*, int channel) override
        {
            journal.add (name + " in " + juce::String (code) + " " + juce::String (channel));
        }

        void XdanteConnectionOutputModifiedHandler (int code, XBaseDevice*, int channel) override
        {
            journal.add (name + " out " + juce::String (code) + " " + juce::String (channel));
        }

        void XdanteDetailsChanged() override    { journal.add (name + " details"); }

        // A reference, so that both listeners append to the fixture's single array; that array
        // must outlive them.
        juce::StringArray& journal;
        juce::String name;
    };

    struct ChangeCounter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++changes; }
        int changes = 0;
    };

    struct DetailFixture : DeviceFixture
    {
        DetailFixture()
        {
            auto created = XBaseObject::XcreateObject (detailDeviceType, &project, nullptr);
            device = dynamic_cast<XDanteConnectionDetailDevice*> (created.get());

            // Ownership moves to the project only after the cast succeeded. Otherwise created
            // still owns the object and deletes it at the end of the constructor, and device stays
            // null, which the tests assert against first.
            if (device != nullptr)
                project.XaddChild (std::move (created));

            if (device != nullptr)
            {
                device->addChangeListener (&counter);
                // The order matters: events reach the listener added last first, so second hears
                // them before first. Adding first again afterwards must neither double its events
                // nor move it ahead of second.
                device->addConnectionListener (&first);
                device->addConnectionListener (&second);
                device->addConnectionListener (&first);
                device->addDetailListener (&first);
            }
        }

        ~DetailFixture()
        {
            // The counter is destroyed before the base part that holds the project and its device,
            // so it has to leave the broadcaster here.
            if (device != nullptr)
                device->removeChangeListener (&counter);
        }

        // Declared ahead of the listeners, which bind to it during their own construction.
        juce::StringArray journal;
        RecordingListener first { journal, "first" }, second { journal, "second" };
        ChangeCounter counter;
        XDanteConnectionDetailDevice* device = nullptr;
    };
}

TEST (DanteConnectionDetailDevice, ATransmitNameNotificationReachesEveryListenerLastAddedFirstThenOneChange)
{
    DetailFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    std::thread announcer ([&] { fixture.device->XdanteTransmitChannelNameChanged (true, 5, "Tx"); });
    // Joining first means the call has certainly returned, so an empty journal shows that the
    // event was deferred and not merely late.
    announcer.join();
    EXPECT_TRUE (fixture.journal.isEmpty()) << "only on the message thread";

    dispatchPendingMessages();
    EXPECT_EQ (fixture.journal, juce::StringArray ("second out 12 5", "first out 12 5")) << "a listener added twice is kept once";
    EXPECT_EQ (fixture.counter.changes, 1);
}

TEST (DanteConnectionDetailDevice, EachNotificationGivesItsEventCode)
{
    DetailFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // With one listener left, each call gives one journal entry, which keeps the expected text in
    // step with the calls below.
    fixture.device->removeConnectionListener (&fixture.second);
    auto& d = *fixture.device;

    // The leading flag picks between two codes for the same kind of change: for a transmit label,
    // true gives 13 and false gives 8. The sampling rate calls have no flag and one code each, 10
    // for transmit and 2 for receive.
    d.XdanteTransmitChannelNameChanged (false, 1, {});
    d.XdanteTransmitChannelLabelChanged (true, 1, {});
    d.XdanteTransmitChannelLabelChanged (false, 1, {});
    d.XdanteTransmitChannelEnableChanged (true, 1, true);
    d.XdanteTransmitChannelEnableChanged (false, 1, true);
    d.XdanteTransmitChannelMuteChanged (true, 1, true);
    d.XdanteTransmitChannelMuteChanged (false, 1, true);
    d.XdanteTransmitChannelSamplingRateChanged (1, 48000);
    d.XdanteReceiveChannelChanged (true, 2, {});
    d.XdanteReceiveChannelChanged (false, 2, {});
    d.XdanteReceiveChannelMuteChanged (true, 2, true);
    d.XdanteReceiveChannelMuteChanged (false, 2, true);
    d.XdanteReceiveChannelConnectionChanged (true, 2, {});
    d.XdanteReceiveChannelConnectionChanged (false, 2, {});
    d.XdanteReceiveChannelSamplingRateChanged (2, 48000);
    d.XdanteDeviceDetailsChanged();
    dispatchPendingMessages();

    EXPECT_EQ (fixture.journal.joinIntoString (", "),
               "first out 7 1, first out 13 1, first out 8 1, first out 15 1, first out 11 1, first out 14 1, "
               "first out 9 1, first out 10 1, first in 4 2, first in 0 2, first in 5 2, first in 1 2, "
               "first in 6 2, first in 3 2, first in 2 2, first details");
    // Only a lower bound, because JUCE may merge several pending change messages into a single
    // callback.
    EXPECT_GE (fixture.counter.changes, 1);
}

TEST (DanteConnectionDetailDevice, AnIdentityNotificationRenamesTheDevice)
{
    DetailFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    fixture.device->XdanteDeviceIdentityChanged ("Stage-Left", "Acme", "Box");
    dispatchPendingMessages();
    EXPECT_EQ (fixture.device->XgetName(), "Stage-Left");
}

TEST (DanteConnectionDetailDevice, ACopyTakesTheLabelIntoAnotherDetailDeviceOnly)
{
    DetailFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // The line break and the brackets check that the copy keeps the label character for character.
    fixture.device->XsetDetailLabel ("Stage\n(Left)");

    auto copy = XBaseObject::XcreateObject (detailDeviceType, &fixture.project, nullptr);
    auto* detailCopy = dynamic_cast<XDanteConnectionDetailDevice*> (copy.get());
    ASSERT_NE (detailCopy, nullptr);
    XLogCapture log;
    // The object called is the source and the argument is the target.
    fixture.device->XobjectClone (*detailCopy, true);
    EXPECT_EQ (detailCopy->getDetailLabel(), "Stage\n(Left)");
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");

    auto plain = XBaseObject::XcreateObject (701002, &fixture.project, nullptr);
    ASSERT_NE (dynamic_cast<XDanteDevice*> (plain.get()), nullptr);
    // The log still runs from the first copy, which left it empty, so the message expected below
    // must come from this call. Only the detail step rejects the plain Dante device; the base step
    // accepts it.
    fixture.device->XobjectClone (*plain, true);
    EXPECT_TRUE (log.hasMessage ("XDanteConnectionDetailDevice::XobjectClone: Invalid object type!"));
    EXPECT_FALSE (log.hasMessage ("XDravikBaseDevice::XobjectClone: Invalid object type!")) << "a rack device base still";
}
