/*
 * Exercises a clickable label, a rotatable label and a list of such labels without a user. Clicks
 * are handed straight to the mouse methods and their order is read from a shared log. Rotation is
 * checked by sending a point through the label's transform, while fills, gaps and text are checked
 * by looking at pixels of a snapshot. White backgrounds with black ink let a dark pixel stand for
 * text.
 */
#include "WidgetTestHelpers.h"
#include "gui/widgets/XClickableLabel.h"
#include "gui/widgets/XRotatableLabel.h"

#include <gtest/gtest.h>

namespace
{
    class Labels : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };

    // Writes into a log owned by the test and shared by several listeners, so the order between
    // them can be seen. The log has to outlive the listener.
    class RecordingLabelListener final : public XClickableLabelListener
    {
    public:
        RecordingLabelListener (juce::String nameToUse, juce::StringArray& logToUse) : name (nameToUse), log (logToUse) {}

        void XclickableLabelClicked (const juce::MouseEvent&) override { log.add (name + " clicked"); }
        void XclickableLabelPressed (const juce::MouseEvent&) override { log.add (name + " pressed"); }

    private:
        juce::String name;
        juce::StringArray& log;
    };

    const juce::Colour background { 0xff204060 };
    const juce::Colour ink { 0xff000000 };

    juce::Image snapshotOf (juce::Component& component)
    {
        // A scale of 1 makes one image pixel one component pixel, so the coordinates in the tests
        // hold on any display.
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }
}

TEST_F (Labels, AClickTellsEveryListenerPressedThenClickedLastAddedFirstAndOpensNoEditor)
{
    XClickableLabel label;
    label.setText ("Header", juce::dontSendNotification);
    label.setEditable (true);   // a framework label would open its editor on this click
    label.setBounds (0, 0, 100, 20);

    juce::StringArray log;
    RecordingLabelListener first ("first", log), second ("second", log);
    label.XaddListener (&first);
    label.XaddListener (&second);
    // Adding a listener twice must not make it hear twice, and a null one is ignored: the log
    // below holds just four entries.
    label.XaddListener (&second);
    label.XaddListener (nullptr);

    const auto event = mouseEventAt (label, { 10.0f, 10.0f });
    label.mouseDown (event);
    label.mouseUp (event);

    EXPECT_EQ (log, (juce::StringArray { "second pressed", "first pressed", "second clicked", "first clicked" }));
    EXPECT_FALSE (label.isBeingEdited());
}

TEST_F (Labels, TheMultiLineLabelEditsWithWrappedLinesAndReturnAsANewLine)
{
    XClickableLabel singleLine;
    // The constructor that takes a number makes the label multi-line; the default one leaves it
    // single-line.
    XClickableLabel multiLine (0);

    // An editor takes the focus, which needs a window on the screen.
    juce::Component window;
    window.setSize (100, 80);
    window.addToDesktop (0);
    window.setVisible (true);

    for (auto* label : { &singleLine, &multiLine })
    {
        window.addAndMakeVisible (label);
        label->setBounds (0, label == &singleLine ? 0 : 40, 100, 40);
        label->showEditor();
        ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    }

    EXPECT_FALSE (singleLine.getCurrentTextEditor()->isMultiLine());
    EXPECT_TRUE (multiLine.getCurrentTextEditor()->isMultiLine());
    EXPECT_TRUE (multiLine.getCurrentTextEditor()->getReturnKeyStartsNewLine());
}

TEST_F (Labels, EachQuarterTurnSetsItsTransformWhenTheLabelIsSized)
{
    // For a label 60 wide and 20 high the point (5, 3) goes to (3, 55) at rotation 1 and to (55,
    // 17) at rotation 2.
    struct Case { int rotation; juce::Point<float> corner, expected; };
    const float w = 60, h = 20;

    const Case cases[] =
    {
        { 0, { 5, 3 }, { 5, 3 } },
        { 1, { 5, 3 }, { 3, w - 5 } },
        { 2, { 5, 3 }, { w - 5, h - 3 } },
        { 3, { 5, 3 }, { w - 3, 5 } },
    };

    for (const auto& c : cases)
    {
        XRotatableLabel label;
        // The rotation is set before the bounds because the transform is worked out when the label
        // is sized.
        label.XsetOrientation (c.rotation, 0);
        label.setBounds (0, 0, (int) w, (int) h);

        EXPECT_EQ (c.corner.transformedBy (label.getTransform()), c.expected) << "rotation " << c.rotation;
    }

    XRotatableLabel label;
    label.XsetOrientation (1, 0);
    label.setBounds (0, 0, (int) w, (int) h);
    label.XsetOrientation (7, 0);
    // The new width would show in a recomputed transform: rotation 1 at 80 wide would give 75, but
    // the 55 from the old width of 60 stays.
    label.setSize (80, 20);
    EXPECT_EQ (juce::Point<float> (5, 3).transformedBy (label.getTransform()), juce::Point<float> (3, w - 5))
        << "an unknown rotation leaves the transform as it was";
}

TEST_F (Labels, TheLabelFillsItsBackgroundAndAlignsItsText)
{
    struct Case { int alignment; bool left, middle, right; };
    // 1 is left, 0 is centred, and other values such as 2 and -3 fall to the right.
    const Case cases[] = { { 1, true, false, false }, { 0, false, true, false }, { 2, false, false, true }, { -3, false, false, true } };

    for (const auto& c : cases)
    {
        XRotatableLabel label (juce::Colours::white, ink);
        label.XsetText ("WW");
        label.XsetOrientation (0, c.alignment);
        label.setBounds (0, 0, 300, 30);

        const auto image = snapshotOf (label);
        // Near the lower edge, below the letters, so it reads the background alone.
        EXPECT_EQ (image.getPixelAt (150, 28).getARGB(), 0xffffffffu) << c.alignment;
        EXPECT_EQ (hasDarkPixel (image, { 0, 0, 100, 30 }), c.left) << "alignment " << c.alignment;
        EXPECT_EQ (hasDarkPixel (image, { 100, 0, 100, 30 }), c.middle) << "alignment " << c.alignment;
        EXPECT_EQ (hasDarkPixel (image, { 200, 0, 100, 30 }), c.right) << "alignment " << c.alignment;
    }
}

TEST_F (Labels, AListOfThreeRowsFillsNineteenPixelStripsWithGapsBelowAndBeside)
{
    XRotatableLabelList list (background, ink);
    const juce::String texts[] = { "a", "b", "c" };
    list.XsetTexts (texts, 3);
    list.XsetOrientation (0, 1);
    list.setBounds (0, 0, 120, 80);

    const auto image = snapshotOf (list);
    const auto filled = background.getARGB();

    for (int row = 0; row < 3; ++row)
    {
        // A row takes 20 pixels: row 1 fills 20 to 38 and leaves 39 open. Across, it fills 1 to
        // 118 of the 120. Column 110 lies well right of the left-aligned letter, so it reads the
        // fill and not the text.
        const int top = row * 20;
        EXPECT_EQ (image.getPixelAt (110, top).getARGB(), filled) << "row " << row;
        EXPECT_EQ (image.getPixelAt (110, top + 18).getARGB(), filled) << "row " << row;
        EXPECT_EQ (image.getPixelAt (1, top + 10).getARGB(), filled) << "row " << row;
        EXPECT_EQ (image.getPixelAt (118, top + 10).getARGB(), filled) << "row " << row;
        EXPECT_EQ (image.getPixelAt (110, top + 19).getAlpha(), 0) << "gap below row " << row;
        EXPECT_EQ (image.getPixelAt (0, top + 10).getAlpha(), 0) << "gap left of row " << row;
        EXPECT_EQ (image.getPixelAt (119, top + 10).getAlpha(), 0) << "gap right of row " << row;
    }

    // Three rows end at 60, so 65 is inside the list but below its rows.
    EXPECT_EQ (image.getPixelAt (60, 65).getAlpha(), 0) << "nothing below the last row";
}

TEST_F (Labels, AListShowsAlternateTextsOnlyOfItsOwnCountAndKeepsCopies)
{
    XRotatableLabelList list (juce::Colours::white, ink);
    list.XsetOrientation (0, 1);
    list.setBounds (0, 0, 120, 60);

    // Takes a new snapshot on each call, so it sees the latest texts, and looks only at the 19
    // filled pixels of the row.
    auto rowHasText = [&list] (int row) { return hasDarkPixel (snapshotOf (list), { 0, row * 20, 120, 19 }); };

    {
        std::vector<juce::String> texts { "", "WW", "" };
        list.XsetTexts (texts.data(), 3);
        texts[1] = "";   // the caller's array changes or goes; the list keeps what it was given
    }

    const juce::String twoAlternates[] = { "WW", "WW" };
    list.XsetAlternateTexts (twoAlternates, 2);
    EXPECT_FALSE (rowHasText (0)) << "alternates of another count are ignored";
    EXPECT_TRUE (rowHasText (1));

    const juce::String alternates[] = { "WW", "", "" };
    list.XsetAlternateTexts (alternates, 3);
    EXPECT_TRUE (rowHasText (0)) << "a set alternate replaces the text";
    EXPECT_TRUE (rowHasText (1)) << "an empty alternate shows the text";
    EXPECT_FALSE (rowHasText (2));

    // The text for row 0 is empty, so a dark pixel there could only come from the old alternate
    // "WW".
    const juce::String fewer[] = { "", "" };
    list.XsetTexts (fewer, 2);
    EXPECT_FALSE (rowHasText (0)) << "new texts of another count drop the alternates";

    list.XsetTexts (nullptr, 0);
    EXPECT_EQ (snapshotOf (list).getPixelAt (60, 10).getAlpha(), 0) << "an empty list draws nothing";
}
