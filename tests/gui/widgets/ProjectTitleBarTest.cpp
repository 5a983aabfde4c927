/*
 * Exercises the project title bar from outside: which controls are its children, where they lie at
 * wide and narrow widths, what they report to a listener and what is drawn. Helpers find controls
 * by type, and image buttons by tooltip, so the tests need no access to the bar's members. Clicks
 * and some preset reports arrive through the message loop, so tests pump it both to receive a
 * report and to show that none follows. Most checks read component state, some read a snapshot,
 * and the last reads pixels from a window on a test display.
 */
#include "RecordingTitleBarListener.h"
#include "XTestDisplay.h"
#include "WidgetTestHelpers.h"
#include "foundation/XSystemSettings.h"
#include "gui/widgets/TextFitting.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XProjectTitleBar.h"
#include "text/XTextTables.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    class ProjectTitleBar : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };

    // Collects direct children in child order, without descending into them. A control that exists
    // but has been taken off the bar is therefore not found, which is how the tests tell a hidden
    // image button from a shown one.
    template <typename Type>
    juce::Array<Type*> childrenOf (juce::Component& parent)
    {
        juce::Array<Type*> found;

        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.add (typed);

        return found;
    }

    /** The image buttons that are children of the bar, by their tooltips' hint rows. */
    juce::ImageButton* childButton (juce::Component& bar, int hintRow)
    {
        // The tooltip is the only key, so a button is found only while it carries the text of that
        // hint row. The null result is used by tests as proof that a button is absent.
        for (auto* button : childrenOf<juce::ImageButton> (bar))
            if (button->getTooltip() == XUtility::XgetHintText (hintRow))
                return button;

        return nullptr;
    }

    // The array's getFirst gives null when it is empty, so this and the label helper need a bar
    // that has such a child. The mode button may be left out, so its helper returns a pointer
    // instead.
    juce::ComboBox& presetListOf (juce::Component& bar)   { return *childrenOf<juce::ComboBox> (bar).getFirst(); }
    juce::Label& modeLabelOf (juce::Component& bar)       { return *childrenOf<juce::Label> (bar).getFirst(); }

    juce::TextButton* modeButtonOf (juce::Component& bar)
    {
        auto buttons = childrenOf<juce::TextButton> (bar);
        return buttons.isEmpty() ? nullptr : buttons.getFirst();
    }

    // Joins id and text, as in "5 (5) - Evening", so one comparison covers ids, captions and
    // order.
    juce::StringArray itemsOf (juce::ComboBox& combo)
    {
        juce::StringArray items;

        for (int i = 0; i < combo.getNumItems(); ++i)
            items.add (juce::String (combo.getItemId (i)) + " " + combo.getItemText (i));

        return items;
    }

    /** Sets the settings' offline flag while it lives. */
    class ScopedOffline
    {
    public:
        // The initialiser saves the old flag before the body overwrites it; the destructor can
        // then restore it even when a test leaves its scope early.
        explicit ScopedOffline (bool offline) : previous (XSystemSettings::XgetSystemSettings().offline)
        {
            XSystemSettings::XgetSystemSettings().offline = offline;
        }

        ~ScopedOffline() { XSystemSettings::XgetSystemSettings().offline = previous; }

    private:
        const bool previous;
    };

    // Row numbers for the hint text lookup, not button indices: the save button has hint row 17
    // but reports index 1.
    constexpr int closeHint = 20, saveHint = 17, tileHint = 21, tileResumeHint = 22, muteHint = 18, unmuteHint = 19;

    /** A table of 200 preset names with names at the given entries. */
    struct PresetNames
    {
        // Entries are zero-based and must lie below numPresets, as the array access does not check
        // them. The table points into this object's own names, so the object has to outlive any
        // use of the table, and a copy's table would still point at the original's strings.
        PresetNames (std::initializer_list<std::pair<int, const char*>> named)
        {
            for (const auto& [entry, name] : named)
            {
                names[(size_t) entry] = name;
                table[(size_t) entry] = &names[(size_t) entry];
            }
        }

        std::array<juce::String, XProjectTitleBar::numPresets> names;
        // The empty braces make every entry null until the constructor fills it, so an unnamed
        // preset is a null pointer and differs from a preset whose name is an empty string.
        std::array<const juce::String*, XProjectTitleBar::numPresets> table {};
    };
}

TEST_F (ProjectTitleBar, OnlyTheCloseButtonShowsAtFirstAndShownButtonsLineUpLeftOfIt)
{
    XProjectTitleBar bar;
    bar.setBounds (0, 0, 1000, 30);

    EXPECT_EQ (childrenOf<juce::ImageButton> (bar).size(), 1);
    ASSERT_NE (childButton (bar, closeHint), nullptr);

    bar.XshowButton (XTitleBar::saveButton);
    bar.XshowButton (XTitleBar::tileButton);

    EXPECT_EQ (childButton (bar, closeHint)->getBounds(), juce::Rectangle<int> (983, 2, 15, 15));
    ASSERT_NE (childButton (bar, saveHint), nullptr);
    // Shown buttons are 25 wide and stack leftwards from x = 981, just left of the close button at
    // 983: save takes 956 to 981, tile 931 to 956. Hiding save below lets tile move up into its
    // place.
    EXPECT_EQ (childButton (bar, saveHint)->getBounds(), juce::Rectangle<int> (956, 2, 25, 25));
    ASSERT_NE (childButton (bar, tileHint), nullptr);
    EXPECT_EQ (childButton (bar, tileHint)->getBounds(), juce::Rectangle<int> (931, 2, 25, 25));

    bar.XhideButton (XTitleBar::saveButton);
    EXPECT_EQ (childButton (bar, saveHint), nullptr) << "a hidden button leaves the bar";
    EXPECT_EQ (childButton (bar, tileHint)->getBounds(), juce::Rectangle<int> (956, 2, 25, 25));
}

TEST_F (ProjectTitleBar, ANarrowBarLinesItsControlsUpFromTheLeftWithoutOverlapAndTellsTheTitleAsTooltip)
{
    // Between two 250-wide side columns of an 800-wide window.
    XProjectTitleBar bar;
    bar.XsetTitle ("Harbour Hall");
    bar.XshowButton (XTitleBar::saveButton);
    bar.XshowButton (XTitleBar::muteButton);
    bar.setBounds (0, 0, 296, 30);
    ASSERT_TRUE (bar.isNarrow());

    auto* mode = modeButtonOf (bar);
    ASSERT_NE (mode, nullptr);
    auto& presets = presetListOf (bar);
    auto* mute = childButton (bar, muteHint);
    auto* save = childButton (bar, saveHint);
    ASSERT_NE (mute, nullptr);
    ASSERT_NE (save, nullptr);

    // Listed in the expected order from left to right, so comparing each control with its
    // predecessor is enough to rule out any overlap in the row.
    const juce::Component* row[] = { mute, mode, &presets, save, childButton (bar, closeHint) };

    for (size_t i = 0; i < std::size (row); ++i)
    {
        ASSERT_NE (row[i], nullptr) << i;
        EXPECT_FALSE (row[i]->getBounds().isEmpty()) << i;
        EXPECT_TRUE (bar.getLocalBounds().contains (row[i]->getBounds())) << i;

        if (i > 0)
        {
            EXPECT_LE (row[i - 1]->getRight(), row[i]->getX()) << "control " << i - 1 << " reaches into " << i;
        }
    }

    EXPECT_FALSE (modeLabelOf (bar).isVisible()) << "the mode button's colour and words tell the mode";
    EXPECT_EQ (bar.getTooltip(), XUtility::XgetGUIText (298) + "Harbour Hall");

    // Widening the same bar shows that the narrow layout leaves nothing behind: the mode label
    // returns and the list regains its usual size.
    bar.setBounds (0, 0, 1000, 30);
    EXPECT_FALSE (bar.isNarrow());
    EXPECT_TRUE (modeLabelOf (bar).isVisible());
    EXPECT_EQ (presets.getBounds(), juce::Rectangle<int> (1000 - 180 - 160, 5, 150, 20)) << "the full layout again";
}

TEST_F (ProjectTitleBar, BesideTwoSideColumnsOfAnEightHundredWideWindowTheTitleIsWrittenWholeBetweenTheControls)
{
    // The project panel between two 250-wide columns; a new project shows Save, and a
    // panel opened inside it Tile.
    struct Case { const char* name; bool tile; };

    for (const auto& c : { Case { "save", false }, Case { "save and tile", true } })
    {
        XProjectTitleBar bar;
        bar.XsetTitle ("Harbour Hall");
        bar.XshowButton (XTitleBar::saveButton);

        if (c.tile)
            bar.XshowButton (XTitleBar::tileButton);

        bar.setBounds (0, 0, 296, 30);
        ASSERT_TRUE (bar.isNarrow());

        auto* mode = modeButtonOf (bar);
        ASSERT_NE (mode, nullptr);
        ASSERT_TRUE (mode->isVisible());
        const auto& presets = presetListOf (bar);
        const auto title = bar.getTitleTextArea();

        ASSERT_FALSE (title.isEmpty()) << c.name << ": no room for the title";
        EXPECT_LE (mode->getRight(), title.getX()) << c.name;
        EXPECT_LE (title.getRight(), presets.getX()) << c.name;
        EXPECT_GE (presets.getWidth(), 80) << c.name << ": the preset list keeps room for a short name";
        // The layout is asked for a single line at the bar's normal font height; shortened would
        // be true if the title had to be cut to fit between the mode button and the list.
        EXPECT_FALSE (TextFitting::layOut ("Harbour Hall", juce::Font (XLookAndFeel::fontHeightNormal), title.toFloat(),
                                           juce::Justification::centredLeft, 1).shortened) << c.name;
    }
}

TEST_F (ProjectTitleBar, ANarrowBarWithRoomToSpareShowsTheTitleLeftOfAPresetListOfItsUsualWidth)
{
    // Offline there is no mode button: the title takes the room it leaves.
    XProjectTitleBar bar;
    bar.XsetTitle ("Harbour Hall");
    bar.XshowButton (XTitleBar::saveButton);
    bar.setBounds (0, 0, 296, 30);
    auto* mode = modeButtonOf (bar);
    ASSERT_NE (mode, nullptr);
    mode->setVisible (false);
    // Hiding a child does not make its parent lay itself out again, so the layout is run by hand
    // to let the title take the freed room.
    bar.resized();
    ASSERT_TRUE (bar.isNarrow());

    const auto presets = presetListOf (bar).getBounds();
    auto* save = childButton (bar, saveHint);
    ASSERT_NE (save, nullptr);
    EXPECT_EQ (presets.getWidth(), 150);
    EXPECT_LE (presets.getRight(), save->getX());

    const auto picture = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // Row 6 lies above the rows searched for text below, so this pixel shows the field's
    // background and not a letter.
    EXPECT_EQ (picture.getPixelAt (10, 6).getARGB(), juce::Colours::white.getARGB()) << "the title's field";

    bool dark = false;

    // Stops 5 pixels short of the preset list, so that the list's own outline or text cannot be
    // mistaken for the title.
    for (int x = 10; x < presets.getX() - 5 && ! dark; ++x)
        for (int y = 8; y < 22 && ! dark; ++y)
            dark = picture.getPixelAt (x, y).getBrightness() < 0.5f;

    EXPECT_TRUE (dark) << "the title is written in its field";

    bar.setBounds (0, 0, 150, 30);
    EXPECT_EQ (presetListOf (bar).getX(), 5) << "too narrow for a title: the list takes the bar";
}

TEST_F (ProjectTitleBar, TileAndTileResumeAndMuteAndUnmuteEachReplaceTheOther)
{
    XProjectTitleBar bar;
    bar.setBounds (0, 0, 1000, 30);

    bar.XshowButton (XTitleBar::tileResumeButton);
    EXPECT_EQ (childButton (bar, tileResumeHint)->getBounds(), juce::Rectangle<int> (956, 2, 25, 25));

    bar.XshowButton (XTitleBar::tileButton);
    EXPECT_NE (childButton (bar, tileHint), nullptr);
    EXPECT_EQ (childButton (bar, tileResumeHint), nullptr);

    bar.XshowButton (XTitleBar::muteButton);
    bar.XshowButton (XTitleBar::unmuteButton);
    EXPECT_EQ (childButton (bar, muteHint), nullptr);
    ASSERT_NE (childButton (bar, unmuteHint), nullptr);
    // The mode button ends at 440 + 120 = 560 in a bar of this width, and the mute or unmute
    // button follows after a gap of 5.
    EXPECT_EQ (childButton (bar, unmuteHint)->getBounds(), juce::Rectangle<int> (565, 5, 20, 20));

    // Neither call may add an image button. The count would rise above three if either index were
    // drawn as one.
    bar.XshowButton (XTitleBar::maximiseButton);
    bar.XshowButton (12);
    EXPECT_EQ (childrenOf<juce::ImageButton> (bar).size(), 3) << "close, tile and unmute";
}

TEST_F (ProjectTitleBar, ItsButtonsReportTheirIndicesAndTheModeButtonTwelve)
{
    XProjectTitleBar bar;
    bar.setBounds (0, 0, 1000, 30);
    bar.XsetOnlineMode (false);
    bar.XshowButton (XTitleBar::saveButton);
    bar.XshowButton (XTitleBar::muteButton);

    juce::StringArray log;
    RecordingTitleBarListener listener ("bar", log);
    bar.XaddListener (&listener);

    // The casts give the list one element type, since image and text buttons differ. A null
    // pointer stays null through the cast and is caught by the assertion.
    for (auto* button : { static_cast<juce::Button*> (childButton (bar, closeHint)),
                          static_cast<juce::Button*> (childButton (bar, saveHint)),
                          static_cast<juce::Button*> (childButton (bar, muteHint)),
                          static_cast<juce::Button*> (modeButtonOf (bar)) })
    {
        ASSERT_NE (button, nullptr);
        button->triggerClick();
    }

    // All four clicks are posted before the loop runs and are handled in posting order, so the log
    // can be compared as a sequence.
    ASSERT_TRUE (pumpUntil ([&log] { return log.size() == 4; }));
    EXPECT_EQ (log, (juce::StringArray { "bar button 0", "bar button 1", "bar button 6", "bar button 12" }));
}

TEST_F (ProjectTitleBar, TheModeButtonIsLeftOutWhenTheSystemRunsOffline)
{
    // The bars are declared outside the blocks so that they outlive the flag settings they were
    // built under. What is checked afterwards then depends on the flag at construction, not on its
    // current value.
    std::unique_ptr<XProjectTitleBar> offlineBar, onlineBar;

    {
        const ScopedOffline offline (true);
        offlineBar = std::make_unique<XProjectTitleBar>();
    }
    {
        const ScopedOffline offline (false);
        onlineBar = std::make_unique<XProjectTitleBar>();
    }

    EXPECT_EQ (modeButtonOf (*offlineBar), nullptr);
    EXPECT_NE (modeButtonOf (*onlineBar), nullptr);

    offlineBar->XsetOnlineMode (true);
    EXPECT_EQ (modeButtonOf (*offlineBar), nullptr) << "the flag is read once, when the bar is made";
}

TEST_F (ProjectTitleBar, OnlineControlColoursTheFieldPinkTheLabelRedAndTheButtonLightBlue)
{
    XProjectTitleBar bar;
    bar.setBounds (0, 0, 1000, 30);
    auto& label = modeLabelOf (bar);
    auto* button = modeButtonOf (bar);
    ASSERT_NE (button, nullptr);

    EXPECT_EQ (label.getText(), "Design Mode");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff555555)) << "unreadable until a mode is set";

    auto fieldPixel = [&bar]
    {
        // Inside the rounded field (x 180 to 820), right of the preset list.
        return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f).getPixelAt (815, 15).getARGB();
    };

    struct Case { bool online; juce::uint32 field; juce::uint32 labelBackground; const char* labelText;
                  juce::uint32 buttonColour; const char* buttonText; int tooltipHint; };

    const Case cases[] =
    {
        { true, 0xffffc0cb, 0xffff0000, "Online Control", 0xffadd8e6, "Go Back to Design Mode", 12 },
        { false, 0xffffffff, 0xff555555, "Design Mode", 0xffff0000, "Load Design to Device(s)", 11 },
    };

    // Online comes first, so the second pass also proves that each colour and text changes back
    // and is not just left at its starting value.
    for (const auto& c : cases)
    {
        bar.XsetOnlineMode (c.online);
        EXPECT_EQ (fieldPixel(), c.field) << c.online;
        EXPECT_EQ (label.getText(), c.labelText);
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), c.labelBackground) << c.online;
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white) << c.online;
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getARGB(), c.buttonColour) << c.online;
        EXPECT_EQ (button->getButtonText(), c.buttonText);
        EXPECT_EQ (button->getTooltip(), XUtility::XgetHintText (c.tooltipHint));
    }
}

TEST_F (ProjectTitleBar, NamedPresetsAreListedByNumberAndTheActiveOneIsSelectedWithoutAReport)
{
    XProjectTitleBar bar;
    bar.setBounds (0, 0, 1000, 30);
    juce::StringArray log;
    RecordingTitleBarListener listener ("bar", log);
    bar.XaddListener (&listener);

    const PresetNames presets { { 0, "Day" }, { 4, "Evening" } };
    // The active preset is passed as a zero-based entry while item ids start at 1: entry 4 becomes
    // id 5. Entries without a name get no item, and id 201 lies just past the 200 possible
    // presets, so the heading item cannot clash with one.
    bar.XsetPresetList (presets.table.data(), 4);

    auto& list = presetListOf (bar);
    EXPECT_EQ (itemsOf (list), (juce::StringArray { "201 Select Preset", "1 (1) - Day", "5 (5) - Evening" }));
    EXPECT_EQ (list.getSelectedId(), 5);

    // A report may be sent later through the message loop, so an empty log proves something only
    // after the loop has run.
    pumpFor (50);
    EXPECT_TRUE (log.isEmpty()) << "the bar's own selection of the active preset is no pick: " << log.joinIntoString (", ");
    EXPECT_EQ (bar.getActivePresetCaption(), "Active Preset :");

    list.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (log, (juce::StringArray { "bar preset 1" }));

    log.clear();
    bar.XsetPresetList (presets.table.data(), 0);
    pumpFor (50);
    EXPECT_TRUE (log.isEmpty()) << "refilled with preset 1 active, its selection matches: " << log.joinIntoString (", ");

    // The second call selects what is already selected. The combo box sends no change for that, so
    // one report is expected from two picks.
    list.setSelectedId (5, juce::sendNotificationSync);
    list.setSelectedId (5, juce::sendNotificationSync);
    pumpFor (20);
    EXPECT_EQ (log, (juce::StringArray { "bar preset 5" })) << "picking preset 5 again reports nothing";

    log.clear();
    bar.XclearPresetSelection();
    // Clearing reports later, not inside the call: the log is still empty here, and "bar preset
    // 201" appears once the loop runs.
    EXPECT_TRUE (log.isEmpty());
    ASSERT_TRUE (pumpUntil ([&log] { return ! log.isEmpty(); }));
    EXPECT_EQ (log, (juce::StringArray { "bar preset 201" }));
    EXPECT_EQ (bar.getActivePresetCaption(), "No Active Preset :");
}

TEST_F (ProjectTitleBar, AListWithoutNamesOffersNoPresetAndReportsTheFirstItemOnceItArrives)
{
    // Entry 3 has a string, but an empty one. It must count as unnamed, with the same outcome as
    // passing no table at all.
    const PresetNames emptyNames { { 3, "" } };
    const juce::String* const* tables[] = { nullptr, emptyNames.table.data() };

    for (const auto* table : tables)
    {
        XProjectTitleBar bar;
        bar.setBounds (0, 0, 1000, 30);
        juce::StringArray log;
        RecordingTitleBarListener listener ("bar", log);
        bar.XaddListener (&listener);

        bar.XsetPresetList (table, 7);
        EXPECT_EQ (itemsOf (presetListOf (bar)), (juce::StringArray { "201 No Preset Defined" }));
        EXPECT_TRUE (log.isEmpty());

        ASSERT_TRUE (pumpUntil ([&log] { return ! log.isEmpty(); }));
        // Keeps the loop going after the first report so that a second one would show up in the
        // log.
        pumpFor (30);
        EXPECT_EQ (log, (juce::StringArray { "bar preset 201" })) << (table == nullptr ? "no table" : "empty names");
        EXPECT_EQ (bar.getActivePresetCaption(), "No Active Preset :");
    }
}

TEST_F (ProjectTitleBar, TheLayoutFollowsTheBarsWidth)
{
    XProjectTitleBar bar;
    bar.setBounds (0, 0, 1000, 30);
    bar.XshowZoomSlider();
    bar.XupdateLayout();

    // The mode button is centred: (1000 - 120) / 2 = 440. The side area is 18 percent of the
    // width, so the list starts at 1000 - 180 - 160 = 660.
    EXPECT_EQ (modeButtonOf (bar)->getBounds(), juce::Rectangle<int> (440, 5, 120, 20));
    EXPECT_EQ (presetListOf (bar).getBounds(), juce::Rectangle<int> (660, 5, 150, 20));
    EXPECT_EQ (modeLabelOf (bar).getBounds(), juce::Rectangle<int> (10, 5, 160, 20));
    EXPECT_EQ (childrenOf<juce::Slider> (bar).getFirst()->getBounds(), juce::Rectangle<int> (825, 5, 100, 10));

    bar.setSize (800, 30);   // the side area is 144 wide, too narrow for the full slider
    // The side area starts at 800 - 144 = 656, and the slider's right end stays 75 from the bar's
    // edge, as at full width. That leaves 725 - 656 = 69 of the usual 100.
    EXPECT_EQ (childrenOf<juce::Slider> (bar).getFirst()->getBounds(), juce::Rectangle<int> (656, 5, 69, 10));
}

TEST_F (ProjectTitleBar, ChoosingAPresetRedrawsTheCaptionOnTheScreen)
{
    XTestDisplay display;
    ASSERT_TRUE (display.isOpen());

    // Wide enough for either caption, right-justified in the columns beside the mode button;
    // only "No Active Preset :" reaches left of where "Active Preset :" starts.
    constexpr int width = 1400, sideWidth = (int) (width * 0.18), captionRight = (width + 120) / 2 + (width - 120) / 2 - sideWidth - 170;
    const juce::Font font (XLookAndFeel::fontHeightNormal);
    // For a width of 1400 the side area is 252, so captions end at 1400 - 252 - 170 = 978. Both
    // are right-justified there, so the longer one starts further left, and the strip between the
    // two starts holds ink only while it is shown.
    const int longStart = captionRight - (int) font.getStringWidthFloat ("No Active Preset :");
    const int shortStart = captionRight - (int) font.getStringWidthFloat ("Active Preset :");

    XProjectTitleBar bar;
    bar.setName ("ProjectTitleBarCaption");
    bar.setBounds (0, 0, width, 30);
    const PresetNames presets { { 0, "Day" } };
    // Entries run from 0 to 199, so 200 names no preset and the longer caption is drawn first.
    bar.XsetPresetList (presets.table.data(), 200);
    ASSERT_EQ (bar.getActivePresetCaption(), "No Active Preset :");

    bar.addToDesktop (0);
    bar.setVisible (true);
    const auto window = display.waitForViewableWindow ("ProjectTitleBarCaption", 5000);
    ASSERT_NE (window, 0u);

    // The window shows what was drawn last: first the white field, then text on it.
    const auto isWhite = [&] (int x, int y) { return display.getPixel (window, x, y) == 0xFFFFFF; };
    // Searches only the strip that the shorter caption leaves blank. Masking with 0xFF keeps the
    // lowest colour byte, and a value under 0x90 counts as dark text against the white field.
    const auto showsLongCaption = [&]
    {
        for (int x = longStart; x < shortStart - 2; ++x)
            for (int y = 8; y < 22; ++y)
                if ((display.getPixel (window, x, y) & 0xFF) < 0x90)
                    return true;

        return false;
    };

    // The white pixel left of the caption is required too, because a window not yet painted could
    // be dark and pass for text.
    ASSERT_TRUE (pumpUntil ([&] { return isWhite (longStart - 10, 15) && showsLongCaption(); }, 5000));
    // Gives repaints still under way time to finish, so that the change seen next comes from the
    // selection.
    pumpFor (300);

    presetListOf (bar).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (bar.getActivePresetCaption(), "Active Preset :");
    // The caption string has already changed at this point. Waiting on the window's pixels checks
    // that the bar also asked for a repaint of that area.
    EXPECT_TRUE (pumpUntil ([&] { return ! showsLongCaption(); }, 3000)) << "the screen still says \"No Active Preset :\"";

    bar.removeFromDesktop();
}
