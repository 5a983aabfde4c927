/*
 * Runs the preferences dialog against settings in a sandbox folder and fake texts that name their
 * table row, so an expected string such as "GUI row 388" identifies which text was looked up.
 * Tests write into the shared settings record, have a screen show it, then operate the real boxes
 * and buttons and look at the record, its changed mark and Settings.xml. Button clicks travel as
 * messages, so the message loop has to be pumped before a click's effect is checked. Font tests
 * add a look-and-feel with a known list of faces, set up before their dialog is made.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "XFakeTextLookup.h"
#include "XSettingsSandbox.h"
#include "app/XConsolePreferenceDialog.h"
#include "foundation/XEditions.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XValueTables.h"
#include "gui/widgets/XLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // The members are constructed in the order of their declaration, so the sandbox, the fake
    // texts and JUCE are in place before the settings are fetched and the dialog is built. Keep
    // the dialog after them when adding members.
    class Preferences : public ::testing::Test
    {
    protected:
        // The changed mark is cleared last, so each test starts from an unmarked record whatever
        // building the dialog did to it.
        Preferences()
        {
            // Chosen before the dialog is made, because the regions and languages its boxes offer
            // are those of the edition.
            XUtility::XselectBuildEdition();
            dialog = std::make_unique<XConsolePreferenceDialog>();
            dialog->XaddResultListener (&results);
            settings.changed = false;
        }

        // Puts back the values that live outside the fixture and that tests alter; otherwise the
        // outcome of a test would depend on the ones run before it.
        ~Preferences() override
        {
            // The dialog goes first, while its result listener and JUCE still exist.
            dialog.reset();
            XUtility::XcurrentLogLevel = XUtility::XlogError;
            // The font scale is shared by the process: leave it as a fresh process has it.
            XLookAndFeel (juce::StringArray {}).XsetFontSizeScale (1);
        }

        juce::File settingsFile() const { return sandbox.getApplicationFolder().getChildFile ("Settings.xml"); }

        /** The SYSTEM_SETTINGS element of Settings.xml, or an empty one without the file. */
        juce::XmlElement savedSettings() const
        {
            // parseXML gives null when the file is missing or cannot be parsed, and both end in
            // the fallback below. The element is returned as a copy, since the parsed document
            // that owns it ends with this block.
            if (const auto xml = juce::parseXML (settingsFile()))
                if (const auto* element = xml->getChildByName ("SYSTEM_SETTINGS"))
                    return *element;

            // This element has no attributes, so a test that expects "TRUE" or "FALSE" from it
            // fails on the comparison and does not crash.
            return juce::XmlElement ("NONE");
        }

        /** Clicks a button as the user does and lets its message arrive. */
        static void click (juce::Button& button)
        {
            // triggerClick only posts the click, so the toggle's flip is the sign that it was
            // handled. A button that does not toggle uses up the whole wait.
            const auto before = button.getToggleState();
            button.triggerClick();
            pumpUntil ([&] { return button.getToggleState() != before; }, 200);
        }

        // Returns the result code of the latest entry recorded, or -99 when none came. Clear the
        // recorded results before a second press: an old entry would end the wait at once, before
        // the new click is handled.
        int pressDone()
        {
            dialog->getDoneButton().triggerClick();
            pumpUntil ([this] { return ! results.results.empty(); });
            return results.results.empty() ? -99 : results.results.back().second;
        }

        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        juce::ScopedJuceInitialiser_GUI gui;
        // A reference to the record the dialog itself uses, so a test's assignment is what the
        // next refresh shows, and a user's choice can be read back here.
        XSystemSettings& settings = XSystemSettings::XgetSystemSettings();
        RecordingDialogResults results;
        std::unique_ptr<XConsolePreferenceDialog> dialog;
    };

    // Lists each item as "text=id" in box order, so that one comparison covers the texts, their
    // order and their IDs.
    juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray found;

        for (int i = 0; i < box.getNumItems(); ++i)
            found.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

        return found;
    }
}

//==============================================================================
TEST_F (Preferences, ThreeTabsAboveDoneAndScreensAtLeast430Wide)
{
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 580, 420));
    EXPECT_EQ (dialog->getTabNames(), juce::StringArray ({ "GUI row 214", "GUI row 412", "GUI row 379" }));
    EXPECT_EQ (dialog->getDoneButton().getButtonText(), "GUI row 219");
    EXPECT_EQ (dialog->getDoneButton().getBounds(), juce::Rectangle<int> (253, 371, 70, 30));

    auto* window = dialog->getTabContentComponent (0);
    EXPECT_EQ (window->getWidth(), 576);
    EXPECT_EQ (window->getHeight(), 420 - 79);
    // The general screen is 20 narrower than its tab's content, which in turn is 4 narrower than
    // the dialog: 580 - 4 - 20 = 556.
    EXPECT_EQ (dialog->getGeneralScreen().getWidth(), 556);

    // By the same margins a dialog of 440 would leave 416 for a screen, so the minimum width of
    // 430 applies.
    dialog->setSize (440, 420);
    EXPECT_EQ (dialog->getGeneralScreen().getWidth(), 430);
    EXPECT_EQ (dialog->getDebugScreen().getWidth(), 430);
}

TEST_F (Preferences, ShowingATabShowsTheSettingsAsTheyAreNow)
{
    auto& general = dialog->getGeneralScreen();
    auto& editing = dialog->getEditingScreen();

    // Set directly in the record, with no call to a screen: the tab changes below have to bring
    // the values into the boxes.
    settings.region = 6;
    settings.simplifyCount = 10;
    dialog->setCurrentTabIndex (1);
    EXPECT_EQ (editing.getSimplificationBox().getText(), "GUI row 388");

    dialog->setCurrentTabIndex (0);
    // An item's ID is its region number plus one, since JUCE keeps ID 0 for "nothing selected":
    // region 6 has ID 7.
    EXPECT_EQ (general.getRegionBox().getSelectedId(), 7);

    // The general tab is already the current one, and JUCE reports no change when it is selected
    // again, so the refresh is asked for explicitly.
    settings.region = 7;
    dialog->XrefreshCurrentTab();
    EXPECT_EQ (general.getRegionBox().getSelectedId(), 8);
    EXPECT_EQ (general.getHeight(), 250 + 130);
    EXPECT_FALSE (settings.changed) << "showing reports no change";
}

TEST_F (Preferences, DoneSavesOnlyAChangedRecordAndClosingSavesNothing)
{
    EXPECT_EQ (pressDone(), 0);
    EXPECT_FALSE (settingsFile().exists()) << "nothing changed, nothing saved";

    settings.changed = true;
    // A recorder of its own for the launched window, apart from the fixture's, which listens to
    // the dialog itself.
    RecordingDialogResults launched;
    XModalDialogResultListener::XaddListener (&launched);
    // The 4 is the launch's identifier and comes back as the first number of the recorded pair.
    // The fixture keeps ownership of the dialog, which is used again after its window has closed.
    XlaunchAsyncModalDialog (dialog.get(), "Preferences", true, false, 4);
    auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    window->closeButtonPressed();
    EXPECT_TRUE (pumpUntil ([&] { return ! launched.results.empty(); }));
    // The recorder is a local object, so it has to leave the listener list before the test
    // returns.
    XModalDialogResultListener::XremoveListener (&launched);

    EXPECT_EQ (launched.results, (std::vector<std::pair<int, int>> { { 4, 0 } }));
    EXPECT_FALSE (settingsFile().exists()) << "closing the window saves nothing";
    // The mark outlives the closing, so the unsaved change is still written by the next Done.
    EXPECT_TRUE (settings.changed);

    // Needed before pressDone, which would otherwise take an earlier entry for the answer to its
    // own click.
    results.results.clear();
    EXPECT_EQ (pressDone(), 0);
    EXPECT_TRUE (settingsFile().exists());
    EXPECT_FALSE (settings.changed);
}

TEST_F (Preferences, TheCaptionsItemsAndButtonsAreTextsOfTheChosenLanguage)
{
    auto& general = dialog->getGeneralScreen();
    auto& editing = dialog->getEditingScreen();
    // Builds the expected list from row numbers in the wording of the fake texts: 380 becomes "GUI
    // row 380".
    const auto rows = [] (std::initializer_list<int> numbers)
    {
        juce::StringArray rowTexts;

        for (int row : numbers)
            rowTexts.add ("GUI row " + juce::String (row));

        return rowTexts;
    };
    // Collects the screen's direct child labels in child order, so the expected lists fix the
    // order of the captions too. Labels with other content, such as the version or the data
    // folder, are filtered out by the prefix.
    const auto labelsOf = [] (const juce::Component& screen)
    {
        juce::StringArray labels;

        for (auto* child : screen.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith ("GUI row "))
                labels.add (label->getText());

        return labels;
    };

    EXPECT_EQ (labelsOf (general), rows ({ 380, 209, 381, 382, 850, 514, 265, 534 }));
    EXPECT_EQ (labelsOf (editing), rows ({ 383, 414, 415 }));

    const auto textsOf = [] (const juce::ComboBox& box)
    {
        juce::StringArray items;

        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));

        return items;
    };

    EXPECT_EQ (textsOf (general.getNetworkBox()), rows ({ 266, 267, 268 }));
    EXPECT_EQ (textsOf (general.getSynchronisationBox()), rows ({ 269, 508, 507, 479, 270, 271, 272 }));
    EXPECT_EQ (textsOf (editing.getSimplificationBox()), rows ({ 387, 388, 386 }));
    EXPECT_EQ (textsOf (editing.getSizeBox()), rows ({ 865, 425, 416, 866, 417, 418 }));
    EXPECT_EQ (editing.getApplyButton().getButtonText(), "GUI row 419");
    EXPECT_EQ (editing.getRestoreButton().getButtonText(), "GUI row 420");
}

//==============================================================================
TEST_F (Preferences, GeneralOffersTheRegionsAndLanguagesOfTheRunningEdition)
{
    auto& general = dialog->getGeneralScreen();

    // The IDs have gaps because they follow the region numbers and not the positions: the second
    // item is region 6 with ID 7.
    EXPECT_EQ (itemTexts (general.getRegionBox()), juce::StringArray ({ "North America=3", "China=7", "Others=8" }));
    EXPECT_EQ (itemTexts (general.getLanguageBox()),
               juce::StringArray ({ "English=1", "Simplify Chinese=2", "Traditional Chinese=3" }));
}

TEST_F (Preferences, GeneralShowsWhatTheRecordHolds)
{
    // The first numbers go into the record, the rest is what the boxes should then show. A
    // regionId of 0 means that no item is selected.
    struct Case
    {
        const char* name;
        int region, tolerance, thirdPartyRead;
        int regionId;
        const char* network;
        const char* sync;
    };

    // A stored number that no item has shows the next higher item: a tolerance of 5 shows the same
    // row as 6, and a read period of 45 the same as 60. Beyond the largest items, 12 and 300,
    // nothing is shown. One screen serves all the cases in turn, so the last one also proves that
    // an earlier selection is cleared.
    const Case cases[] = {
        { "stored values offered", 2, 6, 60, 3, "GUI row 267", "GUI row 270" },
        { "between items: the next one up", 6, 5, 45, 7, "GUI row 267", "GUI row 270" },
        { "lowest", 7, 0, 0, 8, "GUI row 266", "GUI row 269" },
        { "above every item: nothing", 1, 13, 301, 0, "", "" },
    };

    auto& general = dialog->getGeneralScreen();

    for (const auto& c : cases)
    {
        settings.region = c.region;
        settings.offlineTolerance = c.tolerance;
        settings.thirdPartyPeriodicRead = c.thirdPartyRead;
        general.XshowSettings();

        EXPECT_EQ (general.getRegionBox().getSelectedId(), c.regionId) << c.name;
        EXPECT_EQ (general.getNetworkBox().getText(), c.network) << c.name;
        EXPECT_EQ (general.getSynchronisationBox().getText(), c.sync) << c.name;
        // Showing must not write the rounded value back: a stored tolerance or region that the
        // boxes cannot offer exactly would be lost by merely opening the dialog.
        EXPECT_EQ (settings.region, c.region) << c.name << ": the stored value stays";
    }

    EXPECT_FALSE (settings.changed);

    // The record separates the version's parts with underscores, and the label shows dots.
    settings.versionText = "4_0_0";
    settings.displayStartup = true;
    general.XshowSettings();
    EXPECT_EQ (general.getVersionLabel().getText(), "4.0.0") << "as a person writes it";
    EXPECT_EQ (general.getDataFolderLabel().getText(), sandbox.getApplicationFolder().getFullPathName());
    EXPECT_TRUE (general.getStartupToggle().getToggleState());
}

TEST_F (Preferences, GeneralStoresAChoiceOnlyWhenItDiffers)
{
    auto& general = dialog->getGeneralScreen();
    settings.region = 6;
    general.XshowSettings();

    // Called directly, because JUCE sends no notification when the ID already selected is set
    // again.
    general.comboBoxChanged (&general.getRegionBox());   // the stored region chosen again
    EXPECT_FALSE (settings.changed);

    // ID 8 stands for region 7, one less than the ID.
    general.getRegionBox().setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (settings.region, 7);
    EXPECT_TRUE (settings.changed);

    settings.changed = false;
    // The third item stores its own value, 12, and not its ID or position.
    general.getNetworkBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (settings.offlineTolerance, 12);
    general.getSynchronisationBox().setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (settings.thirdPartyPeriodicRead, 300);
    EXPECT_TRUE (settings.changed);
}

TEST_F (Preferences, ALanguageChoiceWaitsForTheNextStart)
{
    auto& general = dialog->getGeneralScreen();
    general.XshowSettings();

    // ID 2 is language 1 in the record. The choice stops there: the fake lookup still holds -1
    // afterwards.
    general.getLanguageBox().setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (settings.language, 1);
    EXPECT_TRUE (settings.changed);
    EXPECT_EQ (texts.lastLanguage, -1) << "the text tables keep their language";
}

TEST_F (Preferences, SkipDanteShowsItsNoteWhileOnAndToggledTwiceStillMarksTheRecord)
{
    auto& general = dialog->getGeneralScreen();
    // Started from off, so that the single click on this toggle further down has to leave it on
    // and "TRUE" in the file.
    settings.displayStartup = false;
    general.XshowSettings();
    EXPECT_FALSE (general.getSkipDanteNote().isVisible());
    EXPECT_EQ (general.getSkipDanteNote().getText(), "message row 409");

    click (general.getSkipDanteToggle());
    EXPECT_TRUE (settings.skipDante);
    EXPECT_TRUE (general.getSkipDanteNote().isVisible());

    // The value is back where it began, yet the mark stays: a toggle marks the record on each
    // click and does not compare with the value at the start. Done therefore still writes the
    // file.
    click (general.getSkipDanteToggle());
    EXPECT_FALSE (settings.skipDante);
    EXPECT_FALSE (general.getSkipDanteNote().isVisible());
    EXPECT_TRUE (settings.changed);

    click (general.getStartupToggle());
    EXPECT_TRUE (settings.displayStartup);

    EXPECT_EQ (pressDone(), 0);
    EXPECT_EQ (savedSettings().getStringAttribute ("SKIP_DANTE"), "FALSE");
    EXPECT_EQ (savedSettings().getStringAttribute ("DISPLAY_STARTUP"), "TRUE");
}

//==============================================================================
namespace
{
    /** The preferences with a look-and-feel that offers a fixed list of faces. */
    class LookAndFeelPreferences : public Preferences
    {
    protected:
        // The order matters: the factory is set before the settings are initialised, and the
        // dialog is made again once the look-and-feel exists. The new dialog replaces the base
        // fixture's and is not connected to its result recorder, so pressDone would get no answer
        // in these tests.
        LookAndFeelPreferences()
        {
            XSystemSettings::XsetLookAndFeelFactory ([]
            {
                // The preferred face stands in the middle, so a test that expects it cannot pass
                // by simply getting the first or the last face.
                return std::make_unique<XLookAndFeel> (juce::StringArray { "Plain Face", preferredFace(), "Other Face" });
            });
            settings.XinitialiseSystem();
            // The record and the look-and-feel start with the same face and size, so a later
            // difference in either comes from the test's own action.
            settings.fontNames[0] = "Plain Face";
            settings.fontSizes[0] = 1;
            lookAndFeel().XsetDefaultFontTypeFaceName ("Plain Face");
            lookAndFeel().XsetFontSizeScale (1);
            settings.changed = false;

            // Made again: the face list is read when the screen is made.
            dialog = std::make_unique<XConsolePreferenceDialog>();
            dialog->setCurrentTabIndex (XConsolePreferenceDialog::editingTab);
        }

        // The entry that Restore is expected to take; its size choice is compared in the restore
        // test.
        static juce::String preferredFace() { return XUtility::XgetPreferredFonts()[0][0].typefaceName; }

        // Usable only after the settings were initialised with the factory above, since the result
        // of the cast is dereferenced directly.
        XLookAndFeel& lookAndFeel() { return *dynamic_cast<XLookAndFeel*> (settings.XgetLookAndFeel()); }

        XConsolePreferenceEditingScreen& editing() { return dialog->getEditingScreen(); }
    };
}

TEST_F (LookAndFeelPreferences, ShowsTheLanguagesFontAndItsPreviewSize)
{
    const juce::StringArray offered { "Plain Face=1", preferredFace() + "=2", "Other Face=3" };
    EXPECT_EQ (itemTexts (editing().getFaceBox()), offered);

    // A size is stored as a choice number, not as a height or a position: 4 is the box's second
    // item and previews at a height of 18.
    settings.fontSizes[0] = 4;
    editing().XshowSettings();
    EXPECT_EQ (editing().getFaceBox().getText(), "Plain Face");
    EXPECT_EQ (editing().getSizeBox().getText(), "GUI row 425");
    EXPECT_FLOAT_EQ (editing().getPreviewLabel().getFont().getHeight(), 18.0f);
    EXPECT_EQ (editing().getPreviewLabel().getText(), "message row 127");
    EXPECT_FALSE (editing().getApplyButton().isEnabled());
}

TEST_F (LookAndFeelPreferences, ApplyIsEnabledOnlyWhileTheChoiceDiffersFromTheStoredFont)
{
    auto& size = editing().getSizeBox();
    auto& face = editing().getFaceBox();

    // The stored size is 1, so 5 differs and enables Apply; going back to 1 disables it again. The
    // face is then tried in the same way, with the size back at its stored value.
    size.selectValue (5, juce::sendNotificationSync);
    EXPECT_TRUE (editing().getApplyButton().isEnabled());
    EXPECT_FLOAT_EQ (editing().getPreviewLabel().getFont().getHeight(), 16.5f);

    size.selectValue (1, juce::sendNotificationSync);
    EXPECT_FALSE (editing().getApplyButton().isEnabled());

    face.setText ("Other Face", juce::sendNotificationSync);
    EXPECT_TRUE (editing().getApplyButton().isEnabled());
    EXPECT_EQ (editing().getPreviewLabel().getFont().getTypefaceName(), "Other Face");

    face.setText ("Plain Face", juce::sendNotificationSync);
    EXPECT_FALSE (editing().getApplyButton().isEnabled());
    EXPECT_FALSE (settings.changed) << "choosing only previews";
}

TEST_F (LookAndFeelPreferences, ApplyMakesTheChoiceCurrentThroughTheSettings)
{
    // The first face and size are the choice made on the screen, the stored pair is what the
    // record and the look-and-feel should hold after Apply.
    struct Case { const char* name; juce::String face; int size; juce::String storedFace; int storedSize; };
    const Case cases[] = {
        { "face and size", preferredFace(), 5, preferredFace(), 5 },
        { "an empty face changes only the size", "", 3, "Plain Face", 3 },
        { "a face not offered changes nothing", "Unknown Face", 1, "Plain Face", 1 },
    };

    for (const auto& c : cases)
    {
        // Each case starts again from "Plain Face" and size 1, because Apply in the case before
        // may have changed both the record and the look-and-feel.
        settings.fontNames[0] = "Plain Face";
        settings.fontSizes[0] = 1;
        lookAndFeel().XsetDefaultFontTypeFaceName ("Plain Face");
        lookAndFeel().XsetFontSizeScale (1);
        settings.changed = false;
        editing().XshowSettings();

        editing().getFaceBox().setText (c.face, juce::sendNotificationSync);
        editing().getSizeBox().selectValue (c.size, juce::sendNotificationSync);
        // Enabled by hand, because JUCE drops the click of a disabled button and every case has to
        // reach the code behind Apply.
        editing().getApplyButton().setEnabled (true);
        editing().getApplyButton().triggerClick();
        // A fixed time and not a condition, since the case that changes nothing offers no event to
        // wait for.
        pumpFor (30);

        EXPECT_EQ (settings.fontNames[0], c.storedFace) << c.name;
        EXPECT_EQ (settings.fontSizes[0], c.storedSize) << c.name;
        EXPECT_EQ (lookAndFeel().XgetCurrentTypefaceName(), c.storedFace) << c.name;
        EXPECT_EQ (lookAndFeel().XgetFontSize(), c.storedSize) << c.name;
        // The mark is expected just when the outcome differs from the starting pair: "Plain Face"
        // with size 3 sets it, the unknown face with size 1 does not.
        EXPECT_EQ (settings.changed, c.storedFace != "Plain Face" || c.storedSize != 1) << c.name;
        EXPECT_EQ (editing().getFaceBox().getText(), c.storedFace) << c.name << ": the screen shows the record again";
    }
}

TEST_F (LookAndFeelPreferences, ApplyLaysEveryWindowOutAgainInTheNewFont)
{
    // A window with a menu bar, as the main window has.
    struct Titles final : public juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override                       { return { "File", "Settings", "Device Management" }; }
        juce::PopupMenu getMenuForIndex (int, const juce::String&) override  { return {}; }
        void menuItemSelected (int, int) override                           {}
    } titles;

    juce::Component window;
    juce::MenuBarComponent bar (&titles);
    // The menu bar has no look-and-feel of its own and takes the window's, so its titles are
    // measured with the font that Apply changes.
    window.setLookAndFeel (&lookAndFeel());
    window.addAndMakeVisible (bar);
    window.setBounds (0, 0, 800, 200);
    bar.setBounds (0, 0, 800, 24);
    window.addToDesktop (0);

    const auto titleWidths = [&]
    {
        juce::Array<int> widths;

        for (auto* item : bar.getChildren())
            widths.add (item->getWidth());

        return widths;
    };

    const auto before = titleWidths();
    // Guards the comparison by index below: one item for each of the three titles.
    ASSERT_EQ (before.size(), 3);

    editing().getSizeBox().selectValue (0, juce::sendNotificationSync);   // "Huge", the largest
    editing().getApplyButton().triggerClick();
    pumpFor (30);
    ASSERT_EQ (lookAndFeel().XgetFontSize(), 0);

    // The titles are as wide as the new font makes them, without a resize of the window.
    const auto after = titleWidths();

    for (int i = 0; i < after.size(); ++i)
    {
        // Equal to what the look-and-feel computes now and also wider than before: the first check
        // alone would pass if the font had never changed.
        EXPECT_EQ (after[i], lookAndFeel().getMenuBarItemWidth (bar, i, titles.getMenuBarNames()[i])) << i;
        EXPECT_GT (after[i], before[i]) << i;
    }

    // A component only refers to its look-and-feel and does not own it, so the window lets go of
    // it before the test ends.
    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelPreferences, RestoreDefaultTakesThePreferredFontOfTheLanguage)
{
    editing().getRestoreButton().triggerClick();
    // Waits for the record to take the face, since the click arrives as a message; the checks
    // after it rely on that.
    ASSERT_TRUE (pumpUntil ([this] { return settings.fontNames[0] == preferredFace(); }));

    EXPECT_EQ (lookAndFeel().XgetCurrentTypefaceName(), preferredFace());
    EXPECT_EQ (settings.fontSizes[0], XUtility::XgetPreferredFonts()[0][0].fontSizeChoice);
    EXPECT_TRUE (settings.changed);
    EXPECT_EQ (editing().getFaceBox().getText(), preferredFace());
}

TEST_F (Preferences, WithoutALookAndFeelTheFontButtonsOnlyShowTheSettingsAgain)
{
    auto& editing = dialog->getEditingScreen();
    settings.fontSizes[0] = 1;
    editing.XshowSettings();
    // Without a look-and-feel there is no list of faces to offer.
    EXPECT_EQ (editing.getFaceBox().getNumItems(), 0);

    for (auto* button : { &editing.getApplyButton(), &editing.getRestoreButton() })
    {
        // Moves the box away from the stored size 1, so that its return to "GUI row 866" proves
        // the click was handled. Only then do the checks for an unchanged record mean anything.
        editing.getSizeBox().selectValue (0, juce::sendNotificationSync);
        button->setEnabled (true);
        button->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return editing.getSizeBox().getText() == "GUI row 866"; })) << button->getButtonText();
        EXPECT_EQ (settings.fontSizes[0], 1);
        EXPECT_FALSE (settings.changed);
    }
}

TEST_F (Preferences, TheSimplificationChoiceIsStoredAtOnce)
{
    auto& box = dialog->getEditingScreen().getSimplificationBox();
    box.selectValue (5, juce::sendNotificationSync);
    EXPECT_EQ (settings.simplifyCount, 5);
    EXPECT_TRUE (settings.changed);

    // Cleared so that the second choice has to set the mark itself: 0 is a value like the others,
    // not the absence of a choice.
    settings.changed = false;
    box.selectValue (0, juce::sendNotificationSync);
    EXPECT_EQ (settings.simplifyCount, 0);
    EXPECT_TRUE (settings.changed);
}

//==============================================================================
TEST_F (Preferences, DebugShowsTheLogLevelAndTheLogFile)
{
    // Level 5 has no item, so the box shows an empty text, and the level itself must stay at 5.
    struct Case { int level; const char* shown; };
    const Case cases[] = { { 1, "Log Error Only" }, { 0, "Disable Log" }, { 4, "Log Debug Message" }, { 5, "" } };

    auto& debug = dialog->getDebugScreen();

    for (const auto& c : cases)
    {
        XUtility::XcurrentLogLevel = c.level;
        debug.XshowSettings();
        // Without this wait the check of the level would run before a late announcement could
        // overwrite it, and would prove nothing.
        pumpFor (20);   // the box announces its choice asynchronously
        EXPECT_EQ (debug.getLevelBox().getText(), c.shown) << c.level;
        EXPECT_EQ (XUtility::XcurrentLogLevel.load(), c.level) << c.level;
    }

    EXPECT_EQ (debug.getLocationLabel().getText(), sandbox.getApplicationFolder().getFullPathName() + "/DravikSystem.log");
}

TEST_F (Preferences, DisableLogHoldsForThisRunOnlyAndLogToFileIsSavedByDone)
{
    auto& debug = dialog->getDebugScreen();
    debug.XshowSettings();

    // The level changes at once, outside the settings record, so the mark stays clear and Done
    // finds nothing to save.
    debug.getLevelBox().selectValue (0, juce::sendNotificationSync);
    EXPECT_EQ (XUtility::XcurrentLogLevel.load(), 0);
    EXPECT_FALSE (settings.changed);
    EXPECT_EQ (pressDone(), 0);
    EXPECT_FALSE (settingsFile().exists()) << "the log level is never stored";

    click (debug.getLogToFileToggle());
    click (debug.getDSPDebugToggle());
    EXPECT_TRUE (settings.changed);
    results.results.clear();
    EXPECT_EQ (pressDone(), 0);

    EXPECT_EQ (savedSettings().getStringAttribute ("LOG_TO_FILE"), "TRUE");
    EXPECT_EQ (savedSettings().getStringAttribute ("LOG_DSP_DEBUG"), "TRUE");
    // Put back by hand, because the fixture's destructor resets the log level but not this field
    // of the record.
    settings.logToFile = false;
}

TEST_F (Preferences, TheReleaseNotesAreAsTallAsTheirWrappedText)
{
    // At this width the debug screen is at its minimum of 430, which leaves the notes 270.
    dialog->setSize (440, 420);
    auto& debug = dialog->getDebugScreen();
    debug.XshowSettings();

    auto& notes = debug.getReleaseNotesLabel();
    EXPECT_EQ (notes.getText(), XUtility::XgetReleaseNotes());
    EXPECT_EQ (notes.getWidth(), 270);

    juce::AttributedString text;
    text.setText (notes.getText());
    text.setFont (notes.getFont());
    juce::TextLayout layout;
    // Lays the same text out independently, with the label's font and width and a height that sets
    // no practical limit, to learn how tall the wrapped text is.
    layout.createLayout (text, 270.0f, 10000000.0f);
    // The fraction is rounded up so that the last line is not cut, and 50 is added below the text.
    EXPECT_EQ (notes.getHeight(), (int) std::ceil (layout.getHeight()) + 50);
    // Unwrapped, the text would have one line more than it has line breaks; a higher count shows
    // that the width really forces wrapping, so the height check is not met by short lines alone.
    EXPECT_GT (layout.getNumLines(), XUtility::XgetReleaseNotes().retainCharacters ("\n").length() + 1)
        << "long lines wrap";
    EXPECT_EQ (debug.getHeight(), 10 + 485);
}
