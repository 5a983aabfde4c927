/*
 * Checks the page for the mode, the serial line and the target address of a bridge. The lists
 * carry each code plus one as item id, and three of them share one stored byte, which the page
 * splits for showing and puts together again on Apply. The mode decides if the target section is
 * shown and if a target is sent. As a rule a test attaches a bridge, clicks Change, chooses or
 * types, clicks Apply or Cancel, and then reads the queued record or the page.
 */
#include "IP232SetupTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"
#include "gui/dialogs/XIP232DeviceSetupSerialScreen.h"

namespace
{
    class IP232SerialScreen : public IP232ScreenTest<XIP232DeviceSetupSerialScreen>
    {
    protected:
        /** Chooses an item as the user does, telling the screen. */
        static void choose (juce::ComboBox& box, int id)
        {
            // The synchronous notification runs the screen's handler before this returns, so a
            // test can check the effect at once.
            box.setSelectedId (id, juce::sendNotificationSync);
        }

        // Gives the pairs in list order, so a comparison covers the texts, the ids and their
        // order.
        static std::vector<std::pair<juce::String, int>> itemsOf (const juce::ComboBox& box)
        {
            std::vector<std::pair<juce::String, int>> items;

            for (int i = 0; i < box.getNumItems(); ++i)
                items.emplace_back (box.getItemText (i), box.getItemId (i));

            return items;
        }

        // Data size, stop bits, parity: the order of `ids` in the cases below. An id of 0 means
        // that nothing is selected.
        std::vector<int> lineSelection()
        {
            return { screen.getDataSizeBox().getSelectedId(), screen.getStopBitsBox().getSelectedId(),
                     screen.getParityBox().getSelectedId() };
        }
    };
}

//==============================================================================
TEST_F (IP232SerialScreen, TheListsHoldTheirChoicesWithTheCodesAsIds)
{
    using Items = std::vector<std::pair<juce::String, int>>;

    // A ComboBox keeps id 0 for "nothing selected", so each id is the code plus one: mode 3 has id
    // 4, mode 1 has id 2, 600 baud has 601.
    EXPECT_EQ (itemsOf (screen.getModeBox()), (Items { { "GUI row 613", 4 }, { "GUI row 614", 2 } }));
    EXPECT_EQ (itemsOf (screen.getBaudRateBox()),
               (Items { { "600", 601 }, { "1200", 1201 }, { "2400", 2401 }, { "9600", 9601 }, { "14400", 14401 },
                        { "19200", 19201 }, { "38400", 38401 }, { "56000", 56001 }, { "57600", 57601 },
                        { "115200", 115201 } }));
    // This list and the next two are parts of one byte. Less the one, data size gives 0 to 3, stop
    // bits 0 or 4, and parity 0, 8, 24, 40 or 56, so the parts use separate bits and can be added.
    EXPECT_EQ (itemsOf (screen.getDataSizeBox()),
               (Items { { "5 bits", 1 }, { "6 bits", 2 }, { "7 bits", 3 }, { "8 bits", 4 } }));
    EXPECT_EQ (itemsOf (screen.getStopBitsBox()), (Items { { "1 stop bit", 1 }, { "2 stop bits", 5 } }));
    EXPECT_EQ (itemsOf (screen.getParityBox()),
               (Items { { "None", 1 }, { "Odd", 9 }, { "Even", 25 }, { "Mark", 41 }, { "Clear", 57 } }));

    EXPECT_EQ (Screen::descriptionRowOf (3), 205);
    EXPECT_EQ (Screen::descriptionRowOf (1), 206);
    EXPECT_EQ (Screen::descriptionRowOf (2), 0);
}

TEST_F (IP232SerialScreen, TheStoredLineByteSelectsItsThreeFieldsAndTheChoicesMakeItAgain)
{
    struct Case { const char* name; int stored; std::vector<int> ids; };
    // 0x1F is 31 = 3 + 4 + 24: 8 bits, 2 stop bits, Even, with the ids 4, 5 and 25. 0x3E is 62 = 2
    // + 4 + 56, with the ids 3, 5 and 57.
    const Case cases[] {
        { "8 bits, 1 stop bit, None",   0x03, { 4, 1, 1 } },
        { "8 bits, 2 stop bits, Even",  0x1F, { 4, 5, 25 } },
        { "5 bits, 1 stop bit, Odd",    0x08, { 1, 1, 9 } },
        { "7 bits, 2 stop bits, Clear", 0x3E, { 3, 5, 57 } },
        { "6 bits, 1 stop bit, Mark",   0x29, { 2, 1, 41 } },
    };

    for (const auto& c : cases)
    {
        // Stored: the ids shown.
        XBridgeSetupDevice stored;
        stored.identity->XsetIP232Param ((juce::uint8) c.stored);
        attach (stored);
        EXPECT_EQ (lineSelection(), c.ids) << c.name;
        screen.XclearPhysicalDevice();

        // Chosen: the byte sent.
        XBridgeSetupDevice bridge;
        attach (bridge);
        click (screen.getChangeButton());
        // All three are chosen, so that the byte sent rests on the choices and not on what this
        // second bridge has stored.
        choose (screen.getDataSizeBox(), c.ids[0]);
        choose (screen.getStopBitsBox(), c.ids[1]);
        choose (screen.getParityBox(), c.ids[2]);
        click (screen.getApplyButton());

        const auto* sent = bridge.sentRecord();
        ASSERT_NE (sent, nullptr) << c.name;
        EXPECT_EQ (sent->XgetIP232Param(), c.stored) << c.name;
        screen.XclearPhysicalDevice();
    }
}

TEST_F (IP232SerialScreen, TheTargetModeShowsTheTargetSectionBelowTheSerialLine)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    EXPECT_TRUE (screen.isModeSectionShown());
    EXPECT_TRUE (screen.isTargetSectionShown());
    EXPECT_EQ (screen.getModeBox().getSelectedId(), 2);
    EXPECT_EQ (screen.getBaudRateBox().getSelectedId(), 9601);
    EXPECT_EQ (screen.getTargetIPField().getText(), "192.168.1.80");
    EXPECT_EQ (screen.getTargetPortField().getText(), "5000");
    EXPECT_TRUE (screen.getTargetIPField().isVisible());
    // Each section's rows start 20 below its top and are 25 apart: parity, the fourth serial row,
    // is at 125 + 20 + 75 = 220, the target port at 265 + 20 + 25 = 310.
    EXPECT_EQ (screen.getSerialSectionTop(), 125);
    EXPECT_EQ (screen.getTargetSectionTop(), 265);
    EXPECT_EQ (screen.getButtonRowTop(), 355);
    EXPECT_EQ (screen.getHeight(), 420);
    EXPECT_EQ (screen.getModeBox().getBounds(), juce::Rectangle<int> (195, 30, 335, 20));
    EXPECT_EQ (screen.getParityBox().getBounds(), juce::Rectangle<int> (195, 220, 335, 20));
    EXPECT_EQ (screen.getTargetPortField().getBounds(), juce::Rectangle<int> (195, 310, 335, 20));
    EXPECT_EQ (screen.getChangeButton().getBounds(), juce::Rectangle<int> (225, 375, 150, 25));
    EXPECT_EQ (screen.getChangeButton().getButtonText(), "GUI row 615");
    EXPECT_TRUE (screen.getChangeButton().isEnabled());
    EXPECT_FALSE (screen.getModeBox().isEnabled());
    EXPECT_EQ (screen.getModeBox().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffaaaaaa));

    XBridgeSetupDevice serialPort ("Bridge-2");
    serialPort.identity->XsetIP232Mode (3);
    attach (serialPort);
    EXPECT_FALSE (screen.isTargetSectionShown());
    EXPECT_FALSE (screen.getTargetIPField().isVisible());
    EXPECT_EQ (screen.getModeBox().getSelectedId(), 4);
    // Without the target section the button row takes its place at 265 instead of 355, and Change
    // moves to 265 + 20 = 285. The page's height stays 420.
    EXPECT_EQ (screen.getButtonRowTop(), 265);
    EXPECT_EQ (screen.getChangeButton().getY(), 285);
    EXPECT_EQ (screen.getHeight(), 420);
}

TEST_F (IP232SerialScreen, ApplyInTheTargetModeSendsTheTargetWithTheSerialLine)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    click (screen.getChangeButton());
    EXPECT_TRUE (screen.getModeBox().isEnabled());
    EXPECT_EQ (screen.getModeBox().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffededed));
    EXPECT_TRUE (screen.getApplyButton().isVisible());
    EXPECT_EQ (screen.getApplyButton().getBounds(), juce::Rectangle<int> (170, 375, 80, 25));

    // Id 115201 stands for 115200 baud. Data size, stop bits and parity stay untouched, so the
    // stored byte 3 is sent again.
    choose (screen.getBaudRateBox(), 115201);
    screen.getTargetIPField().setText ("10.0.0.7");
    screen.getTargetPortField().setText ("502");
    click (screen.getApplyButton());

    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 54" });
    EXPECT_FALSE (screen.isEditing());
    EXPECT_FALSE (screen.getModeBox().isEnabled());
    EXPECT_TRUE (screen.getChangeButton().isVisible());

    const auto* sent = bridge.sentRecord();
    ASSERT_NE (sent, nullptr);
    EXPECT_NE (sent, bridge.identity);
    EXPECT_EQ (sent->XgetIP232Mode(), 1);
    EXPECT_EQ (sent->XgetBaudRate(), 115200u);
    EXPECT_EQ (sent->XgetIP232Param(), 3);
    EXPECT_EQ (sent->XgetTargetIPText(), "10.0.0.7");
    EXPECT_EQ (dotted (sent->XgetTargetIP()), "10.0.0.7");
    EXPECT_EQ (sent->XgetTargetPort(), 502);
    EXPECT_EQ (sent->XgetIPAddressText(), "192.168.1.50") << "the network settings are the bridge's";
    EXPECT_EQ (sent->XgetDevicePort(), 4001);
    EXPECT_EQ (bridge.identity->XgetBaudRate(), 9600u) << "the bridge's own record is untouched";
}

TEST_F (IP232SerialScreen, TheSerialPortModeHidesTheTargetAtOnceAndSendsNone)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    click (screen.getChangeButton());
    // Id 4 is mode 3. The page works with it at once, before Apply, so that the target can vanish
    // during the edit.
    choose (screen.getModeBox(), 4);
    EXPECT_EQ (screen.getWorkingMode(), 3);
    EXPECT_FALSE (screen.isTargetSectionShown());
    EXPECT_FALSE (screen.getTargetIPField().isVisible());
    EXPECT_TRUE (screen.getApplyButton().isVisible());
    EXPECT_EQ (screen.getApplyButton().getY(), 285) << "the buttons move up";

    choose (screen.getModeBox(), 2);
    EXPECT_TRUE (screen.isTargetSectionShown()) << "and back";
    choose (screen.getModeBox(), 4);

    choose (screen.getBaudRateBox(), 19201);
    choose (screen.getParityBox(), 25);
    click (screen.getApplyButton());

    const auto* sent = bridge.sentRecord();
    ASSERT_NE (sent, nullptr);
    EXPECT_EQ (sent->XgetIP232Mode(), 3);
    EXPECT_EQ (sent->XgetTargetIPText(), "0.0.0.0");
    EXPECT_EQ (dotted (sent->XgetTargetIP()), "0.0.0.0");
    EXPECT_EQ (sent->XgetTargetPort(), 0);
    EXPECT_EQ (sent->XgetBaudRate(), 19200u);
    // 3 for 8 bits, nothing for 1 stop bit, 24 for Even (id 25).
    EXPECT_EQ (sent->XgetIP232Param(), 3 + 24);
    EXPECT_FALSE (screen.isTargetSectionShown()) << "the screen keeps its own values until the bridge reports";
}

TEST_F (IP232SerialScreen, ARefusedTargetShowsItsLastAcceptedValueAndNothingIsSent)
{
    struct Case { const char* name; const char* ip; const char* port; bool portRefused; };
    const Case cases[] {
        { "port 0",           "10.0.0.7", "0",     true },
        { "port 65536",       "10.0.0.7", "65536", true },
        { "letters",          "10.0.0.7", "abc",   true },
        { "digits then text", "10.0.0.7", "12abc", true },
        { "a bad address",    "10.0.0",   "502",   false },
    };

    for (const auto& c : cases)
    {
        XBridgeSetupDevice bridge;
        attach (bridge);
        click (screen.getChangeButton());
        screen.getTargetIPField().setText (c.ip);
        screen.getTargetPortField().setText (c.port);

        click (screen.getApplyButton());

        EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 53" }) << c.name;
        // Only the refused field falls back. The valid one keeps the typed text, although the edit
        // has ended and nothing was sent.
        EXPECT_EQ (screen.getTargetPortField().getText(), c.portRefused ? "5000" : c.port) << c.name;
        EXPECT_EQ (screen.getTargetIPField().getText(), c.portRefused ? c.ip : "192.168.1.80") << c.name;
        EXPECT_TRUE (bridge.queued().empty()) << c.name;
        EXPECT_FALSE (screen.isEditing()) << c.name;
        EXPECT_TRUE (screen.getChangeButton().isVisible()) << c.name;
        screen.XclearPhysicalDevice();
    }

    // 1 and 65535 are the ends of the valid range. Only the port is typed; the target address is
    // the stored one.
    for (const auto* port : { "1", "65535" })
    {
        XBridgeSetupDevice bridge;
        attach (bridge);
        click (screen.getChangeButton());
        screen.getTargetPortField().setText (port);
        click (screen.getApplyButton());

        const auto* sent = bridge.sentRecord();
        ASSERT_NE (sent, nullptr) << port;
        EXPECT_EQ (juce::String (sent->XgetTargetPort()), port);
        screen.XclearPhysicalDevice();
    }
}

TEST_F (IP232SerialScreen, ReturnChecksATargetFieldAndCancelShowsTheStoredValues)
{
    XBridgeSetupDevice bridge;
    attach (bridge);
    click (screen.getChangeButton());

    auto& port = screen.getTargetPortField();
    port.setText ("70000");
    pressReturn (port);
    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 53" });
    EXPECT_EQ (port.getText(), "5000");

    auto& ip = screen.getTargetIPField();
    ip.setText ("10.0.0.7");
    pressReturn (ip);
    ip.setText ("nonsense");
    pressReturn (ip);
    EXPECT_EQ (ip.getText(), "10.0.0.7") << "the last accepted address";

    choose (screen.getModeBox(), 4);
    choose (screen.getBaudRateBox(), 601);
    // Cancel must undo all of it: the mode, the speed and the address that Return had accepted.
    click (screen.getCancelButton());

    EXPECT_FALSE (screen.isEditing());
    EXPECT_EQ (screen.getWorkingMode(), 1);
    EXPECT_TRUE (screen.isTargetSectionShown());
    EXPECT_EQ (screen.getBaudRateBox().getSelectedId(), 9601);
    EXPECT_EQ (ip.getText(), "192.168.1.80");
    EXPECT_TRUE (bridge.queued().empty());
}

TEST_F (IP232SerialScreen, ARefusedQueueReportsTheFailureAndShowsTheStoredValues)
{
    XBridgeSetupDevice bridge;
    bridge.proxy->refusing = true;
    attach (bridge);
    click (screen.getChangeButton());
    // Two choices that differ from the stored values, so that the way back after the refusal can
    // be seen.
    choose (screen.getModeBox(), 4);
    choose (screen.getBaudRateBox(), 601);

    click (screen.getApplyButton());

    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 55" });
    EXPECT_EQ (screen.getWorkingMode(), 1);
    EXPECT_TRUE (screen.isTargetSectionShown());
    EXPECT_EQ (screen.getModeBox().getSelectedId(), 2);
    EXPECT_EQ (screen.getBaudRateBox().getSelectedId(), 9601);
    EXPECT_FALSE (screen.isEditing());
}

TEST_F (IP232SerialScreen, CodesNoEntryStandsForSelectNothingAndAreSentAsStored)
{
    XBridgeSetupDevice bridge;
    // Codes without a list entry: mode 2, 4800 baud, and parity bits 16 in 0x13 = 3 + 0 + 16. Data
    // size and stop bits are still found in their lists.
    bridge.identity->XsetIP232Mode (2);
    bridge.identity->XsetBaudRate (4800);
    bridge.identity->XsetIP232Param (0x13);     // 8 bits, 1 stop bit, parity bits 16
    attach (bridge);

    EXPECT_EQ (screen.getModeBox().getSelectedId(), 0);
    EXPECT_EQ (screen.getBaudRateBox().getSelectedId(), 0);
    EXPECT_EQ (lineSelection(), (std::vector<int> { 4, 1, 0 }));
    EXPECT_FALSE (screen.isTargetSectionShown());

    click (screen.getChangeButton());
    // Changes one part of the byte only: 3 + 4 + 16 = 23 = 0x17.
    choose (screen.getStopBitsBox(), 5);
    click (screen.getApplyButton());

    const auto* sent = bridge.sentRecord();
    ASSERT_NE (sent, nullptr);
    // An empty box has id 0, and taking one off would give -1, which is 255 in a byte and
    // 0xFFFFFFFF in 32 bits. The stored code has to be kept instead.
    EXPECT_EQ (sent->XgetIP232Mode(), 2) << "not 255";
    EXPECT_EQ (sent->XgetBaudRate(), 4800u) << "not 0xFFFFFFFF";
    EXPECT_EQ (sent->XgetIP232Param(), 0x17) << "the stored parity with the chosen stop bits";
    EXPECT_EQ (sent->XgetTargetPort(), 0);
}

TEST_F (IP232SerialScreen, ABridgeWithoutProxyShowsTheDefaultsAndCannotChange)
{
    XIP232PhysicalDevice bridge (nullptr);
    screen.XsetPhysicalDevice (&bridge);

    EXPECT_FALSE (screen.getChangeButton().isEnabled());
    // With no record to read, the page shows mode 1, the first speed in the list, 8 bits, 1 stop
    // bit, no parity, and a target of zeros.
    EXPECT_EQ (screen.getWorkingMode(), 1);
    EXPECT_EQ (screen.getModeBox().getSelectedId(), 2);
    EXPECT_TRUE (screen.isTargetSectionShown());
    EXPECT_EQ (screen.getBaudRateBox().getSelectedId(), 601);
    EXPECT_EQ (lineSelection(), (std::vector<int> { 4, 1, 1 }));
    EXPECT_EQ (screen.getTargetIPField().getText(), "0.0.0.0");
    EXPECT_EQ (screen.getTargetPortField().getText(), "0");
    screen.XclearPhysicalDevice();
}

TEST_F (IP232SerialScreen, AReattachDropsTheEditsAndShowsTheStoredValues)
{
    XBridgeSetupDevice bridge;
    attach (bridge);
    click (screen.getChangeButton());
    choose (screen.getModeBox(), 4);
    // Detaching in the middle of an edit ends it. The choice never reached the bridge's record, so
    // attaching the bridge again shows mode 1 (id 2) with its target.
    screen.XclearPhysicalDevice();
    EXPECT_FALSE (screen.isEditing());

    attach (bridge);
    EXPECT_FALSE (screen.isEditing());
    EXPECT_EQ (screen.getModeBox().getSelectedId(), 2);
    EXPECT_TRUE (screen.isTargetSectionShown());
    EXPECT_TRUE (bridge.queued().empty());
}
