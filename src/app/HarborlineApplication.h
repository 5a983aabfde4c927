#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class ConsoleWindow;
class DnsSdRegistration;
class QuitWakeUp;
class StartUpRegistrations;

/**
    The application object: creates the main window when the message loop
    starts and deletes it when the loop ends. Before the window it makes the
    start-up registrations; after the window it deletes the device services,
    then takes the registrations back.

    A quit request from the platform first goes through the window's close
    path, so the Console can refuse it; only once the window is ready to quit
    does the application actually end the message loop, and wakes it so that
    the end is seen at once.
*/
class HarborlineApplication : public juce::JUCEApplication
{
public:
    HarborlineApplication();
    ~HarborlineApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<StartUpRegistrations> registrations;  // outlives the window, which uses what it registers
    std::unique_ptr<DnsSdRegistration> dnsSd;      // outlives the window, whose end stops the Dante processing
    std::unique_ptr<ConsoleWindow> mainWindow;
    std::unique_ptr<QuitWakeUp> quitWakeUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarborlineApplication)
};
