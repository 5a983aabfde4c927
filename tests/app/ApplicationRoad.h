#pragma once

// What the application's roads share: the real binary started in a home of its
// own under the X display, the network side on loopback through a profile, keys
// and clicks through xdotool, and the loopback devices the roads talk to.

#include "XFakeCompactDevice.h"
#include "XFakeRackDevice.h"
#include "XTemporaryFolder.h"
#include "XTestDisplay.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace road
{
    constexpr const char* mainWindowTitle = "Harborline Dorozoro II";
    constexpr const char* questionTitle = "Please Select";

    // The framework names a pop-up menu's window so.
    constexpr const char* menuWindowTitle = "menu";

    // The main window's menu bar above the Console: the look-and-feel's default height.
    constexpr int menuBarHeight = 24;

    // The x of the menu bar's first title, "File"; the others follow it to the right.
    constexpr int fileMenuX = 15;

    // Sanitizer builds start slowly; these bound a hang, not a normal run.
    constexpr int startTimeoutMs = 60000;
    constexpr int quitTimeoutMs = 60000;

    // How long a key or click may take to show what it does before it is made again.
    constexpr int inputAnswerMs = 3000;

    // How long a pop-up menu must stay once it shows before keys go to it.
    constexpr int menuSettleMs = 300;

    // How long one run of xdotool may take: it bounds a hang, such as a focus that never comes.
    constexpr int toolTimeoutMs = 30000;

    /** Runs xdotool with the arguments; true when it succeeded. */
    bool xdotool (const juce::StringArray& arguments);

    /** Polls the condition every 50 ms until it holds or the time runs out. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs);

    /** The window id as xdotool takes it. */
    juce::String idOf (XTestDisplay::WindowId window);

    /** The application in a home of its own, with a settings file and a profile, and
        the device list (Devices.xml) it remembers when one is given. */
    class RunningApplication
    {
    public:
        RunningApplication (const juce::String& settingsAttributes, const juce::String& profile,
                            const juce::String& deviceList = {});
        ~RunningApplication();

        /** Asks the main window to close, again while it does not, until the process
            ends; kills it when it does not end in time. */
        bool closeAndWait (XTestDisplay& display);

        /** Closes the main window, answering No (do not save) to a save question;
            true when the process ended in time. */
        bool closeWithoutSaving (XTestDisplay& display);

        /** An attribute of Settings.xml's SYSTEM_SETTINGS, "absent" or "no settings". */
        juce::String setting (const char* name) const;

        /** Starts the application again once it has ended, in the same home with
            the files its last run left there; sets and returns started. */
        bool startAgain();

        /** Prints the last lines of the application's log; the destructor does so after a failure. */
        void printLogTail() const;

        static constexpr const char* applicationLogName = "DravikSystem.log";

        XTemporaryFolder home;
        juce::File appFolder;
        juce::File profileFile;
        juce::ChildProcess process;
        bool started = false;
    };

    /** Waits until the condition holds or the time-out passes; waitFor or a road's own. */
    using Wait = std::function<bool (const std::function<bool()>&, int timeoutMs)>;

    /** Presses a key in the window titled so once it shows, and waits (through
        wait) until that window goes. The key is pressed while the window holds
        the keyboard focus, and again while the window stays; false when no
        such window showed, or it did not go. */
    bool pressIn (XTestDisplay& display, const char* windowTitle, const char* key, const Wait& wait = waitFor);

    /** Clicks the menu bar's title at this x in the main window, waits for the
        menu, then presses the keys one by one (e.g. { "Down", "Down", "Return" });
        after "Right" it waits for the sub-menu it opens. */
    bool useMenu (XTestDisplay& display, XTestDisplay::WindowId mainWindow, int menuTitleX, const juce::StringArray& keys);

    /** Types a path into a file chooser titled so and opens it (or saves to it). While
        the chooser stays open it waits through wait (a road whose devices must keep
        beating passes its own), then types once more. False when no chooser showed;
        whether the file was taken, the caller sees in what follows. */
    bool typeIntoFileChooser (XTestDisplay& display, const char* chooserTitle, const juce::String& path,
                              const Wait& wait = waitFor);

    /**
        A compact and a rack DSP device on loopback, with the profile that points
        the application at them. They beat only while the test calls beat(),
        and the compact one answers the information requests that came since.
        The rack device fails reads at once (so a coming online is not held by
        read time-outs) and accepts set strings.
    */
    class LoopbackDevices
    {
    public:
        static constexpr const char* rackMac = "00-1D-C1-00-00-2A";
        // Models of the shipped device library.
        static constexpr const char* compactModel = "HALVORAN_0808";
        static constexpr const char* rackModel = "DRAVIK_1U";

        LoopbackDevices();

        bool isReady() const;

        /** The application's services on free ports, the devices' ports, one address. */
        juce::String profile() const;

        /** Both devices beat once; the compact one answers what it was asked. */
        void beat();

        /** Only the rack device beats (while it runs); the compact one stays unknown. */
        void beatRack();

        /** Only the compact device beats and answers what it was asked (while it runs). */
        void beatCompact();

        /** The frames the rack device received over TCP, as text (zero bytes as '|'). */
        juce::StringArray rackFrames() const;

        /** The rack device as it runs now; call only while it runs. */
        XFakeRackDevice& getRack() noexcept { return *rack; }

        /** The rack device goes away, as one switched off: its connections and
            its port close, it beats no more. */
        void stopRack();

        /** The rack device runs again, as one switched on: on the port it had,
            with the replies it starts with and nothing received yet. */
        void startRack();

        /** The compact device, which runs while the devices live. */
        XFakeCompactDevice& getCompact() noexcept { return compact; }

        /** The compact device goes away, as one switched off: its TCP side closes
            and it beats and answers no more. */
        void stopCompact();

        /** The compact device runs again on the port it had, nothing received yet;
            false when it could not listen there. */
        bool startCompact();

    private:
        XFakeCompactDevice compact { { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 } };
        std::vector<int> servicePorts;
        std::unique_ptr<XFakeRackDevice> rack;
        int rackPort = 0, rackUdpPort = 0;
        size_t answered = 0;
        bool compactRuns = true;
    };

    /** Writes what the window shows now as a PNG in the test's working folder
        ("road-<name>.png"), for a failure message to point at; returns its path. */
    juce::String saveWindowPicture (XTestDisplay& display, XTestDisplay::WindowId window, const juce::String& name);

    /** The device records Devices.xml in the folder lists, by element name, sorted. */
    juce::StringArray listedDevices (const juce::File& appFolder);

    /** A road's test: an X display of true colour, xdotool, no other instance. */
    class RoadTest : public ::testing::Test
    {
    protected:
        void SetUp() override;

        /** A line through the network view's first row of tiles. */
        static constexpr int tileLineY = menuBarHeight + 136;

        /** The device tiles that line crosses, left to right: runs of other
            colours than the canvas's, as wide as a tile, with canvas after them. */
        std::vector<juce::Range<int>> tileRuns (XTestDisplay::WindowId window);

        /** Waits until the start-up has built the network view, then gives the main
            window this size at the screen's top left and waits until it has it. */
        bool resizeAfterStartUp (XTestDisplay::WindowId window, int width, int height);

        /** The menu bar's titles left of the view buttons, left to right: runs of columns
            with dark (text) pixels, the words of one title closer together than two titles.
            A title that a button covers, whole or in part, is not among them. */
        std::vector<juce::Range<int>> menuTitleRuns (XTestDisplay::WindowId window);

        XTestDisplay display;
    };
}
