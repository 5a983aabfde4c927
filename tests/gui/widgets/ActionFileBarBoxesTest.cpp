/*
 * Drives an action button, an action list, a file selection box and a percentage bar through their
 * setters, and checks the JUCE components inside them: texts, bounds, colours and drawn pixels.
 * Input goes in as button clicks; what a box reports comes back through the fixture's recording
 * listener. A box must pass through attach() to be heard, and a click must be pumped through the
 * message loop before its report can be read. File choices come from answers queued in a fake
 * presenter.
 */
#include "PropertyBoxTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XRecordingPropertyInputBoxListener.h"
#include "XTemporaryFolder.h"
#include "gui/widgets/XBaseActionButton.h"
#include "gui/widgets/XBaseActionList.h"
#include "gui/widgets/XBasePercentageBar.h"
#include "gui/widgets/XFileSelectionBox.h"

namespace
{
    constexpr int propertyID = 19;
    using Texts = XRecordingPropertyInputBoxListener::Texts;

    // The fixture's members outlive the boxes made in a test body, so the listener is still there
    // when such a box is destroyed. JUCE is initialised by the first member, before the others are
    // made, and shut down after them.
    class ActionFileBarBoxes : public ::testing::Test
    {
    protected:
        void attach (XPropertyInputBox& box)
        {
            box.XsetPropertyID (propertyID);
            box.XaddListener (&listener);
            // Enabling matters for the tests that click: a disabled JUCE button ignores
            // triggerClick() and nothing would be reported.
            box.XsetEnabled (true);
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        XRecordingPropertyInputBoxListener listener;
    };

    /** Clicks a button as its keyboard shortcut would, and delivers the click. */
    void click (juce::Button& button)
    {
        button.triggerClick();
        settle();
    }

    const juce::Colour pink { 0xffffc0cb };
    const juce::Colour grey { 0xff9a9a9a };
}

//==============================================================================
TEST_F (ActionFileBarBoxes, TheActionButtonReportsItsTextOnEveryClickAlsoWhenEmpty)
{
    XBaseActionButton box;
    attach (box);
    auto& button = *dynamic_cast<juce::TextButton*> (box.XgetComponent());

    box.XsetText ("Detail Config");
    EXPECT_EQ (button.getButtonText(), "Detail Config");
    click (button);
    // A second click on the same text must report again; repeats are not filtered out.
    click (button);
    box.XsetText ("");
    click (button);

    EXPECT_EQ (listener.reportedTexts(), (Texts { "Detail Config", "Detail Config", "" }));
    // A void var also converts to an empty string, so the text comparison alone would not show
    // that a real string was sent.
    EXPECT_TRUE (listener.reports[2].value.isString());
}

TEST_F (ActionFileBarBoxes, TheActionButtonGreysWhenDisabledAndUndeterminedOnlyDisablesIt)
{
    XBaseActionButton box;
    auto& button = *dynamic_cast<juce::TextButton*> (box.XgetComponent());

    box.XsetEnabled (false);
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), grey);
    box.XsetEnabled (true);
    EXPECT_TRUE (button.isEnabled());
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffededed));

    box.XsetText ("Load");
    box.XshowUndetermined();
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.getButtonText(), "Load");
}

//==============================================================================
namespace
{
    // Item texts count from 1 while rows and reports count from 0, so row 31 holds "Gain 32".
    juce::Array<juce::var> itemsOf (int count)
    {
        juce::Array<juce::var> items;

        for (int i = 0; i < count; ++i)
            items.add ("Gain " + juce::String (i + 1));

        return items;
    }

    // Returns the delete buttons in child order, which the tests use as row order: index 31 is the
    // button of row 31. Collect them again after the number of items changes, because the list
    // adds and removes buttons to match.
    std::vector<juce::TextButton*> buttonsOf (XBaseActionList& list)
    {
        std::vector<juce::TextButton*> buttons;

        for (auto* child : list.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);

        return buttons;
    }
}

TEST_F (ActionFileBarBoxes, TheLastItemKeptHasADisabledGreyDeleteAndTwoItemsTwoPinkOnes)
{
    XBaseActionList list;
    list.XsetKeepLastItem();
    attach (list);
    list.XsetBounds (0, 0, 200, 1 * 35 + 18);

    const auto one = itemsOf (1);
    list.XsetItems (&one);
    auto buttons = buttonsOf (list);
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0]->getButtonText(), "GUI row 89");
    EXPECT_FALSE (buttons[0]->isEnabled());
    EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), grey);

    list.XsetEnabled (true);
    EXPECT_FALSE (buttons[0]->isEnabled()) << "enabling the box keeps the last item";

    const auto two = itemsOf (2);
    list.XsetItems (&two);
    buttons = buttonsOf (list);
    ASSERT_EQ (buttons.size(), 2u);

    for (auto* button : buttons)
    {
        EXPECT_TRUE (button->isEnabled());
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), pink);
    }

    list.XsetEnabled (false);
    EXPECT_FALSE (buttons[1]->isEnabled());
    EXPECT_EQ (buttons[1]->findColour (juce::TextButton::buttonColourId), grey);

    // A read-only row is refreshed as disabled first, then given its items.
    list.XsetItems (&two);

    for (auto* button : buttonsOf (list))
    {
        EXPECT_FALSE (button->isEnabled()) << "new items of a disabled list cannot be deleted";
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), grey);
    }

    list.XsetEnabled (true);
    // These pointers were collected before the last XsetItems(), so the line relies on the list
    // keeping its button objects when the count stays at two.
    EXPECT_TRUE (buttons[0]->isEnabled());
    EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), pink);
}

TEST_F (ActionFileBarBoxes, FortyItemsShowThirtyTwoRowsAndTheLastButtonReportsItsIndex)
{
    XBaseActionList list;
    attach (list);
    const auto width = 240;
    // Room for all 40 rows, 1418 pixels, so the limit of 32 cannot come from the height.
    list.XsetBounds (0, 0, width, 40 * 35 + 18);

    const auto forty = itemsOf (40);
    list.XsetItems (&forty);
    const auto buttons = buttonsOf (list);
    ASSERT_EQ (buttons.size(), 32u);

    // With a width of 240 the buttons start at x 208 and end 2 pixels from the right edge; button
    // 31 has its top at 18 + 35 * 31 = 1103.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (buttons[(size_t) i]->getBounds(), juce::Rectangle<int> (width - 32, 18 + 35 * i, 30, 18)) << "button " << i;

    const auto image = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
    const auto rowTop = [] (int row) { return 18 + 35 * row; };
    // x 200 lies just left of the buttons, and 25 pixels down is below the 18 pixel high button,
    // so the row's own background is sampled.
    EXPECT_EQ (image.getPixelAt (width - 40, rowTop (31) + 25), grey) << "row 31 is drawn";
    EXPECT_TRUE (hasDarkPixel (image, { 2, rowTop (31), 100, 18 })) << "with its item's text";
    EXPECT_NE (image.getPixelAt (width - 40, rowTop (32) + 10), grey) << "row 32 is not";

    click (*buttons[31]);
    ASSERT_EQ (listener.reports.size(), 1u);
    EXPECT_TRUE (listener.reports[0].value.isInt());
    EXPECT_EQ ((int) listener.reports[0].value, 31);
    EXPECT_EQ (listener.reports[0].propertyID, propertyID);
}

TEST_F (ActionFileBarBoxes, FewerItemsRemoveButtonsAndUndeterminedForgetsTheRowsWithTheirButtons)
{
    XBaseActionList list;
    list.XsetBounds (0, 0, 200, 3 * 35 + 18);

    const auto three = itemsOf (3);
    list.XsetItems (&three);
    list.XsetItems (nullptr);
    EXPECT_TRUE (buttonsOf (list).empty());

    list.XsetItems (&three);
    EXPECT_EQ (buttonsOf (list).size(), 3u);
    list.XshowUndetermined();
    EXPECT_TRUE (buttonsOf (list).empty()) << "no button is left to delete a row not shown";
    const auto image = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
    EXPECT_NE (image.getPixelAt (100, 18 + 25), grey) << "no row is drawn";
}

//==============================================================================
namespace
{
    class FileBox : public ActionFileBarBoxes
    {
    protected:
        void SetUp() override
        {
            attach (box);
            box.XsetBounds (0, 0, 200, 40);
            // The file has to exist on disk, since the box drops a missing one. Its content is
            // just the text "png", so being a readable picture is not required.
            image = folder.writeFile ("plan.png", "png");
        }

        // Parts are found by child index: 0 the name, 1 select, 2 clear. A change in the order of
        // the children breaks these accessors.
        juce::TextEditor& nameEditor() { return *dynamic_cast<juce::TextEditor*> (box.XgetComponent()->getChildComponent (0)); }
        juce::Button& button (int index) { return *dynamic_cast<juce::Button*> (box.XgetComponent()->getChildComponent (index)); }
        juce::Button& selectButton() { return button (1); }
        juce::Button& clearButton()  { return button (2); }

        XFakeMessageBoxPresenter presenter;
        XTemporaryFolder folder;
        juce::File image;
        XFileSelectionBox box;
    };
}

TEST_F (FileBox, TheNameLiesOverTheSelectAndClearButtons)
{
    EXPECT_EQ (box.XgetComponent()->getBounds(), juce::Rectangle<int> (0, 0, 200, 40));
    EXPECT_EQ (nameEditor().getBounds(), juce::Rectangle<int> (0, 0, 200, 20));
    // The lower row leaves 30 pixels free on the left and halves the other 170, so the buttons
    // start at 30 and 115 and are 85 wide.
    EXPECT_EQ (selectButton().getBounds(), juce::Rectangle<int> (30, 21, 85, 19));
    EXPECT_EQ (clearButton().getBounds(), juce::Rectangle<int> (115, 21, 85, 19));
    EXPECT_EQ (selectButton().getButtonText(), "GUI row 651");
    EXPECT_EQ (clearButton().getButtonText(), "GUI row 35");
    EXPECT_FALSE (nameEditor().isEnabled()) << "the name is not typed";
}

TEST_F (FileBox, SelectAsksForOneFileAndReportsOnlyAnExistingFileNotShownYet)
{
    // One answer for each of the five clicks; juce::File() is what a cancelled chooser gives. Only
    // the fourth produces a report, as by the fifth the image is already shown.
    presenter.fileAnswers = { folder.getFolder(), juce::File(), folder.getFolder().getChildFile ("gone.png"), image, image };

    for (int i = 0; i < 5; ++i)
        click (selectButton());

    ASSERT_EQ (presenter.fileChoices.size(), 5u);
    const auto& choice = presenter.fileChoices[0];
    EXPECT_EQ (choice.mode, XMessageBoxPresenter::FileMode::open);
    EXPECT_EQ (choice.title, "message row 7");
    EXPECT_EQ (choice.folder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (choice.pattern, "*.png");

    EXPECT_EQ (listener.reportedTexts(), (Texts { image.getFullPathName() }))
        << "a folder, nothing, a missing file and the file already shown report nothing";
    EXPECT_EQ (nameEditor().getText(), image.getFullPathName());

    box.XsetFilePattern (".png");
    click (selectButton());
    EXPECT_EQ (presenter.fileChoices.back().pattern, ".png");
}

TEST_F (FileBox, ClearAlwaysReportsTheEmptyName)
{
    box.XsetFileName (image.getFullPathName());
    click (clearButton());
    // Clearing a name that is already empty reports again, unlike selecting the file already
    // shown. Setting the name from code reports nothing, so two clicks give exactly two entries.
    click (clearButton());

    EXPECT_EQ (listener.reportedTexts(), (Texts { "", "" }));
    EXPECT_EQ (nameEditor().getText(), "");
}

TEST_F (FileBox, TheNameShowsTheMarkerWhileUndeterminedAndGreysWhenDisabled)
{
    // With the first flag set, the given name is held back and the marker shown; swapping the
    // flags shows the name. The name is set again after each change, so it is judged under the new
    // flags.
    box.XsetMultiSelection (true, false);
    box.XsetFileName ("a.png");
    EXPECT_EQ (nameEditor().getText(), "<-->");

    box.XsetMultiSelection (false, true);
    box.XsetFileName ("a.png");
    EXPECT_EQ (nameEditor().getText(), "a.png");

    box.XsetEnabled (false);
    EXPECT_FALSE (selectButton().isEnabled());
    EXPECT_FALSE (clearButton().isEnabled());
    EXPECT_EQ (pixelOf (nameEditor(), { 100, 10 }), grey);
    box.XsetEnabled (true);
    EXPECT_TRUE (selectButton().isEnabled());
    EXPECT_EQ (pixelOf (nameEditor(), { 100, 10 }), juce::Colour (0xffededed));
    EXPECT_TRUE (listener.reports.empty());
}

//==============================================================================
namespace
{
    /** Notes the text and fill a bar is drawn with. */
    class RecordingBarLook final : public juce::LookAndFeel_V4
    {
    public:
        void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int, int, double progress, const juce::String& textToShow) override
        {
            drawnFill = progress;
            drawnText = textToShow;
        }

        double drawnFill = -1.0;
        juce::String drawnText;
    };

    /** True once the bar is drawn filled to the fraction: the framework's bar
        moves its fill up there gradually, on its own timer. */
    bool drawsFill (juce::ProgressBar& bar, const RecordingBarLook& look, double fill)
    {
        return pumpUntil ([&]
        {
            // The image is thrown away; painting it makes the bar call drawProgressBar(), which
            // refreshes drawnFill for the comparison.
            bar.createComponentSnapshot (bar.getLocalBounds());
            return look.drawnFill == fill;
        }, 3000);
    }
}

TEST_F (ActionFileBarBoxes, TheBarShowsThePercentageWithTwoDecimalsAndFillsAtMostNearlyFull)
{
    // The text keeps a value beyond 100 while the fill stops short of full: 120.0 gives "120.00%"
    // and 0.9999. JUCE's V4 look draws a fill of 1.0 or more as the moving stripes of unknown
    // progress.
    struct Case { double percentage; const char* text; double fill; };
    const Case cases[] =
    {
        { 45.5, "45.50%", 0.455 },
        { 120.0, "120.00%", 0.9999 },
        { 100.0, "100.00%", 0.9999 },
        { 3.14159, "3.14%", 0.0314159 },
    };

    RecordingBarLook look;
    XBasePercentageBar box;
    auto& bar = *dynamic_cast<juce::ProgressBar*> (box.XgetComponent());
    bar.setLookAndFeel (&look);
    box.XsetBounds (0, 0, 100, 18);
    // JUCE's bar runs its timer only while visible; without this the fill would not move and
    // drawsFill() would time out.
    box.XsetVisible (true);

    for (const auto& c : cases)
    {
        box.XsetValue (c.percentage);
        EXPECT_TRUE (drawsFill (bar, look, c.fill)) << c.percentage << " is drawn " << look.drawnFill;
        EXPECT_EQ (look.drawnText, c.text) << c.percentage;
    }

    box.XshowUndetermined();
    EXPECT_TRUE (drawsFill (bar, look, 0.0)) << "undetermined is drawn " << look.drawnFill;
    EXPECT_EQ (look.drawnText, "3.14%") << "the text stays";

    bar.setLookAndFeel (nullptr);
}

TEST_F (ActionFileBarBoxes, TheBarTurnsYellowFromTheWarningAndRedFromTheAlarmFraction)
{
    // Warning and alarm are fractions while the value is a percentage: 80.0 is 0.8, which reaches
    // 0.7 but not 0.9, so yellow. A limit counts as reached at equality, as 90.0 with 0.9 gives
    // red. A limit of 0 is switched off: 95.0 with an alarm of 0 stays yellow, and is grey with
    // both 0.
    struct Case { double warning, alarm, percentage; juce::uint32 colour; };
    const Case cases[] =
    {
        { 0.7, 0.9, 50.0, 0xff808080 },
        { 0.7, 0.9, 80.0, 0xffffff00 },
        { 0.7, 0.9, 90.0, 0xffff0000 },
        { 0.7, 0.9, 150.0, 0xffff0000 },
        { 0.7, 0.0, 95.0, 0xffffff00 },
        { 0.0, 0.0, 95.0, 0xff808080 },
        { 0.9, 0.999, 99.95, 0xffff0000 },
    };

    XBasePercentageBar box;
    const auto& bar = *box.XgetComponent();
    EXPECT_EQ (bar.findColour (juce::ProgressBar::foregroundColourId), juce::Colour (0xff808080)) << "as made";

    for (const auto& c : cases)
    {
        box.XsetThresholds (c.warning, c.alarm);
        box.XsetValue (c.percentage);
        EXPECT_EQ (bar.findColour (juce::ProgressBar::foregroundColourId), juce::Colour (c.colour))
            << c.percentage << "% with " << c.warning << ", " << c.alarm;
    }

    box.XsetThresholds (0.7, 0.9);
    EXPECT_EQ (bar.findColour (juce::ProgressBar::foregroundColourId), juce::Colour (0xffff0000))
        << "new thresholds colour the next value only";
}
