// The application's roads, driven from outside as a user would: the real
// binary under the X display, a home of the test's own, the network side on
// loopback through a profile, keys and clicks through xdotool.

#include "ApplicationRoad.h"

#include "app/StartUpRegistrations.h"
#include "app/XConsolePreferenceDialog.h"
#include "foundation/XValueTables.h"
#include "containers/XProjectContainer.h"
#include "gui/widgets/XLookAndFeel.h"
#include "model/XBaseObject.h"
#include "services/ServiceLifecycle.h"

#include "XRackProjectBuilder.h"
#include "XScopedShippedDefinitions.h"
#include "XScopedTextTables.h"
#include "XSettingsSandbox.h"

using namespace road;

namespace
{
    class ApplicationRoad : public RoadTest {};
}

//==============================================================================
TEST_F (ApplicationRoad, WithoutAnInterfaceYesWorksOfflineAndNoEndsTheApplication)
{
    {
        RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"10.1.1.1\"", "<NETWORK_PROFILE/>");
        ASSERT_TRUE (app.started);
        ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";
        ASSERT_NE (display.waitForViewableWindow (mainWindowTitle, startTimeoutMs), 0u);
        ASSERT_TRUE (app.closeAndWait (display)) << app.process.readAllProcessOutput();
        EXPECT_EQ (app.process.getExitCode(), 0u);
        EXPECT_EQ (app.setting ("LAST_USED_IP"), "");
        EXPECT_EQ (app.setting ("REGION"), "2");
    }

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Escape")) << "no offline question";

    // The abort box is the next question; its Ok ends the application.
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no abort box";
    ASSERT_TRUE (app.process.waitForProcessToFinish (quitTimeoutMs));
    EXPECT_EQ (app.process.getExitCode(), 0u) << app.process.readAllProcessOutput();
}

TEST_F (ApplicationRoad, TheMenuBarReachesTheConsolesCommands)
{
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";

    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);

    // The network view's canvas under the menu bar: the start-up has ended.
    ASSERT_TRUE (waitFor ([&]
    {
        const auto size = display.getSize (window);
        return display.getPixel (window, size.width - 20, size.height - 20) == 0xCDCDCD;
    }, startTimeoutMs));

    // Device Management, the recovery sub-menu, its first item: the erase warning asks first.
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Right", "Right", "Right", "Right", "Down", "Right", "Return" }));
    const auto warning = display.waitForViewableWindow (questionTitle, startTimeoutMs);
    ASSERT_NE (warning, 0u) << "the recovery did not start";

    // Cancel.
    EXPECT_TRUE (pressIn (display, questionTitle, "Escape"));
    EXPECT_TRUE (app.process.isRunning());

    // File, Exit (the last item): without a project the application ends at once.
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Up", "Return" }));
    ASSERT_TRUE (app.process.waitForProcessToFinish (quitTimeoutMs)) << "Exit did not end the application";
    EXPECT_EQ (app.process.getExitCode(), 0u);
    EXPECT_EQ (app.setting ("REGION"), "2") << "the shutdown saved the settings";
}

TEST_F (ApplicationRoad, AtEightHundredBySixHundredAClickOnTheMiddleOfEveryMenuTitleOpensItsMenuAtEveryFontSize)
{
    // The font-size settings, "Huge" (the largest) first; a stored size needs a stored face.
    struct FontSize { int setting; const char* name; };
    const FontSize sizes[] = { { 0, "Huge" }, { 4, "Extra Large" }, { 5, "Large" }, { 1, "Normal" }, { 2, "Medium" },
                               { 3, "Small" } };

    for (const auto& size : sizes)
    {
        RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" SELECTED_FONT_0=\"DejaVu Sans\" FONT_SIZE_0=\""
                                    + juce::String (size.setting) + "\"",
                                "<NETWORK_PROFILE/>");
        ASSERT_TRUE (app.started);
        ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";

        const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
        ASSERT_NE (window, 0u);
        ASSERT_TRUE (resizeAfterStartUp (window, 800, 600));

        // Without a project two view buttons stand at the right; with one, a third button
        // and the bar's label join them.
        for (const bool withProject : { false, true })
        {
            const juce::String what = juce::String (size.name) + (withProject ? " with" : " without") + " a project";

            if (withProject)
            {
                // File, New Project: the project's title bar shows between the side columns.
                ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Down", "Return" }));
                ASSERT_TRUE (waitFor ([&] { return display.getPixel (window, 260, 3 + menuBarHeight) == 0xA0A0A0; },
                                      startTimeoutMs)) << "no project: " << what;
            }

            // The pointer off the bar, so that no title is tinted; all seven titles show beside the buttons.
            ASSERT_TRUE (xdotool ({ "mousemove", "--window", idOf (window), "400", "300" }));
            std::vector<juce::Range<int>> titles;
            EXPECT_TRUE (waitFor ([&] { titles = menuTitleRuns (window); return titles.size() == 7u; }, inputAnswerMs))
                << titles.size() << " titles " << what << ": see " << saveWindowPicture (display, window, "titles");

            for (size_t i = 0; i < titles.size(); ++i)
            {
                const auto middle = titles[i].getStart() + titles[i].getLength() / 2;
                ASSERT_TRUE (xdotool ({ "mousemove", "--window", idOf (window), juce::String (middle),
                                        juce::String (menuBarHeight / 2), "click", "1" }));
                EXPECT_NE (display.waitForViewableWindow (menuWindowTitle, inputAnswerMs), 0u)
                    << "no menu for title " << i << " at x " << middle << " " << what;

                ASSERT_TRUE (xdotool ({ "key", "Escape" }));
                ASSERT_TRUE (waitFor ([&] { return display.findViewableWindows (menuWindowTitle).empty(); }, inputAnswerMs));
            }
        }

        ASSERT_TRUE (app.closeWithoutSaving (display));
    }
}

TEST_F (ApplicationRoad, OpenDesignProjectOpensTheTypedFileInTheProjectView)
{
    XTemporaryFolder files;
    juce::File fixture;

    {
        // The fixture as this application saves it.
        XSettingsSandbox sandbox;
        juce::ScopedJuceInitialiser_GUI gui;
        StartUpRegistrations registrations;
        auto object = XBaseObject::XcreateObject (130001);
        auto* project = dynamic_cast<XProjectContainer*> (object.get());
        ASSERT_NE (project, nullptr);
        project->XsetName ("Road");
        fixture = files.getFolder().getChildFile ("road.pjxml");
        ASSERT_TRUE (project->XsaveProjectXML (fixture));
        object.reset();
        ServiceLifecycle::deleteServices();
    }

    RunningApplication app ("DISPLAY_STARTUP=\"TRUE\" REGION=\"5\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";

    // "Open Design Project", the second choice of the start-up dialog (650 x 430 content).
    const auto dialog = display.waitForViewableWindow ("Dorozoro Application Startup", startTimeoutMs);
    ASSERT_NE (dialog, 0u);
    // A click that comes before the dialog takes input (or has its final size) is lost: click
    // again until the chooser shows.
    XTestDisplay::WindowId chooser = 0;

    for (int attempt = 0; attempt < 20 && chooser == 0; ++attempt)
    {
        const auto size = display.getSize (dialog);
        const int border = (size.width - 650) / 2;
        const int top = size.height - 430 - border;
        xdotool ({ "mousemove", "--window", juce::String ((juce::int64) dialog),
                   juce::String (border + 125), juce::String (top + 185), "click", "1" });
        chooser = display.waitForViewableWindow ("Please select the project file to open.", 3000);
    }

    ASSERT_NE (chooser, 0u);
    ASSERT_TRUE (typeIntoFileChooser (display, "Please select the project file to open.", fixture.getFullPathName()));

    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);
    const auto windowSize = display.getSize (window);

    // The project view: the project's title bar between the two side columns, under the menu bar.
    const int x = 260, y = 3 + menuBarHeight;
    EXPECT_TRUE (waitFor ([&] { return display.getPixel (window, x, y) == 0xA0A0A0; }, startTimeoutMs))
        << "pixel " << x << "," << y << " is 0x" << std::hex << display.getPixel (window, x, y)
        << " in " << std::dec << windowSize.width << "x" << windowSize.height;

    // The "Project View" button, hidden without a project, now stands at the menu bar's right
    // (W - 241, 80 wide): its left edge differs from the bare menu bar in the middle. This
    // region's titles leave it no room beside them at 800 wide, so the window is made wider.
    constexpr int wideWidth = 1200, wideHeight = 800;
    ASSERT_TRUE (xdotool ({ "windowsize", idOf (window), juce::String (wideWidth), juce::String (wideHeight) }));
    ASSERT_TRUE (waitFor ([&] { const auto size = display.getSize (window); return size.width == wideWidth && size.height == wideHeight; },
                          startTimeoutMs));
    const int buttonX = wideWidth - 236, bareX = wideWidth / 2, barY = menuBarHeight / 2;
    EXPECT_TRUE (waitFor ([&] { return display.getPixel (window, buttonX, barY) != display.getPixel (window, bareX, barY); },
                          startTimeoutMs))
        << "pixel " << buttonX << "," << barY << " is 0x" << std::hex << display.getPixel (window, buttonX, barY)
        << ": see " << saveWindowPicture (display, window, "project-view-button");

    // Save As with a name typed without extension: the project file's is added, so that
    // the Open dialog lists it.
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Down", "Down", "Down", "Down", "Return" }));
    const auto typed = files.getFolder().getChildFile ("Road copy");
    ASSERT_TRUE (typeIntoFileChooser (display, "Please select the project file to save to.", typed.getFullPathName()));
    EXPECT_TRUE (waitFor ([&] { return typed.withFileExtension ("pjxml").existsAsFile(); }, startTimeoutMs));
    EXPECT_FALSE (typed.exists());

    // Unedited, it closes without asking whether to save (a question would keep it open).
    ASSERT_TRUE (app.closeAndWait (display));
    EXPECT_EQ (app.process.getExitCode(), 0u);
    EXPECT_EQ (app.setting ("REGION"), "2");
}

TEST_F (ApplicationRoad, AClosedDialogOrMenuLeavesNothingPaintedBehindWithoutAWindowManager)
{
    // This display has no window manager: nothing but the application's own drawing
    // repaints what a closed window uncovered, and no input follows the closing.
    RunningApplication app ("DISPLAY_STARTUP=\"TRUE\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";

    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    const auto dialog = display.waitForViewableWindow ("Dorozoro Application Startup", startTimeoutMs);
    ASSERT_NE (window, 0u);
    ASSERT_NE (dialog, 0u);

    // "Start Network View", the third choice of the start-up dialog (650 x 430 content);
    // a click before the dialog takes input is lost, so click until it goes.
    const auto dialogGone = [&] { return display.findWindowByTitle ("Dorozoro Application Startup") == 0; };

    for (int attempt = 0; attempt < 20 && ! dialogGone(); ++attempt)
    {
        const auto size = display.getSize (dialog);
        const int border = (size.width - 650) / 2;
        const int top = size.height - 430 - border;
        xdotool ({ "mousemove", "--window", juce::String ((juce::int64) dialog),
                   juce::String (border + 125), juce::String (top + 259), "click", "1" });
        waitFor (dialogGone, 1000);
    }

    ASSERT_EQ (display.findWindowByTitle ("Dorozoro Application Startup"), 0u);

    // Where the dialog stood, the empty network view shows through, once the start-up has built it
    // (until then the window's own grey shows there).
    const auto size = display.getSize (window);
    const int x = size.width / 2, y = size.height / 2;
    constexpr std::uint32_t canvas = 0xCDCDCD;
    ASSERT_TRUE (waitFor ([&] { return display.getPixel (window, x, y) == canvas; }, startTimeoutMs))
        << "pixel " << x << "," << y << " is 0x" << std::hex << display.getPixel (window, x, y);

    // The File menu drops over the view and, closed with Escape, leaves it as it was;
    // a few times, since what a closing leaves depends on when the events come.
    const int menuX = 60, menuY = menuBarHeight + 90;
    ASSERT_EQ (display.getPixel (window, menuX, menuY), canvas);

    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (xdotool ({ "mousemove", "--window", idOf (window), juce::String (fileMenuX),
                                juce::String (menuBarHeight / 2), "click", "1" }));
        ASSERT_TRUE (waitFor ([&] { return display.getPixel (window, menuX, menuY) != canvas; }, 3000))
            << "the menu did not show, round " << round;
        ASSERT_TRUE (xdotool ({ "key", "Escape" }));
        EXPECT_TRUE (waitFor ([&] { return display.getPixel (window, menuX, menuY) == canvas; }, 3000))
            << "round " << round << ": pixel " << menuX << "," << menuY << " is 0x" << std::hex
            << display.getPixel (window, menuX, menuY);
    }

    ASSERT_TRUE (app.closeAndWait (display));
}

TEST_F (ApplicationRoad, LoopbackDevicesShowAsTilesAndRemoveAllOfflineEmptiesTheList)
{
    LoopbackDevices devices;
    ASSERT_TRUE (devices.isReady());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    ASSERT_TRUE (app.started);
    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);

    // Both devices beat until both are listed.
    const juce::StringArray both { "DEVICE_DRAVIK", "DEVICE_HALVORAN" };
    ASSERT_TRUE (waitFor ([&]
    {
        devices.beat();
        return listedDevices (app.appFolder) == both;
    }, startTimeoutMs)) << listedDevices (app.appFolder).joinIntoString (", ");

    // The tiles stand in the first row of the network view, left to right.
    const auto size = display.getSize (window);
    EXPECT_TRUE (waitFor ([&] { return tileRuns (window).size() == 2u; }, startTimeoutMs))
        << tileRuns (window).size() << " tiles";

    // Silent devices go offline; then the remove-all button, and Return to its question, empties the list.
    const int buttonX = size.width - 82, buttonY = menuBarHeight + 17;
    EXPECT_TRUE (waitFor ([&]
    {
        xdotool ({ "mousemove", "--window", juce::String ((juce::int64) window), juce::String (buttonX),
                   juce::String (buttonY), "click", "1" });

        if (const auto question = display.waitForViewableWindow (questionTitle, 5000))
            xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) question), "key", "Return" });

        return waitFor ([&] { return listedDevices (app.appFolder).isEmpty(); }, 2000);
    }, startTimeoutMs)) << listedDevices (app.appFolder).joinIntoString (", ");
    EXPECT_TRUE (waitFor ([&] { return tileRuns (window).empty(); }, startTimeoutMs));

    ASSERT_TRUE (app.closeAndWait (display)) << app.process.readAllProcessOutput();
    EXPECT_EQ (app.process.getExitCode(), 0u);
}

TEST_F (ApplicationRoad, StartedWithARememberedRackAndCompactDeviceAndClosedAtOnceItLeavesNothingBehind)
{
    LoopbackDevices devices;
    ASSERT_TRUE (devices.isReady());
    juce::String remembered;

    // A run that hears both devices writes them into its list.
    {
        RunningApplication first ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
        ASSERT_TRUE (first.started);
        ASSERT_NE (display.waitForViewableWindow (mainWindowTitle, startTimeoutMs), 0u);
        ASSERT_TRUE (waitFor ([&]
        {
            devices.beat();
            return listedDevices (first.appFolder) == juce::StringArray { "DEVICE_DRAVIK", "DEVICE_HALVORAN" };
        }, startTimeoutMs)) << listedDevices (first.appFolder).joinIntoString (", ");

        remembered = first.appFolder.getChildFile ("Devices.xml").loadFileAsString();
        ASSERT_TRUE (first.closeAndWait (display));
    }

    // The next run brings them back from the list, the devices silent, and is closed as soon as
    // its window is there: no command has run for them yet.
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile(), remembered);
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (app.closeAndWait (display));

    const auto output = app.process.readAllProcessOutput();
    EXPECT_EQ (app.process.getExitCode(), 0u) << output;
    EXPECT_FALSE (output.contains ("Sanitizer") || output.contains ("runtime error") || output.contains ("Leaked objects"))
        << output;
}

TEST_F (ApplicationRoad, AMenuTitleClickedWhileALargeProjectOpensOpensItsMenuOrStaysPlain)
{
    XTemporaryFolder files;
    const auto fixture = files.getFolder().getChildFile ("Arena.pjxml");

    {
        // A project large enough to keep the window busy for a while.
        juce::ScopedJuceInitialiser_GUI gui;
        StartUpRegistrations registrations;
        XScopedShippedDefinitions definitions;
        XRackProjectBuilder builder (24, 40, 2);
        ASSERT_NE (builder.project, nullptr);
        builder.project->XsetName ("Arena");
        ASSERT_TRUE (builder.project->XsaveProjectXML (fixture));
        builder.project.reset();
        ServiceLifecycle::deleteServices();
    }

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";
    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (waitFor ([&]
    {
        const auto size = display.getSize (window);
        return display.getPixel (window, size.width - 20, size.height - 20) == 0xCDCDCD;
    }, startTimeoutMs));

    // The bar's own colour, and where "Project", the fourth title, is.
    const int projectTitleX = 228, barY = 4;
    const auto barColour = display.getPixel (window, projectTitleX, barY);

    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Down", "Down", "Return" }));
    ASSERT_TRUE (typeIntoFileChooser (display, "Please select the project file to open.", fixture.getFullPathName()));

    // While it opens (the project's title bar is not there yet), "Project" is clicked now and then.
    const auto projectShown = [&] { return display.getPixel (window, 260, 3 + menuBarHeight) == 0xA0A0A0; };
    int clicks = 0;

    ASSERT_TRUE (waitFor ([&]
    {
        if (projectShown())
            return true;

        xdotool ({ "mousemove", "--window", idOf (window), juce::String (projectTitleX), juce::String (menuBarHeight / 2),
                   "click", "1" });
        ++clicks;
        juce::Thread::sleep (300);
        return false;
    }, startTimeoutMs)) << "the project did not open";

    RecordProperty ("clicks_while_opening", clicks);

    // Once open, the title is plain (tinted at most, the pointer resting on it) or its menu shows:
    // never highlighted as an open menu without one. The highlight is read below, from a menu opened.
    juce::Thread::sleep (1500);
    const auto menus = display.findViewableWindows (menuWindowTitle);
    const auto titleAfterOpening = display.getPixel (window, projectTitleX, barY);
    const auto pictureAfterOpening = saveWindowPicture (display, window, "menu-after-opening");

    if (! menus.empty())
    {
        xdotool ({ "key", "Escape" });
        ASSERT_TRUE (waitFor ([&] { return display.findViewableWindows (menuWindowTitle).empty(); }, inputAnswerMs));
    }

    // The bar works as before: a click opens the menu under its highlighted title. Closed, the title
    // under the pointer is at most tinted, and plain once the pointer has gone.
    const auto openColour = [&] { return display.getPixel (window, projectTitleX, barY); };
    ASSERT_TRUE (useMenu (display, window, projectTitleX, {})) << saveWindowPicture (display, window, "menu-bar-stuck");
    const auto highlight = openColour();
    EXPECT_NE (highlight, barColour);
    EXPECT_TRUE (! menus.empty() || titleAfterOpening != highlight)
        << clicks << " clicks while it opened; the title looked open without a menu: see " << pictureAfterOpening;
    xdotool ({ "key", "Escape" });
    ASSERT_TRUE (waitFor ([&] { return display.findViewableWindows (menuWindowTitle).empty(); }, inputAnswerMs));
    EXPECT_TRUE (waitFor ([&] { return openColour() != highlight; }, inputAnswerMs)) << "a closed menu's title looks open";
    xdotool ({ "mousemove", "--window", idOf (window), "400", "300" });
    EXPECT_TRUE (waitFor ([&] { return openColour() == barColour; }, inputAnswerMs))
        << "the title stayed tinted after the pointer left: see " << saveWindowPicture (display, window, "title-after-leaving");

    // About, its dialog, the pointer over the dialog while it is up: once it closes, no title of the
    // bar stays tinted, though the bar never heard the pointer leave.
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Right", "Right", "Right", "Right", "Right", "Down", "Return" }));
    const auto about = display.waitForViewableWindow ("About", startTimeoutMs);
    ASSERT_NE (about, 0u) << "no About dialog: see " << saveWindowPicture (display, window, "no-about");
    const auto aboutSize = display.getSize (about);
    xdotool ({ "mousemove", "--window", idOf (about), juce::String (aboutSize.width / 2), juce::String (aboutSize.height / 2) });
    juce::Thread::sleep (500);
    display.requestClose (about);
    ASSERT_TRUE (waitFor ([&] { return display.findWindowByTitle ("About") == 0 || ! display.isViewable (about); }, startTimeoutMs));
    EXPECT_TRUE (waitFor ([&]
    {
        for (int x = fileMenuX - 10; x < 540; x += 5)
            if (display.getPixel (window, x, barY) != barColour)
                return false;

        return true;
    }, inputAnswerMs)) << "a title stayed tinted after the dialog: see " << saveWindowPicture (display, window, "titles-after-about");

    ASSERT_TRUE (app.closeWithoutSaving (display));
}

//==============================================================================
namespace
{
    /** The preferences dialog's content as the application lays it out (its
        look-and-feel, the English texts, the "Look & Feel" tab shown): where
        the controls the road uses are, in the content's coordinates. Needs
        the framework's GUI initialised. */
    struct PreferencesLayout
    {
        juce::Rectangle<int> lookAndFeelTab;
        juce::Point<int> sizeBox, applyButton, doneButton;
        int width = 0, height = 0;
    };

    PreferencesLayout layOutPreferences()
    {
        XSettingsSandbox sandbox;
        XScopedTextTables texts;
        XLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        PreferencesLayout layout;

        {
            XConsolePreferenceDialog dialog;
            dialog.setCurrentTabIndex (XConsolePreferenceDialog::editingTab);
            auto& screen = dialog.getEditingScreen();
            auto& tab = *dialog.getTabbedButtonBar().getTabButton (XConsolePreferenceDialog::editingTab);
            const auto centreOf = [&] (juce::Component& c) { return dialog.getLocalPoint (&c, c.getLocalBounds().getCentre()); };

            layout = { dialog.getLocalArea (&tab, tab.getLocalBounds()), centreOf (screen.getSizeBox()),
                       centreOf (screen.getApplyButton()), centreOf (dialog.getDoneButton()),
                       dialog.getWidth(), dialog.getHeight() };
        }

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        return layout;
    }
}

TEST_F (ApplicationRoad, AFontSizeAppliedWhileTheFontBoxIsEmptyIsTheSizeAtTheNextStart)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto layout = layOutPreferences();

    // No face stored, none of the preferred ones installed here: the Font box opens empty.
    const auto installed = juce::Font::findAllTypefaceNames();

    for (const auto& preferred : XUtility::XgetPreferredFonts()[0])
        if (installed.contains (preferred.typefaceName))
            GTEST_SKIP() << preferred.typefaceName << " is installed here: the Font box does not open empty";

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";

    auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (resizeAfterStartUp (window, 1000, 700));

    // How wide the first title, "File", is drawn: the font size shows in it.
    const auto fileTitleWidth = [&]
    {
        const auto titles = menuTitleRuns (window);
        return titles.size() == 7u ? titles.front().getLength() : 0;
    };

    int normalWidth = 0;
    ASSERT_TRUE (waitFor ([&] { return (normalWidth = fileTitleWidth()) > 0; }, startTimeoutMs))
        << "see " << saveWindowPicture (display, window, "font-normal");

    // Settings, Preferences.
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Right", "Down", "Return" }));
    constexpr const char* preferencesTitle = "System Preference";
    ASSERT_NE (display.waitForViewableWindow (preferencesTitle, startTimeoutMs), 0u);

    // The dialog's window may be replaced by another of its title as it is set up: it is found anew each time.
    const auto dialog = [&] { return display.waitForViewableWindow (preferencesTitle, inputAnswerMs); };

    // A click that comes before a window takes input is lost: each is made again until it shows.
    const auto clickUntil = [&] (const std::function<XTestDisplay::WindowId()>& target, const std::function<juce::Point<int>()>& point,
                                 const std::function<bool()>& shown)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const auto at = point();

            if (! xdotool ({ "mousemove", "--window", idOf (target()), juce::String (at.x), juce::String (at.y),
                             "click", "1" }))
                return false;

            if (waitFor (shown, inputAnswerMs))
                return true;
        }

        return false;
    };

    const auto inDialog = [&] (juce::Point<int> point)
    {
        return [&, point]
        {
            const auto size = display.getSize (dialog());
            const int border = (size.width - layout.width) / 2;
            return point + juce::Point<int> (border, size.height - layout.height - border);
        };
    };

    // The Look & Feel tab, drawn in front once it is chosen.
    const auto tabEdge = inDialog ({ layout.lookAndFeelTab.getX() + 4, layout.lookAndFeelTab.getCentreY() });
    const auto behind = display.getPixel (dialog(), tabEdge().x, tabEdge().y);
    ASSERT_TRUE (clickUntil (dialog, inDialog (layout.lookAndFeelTab.getCentre()),
                             [&] { return display.getPixel (dialog(), tabEdge().x, tabEdge().y) != behind; }))
        << "see " << saveWindowPicture (display, dialog(), "preferences");

    // The size box's list, and in it "Huge", the first size.
    ASSERT_TRUE (clickUntil (dialog, inDialog (layout.sizeBox),
                             [&] { return ! display.findViewableWindows (menuWindowTitle).empty(); }));
    const auto sizes = display.findViewableWindows (menuWindowTitle).front();
    juce::Thread::sleep (menuSettleMs);
    const auto listSize = display.getSize (sizes);
    ASSERT_TRUE (clickUntil ([sizes] { return sizes; }, [listSize] { return juce::Point<int> (listSize.width / 2, listSize.height / 12); },
                             [&] { return display.findViewableWindows (menuWindowTitle).empty(); }));

    // Apply Font: every window takes the size at once.
    int hugeWidth = 0;
    ASSERT_TRUE (clickUntil (dialog, inDialog (layout.applyButton), [&] { return (hugeWidth = fileTitleWidth()) > normalWidth; }))
        << "see " << saveWindowPicture (display, window, "font-applied");

    // Done, then File, Exit.
    ASSERT_TRUE (clickUntil (dialog, inDialog (layout.doneButton),
                             [&] { return display.findViewableWindows (preferencesTitle).empty(); }));
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Up", "Return" }));
    ASSERT_TRUE (app.process.waitForProcessToFinish (quitTimeoutMs)) << "Exit did not end the application";

    EXPECT_EQ (app.setting ("FONT_SIZE_0"), "0");
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (app.setting ("SELECTED_FONT_0")))
        << "the face kept with the size: " << app.setting ("SELECTED_FONT_0");

    // Started again, it draws in the size applied.
    ASSERT_TRUE (app.startAgain());
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";
    window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (resizeAfterStartUp (window, 1000, 700));

    int restartedWidth = 0;
    EXPECT_TRUE (waitFor ([&] { return (restartedWidth = fileTitleWidth()) == hugeWidth; }, startTimeoutMs))
        << restartedWidth << " wide, " << hugeWidth << " when applied, " << normalWidth << " at Normal: see "
        << saveWindowPicture (display, window, "font-restarted");

    ASSERT_TRUE (app.closeAndWait (display));
    EXPECT_EQ (app.setting ("FONT_SIZE_0"), "0");
}
