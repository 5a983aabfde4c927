/*
 * Checks the dialog that sets up how a control addresses a parameter of a generic protocol.
 * Opening it gives the screen a working copy of the control's identifier, and every edit goes into
 * that copy until Ok writes it back or Cancel drops it. The chosen protocol decides which messages
 * the lists offer and how many key rows appear, which in turn sets the screen's height. The tests
 * type, pick and press keys through shared helpers, then compare the working copy with the
 * control's own identifier.
 */
#include "GenericFieldDialogTestObjects.h"
#include "gui/dialogs/XConsoleGenericControlDialog.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XGenericProtocolDefinition.h"
#include "panels/XControlBaseComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using namespace GenericFieldDialogs;

    // Adds nothing to the base class, which is enough for a dialog that works on the base class's
    // generic identifier.
    class BareControl : public XControlBaseComponent {};

    class GenericControlDialog : public ::testing::Test,
                                 protected Fixture
    {
    protected:
        // The control must be generic and own a parameter identifier before bindTo can fetch one
        // from it. The result id 5 comes back as the first number of each recorded result.
        GenericControlDialog()
        {
            control.XobjectInitialize();
            control.XsetSourceKind (XControlBaseComponent::generic);
            control.XaddGenericParameterID();
            dialog.XaddResultListener (&results);
            dialog.XsetResultId (5);
        }

        /** The control's identifier on the protocol, with write 1, no write
            reply, read 2 and a read reply the protocol lacks. */
        XDSPGenericParameterID& bindTo (int protocol)
        {
            auto& id = *control.getGenericView();
            // The setters report through this whether they altered anything; the answer is not
            // used here.
            bool changed = false;
            id.setIP ("10.0.0.1");
            id.XsetProtocolID (protocol, changed);
            id.XsetWriteMsgID (1, changed);
            id.XsetWriteReplyID (0, changed);
            id.XsetReadMsgID (2, changed);
            id.XsetReadReplyID (9, changed);

            // The keys are set up from the protocol's description when the library has a generic
            // definition for it. Otherwise the cast gives null and the keys stay as they were.
            if (auto* definition = dynamic_cast<XGenericProtocolDefinition*> (
                    XDefinitionLibraryManager::XgetInstance().XgetDefinition (protocol)))
                XinitializeParameterID (definition->XgetProtocolDescription(), id);

            return id;
        }

        void open (int protocol)
        {
            dialog.XsetControl (&control, &bindTo (protocol));
        }

        XConsoleGenericControlScreen& screen()     { return dialog.XgetScreen(); }
        const XDSPGenericParameterID& working()    { return screen().XgetWorkingCopy(); }

        std::vector<juce::uint8> keyBytes (const XDSPGenericParameterID& id, int index)
        {
            // Copies the field into a vector for easy comparison; a field without bytes becomes an
            // empty vector.
            const juce::uint8* bytes = nullptr;
            int size = 0;
            id.getKeyFields().getFieldBytes (index, bytes, size);
            return bytes == nullptr ? std::vector<juce::uint8>() : std::vector<juce::uint8> (bytes, bytes + size);
        }

        // Declared before the dialog, which holds a pointer to it, so the dialog is destroyed
        // first.
        BareControl control;
        XConsoleGenericControlDialog dialog;
    };

    // The text of the "None" entry that the lists show when the dialog is opened.
    const juce::String none = "GUI row 453";
}

TEST_F (GenericControlDialog, AProtocolsKeysGiveRowsAndItsMessagesTheLists)
{
    open (amplifier);

    auto& rows = screen().getRows();
    ASSERT_EQ (rows.getNumRows(), 3);
    // Each key row adds 25 to a height of 360: three rows give 435, the mixer's two give 410, and
    // without a protocol it stays at 360.
    EXPECT_EQ (screen().getHeight(), 435);
    EXPECT_EQ (rows.getNameLabel (0).getText(), "Address :");
    EXPECT_EQ (rows.getTypeLabel (1).getText(), "Unsigned 8 bit Integer");
    EXPECT_EQ (rows.getValueEditor (0).getText(), "0a ff 00");
    EXPECT_EQ (rows.getValueEditor (1).getText(), "3");
    EXPECT_EQ (rows.getValueEditor (2).getText(), "0");

    EXPECT_EQ (screen().getProtocolList().getText(), "Amplifier");

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (itemsOf (screen().getMessageList (i)), juce::StringArray (none, "Set level", "Get level", "Acknowledge"));

    EXPECT_EQ (screen().getMessageList (0).getText(), "Set level");
    EXPECT_EQ (screen().getMessageList (1).getText(), none) << "a write reply of 0 is None";
    EXPECT_EQ (screen().getMessageList (2).getText(), "Get level");
    EXPECT_EQ (screen().getMessageList (3).getSelectedItemIndex(), -1) << "message 9 is not the protocol's";
    EXPECT_EQ (screen().getIPEditor().getText(), "10.0.0.1");
}

TEST_F (GenericControlDialog, NoProtocolGivesNoneEverywhereAndNoRows)
{
    // Opened on a protocol first, so the second call has rows and list entries to remove.
    open (amplifier);
    open (0);

    EXPECT_EQ (screen().getProtocolList().getText(), none);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (itemsOf (screen().getMessageList (i)), juce::StringArray ({ none }));

    EXPECT_EQ (screen().getRows().getNumRows(), 0);
    EXPECT_EQ (screen().getHeight(), 360);
}

TEST_F (GenericControlDialog, PickingAProtocolResetsItsFieldsAndKeepsTheMessageChoices)
{
    open (amplifier);
    // Changes a key under the old protocol, so that the mixer's defaults below show the key fields
    // were really replaced.
    typeAndReturn (screen().getRows().getValueEditor (1), "7");

    pick (screen().getProtocolList(), mixer);

    EXPECT_EQ (working().getProtocolID(), mixer);
    EXPECT_EQ (working().getWriteMsgID(), 1);
    EXPECT_EQ (working().getReadMsgID(), 2);
    EXPECT_EQ (working().getReadReplyID(), 9);
    EXPECT_EQ (working().getDeviceParameterFields().getNumFields(), 0) << "the mixer has no device parameters";

    juce::String bus;
    EXPECT_TRUE (working().XgetKeyStringField (0, bus));
    EXPECT_EQ (bus, "main");

    EXPECT_EQ (itemsOf (screen().getMessageList (0)), juce::StringArray ({ "Write bus" })) << "no None after a pick";
    // The write message is still 1 in the working copy, but the mixer's list has no entry for it,
    // so nothing is selected.
    EXPECT_EQ (screen().getMessageList (0).getSelectedItemIndex(), -1);

    auto& rows = screen().getRows();
    ASSERT_EQ (rows.getNumRows(), 2);
    EXPECT_EQ (rows.getNameLabel (0).getText(), "Bus :");
    EXPECT_EQ (rows.getValueEditor (0).getText(), "main");
    EXPECT_EQ (rows.getTypeLabel (1).getText(), "Unknown") << "type 20 comes from the file unchecked";
    EXPECT_EQ (rows.getValueEditor (1).getText(), "");
    EXPECT_EQ (screen().getHeight(), 410);

    // The unknown row is never written.
    const auto before = working().getKeyFields().getUsedBytes();
    typeAndReturn (rows.getValueEditor (1), "123");
    EXPECT_EQ (working().getKeyFields().getUsedBytes(), before);

    // Going back to no protocol sets its number to 0 but leaves the message numbers 1, 2 and 9.
    // The single remaining entry stands for 0, so the write reply is the one list that has it
    // selected.
    pick (screen().getProtocolList(), XConsoleGenericControlScreen::noProtocolItem);
    EXPECT_EQ (working().getProtocolID(), 0);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (itemsOf (screen().getMessageList (i)), juce::StringArray ({ "GUI row 60" }));
        EXPECT_EQ (screen().getMessageList (i).getSelectedItemIndex(), i == 1 ? 0 : -1)
            << "only the write reply, 0, stands on the item " << i;
    }

    EXPECT_EQ (screen().getRows().getNumRows(), 0);
    EXPECT_EQ (screen().getHeight(), 360);
    EXPECT_TRUE (working().XgetKeyStringField (0, bus)) << "the key fields stay";
}

TEST_F (GenericControlDialog, PickedMessagesAndDecimalsGoIntoTheWorkingCopyOnly)
{
    open (amplifier);

    pick (screen().getMessageList (1), 3);
    pick (screen().getMessageList (0), XConsoleGenericControlScreen::noMessageItem);
    // Item numbers in this list are one above the decimals they mean: item 3 gives 2. The message
    // list above uses the message's own number, so item 3 there is message 3.
    pick (screen().getDecimalsList(), 3);

    EXPECT_EQ (working().getWriteReplyID(), 3);
    EXPECT_EQ (working().getWriteMsgID(), 0);
    EXPECT_EQ (working().getDecimals(), 2);
    EXPECT_EQ (control.getGenericView()->getWriteReplyID(), 0);
    EXPECT_EQ (control.getGenericView()->getDecimals(), 0);
}

TEST_F (GenericControlDialog, DecimalsWithoutAnItemAreKept)
{
    bool changed = false;
    // The list has no entry for 4, so the number appears as plain text with no item selected. It
    // is set before the dialog opens, because the working copy is taken at that point.
    bindTo (amplifier).XsetDecimals (4, changed);
    dialog.XsetControl (&control, control.getGenericView());

    EXPECT_EQ (screen().getDecimalsList().getText(), "4");
    EXPECT_EQ (screen().getDecimalsList().getSelectedId(), 0);
    // Gives a late change message from the list time to arrive; it must not replace the 4.
    pumpFor (30);
    EXPECT_EQ (working().getDecimals(), 4);
}

TEST_F (GenericControlDialog, RangeTextsAreRoundedAndChecked)
{
    open (amplifier);
    auto& maximum = screen().getMaximumEditor();
    auto& minimum = screen().getMinimumEditor();

    // Below the minimum, so a message is shown and the old maximum of 1 returns to the editor.
    typeAndReturn (maximum, "-5");
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "message row 145");
    EXPECT_EQ (maximum.getText(), "1");

    // Halves are rounded upwards: 2.5 becomes 3, and -2.5 below becomes -2 rather than -3.
    typeAndReturn (maximum, "2.5");
    EXPECT_EQ (working().getMaxValue(), 3);

    typeAndReturn (minimum, "-2.5");
    EXPECT_EQ (working().getMinValue(), -2);

    // Text that is not a number is dropped without a message; the editor returns to -2.
    typeAndReturn (minimum, "12abc");
    EXPECT_EQ (working().getMinValue(), -2);
    EXPECT_EQ (minimum.getText(), "-2");

    // 4 is above the maximum of 3 and is refused with a message of its own. This and the -5 above
    // are the two boxes counted at the end.
    typeAndReturn (minimum, "4");
    EXPECT_EQ (boxes.shown.back().message, "message row 146");

    typeAndReturn (maximum, "99999999999999");
    EXPECT_EQ (working().getMaxValue(), 2147483647) << "a huge number is held at the range's end";

    typeAndReturn (maximum, "-2");
    EXPECT_EQ (working().getMaxValue(), -2) << "a maximum equal to the minimum is accepted";
    EXPECT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (control.getGenericView()->getMaxValue(), 1);
}

TEST_F (GenericControlDialog, AnIPIsStoredOnlyWhenItIsAnAddress)
{
    open (amplifier);
    auto& ip = screen().getIPEditor();

    // Two different reasons to refuse: a part above 255, and an address that is well formed but
    // all zeros.
    for (const auto* refused : { "192.168.1.300", "0.0.0.0" })
    {
        typeAndReturn (ip, refused);
        EXPECT_EQ (boxes.shown.back().message, "message row 53") << refused;
        EXPECT_EQ (ip.getText(), "10.0.0.1") << refused;
    }

    // An empty text also brings the old address back, but without a message: the count stays at
    // the two from the loop.
    typeAndReturn (ip, "");
    EXPECT_EQ (ip.getText(), "10.0.0.1");
    EXPECT_EQ (boxes.shown.size(), 2u);

    typeAndReturn (ip, "10.0.0.5");
    EXPECT_EQ (working().getIP(), "10.0.0.5");
}

TEST_F (GenericControlDialog, KeyTextsAreStoredByTheirTypeAndEscapePutsTheValueBack)
{
    open (amplifier);
    auto& rows = screen().getRows();

    // Two spaces enclose an empty part, which is read as a zero byte, so the result is 0a 00 ff
    // and the editor shows it in full.
    typeAndReturn (rows.getValueEditor (0), "0a  ff");
    EXPECT_EQ (keyBytes (working(), 0), (std::vector<juce::uint8> { 0x0a, 0x00, 0xff }));
    EXPECT_EQ (rows.getValueEditor (0).getText(), "0a 00 ff");

    // The field holds one byte, so only the low eight bits are kept: 300 - 256 = 44.
    typeAndReturn (rows.getValueEditor (1), "300");
    EXPECT_EQ (keyBytes (working(), 1), (std::vector<juce::uint8> { 44 }));

    // A 2 does not stay a 2 in this field; it comes back as 1.
    typeAndReturn (rows.getValueEditor (2), "2");
    EXPECT_EQ (rows.getValueEditor (2).getText(), "1");

    // Escape drops the typed text and shows the stored value, which is 44 from the entry above and
    // not the 3 from the opening.
    typeAndEscape (rows.getValueEditor (1), "12");
    EXPECT_EQ (rows.getValueEditor (1).getText(), "44");
    typeAndEscape (screen().getIPEditor(), "1.2.3.4");
    EXPECT_EQ (screen().getIPEditor().getText(), "10.0.0.1");

    EXPECT_EQ (keyBytes (*control.getGenericView(), 1), (std::vector<juce::uint8> { 3 })) << "nothing before Ok";
}

TEST_F (GenericControlDialog, OkCopiesTheWorkingCopyAndTakesTheRange)
{
    open (amplifier);
    typeAndReturn (screen().getMaximumEditor(), "50");
    typeAndReturn (screen().getRows().getValueEditor (1), "9");
    // Cleared just before Ok, so the modified flag seen below can come from nothing else.
    control.xsetModifiedFlag (false);

    click (dialog, "GUI row 79");

    const auto& id = *control.getGenericView();
    EXPECT_EQ (id.getMaxValue(), 50);
    EXPECT_EQ (keyBytes (id, 1), (std::vector<juce::uint8> { 9 }));
    // Ok does more than copy the identifier: the range typed in the dialog also becomes the
    // control's own override.
    EXPECT_EQ (control.getMaximumOverride(), 50);
    EXPECT_EQ (control.getStepOverride(), 1);
    EXPECT_TRUE (control.XisModified());
    EXPECT_TRUE (dialog.XwasAccepted());
    // 0 stands for Ok here and 1 for Cancel, the opposite of the document data dialog.
    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 5, 0 } }));
}

TEST_F (GenericControlDialog, CancelLeavesTheControlAndTheNextOpeningShowsItsValues)
{
    open (amplifier);
    typeAndReturn (screen().getMaximumEditor(), "50");

    click (dialog, "GUI row 80");
    EXPECT_EQ (control.getGenericView()->getMaxValue(), 1);
    // After Cancel the override is still unset, so the typed 50 has reached neither the identifier
    // nor the control.
    EXPECT_EQ (control.getMaximumOverride(), XControlBaseComponent::unsetMaximum);
    EXPECT_FALSE (dialog.XwasAccepted());
    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 5, 1 } }));

    // Opens on the control's own identifier without binding it anew, so the 1 shown is what Cancel
    // left there.
    dialog.XsetControl (&control, control.getGenericView());
    EXPECT_EQ (screen().getMaximumEditor().getText(), "1");
}

TEST_F (GenericControlDialog, AWiderDialogWidensTheScreenAndTheRowEditors)
{
    open (amplifier);

    dialog.setSize (900, 610);
    // The screen is 24 narrower than the dialog, 900 - 24 = 876, but not below 825: a dialog of
    // 700 would give 676.
    EXPECT_EQ (screen().getWidth(), 876);
    EXPECT_EQ (screen().getRows().getValueEditor (0).getWidth(), 511);
    EXPECT_EQ (screen().getMinimumEditor().getX(), 876 / 2 + 125);

    dialog.setSize (700, 610);
    EXPECT_EQ (screen().getWidth(), 825) << "never narrower than its minimum";
    // The buttons follow the dialog and not the wider screen: (700 - 4) / 2 - 110 = 238.
    EXPECT_EQ (findChild<juce::TextButton> (dialog, "GUI row 79")->getBounds(), juce::Rectangle<int> (238, 571, 70, 30));
}
