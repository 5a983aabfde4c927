#pragma once

#include "app/Console.h"
#include "app/NetworkProfile.h"
#include "app/StartUpRegistrations.h"
#include "foundation/XSystemSettings.h"
#include "gui/widgets/XDisplayPreparation.h"
#include "services/ServiceLifecycle.h"
#include "text/XTextTables.h"

#include "XFakeMessageBoxPresenter.h"
#include "XMessageLoop.h"
#include "XScopedEnvironmentVariable.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

/**
    A Console made in the test, as the window makes it: the start-up
    registrations, boxes the test answers (Yes and Ok unless told otherwise),
    a settings sandbox, a plain component for the menu bar and a network
    profile file. Offline unless a test writes a profile with addresses.
*/
class ConsoleFixture : public ::testing::Test
{
protected:
    static constexpr int width = 1000;
    static constexpr int height = 700;

    void SetUp() override
    {
        ASSERT_TRUE (display.XisReady()) << "this test needs an X display (run it under xvfb-run -a)";
        useProfile ("<NETWORK_PROFILE/>");
    }

    void TearDown() override
    {
        console.reset();
        dispatchPendingMessages();
        ServiceLifecycle::deleteServices();
    }

    /** The profile the next Console reads. */
    void useProfile (const juce::String& xml)
    {
        const auto file = profileFolder.writeFile ("profile.xml", xml);
        profileVariable.reset();
        profileVariable = std::make_unique<XScopedEnvironmentVariable> (NetworkProfile::environmentVariable,
                                                                        file.getFullPathName().toRawUTF8());
    }

    /** A Console of the fixture's size whose first tick has not run yet. */
    Console& makeConsole (bool showStartUpDialog = false)
    {
        console = std::make_unique<Console>();
        XSystemSettings::XgetSystemSettings().displayStartup = showStartUpDialog;
        menuBar.setBounds (0, 0, width, 24);
        console->XsetMenuBarComponent (&menuBar);
        console->setSize (width, height);
        return *console;
    }

    /** A Console through both start-up steps. */
    Console& startConsole()
    {
        makeConsole();
        EXPECT_TRUE (runUntil ([this] { return isStarted(); })) << "the start-up did not finish";
        return *console;
    }

    bool isStarted() const
    {
        return console != nullptr && console->getNetworkViewPanel() != nullptr && ! console->isBuilding()
            && console->getStartUpState() == Console::startUpIdle;
    }

    static const juce::String& message (int row)    { return XUtility::XgetMessageText (row); }

    bool wasShown (const juce::String& text) const
    {
        for (const auto& box : presenter.shown)
            if (box.message == text)
                return true;

        return false;
    }

    XSettingsSandbox sandbox;
    XDisplayPreparation display;
    juce::ScopedJuceInitialiser_GUI gui;
    StartUpRegistrations registrations;
    XFakeMessageBoxPresenter presenter;
    XTemporaryFolder profileFolder;
    std::unique_ptr<XScopedEnvironmentVariable> profileVariable;
    juce::Component menuBar;
    std::unique_ptr<Console> console;
};
