/*
 * Checks how the container turns Dante subscriptions, written as "channel@device", into links
 * between output and input points. DanteFixture pairs a scripted discovered device with a project
 * device mapped to it. A test fills the scripted lists, adds the devices, and the container links
 * what matches. Later changes are made in the scripted lists first and then announced by a channel
 * event, because the event carries only a code and a channel. Receive codes 3 and 6 rebuild an
 * input, transmit code 7 rebuilds what depends on an output, and the tests compare links, shown
 * texts and log lines.
 */
#include "containers/XBaseDevice.h"
#include "containers/XDanteConnectionDetailContainer.h"
#include "containers/XSystemIO.h"
#include "model/XLink.h"

#include "XFakeDiscoveredDevice.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    /** A Dante connection detail device: a connectable component with Dante
        detail points a test adds, a project device mapped to a scripted
        discovered device, and the connection listener list that the real
        device keeps, through which a test sends channel events. */
    class XDanteDetailDouble : public XTestConnectable,
                               public XBaseDevice,
                               public DanteConnectionDetailDevice
    {
    public:
        // The call is qualified with the base class because an unqualified one would call this
        // override again without end.
        juce::uint16 XgetComponentID() const override      { return XBaseObject::XgetComponentID(); }

        // Ignores null and repeated listeners, so an event reaches each listener once however
        // often it was added.
        void addConnectionListener (XDanteConnectionListener* listener) override
        {
            if (listener != nullptr)
                listeners.addIfNotAlreadyThere (listener);
        }

        void removeConnectionListener (XDanteConnectionListener* listener) override
        {
            listeners.removeFirstMatchingValue (listener);
        }

        // Runs from the end so that a listener that removes itself during the call does not shift
        // the ones still to be visited. The scripted device must be changed beforehand, since the
        // event does not carry the new subscription.
        void receiveChannelChanged (int code, int channel)
        {
            for (int i = listeners.size(); --i >= 0;)
                listeners[i]->XdanteConnectionInputModifiedHandler (code, this, channel);
        }

        // The transmit side, walked from the end for the same reason.
        void transmitChannelChanged (int code, int channel)
        {
            for (int i = listeners.size(); --i >= 0;)
                listeners[i]->XdanteConnectionOutputModifiedHandler (code, this, channel);
        }

        // Does not own the listeners. Tests read its size to see whether the container has
        // registered.
        juce::Array<XDanteConnectionListener*> listeners;
    };

    /** What a point's connection list shows. */
    class ShownTexts : public XRecordingIOListener
    {
    public:
        // Clearing and adding are replayed as they arrive, so a text that is added twice without a
        // clear shows up twice.
        void connectionTextCleared() override                       { texts.clear(); }
        void connectionTextAdded (const juce::String& text) override { texts.add (text); }
        juce::StringArray texts;
    };

    constexpr int detailDeviceTypeID = 702000;

    // Looks for a part of a message, since other lines may be logged around the expected one.
    bool logged (const XLogCapture& log, const juce::String& part)
    {
        for (const auto& message : log.getMessages())
            if (message.contains (part))
                return true;

        return false;
    }

    struct DanteFixture
    {
        /** One Dante device: its discovered device and its project device. */
        struct Unit
        {
            XFakeDiscoveredDevice physical;
            // Owns the device only until add() hands it to the container. The plain pointer below
            // keeps working as long as the container holds the device.
            std::unique_ptr<XDanteDetailDouble> made;
            XDanteDetailDouble* device = nullptr;
            ShownTexts shown;

            XIO* in (int j) const   { return device->XgetInputPoint (j); }
            XIO* out (int k) const  { return device->XgetOutputPoint (k); }
        };

        DanteFixture()
        {
            // Starts from an unmodified container, so a later modified flag stems from what the
            // test did.
            container->XsetModifiedState (false);
        }

        /** A device named as given, with Dante points, mapped but not yet added. */
        Unit& make (const juce::String& name, const juce::StringArray& transmitNames,
                    const juce::StringArray& transmitLabels, const juce::StringArray& receiveConnections,
                    int receiveCount = -1, int transmitCount = -1)
        {
            // Kept by pointer so that the references handed out to tests stay valid while the list
            // of units grows.
            auto unit = std::make_unique<Unit>();
            auto& physical = unit->physical;
            // The unit joins the list only at the end, so the first device gets key 1000, the
            // second 1001, and no two share one.
            physical.deviceKey = (juce::uint64) (1000 + units.size());
            physical.danteCapable = true;
            physical.danteName = name;
            physical.transmitNames = transmitNames;
            physical.transmitLabels = transmitLabels;
            physical.receiveConnections = receiveConnections;
            // The counts follow the lists unless a test gives its own, for example 64 channels
            // with a single name.
            physical.danteInputs = receiveCount >= 0 ? receiveCount : receiveConnections.size();
            physical.danteOutputs = transmitCount >= 0 ? transmitCount : transmitNames.size();
            // Registered before the mapping below, which refers to the device by its key.
            registry.add (physical);

            unit->made = createObjectAs<XDanteDetailDouble> (detailDeviceTypeID, container.get());
            unit->device = unit->made.get();
            unit->device->XsetName (name);

            // At least one point is made on each side even when the count is zero, so in (0) and
            // out (0) exist for every unit. The listener below relies on that.
            for (int j = 0; j < juce::jmax (1, physical.danteInputs); ++j)
                unit->device->addPoint (XSystemDanteConnectionDetailIO::typeID, XIO::input);

            for (int k = 0; k < juce::jmax (1, physical.danteOutputs); ++k)
                unit->device->addPoint (XSystemDanteConnectionDetailIO::typeID, XIO::output);

            unit->device->XmapPhysicalDevice (physical.deviceKey);
            // Only the first input is watched, so the shown texts say nothing about the others.
            unit->in (0)->XaddListener (&unit->shown);
            units.push_back (std::move (unit));
            return *units.back();
        }

        void add (Unit& unit)
        {
            // Leaves the unit's owning pointer empty, so a unit can be added once.
            container->XaddChild (std::move (unit.made));
        }

        Unit& addNew (const juce::String& name, const juce::StringArray& transmitNames,
                      const juce::StringArray& transmitLabels, const juce::StringArray& receiveConnections)
        {
            auto& unit = make (name, transmitNames, transmitLabels, receiveConnections);
            add (unit);
            return unit;
        }

        static bool linked (XIO* output, XIO* input)
        {
            // A missing point reads as not linked instead of being dereferenced.
            return output != nullptr && input != nullptr && output->XgetOutputLinkToPoint (input) != nullptr;
        }

        static int linksInto (XIO* input)
        {
            return input != nullptr && input->getInputLink() != nullptr ? 1 : 0;
        }

        // The container goes first: its devices unmap from the discovered ones.
        XScopedClassRegistration detailDevices { "XDanteConnectionDetailDevice", makePlainCreator<XDanteDetailDouble>() };
        XFakeDiscoveredDeviceRegistry registry;
        std::vector<std::unique_ptr<Unit>> units;
        std::unique_ptr<XDanteConnectionDetailContainer> container = std::make_unique<XDanteConnectionDetailContainer>();
    };
}

//==============================================================================
TEST (DanteConnectionDetailContainer, IsNotEditableAndListensToTheDevicesItHolds)
{
    DanteFixture fixture;
    EXPECT_FALSE (fixture.container->XisEditable());

    auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });
    ASSERT_EQ (a.device->listeners.size(), 1);
    EXPECT_TRUE (fixture.container->XisModified());

    // Cleared again so that the removal has to set the flag by itself.
    fixture.container->XsetModifiedState (false);
    fixture.container->XremoveChild (a.device);
    // The container owned the device, so the pointer is not used after the removal.
    a.device = nullptr;
    EXPECT_EQ (fixture.container->XgetChildCount(), 0);
    EXPECT_TRUE (fixture.container->XisModified());
}

TEST (DanteConnectionDetailContainer, ASubscriptionByLabelOrNameLinksWhicheverDeviceComesFirst)
{
    struct Case { const char* name; const char* connection; bool transmitterFirst; };

    const Case cases[] = {
        { "label, transmitter first", "Left@A", true },
        { "label, receiver first", "Left@A", false },
        { "channel name, transmitter first", "01@A", true },
        { "channel name, receiver first", "01@A", false },
    };

    for (const auto& c : cases)
    {
        DanteFixture fixture;
        auto& a = fixture.make ("A", { "01" }, { "Left" }, { "" });
        // B's own output is named 01 as well, so in the channel name cases the part after the @
        // has to decide which device is linked.
        auto& b = fixture.make ("B", { "01" }, { "" }, { c.connection });

        // Each order takes another path: with the transmitter first, the new receiver finds its
        // source, otherwise the new transmitter has to be matched against inputs already there.
        fixture.add (c.transmitterFirst ? a : b);
        fixture.add (c.transmitterFirst ? b : a);

        EXPECT_TRUE (DanteFixture::linked (a.out (0), b.in (0))) << c.name;
        EXPECT_EQ (a.out (0)->getOutputLinks().size(), 1) << c.name;
        EXPECT_FALSE (DanteFixture::linked (b.out (0), a.in (0))) << c.name;
        EXPECT_EQ (b.shown.texts, juce::StringArray (c.connection)) << c.name;
    }
}

TEST (DanteConnectionDetailContainer, AConnectionToAnAbsentDeviceLinksOnceThatDeviceIsAdded)
{
    DanteFixture fixture;
    auto& b = fixture.addNew ("B", { "01" }, {}, { "Left@A" });
    // A subscription without its device is no error. It waits, and adding A below must look at the
    // receivers already in the container.
    EXPECT_EQ (DanteFixture::linksInto (b.in (0)), 0);

    auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });
    EXPECT_TRUE (DanteFixture::linked (a.out (0), b.in (0)));
}

TEST (DanteConnectionDetailContainer, AnUnsubscribedReceiveChannelLosesItsLinkAndItsText)
{
    // Both receive codes must lead to the same rebuild.
    for (int code : { 3, 6 })
    {
        DanteFixture fixture;
        auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });
        auto& b = fixture.addNew ("B", { "01" }, {}, { "Left@A" });
        ASSERT_TRUE (DanteFixture::linked (a.out (0), b.in (0)));

        // One empty entry, not an empty list: the channel is still there but has no subscription.
        b.physical.receiveConnections = juce::StringArray ("");
        b.device->receiveChannelChanged (code, 0);

        EXPECT_FALSE (DanteFixture::linked (a.out (0), b.in (0))) << code;
        // Looks at the output's side too, since a link is held at both ends.
        EXPECT_TRUE (a.out (0)->getOutputLinks().isEmpty()) << code;
        EXPECT_TRUE (b.shown.texts.isEmpty()) << code;
    }
}

TEST (DanteConnectionDetailContainer, ASubscriptionToAThirdDeviceReplacesTheLinkAndShowsItsTextOnce)
{
    DanteFixture fixture;
    auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });
    auto& c = fixture.addNew ("C", { "07" }, { "Mic" }, { "" });
    auto& b = fixture.addNew ("B", { "01" }, {}, { "Left@A" });

    // C's channel is called 07 and labelled Mic, so the label makes the match. The list must hold
    // the new text alone, which shows that the old one was cleared.
    b.physical.receiveConnections = juce::StringArray ("Mic@C");
    b.device->receiveChannelChanged (3, 0);

    EXPECT_FALSE (DanteFixture::linked (a.out (0), b.in (0)));
    EXPECT_TRUE (DanteFixture::linked (c.out (0), b.in (0)));
    EXPECT_EQ (b.shown.texts, juce::StringArray ("Mic@C"));
}

TEST (DanteConnectionDetailContainer, ARouteAlreadyShownKeepsItsLinkAndItsText)
{
    DanteFixture fixture;
    auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });
    auto& b = fixture.addNew ("B", { "01" }, {}, { "Left@A" });

    // The subscription has not changed, so this rebuild must end where it began: a single link and
    // a single text.
    b.device->receiveChannelChanged (6, 0);

    EXPECT_TRUE (DanteFixture::linked (a.out (0), b.in (0)));
    EXPECT_EQ (a.out (0)->getOutputLinks().size(), 1);
    EXPECT_EQ (b.shown.texts, juce::StringArray ("Left@A"));
}

TEST (DanteConnectionDetailContainer, ASelfSubscriptionLinksFromTheDevicesOwnOutputAndIsUndoneAgain)
{
    DanteFixture fixture;
    auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });

    // The same device is now transmitter and receiver, so the search for the source must not skip
    // the device that sent the event.
    a.physical.receiveConnections = juce::StringArray ("01@A");
    a.device->receiveChannelChanged (3, 0);
    EXPECT_TRUE (DanteFixture::linked (a.out (0), a.in (0)));

    a.physical.receiveConnections = juce::StringArray ("");
    a.device->receiveChannelChanged (3, 0);
    EXPECT_FALSE (DanteFixture::linked (a.out (0), a.in (0)));
}

TEST (DanteConnectionDetailContainer, ATransmitChannelThatGainsTheSubscribedNameIsLinked)
{
    DanteFixture fixture;
    auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });
    auto& b = fixture.addNew ("B", { "01" }, {}, { "Right@A" });
    // "Right" matches neither the name 01 nor the label Left, so B waits without a link.
    EXPECT_EQ (DanteFixture::linksInto (b.in (0)), 0);

    a.physical.transmitLabels = juce::StringArray ("Right");
    // Code 9 is accepted but changes nothing, although the new label would already match.
    a.device->transmitChannelChanged (9, 0);
    EXPECT_EQ (DanteFixture::linksInto (b.in (0)), 0) << "only code 7 rebuilds";

    a.device->transmitChannelChanged (7, 0);
    EXPECT_TRUE (DanteFixture::linked (a.out (0), b.in (0)));

    // Repeating the event must not add a second link beside the first.
    a.device->transmitChannelChanged (7, 0);
    EXPECT_EQ (a.out (0)->getOutputLinks().size(), 1);
}

TEST (DanteConnectionDetailContainer, EventCodesOutsideTheirSideAreLoggedAsInvalid)
{
    struct Case { const char* name; bool input; int code; const char* line; };

    // A line of nullptr marks a code that is valid on its side but has no effect. Code 3 is valid
    // for receiving and invalid for transmitting, so each side has its own range.
    const Case cases[] = {
        { "receive 20", true, 20, "XDanteConnectionDetailContainer::XdanteConnectionInputModifiedHandler: Invalid event type:20" },
        { "receive -1", true, -1, "XDanteConnectionDetailContainer::XdanteConnectionInputModifiedHandler: Invalid event type:-1" },
        { "transmit 3", false, 3, "XDanteConnectionDetailContainer::XdanteConnectionOutputModifiedHandler: Invalid event type:3" },
        { "receive 5", true, 5, nullptr },
        { "transmit 9", false, 9, nullptr },
    };

    for (const auto& c : cases)
    {
        DanteFixture fixture;
        auto& a = fixture.addNew ("A", { "01" }, { "Left" }, { "" });
        auto& b = fixture.addNew ("B", { "01" }, {}, { "Left@A" });
        // Both scripted lists are changed so that the link no longer matches. If one of these
        // codes led to a rebuild, the link would go, so its survival shows that nothing was
        // rebuilt.
        b.physical.receiveConnections = juce::StringArray ("");
        a.physical.transmitLabels = juce::StringArray ("Other");

        XLogCapture log;

        if (c.input)
            b.device->receiveChannelChanged (c.code, 0);
        else
            a.device->transmitChannelChanged (c.code, 0);

        EXPECT_TRUE (DanteFixture::linked (a.out (0), b.in (0))) << c.name << ": nothing changes";

        if (c.line != nullptr)
        {
            EXPECT_TRUE (logged (log, c.line)) << c.name;
        }
        else
        {
            EXPECT_FALSE (logged (log, "Invalid event type")) << c.name;
        }
    }
}

TEST (DanteConnectionDetailContainer, ListsShorterThanTheChannelCountsBoundEveryWalk)
{
    DanteFixture fixture;
    // A has 64 outputs but one name, and B has 64 inputs but one connection and no transmit names
    // at all. Walking the lists by channel count would run past their ends.
    auto& a = fixture.make ("A", { "01" }, { "Left" }, { "" }, 1, 64);
    auto& b = fixture.make ("B", {}, {}, { "Left@A" }, 64, 64);
    fixture.add (a);
    fixture.add (b);

    EXPECT_TRUE (DanteFixture::linked (a.out (0), b.in (0)));

    // Channel 40 exists as a point but lies beyond the lists, so both rebuilds have to cope with a
    // missing entry and leave the link of channel 0 in place.
    b.device->receiveChannelChanged (3, 40);
    a.device->transmitChannelChanged (7, 40);
    EXPECT_TRUE (DanteFixture::linked (a.out (0), b.in (0)));
}

TEST (DanteConnectionDetailContainer, AnAddedDevicesNameCannotBreakTheLogLine)
{
    DanteFixture fixture;
    XLogCapture log;
    // The name holds a line break, which could start a line that looks like a separate error, and
    // an escape character, which could colour a terminal.
    fixture.addNew (juce::String ("amp\n*ERROR  * forged") + juce::String::charToString (0x1B) + "[31m", { "01" }, { "L" }, { "" });

    // Control characters are written out as visible text: the line break as a backslash and n, the
    // escape as a backslash and x1b.
    EXPECT_TRUE (logged (log, "Adding Device :amp\\n*ERROR  * forged\\x1b[31m numIn:1 numOut:1"));

    // Goes through every captured message, since the name may appear in more than the one line
    // above.
    for (const auto& message : log.getMessages())
        EXPECT_FALSE (message.containsAnyOf ("\r\n\x1b")) << message;
}

TEST (DanteConnectionDetailContainer, AddingLogsTheDeviceAndANullDeviceIsRefusedWithALine)
{
    DanteFixture fixture;
    XLogCapture log;
    // Three empty connections still count as three inputs, and two names as two outputs, which
    // gives the numbers in the log line.
    fixture.addNew ("A", { "01", "02" }, { "L", "R" }, { "", "", "" });

    EXPECT_TRUE (logged (log, "Adding Device :A numIn:3 numOut:2"));

    fixture.container->XreConstructDanteIOConnection (nullptr);
    EXPECT_TRUE (logged (log, "XDanteConnectionDetailContainer::XreConstructDanteIOConnection: Invalid object type passed in!"));

    // Code 3 passes the handler's check, so the null device is caught one step further in, and the
    // line names that inner method and not the handler.
    fixture.container->XdanteConnectionInputModifiedHandler (3, nullptr, 0);
    EXPECT_TRUE (logged (log, "XDanteConnectionDetailContainer::xreConstructDanteInputConnection: Invalid object type passed in!"));

    EXPECT_EQ (fixture.container->xgetDanteInputIO (nullptr, 0), nullptr);
    EXPECT_TRUE (logged (log, "XDanteConnectionDetailContainer::xgetDanteInputIO: Invalid object type passed in!"));
}
