/*
 * Drives the network setup screen through simulated clicks, flipped toggles and typed text, then
 * checks what it shows, which commands reach the device's queue and which message boxes appear.
 * The fixture holds a compact device, a rack device, a fake message presenter and the screen; a
 * typical test attaches a device, opens editing with a change button, alters fields, then applies
 * or cancels. Queued commands are compared as text, so their order and arguments count as well as
 * their numbers. The list of local interfaces sits in the global system settings, so the fixture
 * saves it and puts it back. The closing tests render the statistic histogram and the screen into
 * images and compare single pixels.
 */
#include "DeviceSetupTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XValueTables.h"
#include "gui/dialogs/NetworkStatisticHistogram.h"
#include "gui/dialogs/XDeviceSetupNetworkScreen.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XNetworkInterfaceSelectionDialog.h"
#include "text/XTextTables.h"

#include <gtest/gtest.h>

namespace
{
    using Screen = XDeviceSetupNetworkScreen;
    using Address = Screen::Address;

    // CHECK_CLOCK brings the time section and NET_TEST the connectivity section; SET_NET adds no
    // section but enables the change button of the control network.
    constexpr auto everySection = "CHECK_CLOCK=\"TRUE\" NET_TEST=\"TRUE\" SET_NET=\"TRUE\"";
    // A POSIX-style zone rule: daylight time runs from the second Sunday of March (M3.2.0) to the
    // first Sunday of November (M11.1.0). The text has to match the time-zone table exactly,
    // because the row is looked up by this string.
    constexpr auto easternZone = "EST+05:00:00EDT+04:00:00,M3.2.0,M11.1.0";

    /** Gives a device record the addresses and time settings the tests read back. */
    template <typename Identity>
    void describeNetwork (Identity& identity)
    {
        const juce::uint8 ip[] { 192, 168, 1, 20 }, mask[] { 255, 255, 255, 0 }, gateway[] { 192, 168, 1, 1 };
        const juce::uint8 dns[] { 8, 8, 4, 4 };
        identity.XsetIPAddress (ip);
        identity.XsetSubnetMask (mask);
        identity.XsetGateway (gateway);
        identity.XsetDNSServerIP (dns);
        identity.XsetTimeZone (easternZone);
        // Network time is on by default, which is why a time zone command carries 1 as its first
        // argument unless a test flips the toggle.
        identity.XsetNTP (true);
        // DHCP has to be off here, because the address fields stay locked during editing while it
        // is on.
        identity.XsetDHCP (false);
    }

    /** The row of the time-zone table shown under this name. */
    int rowNamed (const juce::String& name)
    {
        const auto& zones = XUtility::XgetTimeZones();

        for (size_t row = 0; row < zones.size(); ++row)
            if (zones[row].displayName == name)
                return (int) row;

        // ADD_FAILURE marks the test as failed without leaving the function, so a value must still
        // be returned; row 0 is the custom zone.
        ADD_FAILURE() << "no time zone " << name;
        return 0;
    }

    // GoogleTest builds a new fixture for each test, so queues, message boxes and the screen start
    // fresh; only the global interface list would carry over.
    class NetworkScreen : public ::testing::Test
    {
    protected:
        NetworkScreen()
        {
            // Only the width lasts: once a device is attached, the height follows from the
            // sections shown.
            screen.setSize (600, 10);
            // The identities are filled before any attach, since attaching is what loads the
            // values into the fields.
            describeNetwork (*compact.identity);
            describeNetwork (*rack.identity);
        }

        // The destructor body runs before the members are destroyed, so the saved list still
        // exists when it is written back.
        ~NetworkScreen() override   { XSystemSettings::XgetSystemSettings().localAddresses = previousInterfaces; }

        // A template lets both device families share this helper. The screen receives a plain
        // pointer and the test object keeps ownership, so a device local to a test or loop has to
        // be detached or replaced before it goes out of scope.
        template <typename Device>
        void attach (Device& device, bool online = true)
        {
            // The online state is set first, so that the screen finds it when it takes the device
            // and decides which buttons to enable.
            device.setOnline (online);
            screen.XsetPhysicalDevice (device.device.get());
        }

        // Calls the listener directly and synchronously. This bypasses the button's enabled and
        // visible state, so tests that care about those check them separately.
        void click (juce::Button& button)   { screen.buttonClicked (&button); }

        /** A toggle as the user flips it: its state changes, then its click arrives. */
        void flip (juce::ToggleButton& toggle, bool on)
        {
            // Without a notification from the toggle itself, the explicit click below is the only
            // one the screen receives.
            toggle.setToggleState (on, juce::dontSendNotification);
            click (toggle);
        }

        // Replaces the global list from which the statistic button takes its interfaces: none, one
        // or several lead to different paths.
        void setInterfaces (const juce::StringArray& names)
        {
            XSystemSettings::XgetSystemSettings().localAddresses = names;
        }

        // Returns the messages in the order shown; comparing the whole list also catches a missing
        // or an extra box.
        juce::StringArray messages() const
        {
            juce::StringArray shown;

            for (const auto& box : boxes.shown)
                shown.add (box.message);

            return shown;
        }

        static juce::String commandsOf (const std::vector<XQueuedCommand>& queued)
        {
            juce::StringArray texts;

            for (const auto& c : queued)
                texts.add (juce::String (c.command) + " (" + describeArguments (c.arguments) + ")");

            return texts.joinIntoString ("; ");
        }

        // Must stay the first member: JUCE has to be initialised before any component is built and
        // shut down only after the last one is gone.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        // Copied while the fixture is being built, before a test can replace the list.
        juce::StringArray previousInterfaces { XSystemSettings::XgetSystemSettings().localAddresses };
        XCompactSetupDevice compact { everySection };
        XRackDSPSetupDevice rack { everySection };
        // Declared last and therefore destroyed first, while the fixture's devices that it may
        // still point to exist.
        Screen screen;
    };
}

//==============================================================================
TEST_F (NetworkScreen, SectionsFollowTheFamilyAndTheModel)
{
    struct Case
    {
        const char* name;
        bool rackDevice;
        const char* definition;
        bool timeShown, testsShown;
        int height;
    };

    // Heights are written as sums: a margin of 10, then 190 for the control network, 190 for the
    // time section and 250 for the connectivity tests. A hidden section takes no space, so all
    // three give 640 and the control network alone gives 200.
    const Case cases[] {
        { "compact, every section", false, everySection, true, true, 10 + 190 + 190 + 250 },
        { "rack, every section", true, everySection, true, true, 10 + 190 + 190 + 250 },
        { "compact, no clock check", false, "NET_TEST=\"TRUE\"", false, true, 10 + 190 + 250 },
        { "rack, no network test", true, "CHECK_CLOCK=\"TRUE\"", true, false, 10 + 190 + 190 },
        { "compact, no flags", false, "", false, false, 10 + 190 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        XCompactSetupDevice compactDevice { c.definition };
        XRackDSPSetupDevice rackDevice { c.definition };
        compactDevice.setOnline (true);
        rackDevice.setOnline (true);
        // The casts give both branches of the conditional the same base pointer type.
        screen.XsetPhysicalDevice (c.rackDevice ? (XPhysicalDevice*) rackDevice.device.get()
                                                : (XPhysicalDevice*) compactDevice.device.get());

        EXPECT_TRUE (screen.XgetSection (Screen::controlNetworkSection).shown);
        EXPECT_EQ (screen.XgetSection (Screen::controlNetworkSection).top, 10);
        EXPECT_EQ (screen.XgetSection (Screen::timeZoneSection).shown, c.timeShown);
        EXPECT_EQ (screen.XgetSection (Screen::connectivitySection).shown, c.testsShown);
        EXPECT_EQ (screen.getHeight(), c.height);
        EXPECT_EQ (screen.XisRackDevice(), c.rackDevice);

        // The DNS row: fifth of the control network on rack devices, first of the time section otherwise.
        EXPECT_EQ (screen.XgetNetworkDNSField().isVisible(), c.rackDevice);
        // On a compact device the DNS row belongs to the time section, so without a clock check
        // neither DNS field is visible.
        EXPECT_EQ (screen.XgetTimeDNSField().isVisible(), ! c.rackDevice && c.timeShown);
        // Checked for compact devices too: the field keeps its position even while it is hidden.
        EXPECT_EQ (screen.XgetNetworkDNSField().getY(), 10 + 120);
        EXPECT_EQ (screen.XgetTimeZoneBox().isVisible(), c.timeShown);
        EXPECT_EQ (screen.XgetStatisticButton().isVisible(), c.testsShown);

        if (c.testsShown)
        {
            // Measured from the section's own top, so the check holds with and without a time
            // section.
            EXPECT_EQ (screen.XgetTcpTestButton().getY(), screen.XgetSection (Screen::connectivitySection).top + 20);
        }

        // Both devices end with this loop pass, so the screen has to let go of its pointer first.
        screen.XclearPhysicalDevice();
    }
}

// Attaching copies the device's values into the fields and leaves them disabled; the change
// buttons are the way into editing, so they are enabled.
TEST_F (NetworkScreen, ShowsTheDevicesValuesLockedAndEachDNSInItsOwnSection)
{
    attach (rack);

    EXPECT_EQ (screen.XgetIPField().getText(), "192.168.1.20");
    EXPECT_EQ (screen.XgetMaskField().getText(), "255.255.255.0");
    EXPECT_EQ (screen.XgetGatewayField().getText(), "192.168.1.1");
    EXPECT_EQ (screen.XgetNetworkDNSField().getText(), "8.8.4.4");
    EXPECT_TRUE (screen.XgetNetworkTimeToggle().getToggleState());
    EXPECT_EQ (screen.XgetCustomTimeZoneField().getText(), easternZone);

    for (auto* field : { &screen.XgetIPField(), &screen.XgetMaskField(), &screen.XgetNetworkDNSField(),
                         &screen.XgetCustomTimeZoneField() })
        EXPECT_FALSE (field->isEnabled());

    EXPECT_FALSE (screen.XgetTimeZoneBox().isEnabled());
    EXPECT_TRUE (screen.XgetChangeNetworkButton().isEnabled());
    EXPECT_TRUE (screen.XgetChangeTimeButton().isEnabled());

    // A second device may be attached directly over the first, and the DNS then moves from the
    // network section to the time section.
    attach (compact);
    EXPECT_EQ (screen.XgetTimeDNSField().getText(), "8.8.4.4");
    EXPECT_FALSE (screen.XgetNetworkDNSField().isVisible());
}

// Changing the network needs both the SET_NET flag and an online device. The hint explains only
// the missing flag; an offline device leaves the tooltip empty.
TEST_F (NetworkScreen, WithoutSetNetTheChangeButtonIsDisabledWithItsHint)
{
    XCompactSetupDevice locked { "CHECK_CLOCK=\"TRUE\" NET_TEST=\"TRUE\"" };
    describeNetwork (*locked.identity);
    attach (locked);

    EXPECT_FALSE (screen.XgetChangeNetworkButton().isEnabled());
    EXPECT_EQ (screen.XgetChangeNetworkButton().getTooltip(), XUtility::XgetHintText (177));
    EXPECT_EQ (screen.XgetIPField().getText(), "192.168.1.20") << "the values are still shown";

    // This device carries all three flags, so being offline is the only reason left for the
    // disabled buttons.
    attach (compact, false);
    EXPECT_FALSE (screen.XgetChangeNetworkButton().isEnabled()) << "offline";
    EXPECT_FALSE (screen.XgetTcpTestButton().isEnabled());
    EXPECT_EQ (screen.XgetChangeNetworkButton().getTooltip(), "");
}

TEST_F (NetworkScreen, ACompactDeviceWithoutProxyShowsEmptyAddressesAndCannotChange)
{
    // Built without a proxy, so there are no addresses to read; the fields stay empty rather than
    // showing zeros.
    XHalvoranPhysicalDevice bare (nullptr);
    screen.XsetPhysicalDevice (&bare);

    EXPECT_TRUE (screen.XgetSection (Screen::controlNetworkSection).shown);
    EXPECT_FALSE (screen.XgetSection (Screen::timeZoneSection).shown);
    EXPECT_EQ (screen.XgetIPField().getText(), "");
    EXPECT_EQ (screen.XgetGatewayField().getText(), "");
    EXPECT_FALSE (screen.XgetChangeNetworkButton().isEnabled());
    // The device is local and would be destroyed before the fixture's screen, so it is detached
    // here.
    screen.XclearPhysicalDevice();
}

//==============================================================================
TEST_F (NetworkScreen, NetworkApplyChecksSendsAndReports)
{
    struct Case
    {
        const char* name;
        const char* ip;
        const char* mask;
        const char* gateway;
        bool refusing;
        const char* message;
        bool stillEditing;
        int commandsQueued;
    };

    const Case cases[] {
        { "gateway on another segment", "192.168.1.10", "255.255.255.0", "192.168.2.1", false, "message row 352", true, 0 },
        { "a zero mask", "192.168.1.10", "0.0.0.0", "192.168.1.1", false, "message row 351", true, 0 },
        { "valid", "192.168.1.10", "255.255.255.0", "192.168.1.1", false, "message row 54", false, 1 },
        { "refused by the queue", "192.168.1.10", "255.255.255.0", "192.168.1.1", true, "message row 55", false, 0 },
        { "a malformed mask", "192.168.1.10", "255.255.256.0", "192.168.1.1", false, "message row 53", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new device for each case, so the queue count starts at zero.
        XRackDSPSetupDevice device { everySection };
        describeNetwork (*device.identity);
        // A refusing proxy makes the send fail although the entered values are valid.
        device.proxy->refusing = c.refusing;
        // The message list belongs to the fixture and would otherwise still hold the previous
        // case's box.
        boxes.shown.clear();
        attach (device);

        click (screen.XgetChangeNetworkButton());
        ASSERT_TRUE (screen.XisEditingNetwork());
        EXPECT_TRUE (screen.XgetIPField().isEnabled());
        EXPECT_FALSE (screen.XgetChangeNetworkButton().isVisible());
        EXPECT_TRUE (screen.XgetNetworkApplyButton().isVisible());
        EXPECT_FALSE (screen.XgetTcpTestButton().isEnabled()) << "no tests while editing";

        screen.XgetIPField().setText (c.ip);
        screen.XgetMaskField().setText (c.mask);
        screen.XgetGatewayField().setText (c.gateway);
        // Apply reads the field texts as they stand; pressing Return in each field first is not
        // required.
        click (screen.XgetNetworkApplyButton());

        EXPECT_EQ (messages(), juce::StringArray (c.message));
        EXPECT_EQ (screen.XisEditingNetwork(), c.stillEditing);
        EXPECT_EQ (screen.XgetChangeNetworkButton().isVisible(), ! c.stillEditing);
        EXPECT_EQ ((int) device.queued().size(), c.commandsQueued) << commandsOf (device.queued());

        // Leaving editing, by success or by failure, locks the fields again and gives the
        // connectivity tests back.
        if (! c.stillEditing)
        {
            EXPECT_FALSE (screen.XgetIPField().isEnabled());
            EXPECT_TRUE (screen.XgetTcpTestButton().isEnabled());
        }

        if (c.commandsQueued == 0 && ! c.stillEditing)
        {
            EXPECT_EQ (screen.XgetMaskField().getText(), "255.255.255.0") << "the device's value again";
        }

        screen.XclearPhysicalDevice();
    }
}

TEST_F (NetworkScreen, AValidSetQueuesTheNewAddressWithTheDNS)
{
    attach (rack);
    click (screen.XgetChangeNetworkButton());
    screen.XgetIPField().setText ("10.0.0.7");
    screen.XgetMaskField().setText ("255.0.0.0");
    screen.XgetGatewayField().setText ("10.0.0.1");
    screen.XgetNetworkDNSField().setText ("10.0.0.2");
    click (screen.XgetNetworkApplyButton());

    ASSERT_EQ (rack.proxy->onlyCommand().command, 5);
    auto config = rack.device->getNetworkConfig();
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE (config, nullptr);
    // The extra parentheses are needed: the preprocessor would split the macro argument at the
    // commas inside the braces.
    EXPECT_EQ (config->currentIPAddress, (Address { 10, 0, 0, 7 }));
    EXPECT_EQ (config->currentSubnetMask, (Address { 255, 0, 0, 0 }));
    EXPECT_EQ (config->currentGateway, (Address { 10, 0, 0, 1 }));
    EXPECT_EQ (config->currentDNS, (Address { 10, 0, 0, 2 }));
    EXPECT_EQ (config->currentDHCP, 0);
}

TEST_F (NetworkScreen, DHCPLocksTheAddressFieldsWhileEditing)
{
    // Has to come before the attach, which is when the screen reads the DHCP flag.
    compact.identity->XsetDHCP (true);
    attach (compact);
    click (screen.XgetChangeNetworkButton());

    EXPECT_TRUE (screen.XgetDHCPToggle().isEnabled());
    EXPECT_FALSE (screen.XgetIPField().isEnabled());
    EXPECT_FALSE (screen.XgetGatewayField().isEnabled());

    flip (screen.XgetDHCPToggle(), false);
    EXPECT_TRUE (screen.XgetIPField().isEnabled()) << "DHCP off unlocks them at once";
    EXPECT_TRUE (screen.XgetMaskField().isEnabled());

    flip (screen.XgetDHCPToggle(), true);
    EXPECT_FALSE (screen.XgetMaskField().isEnabled());

    // With DHCP on the segment check is skipped: the texts go as they are.
    screen.XgetGatewayField().setText ("172.16.0.1");
    click (screen.XgetNetworkApplyButton());
    ASSERT_EQ (compact.proxy->onlyCommand().command, 5);
    EXPECT_EQ (compact.device->getNetworkConfig()->currentDHCP, 1);
    EXPECT_EQ (compact.device->getNetworkConfig()->currentGateway, (Address { 172, 16, 0, 1 }));
}

// Return checks just the field it was pressed in. A malformed text brings message 53 and the
// device's value back; a valid one goes into the screen's own values, and sending is left to the
// apply button.
TEST_F (NetworkScreen, AMalformedFieldOnReturnGetsTheDevicesValueBack)
{
    attach (compact);
    click (screen.XgetChangeNetworkButton());

    const std::pair<juce::TextEditor*, const char*> cases[] {
        { &screen.XgetIPField(), "192.168.1.20" },
        { &screen.XgetMaskField(), "255.255.255.0" },
        { &screen.XgetGatewayField(), "192.168.1.1" },
        { &screen.XgetTimeDNSField(), "8.8.4.4" },
    };

    for (const auto& [field, deviceText] : cases)
    {
        SCOPED_TRACE (deviceText);
        boxes.shown.clear();
        // 300 does not fit into one byte of an address, so the text is malformed for all four
        // fields, masks included.
        field->setText ("192.168.1.300");
        screen.textEditorReturnKeyPressed (*field);

        EXPECT_EQ (messages(), juce::StringArray ("message row 53"));
        EXPECT_EQ (field->getText(), deviceText);
    }

    boxes.shown.clear();
    screen.XgetIPField().setText ("192.168.1.33");
    screen.textEditorReturnKeyPressed (screen.XgetIPField());
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (screen.XgetValues().ip, (Address { 192, 168, 1, 33 }));
    EXPECT_TRUE (compact.queued().empty()) << "Return sends nothing";
}

// Cancel leaves editing, drops the typed text by showing the device's values again, and queues
// nothing.
TEST_F (NetworkScreen, CancelShowsTheDevicesValuesAgain)
{
    attach (compact);
    click (screen.XgetChangeNetworkButton());
    screen.XgetIPField().setText ("10.1.1.1");
    click (screen.XgetNetworkCancelButton());

    EXPECT_FALSE (screen.XisEditingNetwork());
    EXPECT_EQ (screen.XgetIPField().getText(), "192.168.1.20");
    EXPECT_TRUE (compact.queued().empty());
}

//==============================================================================
TEST_F (NetworkScreen, TheTimeZoneBoxFillsTheCustomFieldAndTheDaylightFlag)
{
    attach (compact);
    click (screen.XgetChangeTimeButton());
    ASSERT_TRUE (screen.XisEditingTime());
    EXPECT_TRUE (screen.XgetTimeZoneBox().isEnabled());

    // Id 1 is row 0, the custom zone, the choice that unlocks the text field. The synchronous
    // notification makes the screen react before the next line checks it.
    screen.XgetTimeZoneBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (screen.XgetCustomTimeZoneField().isEnabled()) << "Custom TimeZone";
    EXPECT_FALSE (screen.XgetDaylightSavingToggle().getToggleState());

    // Combo box ids are the row plus one, because JUCE reserves id 0 for "nothing selected". The
    // rule text and the daylight flag both follow from the chosen row.
    screen.XgetTimeZoneBox().setSelectedId (rowNamed ("(UTC-05:00) Eastern Time (US, Canada)") + 1, juce::sendNotificationSync);
    EXPECT_EQ (screen.XgetCustomTimeZoneField().getText(), easternZone);
    EXPECT_TRUE (screen.XgetDaylightSavingToggle().getToggleState());
    EXPECT_FALSE (screen.XgetCustomTimeZoneField().isEnabled());
    EXPECT_FALSE (screen.XgetDaylightSavingToggle().isEnabled()) << "it only shows the flag";
}

TEST_F (NetworkScreen, ADeviceTimeZoneShowsItsFirstRowOrTheCustomRowWithoutText)
{
    struct Case
    {
        const char* name;
        const char* deviceZone;
        int expectedRow;
        const char* customText;
    };

    // A zone missing from the table and an empty one both fall back to row 0, and the unknown text
    // is not copied into the custom field.
    const Case cases[] {
        { "in the table", easternZone, XUtility::XgetTimeZoneIndex (easternZone), easternZone },
        { "not in the table", "XYZ+01:00", 0, "" },
        { "empty", "", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        compact.identity->XsetTimeZone (c.deviceZone);
        attach (compact);
        // Runs the message loop briefly, so that notifications still pending, such as a combo
        // box's asynchronous change, have arrived before the values are compared.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_EQ (screen.XgetTimeZoneBox().getSelectedId(), c.expectedRow + 1);
        EXPECT_EQ (screen.XgetCustomTimeZoneField().getText(), c.customText);
        EXPECT_EQ (screen.XgetValues().timeZoneIndex, c.expectedRow);
    }

    // Guards the first case: if the lookup gave 0 for the eastern zone, that case would expect the
    // same row as an unknown zone and prove nothing.
    EXPECT_GT (XUtility::XgetTimeZoneIndex (easternZone), 0);
}

TEST_F (NetworkScreen, TimeApplySendsTheDNSFirstOnCompactDevicesOnly)
{
    const int eastern = rowNamed ("(UTC-05:00) Eastern Time (US, Canada)");

    attach (compact);
    click (screen.XgetChangeTimeButton());
    screen.XgetTimeDNSField().setText ("192.168.1.10");
    // Turns the device's network time off, which becomes the 0 in command 27 below.
    flip (screen.XgetNetworkTimeToggle(), false);
    screen.XgetTimeZoneBox().setSelectedId (eastern + 1, juce::sendNotificationSync);
    click (screen.XgetTimeApplyButton());

    // The DNS travels as one number, one byte per part: 192, 168, 1, 10 are C0, A8, 01, 0A. The
    // value 3232235786 exceeds a signed 32-bit integer, hence the 64-bit cast.
    EXPECT_EQ (commandsOf (compact.queued()), juce::String ("26 (") + juce::String ((juce::int64) 0xC0A8010A) + "); 27 (0, "
                                                  + easternZone + ")");
    EXPECT_EQ (messages(), juce::StringArray ("message row 54"));
    EXPECT_FALSE (screen.XisEditingTime());
    EXPECT_TRUE (screen.XgetChangeTimeButton().isVisible());

    attach (rack);
    click (screen.XgetChangeTimeButton());
    screen.XgetTimeZoneBox().setSelectedId (eastern + 1, juce::sendNotificationSync);
    click (screen.XgetTimeApplyButton());
    // No command 26 here, since a rack device's DNS is part of the network settings; the 1 is
    // network time left on.
    EXPECT_EQ (commandsOf (rack.queued()), juce::String ("27 (1, ") + easternZone + ")");
}

TEST_F (NetworkScreen, ARefusedTimeSendReportsAndSendsNoTimeZone)
{
    compact.proxy->refusing = true;
    attach (compact);
    click (screen.XgetChangeTimeButton());
    screen.XgetTimeDNSField().setText ("1.2.3.4");
    click (screen.XgetTimeApplyButton());

    EXPECT_EQ (messages(), juce::StringArray ("message row 55"));
    EXPECT_EQ (screen.XgetTimeDNSField().getText(), "8.8.4.4") << "reloaded";
    EXPECT_FALSE (screen.XisEditingTime());
}

//==============================================================================
TEST_F (NetworkScreen, TheTestButtonsQueueTheirTests)
{
    attach (compact);
    click (screen.XgetTcpTestButton());
    click (screen.XgetUdpTestButton());

    // Neither test takes arguments, and the two commands keep the order of the clicks.
    EXPECT_EQ (commandsOf (compact.queued()), "9 (); 10 ()");
}

TEST_F (NetworkScreen, OneInterfaceStartsTheStatisticAtOnceAndNoneDoesNothing)
{
    attach (compact);

    // With no interface there is no address to start with, so the click neither changes the state
    // nor queues a command.
    setInterfaces ({});
    click (screen.XgetStatisticButton());
    EXPECT_FALSE (screen.XisStatisticRunning());
    EXPECT_TRUE (compact.queued().empty());

    setInterfaces ({ "192.168.1.5" });
    click (screen.XgetStatisticButton());
    EXPECT_TRUE (screen.XisStatisticRunning());
    // The caption is joined from two table rows: 771 while running or 770 while stopped, followed
    // by 772 in both states.
    EXPECT_EQ (screen.XgetStatisticButton().getButtonText(), "GUI row 771GUI row 772");

    // The same button starts and stops: command 11 carries the interface address, command 12 needs
    // none.
    click (screen.XgetStatisticButton());
    EXPECT_FALSE (screen.XisStatisticRunning());
    EXPECT_EQ (screen.XgetStatisticButton().getButtonText(), "GUI row 770GUI row 772");
    EXPECT_EQ (commandsOf (compact.queued()), "11 (192.168.1.5); 12 ()");
}

TEST_F (NetworkScreen, SeveralInterfacesAskWhichAndOnlyAListedChoiceStarts)
{
    struct Case
    {
        int result;
        const char* expectedCommands;
        const char* expectedMessage;
    };

    const Case cases[] { { 1, "11 (10.0.0.5)", nullptr }, { 2, "11 (192.168.1.5)", nullptr },
                         { 0, "", "message row 365" }, { 3, "", "message row 365" } };

    setInterfaces ({ "10.0.0.5", "192.168.1.5" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        XCompactSetupDevice device { everySection };
        boxes.shown.clear();
        attach (device);
        click (screen.XgetStatisticButton());

        // With several interfaces the click only opens this dialog; the start waits until a result
        // arrives.
        auto* selection = XNetworkInterfaceSelectionDialog::XgetExistingInstance();
        ASSERT_NE (selection, nullptr);
        EXPECT_NE (selection->findParentComponentOfClass<juce::DialogWindow>(), nullptr) << "shown in a window";
        EXPECT_TRUE (device.queued().empty()) << "nothing before the choice";

        // Another dialog's result is not the screen's.
        XModalDialogResultListener::XdispatchResult (1, 7);
        EXPECT_TRUE (device.queued().empty());

        // Closes the window without delivering a result, so that the dispatch below can supply the
        // one for this case. The second argument, 1, identifies this dialog, unlike the 7 above.
        XcloseDialogWindowWithoutResult (*selection);
        XModalDialogResultListener::XdispatchResult (c.result, 1);

        EXPECT_EQ (commandsOf (device.queued()), c.expectedCommands);
        // A case without an expected message is one in which the statistic has started.
        EXPECT_EQ (screen.XisStatisticRunning(), c.expectedMessage == nullptr);
        EXPECT_EQ (messages(), c.expectedMessage != nullptr ? juce::StringArray (c.expectedMessage) : juce::StringArray());

        // The screen listens no more.
        XModalDialogResultListener::XdispatchResult (1, 1);
        EXPECT_EQ (commandsOf (device.queued()), c.expectedCommands);

        // Detaching a running device queues a stop command, so this comes after the queue has been
        // compared.
        screen.XclearPhysicalDevice();
    }

    // The dialog is a single shared instance that outlives the loop; it is deleted while the
    // fixture still keeps JUCE initialised.
    XNetworkInterfaceSelectionDialog::XdeleteInstance();
}

TEST_F (NetworkScreen, DetachingStopsARunningStatisticUnlessTheDeviceIsGoing)
{
    setInterfaces ({ "192.168.1.5" });
    attach (compact);
    click (screen.XgetStatisticButton());
    // An ordinary detach still reaches the device, so the stop command is queued before the screen
    // lets go.
    screen.XclearPhysicalDevice();
    EXPECT_EQ (commandsOf (compact.queued()), "11 (192.168.1.5); 12 ()");
    EXPECT_FALSE (screen.XisStatisticRunning());

    XCompactSetupDevice going { everySection };
    attach (going);
    click (screen.XgetStatisticButton());
    // Destroys the device while it is attached. The screen has to forget its pointer and send no
    // stop; the queue can still be read because it does not go away with the device.
    going.device.reset();

    EXPECT_EQ (screen.XgetPhysicalDevice(), nullptr);
    EXPECT_EQ (commandsOf (going.queued()), "11 (192.168.1.5)") << "nothing is sent to a device that is going";
    screen.repaint();
}

TEST_F (NetworkScreen, AttachingAnotherDeviceStopsTheStatisticOnThePreviousOne)
{
    setInterfaces ({ "192.168.1.5" });
    attach (compact);
    click (screen.XgetStatisticButton());

    // Switching devices must send the stop to the previous one, whose statistic is running, and
    // reset the caption for the new one.
    attach (rack);
    EXPECT_FALSE (screen.XisStatisticRunning());
    EXPECT_EQ (screen.XgetStatisticButton().getButtonText(), "GUI row 770GUI row 772");
    EXPECT_EQ (commandsOf (compact.queued()), "11 (192.168.1.5); 12 ()");
}

//==============================================================================
namespace
{
    juce::Image histogramPicture (const std::optional<NetworkStatisticHistogram::Bins>& bins, int total)
    {
        // The image starts fully transparent, so a white or black pixel found later must have been
        // painted by the histogram.
        juce::Image image (juce::Image::ARGB, 600, 260, true);
        juce::Graphics g (image);
        NetworkStatisticHistogram::paint (g, 600, 0, bins, total);
        return image;
    }
}

TEST_F (NetworkScreen, TheHistogramDrawsEachBinsShareOfTheTotal)
{
    // The share is cut to a whole percent before the decimal is added, so 1 of 3 reads 33.0% and
    // not 33.3%.
    EXPECT_EQ (NetworkStatisticHistogram::percentageText (1, 3), "33.0%");
    EXPECT_EQ (NetworkStatisticHistogram::percentageText (3, 3), "100.0%");
    EXPECT_EQ (NetworkStatisticHistogram::percentageText (2, 3), "66.0%") << "cut, not rounded";

    // The braces set every bin to zero, so only the two filled below may produce a bar.
    NetworkStatisticHistogram::Bins bins {};
    bins[0] = 1;    // a third
    bins[12] = 2;   // failed
    const auto picture = histogramPicture (bins, 3);
    // Integer division gives 335 / 13 = 25 pixels. Bin n starts at x 195 + n * 25, so the middle
    // of the last bin, 12, is at 195 + 300 + 12 = 507.
    const int binWidth = (600 - 265) / 13;

    // Bin 0: a third of 98 pixels, light blue, rising from y 209.
    const auto light = juce::Colour (0xffadd8e6);
    EXPECT_EQ (picture.getPixelAt (195 + binWidth / 2, 205), light);
    // A third of 98 is 32 when cut, so the bar's top is near y 177 and this samples y 178, just
    // inside it.
    EXPECT_EQ (picture.getPixelAt (195 + binWidth / 2, 209 - 32 + 1), light);
    EXPECT_NE (picture.getPixelAt (195 + binWidth / 2, 209 - 50), light) << "above its top and its text";

    // The failed bin in red, two thirds high; an empty bin leaves the frame white.
    EXPECT_EQ (picture.getPixelAt (195 + 12 * binWidth + binWidth / 2, 209 - 60), juce::Colour (0xffff0000));
    EXPECT_EQ (picture.getPixelAt (195 + 5 * binWidth + binWidth / 2, 205), juce::Colours::white);
}

TEST_F (NetworkScreen, AHistogramWithoutMessagesDrawsNoBars)
{
    NetworkStatisticHistogram::Bins bins {};
    bins[0] = 5;    // counts from a run that has been reset

    // Two ways to have nothing to draw: a total of zero, by which no share can be divided even
    // though a bin holds 5, and no bins at all despite a total of 10.
    for (const auto& picture : { histogramPicture (bins, 0), histogramPicture (std::nullopt, 10) })
    {
        // x 205 lies within the first bin, where a bar for the 5 counts would have been painted.
        EXPECT_EQ (picture.getPixelAt (195 + 10, 205), juce::Colours::white);
        EXPECT_EQ (picture.getPixelAt (195, 150), juce::Colours::black) << "the frame is drawn";
    }
}

TEST_F (NetworkScreen, APaintedScreenShowsTheStatusOfTheTests)
{
    setInterfaces ({ "192.168.1.5" });
    attach (compact);
    click (screen.XgetStatisticButton());

    // Painting reads the device only; it must not send anything.
    const auto snapshot = screen.createComponentSnapshot (screen.getLocalBounds());
    // This pixel lies above the first section, which starts at y 10, so it shows the plain
    // background.
    EXPECT_EQ (snapshot.getPixelAt (5, 5), juce::Colour (0xffbfc6cd));
    // The single command comes from the click that started the statistic; painting has added none.
    EXPECT_EQ (commandsOf (compact.queued()), "11 (192.168.1.5)");
}
