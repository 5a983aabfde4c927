/*
 * Drives the network page of the Dante setup through its own listener callbacks and checks what
 * the user would see and what would go out on the network. Addresses start in the fake Dante role,
 * reach the screen's columns when a device is attached, and return as text lines in the role's
 * request log once Apply is pressed. The message boxes are faked too, so a test reads the
 * questions and warnings in the order they were shown. Request order matters throughout: attaching
 * logs "flag 1" to start polling, and a confirmed Apply logs "flag 0" ahead of any address
 * request.
 */
#include "DanteSetupTestSupport.h"
#include "gui/dialogs/XDanteDeviceSetupNetworkScreen.h"
#include "model/XTavrinNetworkConfig.h"

namespace
{
    using Kind = DantePhysicalDevice::Kind;

    // The screen is declared before the device model, so at teardown the model is destroyed first
    // while the screen may still hold it. Physical devices are locals of the tests and go earlier
    // still.
    class DanteNetworkScreen : public DanteSetupTest
    {
    protected:
        DanteNetworkScreen()
        {
            // Interface 0 reports 10.0.0.5/255.0.0.0 via 10.0.0.1; interface 1 172.16.0.9/255.255.0.0 via 172.16.0.1.
            dante.interfaces[0].ip = std::array<juce::uint8, 4> { 10, 0, 0, 5 };
            dante.interfaces[0].subnetMask = std::array<juce::uint8, 4> { 255, 0, 0, 0 };
            dante.interfaces[0].gateway = std::array<juce::uint8, 4> { 10, 0, 0, 1 };
            dante.interfaces[1].ip = std::array<juce::uint8, 4> { 172, 16, 0, 9 };
            dante.interfaces[1].subnetMask = std::array<juce::uint8, 4> { 255, 255, 0, 0 };
            dante.interfaces[1].gateway = std::array<juce::uint8, 4> { 172, 16, 0, 1 };
            // The width fixes the column positions the layout test expects. The height is just the
            // empty page's 10 and grows to 340 when a device is attached.
            screen.setSize (576, 10);
        }

        // Attaching logs its own "flag 1", which is dropped here so that a test's expected log
        // starts with what the test itself does. Tests about polling call XsetDevice directly to
        // keep that entry.
        void attach (DantePhysicalDevice& physical)
        {
            device = makeDetailDevice (physical.get());
            screen.XsetDevice (device.get(), true);
            dante.requests.clear();
        }

        // Calls the listener callback directly, so the button's toggle state does not change. A
        // test that clicks a toggle has to set its new state first.
        void click (juce::Button& button)                  { screen.buttonClicked (&button); }
        juce::TextEditor& ip (int i)                       { return screen.getColumn (i).ipField; }
        juce::TextEditor& mask (int i)                     { return screen.getColumn (i).maskField; }
        juce::TextEditor& gateway (int i)                  { return screen.getColumn (i).gatewayField; }

        // Fills the fields without a change notification and without the return key. The typed
        // values therefore count when Apply reads the fields.
        void type (int i, const juce::String& address, const juce::String& subnetMask, const juce::String& gatewayAddress)
        {
            ip (i).setText (address, false);
            mask (i).setText (subnetMask, false);
            gateway (i).setText (gatewayAddress, false);
        }

        XDanteDeviceSetupNetworkScreen screen;
        std::unique_ptr<XDanteConnectionDetailDevice> device;
    };
}

//==============================================================================
TEST_F (DanteNetworkScreen, ShowsOneColumnPerReportedInterfaceAndTheDevicesAddresses)
{
    DantePhysicalDevice one (Kind::dante, 1);
    attach (one);

    EXPECT_EQ (screen.getShownInterfaceCount(), 1);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 576, 340));
    EXPECT_TRUE (ip (0).isVisible());
    EXPECT_TRUE (screen.getColumn (0).dhcpToggle.isVisible());

    // The casts give the list a single element type, since it mixes text editors with a toggle
    // button.
    for (auto* hidden : { (juce::Component*) &ip (1), (juce::Component*) &mask (1), (juce::Component*) &gateway (1),
                          (juce::Component*) &screen.getColumn (1).dhcpToggle })
        EXPECT_FALSE (hidden->isVisible());

    EXPECT_EQ (ip (0).getText(), "10.0.0.5");
    EXPECT_EQ (mask (0).getText(), "255.0.0.0");
    EXPECT_EQ (gateway (0).getText(), "10.0.0.1");
    EXPECT_FALSE (ip (0).isEnabled()) << "values are shown disabled until Change";

    // Columns: (576 - 265) / 2 = 155 wide, the second at 195 + 155.
    EXPECT_EQ (ip (0).getBounds(), juce::Rectangle<int> (195, 75, 150, 20));
    EXPECT_EQ (ip (1).getBounds(), juce::Rectangle<int> (350, 75, 150, 20));
    // Buttons are centred across the whole page, not per column: (576 - 150) / 2 = 213.
    EXPECT_EQ (screen.getChangeButton().getBounds(), juce::Rectangle<int> (213, 175, 150, 25));
    EXPECT_EQ (screen.getResetButton().getBounds(), juce::Rectangle<int> (213, 295, 150, 20));
}

TEST_F (DanteNetworkScreen, ADeviceReportingMoreThanTwoInterfacesShowsAndReadsTwo)
{
    // The fake describes two interfaces, and the page has two columns, so the reported count of 5
    // has to be capped before any column or address is looked up.
    DantePhysicalDevice many (Kind::dante, 5);
    attach (many);

    EXPECT_EQ (screen.getShownInterfaceCount(), 2);
    EXPECT_TRUE (ip (1).isVisible());
    EXPECT_EQ (ip (1).getText(), "172.16.0.9");
}

TEST_F (DanteNetworkScreen, WithoutADeviceItShowsNothingAndIsTenHigh)
{
    screen.XsetDevice (nullptr, true);

    EXPECT_EQ (screen.getHeight(), 10);
    EXPECT_FALSE (ip (0).isVisible());
    EXPECT_FALSE (screen.getChangeButton().isVisible());
    EXPECT_FALSE (screen.getResetButton().isVisible());
}

TEST_F (DanteNetworkScreen, PollsTheStatisticsFromAttachToDetachAndNotAfterAnOkdApply)
{
    DantePhysicalDevice physical;
    device = makeDetailDevice (physical.get());

    // Exactly one request is expected for the attach. A second "flag 1" would mean polling was
    // started twice for one device.
    screen.XsetDevice (device.get(), true);
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1" }));

    screen.XclearDevice();
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1", "flag 0" }));

    screen.XsetDevice (device.get(), true);
    // Clearing the log here leaves the "flag 1" of the second attach out of the comparison below.
    dante.requests.clear();
    click (screen.getChangeButton());
    click (screen.getApplyButton());
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0" })) << "Ok switches polling off; nothing changed, nothing sent";

    screen.XclearDevice();
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0" })) << "off already: detaching asks nothing more";
}

TEST_F (DanteNetworkScreen, AttachingAnotherDeviceFirstLetsGoOfTheOneHeld)
{
    DantePhysicalDevice first, second (Kind::dante, 1, 0, "Second");
    auto firstModel = makeDetailDevice (first.get());
    auto secondModel = makeDetailDevice (second.get());

    screen.XsetDevice (firstModel.get(), true);
    click (screen.getChangeButton());
    screen.XsetDevice (secondModel.get(), true);

    // The "flag 0" in the middle belongs to the first device. It has to come before the second
    // "flag 1", or the old device would still be polled after the switch.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1", "flag 0", "flag 1" }));
    EXPECT_FALSE (screen.isEditing());
    EXPECT_EQ (screen.getShownInterfaceCount(), 1);

    // Destroying the first model must leave the screen's pointer to the second untouched, which
    // shows that its deletion watch moved along with the device.
    firstModel.reset();
    EXPECT_EQ (screen.XgetDevice(), secondModel.get()) << "the first is no longer watched";
    screen.XclearDevice();
}

TEST_F (DanteNetworkScreen, DHCPKeepsTheAddressFieldsDisabledInEditingUntilItIsSwitchedOff)
{
    // Set before attaching, because the attach reads the values into the columns. Interface 0
    // stays static and serves as the contrast within the same edit.
    dante.interfaces[1].dhcp = true;
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getChangeButton());
    EXPECT_TRUE (screen.isEditing());
    EXPECT_FALSE (screen.getChangeButton().isVisible());
    EXPECT_TRUE (screen.getApplyButton().isVisible());
    EXPECT_TRUE (screen.getCancelButton().isVisible());

    EXPECT_TRUE (ip (0).isEnabled());
    EXPECT_EQ (ip (0).findColour (juce::TextEditor::backgroundColourId), XDanteDeviceSetupScreen::editableField);
    EXPECT_FALSE (ip (1).isEnabled());
    EXPECT_FALSE (gateway (1).isEnabled());
    EXPECT_EQ (ip (1).findColour (juce::TextEditor::backgroundColourId), XDanteDeviceSetupScreen::lockedField);
    EXPECT_TRUE (screen.getColumn (1).dhcpToggle.isEnabled());

    // A real click flips the toggle before its listener hears of it. The state is set silently
    // first, so the callback runs once and reads the new value.
    screen.getColumn (1).dhcpToggle.setToggleState (false, juce::dontSendNotification);
    click (screen.getColumn (1).dhcpToggle);
    EXPECT_TRUE (ip (1).isEnabled());
    EXPECT_TRUE (mask (1).isEnabled());
    EXPECT_FALSE (screen.getHeldValues (1).dhcp);
}

TEST_F (DanteNetworkScreen, NotificationsWhileEditingKeepTheTypedTextAndCancelShowsTheDevicesValues)
{
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getChangeButton());
    ip (0).setText ("192.168.5.5", false);
    // Both notification routes are tried, the Dante details callback and the model's change
    // message. Either one refreshing the fields would wipe out what the user is typing.
    screen.XdanteDetailsChanged();
    screen.changeListenerCallback (device.get());
    EXPECT_EQ (ip (0).getText(), "192.168.5.5");

    click (screen.getCancelButton());
    EXPECT_FALSE (screen.isEditing());
    EXPECT_EQ (ip (0).getText(), "10.0.0.5");
    EXPECT_FALSE (ip (0).isEnabled());
    // Cancel leaves polling running, so not even a "flag 0" is logged.
    EXPECT_TRUE (dante.requests.isEmpty());
}

TEST_F (DanteNetworkScreen, AskingFirstThenCheckingTheSubnetOfEachInterface)
{
    DantePhysicalDevice physical (Kind::dante, 1);
    attach (physical);

    click (screen.getChangeButton());
    type (0, "192.168.1.10", "255.255.255.0", "192.168.2.1");
    click (screen.getApplyButton());

    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::question);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel);
    // The question is put together from row 108, the device's name and row 36. "Stage-Box" is the
    // default name of the test device.
    EXPECT_EQ (boxes.shown[0].message, "message row 108Stage-Boxmessage row 36");
    EXPECT_EQ (boxes.shown[1].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[1].message, "message row 352");
    EXPECT_TRUE (screen.isEditing()) << "a refused subnet stays in editing";
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0" }));

    mask (0).setText ("255.255.0.0", false);
    click (screen.getApplyButton());
    // Apply asks again on the second attempt, so box 2 is the repeated question and box 3 the
    // success message.
    EXPECT_EQ (boxMessages()[3], "message row 231");
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0", "static 0 c0a8010a ffff0000 0 c0a80201" }));
    EXPECT_FALSE (screen.isEditing());
}

TEST_F (DanteNetworkScreen, ZeroAddressesAreRefusedWithTheirOwnMessage)
{
    DantePhysicalDevice physical (Kind::dante, 1);
    attach (physical);

    click (screen.getChangeButton());
    type (0, "192.168.1.10", "255.255.255.0", "0.0.0.0");
    click (screen.getApplyButton());

    EXPECT_EQ (boxMessages(), juce::StringArray ({ "message row 108Stage-Boxmessage row 36", "message row 351" }));
    EXPECT_TRUE (screen.isEditing());
}

TEST_F (DanteNetworkScreen, CancelOnTheQuestionLeavesEditingSendingNothingAndKeepsTheTypedText)
{
    DantePhysicalDevice physical (Kind::dante, 1);
    attach (physical);
    // Queues a refusal for the next box. Tests that queue nothing see their question accepted.
    boxes.answers.push_back (false);

    click (screen.getChangeButton());
    ip (0).setText ("10.0.0.77", false);
    click (screen.getApplyButton());

    EXPECT_FALSE (screen.isEditing());
    EXPECT_TRUE (dante.requests.isEmpty()) << "polling stays on";
    // This differs from the Cancel button, which puts the device's own address back into the
    // field.
    EXPECT_EQ (ip (0).getText(), "10.0.0.77");
}

TEST_F (DanteNetworkScreen, OnlyChangedInterfacesAreSentAndDHCPSendsOnlyTheDynamicRequest)
{
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getChangeButton());
    type (1, "1.2.3.4", "255.0.0.0", "9.9.9.9");
    screen.getColumn (1).dhcpToggle.setToggleState (true, juce::dontSendNotification);
    click (screen.getColumn (1).dhcpToggle);
    click (screen.getApplyButton());

    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0", "dynamic 1" })) << "interface 0 is unchanged";
    EXPECT_EQ (boxMessages().joinIntoString ("|"), "message row 108Stage-Boxmessage row 36|message row 231");
}

TEST_F (DanteNetworkScreen, NothingChangedSendsNothingAndShowsNoSuccess)
{
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getChangeButton());
    click (screen.getApplyButton());

    // Confirming the question switches polling off before the interfaces are compared, so this
    // entry appears even when there is nothing to send.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0" }));
    EXPECT_EQ (boxes.shown.size(), 1u) << "only the question";
    EXPECT_FALSE (screen.isEditing());
}

TEST_F (DanteNetworkScreen, ARackBoxWithADanteCardTakesTheDanteRequests)
{
    DantePhysicalDevice rack (Kind::rack, 1);
    attach (rack);

    click (screen.getChangeButton());
    type (0, "10.0.0.6", "255.0.0.0", "10.0.0.1");
    click (screen.getApplyButton());

    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0", "static 0 a000006 ff000000 0 a000001" }));
}

TEST_F (DanteNetworkScreen, ACompactBoxTakesItsOwnNetworkConfigurationAndTheDanteDeviceIsDisconnected)
{
    DantePhysicalDevice compact (Kind::compact, 1);
    attach (compact);

    click (screen.getChangeButton());
    type (0, "192.168.1.10", "255.255.0.0", "192.168.2.1");
    click (screen.getApplyButton());

    // The compact proxy logs the command in place of queueing it. The settings travel in the box's
    // network configuration, which is read back below.
    EXPECT_EQ (compact.compact.commands, juce::Array<int> ({ 5 }));
    EXPECT_EQ (boxMessages()[1], "message row 231");
    // No "static" request may appear for a compact box. "cleanup" is the disconnect, and it
    // follows the accepted command.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0", "cleanup" }));

    auto* box = dynamic_cast<XHalvoranPhysicalDevice*> (compact.get());
    const auto config = box->getNetworkConfig();
    ASSERT_NE (config, nullptr);
    EXPECT_EQ (config->requestedIPAddress[0], (XTavrinNetworkConfig::Address { 192, 168, 1, 10 }));
    EXPECT_EQ (config->requestedDHCP[0], 0);
    EXPECT_EQ (config->requestedIPAddress[1], XTavrinNetworkConfig::Address {}) << "an unreported interface: 0.0.0.0";
    EXPECT_EQ (config->requestedDHCP[1], 1) << "an unreported interface: DHCP on";
    EXPECT_FALSE (screen.isEditing());
}

TEST_F (DanteNetworkScreen, ACompactBoxThatRefusesTheConfigurationShowsMessage55)
{
    DantePhysicalDevice compact (Kind::compact, 1);
    // The proxy still records the command but returns false, which the screen has to treat as a
    // refusal.
    compact.compact.accepting = false;
    attach (compact);

    click (screen.getChangeButton());
    // No field was edited, yet the configuration is offered to the box. The skipping of unchanged
    // interfaces seen with Dante requests does not apply here.
    click (screen.getApplyButton());

    EXPECT_EQ (boxMessages()[1], "message row 55");
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0" })) << "no disconnect";
    EXPECT_FALSE (screen.isEditing());
}

TEST_F (DanteNetworkScreen, AMalformedAddressGetsMessage53AndTheDevicesValueBack)
{
    DantePhysicalDevice physical;
    attach (physical);
    click (screen.getChangeButton());

    // A field is judged by its form: four numbers from 0 to 255 are held without a box, whatever
    // mask they make.
    mask (1).setText ("255.255.0.1", false);
    screen.textEditorReturnKeyPressed (mask (1));
    EXPECT_EQ (screen.getHeldValues (1).mask, (XDanteDeviceSetupNetworkScreen::Address { 255, 255, 0, 1 }));
    EXPECT_TRUE (boxes.shown.empty());

    for (const auto* text : { "10.0.0", "10.0.0.256", "a.b.c.d", "" })
    {
        mask (1).setText (text, false);
        screen.textEditorReturnKeyPressed (mask (1));
        EXPECT_EQ (boxes.shown.back().message, "message row 53") << text;
        EXPECT_EQ (mask (1).getText(), "255.255.0.0") << text;
        EXPECT_EQ (screen.getHeldValues (1).mask, (XDanteDeviceSetupNetworkScreen::Address { 255, 255, 0, 0 })) << text;
    }

    // In Apply the first bad field ends it, still editing, nothing sent.
    gateway (0).setText ("10.0.0.x", false);
    click (screen.getApplyButton());
    EXPECT_EQ (boxes.shown.back().message, "message row 53");
    EXPECT_EQ (gateway (0).getText(), "10.0.0.1");
    EXPECT_TRUE (screen.isEditing());
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 0" }));
}

TEST_F (DanteNetworkScreen, ResetErrorCountAsksTheDanteDevice)
{
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getResetButton());
    EXPECT_EQ (dante.requests, juce::StringArray ({ "clear errors" }));
}

TEST_F (DanteNetworkScreen, PollingStopsWhenTheDeviceModelGoesFirst)
{
    DantePhysicalDevice physical;
    device = makeDetailDevice (physical.get());
    screen.XsetDevice (device.get(), true);

    // The screen has to notice the model's deletion by itself. The later XclearDevice then finds
    // nothing held and must not log a second "flag 0".
    device.reset();
    EXPECT_EQ (screen.XgetDevice(), nullptr);

    screen.XclearDevice();
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1", "flag 0" }));
}

TEST_F (DanteNetworkScreen, APhysicalDeviceGoneWhilePolledIsNotAskedAgain)
{
    // Held by pointer so that it can be destroyed while the model and the screen still exist.
    auto physical = std::make_unique<DantePhysicalDevice>();
    device = makeDetailDevice (physical->get());
    screen.XsetDevice (device.get(), true);

    physical.reset();
    screen.XclearDevice();
    // There is no "flag 0" here: with the physical device gone, nothing is left to switch polling
    // off on.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1" }));
}

//==============================================================================
TEST (DanteNetworkStatistics, RatesReadInKbpsBelow1000AndWholeMbpsFrom1000)
{
    // The receive flag changes the wording: receive lines read "Error :" with a space before the
    // colon, the others "Error:". Rates are cut and not rounded, so 2999 gives 2Mbps, and the
    // largest 32-bit value must not turn negative.
    struct Case { juce::uint32 rate, errors; bool receive; const char* expected; };
    const Case cases[] = {
        { 0,    0,  false, "0Kbps  Error: 0" },
        { 512,  0,  false, "512Kbps  Error: 0" },
        { 999,  3,  false, "999Kbps  Error: 3" },
        { 1000, 0,  false, "1Mbps  Error: 0" },
        { 1500, 0,  false, "1Mbps  Error: 0" },
        { 2999, 7,  true,  "2Mbps  Error : 7" },
        { 4294967295u, 4294967295u, true, "4294967Mbps  Error : 4294967295" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XDanteDeviceSetupNetworkScreen::formatStatisticLine (c.rate, c.errors, c.receive), c.expected) << c.rate;
}

TEST_F (DanteNetworkScreen, WithoutMonitoringItsStatusStandsForTheAddressesAndNothingCanBeChangedUntilItIsBack)
{
    // What the device held before monitoring went is stale: not shown.
    dante.monitoringUnavailableText = "Dante monitoring unavailable: no local control-and-monitoring server";
    // Two interfaces are reported, so a hidden second column below is due to the missing
    // monitoring and not to the interface count.
    DantePhysicalDevice physical;
    attach (physical);

    EXPECT_FALSE (ip (0).isVisible());
    EXPECT_FALSE (screen.getColumn (1).dhcpToggle.isVisible());
    EXPECT_TRUE (screen.getChangeButton().isVisible());
    EXPECT_FALSE (screen.getChangeButton().isEnabled());
    EXPECT_FALSE (screen.getResetButton().isEnabled());

    // Back, the addresses it reports are shown and may be changed again.
    dante.monitoringUnavailableText.clear();
    // Clearing the text does not tell the screen anything. This notification makes it look at the
    // status again and refill the columns.
    screen.XdanteDetailsChanged();

    EXPECT_TRUE (ip (0).isVisible());
    EXPECT_EQ (ip (0).getText(), "10.0.0.5");
    EXPECT_TRUE (screen.getChangeButton().isEnabled());
    EXPECT_TRUE (screen.getResetButton().isEnabled());

    // Gone while editing: the edit ends and nothing is sent.
    click (screen.getChangeButton());
    // The edit is open when the status changes. Dropping it must log no request, so even the "flag
    // 0" of a confirmed Apply has to be absent.
    dante.monitoringUnavailableText = "gone";
    screen.XdanteDetailsChanged();
    EXPECT_FALSE (ip (0).isVisible());
    EXPECT_FALSE (screen.getApplyButton().isVisible());
    EXPECT_TRUE (dante.requests.isEmpty()) << dante.requests.joinIntoString (", ");
}
