/*
 * Checks an editor screen that works on its own copy of a protocol and touches the library only
 * when it saves. Edits made through boxes, choices and buttons go straight into the working
 * definition, which the tests read back after each step. Saving numbers the entries afresh,
 * adjusts what refers to them and writes both the library and the custom file. Choices notify
 * synchronously, while button clicks need the message loop to run. The screen has to be given a
 * protocol before the helpers that read the working definition may be used.
 */
#include "ProtocolEditorTestSupport.h"
#include "gui/editors/XConsole3rdPartyProtocolDetailScreen.h"

namespace
{
    using Screen = XConsole3rdPartyProtocolDetailScreen;

    // Holds the screen under test and short ways to operate it. The library, the recorded message
    // boxes and the typing helpers come from the base class.
    class ProtocolEditorScreenTest : public ProtocolLibraryTest
    {
    protected:
        /** A new protocol, as the builder's "Create New Protocol" opens it. */
        void openNewProtocol()
        {
            auto protocol = std::make_unique<XGenericProtocolDefinition>();
            protocol->XsetCustom (true);
            // The highest ID is unsigned, hence the cast. Taking the next number keeps the new
            // protocol clear of the custom ones already known.
            protocol->XsetID ((int) XGenericProtocolDefinition::XgetHighestCustomID() + 1);
            screen.XsetProtocol (std::move (protocol), true, true);
        }

        // Dereferences without a check, so it must not be called before a protocol is set or after
        // xclearProtocol, when the screen returns null.
        const XGenericProtocolDefinition& working() const { return *screen.getWorkingDefinition(); }
        const XGenericProtocolDescription& protocol() const { return working().XgetProtocolDescription(); }

        static void click (juce::Button& button)
        {
            button.triggerClick();
            pumpMessages (20);
        }

        // The synchronous notification runs the screen's handler before this returns, so no
        // pumping is needed. JUCE reserves item ID 0 for no selection, which is why tests pass a
        // transport constant plus one.
        static void choose (juce::ComboBox& choice, int id) { choice.setSelectedId (id, juce::sendNotificationSync); }

        Screen screen;
    };
}

TEST_F (ProtocolEditorScreenTest, ANewProtocolIsACustomTcpProtocolWithTheLibrarysUniqueName)
{
    // Read before the new protocol exists, because creating it may raise the number.
    const auto highest = XGenericProtocolDefinition::XgetHighestCustomID();
    openNewProtocol();

    EXPECT_EQ (working().XgetName(), "NewProtocol-1") << "a shipped protocol has the plain name";
    EXPECT_EQ (working().XgetDescription(), "NewProtocol-1");
    EXPECT_TRUE (working().XisCustom());
    EXPECT_EQ (working().XgetID(), (int) highest + 1);
    EXPECT_EQ (screen.idBox.getText(), juce::String (highest + 1));
    // The ID is shown but cannot be edited, since the library finds the protocol by it.
    EXPECT_FALSE (screen.idBox.isEnabled());
    EXPECT_EQ (screen.transport.getText(), "TCP");
    EXPECT_EQ (screen.frameFormat.getText(), "Use IP Frame");
    EXPECT_EQ (screen.remotePortBox.getText(), "0");
    EXPECT_TRUE (screen.keepConnectedToggle.isVisible());
    EXPECT_FALSE (screen.localPortBox.isVisible());
    EXPECT_FALSE (screen.startBytesBox.isVisible());
    EXPECT_TRUE (screen.keyParameters.addButton.isVisible());
    // The clash with the shipped name is settled by the added number, without asking the user.
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (ProtocolEditorScreenTest, LeavingUnsavedDiscardsTheNewProtocol)
{
    openNewProtocol();
    const int id = working().XgetID();
    // Makes a change first, so that there is something unsaved to throw away.
    click (screen.addMessageButton);

    screen.xclearProtocol();
    EXPECT_EQ (screen.getWorkingDefinition(), nullptr);
    // An unsaved protocol must never have entered the library, not even as an empty entry.
    EXPECT_FALSE (library().XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindGenericProtocol).contains (id));
}

TEST_F (ProtocolEditorScreenTest, SwitchingTheTransportClearsTheOtherTransportsSettings)
{
    // Protocol 5 uses UDP with a server port, so the switch to TCP has settings to clear.
    auto* shipped = dynamic_cast<XGenericProtocolDefinition*> (library().XgetDefinition (5));
    ASSERT_NE (shipped, nullptr);
    screen.XsetProtocol (*shipped, true, true);
    ASSERT_EQ (screen.transport.getText(), "UDP");
    EXPECT_TRUE (screen.serverPortBox.isVisible());
    EXPECT_FALSE (screen.keepConnectedToggle.isVisible());

    choose (screen.transport, X_TRANSPORT_TCP + 1);
    // The stored values are checked as well as the boxes: hiding a box while keeping its value
    // would let old UDP settings be saved with a TCP protocol.
    EXPECT_EQ (protocol().getTransport(), X_TRANSPORT_TCP);
    EXPECT_EQ (protocol().getLocalUdpPort(), 0);
    EXPECT_EQ (protocol().getUdpServerPort(), 0);
    EXPECT_FALSE (protocol().needsUdpServer());
    EXPECT_TRUE (screen.keepConnectedToggle.isVisible());
    EXPECT_FALSE (screen.localPortBox.isVisible());

    // Turned on so that the switch back to UDP has a TCP setting to clear in its turn.
    screen.keepConnectedToggle.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (protocol().keepsTcpConnection());
    choose (screen.transport, X_TRANSPORT_UDP + 1);
    EXPECT_FALSE (protocol().keepsTcpConnection());
    EXPECT_TRUE (screen.localPortBox.isVisible());
    EXPECT_FALSE (screen.serverPortBox.isVisible()) << "the server flag went with TCP";
}

TEST_F (ProtocolEditorScreenTest, FrameFormatsKeepOrClearTheirBytes)
{
    openNewProtocol();
    choose (screen.frameFormat, Screen::startStopItem);
    typeAndReturn (screen.startBytesBox, "02");
    typeAndReturn (screen.stopBytesBox, "0d 0a");

    // Both formats use stop bytes, so those survive, while the start bytes have no place in the
    // new format and are removed.
    choose (screen.frameFormat, Screen::stopOnlyItem);
    EXPECT_EQ (protocol().getFrameType(), X_STOP_BYTE_ONLY);
    EXPECT_TRUE (protocol().getStartBytes().isEmpty());
    // The length is given because MemoryBlock takes raw bytes and does not look for a terminator.
    EXPECT_EQ (protocol().getStopBytes(), juce::MemoryBlock ("\x0d\x0a", 2));
    EXPECT_FALSE (screen.startBytesBox.isVisible());

    choose (screen.frameFormat, Screen::startStopItem);
    EXPECT_TRUE (screen.startBytesBox.isVisible());
    // Empty rather than "02": the start bytes were cleared by the previous choice and not merely
    // hidden.
    EXPECT_EQ (screen.startBytesBox.getText(), "");
    EXPECT_EQ (screen.stopBytesBox.getText(), "0d 0a");

    choose (screen.frameFormat, Screen::fixedLengthItem);
    EXPECT_TRUE (screen.lengthBox.isVisible());
    EXPECT_TRUE (protocol().getStopBytes().isEmpty());
}

TEST_F (ProtocolEditorScreenTest, AFrameTypeWithoutItemSelectsNothingAndKeepsItsValues)
{
    auto* shipped = dynamic_cast<XGenericProtocolDefinition*> (library().XgetDefinition (12));
    ASSERT_NE (shipped, nullptr);
    // Protocol 12 uses a frame type that the choice box does not offer.
    screen.XsetProtocol (*shipped, false, false);

    EXPECT_EQ (screen.frameFormat.getText(), "");
    // Showing an empty selection must not write back to the protocol, or just opening it would
    // change its framing.
    EXPECT_EQ (protocol().getFrameType(), X_LENGTH_IN_MESSAGE);
    EXPECT_EQ (protocol().getLengthSize(), 1);
    EXPECT_EQ (protocol().getLengthStart(), 2);
    EXPECT_EQ (protocol().getFixedLength(), 7);
}

TEST_F (ProtocolEditorScreenTest, BoxesStoreAcceptedTextsAndAnswerRefusedOnes)
{
    const juce::String hexMessage = "Value contains non hex data. Proper format shoudl be space separated Hex value \"FF FF FF\"";

    struct Case
    {
        const char* what;
        // A pointer to member lets one table address different boxes; screen.*(c.box) picks the
        // box of the running case.
        XTextEditor Screen::* box;
        const char* text;
        // Empty means the text is accepted and no message box may appear.
        juce::String message;
        // What the box shows after Return. For a refused text this is the last accepted one.
        const char* shown;
    };

    // The cases share one screen and run in order, so they depend on each other: "GG" falls back
    // to the "01 02" stored by the case before it, and 70000, beyond the 65535 a port can have,
    // falls back to 4001. Moving a case changes what the later ones must expect.
    const Case cases[] = {
        { "start bytes with 0x", &Screen::startBytesBox, "0x01 0x02", {}, "01 02" },
        { "start bytes not hex", &Screen::startBytesBox, "GG", hexMessage, "01 02" },
        { "remote port", &Screen::remotePortBox, "4001", {}, "4001" },
        { "remote port too high", &Screen::remotePortBox, "70000", "message row 143", "4001" },
        { "local port 0 as stored", &Screen::localPortBox, "0", {}, "0" },
        { "length", &Screen::lengthBox, "12", {}, "12" },
        { "length 0", &Screen::lengthBox, "0", "Message length cannot be less than 0", "12" },
        { "length not a number", &Screen::lengthBox, "ab", "Message length cannot be less than 0", "12" },
        { "name of a shipped protocol", &Screen::nameBox, "Matrix", "Duplicate Protocol name detected. Please select a different name", "NewProtocol-1" },
        { "free name", &Screen::nameBox, "Amplifier", {}, "Amplifier" },
    };

    openNewProtocol();
    choose (screen.frameFormat, Screen::startStopItem);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared for each case, so that an earlier refusal is not counted again.
        boxes.shown.clear();
        typeAndReturn (screen.*(c.box), c.text);

        EXPECT_EQ (shownMessages(), c.message.isEmpty() ? juce::StringArray() : juce::StringArray (c.message));
        EXPECT_EQ ((screen.*(c.box)).getText(), c.shown);
    }

    // Reads the protocol itself, to show that the refused texts left no trace behind the boxes.
    // The prefix in "0x01 0x02" is dropped and two plain bytes remain.
    EXPECT_EQ (protocol().getStartBytes(), juce::MemoryBlock ("\x01\x02", 2));
    EXPECT_EQ (protocol().getRemotePort(), 4001);
    EXPECT_EQ (protocol().getFixedLength(), 12);
    EXPECT_EQ (working().XgetName(), "Amplifier");
}

TEST_F (ProtocolEditorScreenTest, AddedEntriesTakeTheirIdsNamesAndDefaults)
{
    openNewProtocol();

    click (screen.keyParameters.addButton);
    click (screen.keyParameters.addButton);
    const auto& keys = protocol().getKeyParameters();
    ASSERT_EQ (keys.size(), 2);

    for (int i = 0; i < 2; ++i)
    {
        // IDs count from 0 but names from 1, so the entry with ID 0 is called "Parameter 1".
        EXPECT_EQ (keys[i]->getId(), i);
        EXPECT_EQ (keys[i]->getName(), "Parameter " + juce::String (i + 1));
        EXPECT_EQ (keys[i]->getDataType(), X_STRING);
        EXPECT_EQ (keys[i]->getDefault(), "0");
    }

    EXPECT_EQ (screen.getTestParameter().getKeyFields().getNumFields(), 2) << "the test identity follows the keys";

    // Added before there is any message, to pin down the entry that has nothing to refer to.
    click (screen.tcpStart.addButton);
    ASSERT_EQ (protocol().getTcpStartMessages().size(), 1);
    EXPECT_EQ (protocol().getTcpStartMessages()[0]->getMessageId(), 0) << "no outgoing message yet";

    click (screen.addMessageButton);
    ASSERT_EQ (screen.messageWidgets.size(), 1);
    // Unlike key parameters, messages are numbered from 1.
    const auto* first = protocol().XfindMessage (1);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "New Message 1");
    EXPECT_EQ (first->getDescription(), "New Description 1");

    // The copy takes the next free ID, 2, and marks both its name and its description.
    click (*screen.messageCopyButtons[0]);
    const auto* copy = protocol().XfindMessage (2);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getName(), "New Message 1 (copy)");
    EXPECT_EQ (copy->getDescription(), "New Description 1 (copy)");

    click (screen.tcpStart.addButton);
    click (screen.tcpPeriodic.addButton);
    // Index 1, because the entry added before the first message still stands at 0.
    const auto* start = protocol().getTcpStartMessages()[1];
    EXPECT_EQ (start->getMessageId(), 1);
    EXPECT_EQ (start->getStartOffset(), 0);
    EXPECT_EQ (start->getSendGap(), 50);
    // Start and periodic entries share one type. Each sets the time it uses and leaves the other
    // at -1: a start entry has no period, a periodic one no start offset.
    EXPECT_EQ (start->getPeriodicTime(), -1);
    const auto* periodic = protocol().getTcpPeriodicMessages()[0];
    EXPECT_EQ (periodic->getMessageId(), 1);
    EXPECT_EQ (periodic->getPeriodicTime(), 1000);
    EXPECT_EQ (periodic->getSendGap(), 50);
    EXPECT_EQ (periodic->getStartOffset(), -1);
    EXPECT_EQ (screen.tcpPeriodic.widgets[0]->message.getText(), "Message 1");
    EXPECT_EQ (screen.tcpStart.deleteButtons[0]->findColour (juce::TextButton::buttonColourId),
               juce::Colour (XGUIBuilderMessage::deleteButtonColour));
}

TEST_F (ProtocolEditorScreenTest, SavingRenumbersEveryEntryAndEveryReferenceFollows)
{
    // The IDs have gaps on purpose, so that renumbering shows: messages 2, 5 and 9, fields 4 and
    // 6, string tables 3 and 6. One periodic entry names message 8, which does not exist.
    addCustomProtocol (
        "<DEFINITION ID=\"2500040\" NAME=\"Mixer\" DESC=\"Mixer\" CUSTOM=\"TRUE\">"
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"A\" DEFAULT=\"0\"/>"
        "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"B\" DEFAULT=\"0\"/>"
        "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"2\" NAME=\"C\" DEFAULT=\"0\"/>"
        "<VALUE_TABLE TABLE_ID=\"7\" NUM_DECIMAL=\"0\"><ENTRY DSP=\"0\" UI=\"0\" DS=\"0\"/></VALUE_TABLE>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"3\"><ENTRY DSP_STR=\"OFF\" DSP_INT=\"0\"/></STRING_TO_INT_TABLE>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"6\"><ENTRY DSP_STR=\"ON\" DSP_INT=\"1\"/></STRING_TO_INT_TABLE>"
        "<MSG ID=\"2\" NAME=\"First\" IN_OUT=\"0\" LOOKUP_TABLE=\"7\">"
        "<FIELD ID=\"4\" IS_KEY=\"TRUE\" PARAM_NUM=\"2\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"/>"
        "<FIELD ID=\"6\" IS_VALUE=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"6\"/></MSG>"
        "<MSG ID=\"5\" NAME=\"Second\" IN_OUT=\"0\"/>"
        "<MSG ID=\"9\" NAME=\"Third\" IN_OUT=\"0\"/>"
        "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"5\" PERIODIC_TIME=\"1000\"/>"
        "<OUT_MESSAGE MESSAGE_ID=\"8\" PERIODIC_TIME=\"1000\"/></TCP_PERIODIC_MESSAGE>"
        "</DEFINITION>");
    screen.XsetProtocol (*dynamic_cast<XGenericProtocolDefinition*> (library().XgetDefinition (2500040)), true, false);
    ASSERT_EQ (screen.keyParameters.deleteButtons.size(), 3);

    // Removes key "A", so "B" moves from 1 to 0 and "C" from 2 to 1; the field that used parameter
    // 2 has to follow.
    click (*screen.keyParameters.deleteButtons[0]);
    // Of the two string tables, the one with ID 6 is left and becomes 0, the number the second
    // field must then carry.
    click (*screen.tableDeleteButtons[0]);
    ASSERT_TRUE (screen.XsaveProtocol());

    EXPECT_EQ (shownMessages(), juce::StringArray ("Protocol saved successfully!"));
    ASSERT_EQ (protocol().getKeyParameters().size(), 2);
    EXPECT_EQ (protocol().getKeyParameters()[0]->getName(), "B");
    EXPECT_EQ (protocol().getKeyParameters()[1]->getId(), 1);

    // Messages 2, 5 and 9 become 1, 2 and 3, so "First" is now found under 1.
    const auto* first = protocol().XfindMessage (1);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "First");
    EXPECT_EQ (first->getFields()[0]->getId(), 0);
    EXPECT_EQ (first->getFields()[0]->getParameterNumber(), 1) << "key 2 became key 1";
    EXPECT_EQ (first->getFields()[1]->getStringLookupTable(), 0) << "table 6 became table 0";
    // The number alone is not enough: the field must also lead to the table object.
    EXPECT_NE (first->getFields()[1]->getStringTable(), nullptr);
    EXPECT_EQ (first->getLookupTable(), 7) << "a value table keeps its id";
    EXPECT_EQ (protocol().XfindMessage (3)->getName(), "Third");

    ASSERT_EQ (protocol().getTcpPeriodicMessages().size(), 1) << "the entry naming no message is gone";
    EXPECT_EQ (protocol().getTcpPeriodicMessages()[0]->getMessageId(), 2);
    // The entry for message 5 now says 2 and has to point to the very object that carries this ID
    // in the same protocol.
    EXPECT_EQ (protocol().getTcpPeriodicMessages()[0]->getMessage(), protocol().XfindMessage (2));
    // The widgets must show the new numbers too, or the next edit would start from stale ones.
    EXPECT_EQ (screen.tcpPeriodic.widgets[0]->message.getText(), "Message 2");

    auto* saved = dynamic_cast<XGenericProtocolDefinition*> (library().XgetDefinition (2500040));
    ASSERT_NE (saved, nullptr);
    // The library holds its own object, so further edits on the screen do not reach it until the
    // next save.
    EXPECT_NE (saved, screen.getWorkingDefinition());
    // Comparing the exported text covers every exported attribute at once, without naming each.
    EXPECT_EQ (exportedText (*saved), exportedText (working()));

    const auto file = XGenericProtocolDefinitionLibrary::XgetCustomProtocolFile();
    auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    XGenericProtocolDefinition reread;

    // The file can hold several protocols, so the right one is looked up by ID. If it were absent,
    // reread would stay empty and the comparison below would fail.
    for (auto* element : document->getChildByName ("LIBRARY")->getChildIterator())
        if (element->getIntAttribute ("ID") == 2500040)
            reread.XloadXML (element);

    EXPECT_EQ (exportedText (reread), exportedText (working()));
}

TEST_F (ProtocolEditorScreenTest, ASecondSaveReplacesTheSameEntry)
{
    openNewProtocol();
    const int id = working().XgetID();
    click (screen.addMessageButton);
    ASSERT_TRUE (screen.XsaveProtocol());

    // The entry from the first save has the same name and ID as the working copy, and the second
    // save must replace it instead of reporting a clash.
    typeAndReturn (screen.descriptionBox, "Second save");
    ASSERT_TRUE (screen.XsaveProtocol());
    EXPECT_EQ (library().XgetDefinition (id)->XgetDescription(), "Second save");
    // After a save the highest known ID covers this protocol, so the next new one cannot get the
    // same number.
    EXPECT_GE (XGenericProtocolDefinition::XgetHighestCustomID(), (juce::uint32) id);
}

TEST_F (ProtocolEditorScreenTest, SavesOnlyCustomProtocolsUnderTheirOwnName)
{
    // Without the CUSTOM attribute the protocol does not count as custom, and saving is refused
    // although it may be edited.
    auto protocol = makeProtocol ("<DEFINITION ID=\"2500050\" NAME=\"Plain\"/>");
    screen.XsetProtocol (std::move (protocol), true, false);
    EXPECT_FALSE (screen.XsaveProtocol());
    EXPECT_EQ (shownMessages(), juce::StringArray ("Not able to save non-custom protocol!"));

    boxes.shown.clear();
    // The shipped protocol is opened as a copy that gets a custom ID but keeps the name "Matrix",
    // so the save runs into the original.
    screen.XsetProtocol (*dynamic_cast<XGenericProtocolDefinition*> (library().XgetDefinition (12)), false, false);
    const int copyId = working().XgetID();
    EXPECT_GT (copyId, 2500000);
    EXPECT_FALSE (screen.XsaveProtocol());
    // The message names the ID of the copy, not 12, the ID of the protocol it clashes with.
    EXPECT_EQ (shownMessages(), juce::StringArray ("Not able to replace old protocol ID :" + juce::String (copyId)));
    EXPECT_EQ (library().XgetDefinition (12)->XgetName(), "Matrix");
}

TEST_F (ProtocolEditorScreenTest, AReadOnlyProtocolHasNoAddDeleteOrCopyButtons)
{
    // Has a key, a message and a start entry, so that each list checked below would have a delete
    // button if editing were allowed.
    auto* custom = addCustomProtocol ("<DEFINITION ID=\"2500060\" NAME=\"Viewed\" CUSTOM=\"TRUE\">"
                                      "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"A\" DEFAULT=\"0\"/>"
                                      "<MSG ID=\"1\" NAME=\"Only\" IN_OUT=\"0\"/>"
                                      "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\"/></TCP_START_MESSAGE></DEFINITION>");
    screen.XsetProtocol (*custom, false, false);

    for (auto* button : { &screen.keyParameters.addButton, &screen.deviceParameters.addButton, &screen.addTableButton,
                          &screen.addMessageButton, &screen.tcpStart.addButton, &screen.tcpPeriodic.addButton })
        EXPECT_FALSE (button->isVisible()) << button->getButtonText();

    // Add buttons exist but are hidden, whereas delete and copy buttons are not created at all,
    // hence the different checks.
    EXPECT_TRUE (screen.keyParameters.deleteButtons.isEmpty());
    EXPECT_TRUE (screen.messageCopyButtons.isEmpty());
    EXPECT_TRUE (screen.messageDeleteButtons.isEmpty());
    EXPECT_TRUE (screen.tcpStart.deleteButtons.isEmpty());
    EXPECT_FALSE (screen.nameBox.isEnabled());
    EXPECT_FALSE (screen.transport.isEnabled());

    // Disabling the box is not relied on alone: a text that arrives anyway must not change the
    // protocol.
    typeAndReturn (screen.nameBox, "Changed");
    EXPECT_EQ (working().XgetName(), "Viewed");
}

TEST_F (ProtocolEditorScreenTest, SavedStartAndPeriodicEntriesLeadToTheMessagesTheyName)
{
    openNewProtocol();
    const int id = working().XgetID();
    click (screen.addMessageButton);
    click (screen.addMessageButton);
    click (screen.tcpStart.addButton);
    click (screen.tcpPeriodic.addButton);
    // Item ID 3 selects message 2, as the items run one ahead of the message IDs. The new entry
    // would otherwise stay on message 1, and a wrong link could not be told from the default.
    choose (screen.tcpPeriodic.widgets[0]->message, 3);
    ASSERT_TRUE (screen.XsaveProtocol());

    // The service sends what an entry leads to, not what its MESSAGE_ID says.
    auto* saved = dynamic_cast<XGenericProtocolDefinition*> (library().XgetDefinition (id));
    ASSERT_NE (saved, nullptr);
    const auto& description = saved->XgetProtocolDescription();
    ASSERT_EQ (description.getTcpStartMessages().size(), 1);
    // Compares addresses within the saved protocol, so an entry still pointing into the screen's
    // working copy would fail.
    EXPECT_EQ (description.getTcpStartMessages()[0]->getMessage(), description.XfindMessage (1));
    EXPECT_EQ (description.getTcpPeriodicMessages()[0]->getMessageId(), 2);
    EXPECT_EQ (description.getTcpPeriodicMessages()[0]->getMessage(), description.XfindMessage (2));
    // Without this, the comparison above would also pass if both sides were null.
    EXPECT_NE (description.XfindMessage (2), nullptr);
}
