// Runs the real application as its own process, as the README's run command
// does, and drives it from outside through the X display.

#include "XTemporaryFolder.h"
#include "XTestDisplay.h"

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace
{
    constexpr const char* appPath = HARBORLINE_APP_PATH;
    constexpr const char* title = "Harborline Dorozoro II";

    // Sanitizer builds start slowly; these bound a hang, not a normal run.
    constexpr int startTimeoutMs = 60000;
    constexpr int quitTimeoutMs = 60000;

    bool waitForPixel (XTestDisplay& display, XTestDisplay::WindowId window, int x, int y,
                       const std::function<bool (std::uint32_t)>& isWanted, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (isWanted (display.getPixel (window, x, y)))
                return true;

            juce::Thread::sleep (50);
        }

        return false;
    }

    // The Console's background while it starts, then the network view's canvas.
    bool isConsoleArea (std::uint32_t rgb)
    {
        return rgb == 0xCBCBCB || rgb == 0xCDCDCD;
    }

    // A failed check must not leave the application running on the display.
    struct StopWhenDone
    {
        juce::ChildProcess& process;
        ~StopWhenDone() { if (process.isRunning()) process.kill(); }
    };
}

TEST (ApplicationProcess, ShowsTheConsoleAndExitsCleanlyWhenClosed)
{
    XTestDisplay display;
    ASSERT_TRUE (display.isOpen()) << "this test needs an X display (run it under xvfb-run -a)";
    ASSERT_GE (display.getDepth(), 24) << "pixel checks need a true-colour display: xvfb-run -a -s \"-screen 0 1280x1024x24\"";
    ASSERT_EQ (display.findWindowByTitle (title), 0u) << "another instance is already on this display";

    // A stored region and a stored log switch, in a home of the test's own.
    XTemporaryFolder home;
    const auto appFolder = home.getFolder().getChildFile (".Harborline/Harborline");
    ASSERT_TRUE (appFolder.createDirectory());
    ASSERT_TRUE (appFolder.getChildFile ("Settings.xml").replaceWithText (
        "<TAVRIN><SYSTEM_SETTINGS REGION=\"5\" LOG_TO_FILE=\"TRUE\"/></TAVRIN>"));

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFolder().getFullPathName(), appPath },
                            juce::ChildProcess::wantStdErr));
    const StopWhenDone stopper { app };

    const auto window = display.waitForViewableWindow (title, startTimeoutMs);
    ASSERT_NE (window, 0u) << "no window titled \"" << title << "\" appeared";

    const auto size = display.getSize (window);
    ASSERT_GE (size.width, 400);
    ASSERT_GE (size.height, 300);

    // Snapshot points across the window: the menu bar along the top, the Console below it.
    for (auto [x, y] : { std::pair { size.width / 2, size.height / 2 }, { size.width / 4, 40 }, { size.width - 2, size.height - 2 } })
        EXPECT_TRUE (waitForPixel (display, window, x, y, isConsoleArea, startTimeoutMs))
            << "pixel " << x << "," << y << " is 0x" << std::hex << display.getPixel (window, x, y);

    EXPECT_FALSE (isConsoleArea (display.getPixel (window, 1, 5))) << "the menu bar is missing";

    // Under heavy load a close request has been seen to go unanswered once; a
    // window manager repeats it when the user clicks again, and so does the test.
    const auto quitDeadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (quitTimeoutMs);
    bool quitInTime = false;

    while (! quitInTime && juce::Time::getMillisecondCounter() < quitDeadline)
    {
        display.requestClose (window);
        quitInTime = app.waitForProcessToFinish (2000);
    }

    if (! quitInTime)
    {
        app.kill();
        FAIL() << "the application did not quit after the close request; it wrote:\n" << app.readAllProcessOutput();
    }

    EXPECT_EQ (app.getExitCode(), 0u) << app.readAllProcessOutput();

    // Every run starts in region 2 and saves the settings on the way out.
    const auto settings = appFolder.getChildFile ("Settings.xml").loadFileAsString();
    EXPECT_TRUE (settings.contains (" REGION=\"2\"")) << settings;
    EXPECT_TRUE (settings.contains (" LOG_TO_FILE=\"TRUE\"")) << settings;
    EXPECT_TRUE (appFolder.getChildFile ("FirmwareCache").isDirectory());
    EXPECT_TRUE (appFolder.getChildFile ("DSPDesignTemplate").isDirectory());
}

TEST (ApplicationProcess, StartsWithTheDefaultsWhenItsSettingsFileIsAFifoAndKeepsTheFifoAside)
{
    XTestDisplay display;
    ASSERT_TRUE (display.isOpen()) << "this test needs an X display (run it under xvfb-run -a)";
    ASSERT_EQ (display.findWindowByTitle (title), 0u) << "another instance is already on this display";

    // Read, a FIFO waits for a writer: the start-up never showed a window.
    XTemporaryFolder home;
    const auto appFolder = home.getFolder().getChildFile (".Harborline/Harborline");
    ASSERT_TRUE (appFolder.createDirectory());
    const auto settingsFile = appFolder.getChildFile ("Settings.xml");
    ASSERT_EQ (::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0600), 0);

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFolder().getFullPathName(), appPath },
                            juce::ChildProcess::wantStdErr));
    const StopWhenDone stopper { app };

    const auto window = display.waitForViewableWindow (title, startTimeoutMs);

    // A start-up held by the FIFO is let go, so that the test ends: a writer comes and leaves at once.
    if (window == 0)
        ::close (::open (settingsFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

    ASSERT_NE (window, 0u) << "no window titled \"" << title << "\" appeared";

    const auto quitDeadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (quitTimeoutMs);
    bool quitInTime = false;

    while (! quitInTime && juce::Time::getMillisecondCounter() < quitDeadline)
    {
        display.requestClose (window);
        quitInTime = app.waitForProcessToFinish (2000);
    }

    ASSERT_TRUE (quitInTime) << app.readAllProcessOutput();
    EXPECT_EQ (app.getExitCode(), 0u) << app.readAllProcessOutput();

    // The defaults were saved in a file of their own; the FIFO lies beside it.
    struct stat aside {};
    ASSERT_EQ (::stat (appFolder.getChildFile ("Settings.xml.damaged").getFullPathName().toRawUTF8(), &aside), 0);
    EXPECT_TRUE (S_ISFIFO (aside.st_mode));
    EXPECT_TRUE (settingsFile.existsAsFile());
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("<SYSTEM_SETTINGS"));
}

TEST (ApplicationProcess, WithoutADisplayExplainsHowToRunUnderXvfb)
{
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "-u", "DISPLAY", appPath },
                            juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
    const StopWhenDone stopper { app };

    const auto output = app.readAllProcessOutput();
    ASSERT_TRUE (app.waitForProcessToFinish (quitTimeoutMs));

    EXPECT_NE (app.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("xvfb-run -a")) << output;
    EXPECT_TRUE (output.contains ("DISPLAY")) << output;
}
