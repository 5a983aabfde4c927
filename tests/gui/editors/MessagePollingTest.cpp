/*
 * Drives XGUIBuilderMessagePolling over a single send entry and checks both what its choices show
 * and what they write back. The fixture holds the messages, their editors, the id list and the
 * entry, and each test builds an editor that works on them through pointers. A choice made in a
 * test therefore arrives in the entry, where it is read back at once. The tests cover layout per
 * list kind, the offered items, times with no item of their own, the read-only state and message
 * renumbering.
 */
#include "EditorTestHelpers.h"
#include "gui/editors/XGUIBuilderMessage.h"
#include "gui/editors/XGUIBuilderMessagePolling.h"

#include <gtest/gtest.h>

namespace
{
    /** Messages 1 (outgoing), 2 (incoming) and 3 (outgoing), each with its editor, as the protocol editor keeps them. */
    class MessagePollingTest : public ::testing::Test
    {
    protected:
        MessagePollingTest()
        {
            for (int id : { 1, 2, 3 })
            {
                auto* message = messages.add (new XGenericMessageDescription());
                message->setId (id);
                message->setDirection (id == 2 ? XGenericMessageDescription::incoming : XGenericMessageDescription::outgoing);
                // The editor is given the message by pointer, while the OwnedArray keeps
                // ownership. The id list is filled in the same order as the editors.
                editors.add (new XGUIBuilderMessage (message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true));
                messageIds.add (id);
            }

            // Message 3 is outgoing and 1000, 50 and 100 are all listed times, so a new editor
            // finds an item for each value.
            entry.setMessageId (3);
            entry.setPeriodicTime (1000);
            entry.setStartOffset (50);
            entry.setSendGap (100);
        }

        std::unique_ptr<XGUIBuilderMessagePolling> makeEditor (int kind, bool editable = true)
        {
            return std::make_unique<XGUIBuilderMessagePolling> (&entry, kind, &editors, &messageIds, editable);
        }

        // The synchronous notification runs the editor's handler before the call returns, so a
        // test can check the entry on the next line without a message loop.
        static void choose (juce::ComboBox& choice, int id) { choice.setSelectedId (id, juce::sendNotificationSync); }

        static juce::Array<int> itemIds (const juce::ComboBox& choice)
        {
            juce::Array<int> ids;

            for (int i = 0; i < choice.getNumItems(); ++i)
                ids.add (choice.getItemId (i));

            return ids;
        }

        // Declared first so that JUCE's GUI is up before any component is made and goes down after
        // the last one is destroyed. For the same reason the editors follow the messages they
        // point to.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::OwnedArray<XGenericMessageDescription> messages;
        juce::OwnedArray<XGUIBuilderMessage> editors;
        juce::Array<int> messageIds;
        XGenericOutMessage entry;
    };
}

TEST_F (MessagePollingTest, StartAndPeriodicEntriesShowTheirTimeChoice)
{
    struct Case { int kind; bool periodicShown, offsetShown; juce::Rectangle<int> gap; };

    const Case cases[] = {
        { XGUIBuilderMessagePolling::startList,    false, true,  { 260, 0, 150, 20 } },
        { XGUIBuilderMessagePolling::periodicList, true,  false, { 260, 0, 150, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto editor = makeEditor (c.kind);

        EXPECT_TRUE (editor->message.isVisible());
        EXPECT_EQ (editor->message.getBounds(), juce::Rectangle<int> (0, 0, 120, 20));
        EXPECT_EQ (editor->periodicTime.isVisible(), c.periodicShown);
        EXPECT_EQ (editor->startOffset.isVisible(), c.offsetShown);
        // Whichever time choice is shown takes the same place, from x 140 to 240, which is why the
        // send gap starts at 260 in both cases.
        EXPECT_EQ ((c.periodicShown ? editor->periodicTime : editor->startOffset).getBounds(),
                   juce::Rectangle<int> (140, 0, 100, 20));
        EXPECT_EQ (editor->sendGap.getBounds(), c.gap);
        EXPECT_EQ (editor->getWidth(), 430);
        EXPECT_EQ (editor->getHeight(), 25);
        EXPECT_EQ (editor->message.getText(), "Message 3");
        EXPECT_EQ (editor->sendGap.getText(), "100ms");
    }
}

TEST_F (MessagePollingTest, OffersOnlyOutgoingMessages)
{
    auto editor = makeEditor (XGUIBuilderMessagePolling::periodicList);
    // Item ids are the message id plus one, since a ComboBox reserves 0 for no selection: messages
    // 1 and 3 become items 2 and 4.
    EXPECT_EQ (itemIds (editor->message), juce::Array<int> ({ 2, 4 }));
    EXPECT_EQ (editor->message.getItemText (0), "Message 1");

    entry.setMessageId (2);
    // Refilling finds no item for incoming message 2, so the box goes blank, but the entry must
    // keep its id until the user picks another.
    editor->XfillMessageChoices();
    EXPECT_EQ (editor->message.getText(), "") << "an incoming message is never sent on its own";
    EXPECT_EQ (entry.getMessageId(), 2);

    choose (editor->message, 2);
    EXPECT_EQ (entry.getMessageId(), 1);
}

TEST_F (MessagePollingTest, AnUnlistedTimeSelectsNothingAndIsKept)
{
    // Neither 75 nor 350 has an item. Building the editor must not write the blank selection back
    // over them.
    entry.setPeriodicTime (75);
    entry.setSendGap (350);
    auto editor = makeEditor (XGUIBuilderMessagePolling::periodicList);

    EXPECT_EQ (editor->periodicTime.getText(), "");
    EXPECT_EQ (editor->sendGap.getText(), "");
    EXPECT_EQ (entry.getPeriodicTime(), 75);
    EXPECT_EQ (entry.getSendGap(), 350);

    // For times the item id is the number of milliseconds itself, with no offset.
    choose (editor->periodicTime, 200);
    EXPECT_EQ (entry.getPeriodicTime(), 200);
    EXPECT_EQ (editor->periodicTime.getText(), "200ms");
}

TEST_F (MessagePollingTest, NotSpecifiedStoresMinusOne)
{
    auto editor = makeEditor (XGUIBuilderMessagePolling::startList);

    // The periodic time is hidden in a start list, yet its handler stores the value all the same.
    for (auto* choice : { &editor->periodicTime, &editor->startOffset, &editor->sendGap })
        choose (*choice, XGUIBuilderMessagePolling::notSpecified);

    EXPECT_EQ (entry.getPeriodicTime(), -1);
    EXPECT_EQ (entry.getStartOffset(), -1);
    EXPECT_EQ (entry.getSendGap(), -1);
    EXPECT_EQ (editor->sendGap.getText(), "Not Specified");

    entry.setSendGap (-1);
    // A second editor reads the stored -1 afresh, which checks the way from entry to item as well
    // as from item to entry.
    auto reloaded = makeEditor (XGUIBuilderMessagePolling::startList);
    EXPECT_EQ (reloaded->sendGap.getText(), "Not Specified");
}

TEST_F (MessagePollingTest, TimeListsHaveTheirSteps)
{
    auto editor = makeEditor (XGUIBuilderMessagePolling::startList);
    // After the first item the delays rise by 50 up to 300 and by 100 from there to 1000.
    const juce::Array<int> delays { 9999999, 50, 100, 150, 200, 250, 300, 400, 500, 600, 700, 800, 900, 1000 };

    EXPECT_EQ (itemIds (editor->startOffset), delays) << "no 350 ms item";
    EXPECT_EQ (itemIds (editor->sendGap), delays);
    EXPECT_EQ (itemIds (editor->periodicTime),
               juce::Array<int> ({ 9999999, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 30000, 60000 }));
    // Index 4 is the 1000 ms item; whole seconds are written as such, while 200 reads "200ms".
    EXPECT_EQ (editor->periodicTime.getItemText (4), "1s");
}

TEST_F (MessagePollingTest, NotEditableDisablesAndIgnoresTheChoices)
{
    auto editor = makeEditor (XGUIBuilderMessagePolling::periodicList, false);

    for (auto* choice : { &editor->message, &editor->periodicTime, &editor->sendGap })
        EXPECT_FALSE (choice->isEnabled());

    // Disabling a ComboBox does not stop a selection made by code, so the handler itself has to
    // refuse the change. The entry keeps the fixture's 1000.
    choose (editor->periodicTime, 500);
    EXPECT_EQ (entry.getPeriodicTime(), 1000);
}

TEST_F (MessagePollingTest, RemapsTheMessageId)
{
    auto editor = makeEditor (XGUIBuilderMessagePolling::periodicList);

    // The pairs run from old id to new id, so the entry's 3 becomes 2. The second map has no pair
    // for 2 and must leave it alone.
    editor->XremapMessageID ({ { 1, 1 }, { 3, 2 } });
    EXPECT_EQ (entry.getMessageId(), 2);

    editor->XremapMessageID ({ { 7, 1 } });
    EXPECT_EQ (entry.getMessageId(), 2);
}
