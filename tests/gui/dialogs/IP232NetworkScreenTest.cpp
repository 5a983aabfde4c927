/*
 * Checks the page for a bridge's address, port, mask and gateway: locked fields follow the
 * attached bridge, Change unlocks them, and Apply or Cancel locks them again. Apply validates the
 * fields and queues a copy of the bridge's record with the new values; a refused value or a
 * refusing queue gives a message box and brings stored values back. Many tests go through apply(),
 * which types into all four fields, and then look at the queued record, which must be separate
 * from the bridge's own. Return in a field runs that field's check without sending.
 */
#include "IP232SetupTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"
#include "gui/dialogs/XIP232DeviceSetupNetworkScreen.h"

namespace
{
    class IP232NetworkScreen : public IP232ScreenTest<XIP232DeviceSetupNetworkScreen>
    {
    protected:
        juce::String text (Screen::Field field)     { return screen.getField (field).getText(); }

        /** Starts editing, types the four fields and presses "Apply". */
        void apply (const juce::String& ip, const juce::String& port, const juce::String& mask,
                    const juce::String& gateway)
        {
            // Needs a screen out of editing, since it begins with a click on Change. A failed
            // ASSERT leaves this helper only, not the calling test.
            click (screen.getChangeButton());
            ASSERT_TRUE (screen.isEditing());
            screen.getField (Screen::ipField).setText (ip);
            screen.getField (Screen::portField).setText (port);
            screen.getField (Screen::maskField).setText (mask);
            screen.getField (Screen::gatewayField).setText (gateway);
            click (screen.getApplyButton());
        }

        // The addresses a new XBridgeSetupDevice holds. They are what the page goes back to after
        // Cancel or a refused queue.
        void expectStoredValuesShown (const char* name)
        {
            EXPECT_EQ (text (Screen::ipField), "192.168.1.50") << name;
            EXPECT_EQ (text (Screen::portField), "4001") << name;
            EXPECT_EQ (text (Screen::maskField), "255.255.255.0") << name;
            EXPECT_EQ (text (Screen::gatewayField), "192.168.1.1") << name;
        }

        void expectOutOfEditing (const char* name)
        {
            EXPECT_FALSE (screen.isEditing()) << name;
            EXPECT_TRUE (screen.getChangeButton().isVisible()) << name;
            EXPECT_FALSE (screen.getApplyButton().isVisible()) << name;
            EXPECT_FALSE (screen.getCancelButton().isVisible()) << name;

            for (int field = 0; field < Screen::numFields; ++field)
            {
                EXPECT_FALSE (screen.getField ((Screen::Field) field).isEnabled()) << name << ", field " << field;
                EXPECT_EQ (screen.getField ((Screen::Field) field).findColour (juce::TextEditor::backgroundColourId),
                           juce::Colour (0xffaaaaaa)) << name << ", field " << field;
            }
        }
    };
}

//==============================================================================
TEST_F (IP232NetworkScreen, ShowsTheBridgesAddressesLockedInOneSection)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    EXPECT_TRUE (screen.isSectionShown());
    EXPECT_EQ (screen.getHeight(), Screen::shownHeight);
    expectStoredValuesShown ("attached");
    expectOutOfEditing ("attached");
    EXPECT_TRUE (screen.getChangeButton().isEnabled());
    EXPECT_EQ (screen.getChangeButton().getButtonText(), "GUI row 228");

    // Four rows 25 apart, at y = 30, 55, 80 and 105; the last ends at 125, just above the button
    // row at 130.
    for (int field = 0; field < Screen::numFields; ++field)
        EXPECT_EQ (screen.getField ((Screen::Field) field).getBounds(), juce::Rectangle<int> (195, 30 + 25 * field, 335, 20))
            << "field " << field;

    // Change covers x = 225 to 375 and overlaps both Apply (170 to 250) and Cancel (350 to 430),
    // so Change must be hidden whenever the other two are shown.
    EXPECT_EQ (screen.getChangeButton().getBounds(), juce::Rectangle<int> (225, 130, 150, 25));
    EXPECT_EQ (screen.getApplyButton().getBounds(), juce::Rectangle<int> (170, 130, 80, 25));
    EXPECT_EQ (screen.getCancelButton().getBounds(), juce::Rectangle<int> (350, 130, 80, 25));

    click (screen.getChangeButton());
    EXPECT_TRUE (screen.isEditing());
    EXPECT_FALSE (screen.getChangeButton().isVisible());
    EXPECT_TRUE (screen.getApplyButton().isVisible());
    EXPECT_TRUE (screen.getCancelButton().isVisible());
    EXPECT_TRUE (screen.getField (Screen::gatewayField).isEnabled());
    EXPECT_EQ (screen.getField (Screen::ipField).findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffededed));

    // Offline: no change can start.
    XBridgeSetupDevice offline ("Bridge-2");
    attach (offline, false);
    EXPECT_FALSE (screen.isEditing()) << "a new attach ends the editing";
    EXPECT_FALSE (screen.getChangeButton().isEnabled());
}

TEST_F (IP232NetworkScreen, ApplySendsACopyOfTheRecordWithTheNewAddressesAndItsBroadcast)
{
    struct Case { const char* name; const char* ip; const char* mask; const char* broadcast; };
    const Case cases[] {
        { "class C", "192.168.1.20", "255.255.255.0", "192.168.1.255" },
        { "class B", "10.1.2.3", "255.255.0.0", "10.1.255.255" },
    };

    for (const auto& c : cases)
    {
        XBridgeSetupDevice bridge;
        attach (bridge);

        apply (c.ip, "4100", c.mask, "192.168.1.254");

        EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 54" }) << c.name;
        expectOutOfEditing (c.name);
        ASSERT_EQ (bridge.queued().size(), 1u) << c.name;
        const auto* sent = bridge.sentRecord();
        ASSERT_NE (sent, nullptr) << c.name;
        // The queued record must be another object than the bridge's, or the new addresses would
        // show up in the bridge's own record as soon as they are applied.
        EXPECT_NE (sent, bridge.identity) << c.name;
        EXPECT_EQ (sent->XgetIPAddressText(), c.ip) << c.name;
        EXPECT_EQ (dotted (sent->XgetSubnetMask()), c.mask) << c.name;
        EXPECT_EQ (dotted (sent->XgetGateway()), "192.168.1.254") << c.name;
        EXPECT_EQ (sent->XgetBroadcastAddressText(), c.broadcast) << c.name;
        EXPECT_EQ (sent->XgetDevicePort(), 4100) << c.name;

        // Everything else is the bridge's.
        EXPECT_EQ (sent->XgetName(), "Bridge-1") << c.name;
        EXPECT_EQ (juce::String::toHexString (sent->XgetMACAddress(), 6), "00 1a 2b 3c 4d 5e") << c.name;
        EXPECT_EQ (sent->XgetIP232ID(), 0x77) << c.name;
        EXPECT_EQ (sent->XgetIP232Mode(), 1) << c.name;
        EXPECT_EQ (sent->XgetBaudRate(), 9600u) << c.name;
        EXPECT_EQ (sent->XgetTargetPort(), 5000) << c.name;

        // The bridge's own record is untouched.
        EXPECT_EQ (bridge.identity->XgetIPAddressText(), "192.168.1.50") << c.name;
        EXPECT_EQ (dotted (bridge.identity->XgetGateway()), "192.168.1.1") << c.name;
        EXPECT_EQ (bridge.identity->XgetDevicePort(), 4001) << c.name;
        screen.XclearPhysicalDevice();
    }
}

TEST_F (IP232NetworkScreen, ARefusedQueueReportsTheFailureAndShowsTheStoredValues)
{
    XBridgeSetupDevice bridge;
    bridge.proxy->refusing = true;
    attach (bridge);

    // All four values are valid, so the failure can only come from the refusing queue.
    apply ("10.0.0.9", "4100", "255.0.0.0", "10.0.0.1");

    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 55" });
    expectStoredValuesShown ("refused");
    expectOutOfEditing ("refused");
}

TEST_F (IP232NetworkScreen, ARefusedFieldShowsItsLastGoodValueAndNothingIsSent)
{
    struct Case { const char* name; const char* ip; const char* port; const char* mask; const char* gateway;
                  Screen::Field refused; const char* shown; };
    // Each case has one bad field, named by `refused`, and the rest valid. The port text has to be
    // a number as a whole: "12abc" is refused, not read as 12.
    const Case cases[] {
        { "port 0",            "192.168.1.20", "0",      "255.255.255.0", "192.168.1.1", Screen::portField, "4001" },
        { "port 65536",        "192.168.1.20", "65536",  "255.255.255.0", "192.168.1.1", Screen::portField, "4001" },
        { "letters",           "192.168.1.20", "abc",    "255.255.255.0", "192.168.1.1", Screen::portField, "4001" },
        { "digits then text",  "192.168.1.20", "12abc",  "255.255.255.0", "192.168.1.1", Screen::portField, "4001" },
        { "empty port",        "192.168.1.20", "",       "255.255.255.0", "192.168.1.1", Screen::portField, "4001" },
        { "a sign",            "192.168.1.20", "+80",    "255.255.255.0", "192.168.1.1", Screen::portField, "4001" },
        { "a short address",   "192.168.1",    "4100",   "255.255.255.0", "192.168.1.1", Screen::ipField, "192.168.1.50" },
        { "a bad mask",        "192.168.1.20", "4100",   "255.255.256.0", "192.168.1.1", Screen::maskField, "255.255.255.0" },
        { "a bad gateway",     "192.168.1.20", "4100",   "255.255.255.0", "gateway",     Screen::gatewayField, "192.168.1.1" },
    };

    for (const auto& c : cases)
    {
        XBridgeSetupDevice bridge;
        attach (bridge);

        apply (c.ip, c.port, c.mask, c.gateway);

        EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 53" }) << c.name;
        // With no box shown this compares `information` with `warning` and fails, where reading
        // boxes.shown[0] would go past the end of an empty list.
        EXPECT_EQ (boxes.shown.empty() ? XFakeMessageBoxPresenter::Icon::information : boxes.shown[0].icon,
                   XFakeMessageBoxPresenter::Icon::warning) << c.name;
        EXPECT_EQ (text (c.refused), c.shown) << c.name;
        EXPECT_TRUE (bridge.queued().empty()) << c.name;
        // A refused Apply ends the edit as well; to correct the value the user has to press Change
        // again.
        expectOutOfEditing (c.name);
        screen.XclearPhysicalDevice();
    }

    // The two ends of the valid range, next to the refused 0 and 65536 above. The port is compared
    // as text because the loop variable is the text typed.
    for (const auto* port : { "1", "65535" })
    {
        XBridgeSetupDevice bridge;
        attach (bridge);

        apply ("192.168.1.20", port, "255.255.255.0", "192.168.1.1");

        EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 54" }) << port;
        const auto* sent = bridge.sentRecord();
        ASSERT_NE (sent, nullptr) << port;
        EXPECT_EQ (juce::String (sent->XgetDevicePort()), port);
        screen.XclearPhysicalDevice();
    }
}

TEST_F (IP232NetworkScreen, ReturnChecksOneFieldAndCancelShowsTheBridgesValues)
{
    XBridgeSetupDevice bridge;
    attach (bridge);
    click (screen.getChangeButton());

    auto& port = screen.getField (Screen::portField);
    port.setText ("12abc");
    // Return checks this one field: the bad text gives a box and the last good value comes back,
    // while the edit goes on.
    pressReturn (port);
    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 53" });
    EXPECT_EQ (port.getText(), "4001");

    auto& ip = screen.getField (Screen::ipField);
    ip.setText ("10.0.0.500");
    pressReturn (ip);
    EXPECT_EQ (ip.getText(), "192.168.1.50");

    // Drops the boxes of the refused values, so that the check for none covers only the good ones.
    boxes.shown.clear();
    ip.setText ("10.0.0.5");
    pressReturn (ip);
    port.setText ("80");
    pressReturn (port);
    EXPECT_TRUE (boxes.shown.empty()) << "good values pass quietly";
    EXPECT_TRUE (screen.isEditing());
    EXPECT_TRUE (bridge.queued().empty()) << "Return sends nothing";

    click (screen.getCancelButton());
    expectStoredValuesShown ("cancelled");
    expectOutOfEditing ("cancelled");
    EXPECT_TRUE (bridge.queued().empty());
}

TEST_F (IP232NetworkScreen, FieldsFollowTheBridgeOnlyWhileNotEditing)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    const juce::uint8 moved[] { 192, 168, 1, 60 };
    bridge.identity->XsetIPAddress (moved);
    // Called by hand, since JUCE delivers change messages later, through the message loop. The
    // record was changed in place, and this call makes the page read it again.
    screen.changeListenerCallback (bridge.device.get());
    EXPECT_EQ (text (Screen::ipField), "192.168.1.60");

    click (screen.getChangeButton());
    screen.getField (Screen::ipField).setText ("10.0.0.1");
    // The same message during an edit must not overwrite what the user has typed.
    screen.changeListenerCallback (bridge.device.get());
    EXPECT_EQ (text (Screen::ipField), "10.0.0.1") << "the typed text stays while editing";
}

TEST_F (IP232NetworkScreen, EachApplySendsARecordOfItsOwn)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    apply ("192.168.1.20", "4100", "255.255.255.0", "192.168.1.1");
    // Nothing is taken from the queue between the two calls, so the first record is still waiting
    // there when the second is built.
    apply ("192.168.1.30", "4200", "255.255.255.0", "192.168.1.1");

    ASSERT_EQ (bridge.queued().size(), 2u);
    const auto* first = bridge.sentRecord (0);
    const auto* second = bridge.sentRecord (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second) << "a worker may still be reading the first";
    EXPECT_EQ (first->XgetIPAddressText(), "192.168.1.20");
    EXPECT_EQ (first->XgetDevicePort(), 4100);
    EXPECT_EQ (second->XgetIPAddressText(), "192.168.1.30");
}

TEST_F (IP232NetworkScreen, ABridgeWithoutProxyShowsNothingAndCannotChange)
{
    XIP232PhysicalDevice bridge (nullptr);
    screen.XsetPhysicalDevice (&bridge);

    EXPECT_TRUE (screen.isSectionShown());
    // Without a proxy there is no record to copy, so the fields are empty and no edit can start.
    EXPECT_EQ (screen.getIdentityCopy(), nullptr);

    for (int field = 0; field < Screen::numFields; ++field)
        EXPECT_EQ (screen.getField ((Screen::Field) field).getText(), juce::String()) << "field " << field;

    EXPECT_FALSE (screen.getChangeButton().isEnabled());
    screen.XclearPhysicalDevice();
}

TEST_F (IP232NetworkScreen, ADeviceDestroyedWhileEditingIsLetGo)
{
    XBridgeSetupDevice bridge;
    attach (bridge);
    click (screen.getChangeButton());
    ASSERT_NE (screen.getIdentityCopy(), nullptr);

    // Destroys the device alone; `bridge` stays, so its queue can still be read at the end.
    bridge.device.reset();

    EXPECT_EQ (screen.XgetPhysicalDevice(), nullptr);
    EXPECT_EQ (screen.getIdentityCopy(), nullptr);
    EXPECT_FALSE (screen.isEditing());
    EXPECT_FALSE (screen.getChangeButton().isEnabled());

    // With the device gone both clicks must do nothing: there is no record left to change or send.
    click (screen.getChangeButton());
    click (screen.getApplyButton());
    EXPECT_TRUE (bridge.queued().empty());
}

TEST_F (IP232NetworkScreen, APortIsDigitsOnlyFrom1To65535)
{
    struct Case { const char* text; int expected; };   // expected -1: refused
    // "080" is decimal 80, not octal. The row of twenty nines exceeds even 64 bits, so it has to
    // be refused rather than wrapped into the range. A sign or a blank is refused too, not
    // skipped.
    const Case cases[] { { "1", 1 }, { "65535", 65535 }, { "080", 80 }, { "0", -1 }, { "65536", -1 },
                         { "99999999999999999999", -1 }, { "-1", -1 }, { " 80", -1 }, { "8 0", -1 }, { "", -1 } };

    for (const auto& c : cases)
    {
        // -1 stands for no value and cannot be mistaken for a port, as ports begin at 1.
        const auto port = Screen::parsePort (c.text);
        EXPECT_EQ (port.has_value() ? (int) *port : -1, c.expected) << "\"" << c.text << "\"";
    }
}
