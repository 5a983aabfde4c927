/*
 * Takes the device services through creation, start, stop and deletion in a fixed order, on the
 * message thread. Creation and deletion are separate from a run: startServices begins at most one
 * run per object and marks it online, and stopServices acts only while that mark is set. Within a
 * start, the services come up first, then the shell's listeners are registered, and only then do
 * Dante processing and the first device information request follow. A stop takes the listeners
 * away before it touches any service.
 */
#include "services/ServiceLifecycle.h"

#include "services/DanteControlRole.h"
#include "services/X3rdPartyService.h"
#include "services/XDravik3rdPartyControlService.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"
#include "services/XHalvoranService.h"
#include "services/XIP232Service.h"

#include "foundation/MessageThreadArena.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace
{
    // Rows of the message texts that stand before and after the list of ports in the warning.
    constexpr int portWarningHeaderRow = 116;
    constexpr int portWarningAdviceRow = 117;

    // Nothing but its creation and deletion reaches this one: it serves no port.
    std::unique_ptr<XDravik3rdPartyControlService> rackControlService;

    void logLine (XUtility::XLogLevel level, const juce::String& text)
    {
        XUtility::XlogMessageString (level, "ServiceLifecycle::" + text);
    }

    template <typename Service>
    void logCreated (const Service& service)
    {
        logLine (XUtility::XlogDebug, "createServices: Created \"" + service.getThreadName() + "\"");
    }

    template <typename Service>
    void logDeleting (const Service& service)
    {
        logLine (XUtility::XlogDebug, "deleteServices: Deleting \"" + service.getThreadName() + "\"");
    }

    void showPortWarning (const juce::Array<int>& failedPorts)
    {
        // The answer changes nothing: the service runs on without those ports.
        XshowOkCancelWarningBox (ServiceLifecycle::portWarningText (failedPorts));
    }
}

//==============================================================================
void ServiceLifecycle::createServices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    logCreated (X3rdPartyService::getInstance());
    logCreated (XGenericDSPService::getInstance());
    logCreated (XIP232Service::getInstance());
    logCreated (XHalvoranService::getInstance());
    logCreated (XDravikService::getInstance());

    // A repeated call keeps the object that is already there instead of replacing it.
    if (rackControlService == nullptr)
        rackControlService = std::make_unique<XDravik3rdPartyControlService>();

    logCreated (*rackControlService);
}

void ServiceLifecycle::deleteServices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (rackControlService != nullptr)
    {
        // Logged before the reset, because the line reads the thread name from the object itself.
        logDeleting (*rackControlService);
        rackControlService.reset();
    }

    // The services go in the reverse of the order in which createServices names them. Each log
    // line must come before its deletion, since it asks the instance for its name.
    logDeleting (XDravikService::getInstance());
    XDravikService::deleteInstance();
    logDeleting (XHalvoranService::getInstance());
    XHalvoranService::deleteInstance();
    logDeleting (XIP232Service::getInstance());
    XIP232Service::deleteInstance();
    logDeleting (XGenericDSPService::getInstance());
    XGenericDSPService::deleteInstance();
    logDeleting (X3rdPartyService::getInstance());
    X3rdPartyService::deleteInstance();
}

//==============================================================================
ServiceLifecycle::ServiceLifecycle (Shell& shellToUse, const ServiceNetworkSettings& settingsToUse)
    : shell (shellToUse), settings (settingsToUse)
{
}

ServiceLifecycle::~ServiceLifecycle()
{
    // The shell stops the services before it lets go of this object.
    jassert (! online);
}

juce::String ServiceLifecycle::portWarningText (const juce::Array<int>& failedPorts)
{
    const auto& texts = XTextLookup::XgetInstance();
    auto text = texts.XgetMessageText (portWarningHeaderRow);

    // Each port gets an indented line of its own. An empty list leaves just the header and the
    // advice.
    for (const auto port : failedPorts)
        text << "    " << port << "\n";

    return text + texts.XgetMessageText (portWarningAdviceRow);
}

//==============================================================================
void ServiceLifecycle::startServices (XDeviceID* systemIdentity)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (! startedOnce);

    // An offline return leaves both flags unset, so a later call can still start the services if
    // the setting has changed, and stopServices has nothing to do until then.
    if (startedOnce || XSystemSettings::XgetSystemSettings().offline)
        return;

    // This flag stays set after a stop, while online is cleared, so an object that has been
    // stopped does not start a second run.
    startedOnce = true;
    online = true;

    // Before the service threads start, so that none shares its arena.
    MessageThreadArena::giveCallingThreadItsOwnArena();

    startCompactService (systemIdentity);
    startRackService (systemIdentity);
    startSerialBridgeService (systemIdentity);
    startThirdPartyService();
    startGenericService();

    // Until now the services' handlers found their listener lists empty.
    shell.registerServiceListeners();

    // Comes after the listeners are registered, so they are in place for whatever Dante processing
    // reports.
    startDante();

    // A failed request is logged by the service; start-up goes on.
    XHalvoranService::getInstance().XsendDeviceInfoRequest();
}

void ServiceLifecycle::startCompactService (XDeviceID* systemIdentity)
{
    // The network settings are handed over before the clients and the service start, so both find
    // them in place. The thread is started last.
    auto& service = XHalvoranService::getInstance();
    service.setNetworkSettings (settings);
    service.XstartClients();

    juce::Array<int> failedPorts;

    // Failed ports lead to a warning, not to an early return: the thread below starts either way.
    if (! service.XstartService (systemIdentity, failedPorts))
        showPortWarning (failedPorts);

    service.startThread();
}

void ServiceLifecycle::startRackService (XDeviceID* systemIdentity)
{
    auto& service = XDravikService::getInstance();
    service.setNetworkSettings (settings);
    service.createClients();

    juce::Array<int> failedPorts;

    if (! service.XstartService (systemIdentity, failedPorts))
        showPortWarning (failedPorts);

    // Set before startThread, so the flag is already up when the thread begins its work.
    service.setStartFlag();
    service.startThread();
}

// Unlike the compact and rack services, this one collects no failed ports and shows no warning.
void ServiceLifecycle::startSerialBridgeService (XDeviceID* systemIdentity)
{
    auto& service = XIP232Service::getInstance();
    service.setNetworkSettings (settings);
    service.createClient();

    // Serial bridges are rare: a taken port only costs their discovery, and the server logged it.
    service.XstartService (systemIdentity);
    service.startThread();
}

void ServiceLifecycle::startThirdPartyService()
{
    // This service and the generic one are given neither the system identity nor the network
    // settings here, and no thread is started from here for either.
    auto& service = X3rdPartyService::getInstance();
    service.createClients();
    service.startService();
}

void ServiceLifecycle::startGenericService()
{
    auto& service = XGenericDSPService::getInstance();
    service.createClients();
    service.startService();
}

void ServiceLifecycle::startDante()
{
    // There may be no control registered. That costs only the Dante part, and the rest of the
    // start goes on after the warning.
    if (auto* dante = DanteControlRole::getInstance())
        dante->startDanteProcessing();
    else
        logLine (XUtility::XlogWarning, "startServices: No Dante control registered, Dante processing not started");
}

//==============================================================================
void ServiceLifecycle::stopServices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! online)
        return;

    // Late messages must reach no listener that is about to go.
    shell.unregisterServiceListeners();

    // The services stop in the order in which they were started, with Dante last.
    stopCompactService();
    stopRackService();
    XIP232Service::getInstance().stopService();
    X3rdPartyService::getInstance().stopService();
    XGenericDSPService::getInstance().stopService();
    stopDante();

    // Cleared at the end, which makes a second stop return early and meets the destructor's
    // assertion.
    online = false;
}

void ServiceLifecycle::stopCompactService()
{
    // The clients are stopped only after the stopThread call, so work still finishing on the
    // thread is not deprived of them beforehand.
    auto& service = XHalvoranService::getInstance();
    service.XstopService();
    service.stopThread();
    service.XstopClients();
}

void ServiceLifecycle::stopRackService()
{
    // Keeps the same order as the compact service: the service, then its thread, then the clients.
    auto& service = XDravikService::getInstance();
    service.XstopService();
    service.stopThread();
    service.stopClients();
}

void ServiceLifecycle::stopDante()
{
    // The pointer is fetched once and used again after the shell has been told, so the shell's
    // handler must not delete the control itself.
    auto* dante = DanteControlRole::getInstance();

    if (dante != nullptr)
        dante->stopDanteProcessing();

    // The shell is told even when no control is registered. Where there is one, the call falls
    // between the end of processing and the deletion, so the control still exists while the shell
    // reacts.
    shell.danteProcessingStopped();

    if (dante != nullptr)
        dante->deleteDanteControl();
}
