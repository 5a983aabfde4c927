/*
 * Checks the registry that deletes the shared dialogs at shutdown. An accessor makes its dialog on
 * first use and enrols it with a rank and a deleter; XdestroyAllDialogs then runs the deleters by
 * ascending rank, whatever the order of enrolment, and forgets them. Trace entries and
 * SafePointers show when each dialog goes. The fixture empties the registry after each test, so no
 * dialog carries over into the next one.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "gui/widgets/XAsyncCANPanelConfigDialog.h"
#include "gui/widgets/XAsyncControlPageSizeDialog.h"
#include "gui/widgets/XAsyncUserInputDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "gui/widgets/XDialogRegistry.h"
#include "gui/widgets/XNetworkInterfaceSelectionDialog.h"

#include <gtest/gtest.h>

namespace
{
    using Trace = std::vector<juce::String>;

    /** Notes in the trace when the component it watches is deleted. */
    class DeletionTracer final : private juce::ComponentListener
    {
    public:
        // The component calls its listeners from its destructor, so the tracer has to stay alive
        // until the watched dialog has been deleted.
        DeletionTracer (juce::Component& watched, juce::String nameToNote, Trace& traceToFill)
            : name (std::move (nameToNote)), trace (traceToFill)
        {
            watched.addComponentListener (this);
        }

    private:
        void componentBeingDeleted (juce::Component&) override { trace.push_back (name); }

        juce::String name;
        Trace& trace;
    };

    /** A dialog of another library, enrolled at a rank no landed dialog holds. */
    void enrolTracingDouble (int rank, Trace& trace)
    {
        // No smart pointer holds this component: the enrolled deleter is its owner and deletes it
        // when the registry runs.
        auto* dialog = new juce::Component();
        XDialogRegistry::enrolDialog (rank, dialog, [dialog, rank, &trace]
        {
            trace.push_back ("rank " + juce::String (rank));
            delete dialog;
        });
    }

    class DialogRegistry : public ::testing::Test
    {
    protected:
        // A destructor's body runs before the members go, so deleters still find the trace and
        // JUCE alive, even when a test stopped early.
        ~DialogRegistry() override { XDialogRegistry::XdestroyAllDialogs(); }

        juce::ScopedJuceInitialiser_GUI gui;
        Trace trace;
    };
}

TEST_F (DialogRegistry, AnAccessorMakesOneDialogAndEnrolsIt)
{
    auto* first = XAsyncUserInputDialog::XgetInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (XAsyncUserInputDialog::XgetInstance(), first);
    EXPECT_EQ (XAsyncUserInputDialog::XgetInstance(), first);

    // A SafePointer turns null when its component is deleted, so it can be checked afterwards
    // where the plain pointer could not.
    juce::Component::SafePointer<juce::Component> watched (first);
    XDialogRegistry::XdestroyAllDialogs();
    EXPECT_EQ (watched, nullptr);

    // After the shutdown step an accessor would make (and enrol) a new one.
    watched = XAsyncUserInputDialog::XgetInstance();
    XDialogRegistry::XdestroyAllDialogs();
    EXPECT_EQ (watched, nullptr);
}

TEST_F (DialogRegistry, DeletesEveryDialogInRankOrderWhateverOrderTheyWereMadeIn)
{
    // Kept outside the lambda so that the tracers last until the dialogs are destroyed.
    std::vector<std::unique_ptr<DeletionTracer>> tracers;
    const auto make = [&] (juce::Component* dialog, const char* name)
    {
        tracers.push_back (std::make_unique<DeletionTracer> (*dialog, name, trace));
    };

    // Made in an order that follows neither the ranks nor their reverse, so the expected trace can
    // only come from sorting.
    enrolTracingDouble (31, trace);
    make (XNetworkInterfaceSelectionDialog::XgetInstance(), "interface");
    enrolTracingDouble (12, trace);
    make (XAsyncControlPageSizeDialog::XgetInstance(), "page size");
    make (XAsyncUserSelectionDialog::XgetInstance(), "selection");
    enrolTracingDouble (5, trace);
    make (XAsyncUserInputDialog::XgetInstance(), "input");
    make (XAsyncCANPanelConfigDialog::XgetInstance(), "CAN panel");

    XDialogRegistry::XdestroyAllDialogs();

    // The doubles at ranks 5, 12 and 31 mark the places between the real dialogs: four come before
    // rank 5, and the interface dialog falls between 12 and 31.
    EXPECT_EQ (trace, (Trace { "CAN panel", "input", "selection", "page size", "rank 5", "rank 12", "interface", "rank 31" }));

    XDialogRegistry::XdestroyAllDialogs();
    EXPECT_EQ (trace.size(), 8u) << "a second run finds nothing left";
}

TEST_F (DialogRegistry, WithNoDialogMadeDestroyingDoesNothing)
{
    // Run twice, since both a registry never filled and one just emptied have to be accepted.
    XDialogRegistry::XdestroyAllDialogs();
    XDialogRegistry::XdestroyAllDialogs();
    EXPECT_TRUE (trace.empty());
}

TEST_F (DialogRegistry, ADialogReleasesWhatItShowsBeforeItGoes)
{
    // As the bill-of-material dialog's deleter does: its screen drops the lines it shows, then it goes.
    auto* dialog = new juce::Component();
    juce::Component::SafePointer<juce::Component> watched (dialog);
    // The pointer is captured by value. The registry only calls the deleter, so this function
    // decides what happens before the dialog is deleted.
    XDialogRegistry::enrolDialog (26, dialog, [&, dialog]
    {
        trace.push_back (watched != nullptr ? "list released, dialog alive" : "dialog already gone");
        delete dialog;
    });

    XDialogRegistry::XdestroyAllDialogs();
    EXPECT_EQ (trace, (Trace { "list released, dialog alive" }));
    EXPECT_EQ (watched, nullptr);
}

TEST_F (DialogRegistry, ADialogStillOnScreenLeavesItsWindowAndNoResultIsReported)
{
    RecordingDialogResults results;
    XModalDialogResultListener::XaddListener (&results);

    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    dialog->XsetChoices ("Pick", { "a", "b" });
    XlaunchAsyncModalDialog (dialog, "Still open", true, false, 9);

    // Watched separately from the dialog, because both the window and its content have to go.
    juce::Component::SafePointer<juce::DialogWindow> window (dialog->findParentComponentOfClass<juce::DialogWindow>());
    ASSERT_NE (window, nullptr);
    juce::Component::SafePointer<juce::Component> watched (dialog);

    XDialogRegistry::XdestroyAllDialogs();

    // Checked without pumping first: the window must be gone by the time the call returns.
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (watched, nullptr);
    // Gives a result sent through the message loop time to arrive, so that the empty list below
    // means something.
    pumpFor (100);
    EXPECT_TRUE (results.results.empty());
    // A modal entry left behind would keep blocking input to other windows.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    XModalDialogResultListener::XremoveListener (&results);
}
