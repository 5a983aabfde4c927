/*
 * Finds a browser program, starts it as a child process and watches how it ends. open() runs on
 * the message thread and puts each child into a list that the thread shares under the lock. The
 * thread polls that list, removes children that have ended and queues the addresses of failed
 * ones. An async update then carries those addresses back to the message thread, where the handler
 * is called.
 */
#include "app/HelpBrowserLauncher.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    constexpr int pollMs = 100;
    constexpr int stopTimeoutMs = 2000;
    constexpr int execFailed = 127;

    /** Starts the program with one argument; its process id, or -1. */
    int startProgram (const juce::String& program, const juce::String& argument)
    {
        // Prepared before the fork: the child may only make plain system calls.
        const std::string path = program.toStdString();
        const std::string arg = argument.toStdString();
        char* const argv[] = { const_cast<char*> (path.c_str()), const_cast<char*> (arg.c_str()), nullptr };

        const auto child = fork();

        if (child == 0)
        {
            setsid();
            // Closes descriptors from 3 upwards, leaving standard input, output and error open for
            // the browser.
            syscall (SYS_close_range, 3u, ~0u, 0u);   // the application's sockets and files stay ours
            execv (path.c_str(), argv);
            // Reached only when execv fails. _exit skips the exit handlers and stream buffers
            // copied from the parent; the code 127 is not zero, so reapEnded() reports the address
            // as failed.
            _exit (execFailed);
        }

        return child;
    }
}

juce::StringArray HelpBrowserLauncher::getDefaultBrowsers()
{
    return { "xdg-open", "x-www-browser", "sensible-browser", "firefox", "chromium" };
}

HelpBrowserLauncher::HelpBrowserLauncher (NoBrowserHandler handler, juce::StringArray browserPrograms)
    : juce::Thread ("Help browser"), onNoBrowser (std::move (handler)), browsers (std::move (browserPrograms))
{
}

HelpBrowserLauncher::~HelpBrowserLauncher()
{
    cancelPendingUpdate();
    signalThreadShouldExit();
    notify();
    stopThread (stopTimeoutMs);
}

juce::String HelpBrowserLauncher::findBrowser() const
{
    const auto folders = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    // Browsers form the outer loop, so their order outranks the PATH order: xdg-open in the last
    // folder wins over firefox in the first.
    for (const auto& browser : browsers)
        for (const auto& folder : folders)
            if (folder.isNotEmpty())
                if (const auto file = juce::File (folder).getChildFile (browser);
                    file.existsAsFile() && access (file.getFullPathName().toRawUTF8(), X_OK) == 0)
                    return file.getFullPathName();

    return {};
}

void HelpBrowserLauncher::open (const juce::String& address)
{
    const auto browser = findBrowser();
    const auto processId = browser.isEmpty() ? -1 : startProgram (browser, address);

    // No browser found and a failed fork both give -1, and the handler then runs before open()
    // returns.
    if (processId <= 0)
    {
        failed (address);
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        started.push_back ({ processId, address });
    }

    // Started on the first browser; it then sleeps while nothing runs.
    if (! isThreadRunning())
        startThread();

    notify();
}

void HelpBrowserLauncher::run()
{
    // Waits without limit when the list is empty, otherwise 100 ms. A notify() that arrives just
    // before the wait is remembered, so a newly added child is not missed.
    while (! threadShouldExit())
        wait (reapEnded() ? -1 : pollMs);
}

bool HelpBrowserLauncher::reapEnded()
{
    const juce::ScopedLock sl (lock);

    for (auto it = started.begin(); it != started.end();)
    {
        int status = 0;
        // WNOHANG returns 0 at once for a running child, so the lock is not held while a browser
        // stays open.
        const auto result = waitpid (it->processId, &status, WNOHANG);

        if (result == 0 || (result < 0 && errno == EINTR))
        {
            ++it;
            continue;
        }

        // Death by a signal counts as failure too, not just a non-zero exit code.
        if (result > 0 && ! (WIFEXITED (status) && WEXITSTATUS (status) == 0))
        {
            failedAddresses.add (it->address);
            triggerAsyncUpdate();
        }

        it = started.erase (it);
    }

    return started.empty();
}

void HelpBrowserLauncher::handleAsyncUpdate()
{
    juce::StringArray addresses;

    {
        const juce::ScopedLock sl (lock);
        // Emptied under the lock but reported outside it, so a slow handler does not hold up the
        // thread. Several failures may share one update, hence a list.
        addresses.swapWith (failedAddresses);
    }

    for (const auto& address : addresses)
        failed (address);
}

void HelpBrowserLauncher::failed (const juce::String& address)
{
    if (onNoBrowser != nullptr)
        onNoBrowser (address);
}
