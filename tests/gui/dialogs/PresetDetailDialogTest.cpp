/*
 * Checks the preset detail dialog, which lists the values that a project's DSP devices hold for
 * one preset. The tests fill fake devices with values, hand project and preset number to
 * XsetPreset, and read the resulting table back through the screen's cell texts, header and
 * painting. Each XsetPreset call replaces the rows of the one before, so several tests call it
 * repeatedly on the same dialog. The last test covers the result sent by the OK button and the
 * layout at several dialog sizes.
 */
#include "ProjectDialogTestHelpers.h"
#include "../widgets/DialogTestHelpers.h"

#include "XLogCapture.h"

namespace
{
    using Screen = XConsolePresetDetailScreen;

    class PresetDetailDialog : public ::testing::Test
    {
    protected:
        /** Two devices; the first with two modules, preset 4 holding five values. */
        void fillProject()
        {
            auto* amp = fixture.addDSPDevice ("Amp");
            auto* desk = fixture.addDSPDevice ("Desk");
            ASSERT_NE (amp, nullptr);
            ASSERT_NE (desk, nullptr);

            // The arguments are preset, module, input, band, parameter and value. Input and band
            // count from zero and are shown one higher; band -1 and input 255 stand for none and
            // appear as N/A.
            amp->addValue (4, "EQ", 0, 3, "Gain", "-3 dB");
            amp->addValue (4, "EQ", 1, -1, "Freq", "1 kHz");
            amp->addValue (4, "Mixer", 255, 0, "Level", "0 dB");
            // Belongs to preset 5, so it must not turn up among the five rows of preset 4, and it
            // is the single row when preset 5 is shown.
            amp->addValue (5, "Other", 0, 0, "Hidden", "x");
            desk->addValue (4, "EQ", 7, -1, "", "on");
            desk->addValue (4, "EQ", 8, 200, "Mute", "off");
        }

        juce::StringArray rowTexts (int row)
        {
            juce::StringArray texts;

            // Relies on the column ids running without a gap from the device to the value column,
            // which gives six texts a row.
            for (int column = Screen::deviceColumn; column <= Screen::valueColumn; ++column)
                texts.add (screen().getCellText (row, column));

            return texts;
        }

        Screen& screen() { return dialog->getScreen(); }

        // Must stay declared before the dialog pointer: members are built in order, and the
        // fixture starts the JUCE GUI that the dialog needs. The fixture also deletes the dialog,
        // so the pointer owns nothing.
        ProjectDialogFixture fixture;
        XConsolePresetDetailDialog* dialog = XConsolePresetDetailDialog::XgetInstance();
    };
}

TEST_F (PresetDetailDialog, ShowsEachDeviceAndModuleNameOnItsFirstRowAndOneBasedIndicesOrNA)
{
    fillProject();
    dialog->XsetPreset (fixture.project.get(), 4);

    ASSERT_EQ (screen().getNumRows(), 5);

    // Repeated names are blanked only within their group: Desk's first row shows EQ again although
    // Amp has a module of that name. Band 200 comes out as 201, so large bands are still real
    // numbers.
    const juce::StringArray expected[] =
    {
        { "Amp", "EQ", "1", "4", "Gain", "-3 dB" },
        { "", "", "2", "N/A", "Freq", "1 kHz" },
        { "", "Mixer", "N/A", "1", "Level", "0 dB" },
        { "Desk", "EQ", "8", "N/A", "", "on" },
        { "", "", "9", "201", "Mute", "off" },
    };

    for (int row = 0; row < 5; ++row)
        EXPECT_EQ (rowTexts (row), expected[row]) << "row " << row;

    // Row 5 is one past the last row and column 7 one past the last id; both give an empty text.
    EXPECT_EQ (screen().getCellText (5, Screen::deviceColumn), "");
    EXPECT_EQ (screen().getCellText (0, 7), "");
}

TEST_F (PresetDetailDialog, APresetWithoutValuesAProjectWithoutDSPDevicesAndNoProjectShowEmptyTables)
{
    dialog->XsetPreset (fixture.project.get(), 4);
    EXPECT_EQ (screen().getNumRows(), 0) << "no DSP devices";

    fillProject();
    dialog->XsetPreset (fixture.project.get(), 4);
    ASSERT_EQ (screen().getNumRows(), 5);

    dialog->XsetPreset (fixture.project.get(), 9);
    EXPECT_EQ (screen().getNumRows(), 0) << "no values";

    // Fills the table again first, so that the zero rows afterwards come from the null project and
    // not from the empty preset 9.
    dialog->XsetPreset (fixture.project.get(), 4);
    dialog->XsetPreset (nullptr, 4);
    EXPECT_EQ (screen().getNumRows(), 0) << "no project";
}

TEST_F (PresetDetailDialog, HasSixUnsortableColumnsAndAHiddenColumnStaysHiddenForTheNextPreset)
{
    auto& header = screen().getTable().getHeader();
    const juce::StringArray names { "Device", "Module", "In Ch.", "Ch./Band", "Parameter", "Value" };
    const int widths[] = { 180, 180, 60, 60, 100, 120 };

    ASSERT_EQ (header.getNumColumns (true), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (header.getColumnName (i + 1), names[i]);
        EXPECT_EQ (header.getColumnWidth (i + 1), widths[i]) << names[i];
    }

    fillProject();
    dialog->XsetPreset (fixture.project.get(), 4);
    header.setColumnVisible (Screen::bandColumn, false);
    dialog->XsetPreset (fixture.project.get(), 5);

    EXPECT_FALSE (header.isColumnVisible (Screen::bandColumn));
    EXPECT_EQ (screen().getNumRows(), 1);
}

TEST_F (PresetDetailDialog, ColoursSelectedAndOddRowsAndLogsCellsOutsideTheTable)
{
    struct Case { int row; bool selected; juce::Colour colour; };
    // An even unselected row leaves the cleared image transparent. Row 2 is even as well, so its
    // colour can come only from the selection.
    const Case cases[] =
    {
        { 0, false, juce::Colour (0x00000000) },
        { 1, false, juce::Colour (0xffeeeeee) },
        { 2, true, juce::Colour (0xffadd8e6) },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        screen().paintRowBackground (g, c.row, 10, 10, c.selected);
        EXPECT_EQ (image.getPixelAt (5, 5), c.colour) << "row " << c.row;
    }

    // No preset was set, so row 3 does not exist. The cell is logged but still gets its grey lines
    // on the right edge (x 39) and the bottom edge (y 19).
    XLogCapture log;
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    screen().paintCell (g, 3, Screen::deviceColumn, 40, 20, false);

    EXPECT_TRUE (log.hasMessage ("XConsolePresetDetailScreen::paintCell: Invalid row number")) << log.getMessages().joinIntoString ("|");
    EXPECT_EQ (image.getPixelAt (39, 5), juce::Colour (0xff808080));
    EXPECT_EQ (image.getPixelAt (5, 19), juce::Colour (0xff808080));
}

TEST_F (PresetDetailDialog, OkEndsWithOneAndTheScreenFollowsTheDialogWidth)
{
    RecordingDialogResults results;
    dialog->XaddResultListener (&results);
    dialog->getOkButton().triggerClick();
    ProjectDialogFixture::pump();
    ASSERT_EQ (results.results.size(), 1u);
    EXPECT_EQ (results.results[0].second, 1);

    // The screen is 24 narrower than the dialog but never below 680: 760 gives 736, while 700
    // would give 676 and is held at 680. Its height stays 530 in all three cases.
    struct Case { int width, height, screenWidth; };
    const Case cases[] = { { 760, 580, 736 }, { 700, 400, 680 }, { 900, 600, 876 } };

    for (const auto& c : cases)
    {
        dialog->setSize (c.width, c.height);
        EXPECT_EQ (dialog->getScrollWindow().getWidth(), c.width - 4);
        EXPECT_EQ (dialog->getScrollWindow().getHeight(), c.height - 54);
        EXPECT_EQ (screen().getBounds(), juce::Rectangle<int> (0, 0, c.screenWidth, 530)) << c.width;
        EXPECT_EQ (screen().getTable().getBounds(), juce::Rectangle<int> (10, 10, c.screenWidth - 20, 510)) << c.width;
        EXPECT_EQ (dialog->getOkButton().getBounds(), juce::Rectangle<int> ((c.width - 74) / 2, c.height - 39, 70, 30));
    }
}
