/*
 * Starts small shell scripts in place of real browsers and checks what the launcher passes to them
 * and what it reports back. PATH holds just the fixture's bin folder, so the scripts a test writes
 * there decide which browser can be found. A started script leaves a record file for the test to
 * read, while addresses that no browser took collect in noBrowserAddresses. The last test starts
 * nothing and looks at the message box alone.
 */
#include "app/ConsoleDialogs.h"
#include "app/HelpBrowserLauncher.h"

#include "WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XScopedEnvironmentVariable.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    /**
        A PATH of one folder holding scripts that stand in for browsers: each
        writes its arguments and its open descriptors into a file and ends
        with the status it was made with.
    */
    class HelpBrowser : public ::testing::Test
    {
    protected:
        juce::File makeBrowser (const juce::String& name, int exitStatus)
        {
            // The record is written under a .part name and then renamed, so a test that sees the
            // file sees it complete. ls and mv need full paths because PATH has no system folders.
            const auto script = folder.writeFile ("bin/" + name,
                "#!/bin/sh\n"
                "printf '%s\\n' \"$@\" > '" + record.getFullPathName() + ".part'\n"
                "/bin/ls /proc/$$/fd >> '" + record.getFullPathName() + ".part'\n"
                "/bin/mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n"
                "exit " + juce::String (exitStatus) + "\n");
            script.setExecutePermission (true);
            return script;
        }

        /** Opens the address and runs the message loop until the browser has run and ended. */
        void openAndWait (HelpBrowserLauncher& launcher, const juce::String& address)
        {
            launcher.open (address);
            pumpUntil ([this] { return record.existsAsFile(); }, 5000);
            // The record appears before the script exits, so its end needs a wait of its own; the
            // short pump after it lets a late report arrive.
            pumpUntil ([] { return ! hasChildren(); }, 5000);
            pumpFor (50);
        }

        /** True while the process has a child, running or ended and not yet collected;
            looks without collecting it. */
        static bool hasChildren()
        {
            siginfo_t info {};
            // WNOWAIT leaves an ended child for the launcher to collect. With WNOHANG a running
            // child also gives 0; having no child at all gives -1.
            return waitid (P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XTemporaryFolder folder;
        // Built from folder, as path is, so both must stay declared after it.
        juce::File record { folder.getFolder().getChildFile ("browser-record.txt") };
        XScopedEnvironmentVariable path { "PATH", folder.getFolder().getChildFile ("bin").getFullPathName().toRawUTF8() };
        juce::StringArray noBrowserAddresses;
        HelpBrowserLauncher::NoBrowserHandler noBrowser { [this] (const juce::String& a) { noBrowserAddresses.add (a); } };
    };

    // A shell would split this at the & and the semicolon, and run touch, creating a file named x.
    const juce::String address ("https://h.example/guide.pdf?a=1&b=$(touch x);echo");
}

TEST_F (HelpBrowser, WithoutABrowserSaysSoAtOnceAndStartsNothing)
{
    folder.getFolder().getChildFile ("bin").createDirectory();
    HelpBrowserLauncher launcher (noBrowser);

    EXPECT_EQ (launcher.findBrowser(), "");
    // No message loop runs before the checks, so the handler must be called within open.
    launcher.open (address);

    EXPECT_EQ (noBrowserAddresses, juce::StringArray (address));
    EXPECT_FALSE (hasChildren());
}

TEST_F (HelpBrowser, GivesTheAddressAsOneArgumentToTheFirstBrowserFoundAndLeavesNoChildBehind)
{
    makeBrowser ("x-www-browser", 0);
    const auto opener = makeBrowser ("xdg-open", 0);
    // Far above the few the shell opens for itself.
    const int folderFile = ::open (record.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY);
    // F_DUPFD returns the lowest free descriptor from 200 up, without close-on-exec, so a plain
    // fork and exec would pass it on.
    const int heldOpen = fcntl (folderFile, F_DUPFD, 200);
    ::close (folderFile);
    ASSERT_GE (heldOpen, 200);

    HelpBrowserLauncher launcher (noBrowser);
    EXPECT_EQ (launcher.findBrowser(), opener.getFullPathName());
    openAndWait (launcher, address);
    ::close (heldOpen);

    const auto lines = juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_EQ (lines[0], address) << "no shell read the address";
    EXPECT_FALSE (lines.contains (juce::String (heldOpen))) << "the browser got none of the application's open files";
    EXPECT_TRUE (noBrowserAddresses.isEmpty());
    EXPECT_FALSE (hasChildren()) << "the browser's process was collected";
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").existsAsFile());
}

TEST_F (HelpBrowser, AnOpenerThatFindsNoBrowserIsReportedOnTheMessageThread)
{
    makeBrowser ("xdg-open", 3);   // xdg-open's "no tool found"
    HelpBrowserLauncher launcher (noBrowser);

    openAndWait (launcher, address);

    EXPECT_EQ (noBrowserAddresses, juce::StringArray (address));
    EXPECT_FALSE (hasChildren());
}

TEST_F (HelpBrowser, TheMessageNamesTheAddress)
{
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;

    ConsoleDialogs::showNoBrowser (address);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "message row 440" + address);
}
