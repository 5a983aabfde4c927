#pragma once

// What the roads of a rack DSP device's design share: a project whose rack
// device is mapped to the loopback rack device, opened in the real binary's
// window at a known size, its design loaded into the device (which keeps it),
// and the device's design and module panels opened with the mouse.

#include "ApplicationRoad.h"

#include "XFakeRackStore.h"

#include <vector>

namespace road
{
    class RackDesignRoad : public RoadTest
    {
    protected:
        RackDesignRoad();
        void SetUp() override;

        /** The rack device keeps what is loaded into it and names an update port of its own. */
        void prepareRack();

        /** The rack device goes away, as one switched off: its connections and ports close. */
        void switchRackOff();

        /** The rack device runs again on its MAC and ports, with the design it held or with nothing. */
        void switchRackOn (bool keepingDesign);

        /** The rack device is switched off for the time given and on again (beating meanwhile
            stops, as it does for a rack that reboots). */
        void restartRack (int offMilliseconds, bool keepingDesign);

        /** A module of the fixture's design: its type, inputs and place in the design. */
        struct Module
        {
            int typeID;
            int inputChannels;
            juce::Point<int> position;
        };

        static constexpr int trimTypeID = 42, peqTypeID = 1;
        static constexpr juce::uint64 rackKey = 0x001DC100002Aull;

        /** The project's DSP device: its type and the loopback device it is mapped to, and the
            element the application's device list records that device under. */
        struct ProjectDevice
        {
            int typeID;
            juce::uint64 key;
            const char* listedAs;
        };

        static constexpr ProjectDevice rackDevice { 701001, rackKey, "DEVICE_DRAVIK" };

        /** One trim module of one channel, whose control panel opens beside it in the
            enlarged design panel. */
        static std::vector<Module> trimOnly()   { return { { trimTypeID, 1, { 450, 450 } } }; }

        /** Saves a project with one DSP device (the rack device unless another is
            given), mapped to its loopback device, whose design holds the modules,
            and the number of project presets given ("Preset 1", ...), each holding
            the modules' values; false when it failed. */
        static bool saveFixture (const juce::File& file, const std::vector<Module>& modules = trimOnly(), int presets = 0,
                                 const ProjectDevice& device = rackDevice);

        /** waitFor, with the rack device beating about once a second (unless it is kept
            silent) so that it stays online. */
        bool waitBeating (const std::function<bool()>& condition, int timeoutMs);
        Wait beatingWait();

        /** Whether the frame's text, behind ESC, starts so. */
        static bool startsWith (const XFakeRackDevice::Bytes& frame, const juce::String& start);

        /** The rack answers every frame from its store but the netlist's upload, which it
            answers with the frame given; with none, it takes the netlist and never answers. */
        void answerTheNetlistWith (const XFakeRackStore::Bytes& answer);

        /** The frames the rack device received that start so. */
        std::vector<XFakeRackDevice::Bytes> framesStartingWith (const juce::String& start);

        /** How long ago (ms) the last frame came that starts so; a very long time when none came. */
        double sinceLastFrame (const juce::String& start);

        static bool isDesignModeRed (std::uint32_t pixel);
        static bool isOnlineModeBlue (std::uint32_t pixel);

        /** The x of the middle of the mode button in the project's title bar, in the colour
            of one mode (red for design, light blue online): the first run of that colour wider
            than 40 pixels, broken by its text only; 0 when none shows. */
        int findModeButton (XTestDisplay::WindowId window, bool (*isModeColour) (std::uint32_t) = isDesignModeRed);

        /** Whether the mode button shows design mode: a red one ("Load Design to Device(s)"), and
            no button of the light blue it has online ("Go Back to Design Mode") anywhere in the
            title bar. Found where they are now: the layout of a window resized while the project
            opened may settle later. */
        bool showsDesignMode (XTestDisplay::WindowId window);

        /** Whether the window shows its project at the size the road gives it: painted to its
            far corner (a window not yet painted since it grew is black there, and what it shows
            elsewhere is what it drew before) with the mode button in the title bar. */
        bool showsProjectAtRoadSize (XTestDisplay::WindowId window);

        /** Whether the load dialog's "Online Status" column shows a device ON (green) and none OFF (red). */
        bool showsEveryDeviceOn (XTestDisplay::WindowId dialog);

        /** The x of the middle of a slider's knob whose track runs along this row between
            the two x, the slider selected or not; 0 when none shows (a pressed knob is tinted
            and not found). */
        int findSliderThumb (XTestDisplay::WindowId window, int left, int right, int y);

        /** The x of the middle of the gain slider's thumb in the trim module's control panel; 0 when none shows. */
        int findGainThumb (XTestDisplay::WindowId window)   { return findSliderThumb (window, gainTrackLeft, gainTrackRight, gainThumbY); }

        static void click (XTestDisplay::WindowId window, juce::Point<int> at, int button = 1);
        static void doubleClick (XTestDisplay::WindowId window, juce::Point<int> at);

        /** Presses the left button at from, moves to to in two steps and lets go, as a hand does. */
        static void drag (XTestDisplay::WindowId window, juce::Point<int> from, juce::Point<int> to);

        // Positions in the main window at this size: the rack device's tile in the project view,
        // the enlarge button of its design panel once open, and the trim module in that panel.
        static constexpr int windowWidth = 1260, windowHeight = 980;
        static constexpr juce::Point<int> rackTile { 376, 100 }, enlargeButton { 656, 63 }, trimModule { 753, 530 };

        // Points of the design panel's title bar once open, and once enlarged; the project
        // view's canvas shows at both before.
        static constexpr juce::Point<int> designPanelTitle { 540, 63 }, enlargedPanelTitle { 800, 63 };

        // A point of the project view's canvas, and its colour online once nothing dims it.
        static constexpr juce::Point<int> projectCanvas { 700, 600 };
        static constexpr std::uint32_t readyCanvasColour = 0xEAEAEA;

        // The trim module's control panel opens beside the module in the enlarged design panel; its
        // gain slider, too short for its value below the track, shows it to the right of the track,
        // and its knob's middle lies on this row.
        static constexpr int gainTrackLeft = 872, gainTrackRight = 928, gainThumbY = 575;
        static constexpr int titleBarY = menuBarHeight + 17;
        static constexpr const char* loadDialogTitle = "Load Design to Device(s)";
        static constexpr const char* nativeStringTitle = "Control Object Native Control String";

        /** Starts the application and waits for its main window. */
        void start (RunningApplication& app, XTestDisplay::WindowId& window);

        /** File, Open Project...: the fixture, mapped to the rack device; then the window at a
            known size, with the project's "Load Design to Device(s)" button. */
        void openFixture (XTestDisplay::WindowId window);

        /** The mode button compiles (an unsaved project is saved first) and asks in the load dialog,
            which this returns. It is pressed again only while it still shows design mode: a press
            while the project prepares to go online would take it back to design. */
        XTestDisplay::WindowId pressLoad (XTestDisplay::WindowId window);

        /** Ok (the load dialog's first button) pushes the design. The window shows at a default size
            before it takes the dialog's: the button is found from the size it has at each try. */
        void pressOk (XTestDisplay::WindowId dialog);

        /** Cancel, the load dialog's second button, found as Ok is. */
        void pressCancel (XTestDisplay::WindowId dialog);

        /** Whether the load dialog's first row offers to skip the load ("Skip loading! Use device
            current parameters"): its green remark runs on far to the right, where the remarks of a
            load ("Load design to device", "Load design and parameters to device") end before. The
            remark is looked at once the dialog has drawn it. */
        bool offersSkippingTheLoad (XTestDisplay::WindowId dialog);

        /** Online, back to design mode, then Load: the rack holds the design, so its row in the
            dialog (given in dialog) offers to skip the load. */
        void openTheLoadOfferingTheSkip (RunningApplication& app, XTestDisplay::WindowId& window,
                                         XTestDisplay::WindowId& dialog);

        /** The right end of the green remarks the load dialog shows now; 0 while it shows none. */
        int remarkEnd (XTestDisplay::WindowId dialog);

        /** Starts the application on a saved fixture and opens it, once the project's device is
            known, in a window of known size. */
        void openProject (RunningApplication& app, XTestDisplay::WindowId& window);

        /** Opens the fixture (openProject), and presses the mode button and then Ok in the load
            dialog, which pushes the design right away: the device's own online checks, begun when
            it appeared, may still be running. */
        void openAndLoad (RunningApplication& app, XTestDisplay::WindowId& window, std::uint32_t* designCanvasColour = nullptr);

        /** Waits until the device has run the pushed design and the going-online notice, which
            dims the project view, has gone. */
        bool waitUntilOnline (XTestDisplay::WindowId window);

        /** Whether the project's device was told to run a loaded netlist. */
        virtual bool hasRunANetlist();

        /** Waits, the device beating and nothing clicked, until the load Ok just began either
            shows the project online and ready or tells of a failure; true when it went online. */
        bool loadEnds (XTestDisplay::WindowId window);

        /** Starts the application on the saved fixture, opens the project, loads it into the
            device and waits until it is online and ready. */
        void goOnline (RunningApplication& app, XTestDisplay::WindowId& window);

        /** Loads again and again, as a user would, until the load dialog offers to load the whole
            design rather than to skip it; the dialog then shown, or 0. */
        XTestDisplay::WindowId loadUntilTheWholeDesignIsOffered (XTestDisplay::WindowId window, int timeoutMs);

        /** The writes of the trim module's parameters the project's device received: "Set" and
            "SetStr" frames of its targets, for the rack device. */
        virtual size_t moduleWrites();

        /** Clicks the trim panel's Mute button. */
        static void clickMute (XTestDisplay::WindowId window)   { click (window, trimMuteButton); }

        /** Clicks Mute now and then, as a user would, until a write of the module reaches the
            device; false when none did in time. */
        bool muteReachesDevice (XTestDisplay::WindowId window, int timeoutMs);

        /** Clicks Mute now and then until a warning shows; false when none did in time. */
        bool warnedWhileClickingMute (XTestDisplay::WindowId window, int timeoutMs);

        static constexpr const char* warningTitle = "Warning Detected!";
        static constexpr int clickIntervalMs = 1500;

        // The Mute button of the trim module's control panel, below its gain slider.
        static constexpr juce::Point<int> trimMuteButton { 916, 615 };

        /** Online, the mode button ("Go Back to Design Mode") asks whether to copy the devices'
            values back: No, and design mode shows again. */
        bool goBackToDesign (XTestDisplay::WindowId window);

        /** Opens the rack device's design in a panel of its own, enlarged; false when it did not show. */
        bool openDesignPanel (XTestDisplay::WindowId window);

        /** In the enlarged design panel, opens a module's control panel by a double click on
            the module until shown holds. */
        bool openModulePanel (XTestDisplay::WindowId window, juce::Point<int> module, const std::function<bool()>& shown);

        /** Opens the design panel and the trim module's control panel from it; the x of the
            gain slider's thumb, 0 when it did not show. */
        int openTrimPanel (XTestDisplay::WindowId window);

        bool rackBeats = true;
        bool compactBeats = false;
        ProjectDevice projectDevice = rackDevice;

        XTemporaryFolder files;
        const juce::File fixture { files.getFolder().getChildFile ("road.pjxml") };
        XFakeRackStore store;
        LoopbackDevices devices;

        // The device's update port: value reports go out on that connection only. A road
        // that restarts the device makes it again on the same port.
        std::unique_ptr<XFakeRackDevice> updates = std::make_unique<XFakeRackDevice>();
        int updatePort = 0;

        // The rack answers from the store while this lives; it goes before the store.
        XFakeRackDevice::Answering rackAnswering;
    };
}
