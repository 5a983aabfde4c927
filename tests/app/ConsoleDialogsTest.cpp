/*
 * Runs the console's dialog commands against a live JUCE message loop and checks the window title,
 * the result passed to listeners, and the save question that comes before an export. Each check
 * opens a dialog through ConsoleDialogs, fetches it through its class's existing-instance accessor
 * and ends it through the window's modal state. Ending is asynchronous, so messages are pumped
 * until the content has left its window, and only then may the next case open another dialog. A
 * recording listener collects the results and fake message boxes supply the answers, so both are
 * reset before each case.
 */
#include "app/ConsoleDialogs.h"
#include "app/XAboutDialog.h"
#include "app/XConsolePreferenceDialog.h"
#include "containers/XProjectContainer.h"
#include "foundation/XEditions.h"
#include "foundation/XSystemSettings.h"
#include "gui/dialogs/XConsoleBOMDialog.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/dialogs/XConsolePresetManagerDialog.h"
#include "gui/dialogs/XConsoleProjectPasswordDialog.h"
#include "gui/dialogs/XConsoleProjectPrintDialog.h"
#include "gui/editors/XConsole3rdPartyControlManagerDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XDialogRegistry.h"

#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    class CommandDialogs : public ::testing::Test
    {
    protected:
        CommandDialogs()
        {
            project.XsetName ("Harbour Hall");
            XModalDialogResultListener::XaddListener (&results);
        }

        // The listener goes first, so that windows torn down on the next line report nothing to
        // it. The pump then runs while the members still exist, because members are destroyed only
        // after this body ends.
        ~CommandDialogs() override
        {
            XModalDialogResultListener::XremoveListener (&results);
            XDialogRegistry::XdestroyAllDialogs();
            pumpFor (10);
        }

        // Null content gives null, so callers can pass an accessor's result straight in. Null
        // therefore means either that the dialog does not exist or that it sits in no window.
        static juce::DialogWindow* windowOf (juce::Component* content)
        {
            return content != nullptr ? content->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
        }

        /** Ends the dialog's window with a result and lets the result go round. */
        static void end (juce::Component* content, int result)
        {
            windowOf (content)->exitModalState (result);
            pumpUntil ([content] { return windowOf (content) == nullptr; });
        }

        // Declared first, so JUCE is initialised before the other members are built and shut down
        // after they are gone.
        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        XProjectContainer project;
        RecordingDialogResults results;
    };
}

//==============================================================================
TEST_F (CommandDialogs, EachOpensItsDialogWithItsTitleAndResultIdentifier)
{
    auto& p = project;
    // Stands in for the save step of the exports and reports success, so it does not keep their
    // dialogs from opening.
    const auto saved = [] { return true; };

    struct Case
    {
        const char* name;
        std::function<void()> open;
        // A function rather than a pointer, because the instance has to be looked up after `open`
        // has run.
        std::function<juce::Component*()> dialog;
        const char* title;
        // The first half of the pair that listeners should receive. 0 means that they should
        // receive nothing.
        int resultId;
    };

    const Case cases[] = {
        { "preferences", [] { ConsoleDialogs::showPreferences(); },
          [] { return XConsolePreferenceDialog::XgetExistingInstance(); }, "GUI row 236", 4 },
        { "project information", [&] { ConsoleDialogs::showProjectInformation (p); },
          [] { return XConsoleDocumentDataDialog::XgetExistingInstance(); }, "GUI row 105", 6 },
        { "project password", [&] { ConsoleDialogs::showProjectPassword (p); },
          [] { return XConsoleProjectPasswordDialog::XgetExistingInstance(); }, "GUI row 440", 7 },
        { "preset manager", [&] { ConsoleDialogs::showPresetManager (p); },
          [] { return XConsolePresetManagerDialog::XgetExistingInstance(); }, "GUI row 237", 5 },
        { "3rd party control", [&] { ConsoleDialogs::showThirdPartyControlManager (p); },
          [] { return XConsole3rdPartyControlManagerDialog::XgetExistingInstance(); }, "GUI row 545", 8 },
        { "print", [&] { ConsoleDialogs::showProjectPrint (p, saved); },
          [] { return XConsoleProjectPrintDialog::XgetExistingInstance(); }, "GUI row 594", 10 },
        { "bill of material", [&] { ConsoleDialogs::showBillOfMaterial (p, saved); },
          [] { return XConsoleBOMDialog::XgetExistingInstance(); }, "GUI row 554", 9 },
        { "about", [] { ConsoleDialogs::showAbout(); },
          [] { return XAboutDialog::XgetExistingInstance(); }, "GUI row 204", 0 },
    };

    for (const auto& c : cases)
    {
        // The check below compares the whole list, so a result left from the previous dialog would
        // fail this one.
        results.results.clear();
        c.open();

        auto* dialog = c.dialog();
        ASSERT_NE (dialog, nullptr) << c.name;
        ASSERT_NE (windowOf (dialog), nullptr) << c.name;
        EXPECT_EQ (windowOf (dialog)->getName(), c.title) << c.name;

        // 77 is an arbitrary result that must come back unchanged. For the preferences the
        // listeners should hold exactly { 4, 77 }.
        end (dialog, 77);

        if (c.resultId > 0)
        {
            EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { c.resultId, 77 } })) << c.name;
        }
        else
        {
            EXPECT_TRUE (results.results.empty()) << c.name << ": nobody hears of it";
        }
    }
}

TEST_F (CommandDialogs, TheExportsAskToSaveAModifiedProjectFirst)
{
    struct Case
    {
        const char* name;
        bool modified;
        std::deque<bool> answers;
        bool saveSucceeds;
        // What should follow. With "Yes, save as cancelled" the question is asked and the callback
        // runs once, but its false keeps the dialog closed.
        bool asked, saved, opened;
    };

    const Case cases[] = {
        { "saved project",              false, {},        true,  false, false, true },
        { "No",                         true,  { false }, true,  true,  false, false },
        { "Yes, save as cancelled",     true,  { true },  false, true,  true,  false },
        { "Yes, saved",                 true,  { true },  true,  true,  true,  true },
    };

    using Show = void (*) (XProjectContainer&, const std::function<bool()>&);
    // Both commands share one signature, so the four cases run against each of them, eight runs in
    // all.
    const std::pair<const char*, Show> exports[] = { { "print", &ConsoleDialogs::showProjectPrint },
                                                     { "bill of material", &ConsoleDialogs::showBillOfMaterial } };

    for (const auto& [exportName, show] : exports)
    {
        for (const auto& c : cases)
        {
            project.XsetModifiedState (c.modified);
            boxes.shown.clear();
            // Replaces the whole queue, so an answer that an earlier case did not use cannot leak
            // into this one.
            boxes.answers = c.answers;
            int saves = 0;

            show (project, [&] { ++saves; return c.saveSucceeds; });

            // May be null. windowOf turns that into null as well, which is how a dialog that did
            // not open is recognised below.
            juce::Component* dialog = XConsoleProjectPrintDialog::XgetExistingInstance();

            if (juce::String (exportName) != "print")
                dialog = XConsoleBOMDialog::XgetExistingInstance();

            const auto name = juce::String (exportName) + ", " + c.name;
            EXPECT_EQ (! boxes.shown.empty(), c.asked) << name;

            if (c.asked)
            {
                EXPECT_EQ (boxes.shown[0].message, "message row 10") << name;
                EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo) << name;
            }

            EXPECT_EQ (saves, c.saved ? 1 : 0) << name;
            EXPECT_EQ (windowOf (dialog) != nullptr, c.opened) << name;

            // An open dialog would still be found as the existing instance in the next case, which
            // may expect none.
            if (windowOf (dialog) != nullptr)
                end (dialog, 0);
        }
    }
}

TEST_F (CommandDialogs, TheHelpAddressIsTheEditionsDocumentWithBlanksEncoded)
{
    // The edition is chosen before the address is built, since the address is compared with the
    // current edition's record.
    XUtility::XselectBuildEdition();
    const auto address = ConsoleDialogs::getHelpAddress();
    EXPECT_TRUE (address.startsWith (XUtility::XgetCurrentEditionRecord().helpBaseAddress)) << address;
    EXPECT_TRUE (address.endsWith (".pdf")) << address;
    EXPECT_FALSE (address.containsChar (' ')) << address;

    // Both blanks become %20 and the rest of the address stays as it is. A name without blanks
    // comes back unchanged.
    EXPECT_EQ (ConsoleDialogs::withEncodedBlanks ("https://h.example/user guide 2.pdf"),
               "https://h.example/user%20guide%202.pdf");
    EXPECT_EQ (ConsoleDialogs::withEncodedBlanks ("no-blank.pdf"), "no-blank.pdf");
}
