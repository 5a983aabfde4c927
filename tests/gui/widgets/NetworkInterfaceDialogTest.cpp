/*
 * Checks the network interface dialog by filling its list, pressing its real Ok button and reading
 * the result that reaches a recording listener. The fixture finds the combo box inside the
 * scrolled content and the button on the dialog itself, so the checks go through the component
 * tree. Results arrive by way of the message loop, which has to be pumped after a click.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "gui/widgets/XNetworkInterfaceSelectionDialog.h"

#include <gtest/gtest.h>

namespace
{
    class NetworkInterfaceDialog : public ::testing::Test
    {
    protected:
        NetworkInterfaceDialog() { dialog.XaddResultListener (&results); }

        juce::ComboBox& box()
        {
            auto* screen = findChild<XScrollWindow> (dialog)->getViewedComponent();
            return *findChild<juce::ComboBox> (*screen);
        }

        // triggerClick only posts the click, so the loop runs until a result is recorded. -99
        // marks a wait that ended without one. An earlier result would end the wait at once, so
        // press once per test.
        int pressOk()
        {
            findChild<juce::TextButton> (dialog, "Ok")->triggerClick();
            pumpUntil ([this] { return ! results.results.empty(); });
            return results.results.empty() ? -99 : results.results.back().second;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        RecordingDialogResults results;
        XNetworkInterfaceSelectionDialog dialog;
    };
}

TEST_F (NetworkInterfaceDialog, EndsWithThePositionInTheGivenListOfTheChosenInterface)
{
    dialog.XsetInterfaceList ("Choose", { "10.0.0.1", "", "192.168.1.5" });
    EXPECT_EQ (box().getNumItems(), 2);
    EXPECT_EQ (box().getItemId (1), 3);
    EXPECT_EQ (box().getSelectedId(), 1);

    box().setSelectedId (3, juce::dontSendNotification);
    EXPECT_EQ (pressOk(), 3);
}

TEST_F (NetworkInterfaceDialog, AnEmptyListEndsWithZeroAndTheOldEntriesAreGone)
{
    dialog.XsetInterfaceList ("Choose", { "10.0.0.1" });
    dialog.XsetInterfaceList ("Choose", {});
    EXPECT_EQ (box().getNumItems(), 0);
    EXPECT_EQ (pressOk(), 0);
    EXPECT_EQ (dialog.getDismissResult(), 0);
}

TEST_F (NetworkInterfaceDialog, TheContentIsAtMost450WideAndCentredInTheVisibleHeight)
{
    dialog.setSize (900, 400);
    auto& screen = *findChild<XScrollWindow> (dialog)->getViewedComponent();
    auto& prompt = *findChild<juce::Label> (screen);

    EXPECT_EQ (findChild<XScrollWindow> (dialog)->getBounds(), juce::Rectangle<int> (0, 0, 900, 350));
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 900, 350));
    // The content is 175 high in a 350 high view, so it starts at (350 - 175) / 2 = 87; its left
    // edge is (900 - 450) / 2 = 225.
    EXPECT_EQ (prompt.getBounds(), juce::Rectangle<int> (225, 87 + 20, 450, 90));
    EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (275, 87 + 130, 350, 25));
    EXPECT_EQ (findChild<juce::TextButton> (dialog, "Ok")->getBounds(), juce::Rectangle<int> (415, 360, 70, 30));

    dialog.setSize (300, 150);   // too low: the content keeps its height and scrolls
    EXPECT_EQ (screen.getHeight(), 175);
    EXPECT_EQ (prompt.getBounds(), juce::Rectangle<int> (0, 20, 300, 90));
}
