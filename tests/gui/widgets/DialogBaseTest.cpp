/*
 * Checks the two ways in which a dialog's result travels. Outside a window, ending the dialog
 * calls the listeners added to it, with the dialog's own result ID. Inside a launched window the
 * result goes to the listeners of XModalDialogResultListener instead, with the ID given at launch,
 * and arrives through the message loop. The last test covers the button placement shared by
 * dialogs.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XBaseDialog.h"

#include <gtest/gtest.h>

namespace
{
    // The base is not a component itself, so the dialog passes itself as the component to end;
    // end() lets a test do this with a chosen result.
    class PlainDialog final : public XBaseDialog,
                              public juce::Component
    {
    public:
        PlainDialog() { setSize (300, 200); }

        void end (int result) { XendDialog (*this, result); }
    };

    /** Removes itself from the dialog's list when it hears a result. */
    class LeavingListener final : public RecordingDialogResults
    {
    public:
        explicit LeavingListener (XBaseDialog& dialogToLeave) : dialog (dialogToLeave)
        {
            // Leaves in the middle of the notification, which the loop over the listeners has to
            // survive.
            onResult = [this] { dialog.XremoveResultListener (this); };
        }

    private:
        XBaseDialog& dialog;
    };

    class DialogBase : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        PlainDialog dialog;
    };
}

TEST_F (DialogBase, ANewDialogHasResultIdMinusOneAndEndsWithoutListenersQuietly)
{
    EXPECT_EQ (dialog.XgetResultId(), -1);
    dialog.end (4);   // nobody to tell: nothing happens
    EXPECT_EQ (dialog.getDismissResult(), 0);
}

TEST_F (DialogBase, OutsideAWindowTheOwnListenersHearTheResultLastAddedFirstAndOneLeavingSparesTheOthers)
{
    RecordingDialogResults first, third;
    LeavingListener second (dialog);
    std::vector<const void*> order;
    first.onResult = [&] { order.push_back (&first); };
    third.onResult = [&] { order.push_back (&third); };

    dialog.XaddResultListener (&first);
    dialog.XaddResultListener (&second);
    dialog.XaddResultListener (&third);
    // A second add of the same listener must not make it hear a result twice.
    dialog.XaddResultListener (&third);
    dialog.XsetResultId (9);

    dialog.end (2);

    // The second listener notes no order, as its callback is used for leaving; it stands between
    // these two. That first is still called shows that the removal skipped nobody.
    EXPECT_EQ (order, (std::vector<const void*> { &third, &first }));
    // Each entry pairs the ID with the result: 9 was set above and 2 ended the dialog.
    EXPECT_EQ (second.results, (std::vector<std::pair<int, int>> { { 9, 2 } }));
    EXPECT_EQ (first.results, second.results);
    EXPECT_EQ (third.results, second.results);

    dialog.end (3);   // second is gone
    EXPECT_EQ (second.results.size(), 1u);
    EXPECT_EQ (first.results.size(), 2u);
}

TEST_F (DialogBase, InsideALaunchedWindowTheResultEndsTheWindowAndReachesTheRegistryUnderTheLaunchId)
{
    RecordingDialogResults own, registered;
    dialog.XaddResultListener (&own);
    XModalDialogResultListener::XaddListener (&registered);

    XlaunchAsyncModalDialog (&dialog, "Plain", false, true, 12);
    ASSERT_NE (dialog.findParentComponentOfClass<juce::DialogWindow>(), nullptr);
    dialog.end (5);

    EXPECT_TRUE (pumpUntil ([&] { return ! registered.results.empty(); }));
    // Taken out before it goes out of scope, since the registry is shared beyond this test.
    XModalDialogResultListener::XremoveListener (&registered);
    EXPECT_EQ (registered.results, (std::vector<std::pair<int, int>> { { 12, 5 } }));
    EXPECT_TRUE (own.results.empty());
    // The dialog belongs to the fixture, so the window has to release it, not delete it.
    EXPECT_TRUE (pumpUntil ([&] { return dialog.getParentComponent() == nullptr; }));
}

TEST (DialogBaseLayout, TwoButtonsSitAroundTheMiddleAndOneIsCentred)
{
    juce::Component ok, cancel, single;
    // The middle is 401 / 2 = 200 in whole numbers. Ok starts at 200 - 110 = 90 and ends at 160,
    // Cancel starts at 200 + 40 = 240, and a single button starts at 200 - 35 = 165. The top is
    // 200 - 40 = 160.
    XBaseDialog::XplaceTwoButtons (ok, cancel, 401, 200);
    XBaseDialog::XplaceOneButton (single, 401, 200);

    EXPECT_EQ (ok.getBounds(), juce::Rectangle<int> (90, 160, 70, 30));
    EXPECT_EQ (cancel.getBounds(), juce::Rectangle<int> (240, 160, 70, 30));
    EXPECT_EQ (single.getBounds(), juce::Rectangle<int> (165, 160, 70, 30));
}
