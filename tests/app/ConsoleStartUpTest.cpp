// The start-up steps and the ordered shutdown: offline by choice, and online
// on loopback with the profile's free ports.

#include "ConsoleFixture.h"

#include "dante/XDanteBase.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "proxies/ProxyRetirement.h"
#include "proxies/XDSPProxyManager.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyProcessorPool.h"
#include "services/XDravikService.h"
#include "services/XHalvoranService.h"
#include "transport/XNetworkTimerManager.h"

#include "XFakeDanteControl.h"
#include "XFreePort.h"
#include "XHeldUdpPort.h"
#include "XLogCapture.h"

#include <vector>

namespace
{
    using ConsoleStartUp = ConsoleFixture;

    /** The threads of this process, as the kernel lists them. */
    int countThreads()
    {
        // The kernel keeps one directory per thread here, so the result includes the calling
        // thread. It is a snapshot: a thread that is just ending may still be listed, which is why
        // the shutdown test polls this count instead of reading it once.
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    // Reads the settings back from disk, not from the live object, so a test sees what was really
    // saved. The result keeps three cases apart: "no file" when the XML does not parse or lacks
    // the SYSTEM_SETTINGS element, "absent" when only the attribute is missing, and otherwise the
    // stored text, which may be empty.
    juce::String storedSetting (const juce::File& folder, const char* name)
    {
        const auto xml = juce::parseXML (folder.getChildFile ("Settings.xml"));
        const auto* element = xml != nullptr ? xml->getChildByName ("SYSTEM_SETTINGS") : nullptr;
        return element != nullptr ? element->getStringAttribute (name, "absent") : "no file";
    }

    /** A profile on loopback with free ports. */
    juce::String loopbackProfile (const std::vector<int>& ports)
    {
        // Needs at least six ports, as the indexes are not checked. The first five go to one
        // attribute each, while ports[5] serves all three device ports. With 5001 to 5006,
        // COMPACT_VALUE_PORT is 5002 and every device port is 5006.
        return "<NETWORK_PROFILE BROADCAST=\"127.0.0.1\""
               " COMPACT_SERVICE_PORT=\"" + juce::String (ports[0]) + "\""
               " COMPACT_VALUE_PORT=\"" + juce::String (ports[1]) + "\""
               " COMPACT_EXTRA_PORT=\"" + juce::String (ports[2]) + "\""
               " RACK_SERVICE_PORT=\"" + juce::String (ports[3]) + "\""
               " SERIAL_BRIDGE_LOCAL_PORT=\"" + juce::String (ports[4]) + "\""
               " COMPACT_DEVICE_PORT=\"" + juce::String (ports[5]) + "\""
               " RACK_DEVICE_PORT=\"" + juce::String (ports[5]) + "\""
               " SERIAL_BRIDGE_PORT=\"" + juce::String (ports[5]) + "\">"
               "<ADDRESS IP=\"127.0.0.1\"/></NETWORK_PROFILE>";
    }
}

//==============================================================================
TEST_F (ConsoleStartUp, WithoutAnInterfaceYesWorksOfflineAndShutdownStillSavesTheSettings)
{
    auto& content = makeConsole();
    const XLogCapture log (3);   // after the settings are loaded, which set the log switch
    ASSERT_TRUE (runUntil ([this] { return isStarted(); }));

    // Has to stop the test when nothing was shown, because the next lines index the first box.
    ASSERT_FALSE (presenter.shown.empty());
    EXPECT_EQ (presenter.shown[0].message, message (230));
    EXPECT_EQ (presenter.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    EXPECT_TRUE (log.hasMessage ("Console->timerCallback:  No network interface detected."));

    auto& settings = XSystemSettings::XgetSystemSettings();
    EXPECT_TRUE (settings.offline);
    EXPECT_EQ (settings.lastUsedIP, "");
    // An empty string here means the attribute was written; a setting never saved would read
    // "absent" or "no file".
    EXPECT_EQ (storedSetting (sandbox.getApplicationFolder(), "LAST_USED_IP"), "");
    EXPECT_FALSE (XHalvoranService::getInstance().isThreadRunning()) << "offline starts no service";
    EXPECT_FALSE (XDravikService::getInstance().isThreadRunning());
    EXPECT_EQ (XDSPProxyManager::findInstance(), nullptr);
    EXPECT_EQ (content.getCurrentView(), Console::networkView);
    EXPECT_TRUE (content.getNetworkViewPanel()->isVisible());

    // The Dante view may have made Dante control: the shutdown takes it too.
    ASSERT_NE (XDanteBase::XgetInstance(), nullptr);
    // Changed in memory only, so the 5 read back below has to come from a save made after this
    // line.
    settings.region = 5;
    // From here on only the singletons, the log and the settings file are examined, no longer the
    // content.
    console.reset();

    EXPECT_EQ (XDanteBase::getInstanceIfExists(), nullptr);
    EXPECT_EQ (XPhysicalDeviceManager::getInstanceIfExists(), nullptr);
    EXPECT_EQ (storedSetting (sandbox.getApplicationFolder(), "REGION"), "5") << "the settings are saved on the way out";
    EXPECT_TRUE (log.hasMessage ("Console->~Console: Exiting Console Application"));
}

TEST_F (ConsoleStartUp, WithoutAnInterfaceNoEndsTheStartAfterTheAbortBox)
{
    presenter.answers = { false };
    auto& content = makeConsole();
    ASSERT_TRUE (runUntil ([this] { return presenter.shown.size() >= 2; }));
    // The condition never holds, so this just keeps the message loop running until the limit of
    // 300. A start that wrongly went on after the second box would get time to build its panel
    // before the checks.
    runUntil ([] { return false; }, 300);

    EXPECT_EQ (presenter.shown[0].message, message (230));
    EXPECT_EQ (presenter.shown[1].message, message (24));
    EXPECT_EQ (presenter.shown[1].buttons, XMessageBoxPresenter::Buttons::okCancel);
    EXPECT_EQ (content.getStartUpState(), Console::startUpIdle);
    EXPECT_EQ (content.getNetworkViewPanel(), nullptr) << "no main panel is built";
    EXPECT_NE (content.getStartUpLabel(), nullptr);
}

TEST_F (ConsoleStartUp, OnlineTheServicesRunWithTheProxyManagersAndAllGoAtShutdown)
{
    // A Dante error reported during the build waits for the build to end.
    size_t boxesWhenDanteStarted = 99;
    // The callback runs in the middle of the start and writes to the local above by reference. The
    // 99 stays if "Dante start" is never reported, and the comparison with the single warning then
    // fails.
    XFakeDanteControl dante ([&] (const std::string& call)
    {
        if (call == "Dante start" && console != nullptr)
        {
            // The boxes are counted directly after the handler returns, so a box shown at once
            // would be included in the number.
            console->XdanteSystemErrorHandler (2, "during the build");
            boxesWhenDanteStarted = presenter.shown.size();
        }
    });

    const auto ports = XFreePort::pickFreeUdpPorts (6);
    // loopbackProfile indexes up to ports[5], so a shorter list must not get through.
    ASSERT_EQ (ports.size(), 6u);
    useProfile (loopbackProfile (std::vector<int> (ports.begin(), ports.end())));

    // One port is taken: the compact service says so once and runs on.
    const XHeldUdpPort taken (ports[1]);
    // ports[1] is the COMPACT_VALUE_PORT of the profile. It stays held until the test ends, so it
    // is taken during the whole start.
    ASSERT_TRUE (taken.isHeld());

    // The message loop's own timer thread runs before the Console does, and
    // the proxies' retirement thread lives until the process ends.
    ProxyRetirement::startThread();
    // The empty callback is enough to get the timer thread going, and the short run that follows
    // lets it fire.
    juce::Timer::callAfterDelay (1, [] {});
    runUntil ([] { return false; }, 20);
    // The baseline has to be taken after those two threads exist and before the Console is made.
    // Taken earlier, they would look like threads the Console left behind.
    const int threadsBefore = countThreads();

    auto& content = startConsole();
    auto& settings = XSystemSettings::XgetSystemSettings();
    EXPECT_FALSE (settings.offline);
    EXPECT_EQ (settings.lastUsedIP, "127.0.0.1");
    EXPECT_EQ (content.getCurrentView(), Console::networkView);

    EXPECT_TRUE (XHalvoranService::getInstance().isThreadRunning());
    EXPECT_TRUE (XDravikService::getInstance().isThreadRunning());
    EXPECT_NE (XDSPProxyManager::findInstance(), nullptr);
    EXPECT_NE (XPhysicalDeviceManager::getInstanceIfExists(), nullptr);

    const auto warning = ServiceLifecycle::portWarningText ({ ports[1] });
    int warnings = 0;

    // Counts the matching boxes, where wasShown would only tell that there is one: a warning shown
    // twice gives 2 and fails.
    for (const auto& box : presenter.shown)
        warnings += box.message == warning ? 1 : 0;

    EXPECT_EQ (warnings, 1) << (presenter.shown.empty() ? juce::String() : presenter.shown[0].message);
    // With one warning, 1 is expected. A Dante box shown during the build would have made it 2.
    EXPECT_EQ (boxesWhenDanteStarted, (size_t) warnings) << "the Dante box waited for the build";
    // The error was put off, not dropped: its box is there once the start is complete.
    EXPECT_TRUE (wasShown (message (114) + "during the build"));

    console.reset();

    EXPECT_FALSE (XHalvoranService::getInstance().isThreadRunning());
    EXPECT_FALSE (XDravikService::getInstance().isThreadRunning());
    EXPECT_EQ (XDSPProxyManager::findInstance(), nullptr);
    EXPECT_EQ (XPhysicalDeviceManager::getInstanceIfExists(), nullptr);
    EXPECT_EQ (XDanteBase::getInstanceIfExists(), nullptr);
    EXPECT_EQ (XNetworkTimerManager::XgetInstance(), nullptr);
    // Ended threads may leave the kernel's list a little late, so the count is polled up to the
    // limit of 5000. It may also fall below the baseline, as a thread counted there can have ended
    // meanwhile; only a surplus fails.
    EXPECT_TRUE (runUntil ([&] { return countThreads() <= threadsBefore; }, 5000))
        << countThreads() << " threads, " << threadsBefore << " before";
}
