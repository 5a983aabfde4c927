// The roads of a preset recalled online and of a rack that comes back: a recall
// is reported done only once the device took it, on a rack and on a compact DSP
// device, and one the device holds unanswered ends by the load step's time-out,
// the device named as one that took it late once it does;
// a rack that stalls and restarts empty after a recall, refusing the
// connection a second recall asks for while it starts, in a project with other
// devices, is found again and its loss is named once; in the three-device
// project the compact device that restarts empty later is named in a box that
// stays until it is answered.

#include "RackDesignRoad.h"

#include "app/StartUpRegistrations.h"
#include "compile/XSchematicContainer.h"
#include "gui/editors/DesignLossWatch.h"
#include "containers/XBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "model/XConnectivityComponent.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XNamedComponent.h"
#include "schematic/XDSPCompilableComponent.h"
#include "services/ServiceLifecycle.h"

#include "XFakeCompactStore.h"
#include "XFakeDiscoveredDevice.h"
#include "XScopedShippedDefinitions.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace road;

namespace
{
    /** What the roads below share: the title bar's preset list, the boxes the application shows, and
        the rack's restart, as OnlineRackRoad has it. */
    class DeviceAnswerRoad : public RackDesignRoad
    {
    protected:
        /** Opens the title bar's preset list and chooses the entry below the one chosen now. */
        void chooseNextPreset (XTestDisplay::WindowId window)
        {
            chooseEntryDown (window, 1);
        }

        /** After a recall some devices did not take, the list names them and has no entry chosen:
            chooses the preset of the list's first entry below "Select Preset", as the user who tries
            the same preset again does. */
        void chooseFirstPresetAgain (XTestDisplay::WindowId window)
        {
            chooseEntryDown (window, 2);
        }

        /** Opens the title bar's preset list, goes down this many entries and chooses the one reached.
            The list takes no pick while a recall waits for the devices: it is opened once it does. */
        void chooseEntryDown (XTestDisplay::WindowId window, int entries)
        {
            ASSERT_TRUE (waitBeating ([&]
            {
                click (window, presetList);
                return display.waitForViewableWindow (menuWindowTitle, inputAnswerMs) != 0;
            }, startTimeoutMs)) << "the preset list did not open";

            for (int entry = 0; entry < entries; ++entry)
                xdotool ({ "key", "Down" });

            xdotool ({ "key", "Return" });
        }

        bool showsBox (const char* title)                   { return display.findWindowByTitle (title) != 0; }
        bool showsAnyBox()                                  { return showsBox (informationTitle) || showsBox (warningTitle); }

        static constexpr const char* informationTitle = "Application Information";

        static constexpr ProjectDevice compactDevice { 700000, 0x001122334455ull, "DEVICE_HALVORAN" };

        // The project title bar's preset list, in the main window at the fixture's size.
        static constexpr juce::Point<int> presetList { 905, titleBarY };
    };
}

//==============================================================================
namespace
{
    /** A device family a recall road runs with. */
    enum class Family { rack, compact };

    class PresetRecallRoad : public DeviceAnswerRoad,
                             public ::testing::WithParamInterface<Family>
    {
    protected:
        PresetRecallRoad()
        {
            if (GetParam() == Family::compact)
            {
                rackBeats = false;
                compactBeats = true;
                projectDevice = compactDevice;
            }
        }

        void SetUp() override
        {
            DeviceAnswerRoad::SetUp();

            // Each device answers from its store, but a recall only as the test lets it: it
            // holds the device's thread meanwhile, so the device takes nothing else either.
            recallAnswering = devices.getRack().answerWith ([this] (const XFakeRackStore::Bytes& frame)
            {
                return isRecall (frame) ? answerRecall (store.answer (frame), XFakeRackDevice::frame ("Error"))
                                        : store.answer (frame);
            });

            compactAnswering = devices.getCompact().answerWith ([this] (const XFakeCompactStore::Bytes& frame)
                                                                -> std::optional<XFakeCompactStore::Bytes>
            {
                if (! isRecall (frame))
                    return compactStore.answer (frame);

                constexpr juce::uint8 refusedCode = 3;
                return answerRecall (*compactStore.answer (frame), devices.getCompact().acknowledgement (frame, refusedCode));
            });
        }

        // A recall still held lets the device's thread go, so that the answers can end.
        void TearDown() override
        {
            recallsHeld = false;
            DeviceAnswerRoad::TearDown();
        }

        /** Rack: a set of the current preset. Compact: CPU command 49. */
        static bool isRecall (const XFakeRackStore::Bytes& frame)
        {
            return startsWith (frame, "Set /Dev/CurrentPreset:") || isCompactCommand (frame, 49);
        }

        /** Compact: the device was told to run a netlist (CPU command 39). */
        bool hasRunANetlist() override
        {
            if (GetParam() == Family::rack)
                return DeviceAnswerRoad::hasRunANetlist();

            for (const auto& frame : devices.getCompact().getTcpFrames())
                if (isCompactCommand (frame, 39))
                    return true;

            return false;
        }

        /** A compact device's TCP frame of the CPU command: payload type 1 at byte 17, the command at 19 and 20. */
        static bool isCompactCommand (const XFakeRackStore::Bytes& frame, int command)
        {
            return frame.size() > 20 && frame[0] == 0x04 && frame[17] == 1 && ((frame[19] << 8) | frame[20]) == command;
        }

        /** On the device's thread: waits while recalls are held, then takes or refuses the recall. */
        XFakeRackStore::Bytes answerRecall (XFakeRackStore::Bytes taken, XFakeRackStore::Bytes refused)
        {
            ++recallsArrived;

            for (auto until = juce::Time::getMillisecondCounterHiRes() + startTimeoutMs;
                 recallsHeld && juce::Time::getMillisecondCounterHiRes() < until;)
                juce::Thread::sleep (20);

            return refuseRecalls ? refused : taken;
        }

        XFakeCompactStore compactStore { devices.getCompact() };
        std::atomic<bool> recallsHeld { false }, refuseRecalls { false };
        std::atomic<int> recallsArrived { 0 };

        // The devices answer through the fixture while these live; they go before what they read.
        XFakeRackDevice::Answering recallAnswering;
        XFakeCompactDevice::Answering compactAnswering;
    };
}

TEST_P (PresetRecallRoad, ARecallIsReportedDoneOnlyOnceTheDeviceTookItNotWhenItRefusedItAndNotLaterThanTheLoadStepTimeOut)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2, projectDevice));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    // A load step's time-out shorter than the device holds a recall below, long enough for every load step.
    constexpr int loadStepSeconds = 15;
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\" LOAD_STEP_TIMEOUT=\""
                                + juce::String (loadStepSeconds) + "\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));

    // The device stalls on the recall of the first preset: nothing may say it is done meanwhile.
    recallsHeld = true;
    ASSERT_NO_FATAL_FAILURE (chooseNextPreset (window));
    ASSERT_TRUE (waitBeating ([&] { return recallsArrived > 0; }, startTimeoutMs)) << "the device got no recall";
    EXPECT_FALSE (waitBeating ([&] { return showsAnyBox(); }, inputAnswerMs))
        << "the recall was reported before the device answered: see " << saveWindowPicture (display, window, "stalled-recall");

    // The device takes it, and only now is it reported done.
    recallsHeld = false;
    ASSERT_TRUE (waitBeating ([&] { return showsAnyBox(); }, startTimeoutMs)) << "the recall the device took was never reported";
    // One look at the window tree just after the box was found can miss it (met on a loaded
    // machine): which box it is, is waited for.
    // The box is then answered by what the wait found, not by another look.
    const bool informationShown = waitBeating ([&] { return showsBox (informationTitle); }, inputAnswerMs);
    EXPECT_TRUE (informationShown)
        << "a warning shown: " << showsBox (warningTitle) << "; see " << saveWindowPicture (display, window, "taken-recall");
    ASSERT_TRUE (pressIn (display, informationShown ? informationTitle : warningTitle, "Return", beatingWait()));

    // The device refuses the next recall: it is not reported done. The box before may still be
    // found while it closes, so the answer is awaited by its own title.
    refuseRecalls = true;
    ASSERT_NO_FATAL_FAILURE (chooseNextPreset (window));
    ASSERT_TRUE (waitBeating ([&] { return recallsArrived == 2; }, startTimeoutMs)) << "the device got no second recall";
    EXPECT_TRUE (waitBeating ([&] { return showsBox (warningTitle); }, startTimeoutMs))
        << "the refused recall was never answered as refused: see " << saveWindowPicture (display, window, "refused-recall");
    EXPECT_FALSE (showsBox (informationTitle)) << "a recall the device refused was reported done";
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));

    // The device takes the next recall in and says nothing, its thread held as one that stopped
    // reading: the recall ends once the load step's time-out has passed, while the device still
    // holds it, and not behind the device's own time-outs.
    refuseRecalls = false;
    recallsHeld = true;
    ASSERT_NO_FATAL_FAILURE (chooseNextPreset (window));
    ASSERT_TRUE (waitBeating ([&] { return recallsArrived == 3; }, startTimeoutMs)) << "the device got no third recall";
    const auto arrivedAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (waitBeating ([&] { return showsBox (warningTitle); }, startTimeoutMs))
        << "the recall the device held was never answered: see " << saveWindowPicture (display, window, "held-recall");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - arrivedAt, (loadStepSeconds + 10) * 1000.0)
        << "the recall waited for the device rather than for the load step's time-out";
    EXPECT_FALSE (showsBox (informationTitle)) << "a recall the device never answered was reported done";

    // Let go, the device carries the held recall out after all: the application names it as one that
    // took the preset late.
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));
    recallsHeld = false;
    EXPECT_TRUE (waitBeating ([&] { return showsBox (informationTitle); }, startTimeoutMs))
        << "the device's late word went unseen: see " << saveWindowPicture (display, window, "late-recall");
}

INSTANTIATE_TEST_SUITE_P (Families, PresetRecallRoad, ::testing::Values (Family::rack, Family::compact),
                          [] (const ::testing::TestParamInfo<Family>& family)
                          { return family.param == Family::rack ? "Rack" : "Compact"; });

//==============================================================================
namespace
{
    /** A second rack device on loopback beside the fixture's: its own MAC, ports, update port and
        store, beating once a second from its own thread while it lives. */
    class SecondRack
    {
    public:
        static constexpr const char* mac = "00-1D-C1-00-00-2B";
        static constexpr juce::uint64 key = 0x001DC100002Bull;

        explicit SecondRack (int rackServicePort)
            : store (XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::paramSectionOffset)
        {
            answering = device.answerWith ([this] (const XFakeRackStore::Bytes& frame) { return store.answer (frame); });
            device.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
            device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", {
                { "/Int/SrcMac", mac }, { "/Int/DestMac", "00-00-00-00-00-00" }, { "/Sys/Ip", "127.0.0.1" },
                { "/Sys/CtrlPort", juce::String (device.getPort()) }, { "/Sys/UpdatePort", juce::String (updates.getPort()) },
                { "/Sys/Mac", mac }, { "/Dev/Model", LoopbackDevices::rackModel }, { "/Dev/Name", "Rack 2" } }));
            updates.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));

            beater = std::thread ([this, rackServicePort]
            {
                auto heartBeat = XFakeRackDevice::heartBeatSegments (mac, "127.0.0.1", device.getPort());

                for (auto& segment : heartBeat)
                    if (segment.first == "/Dev/Model")
                        segment.second = LoopbackDevices::rackModel;

                for (int tick = 0; ! stopping; ++tick)
                {
                    if (tick % 50 == 0)
                        device.sendDatagram (rackServicePort, XFakeRackDevice::textFrame ("HeartBeat", heartBeat));

                    juce::Thread::sleep (20);
                }
            });
        }

        ~SecondRack()
        {
            stopping = true;
            beater.join();
        }

        bool isReady() const        { return device.isListening() && updates.isListening(); }

        bool hasRunANetlist() const
        {
            const std::string run ("\x1b" "Run /Dev/NetlistRun");

            for (const auto& frame : device.getFrames())
                if (frame.size() > run.size() && std::equal (run.begin(), run.end(), frame.begin()))
                    return true;

            return false;
        }

    private:
        XFakeRackStore store;
        XFakeRackDevice device, updates;

        // The device answers from the store while this lives; it goes first.
        XFakeRackDevice::Answering answering;
        std::atomic<bool> stopping { false };
        std::thread beater;
    };
}

//==============================================================================
namespace
{
    /** A project online with a rack device and a compact device, and a second rack device when the
        parameter is 2. */
    class ReturningRackRoad : public DeviceAnswerRoad,
                              public ::testing::WithParamInterface<int>
    {
    protected:
        ReturningRackRoad()
        {
            compactBeats = true;
        }

        void SetUp() override
        {
            DeviceAnswerRoad::SetUp();
            compactAnswering = devices.getCompact().answerWith ([this] (const XFakeCompactStore::Bytes& frame)
                                                                { return compactStore.answer (frame); });

            if (GetParam() > 1)
                secondRack = std::make_unique<SecondRack> (servicePort ("RACK_SERVICE_PORT"));
        }

        void TearDown() override
        {
            secondRack.reset();
            DeviceAnswerRoad::TearDown();
        }

        /** A port the application's profile names. */
        int servicePort (const char* attribute) const
        {
            const auto profile = juce::parseXML (devices.profile());
            return profile != nullptr ? profile->getIntAttribute (attribute) : 0;
        }

        /** Saves a project with the fixture's rack device, the compact device and, with two racks,
            the second rack device, each mapped to its loopback device, its design holding the trim
            module, and the presets given, each holding the module's values. */
        bool saveProject (int racks, int presets)
        {
            struct Wanted { int typeID; juce::uint64 key; const char* name; };
            std::vector<Wanted> wanted { { rackDevice.typeID, rackKey, "Rack" }, { compactDevice.typeID, compactDevice.key, "Compact" } };

            if (racks > 1)
                wanted.push_back ({ rackDevice.typeID, SecondRack::key, "Rack 2" });

            juce::ScopedJuceInitialiser_GUI gui;
            StartUpRegistrations registrations;
            bool saved = false;

            {
                XScopedShippedDefinitions definitions;
                XFakeDiscoveredDeviceRegistry registry;
                std::vector<std::unique_ptr<XFakeDiscoveredDevice>> physical;
                auto created = XBaseObject::XcreateObject (projectTypeID);
                auto* project = dynamic_cast<XProjectContainer*> (created.get());

                if (project == nullptr)
                    return false;

                project->XsetName ("Road");

                for (int p = 0; p < presets; ++p)
                    if (! project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) p, "Preset " + juce::String (p + 1), false))
                        return false;

                std::vector<XBaseDevice*> mapped;

                for (const auto& device : wanted)
                {
                    physical.push_back (std::make_unique<XFakeDiscoveredDevice> (device.key));
                    registry.add (*physical.back());

                    auto* added = addDevice (*project, device.typeID, device.name, presets);

                    if (added == nullptr || ! added->XmapPhysicalDevice (device.key))
                        return false;

                    mapped.push_back (added);
                }

                saved = project->XsaveProjectXML (fixture);

                for (auto* device : mapped)
                    device->XunmapPhysicalDevice();
            }

            ServiceLifecycle::deleteServices();
            return saved;
        }

        /** Adds a DSP device of the type, named so, whose design holds the trim module with its
            values in every preset; null when that failed. */
        static XBaseDevice* addDevice (XProjectContainer& project, int typeID, const char* name, int presets)
        {
            auto made = XBaseObject::XcreateObject (typeID, &project, nullptr);
            auto* device = dynamic_cast<XBaseDevice*> (made.get());
            auto* named = dynamic_cast<XNamedComponent*> (made.get());
            auto* container = dynamic_cast<XBaseContainer*> (made.get());
            auto* connectivity = dynamic_cast<XConnectivityComponent*> (made.get());

            if (device == nullptr || named == nullptr || container == nullptr || connectivity == nullptr)
                return nullptr;

            named->XsetName (name);
            connectivity->XreConstructIOPointsFromDefinition();
            project.XaddChild (std::move (made));
            auto* schematic = dynamic_cast<XSchematicContainer*> (container->XcreateDefaultChild());
            const auto trim = trimOnly().front();
            auto object = XBaseObject::XcreateObject (trim.typeID, schematic, nullptr);
            auto* module = dynamic_cast<XDSPCompilableComponent*> (object.get());

            if (schematic == nullptr || module == nullptr)
                return nullptr;

            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, trim.inputChannels);
            module->setPosition (trim.position.x, trim.position.y);
            schematic->XaddChild (std::move (object));

            for (int p = 0; p < presets; ++p)
                module->XsetCurrentValueToPreset (p);

            return device;
        }

        /** How many lines of the application's log hold the text. */
        static int countInLog (const RunningApplication& app, const juce::String& text)
        {
            juce::StringArray lines;
            lines.addLines (app.appFolder.getChildFile (RunningApplication::applicationLogName).loadFileAsString());

            int count = 0;

            for (const auto& line : lines)
                count += line.contains (text) ? 1 : 0;

            return count;
        }

        /** Watches, the devices beating, for this long whether a box of the title shows: the longest
            time (ms) none showed. A box the application shows again once it went unanswered is
            missing for a moment; one that was taken away for good, for the rest of the time. */
        double longestAbsence (const char* title, int timeoutMs)
        {
            double longest = 0.0, missingSince = -1.0;

            waitBeating ([&]
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();

                if (showsBox (title))
                    missingSince = -1.0;
                else if (missingSince < 0.0)
                    missingSince = now;

                longest = juce::jmax (longest, missingSince < 0.0 ? 0.0 : now - missingSince);
                return false;
            }, timeoutMs);

            return longest;
        }

        /** Answers the box that shows, if any, counting warnings. */
        void answerBox()
        {
            if (showsBox (informationTitle))
            {
                ++noticesShown;
                pressIn (display, informationTitle, "Return", beatingWait());
            }
            else if (showsBox (warningTitle))
            {
                ++warningsShown;
                pressIn (display, warningTitle, "Return", beatingWait());
            }
        }

        /** Answers boxes as they show until this many were answered; false when the last did not show in time.
            A box is counted as it is answered: the one before may still be found while it closes. */
        bool answerBoxNumber (int count)
        {
            return waitBeating ([&]
            {
                answerBox();
                return warningsShown + noticesShown >= count;
            }, startTimeoutMs);
        }

        static constexpr int projectTypeID = 130001;
        static constexpr const char* lossLine = "no longer holds the design loaded into it";

        // A compact device's restart as long as its own; a box left unanswered longer than one was seen to go.
        static constexpr int compactRestartMs = 6000;
        static constexpr int boxStaysMs = 14000;

        XFakeCompactStore compactStore { devices.getCompact() };
        std::unique_ptr<SecondRack> secondRack;
        int warningsShown = 0, noticesShown = 0;

        // The compact device answers from its store while this lives; it goes before the store.
        XFakeCompactDevice::Answering compactAnswering;
    };
}

TEST_P (ReturningRackRoad, ARackThatStallsAndRestartsEmptyAfterARecallIsFoundAgainAndItsLossNamedOnce)
{
    ASSERT_TRUE (saveProject (GetParam(), 2));
    ASSERT_TRUE (devices.isReady() && updates->isListening() && (secondRack == nullptr || secondRack->isReady()));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\" LOG_TO_FILE=\"TRUE\"",
                            devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    ASSERT_TRUE (waitBeating ([&] { return compactStore.holdsDesign() && (secondRack == nullptr || secondRack->hasRunANetlist()); },
                              startTimeoutMs)) << "not every device was loaded";

    // The rack stops reading and beating; a preset is recalled; under a second later the rack goes
    // off to restart, which ends the recall unanswered.
    devices.getRack().setReading (false);
    rackBeats = false;
    ASSERT_NO_FATAL_FAILURE (chooseNextPreset (window));
    waitBeating ([] { return false; }, 800);
    switchRackOff();
    ASSERT_TRUE (answerBoxNumber (1)) << "the unanswered recall was not answered";

    // As the warning asks, the user tries the same preset again while the rack is still starting: it
    // takes no connection yet.
    ASSERT_NO_FATAL_FAILURE (chooseFirstPresetAgain (window));
    ASSERT_TRUE (answerBoxNumber (2)) << "the second recall was not answered";
    EXPECT_EQ (noticesShown, 0) << "a recall the rack never took was reported done";
    EXPECT_EQ (warningsShown, 2);

    // The rack comes back empty: it is found again and its design read, it holds none, and the user is told so once.
    switchRackOn (false);
    rackBeats = true;

    const auto foundAgain = waitBeating ([&]
    {
        answerBox();
        return ! framesStartingWith ("GetStr /Dev/ProjectID").empty() && countInLog (app, lossLine) > 0 && warningsShown >= 3;
    }, 2 * startTimeoutMs);

    EXPECT_TRUE (foundAgain) << "the restarted rack " << (framesStartingWith ("GetStr /Dev/ProjectID").empty() ? "was never read again"
                                                                                                            : "was read again")
                             << "; " << warningsShown << " warnings: see " << saveWindowPicture (display, window, "rack-found-again");
    EXPECT_EQ (noticesShown, 0) << "a recall was reported done";
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the emptied rack";
    EXPECT_EQ (countInLog (app, lossLine), 1) << "the loss was not named once";

    if (GetParam() < 2)
        return;

    // In the three-device project, with every box answered, the compact device restarts empty: its loss is
    // named in a box of its own, which stays until it is answered.
    ASSERT_TRUE (waitBeating ([&] { answerBox(); return ! showsBox (warningTitle); }, startTimeoutMs)) << "a box stays";
    const auto warningsBefore = warningsShown;
    devices.stopCompact();
    compactStore.clear();
    waitBeating ([] { return false; }, compactRestartMs);
    ASSERT_TRUE (devices.startCompact()) << "the compact device could not listen again";

    const auto named = waitBeating ([&] { return countInLog (app, lossLine) > 1 && showsBox (warningTitle); }, startTimeoutMs);
    EXPECT_TRUE (named) << (countInLog (app, lossLine) > 1 ? "its loss was logged, but no box named it"
                                                         : "its loss was never found")
                        << ": see " << saveWindowPicture (display, window, "compact-loss");
    EXPECT_LT (longestAbsence (warningTitle, boxStaysMs), DesignLossWatch::showAgainMilliseconds + 1000.0)
        << "the box that names the lost compact device went by itself";
    ASSERT_TRUE (answerBoxNumber (warningsBefore + 1)) << "the box that names the lost compact device could not be answered";
}

INSTANTIATE_TEST_SUITE_P (Racks, ReturningRackRoad, ::testing::Values (1, 2),
                          [] (const ::testing::TestParamInfo<int>& racks)
                          { return racks.param == 1 ? "OneRack" : "TwoRacks"; });
