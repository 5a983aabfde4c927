/*
 * Checks the preset manager dialog, a scrolling list with one row for each of the 200 preset
 * numbers, where presets are named, muted, copied, deleted and inspected. A test prepares the
 * preset container and fake DSP devices, calls open() to load them into the rows, works a row's
 * controls and pumps the message loop. It then compares four things: the row's look, the
 * container, the calls the devices recorded and the message boxes shown. Rows and presets count
 * from zero in the code and from one in the texts the user sees.
 */
#include "ProjectDialogTestHelpers.h"
#include "../widgets/DialogTestHelpers.h"

#include "gui/widgets/XLookAndFeel.h"

namespace
{
    using Rect = juce::Rectangle<int>;

    class PresetManager : public ::testing::Test
    {
    protected:
        XConsolePresetManagerScreen& screen()    { return dialog->getScreen(); }
        PresetRow& row (int i)                   { return screen().getRow (i); }

        void open()
        {
            // Loads the rows afresh from the container, so presets added directly to the container
            // need a call to this before their rows show them.
            dialog->XsetProject (fixture.project.get(), &fixture.presets());
        }

        // Forgets earlier boxes and clears the project's modified flag, so that what a case finds
        // afterwards was caused by that case alone.
        void resetRecords()
        {
            fixture.boxes.shown.clear();
            fixture.project->XsetModifiedState (false);
        }

        enum class Leave { byReturn, byFocusLoss, directly };

        /** Types the name into row i's field and leaves it by Return or by
            losing the focus; a free row's disabled field takes no keys, so
            its name is committed directly. */
        void commitName (int i, const juce::String& text, Leave leave)
        {
            auto& editor = row (i).getNameEditor();
            editor.setText (text, false);
            ProjectDialogFixture::pump();

            if (leave == Leave::byReturn)
                editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            else if (leave == Leave::byFocusLoss)
                editor.focusLost (juce::Component::focusChangedDirectly);
            else
                screen().XcommitPresetName (i, text);

            ProjectDialogFixture::pump();
        }

        /** Clicks row i's "Copy to" and returns the new-preset dialog it launched. */
        XConsoleNewPresetDialog* openCopyDialog (int i)
        {
            row (i).getCopyButton().triggerClick();
            ProjectDialogFixture::pump();

            auto* newPreset = XConsoleNewPresetDialog::XgetInstance();
            auto* window = windowOf (*newPreset);
            // A function that returns a value cannot use ASSERT, so a missing window is only
            // recorded here and the next line guards against null itself.
            EXPECT_NE (window, nullptr);
            EXPECT_EQ (window != nullptr ? window->getName() : juce::String(), "Copy Preset");
            return newPreset;
        }

        ProjectDialogFixture fixture;
        XConsolePresetManagerDialog* dialog = XConsolePresetManagerDialog::XgetInstance();
    };

    bool buttonsShown (PresetRow& row)
    {
        return row.getDetailsButton().isVisible() && row.getCopyButton().isVisible() && row.getDeleteButton().isVisible();
    }

    bool buttonsEnabled (PresetRow& row)
    {
        return row.getDetailsButton().isEnabled() && row.getCopyButton().isEnabled() && row.getDeleteButton().isEnabled();
    }

    // Not the opposite of buttonsEnabled: when only some of the three buttons are enabled, as with
    // a full container, both functions return false.
    bool buttonsDisabled (PresetRow& row)
    {
        return ! row.getDetailsButton().isEnabled() && ! row.getCopyButton().isEnabled() && ! row.getDeleteButton().isEnabled();
    }

    juce::Colour numberColour (PresetRow& row)
    {
        return row.getNumberLabel().findColour (juce::Label::textColourId);
    }

    // Number colours that tell the rows apart: black for a row whose preset exists, dark grey for
    // a free one.
    const juce::Colour black { 0xff000000 };
    const juce::Colour darkGrey { 0xff555555 };
}

TEST_F (PresetManager, AProjectWithoutPresetsShowsEveryRowGreyDisabledAndWithoutButtons)
{
    open();

    for (int i = 0; i < XConsolePresetManagerScreen::numRows; ++i)
    {
        auto& r = row (i);
        EXPECT_EQ (numberColour (r), darkGrey) << i;
        EXPECT_EQ (r.getNumberLabel().getText(), "Preset " + juce::String (i + 1) + " :");
        EXPECT_FALSE (r.getNameEditor().isEnabled()) << i;
        EXPECT_TRUE (r.getNameEditor().isEmpty()) << i;
        EXPECT_FALSE (r.getMuteToggle().isEnabled()) << i;
        EXPECT_FALSE (r.getMuteToggle().getToggleState()) << i;
        EXPECT_FALSE (r.getDetailsButton().isVisible() || r.getCopyButton().isVisible() || r.getDeleteButton().isVisible()) << i;
        EXPECT_TRUE (buttonsDisabled (r)) << i;
    }

    // The point lies left of the number labels (x 50) and above the headers (y 10), so it shows
    // the plain background of the screen.
    EXPECT_EQ (pixelOf (screen(), { 5, 5 }), juce::Colour (0xffbfc6cd));
}

TEST_F (PresetManager, RowsSitTwentyFivePixelsApartOnAScreenOfAllTwoHundred)
{
    open();
    // The height follows from the rows: the last one starts at 35 + 25 * 199 = 5010 and is 20
    // high, which leaves a margin of 20 below 5030.
    EXPECT_EQ (screen().getBounds(), Rect (0, 0, 650, 5050));
    EXPECT_EQ (dialog->getBounds().getWidth(), 670);
    EXPECT_EQ (dialog->getScrollWindow().getBounds(), Rect (0, 0, 666, 346));
    EXPECT_EQ (dialog->getDoneButton().getBounds(), Rect (298, 356, 70, 30));
    EXPECT_EQ (dialog->getDoneButton().getButtonText(), "Done");
    EXPECT_EQ (screen().getNameHeader().getBounds(), Rect (125, 10, 300, 20));
    EXPECT_EQ (screen().getMuteHeader().getBounds(), Rect (430, 10, 80, 20));

    for (int i : { 0, 1, 199 })
    {
        const auto y = 35 + 25 * i;
        auto& r = row (i);
        EXPECT_EQ (r.getNumberLabel().getBounds(), Rect (50, y, 70, 20)) << i;
        EXPECT_EQ (r.getNameEditor().getBounds(), Rect (125, y, 300, 20)) << i;
        EXPECT_EQ (r.getMuteToggle().getBounds(), Rect (460, y, 30, 20)) << i;
        EXPECT_EQ (r.getDetailsButton().getBounds(), Rect (495, y, 40, 17)) << i;
        EXPECT_EQ (r.getCopyButton().getBounds(), Rect (538, y, 40, 17)) << i;
        EXPECT_EQ (r.getDeleteButton().getBounds(), Rect (581, y, 40, 17)) << i;
    }

    EXPECT_EQ (row (0).getDeleteButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffffc0cb));
}

TEST_F (PresetManager, AtTheLargestFontTheCutRowNumbersStillTellTheRowsApart)
{
    XLookAndFeel lookAndFeel;
    // Both setters assign the value already there, so nothing changes yet. Their purpose is to put
    // the static font values back at the end of the test, or later tests would run with the huge
    // font.
    const juce::ScopedValueSetter<float> scale (XLookAndFeel::fontSizeScale, XLookAndFeel::fontSizeScale),
                                         normal (XLookAndFeel::fontHeightNormal, XLookAndFeel::fontHeightNormal);
    lookAndFeel.XsetFontSizeScale (0);   // "Huge"
    auto* screenDialog = XConsolePresetManagerDialog::XgetInstance();
    screenDialog->setLookAndFeel (&lookAndFeel);
    open();

    // The number labels at the largest font, as they are drawn.
    const auto drawn = [&] (int i)
    {
        auto& label = row (i).getNumberLabel();
        label.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
        return label.createComponentSnapshot (label.getLocalBounds());
    };

    // Takes its bounds from the first image, which is enough because the number labels are all 70
    // by 20.
    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    // The neighbours differ only in their last digit, the first part lost when a text is cut at
    // the right. Rows 9 and 10 read "Preset 10 :" and "Preset 11 :".
    EXPECT_FALSE (sameImage (drawn (9), drawn (10))) << "presets 10 and 11";
    EXPECT_FALSE (sameImage (drawn (10), drawn (11))) << "presets 11 and 12";
    EXPECT_FALSE (sameImage (drawn (99), drawn (100))) << "presets 100 and 101";

    // The look-and-feel is a local object while the dialog lives until the fixture goes, so the
    // dialog must let go of it here.
    screenDialog->setLookAndFeel (nullptr);
}

TEST_F (PresetManager, FilledRowsShowTheirPresetAndOnlyTheyMayBeCopied)
{
    fixture.addPresets ({ 0 });
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (5, "Evening", true));
    open();

    for (int i : { 0, 5 })
    {
        EXPECT_EQ (numberColour (row (i)), black) << i;
        EXPECT_TRUE (row (i).getNameEditor().isEnabled()) << i;
        EXPECT_TRUE (row (i).getMuteToggle().isEnabled()) << i;
        EXPECT_TRUE (buttonsShown (row (i)) && buttonsEnabled (row (i))) << i;
    }

    EXPECT_EQ (row (5).getNameEditor().getText(), "Evening");
    EXPECT_TRUE (row (5).getMuteToggle().getToggleState());
    EXPECT_FALSE (row (0).getMuteToggle().getToggleState());

    // Goes through all the rows, since a free row next to a filled one must not offer copying
    // either.
    for (int i = 0; i < XConsolePresetManagerScreen::numRows; ++i)
        EXPECT_EQ (row (i).getCopyButton().isEnabled(), i == 0 || i == 5) << i;
}

TEST_F (PresetManager, WithAllTwoHundredPresetsNoRowMayBeCopied)
{
    // A copy needs a free number as its target. With every number taken copying is off in each
    // row, while deleting stays possible.
    fixture.addAllPresets();
    open();

    for (int i = 0; i < XConsolePresetManagerScreen::numRows; ++i)
    {
        EXPECT_FALSE (row (i).getCopyButton().isEnabled()) << i;
        EXPECT_TRUE (row (i).getDeleteButton().isEnabled()) << i;
    }
}

TEST_F (PresetManager, ACommittedNameIsCheckedThenStoredAndMarksTheProject)
{
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (5, "P5", false));
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (7, "P7", false));
    open();

    // Message 0 means that no box is expected. Otherwise 88 is a name used by another preset, 87
    // an empty name and 86 a number that cannot take a preset. The cases share one container and
    // run in order: row 5 must still be P5 for the third and becomes Evening only in the fourth.
    struct Case { const char* name; int row; const char* typed; Leave leave; int message; const char* stored; bool modified; };
    const Case cases[] =
    {
        { "another preset's name", 5, "P7", Leave::byReturn, 88, "P5", false },
        { "empty name", 5, "", Leave::byFocusLoss, 87, "P5", false },
        { "its own name", 5, "P5", Leave::byReturn, 0, "P5", true },
        { "a new name on focus loss", 5, "Evening", Leave::byFocusLoss, 0, "Evening", true },
        { "a name on a free row", 9, "Night", Leave::directly, 0, "Night", true },
        { "a number beyond the rows", 200, "Far", Leave::directly, 86, "", false },
    };

    for (const auto& c : cases)
    {
        resetRecords();

        // Number 200 has no row, so there is no field to type into or read back. The name goes
        // straight to the screen, which must refuse it and leave the project unmarked.
        if (c.row >= XConsolePresetManagerScreen::numRows)
        {
            screen().XcommitPresetName (c.row, c.typed);
            EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (c.message))) << c.name;
            EXPECT_FALSE (fixture.project->XisModified()) << c.name;
            continue;
        }

        commitName (c.row, c.typed, c.leave);

        const auto expected = c.message == 0 ? juce::StringArray() : juce::StringArray (messageText (c.message));
        EXPECT_EQ (fixture.shownMessages(), expected) << c.name;
        EXPECT_EQ (fixture.presets().getTableName (c.row), c.stored) << c.name;
        EXPECT_EQ (fixture.project->XisModified(), c.modified) << c.name;
        // A refused name stays in the field for correction: after typing P7 the field still reads
        // P7 while the container keeps P5.
        EXPECT_EQ (row (c.row).getNameEditor().getText(), c.typed) << c.name;
    }

    // Naming free row 9 created a preset there. It starts with its no-mute flag set, unlike the
    // presets added above with false, and the row turns into a filled one at once.
    auto* added = fixture.presets().XgetProjectPreset (9);
    ASSERT_NE (added, nullptr);
    EXPECT_TRUE (added->XgetNoMute());
    EXPECT_EQ (numberColour (row (9)), black);
    EXPECT_TRUE (row (9).getMuteToggle().getToggleState());
    EXPECT_TRUE (row (9).getCopyButton().isEnabled());
}

TEST_F (PresetManager, ANameForAFreeRowThatTheContainerCannotAddIsRefusedAndTheRowStaysFree)
{
    open();
    // While this object lives, the factory's creator for presets returns null, so the container
    // has nothing to add and the commit must fail with message 86.
    XScopedClassRegistration noPresets { "XProjectPreset", [] (XBaseObject*, void*) { return std::unique_ptr<XBaseObject>(); } };
    resetRecords();

    screen().XcommitPresetName (4, "Late");

    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (86)));
    EXPECT_EQ (fixture.presets().XgetProjectPreset (4), nullptr);
    EXPECT_EQ (numberColour (row (4)), darkGrey);
    EXPECT_FALSE (fixture.project->XisModified());
}

namespace
{
    /** Answers every box; the first one takes the focus from a name field
        while it is shown, as a real box does. */
    class FocusTakingPresenter final : public XMessageBoxPresenter
    {
    public:
        // Installs itself as the presenter and remembers the one it displaced, here the fixture's
        // double, which the destructor puts back. Instances must therefore end in the reverse
        // order of their creation.
        FocusTakingPresenter (XConsolePresetManagerScreen& s, juce::TextEditor& e)
            : screen (s), editor (e), previous (setInstance (this)) {}
        ~FocusTakingPresenter() override { setInstance (previous); }

        bool showMessageBox (Icon, Buttons, const juce::String& message) override
        {
            // Recorded before the focus is taken, because the size check below depends on it. A
            // nested second box would then be counted as well, without starting another round.
            messages.add (message);

            // A box takes the focus once, when it opens.
            if (messages.size() == 1)
                screen.textEditorFocusLost (editor);

            return true;
        }

        int showYesNoCancelBox (const juce::String&) override                              { return cancelAnswer; }
        bool showTextInputBox (const juce::String&, const juce::String&, juce::String&, bool) override { return false; }
        juce::File chooseFile (FileMode, const juce::String&, const juce::File&, const juce::String&) override { return {}; }

        juce::StringArray messages;

    private:
        XConsolePresetManagerScreen& screen;
        juce::TextEditor& editor;
        XMessageBoxPresenter* previous;
    };
}

TEST_F (PresetManager, AWarningThatTakesTheFocusFromTheFieldIsShownOnce)
{
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (5, "P5", false));
    open();

    FocusTakingPresenter boxes (screen(), row (5).getNameEditor());
    row (5).getNameEditor().setText ({}, false);
    // Return commits the empty name and opens the warning. The focus loss during that box commits
    // the same empty name again, and this inner commit must stay silent, leaving a single message
    // 87.
    screen().textEditorReturnKeyPressed (row (5).getNameEditor());

    EXPECT_EQ (boxes.messages, juce::StringArray (messageText (87)));
}

TEST_F (PresetManager, TheMuteToggleSetsThePresetsFlag)
{
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (5, "P5", false));
    open();
    resetRecords();

    row (5).getMuteToggle().triggerClick();
    ProjectDialogFixture::pump();

    EXPECT_TRUE (fixture.presets().XgetProjectPreset (5)->XgetNoMute());
    EXPECT_TRUE (row (5).getMuteToggle().getToggleState());
    EXPECT_TRUE (fixture.project->XisModified());

    // Preset 6 does not exist and its toggle is disabled, so the screen is called directly. It
    // must answer with message 86.
    screen().XsetPresetMuteFlag (6, true);
    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (86)));
}

TEST_F (PresetManager, DeletingAsksWithTheShownNumberAndNameAndRemovesFromContainerAndDevices)
{
    auto* device = fixture.addDSPDevice ("Amp");
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (2, "Two", false));
    open();

    // The flag kept tells whether the preset is still in the container afterwards. It is false
    // even when the devices refuse: the container's removal stands and message 92 only reports the
    // failure.
    struct Case { const char* name; bool yes; bool devicesSucceed; bool kept; juce::StringArray calls; int failure; };
    const Case cases[] =
    {
        { "No", false, true, true, {}, 0 },
        { "Yes, devices refuse", true, false, false, { "remove 2" }, 92 },
        { "Yes", true, true, false, { "remove 2" }, 0 },
    };

    for (const auto& c : cases)
    {
        // An earlier case that answered Yes has removed the preset, so it is put back before
        // open() loads the rows.
        if (fixture.presets().XgetProjectPreset (2) == nullptr)
        {
            ASSERT_TRUE (fixture.presets().XaddProjectPresetData (2, "Two", false));
        }

        open();
        resetRecords();
        device->calls.clear();
        device->presetsSucceed = c.devicesSucceed;
        fixture.boxes.answers = { c.yes };

        row (2).getDeleteButton().triggerClick();
        ProjectDialogFixture::pump();

        ASSERT_FALSE (fixture.boxes.shown.empty()) << c.name;
        // The box shows the number counted from one, so preset 2 is asked about as (3).
        EXPECT_EQ (fixture.boxes.shown[0].message, "Do you want to delete preset: (3) - Two") << c.name;
        EXPECT_EQ (fixture.boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo) << c.name;
        EXPECT_EQ (fixture.presets().XgetProjectPreset (2) != nullptr, c.kept) << c.name;
        EXPECT_EQ (device->calls, c.calls) << c.name;

        if (c.failure != 0)
        {
            // The question comes first in the list and the failure after it, hence the last box.
            EXPECT_EQ (fixture.boxes.shown.back().message, messageText (c.failure)) << c.name;
            // The preset is gone from the container: every row is shown afresh.
            EXPECT_FALSE (buttonsShown (row (2))) << c.name;
        }
        else if (! c.kept)
        {
            // The question was the only box. After a clean delete the row's buttons stay visible
            // but disabled, whereas the failure branch above reloads the rows and so hides them.
            EXPECT_EQ (fixture.boxes.shown.size(), 1u) << c.name;
            EXPECT_TRUE (buttonsShown (row (2)) && buttonsDisabled (row (2))) << c.name;
            EXPECT_TRUE (fixture.project->XisModified()) << c.name;
        }
        else
        {
            EXPECT_TRUE (buttonsEnabled (row (2))) << c.name;
        }

        EXPECT_EQ (numberColour (row (2)), c.kept ? black : darkGrey) << c.name;
        EXPECT_EQ (row (2).getNameEditor().isEnabled(), c.kept) << c.name;
    }
}

TEST_F (PresetManager, CopyCreatesTheTargetInTheNewPresetDialogAndCopiesTheValuesIntoIt)
{
    auto* device = fixture.addDSPDevice ("Amp");
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (fixture.presets().XaddProjectPresetData (0, "Zero", false));
    open();

    struct Case { int target; bool warnsOfSeventy; };
    // The two targets sit on either side of a limit: 69, shown to the user as 70, is copied
    // silently, while 70 brings up message 262 although the copy is still made.
    const Case cases[] = { { 69, false }, { 70, true } };

    for (const auto& c : cases)
    {
        resetRecords();
        device->calls.clear();

        auto* newPreset = openCopyDialog (0);
        EXPECT_EQ (newPreset->getPromptLabel().getText(), "Copying from Existing Preset: (1) - Zero");
        // The screen remembers the source row while the new-preset dialog is open and goes back to
        // -1 once its result has been handled.
        EXPECT_EQ (screen().getCopySource(), 0);

        // Combo box ids start at one because JUCE uses 0 for no selection, so target 69 is chosen
        // with id 70.
        newPreset->getNumberChoice().setSelectedId (c.target + 1, juce::dontSendNotification);
        newPreset->getNameEditor().setText ("Copy " + juce::String (c.target));
        newPreset->getOkButton().triggerClick();
        // Pumps longer than usual, because the window must have closed as well as the result
        // arrived before the checks below.
        ProjectDialogFixture::pump (60);

        EXPECT_EQ (windowOf (*newPreset), nullptr) << c.target;
        EXPECT_EQ (device->calls, juce::StringArray ("copy 0 to " + juce::String (c.target)));
        EXPECT_EQ (numberColour (row (c.target)), black) << c.target;
        EXPECT_EQ (row (c.target).getNameEditor().getText(), "Copy " + juce::String (c.target));
        EXPECT_TRUE (buttonsShown (row (c.target)) && buttonsEnabled (row (c.target))) << c.target;
        EXPECT_TRUE (fixture.project->XisModified()) << c.target;
        EXPECT_EQ (screen().getCopySource(), -1);

        const auto expected = c.warnsOfSeventy ? juce::StringArray (messageText (262)) : juce::StringArray();
        EXPECT_EQ (fixture.shownMessages(), expected) << c.target;
    }
}

TEST_F (PresetManager, ACopyDialogEndedWithoutAPresetCopiesNothingAndWarns)
{
    auto* device = fixture.addDSPDevice ("Amp");
    ASSERT_NE (device, nullptr);
    fixture.addPresets ({ 0, 5 });
    open();

    struct Case { const char* name; std::function<void (XConsoleNewPresetDialog&)> end; };
    // Three ways to leave without creating a preset. Each must be treated alike: message 93, no
    // call to the devices and the copy source cleared.
    const Case cases[] =
    {
        { "Cancel", [] (XConsoleNewPresetDialog& d) { d.getCancelButton().triggerClick(); } },
        { "Escape", [] (XConsoleNewPresetDialog& d) { windowOf (d)->escapeKeyPressed(); } },
        { "close button", [] (XConsoleNewPresetDialog& d) { windowOf (d)->closeButtonPressed(); } },
    };

    for (const auto& c : cases)
    {
        resetRecords();
        auto* newPreset = openCopyDialog (5);
        // Two of the endings use the window without a null check, so the test has to stop here if
        // there is none.
        ASSERT_NE (windowOf (*newPreset), nullptr) << c.name;

        c.end (*newPreset);
        ProjectDialogFixture::pump (60);

        EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (93))) << c.name;
        EXPECT_TRUE (device->calls.isEmpty()) << c.name;
        EXPECT_EQ (fixture.presets().getTableName (0), "P0") << c.name;
        EXPECT_EQ (screen().getCopySource(), -1) << c.name;
    }
}

TEST_F (PresetManager, ACopyTheDevicesRefuseWarnsAndKeepsTheCreatedTarget)
{
    auto* device = fixture.addDSPDevice ("Amp");
    ASSERT_NE (device, nullptr);
    fixture.addPresets ({ 0 });
    open();
    // Set only now, so the target preset can be created normally and it is the copying of values
    // that fails.
    device->presetsSucceed = false;

    auto* newPreset = openCopyDialog (0);
    // OK is pressed without touching the fields, so the dialog's own proposal is used: number 1,
    // with the name "Preset 2".
    newPreset->getOkButton().triggerClick();
    ProjectDialogFixture::pump (60);

    EXPECT_EQ (device->calls, juce::StringArray ("copy 0 to 1"));
    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (93)));
    // The refused copy is not rolled back: the new preset stays in the container under its
    // proposed name.
    EXPECT_EQ (fixture.presets().getTableName (1), "Preset 2");
}

TEST_F (PresetManager, DetailsShowsThePresetsValuesInItsOwnDialog)
{
    auto* device = fixture.addDSPDevice ("Amp");
    ASSERT_NE (device, nullptr);
    // The one value of preset 3, which must appear as the single row of the detail dialog.
    device->addValue (3, "EQ", 0, -1, "Gain", "1 dB");
    fixture.addPresets ({ 3 });
    open();

    row (3).getDetailsButton().triggerClick();
    ProjectDialogFixture::pump();

    auto* details = XConsolePresetDetailDialog::XgetInstance();
    auto* window = windowOf (*details);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Preset Details");
    EXPECT_EQ (details->getScreen().getNumRows(), 1);

    details->getOkButton().triggerClick();
    ProjectDialogFixture::pump (60);
    EXPECT_EQ (windowOf (*details), nullptr);
    // Looking at the details and closing them again must not raise any message box.
    EXPECT_TRUE (fixture.boxes.shown.empty());
}

TEST_F (PresetManager, DoneEndsTheDialogWithZero)
{
    RecordingDialogResults results;
    dialog->XaddResultListener (&results);
    dialog->getDoneButton().triggerClick();
    ProjectDialogFixture::pump();

    ASSERT_EQ (results.results.size(), 1u);
    // The second part of a recorded result is the dialog's return value. Done gives 0, unlike the
    // OK button of the detail dialog, which gives 1.
    EXPECT_EQ (results.results[0].second, 0);
}
