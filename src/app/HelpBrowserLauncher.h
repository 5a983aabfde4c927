#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

/**
    Shows a web address in the machine's web browser without waiting for it.

    The first of the browser programs found on the PATH is started with the
    address as its one argument (no shell reads it), in a session of its own
    and without the application's open files. A thread of this object waits
    for each program it started, so none is left behind as a zombie; when no
    browser program exists, or the one started ends in failure (xdg-open does
    when no browser is configured), the owner hears of it on the message
    thread, to tell the user.

    Owned by the Console. Destroying it stops the waiting; browsers keep
    running. open() and the handler: message thread.
*/
class HelpBrowserLauncher final : private juce::Thread,
                                  private juce::AsyncUpdater
{
public:
    using NoBrowserHandler = std::function<void (const juce::String& address)>;

    /** The programs tried, in order: the desktop's opener, then Debian's choices and two browsers. */
    static juce::StringArray getDefaultBrowsers();

    HelpBrowserLauncher (NoBrowserHandler onNoBrowser, juce::StringArray browsers = getDefaultBrowsers());
    ~HelpBrowserLauncher() override;

    /** Starts the browser on the address, or tells the handler at once that there is none. */
    void open (const juce::String& address);

    /** The full path of the first browser program on the PATH; empty when none is there. */
    juce::String findBrowser() const;

private:
    struct Started
    {
        int processId = 0;
        juce::String address;
    };

    void run() override;
    /** Collects the programs that ended; true when none is left running. */
    bool reapEnded();
    void handleAsyncUpdate() override;
    void failed (const juce::String& address);

    NoBrowserHandler onNoBrowser;
    juce::StringArray browsers;

    juce::CriticalSection lock;
    std::vector<Started> started;           // guarded by lock
    juce::StringArray failedAddresses;      // guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpBrowserLauncher)
};
