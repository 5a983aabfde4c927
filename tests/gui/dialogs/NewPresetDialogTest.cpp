/*
 * Exercises the dialog that makes a new preset in a project's container. XsetPresetList() hands
 * over the container and the slot count and refills the number list and the proposed name; Ok or
 * Return then checks number and name, creates the preset and ends the dialog with its index. The
 * list counts numbers from 1, while results and container indices count from 0, so -1 stands for
 * no preset. Clicks are posted as messages, so pump() has to run before their effect is checked.
 */
#include "ProjectDialogTestHelpers.h"
#include "../widgets/DialogTestHelpers.h"

namespace
{
    class NewPresetDialog : public ::testing::Test
    {
    protected:
        NewPresetDialog()
        {
            dialog->XaddResultListener (&results);
        }

        // -99 tells "no result yet" apart from -1, which a cancelled or failed dialog reports.
        int lastResult() const { return results.results.empty() ? -99 : results.results.back().second; }

        juce::StringArray offeredNumbers()
        {
            juce::StringArray texts;
            auto& choice = dialog->getNumberChoice();

            for (int i = 0; i < choice.getNumItems(); ++i)
                texts.add (choice.getItemText (i));

            return texts;
        }

        ProjectDialogFixture fixture;
        XConsoleNewPresetDialog* dialog = XConsoleNewPresetDialog::XgetInstance();
        RecordingDialogResults results;
    };
}

TEST_F (NewPresetDialog, OffersTheFreeNumbersBelowTheSlotCountAndProposesTheFirst)
{
    fixture.addPresets ({ 0, 1, 3 });

    dialog->XsetPresetList (&fixture.presets(), 200, "Create a New Preset for the Project");

    const auto offered = offeredNumbers();
    // Indices 0, 1 and 3 take the numbers 1, 2 and 4, so 197 of 200 are left: 3, then 5 to 200.
    ASSERT_EQ (offered.size(), 197);
    EXPECT_EQ (offered[0], "3");
    EXPECT_EQ (offered[1], "5");
    EXPECT_EQ (offered[2], "6");
    EXPECT_EQ (offered[196], "200");
    // The item id is the number shown, not its place in the list; a combo box keeps id 0 for no
    // selection.
    EXPECT_EQ (dialog->getNumberChoice().getItemId (0), 3);
    EXPECT_EQ (dialog->getNumberChoice().getSelectedId(), 3);
    EXPECT_EQ (dialog->getNameEditor().getText(), "Preset 3");
    EXPECT_EQ (dialog->getPromptLabel().getText(), "Create a New Preset for the Project");

    dialog->XsetPresetList (&fixture.presets(), 70, "again");
    EXPECT_EQ (offeredNumbers().size(), 67);
    EXPECT_EQ (offeredNumbers()[66], "70");
}

TEST_F (NewPresetDialog, WithEveryNumberTakenOffersNothingProposesPresetZeroAndRefusesOk)
{
    fixture.addAllPresets();
    dialog->XsetPresetList (&fixture.presets(), 200, "prompt");

    EXPECT_EQ (dialog->getNumberChoice().getNumItems(), 0);
    // An empty combo box has the selected id 0, and the proposed name matches it.
    EXPECT_EQ (dialog->getNameEditor().getText(), "Preset 0");

    // A filled-in, unused name leaves the missing number as the sole reason for the refusal.
    dialog->getNameEditor().setText ("Fresh");
    dialog->getOkButton().triggerClick();
    ProjectDialogFixture::pump();

    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (86)));
    EXPECT_TRUE (results.results.empty());
    EXPECT_EQ (dialog->XgetCreatedPreset(), -1);
}

TEST_F (NewPresetDialog, OkRefusesEmptyAndUsedNamesAndKeepsTheDialogOpen)
{
    fixture.addPresets ({ 0 });
    // Index 150 lies past the 70 slots of the later cases, so the name check has to search the
    // whole container, not just the slots on offer.
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (150, "Far Away", false));

    // A message of 0 means that the name is accepted. For a refused name, nameAfter is what the
    // editor holds once the click is handled.
    struct Case { const char* name; int slots; const char* typed; int message; const char* nameAfter; };
    const Case cases[] =
    {
        { "empty name", 200, "", 87, "" },
        { "name of a preset in the slots", 200, "P0", 88, "" },
        { "name of a preset beyond the slots", 70, "Far Away", 88, "" },
        { "a name differing in case only is free", 70, "far away", 0, "far away" },
    };

    for (const auto& c : cases)
    {
        fixture.boxes.shown.clear();
        results.results.clear();
        dialog->XsetPresetList (&fixture.presets(), c.slots, "prompt");
        dialog->getNameEditor().setText (c.typed);
        dialog->getOkButton().triggerClick();
        ProjectDialogFixture::pump();

        if (c.message == 0)
        {
            EXPECT_TRUE (fixture.boxes.shown.empty()) << c.name;
            EXPECT_EQ (lastResult(), 1) << c.name;
            // Index 0 is taken, so the proposed number is 2 and the preset lands at index 1.
            EXPECT_EQ (fixture.presets().getTableName (1), c.typed) << c.name;
            continue;
        }

        EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (c.message))) << c.name;
        EXPECT_EQ (dialog->getNameEditor().getText(), c.nameAfter) << c.name;
        EXPECT_TRUE (results.results.empty()) << c.name;
        EXPECT_EQ (dialog->XgetCreatedPreset(), -1) << c.name;
    }
}

TEST_F (NewPresetDialog, OkOrReturnCreatesThePresetWithTheMuteChoiceAndEndsWithItsNumber)
{
    fixture.addPresets ({ 0, 1 });

    struct Case { const char* name; bool byReturn; bool mute; int chosenId; int created; };
    // The created index is one less than the chosen id: 3 makes preset 2, and 71 makes preset 70.
    const Case cases[] =
    {
        { "Ok, muted, first free", false, true, 3, 2 },
        { "Return, unmuted, chosen number", true, false, 71, 70 },
    };

    for (const auto& c : cases)
    {
        dialog->XsetPresetList (&fixture.presets(), 200, "prompt");
        dialog->getNumberChoice().setSelectedId (c.chosenId, juce::dontSendNotification);
        dialog->getNameEditor().setText (c.name);
        dialog->getMuteToggle().setToggleState (c.mute, juce::dontSendNotification);

        if (c.byReturn)
            dialog->getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else
            dialog->getOkButton().triggerClick();

        ProjectDialogFixture::pump();

        EXPECT_EQ (lastResult(), c.created) << c.name;
        EXPECT_EQ (dialog->XgetCreatedPreset(), c.created) << c.name;
        auto* preset = fixture.presets().XgetProjectPreset ((juce::uint16) c.created);
        ASSERT_NE (preset, nullptr) << c.name;
        EXPECT_EQ (preset->XgetName(), c.name);
        // XgetNoMute() returns the toggle's state unchanged: on gives true.
        EXPECT_EQ (preset->XgetNoMute(), c.mute) << c.name;
    }

    EXPECT_TRUE (fixture.boxes.shown.empty());
}

TEST_F (NewPresetDialog, CancelCreatesNothingAndTheMuteChoiceOutlivesTheUse)
{
    dialog->XsetPresetList (&fixture.presets(), 200, "prompt");
    dialog->getMuteToggle().setToggleState (true, juce::dontSendNotification);
    dialog->getCancelButton().triggerClick();
    ProjectDialogFixture::pump();

    EXPECT_EQ (lastResult(), -1);
    EXPECT_EQ (dialog->XgetCreatedPreset(), -1);
    EXPECT_EQ (fixture.presets().XgetProjectPreset (0), nullptr);

    // Setting the list again leaves the toggle as it was, while number, name and prompt are set
    // anew.
    dialog->XsetPresetList (&fixture.presets(), 200, "next use");
    EXPECT_TRUE (dialog->getMuteToggle().getToggleState());
}

TEST_F (NewPresetDialog, APresetTheContainerCannotMakeEndsTheDialogWithMinusOneAfterMessage89)
{
    // While this registration lives, making an XProjectPreset by class name yields null, so number
    // and name pass their checks and the creation itself fails. Unlike a refused name, that ends
    // the dialog.
    XScopedClassRegistration noPresets { "XProjectPreset", [] (XBaseObject*, void*) { return std::unique_ptr<XBaseObject>(); } };

    dialog->XsetPresetList (&fixture.presets(), 200, "prompt");
    dialog->getOkButton().triggerClick();
    ProjectDialogFixture::pump();

    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (89)));
    EXPECT_EQ (lastResult(), -1);
    EXPECT_EQ (dialog->XgetCreatedPreset(), -1);
}

TEST_F (NewPresetDialog, ANullContainerChangesNothingAndOkEndsWithMinusOne)
{
    fixture.addPresets ({ 0 });
    dialog->XsetPresetList (&fixture.presets(), 200, "kept prompt");
    dialog->XsetPresetList (nullptr, 70, "ignored");

    // The null call leaves prompt and list as they were, 199 numbers with one taken, yet the
    // earlier container is no longer used: Ok creates nothing in it.
    EXPECT_EQ (dialog->getPromptLabel().getText(), "kept prompt");
    EXPECT_EQ (dialog->getNumberChoice().getNumItems(), 199);

    dialog->getOkButton().triggerClick();
    ProjectDialogFixture::pump();
    EXPECT_EQ (lastResult(), -1);
    EXPECT_EQ (fixture.presets().XgetProjectPreset (1), nullptr);
}

TEST_F (NewPresetDialog, EscapeInItsWindowCreatesNothingWhateverTheResult)
{
    RecordingDialogResults registered;
    XModalDialogResultListener::XaddListener (&registered);

    dialog->XsetPresetList (&fixture.presets(), 200, "prompt");
    // The last argument is the result id, recorded below as the first of the pair. The modal
    // result itself is not checked, only that no preset was made.
    XlaunchAsyncModalDialog (dialog, "Create New Preset", true, true, 1);
    auto* window = windowOf (*dialog);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->escapeKeyPressed());
    ProjectDialogFixture::pump();

    XModalDialogResultListener::XremoveListener (&registered);
    ASSERT_EQ (registered.results.size(), 1u);
    EXPECT_EQ (registered.results[0].first, 1);
    EXPECT_EQ (dialog->XgetCreatedPreset(), -1);
    EXPECT_EQ (fixture.presets().XgetProjectPreset (0), nullptr);
}

TEST_F (NewPresetDialog, PlacesItsControlsInACentredColumnAtMost400Wide)
{
    struct Case { int width, height, x, w; };
    // The column is 400 wide or the dialog's width less 40, whichever is smaller: 480 gives 400 at
    // x 40, and 300 gives 260 at x 20.
    const Case cases[] = { { 480, 260, 40, 400 }, { 300, 300, 20, 260 } };

    for (const auto& c : cases)
    {
        dialog->setSize (c.width, c.height);
        EXPECT_EQ (dialog->getPromptLabel().getBounds(), juce::Rectangle<int> (c.x, 20, c.w, 25)) << c.width;
        EXPECT_EQ (dialog->getNumberChoice().getBounds(), juce::Rectangle<int> (c.x, 75, c.w, 20)) << c.width;
        EXPECT_EQ (dialog->getNameEditor().getBounds(), juce::Rectangle<int> (c.x, 125, c.w, 20)) << c.width;
        EXPECT_EQ (dialog->getMuteToggle().getBounds(), juce::Rectangle<int> (c.x, 165, c.w, 20)) << c.width;
        // The two 70-wide buttons leave a gap of 80 around the middle: at a width of 480 they
        // start at 130 and 280.
        EXPECT_EQ (dialog->getOkButton().getBounds(), juce::Rectangle<int> (c.width / 2 - 110, c.height - 40, 70, 30));
        EXPECT_EQ (dialog->getCancelButton().getBounds(), juce::Rectangle<int> (c.width / 2 + 40, c.height - 40, 70, 30));
    }

    // The last case left the dialog at 300 by 300, so the size is set again. Pixel 0 lies on the
    // grey border, pixel 5 on the fill inside it.
    dialog->setSize (480, 260);
    EXPECT_EQ (pixelOf (*dialog, { 0, 100 }), juce::Colour (0xff808080));
    EXPECT_EQ (pixelOf (*dialog, { 5, 100 }), juce::Colour (0xffbfc6cd));
    EXPECT_EQ (dialog->getMuteToggle().getButtonText(), "Mute device audio during Preset Action.");
}
