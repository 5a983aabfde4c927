/*
 * Checks how the Dante configuration screen turns a device's reported rates, encodings, latency
 * and clock state into widgets, and which requests the widgets send. The fixture sets up a
 * plausible device; a test changes some values, attaches, and reads the screen back. Most tables
 * attach anew for each case, since attaching is what fills the screen. Requests are recorded as
 * text, so filling, re-ticking and repeated choices can be shown to send nothing.
 */
#include "DanteSetupTestSupport.h"
#include "gui/dialogs/XDanteDeviceSetupConfigScreen.h"

namespace
{
    using Kind = DantePhysicalDevice::Kind;

    class DanteConfigScreen : public DanteSetupTest
    {
    protected:
        // 48000 is the second of the three rates and 24 the second of the four encodings, so both
        // boxes start on item ID 2. The 16 frames per packet come back as the last number of each
        // latency request.
        DanteConfigScreen()
        {
            screen.setSize (576, 10);
            physical.record().XsetDanteAvailableSampleRates ({ 44100, 48000, 96000 });
            physical.record().XsetDanteSampleRate (48000);
            physical.record().XsetDanteAvailableEncodings ({ 16, 24, 32, 4864 });
            physical.record().XsetDanteEncoding (24);
            dante.device.framesPerPacket = 16;
        }

        // May be called several times in one test. Each call makes a new detail device and
        // attaches it, so values changed since the last call reach the screen, and the request
        // list starts empty again.
        void attach()
        {
            device = makeDetailDevice (physical.get());
            screen.XsetDevice (device.get(), true);
            dante.requests.clear();
        }

        // The selection is made silently and the handler then called by hand, so it runs exactly
        // once and needs no message loop.
        void choose (juce::ComboBox& box, int itemID)
        {
            box.setSelectedId (itemID, juce::dontSendNotification);
            screen.comboBoxChanged (&box);
        }

        // Returns the value of the first ticked toggle, so toggle 3 gives 1000. The -1 for no tick
        // equals none of the expected values, so a missing tick fails the test.
        int tickedLatency()
        {
            for (int k = 0; k < XDanteDeviceSetupConfigScreen::numLatencies; ++k)
                if (screen.getLatencyToggle (k).getToggleState())
                    return XDanteDeviceSetupConfigScreen::latencyValues[(size_t) k];

            return -1;
        }

        // Joins each text with its item ID, as in "48000=2", so that one comparison covers the
        // texts, the IDs and their order.
        juce::StringArray itemTexts (juce::ComboBox& box)
        {
            juce::StringArray items;

            for (int i = 0; i < box.getNumItems(); ++i)
                items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

            return items;
        }

        DantePhysicalDevice physical;
        XDanteDeviceSetupConfigScreen screen;
        std::unique_ptr<XDanteConnectionDetailDevice> device;
    };
}

//==============================================================================
TEST_F (DanteConfigScreen, ListsTheSupportedRatesAndEncodingsAndSendsOnlyANewChoice)
{
    attach();

    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 576, 380));
    EXPECT_EQ (itemTexts (screen.getSamplingRateBox()), juce::StringArray ({ "44100=1", "48000=2", "96000=3" }));
    EXPECT_EQ (screen.getSamplingRateBox().getSelectedId(), 2);
    EXPECT_EQ (itemTexts (screen.getEncodingBox()), juce::StringArray ({ "PCM16=1", "PCM24=2", "PCM32=3", "RAW 32=4" }));
    EXPECT_EQ (screen.getEncodingBox().getSelectedId(), 2);
    EXPECT_TRUE (dante.requests.isEmpty()) << "filling sends nothing";

    // Item 3 is 96000 and differs from the current 48000, so it is sent. Item 2 is the device's
    // current rate and sends nothing: the comparison is with what the device reports, not with the
    // previous choice, since the record still says 48000. The encodings behave alike, item 4 being
    // sent as its raw value 4864.
    choose (screen.getSamplingRateBox(), 3);
    choose (screen.getSamplingRateBox(), 2);
    choose (screen.getEncodingBox(), 4);
    choose (screen.getEncodingBox(), 2);
    EXPECT_EQ (dante.requests, juce::StringArray ({ "rate 96000", "encoding 4864" }));
}

TEST_F (DanteConfigScreen, AnEmptyListHoldsOnlyTheMessageOrTheCurrentValueAndSendsNothing)
{
    // With an empty list the box gets a single item with ID 99999: the current value if there is
    // one, otherwise a message. Real entries are numbered from 1, so this ID stands apart from a
    // list position.
    struct Case { const char* name; juce::uint64 rate, encoding; const char* rateItem; const char* encodingItem; };
    const Case cases[] = {
        { "nothing current", 0,     0,  "message row 106=99999", "message row 107=99999" },
        { "current values",  48000, 24, "48000=99999",           "PCM24=99999" },
    };

    for (const auto& c : cases)
    {
        physical.record().XsetDanteAvailableSampleRates ({});
        physical.record().XsetDanteAvailableEncodings ({});
        physical.record().XsetDanteSampleRate (c.rate);
        physical.record().XsetDanteEncoding (c.encoding);
        attach();

        EXPECT_EQ (itemTexts (screen.getSamplingRateBox()), juce::StringArray (c.rateItem)) << c.name;
        EXPECT_EQ (screen.getSamplingRateBox().getSelectedId(), 99999) << c.name;
        EXPECT_EQ (itemTexts (screen.getEncodingBox()), juce::StringArray (c.encodingItem)) << c.name;

        // Choosing the single item must not be taken for a list position, because there is no
        // entry behind it to send.
        choose (screen.getSamplingRateBox(), 99999);
        choose (screen.getEncodingBox(), 99999);
        EXPECT_TRUE (dante.requests.isEmpty()) << c.name;
    }
}

TEST_F (DanteConfigScreen, ACurrentValueOutsideTheListSelectsNothing)
{
    physical.record().XsetDanteSampleRate (88200);
    attach();

    EXPECT_EQ (screen.getSamplingRateBox().getNumItems(), 3);
    // ID 0 is how a JUCE combo box reports that no item is selected. The three listed rates
    // remain, and 88200 is not added to them.
    EXPECT_EQ (screen.getSamplingRateBox().getSelectedId(), 0);
}

TEST_F (DanteConfigScreen, TheLatencyTickIsTheFirstValueNotBelowTheDevicesLatency)
{
    // The cases sit on and directly after the steps: 150 ticks 150, while 151 already moves up to
    // 250. Zero takes the smallest step, and 90000, above all steps, takes the largest, so one
    // toggle is ticked whatever the device reports.
    struct Case { juce::uint64 latency; int ticked; };
    const Case cases[] = { { 0, 150 }, { 150, 150 }, { 151, 250 }, { 500, 500 }, { 1000, 1000 },
                           { 1001, 2000 }, { 2000, 2000 }, { 2001, 5000 }, { 90000, 5000 } };

    for (const auto& c : cases)
    {
        dante.device.latency = c.latency;
        attach();
        EXPECT_EQ (tickedLatency(), c.ticked) << c.latency;
    }
}

TEST_F (DanteConfigScreen, LatenciesBelowTheMinimumAreDisabledWithTwoHundredWhenNoneIsReported)
{
    // A toggle is enabled when its value is at least the minimum. A minimum of 0 counts as 200,
    // which rules out 150 but keeps 250; a reported 150 is used as it is and enables all six.
    struct Case { juce::uint64 minimum; std::array<bool, 6> enabled; };
    const Case cases[] = {
        { 0,    { false, true,  true,  true, true, true } },
        { 500,  { false, false, true,  true, true, true } },
        { 150,  { true,  true,  true,  true, true, true } },
        { 5000, { false, false, false, false, false, true } },
    };

    for (const auto& c : cases)
    {
        dante.device.minimumLatency = c.minimum;
        attach();

        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (screen.getLatencyToggle (k).isEnabled(), c.enabled[(size_t) k]) << c.minimum << " toggle " << k;
    }
}

TEST_F (DanteConfigScreen, TogglesSendTheirStateAndADetailChangeReticksWithoutSending)
{
    dante.device.latency = 1000;
    attach();

    auto& ticked = screen.getLatencyToggle (3);
    ASSERT_TRUE (ticked.getToggleState());
    // The handler sends the latency of the toggle it is given without comparing it with the
    // device's, unlike the rate and encoding boxes.
    screen.buttonClicked (&ticked);
    EXPECT_EQ (dante.requests, juce::StringArray ({ "latency 1000 16" })) << "the ticked one is sent again";

    auto& other = screen.getLatencyToggle (1);
    // The state is set before the handler is called, because JUCE would have changed it by the
    // time a real click reports. Setting it also clears toggle 3 through the radio group.
    other.setToggleState (true, juce::dontSendNotification);
    screen.buttonClicked (&other);
    EXPECT_FALSE (ticked.getToggleState()) << "one radio group";

    screen.getPreferredMasterToggle().setToggleState (true, juce::dontSendNotification);
    screen.buttonClicked (&screen.getPreferredMasterToggle());
    screen.getPreferredMasterToggle().setToggleState (false, juce::dontSendNotification);
    screen.buttonClicked (&screen.getPreferredMasterToggle());
    EXPECT_EQ (dante.requests, juce::StringArray ({ "latency 1000 16", "latency 250 16", "master 1", "master 0" }));

    dante.requests.clear();
    // The new values differ from what the last clicks left, 250 and no preferred master, so the
    // checks below can pass only if the screen rereads the device.
    dante.device.latency = 5000;
    physical.record().XsetDanteClockPreferredMaster (true);
    screen.XdanteDetailsChanged();
    EXPECT_EQ (tickedLatency(), 5000);
    EXPECT_TRUE (screen.getPreferredMasterToggle().getToggleState());
    EXPECT_TRUE (dante.requests.isEmpty());
}

TEST_F (DanteConfigScreen, TheClockIsSyncWhenAnInterfaceIsSynchronisedAndGreenWhenTheDeviceClockIsGood)
{
    // State 6 on an interface within the count gives the text SYNC and green. Failing that, the
    // text is the device's own status name, and status 3 still gives green. The case "in sync past
    // the count" has its 6 on interface 1 with a count of 1, so it is ignored. The case "neither"
    // uses 6 as the device status, which must not be mistaken for an interface's state.
    struct Case { const char* name; int interfaces; juce::int32 state0, state1, status; const char* text; bool green; };
    const Case cases[] = {
        { "interface 1 in sync",        2, 0, 6, 2, "SYNC",   true },
        { "interface 0 in sync",        1, 6, 0, 2, "SYNC",   true },
        { "in sync past the count",     1, 0, 6, 2, "Status", false },
        { "good device clock",          2, 0, 0, 3, "Status", true },
        { "neither",                    2, 1, 1, 6, "Status", false },
        { "three interfaces read two",  3, 0, 0, 2, "Status", false },
    };

    for (const auto& c : cases)
    {
        physical.record().XsetDanteNumInterface (c.interfaces);
        dante.interfaces[0].clockState = c.state0;
        dante.interfaces[1].clockState = c.state1;
        dante.device.clockStatus = c.status;
        dante.device.clockStatusName = "Status";
        attach();

        EXPECT_EQ (screen.getClockText(), c.text) << c.name;
        EXPECT_EQ (screen.getIndicatorColour(), c.green ? juce::Colour (0xff00ff00) : juce::Colour (0xffffff00)) << c.name;

        // The indicator at (195, clock top + 23), clock top 100.
        const auto pixel = screen.createComponentSnapshot (screen.getLocalBounds()).getPixelAt (202, 130);
        // Reads the painted image and not just the stored colour. The point lies 7 pixels right of
        // and 7 below the indicator's corner at (195, 123), well inside it.
        EXPECT_EQ (pixel, screen.getIndicatorColour()) << c.name;
    }
}

TEST_F (DanteConfigScreen, TheInterfacesLineNamesPrimaryAndSecondary)
{
    dante.interfaces[0].clockStateName = "Follower";
    dante.interfaces[1].clockStateName = "Leader";

    // The line has room for two names: a count of 4 reads the same as a count of 2, and a count of
    // 0 leaves it empty.
    struct Case { int interfaces; const char* line; };
    const Case cases[] = { { 0, "" }, { 1, "Primary: Follower" }, { 2, "Primary: Follower    Secondary: Leader" },
                           { 4, "Primary: Follower    Secondary: Leader" } };

    for (const auto& c : cases)
    {
        physical.record().XsetDanteNumInterface (c.interfaces);
        attach();
        EXPECT_EQ (screen.getInterfacesLine(), c.line) << c.interfaces;
    }
}

TEST_F (DanteConfigScreen, WithoutAPhysicalDeviceTheClockIsYellowAndNothingIsSent)
{
    device = makeDetailDevice (nullptr);
    // Attached without the helper, so the request list is not cleared and the last check also
    // covers attaching.
    screen.XsetDevice (device.get(), true);

    EXPECT_EQ (screen.getIndicatorColour(), juce::Colour (0xffffff00));
    EXPECT_EQ (itemTexts (screen.getSamplingRateBox()), juce::StringArray ("message row 106=99999"));
    // The same result as for a reported latency and minimum of 0: the smallest step is ticked, yet
    // disabled because it lies below 200.
    EXPECT_EQ (tickedLatency(), 150);
    EXPECT_FALSE (screen.getLatencyToggle (0).isEnabled());

    screen.buttonClicked (&screen.getLatencyToggle (0));
    screen.buttonClicked (&screen.getPreferredMasterToggle());
    EXPECT_TRUE (dante.requests.isEmpty());
}

TEST_F (DanteConfigScreen, WithoutADeviceItIsTenHighAndHidesItsWidgets)
{
    screen.XsetDevice (nullptr, true);

    EXPECT_EQ (screen.getHeight(), 10);
    EXPECT_FALSE (screen.getSamplingRateBox().isVisible());
    EXPECT_FALSE (screen.getPreferredMasterToggle().isVisible());
    EXPECT_FALSE (screen.getLatencyToggle (5).isVisible());
}

TEST_F (DanteConfigScreen, WithoutMonitoringRateEncodingAndClockingAreUnavailableWhileTheLatencyStays)
{
    // Set before attaching, since availability is read as the screen is filled.
    dante.monitoringUnavailableText = "Dante monitoring unavailable: no local control-and-monitoring server";
    attach();

    EXPECT_FALSE (screen.getSamplingRateBox().isVisible());
    EXPECT_FALSE (screen.getEncodingBox().isVisible());
    EXPECT_FALSE (screen.getPreferredMasterToggle().isVisible()) << "its state is a stale report";
    EXPECT_TRUE (screen.getLatencyToggle (3).isEnabled()) << "the latency is routing's";

    // Back, the boxes list what the device reports now.
    physical.record().XsetDanteSampleRate (96000);
    dante.monitoringUnavailableText.clear();
    // The detail change makes the screen look at the availability again, so no new attach is
    // needed. Item 3 is 96000, the rate set while the box was hidden.
    screen.XdanteDetailsChanged();

    EXPECT_TRUE (screen.getSamplingRateBox().isVisible());
    EXPECT_EQ (screen.getSamplingRateBox().getSelectedId(), 3);
    EXPECT_TRUE (screen.getPreferredMasterToggle().isVisible());
    EXPECT_TRUE (dante.requests.isEmpty());
}
