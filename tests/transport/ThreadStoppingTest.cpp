#include "transport/ThreadStopping.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"

#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace
{
    /** Loops until told to exit, or, when stubborn, until released. */
    class LoopingThread final : public juce::Thread
    {
    public:
        explicit LoopingThread (bool ignoreExit) : juce::Thread ("Stubborn Loop"), stubborn (ignoreExit) {}
        ~LoopingThread() override { stopThread (1000); }

        void run() override
        {
            running = true;

            while (stubborn ? ! released.load() : ! threadShouldExit())
                sleep (5);
        }

        const bool stubborn;
        std::atomic<bool> running { false }, released { false };
    };

    bool waitForStart (const LoopingThread& thread)
    {
        for (int i = 0; i < 200 && ! thread.running; ++i)
            juce::Thread::sleep (5);

        return thread.running;
    }
}

TEST (ThreadStopping, AThreadThatEndsInTimeIsStoppedWithoutALine)
{
    XLogCapture capture (XUtility::XlogDebug);
    LoopingThread thread (false);
    thread.startThread();
    ASSERT_TRUE (waitForStart (thread));

    EXPECT_TRUE (ThreadStopping::stopOrLogKill (thread, 2000));
    EXPECT_FALSE (thread.isThreadRunning());

    // Not running at all is no kill either.
    EXPECT_TRUE (ThreadStopping::stopOrLogKill (thread, 0));
    EXPECT_TRUE (capture.getMessages().isEmpty()) << capture.getMessages().joinIntoString ("\n");
}

TEST (ThreadStopping, AThreadKilledAtItsTimeOutIsLoggedByNameBeforeTheKill)
{
    // Here a kill ends the process (the unwind meets the thread entry's catch-all),
    // so it runs in a child, whatever its end. The child is this program run
    // afresh: a forked copy would carry the threads of earlier tests, which is
    // unsafe (ThreadSanitizer refuses to start a thread in it). The fresh run
    // repeats this test from its start, so the log folder reaches it through
    // the environment, and its log lands there for this process to read.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    constexpr const char* logFolderVariable = "HARBORLINE_KILLED_THREAD_LOG_FOLDER";
    std::unique_ptr<XTemporaryFolder> ownFolder;

    if (std::getenv (logFolderVariable) == nullptr)
    {
        ownFolder = std::make_unique<XTemporaryFolder>();
        ::setenv (logFolderVariable, ownFolder->getFolder().getFullPathName().toRawUTF8(), 1);
    }

    const juce::File logFolder (juce::String::fromUTF8 (std::getenv (logFolderVariable)));

    EXPECT_EXIT (
        {
            auto& settings = XSystemSettings::XgetSystemSettings();
            settings.applicationDataFolder = logFolder.getFullPathName();
            settings.logToFile = true;
            XUtility::XcurrentLogLevel = XUtility::XlogError;
            XUtility::XopenLogFile();

            LoopingThread thread (true);
            thread.startThread();

            if (waitForStart (thread))
                ThreadStopping::stopOrLogKill (thread, 50);

            thread.released = true;
            thread.stopThread (1000);
            std::_Exit (0);
        },
        [] (int) { return true; }, "");

    ::unsetenv (logFolderVariable);

    const juce::String killLine ("ThreadStopping::stopOrLogKill: Thread \"Stubborn Loop\" did not stop within 50 ms and is killed");
    juce::StringArray lines;

    for (const auto& file : logFolder.findChildFiles (juce::File::findFiles, false))
        lines.addLines (file.loadFileAsString());

    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const juce::String& line) { return line.endsWith (killLine); }))
        << lines.joinIntoString ("\n");
}
