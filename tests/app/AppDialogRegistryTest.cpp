/*
 * Checks that the registry destroys the application's dialogs in rank order and that the Console
 * does so before it writes the settings file. The first test mixes real dialogs with doubles of
 * known rank and compares the trace their deletion leaves. The second lets a dialog change a
 * setting while being deleted and looks for that change in the saved file.
 */
#include "XSettingsSandbox.h"
#include "app/Console.h"
#include "app/XAboutDialog.h"
#include "app/XConsolePreferenceDialog.h"
#include "app/XConsoleStartUpDialog.h"
#include "foundation/XSystemSettings.h"
#include "gui/widgets/XAsyncUserInputDialog.h"
#include "gui/widgets/XDialogRegistry.h"

#include <gtest/gtest.h>

namespace
{
    using Trace = std::vector<juce::String>;

    /** A dialog of another library, enrolled at a rank no dialog here holds,
        that notes whether the application's dialogs still exist when it goes. */
    void enrolTracingDouble (int rank, Trace& trace)
    {
        auto* dialog = new juce::Component();
        // The registry calls this function to destroy the dialog, so the function itself must
        // delete it. The trace is held by reference and must outlive the enrolment.
        XDialogRegistry::enrolDialog (rank, dialog, [dialog, rank, &trace]
        {
            trace.push_back ("rank " + juce::String (rank));
            delete dialog;
        });
    }

    // Notes a name when the watched component is deleted. It does not unregister itself, so the
    // component must go before the tracer does.
    class DeletionTracer final : private juce::ComponentListener
    {
    public:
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

    class AppDialogRegistry : public ::testing::Test
    {
    protected:
        // The destructor's body runs before the members are destroyed, so dialogs left by a test
        // go while JUCE and the trace still exist.
        ~AppDialogRegistry() override { XDialogRegistry::XdestroyAllDialogs(); }

        XSettingsSandbox sandbox;
        juce::ScopedJuceInitialiser_GUI gui;
        Trace trace;
    };
}

TEST_F (AppDialogRegistry, TheApplicationDialogsGoAtTheirRanksAmongTheOthers)
{
    EXPECT_EQ (XAboutDialog::XgetInstance(), XAboutDialog::XgetInstance());

    // The dialogs are requested out of rank order, so the expected trace cannot simply follow the
    // order of these calls.
    const DeletionTracer preferences (*XConsolePreferenceDialog::XgetInstance(), "preferences", trace);
    enrolTracingDouble (26, trace);
    const DeletionTracer about (*XAboutDialog::XgetInstance(), "about", trace);
    enrolTracingDouble (12, trace);
    const DeletionTracer startUp (*XConsoleStartUpDialog::XgetInstance(), "start-up", trace);
    const DeletionTracer input (*XAsyncUserInputDialog::XgetInstance(), "input", trace);
    enrolTracingDouble (5, trace);

    XDialogRegistry::XdestroyAllDialogs();

    // The doubles bracket the real dialogs: start-up and about must go after rank 5 and before
    // rank 12, preferences after 12 and before 26.
    EXPECT_EQ (trace, (Trace { "input", "rank 5", "start-up", "about", "rank 12", "preferences", "rank 26" }));
}

TEST_F (AppDialogRegistry, TheConsoleDeletesTheDialogsBeforeItSavesTheSettings)
{
    // A safe pointer becomes null when its component is deleted, so it can be checked after the
    // Console has gone.
    juce::Component::SafePointer<juce::Component> about;

    {
        Console console;
        about = XAboutDialog::XgetInstance();

        // A dialog that changes a setting as it goes: the save after it must hold the change.
        auto* dialog = new juce::Component();
        XDialogRegistry::enrolDialog (30, dialog, [dialog]
        {
            XSystemSettings::XgetSystemSettings().simplifyCount = 10;
            delete dialog;
        });
    }

    EXPECT_EQ (about, nullptr);

    const auto saved = juce::parseXML (sandbox.getApplicationFolder().getChildFile ("Settings.xml"));
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (saved->getChildByName ("SYSTEM_SETTINGS"), nullptr);
    // The value 10 was set only by the dialog's deleter, so a save made before the dialogs went
    // would not contain that change.
    EXPECT_EQ (saved->getChildByName ("SYSTEM_SETTINGS")->getIntAttribute ("CONSOLE_EDITING_SIMPLIFY_COUNT"), 10);
}
