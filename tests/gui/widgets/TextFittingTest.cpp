/*
 * Checks how a text is fitted into a box: the font shrinks to a floor height first, and only then
 * is the text cut with an ellipsis, while lines break between words. It also checks the tooltip
 * that gives back the whole text of a widget that had to cut it. Most tests inspect the returned
 * layout (lines, font, shortened flag, bounds), and one draws into an image and searches for stray
 * ink. Several box widths are derived from the measured text, so those cases do not depend on the
 * typeface the machine supplies.
 */
#include "gui/widgets/FittedTextTooltipWindow.h"
#include "gui/widgets/TextFitting.h"
#include "gui/widgets/XLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    class TextFittingTest : public ::testing::Test
    {
    protected:
        // Declared before the font, so JUCE is running when the font is made and still running
        // when it is destroyed.
        juce::ScopedJuceInitialiser_GUI gui;
        const juce::Font font { 15.0f };

        float widthOf (const juce::String& text) const { return font.getStringWidthFloat (text); }
    };

    // Counts a pixel of any opacity, faint antialiased edges included, so the image must start out
    // fully transparent.
    bool inkOutside (const juce::Image& image, juce::Rectangle<int> box)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! box.contains (x, y) && image.getPixelAt (x, y).getAlpha() > 0)
                    return true;

        return false;
    }
}

TEST_F (TextFittingTest, ShrinksTheFontBeforeItCutsAndCutsOnlyBelowTheFloor)
{
    const juce::String text ("Device Temperature");
    const auto fullWidth = widthOf (text);

    struct Case { const char* name; float boxWidth; bool shrunk; bool shortened; };
    // At 0.9 and 0.77 of the full width a smaller font alone is enough. At 0.5 even the floor
    // height is too wide, so the text is both shrunk and cut.
    const Case cases[] = {
        { "room to spare", fullWidth + 10.0f, false, false },
        { "a tenth too narrow", fullWidth * 0.9f, true, false },
        { "just above the floor", fullWidth * 0.77f, true, false },
        { "half the width", fullWidth * 0.5f, true, true },
    };

    for (const auto& c : cases)
    {
        const auto layout = TextFitting::layOut (text, font, { 0.0f, 0.0f, c.boxWidth, 20.0f },
                                                 juce::Justification::centredLeft, 1);

        ASSERT_EQ (layout.lines.size(), 1) << c.name;
        EXPECT_EQ (layout.shortened, c.shortened) << c.name;
        EXPECT_EQ (layout.font.getHeight() < font.getHeight(), c.shrunk) << c.name;
        EXPECT_GE (layout.font.getHeight(), TextFitting::getFloorHeight (font.getHeight())) << c.name;
        // The hundredth of a pixel allows for float rounding in the measured width.
        EXPECT_LE (layout.font.getStringWidthFloat (layout.lines[0]), c.boxWidth + 0.01f) << c.name;
        EXPECT_EQ (layout.lines[0].endsWith (TextFitting::ellipsis), c.shortened) << c.name;
        // The layout keeps the uncut text beside its lines, even when those end in an ellipsis.
        EXPECT_EQ (layout.text, text) << c.name;
    }
}

TEST_F (TextFittingTest, ACutThatKeepsTheEndLeadsWithTheEllipsisAndKeepsTheRowsNumber)
{
    // Row labels of a list at the largest font: only their numbers tell them apart.
    const auto huge = font.withHeight (19.5f);

    for (const juce::String text : { "Preset 10 :", "Preset 11 :", "Preset 200 :" })
    {
        const juce::Rectangle<float> box (0.0f, 0.0f, 60.0f, 20.0f);
        const auto kept = TextFitting::layOutKeepingEnd (text, huge, box, juce::Justification::centredRight);

        ASSERT_TRUE (kept.shortened) << text;
        ASSERT_EQ (kept.lines.size(), 1) << text;
        EXPECT_TRUE (kept.lines[0].startsWith (TextFitting::ellipsis)) << kept.lines[0];
        // For "Preset 10 :" the part after the first space is "10 :", so the number and the colon
        // must survive whole behind the ellipsis.
        EXPECT_TRUE (kept.lines[0].endsWith (text.fromFirstOccurrenceOf (" ", false, false))) << kept.lines[0];
        EXPECT_LE (kept.font.getStringWidthFloat (kept.lines[0]), box.getWidth() + 0.01f) << kept.lines[0];
        EXPECT_EQ (kept.font.getHeight(), TextFitting::getFloorHeight (huge.getHeight())) << "the font shrinks first";
    }

    // A text that fits is laid out as always.
    const auto whole = TextFitting::layOutKeepingEnd ("Preset 1 :", font, { 0.0f, 0.0f, 200.0f, 20.0f },
                                                      juce::Justification::centredRight);
    EXPECT_FALSE (whole.shortened);
    EXPECT_EQ (whole.lines, juce::StringArray ("Preset 1 :"));
}

TEST_F (TextFittingTest, BreaksLinesBetweenWordsAndNeverInsideOne)
{
    // Room for "Action" but not for "Action Trigger" on one line.
    const auto width = widthOf ("Trigger") + 4.0f;
    // Three lines are allowed and the box is 60 pixels high, so breaking at the space is enough
    // and nothing has to be cut.
    const auto layout = TextFitting::layOut ("Action Trigger", font, { 0.0f, 0.0f, width, 60.0f },
                                             juce::Justification::centred, 3);

    EXPECT_FALSE (layout.shortened);
    EXPECT_EQ (layout.lines, juce::StringArray ({ "Action", "Trigger" }));
}

TEST_F (TextFittingTest, KeepsToTheLinesTheBoxHasRoomFor)
{
    const auto width = widthOf ("one two") + 2.0f;
    // Ten lines are allowed here, so it is the height of the box that limits the result to one.
    const auto layout = TextFitting::layOut ("one two three four five six", font, { 0.0f, 0.0f, width, 15.0f },
                                             juce::Justification::centred, 10);

    ASSERT_EQ (layout.lines.size(), 1) << "a 15-pixel box holds one line, even of the smallest font";
    EXPECT_TRUE (layout.shortened);
    EXPECT_TRUE (layout.lines[0].endsWith (TextFitting::ellipsis));
}

TEST_F (TextFittingTest, KeepsLineFeedsAndPlacesTheLinesByTheJustification)
{
    const juce::Rectangle<float> box (10.0f, 10.0f, 200.0f, 100.0f);
    const auto top = TextFitting::layOut ("first\nsecond", font, box, juce::Justification::topRight, 5);
    const auto bottom = TextFitting::layOut ("first\nsecond", font, box, juce::Justification::bottomLeft, 5);

    EXPECT_EQ (top.lines, juce::StringArray ({ "first", "second" }));
    // topRight must touch the top and right edges of the box, bottomLeft the bottom and left ones,
    // so the two layouts cover all four edges.
    EXPECT_FLOAT_EQ (top.getTextBounds().getY(), box.getY());
    EXPECT_FLOAT_EQ (top.getTextBounds().getRight(), box.getRight());
    EXPECT_FLOAT_EQ (bottom.getTextBounds().getBottom(), box.getBottom());
    EXPECT_FLOAT_EQ (bottom.getTextBounds().getX(), box.getX());
}

TEST_F (TextFittingTest, DrawsNothingOutsideItsBox)
{
    // Cleared to transparent on creation, so that whatever has alpha afterwards was drawn by the
    // text.
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    const juce::Rectangle<int> box (20, 20, 60, 20);

    {
        // The inner scope ends the Graphics before the image is read, so its drawing is finished
        // by then.
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        EXPECT_TRUE (TextFitting::draw (g, "192.168.1.31 (FIXED IP)", box, juce::Justification::centredLeft));
    }

    EXPECT_FALSE (inkOutside (image, box));
}

TEST_F (TextFittingTest, TheTooltipShowsTheWholeTextOfACutLabelOrButtonOnly)
{
    // Declared before the widgets, so it outlives them while they point to it.
    XLookAndFeel look (juce::StringArray {});
    const juce::String longText ("Skip Dante Configuration");

    juce::Label label ({}, longText);
    juce::TextButton button (longText);
    juce::ToggleButton toggle (longText);
    juce::ComboBox options;
    options.addItem (longText, 1);
    // A combo box shows only its selected item, so the text has to be selected before it can be
    // cut.
    options.setSelectedId (1, juce::dontSendNotification);

    juce::Component* const widgets[] = { &label, &button, &toggle, &options };

    for (auto* widget : widgets)
    {
        widget->setLookAndFeel (&look);
        widget->setSize (400, 24);
        EXPECT_EQ (FittedTextTooltipWindow::getWholeTip (*widget), "") << longText << " fits 400 pixels";

        widget->setSize (60, 24);
        EXPECT_EQ (FittedTextTooltipWindow::getWholeTip (*widget), longText) << "cut in 60 pixels";

        // juce::Component has no setTooltip, so the tip is set on all four widgets through their
        // own types, though only the current one is asked.
        label.setTooltip ("own tip");
        button.setTooltip ("own tip");
        toggle.setTooltip ("own tip");
        options.setTooltip ("own tip");
        // The whole text comes first, then a blank line, then the widget's own tip.
        EXPECT_EQ (FittedTextTooltipWindow::getWholeTip (*widget), longText + "\n\nown tip") << "the widget's own tooltip follows";
        widget->setSize (400, 24);
        EXPECT_EQ (FittedTextTooltipWindow::getWholeTip (*widget), "own tip") << "uncut";
        widget->setSize (60, 24);
        // Cleared on all four again, because the next widget's first checks expect no tip of its
        // own.
        label.setTooltip ({});
        button.setTooltip ({});
        toggle.setTooltip ({});
        options.setTooltip ({});
    }

    for (auto* widget : widgets)
        widget->setLookAndFeel (nullptr);
}
