#include "WidgetTestHelpers.h"
#include "gui/widgets/BusyNotice.h"

#include <gtest/gtest.h>

namespace
{
    class BusyNoticeTest : public ::testing::Test
    {
    protected:
        BusyNoticeTest()
        {
            content.setSize (400, 300);
            content.setVisible (true);
            content.addAndMakeVisible (button);
            button.setBounds (10, 10, 100, 30);
            button.onClick = [this] { ++clicks; };
        }

        /** The content's colour at a point, as the screen shows it. */
        juce::Colour pixelAt (int x, int y)
        {
            return content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
        }

        juce::ScopedJuceInitialiser_GUI gui;

        /** A plain white content with a button. */
        struct Content : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
        } content;

        juce::TextButton button { "Act" };
        int clicks = 0;
    };
}

TEST_F (BusyNoticeTest, CoversTheContentWithTheWaitCursorAndBlocksItUntilDismissed)
{
    BusyNotice notice ("Opening Project.\n\nPlease Wait... ");
    notice.showOver (content);

    EXPECT_EQ (notice.getParentComponent(), &content);
    EXPECT_EQ (notice.getBounds(), content.getLocalBounds());
    EXPECT_EQ (notice.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::WaitCursor));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &notice);
    EXPECT_TRUE (button.isCurrentlyBlockedByAnotherModalComponent());

    // The veil darkens the white content; the window follows a resize.
    EXPECT_LT (pixelAt (390, 290).getBrightness(), 0.5f);
    content.setSize (500, 360);
    EXPECT_EQ (notice.getBounds(), content.getLocalBounds());

    notice.dismiss();
    EXPECT_EQ (notice.getParentComponent(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_FALSE (button.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_EQ (pixelAt (390, 290), juce::Colours::white);
}

TEST_F (BusyNoticeTest, EveryClickAndKeyIsRefusedWhereTheUserSeesItAndChangesNothing)
{
    BusyNotice notice ("Busy");
    notice.showOver (content);
    const auto veiled = pixelAt (200, 20);

    // A click where the button lies reaches the notice above it.
    EXPECT_EQ (content.getComponentAt (juce::Point<int> (20, 20)), &notice);
    notice.mouseDown (mouseEventAt (notice, { 20.0f, 20.0f }));
    EXPECT_EQ (notice.getRefusedInputCount(), 1);
    EXPECT_TRUE (notice.isFlashing());
    EXPECT_GT (pixelAt (200, 20).getBrightness(), veiled.getBrightness()) << "the veil lightens";

    EXPECT_TRUE (notice.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    notice.inputAttemptWhenModal();   // what the framework calls for input anywhere else in the window
    EXPECT_EQ (notice.getRefusedInputCount(), 3);
    EXPECT_EQ (clicks, 0);

    ASSERT_TRUE (pumpUntil ([&] { return ! notice.isFlashing(); }));
    EXPECT_EQ (pixelAt (200, 20), veiled) << "the flash ends";

    // Shown again, it counts afresh.
    notice.dismiss();
    notice.showOver (content);
    EXPECT_EQ (notice.getRefusedInputCount(), 0);
}

TEST_F (BusyNoticeTest, TheProgressBarStandsUnderTheTextInTheMiddle)
{
    BusyNotice notice ("Busy");
    notice.setProgress (0.5);
    notice.showOver (content);

    ASSERT_EQ (notice.getNumChildComponents(), 1);
    const auto bar = notice.getChildComponent (0)->getBounds();
    EXPECT_EQ (bar, juce::Rectangle<int> (50, 170, 300, 20));
    EXPECT_EQ (notice.getProgress(), 0.5);

    // A content narrower than the bar keeps the bar 20 pixels from each side.
    content.setSize (200, 300);
    EXPECT_EQ (notice.getChildComponent (0)->getBounds(), juce::Rectangle<int> (20, 170, 160, 20));
}
