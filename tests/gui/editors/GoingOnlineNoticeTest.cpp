/*
 * Shows the notice over a white panel and checks its state and bounds, then the pixels of a
 * snapshot, then a new layout after a resize and the removal. The white background makes dimming
 * measurable.
 */
#include "XScopedTextTables.h"
#include "gui/editors/XGoingOnlineNotice.h"

#include <gtest/gtest.h>

namespace
{
    class GoingOnlineNotice : public ::testing::Test
    {
    protected:
        GoingOnlineNotice()
        {
            panel.setOpaque (true);
            panel.setSize (400, 300);
        }

        struct WhitePanel final : juce::Component
        {
            void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::white); }
        };

        // Declared first, so JUCE's GUI exists before the components are built and outlasts them.
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        WhitePanel panel;
        XGoingOnlineNotice notice;
    };
}

TEST_F (GoingOnlineNotice, ItDimsThePanelBelowTheTitleAndShowsTheProgressAcrossItsTop)
{
    notice.XsetProgress (0.6);
    notice.XshowIn (panel);

    EXPECT_TRUE (notice.XisShown());
    EXPECT_DOUBLE_EQ (notice.XgetProgress(), 0.0) << "every showing starts at 0";
    EXPECT_EQ (notice.getNotice().getText(), "Preparing Device(s) for ONLINE control.\n\nPlease Wait!");
    EXPECT_EQ (notice.getNotice().getBounds(), juce::Rectangle<int> (0, 33, 400, 267));
    EXPECT_EQ (notice.getProgressBar().getBounds(), juce::Rectangle<int> (2, 30, 396, 15));

    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (200, 10), juce::Colours::white) << "the title area stays clear";
    const auto dimmed = image.getPixelAt (10, 280);
    // White at 60% is 255 * 0.6 = 153; equal red and blue rule out a tint.
    EXPECT_NEAR (dimmed.getRed(), 153, 3);
    EXPECT_EQ (dimmed.getRed(), dimmed.getBlue());

    bool green = false;

    // Starts below the progress bar, which ends at y 45; white and the dimmed grey both exceed the
    // red limit.
    for (int y = 60; y < 280 && ! green; ++y)
        for (int x = 0; x < 400 && ! green; ++x)
            green = image.getPixelAt (x, y).getGreen() > 200 && image.getPixelAt (x, y).getRed() < 120;

    EXPECT_TRUE (green) << "the notice's green text";

    panel.setSize (500, 200);
    // WhitePanel has no resized() that would pass on its new size; the height becomes 200 - 33 =
    // 167.
    notice.XlayOut (panel.getWidth(), panel.getHeight());
    EXPECT_EQ (notice.getNotice().getBounds(), juce::Rectangle<int> (0, 33, 500, 167));

    notice.XremoveFromPanel();
    EXPECT_FALSE (notice.XisShown());
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}
