#include "app/HarborlineApplication.h"
#include "app/ConsoleWindow.h"
#include "app/DnsSdRegistration.h"
#include "app/QuitWakeUp.h"
#include "app/StartUpRegistrations.h"
#include "services/ServiceLifecycle.h"

HarborlineApplication::HarborlineApplication() = default;

HarborlineApplication::~HarborlineApplication()
{
    mainWindow.reset();
    registrations.reset();
    dnsSd.reset();
}

const juce::String HarborlineApplication::getApplicationName()    { return "Harborline"; }
const juce::String HarborlineApplication::getApplicationVersion() { return "4.0.0"; }
bool HarborlineApplication::moreThanOneInstanceAllowed()          { return true; }

void HarborlineApplication::initialise (const juce::String&)
{
    quitWakeUp = std::make_unique<QuitWakeUp>();
    registrations = std::make_unique<StartUpRegistrations>();

    mainWindow = std::make_unique<ConsoleWindow>();

    // Dante devices are browsed through the platform's DNS-SD daemon. After the
    // console, which sets up this run's log; before its start-up timer starts Dante.
    dnsSd = std::make_unique<DnsSdRegistration>();
}

void HarborlineApplication::shutdown()
{
    mainWindow.reset();

    // At the very end, once nothing uses them: the start-up registration
    // already made the compact service to hand it its parameter maker.
    ServiceLifecycle::deleteServices();
    registrations.reset();
    dnsSd.reset();
    quitWakeUp.reset();
}

void HarborlineApplication::anotherInstanceStarted (const juce::String&)
{
}

void HarborlineApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr || mainWindow->XisReadyToQuit())
    {
        quit();

        if (quitWakeUp != nullptr)
            quitWakeUp->wake();
    }
    else
        mainWindow->closeButtonPressed();
}
