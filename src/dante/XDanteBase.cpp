/*
 * Runs the life of Dante processing and stands between the browse, control-and-monitoring and
 * routing processors and the application's listeners. Start registers the base with the
 * processors, makes the API handle and begins browsing; a node event then creates a device record,
 * whose capabilities and ping results bring it online, and a node removal or a failed ping
 * destroys it. When a detail of a device changes, a handler here reads the fields from the record
 * and passes them to the network listeners on the calling thread. System errors and the CMM
 * interface notices go to the message thread instead. Teardown stops the processing thread first
 * and deletes the API handle last.
 */
#include "dante/XDanteBase.h"

#include "dante/DanteProcessorRoles.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteConmonProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante/XDanteRouteProcessor.h"
#include "dante_api/AudErrors.h"
#include "dante_api/ConmonStatusBodies.h"
#include "dante_api/DapiHandle.h"
#include "foundation/MessageThreadMailbox.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>

namespace
{
    // Code that may run late looks the base up here again instead of keeping a pointer, so it
    // finds null once the base is deleted.
    std::unique_ptr<XDanteBase> instance;
    // Read once per environment setup, so a maker set later has no effect on a handle that exists
    // already.
    std::atomic<XDanteBase::ApiHandleMaker> apiHandleMaker { &dapi_new };

    // Bounds one wait for socket activity, and is also the length of the pause when there are no
    // sockets to wait on.
    constexpr int socketWaitMs = 50;

    const char* const setupFailedText = "Error setting up Dante Environment! Do you want to exit application?";

    // The code that XgetConmonMessageTypeName lists as MANF_VERSIONS_QUERY.
    constexpr juce::uint16 manufacturerVersionsQuery = 0x00C1;
    constexpr juce::int64 manufacturerQueryWindowMs = 3000;

    // Compared with the plain int that XdanteDeviceNodeChangedHandler receives, so the values must
    // match what the sender of the event passes.
    enum NodeChange { nodeAdded = 0, nodeModified = 1, nodeRemoved = 2 };

    // Compared with the plain int given to XdanteDeviceRequestTimeOutHandler, so the numbers must
    // match the senders'. Only pingTimeOut changes a device there; the other kinds are just
    // logged.
    enum TimeOutKind : juce::int32
    {
        conmonControlTimeOut = 1,
        conmonKeepAliveTimeOut = 2,
        routingTimeOut = 3,
        pingTimeOut = 4,
        subscribeTimeOut = 5,
        capabilitiesTimeOut = 6,
        updateTimeOut = 7,
        channelOperationTimeOut = 8
    };

    // Covers the codes that XgetRxStatusName has a text for, except 259. That one and codes
    // without a text are therefore the ones that reach the log.
    bool isQuietKeepAliveStatus (juce::uint16 status)
    {
        switch (status)
        {
            case 0: case 1: case 2: case 16: case 17: case 18: case 257: case 258: case 272:
                return true;
            default:
                return false;
        }
    }
}

//==============================================================================
XDanteBase* XDanteBase::XgetInstance()
{
    if (instance == nullptr)
        instance = std::make_unique<XDanteBase>();

    return instance.get();
}

// Unlike XgetInstance this never creates a base, which is what a callback arriving after deletion
// needs.
XDanteBase* XDanteBase::getInstanceIfExists() noexcept
{
    return instance.get();
}

void XDanteBase::XdeleteInstance()
{
    // reset clears the pointer before it runs the destructor, so during the teardown
    // getInstanceIfExists already gives null and calls made through onMessageThread are dropped.
    instance.reset();
}

XDanteBase::ApiHandleMaker XDanteBase::setApiHandleMaker (ApiHandleMaker maker) noexcept
{
    // Returns the maker that was in place, so a caller can put it back; null stands for dapi_new,
    // so the slot never holds null and setup can call it unchecked.
    return apiHandleMaker.exchange (maker != nullptr ? maker : &dapi_new);
}

void XDanteBase::setClock (std::function<juce::int64()> newClock)
{
    clock = std::move (newClock);
}

juce::int64 XDanteBase::now() const
{
    // An empty clock means the system's counter, so setClock with an empty function goes back to
    // it. The cast drops the fraction of a millisecond.
    return clock ? clock() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

XDanteBase::XDanteBase() = default;

XDanteBase::~XDanteBase()
{
    xreleaseDanteEnvironment();
}

//==============================================================================
bool XDanteBase::XstartDanteProcessing()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A second environment would leak the first and find the processing thread told to stop.
    if (started)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteBase->XstartDanteProcessing: Dante processing was started before; "
                                                    "it starts again only after the Dante control is deleted");
        return false;
    }

    // Set before the setup and not cleared when it fails, so a start that failed also uses up this
    // base's one start.
    started = true;
    XUtility::XlogMessage (XUtility::XlogInfo, "XDanteBase->XstartDanteProcessing: Starting Dante Network Protocol ...");

    XDanteProcessDeviceList::XgetInstance();
    // The base listens to the processors before the setup below starts their services, so the
    // first events already find it registered.
    XDanteBrowseProcessor::XgetInstance()->XaddListener (this);

    // The real processors unless others were registered (tests register stand-ins).
    if (DanteConmonOperations::getInstance() == nullptr)
        XDanteConmonProcessor::XgetInstance();

    if (DanteRoutingOperations::getInstance() == nullptr)
        XDanteRouteProcessor::XgetInstance();

    if (auto* conmon = DanteConmonOperations::getInstance())
        conmon->XaddListener (this);

    if (auto* routing = DanteRoutingOperations::getInstance())
        routing->XaddListener (this);

    // The result of the setup is not passed on: true means that a start took place, and a failed
    // setup reaches the system error listeners instead.
    xsetupDanteEnvironment();
    return true;
}

bool XDanteBase::xsetupDanteEnvironment()
{
    const auto maker = apiHandleMaker.load();

    // The order matters, since the runtime and the domain handler are taken from the handle and
    // may be asked for only once it was made. If one of them is missing, the handle stays in
    // apiHandle until xreleaseDanteEnvironment deletes it.
    if (maker (&apiHandle) != AUD_SUCCESS
        || (runtime = dapi_get_runtime (apiHandle)) == nullptr
        || (domainHandler = dapi_get_domain_handler (apiHandle)) == nullptr)
    {
        reportSystemError (fatalEnvironmentError, setupFailedText);
        return false;
    }

    if (auto* routing = DanteRoutingOperations::getInstance())
        routing->XinitializeRoutingService (apiHandle);

    if (auto* conmon = DanteConmonOperations::getInstance())
        conmon->XinitializeConmonService (apiHandle);

    // Browsing starts last because the node events it brings lead to work for the routing and
    // monitoring services, which must be initialised by then.
    XDanteBrowseProcessor::XgetInstance()->XstartBrowse (apiHandle, runtime);
    return true;
}

bool XDanteBase::XstopDanteProcessing()
{
    JUCE_ASSERT_MESSAGE_THREAD
    XUtility::XlogMessage (XUtility::XlogInfo, "XDanteBase->XstopDanteProcessing: Stopping Dante Network Protocol ...");

    // Both processors are told first, so that a processing thread waiting inside one of them
    // returns at once and does not use up the stop timeout below.
    if (auto* conmon = DanteConmonOperations::getInstance())
        conmon->requestStop();

    if (auto* routing = DanteRoutingOperations::getInstance())
        routing->requestStop();

    auto* browse = XDanteBrowseProcessor::XgetInstance();
    // The base leaves the listener lists only after this, when the processing thread has been
    // stopped. The device records and the API handle stay until xreleaseDanteEnvironment, and
    // started stays true.
    browse->stopProcessingThread (stopTimeoutMs);
    browse->XremoveListener (this);

    if (auto* conmon = DanteConmonOperations::getInstance())
        conmon->XremoveListener (this);

    if (auto* routing = DanteRoutingOperations::getInstance())
        routing->XremoveListener (this);

    return true;
}

void XDanteBase::xreleaseDanteEnvironment()
{
    // Stops the thread again because the destructor may run without XstopDanteProcessing before
    // it. The lookup does not create a browse processor, so releasing an environment that was
    // never started makes none.
    if (auto* browse = XDanteBrowseProcessor::getInstanceIfExists())
    {
        browse->stopProcessingThread (stopTimeoutMs);
        browse->xreleaseBrowse();
    }

    XDanteBrowseProcessor::XdeleteInstance();

    // Both processors let go of their API resources while the device records and the API handle
    // still exist; the deletions further down rely on that having happened.
    if (auto* conmon = DanteConmonOperations::getInstance())
        conmon->releaseAtTeardown();

    if (auto* routing = DanteRoutingOperations::getInstance())
        routing->releaseAtTeardown();

    // The processors made at start go with the environment (stand-ins registered by others stay).
    XDanteConmonProcessor::XdeleteInstance();
    XDanteRouteProcessor::XdeleteInstance();
    // The records go after the processors, whose operations work on pointers to them.
    XDanteProcessDeviceList::XdeleteInstance();

    if (apiHandle != nullptr)
    {
        // Deleted last, since the runtime, the domain handler and both services were set up from
        // this handle. The pointers are cleared with it, so a second release skips this block.
        dapi_delete (apiHandle);
        apiHandle = nullptr;
        runtime = nullptr;
        domainHandler = nullptr;
    }
}

juce::String XDanteBase::getMonitoringStatusText() const
{
    const auto* conmon = DanteConmonOperations::getInstance();

    // No processor at all reads as unavailable here, whereas isMonitoringUnavailable answers false
    // in that case.
    switch (conmon != nullptr ? conmon->getMonitoringState() : DanteMonitoringState::unavailable)
    {
        case DanteMonitoringState::connecting:  return "Dante monitoring: connecting to the local control-and-monitoring server";
        case DanteMonitoringState::available:   return "Dante monitoring: available";
        default:                                return "Dante monitoring unavailable: no local control-and-monitoring server";
    }
}

//==============================================================================
juce::int32 XDanteBase::XprocessDanteSocket (dapi_runtime_t* runtimeToUse, dapi_sockets_t* sockets)
{
    // One pass of the processing loop: collect the runtime's sockets, wait for activity on them,
    // let the runtime handle it. Each step that fails ends the pass with its error code; -1 means
    // that an argument was missing.
    if (runtimeToUse == nullptr || sockets == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteBase::XprocessDanteSocket: Cannot start Processing.");
        return -1;
    }

    // The set belongs to the caller and may still hold the sockets of an earlier pass.
    dapi_sockets_clear (sockets);
    // Handed to the runtime along with the set but not read afterwards; the wait further down is
    // limited by socketWaitMs.
    aud_timeval_t wait { 1, 0 };

    if (const auto error = dapi_runtime_get_sockets (runtimeToUse, sockets, &wait))
        return error;

    if (sockets->total == 0)
    {
        // Nothing to wait on: pause anyway rather than spin, and say so once.
        if (! withoutSockets)
            XUtility::XlogMessage (XUtility::XlogError, "XDanteBase::XprocessDanteSocket: socket read error or interrupted");

        // Keeps the message above to one per outage: it stays set through the following passes
        // without sockets and is cleared by the first pass that has some.
        withoutSockets = true;

        if (auto* browse = XDanteBrowseProcessor::getInstanceIfExists())
            browse->pauseUnlessStopped (socketWaitMs);
        else
            juce::Thread::sleep (socketWaitMs);

        return aud_error_from_system_error ((juce::uint32) errno);
    }

    // Sockets are there again, so the next loss of them is logged anew.
    withoutSockets = false;

    if (const auto error = dapi_sockets_wait (sockets, socketWaitMs))
        return error;

    return dapi_runtime_process_sockets (runtimeToUse, sockets);
}

//==============================================================================
void XDanteBase::XaddNetworkListener (XDanteNetworkListener* listener)         { networkListeners.add (listener); }
void XDanteBase::XremoveNetworkListener (XDanteNetworkListener* listener)      { networkListeners.remove (listener); }
void XDanteBase::XaddSystemErrorListener (XDanteSystemErrorListener* listener) { systemErrorListeners.add (listener); }
void XDanteBase::XremoveSystemErrorListener (XDanteSystemErrorListener* listener) { systemErrorListeners.remove (listener); }
void XDanteBase::XaddCMMNetworkListener (XDanteCMMNetworkListener* listener)   { cmmNetworkListeners.add (listener); }
void XDanteBase::XremoveCMMNetworkListener (XDanteCMMNetworkListener* listener) { cmmNetworkListeners.remove (listener); }

void XDanteBase::XsetConmonManagerInterface (juce::int32 interfaceIndex)
{
    // The processor is looked up when the call runs, not when it is queued, so one that was
    // replaced or unregistered in between is not used.
    XDanteBrowseProcessor::XgetInstance()->runOnProcessingThread ([interfaceIndex]
    {
        if (auto* conmon = DanteConmonOperations::getInstance())
            conmon->XsetConmonManagerInterface (interfaceIndex);
    });
}

juce::String XDanteBase::XgetConmonActiveInterfaceName()
{
    auto* conmon = DanteConmonOperations::getInstance();
    // Asked directly on the caller's thread, unlike the selection above; an empty name also stands
    // for having no processor.
    return conmon != nullptr ? conmon->XgetConmonActiveInterfaceName() : juce::String();
}

// Runs the call with the current base on the message thread. The base is handed in as an argument
// because a posted call may run after the base was deleted, and a captured this would then dangle;
// such a call does nothing.
void XDanteBase::onMessageThread (std::function<void (XDanteBase&)> call)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    // Without a message manager there is no queue to post to, so the call runs at once on the
    // current thread, as it does when this already is the message thread.
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        if (auto* base = getInstanceIfExists())
            call (*base);

        return;
    }

    // From here on the call runs later, after this method has returned, so whatever it captures
    // must be held by value.
    MessageThreadMailbox::post ([call = std::move (call)]
    {
        if (auto* base = getInstanceIfExists())
            call (*base);
    });
}

void XDanteBase::reportSystemError (juce::int32 code, const juce::String& text)
{
    // The text is copied into the call, since the caller's string may be gone when the listeners
    // are told.
    onMessageThread ([code, text] (XDanteBase& base)
    {
        base.systemErrorListeners.call ([&] (XDanteSystemErrorListener& l) { l.XdanteSystemErrorHandler (code, text); });
    });
}

//==============================================================================
void XDanteBase::XdanteConMonInitConnectionFailedHandler (const juce::String& errorText)
{
    XUtility::XlogMessageString (XUtility::XlogError, "XDanteBase->XdanteConMonInitConnectionFailedHandler: Fatal Error :" + errorText);
    // The same code as for a failed setup, so listeners meet both as a fatal environment error and
    // tell them apart only by the text.
    reportSystemError (fatalEnvironmentError, errorText);
    XDanteBrowseProcessor::XgetInstance()->XrequestStop();
}

void XDanteBase::XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* device, bool success)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteBase->XdanteConMonKeepAliveRegistrationStatusHandler: Cannot obtain process device object");
        return;
    }

    // removeDevice reads this flag to decide whether a registration has to be undone, so a failed
    // registration must leave it false.
    device->keepAliveRegistered = success;
}

void XDanteBase::XdanteDeviceNodeChangedHandler (const juce::String& deviceName, int change)
{
    // Added and modified share one path because xdeviceNodeFound creates a record only when there
    // is none: a modified event for an unknown device creates it too, and an added event for a
    // known one does not make a second. Other values are ignored.
    switch (change)
    {
        case nodeAdded:
            XUtility::XlogMessageString (XUtility::XlogError, "******* node added  detected for device:" + XUtility::escapeForLog (deviceName));
            xdeviceNodeFound (deviceName);
            break;

        case nodeModified:
            XUtility::XlogMessageString (XUtility::XlogError, "******* node modified detected for device:" + XUtility::escapeForLog (deviceName));
            xdeviceNodeFound (deviceName);
            break;

        case nodeRemoved:
            XUtility::XlogMessageString (XUtility::XlogError, "******* node remove detected for device:" + XUtility::escapeForLog (deviceName));
            xcheckForRemoveDevice (deviceName);
            break;

        default:
            break;
    }
}

// Brings a device that browsing reported towards being online. A new name gets a record, an opened
// one gets a ping to see whether it still answers, and then either the open is queued or the
// manufacturer details are asked for, depending on monitoring.
void XDanteBase::xdeviceNodeFound (const juce::String& deviceName)
{
    auto* list = XDanteProcessDeviceList::XgetInstance();
    auto* browse = XDanteBrowseProcessor::XgetInstance();
    auto* device = list->XgetProcessDevice (deviceName);
    // Read once, so that the choices below agree even if the state changes meanwhile. It is also
    // true while the server is still being contacted and when there is no monitoring processor.
    const bool monitored = ! isMonitoringUnavailable();

    if (device == nullptr)
    {
        device = list->XcreateProcessDevice (deviceName);

        // Without a record there is nothing to work on, so the event is dropped; a later event for
        // the name tries again.
        if (device == nullptr)
            return;

        // Without a server the keepalive waits until one answers (the server's return subscribes every device).
        if (monitored)
            browse->XqueueKeepAliveRegistration (deviceName);
    }
    else if (device->opened)
    {
        browse->XqueuePing (deviceName);
    }

    // The server's first interface report queues the open; without a server browsing does.
    if (! monitored)
    {
        openWithoutMonitoring (*device);
        return;
    }

    // Once the answer has come, further node events ask nothing.
    if (device->manufacturerInfoReceived)
        return;

    // Ask on the first node event and on each one within 3 s of the last question.
    const auto time = now();

    // Zero means not asked yet. For example, a first event at 10000 asks and sets the deadline to
    // 13000; one at 12000 asks again and moves it to 15000; one at 15000 or later finds the
    // deadline passed and asks nothing.
    if (device->manufacturerQueryDeadline == 0 || device->manufacturerQueryDeadline > time)
    {
        browse->XqueueConmonQuery (deviceName, manufacturerVersionsQuery);
        device->manufacturerQueryDeadline = time + manufacturerQueryWindowMs;
    }
}

void XDanteBase::openWithoutMonitoring (XDanteProcessDevice& device)
{
    // opened becomes true only when the capabilities arrive, so routingDevice is checked as well:
    // a record that already holds a routing device but is not opened yet must not be queued for
    // another open.
    if (! device.opened && device.routingDevice == nullptr)
        XDanteBrowseProcessor::XgetInstance()->XqueueTimedRequest (device.name, XDanteBrowseProcessor::openDevice);
}

// True only when a processor exists and reports that the server is absent. While it is still
// connecting, devices are treated as monitored, and monitoringAvailabilityChanged catches up on
// them if the server turns out to be missing.
bool XDanteBase::isMonitoringUnavailable()
{
    const auto* conmon = DanteConmonOperations::getInstance();
    return conmon != nullptr && conmon->getMonitoringState() == DanteMonitoringState::unavailable;
}

void XDanteBase::monitoringAvailabilityChanged (bool available)
{
    // Devices found while the server was still being asked are opened now that it is known to be absent.
    if (! available)
        XDanteProcessDeviceList::XgetInstance()->forEachDevice ([this] (XDanteProcessDevice& device) { openWithoutMonitoring (device); });

    // Told after the opens were queued, and directly on the calling thread; nothing is posted to
    // the message thread here.
    networkListeners.call ([available] (XDanteNetworkListener& l) { l.monitoringAvailabilityChanged (available); });
}

void XDanteBase::xcheckForRemoveDevice (const juce::String& deviceName)
{
    // Records live on the processing thread: a removal from elsewhere is handed to it.
    XDanteBrowseProcessor::XgetInstance()->runOnProcessingThread ([deviceName]
    {
        // Looked up again because the base may be deleted before the processing thread gets to
        // this call.
        if (auto* base = getInstanceIfExists())
            base->removeDevice (deviceName);
    });
}

// Takes the name by value on purpose: the ping handlers pass device->name, which lives in the
// record destroyed at the end, and a reference to it would dangle there. After this returns, a
// caller must not touch the record.
void XDanteBase::removeDevice (juce::String deviceName)
{
    auto* list = XDanteProcessDeviceList::XgetInstance();
    auto* device = list->XgetProcessDevice (deviceName);

    // A second removal of the same device ends here, for instance a node removal that follows a
    // failed ping.
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteBase->xcheckForRemoveDevice: Cannot obtain process device object");
        return;
    }

    auto* conmon = DanteConmonOperations::getInstance();
    auto* routing = DanteRoutingOperations::getInstance();

    // Requests still waiting for an answer are dropped first, so that no late reply or timeout is
    // matched to a record that is about to go.
    if (conmon != nullptr)
        conmon->XclearOutstandingDeviceRequest (device);

    if (routing != nullptr)
        routing->XclearOutstandingDeviceRequest (device);

    if (device->keepAliveRegistered)
    {
        if (conmon != nullptr)
            conmon->XunRegisterDeviceKeepAliveMessage (device);

        // Cleared even when no processor was there to undo the registration.
        device->keepAliveRegistered = false;
    }

    device->online = false;
    // Listeners hear of the loss whether or not the device had ever come online, and while its
    // record is still in the list.
    networkListeners.call ([&] (XDanteNetworkListener& l) { l.XdeviceDanteOnlineStatusChangedHandler (deviceName, false); });

    // Nothing may refer to the record once it is gone: its routing device,
    // its requests and its place in the background update go first.
    if (routing != nullptr)
        routing->closeRoutingDevice (device);

    list->XdestroyProcessDevice (deviceName);
}

// Takes a record back to the state before its open without destroying it. Both ping failure paths
// below call this and then removeDevice.
void XDanteBase::dropRoutingDevice (XDanteProcessDevice& device)
{
    // A device that is not opened is left alone here; removeDevice closes the routing device
    // whatever this flag says.
    if (device.opened)
        if (auto* routing = DanteRoutingOperations::getInstance())
            routing->closeRoutingDevice (&device);

    device.openPending = false;
    device.opened = false;
    device.reopenTicks = 0;
}

void XDanteBase::XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* device, juce::uint16 status)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: Null process device. Abort!");
        return;
    }

    // The message only serves the log: the device's online state is not changed by it. Status 259,
    // for example, passes this check and is logged as RX STATUS INVALID REPLY.
    if (isQuietKeepAliveStatus (status))
        return;

    XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: --> NODE UNKNOWN STATUS Detected name:\""
                                                          + XUtility::escapeForLog (device->name) + "\" Status:\"" + XgetRxStatusName (status) + "\"");
}

void XDanteBase::XdanteDeviceCapabilitiesResultHandler (XDanteProcessDevice* device, bool success)
{
    if (device == nullptr)
        return;

    // A failure is recorded as not opened and nothing else: openPending and reopenTicks keep their
    // values, since only a success ends the attempt.
    device->opened = success;

    if (! success)
        return;

    device->openPending = false;
    device->reopenTicks = 0;

    // The capabilities alone do not make the device online; the answer to this first ping does, in
    // XdanteDevicePingResultHandler.
    if (auto* routing = DanteRoutingOperations::getInstance())
        routing->XpingDevice (device, false);
}

void XDanteBase::XdanteDevicePingResultHandler (XDanteProcessDevice* device, bool success)
{
    if (device == nullptr)
        return;

    // Clearing this makes a timeout that arrives after the result count for nothing, because the
    // timeout handler checks it first.
    device->pingPending = false;
    device->pingRetries = -1;

    if (success)
    {
        device->online = true;
        XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteBase::XdanteDevicePingResultHandler: Ping result okay for Device: " + XUtility::escapeForLog (device->name));
        // Copied so that the listeners' argument stays valid whatever they do to the record. They
        // are told after each ping that succeeds, also when the device was online before.
        const auto name = device->name;
        networkListeners.call ([&] (XDanteNetworkListener& l) { l.XdeviceDanteOnlineStatusChangedHandler (name, true); });
        return;
    }

    dropRoutingDevice (*device);
    XUtility::XlogMessageString (XUtility::XlogError, "XDanteBase::XdanteDevicePingResultHandler: PING request failure for device:" + XUtility::escapeForLog (device->name));
    // Has to be the last step, since the record behind device is destroyed by it; the log line
    // above still needs the name.
    removeDevice (device->name);
}

void XDanteBase::XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* device, juce::int32 kind)
{
    if (device == nullptr)
        return;

    const auto logTimeOut = [] (const char* what)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteBase::XdanteDeviceRequestTimeOutHandler: " + juce::String (what));
    };

    switch (kind)
    {
        case conmonControlTimeOut:    logTimeOut ("ConMon request timeout detected!"); break;
        case conmonKeepAliveTimeOut:  logTimeOut ("ConMon Keepalive request timeout detected!"); break;
        case routingTimeOut:          logTimeOut ("routing request timeout detected!"); break;
        case subscribeTimeOut:        logTimeOut ("Routig channel subscribe request timeout detected!"); break;
        case capabilitiesTimeOut:     logTimeOut ("Routing capability request timeout detected!"); break;
        case updateTimeOut:           logTimeOut ("Routing update request timeout detected!"); break;
        case channelOperationTimeOut: logTimeOut ("Channel operation request timeout detected!"); break;

        case pingTimeOut:
        {
            // The ping was answered or given up in the meantime, so this timeout is stale.
            if (! device->pingPending)
                break;

            // While retries are left, the ping is sent again, marked as a retry, and the device is
            // kept. The count is only read here, not lowered.
            if (device->pingRetries > 0)
            {
                if (auto* routing = DanteRoutingOperations::getInstance())
                    routing->XpingDevice (device, true);

                break;
            }

            // No retries are left, so the device counts as gone: its routing device is closed, its
            // counters are reset and its record is removed. Nothing may use device after
            // removeDevice.
            logTimeOut ("ping fail after retry!!!!");
            device->pingRetries = -1;
            dropRoutingDevice (*device);
            device->reopenRetries = 0;
            removeDevice (device->name);
            break;
        }

        default:
            break;
    }
}

// Like the four handlers after it, this turns a change notice into a request for fresh data. The
// notice names only the device; the new values reach the listeners later, through the
// XdanteRouting handlers further down.
void XDanteBase::XdanteDeviceRxChannelChangedHandler (XDanteProcessDevice* device)
{
    if (auto* routing = DanteRoutingOperations::getInstance(); routing != nullptr && device != nullptr)
        routing->XupdateReceiveChannelInfo (device);
}

void XDanteBase::XdanteDeviceRxFlowChangedHandler (XDanteProcessDevice* device)
{
    if (auto* routing = DanteRoutingOperations::getInstance(); routing != nullptr && device != nullptr)
        routing->XupdateReceiveChannelFlow (device);
}

void XDanteBase::XdanteDeviceTxChannelChangedHandler (XDanteProcessDevice* device)
{
    if (auto* routing = DanteRoutingOperations::getInstance(); routing != nullptr && device != nullptr)
        routing->XupdateTransmitChannelInfo (device);
}

// Labels have a request of their own, apart from the transmit channel information above.
void XDanteBase::XdanteDeviceTxLabelChangedHandler (XDanteProcessDevice* device)
{
    if (auto* routing = DanteRoutingOperations::getInstance(); routing != nullptr && device != nullptr)
        routing->XupdateTransmitLabel (device);
}

void XDanteBase::XdanteDevicePropertyChangedHandler (XDanteProcessDevice* device)
{
    if (auto* routing = DanteRoutingOperations::getInstance(); routing != nullptr && device != nullptr)
        routing->XupdatePropertyInfo (device);
}

//==============================================================================
template <typename Call>
void XDanteBase::callNetworkListeners (XDanteProcessDevice* device, Call&& call)
{
    // Calls each listener on the thread that delivered the event, so a listener that touches the
    // user interface must hand over to the message thread itself. The record is lent for the
    // length of the call only; an event without a device is dropped.
    if (device == nullptr)
        return;

    networkListeners.call ([&] (XDanteNetworkListener& l) { call (l, *device); });
}

// The values passed in are left unnamed and unused: listeners get what the record holds, so the
// record must be updated before this is called. The same goes for the handlers below that read
// record fields.
void XDanteBase::XdanteConmonManufacturerInfoChangedHandler (XDanteProcessDevice* device, const juce::String&, juce::uint64,
                                                             const juce::String&, juce::uint64, const juce::String&)
{
    callNetworkListeners (device, [] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDanteManufacturerInfoChangedHandler (d.name, d.vendorName, d.manufacturerId, d.manufacturerModelName,
                                                      d.modelId, d.productVersion);
    });
}

void XDanteBase::XdanteConmonInterfaceAddressChangedHandler (XDanteProcessDevice* device, int index)
{
    // The index selects elements of the record's per-interface arrays, so it is checked before the
    // cast to size_t, which would turn -1 into a huge number.
    if (index < 0 || index >= XDanteProcessDevice::maxInterfaces)
        return;

    callNetworkListeners (device, [index] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDanteInterfaceAddressChangedHandler (d.name, d.deviceId, d.interfaceCount, index,
                                                      d.macAddress[(size_t) index], d.ipAddress[(size_t) index]);
    });
}

void XDanteBase::XdanteConmonInterfaceLinkChangedHandler (XDanteProcessDevice* device, int index, bool linkUp, juce::uint32 speed)
{
    // The index, link state and speed come from the arguments and no array is read with them, so
    // there is no range check; listeners get the index as it came.
    callNetworkListeners (device, [=] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDanteInterfaceLinkChangedHandler (d.name, d.deviceId, index, linkUp, speed);
    });
}

void XDanteBase::XdanteConmonInterfaceConfigChangedHandler (XDanteProcessDevice* device, int index)
{
    if (index < 0 || index >= XDanteProcessDevice::maxInterfaces)
        return;

    callNetworkListeners (device, [index] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        // Listeners get the whole configuration of the interface together, even if a single field
        // of it changed.
        const auto i = (size_t) index;
        l.XdeviceDanteInterfaceConfigChangedHandler (d.name, index, d.subnetMask[i], d.gateway[i], d.dnsServer[i], d.dhcp[i]);
    });
}

void XDanteBase::XdanteConmonVersionsChangedHandler (XDanteProcessDevice* device)
{
    callNetworkListeners (device, [] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDanteVersionsChangedHandler (d.name, d.modelName, d.softwareVersion, d.firmwareVersion, d.capabilityMask);
    });
}

void XDanteBase::XdanteConmonSampleRateChangedHandler (XDanteProcessDevice* device)
{
    callNetworkListeners (device, [] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        // The current rate goes out together with the list of available ones, so a change to
        // either is announced by this one call.
        l.XdeviceDanteSampleRateChangedHandler (d.name, d.sampleRate, d.availableSampleRates);
    });
}

void XDanteBase::XdanteConmonEncodingChangedHandler (XDanteProcessDevice* device)
{
    callNetworkListeners (device, [] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDanteEncodingChangedHandler (d.name, d.encoding, d.availableEncodings);
    });
}

void XDanteBase::XdanteConmonClockingChangedHandler (XDanteProcessDevice* device)
{
    callNetworkListeners (device, [] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDanteClockingChangedHandler (d.name, d.servoState, d.preferredMaster, d.clockingWord, d.clockingExtWord,
                                              d.clockingExtField);
    });
}

void XDanteBase::XdanteConmonClockStateChangedHandler (XDanteProcessDevice* device, int port)
{
    // Ports share the bound of the interface indexes, the range accepted for reading clockState.
    if (port < 0 || port >= XDanteProcessDevice::maxInterfaces)
        return;

    callNetworkListeners (device, [port] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDanteClockStateChangedHandler (d.name, port, d.clockState[(size_t) port]);
    });
}

void XDanteBase::XdanteConmonInterfaceStatisticsChangedHandler (XDanteProcessDevice* device, int index)
{
    if (index < 0 || index >= XDanteProcessDevice::maxInterfaces)
        return;

    callNetworkListeners (device, [index] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        // The error counts, utilisation and flags of one interface, taken from the record at the
        // same moment.
        const auto i = (size_t) index;
        l.XdeviceDanteInterfaceStatisticsChangedHandler (d.name, index, d.txErrors[i], d.txUtilisation[i], d.rxErrors[i],
                                                         d.rxUtilisation[i], d.interfaceFlags[i]);
    });
}

void XDanteBase::XdanteRoutingPropertyInfoChangedHandler (XDanteProcessDevice* device)
{
    callNetworkListeners (device, [] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        l.XdeviceDantePropertyInfoChangedHandler (d.name, d.latencyUs, d.framesPerPacket, d.minLatencyUs);
    });
}

void XDanteBase::XdanteRoutingNumberOfIOChangedHandler (XDanteProcessDevice* device, int receiveChannels, int transmitChannels)
{
    callNetworkListeners (device, [=] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        // The channel counts are the caller's arguments, not fields of the record.
        l.XdeviceNumberOfDanteIOUpdateHandler (d.name, receiveChannels, transmitChannels);
    });
}

void XDanteBase::XdanteRoutingTransmitChannelNameChangedHandler (XDanteProcessDevice* device, int channel)
{
    // Channels count from zero; one outside the record's arrays is dropped without a log line. The
    // channel handlers below do the same.
    if (channel < 0 || channel >= XDanteProcessDevice::maxChannels)
        return;

    callNetworkListeners (device, [channel] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        const auto i = (size_t) channel;
        // Name and label travel together, so a change to either one sends both.
        l.XdeviceDanteTransmitChannelNameChangedHandler (d.name, channel, d.txChannelName[i], d.txChannelLabel[i]);
    });
}

void XDanteBase::XdanteRoutingTransmitChannelInfoChangedHandler (XDanteProcessDevice* device, int channel)
{
    if (channel < 0 || channel >= XDanteProcessDevice::maxChannels)
        return;

    callNetworkListeners (device, [channel] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        const auto i = (size_t) channel;
        l.XdeviceDanteTransmitChannelInfoChangedHandler (d.name, channel, d.txChannelFormat[i], d.txChannelEnabled[i],
                                                         d.txChannelMuted[i]);
    });
}

void XDanteBase::XdanteRoutingReceiveChannelNameChangedHandler (XDanteProcessDevice* device, int channel)
{
    if (channel < 0 || channel >= XDanteProcessDevice::maxChannels)
        return;

    callNetworkListeners (device, [channel] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        // Receive channels have a name but no separate label here, unlike the transmit channels.
        l.XdeviceDanteReceiveChannelNameChangedHandler (d.name, channel, d.rxChannelName[(size_t) channel]);
    });
}

void XDanteBase::XdanteRoutingReceiveChannelConnectionChangedHandler (XDanteProcessDevice* device, int channel)
{
    if (channel < 0 || channel >= XDanteProcessDevice::maxChannels)
        return;

    callNetworkListeners (device, [channel] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        // Sends the stored connection of this one channel; its name and format have handlers of
        // their own.
        l.XdeviceDanteReceiveChannelConnectionChangedHandler (d.name, channel, d.rxChannelConnection[(size_t) channel]);
    });
}

void XDanteBase::XdanteRoutingReceiveChannelInfoChangedHandler (XDanteProcessDevice* device, int channel)
{
    if (channel < 0 || channel >= XDanteProcessDevice::maxChannels)
        return;

    callNetworkListeners (device, [channel] (XDanteNetworkListener& l, XDanteProcessDevice& d)
    {
        const auto i = (size_t) channel;
        // Format and mute state only: receive channels carry no enabled flag here, as transmit
        // channels do.
        l.XdeviceDanteReceiveChannelInfoChangedHandler (d.name, channel, d.rxChannelFormat[i], d.rxChannelMuted[i]);
    });
}

void XDanteBase::XdanteCMMActiveInterfaceChangedHandler (const juce::String& interfaceName)
{
    // Goes through the message thread, unlike the device events above, so the name is copied into
    // the call and listeners may hear of it after this has returned.
    onMessageThread ([interfaceName] (XDanteBase& base)
    {
        base.cmmNetworkListeners.call ([&] (XDanteCMMNetworkListener& l) { l.XdanteCMMActiveInterfaceChangedHandler (interfaceName); });
    });
}

void XDanteBase::XdanteCMMInterfaceListChangedHandler (const juce::StringArray& interfaceNames)
{
    // The list is copied for the same reason, so listeners see it as it was when the event came,
    // even if the caller's own list changes afterwards.
    onMessageThread ([interfaceNames] (XDanteBase& base)
    {
        base.cmmNetworkListeners.call ([&] (XDanteCMMNetworkListener& l) { l.XdanteCMMInterfaceListChangedHandler (interfaceNames); });
    });
}

//==============================================================================
juce::String XDanteBase::XgetServoStateName (juce::int32 state)
{
    // The cast turns a negative state into a large unsigned number, -1 into 4294967295, and leaves
    // it to the lookup to choose a text for it.
    return conmon_servo_state_name ((unsigned int) state);
}

juce::String XDanteBase::XgetClockStateName (juce::int32 state)
{
    return conmon_clock_state_name ((unsigned int) state);
}

// Gives a text for any code, so callers can put it into a log line without a null check. A code
// added here is also logged by the keepalive handler until isQuietKeepAliveStatus lists it.
const char* XDanteBase::XgetRxStatusName (juce::uint16 code)
{
    switch (code)
    {
        case 0:   return "RX STATUS NONE";
        case 1:   return "RX STATUS PREPARING";
        case 2:   return "RX STATUS RESOLVED";
        case 16:  return "RX STATUS UNRESOLVED";
        case 17:  return "RX STATUS UNICAST";
        case 18:  return "RX STATUS MULTICAST";
        case 257: return "RX STATUS ERROR";
        case 258: return "RX STATUS NO CONNECTION";
        case 259: return "RX STATUS INVALID REPLY";
        case 272: return "RX STATUS NO CHANNEL";
        default:  return "Unknow RX Status";
    }
}

const char* XDanteBase::XgetConmonChannelTypeName (juce::uint16 code)
{
    static const char* const names[] { "Control Channel", "Metering Channel", "Status Channel", "Broadcast Channel",
                                       "Local Channel", "Serial Channel", "Keepalive Channel" };

    // The code is the position in the table, so the order of the names matters: 0 to 6 give a
    // name, and 7 or more the fallback text.
    return code < std::size (names) ? names[code] : "Unknown Channel";
}

// Searches the table from the top, because the codes have gaps that rule out using them as
// positions: 0x0011 and 0x0013 are listed, while 0x0012 falls through to the unknown text.
const char* XDanteBase::XgetConmonMessageTypeName (juce::uint16 code)
{
    struct Row { juce::uint16 code; const char* name; };

    static const Row rows[] {
        { 0x0010, "TOPOLOGY_CHANGE" }, { 0x0011, "INTERFACE_STATUS" }, { 0x0013, "INTERFACE_QUERY" },
        { 0x0014, "SWITCH_VLAN_STATUS" }, { 0x0020, "CLOCKING_STATUS" }, { 0x0021, "CLOCKING_CONTROL" },
        { 0x0022, "MASTER_STATUS" }, { 0x0023, "MASTER_QUERY" }, { 0x0024, "UNICAST_CLOCKING_STATUS" },
        { 0x0025, "UNICAST_CLOCKING_QUERY" }, { 0x0026, "NAME_ID_STATUS" }, { 0x0027, "NAME_ID_CONTROL" },
        { 0x0028, "PTP_LOGGING_STATUS" }, { 0x0040, "IFSTATS_STATUS" }, { 0x0041, "IFSTATS_QUERY" },
        { 0x0050, "IGMP_VERS_STATUS" }, { 0x0051, "IGMP_VERS_CONTROL" }, { 0x0060, "VERSIONS_STATUS" },
        { 0x0061, "VERSIONS_QUERY" }, { 0x0062, "IDENTIFY_STATUS" }, { 0x0063, "IDENTIFY_QUERY" },
        { 0x0070, "UPGRADE_STATUS" }, { 0x0073, "CONFIG_STATUS" }, { 0x0078, "CLEAR_CONFIG_STATUS" },
        { 0x0080, "SRATE_STATUS" }, { 0x0082, "ENC_STATUS" }, { 0x0084, "SRATE_PULLUP_STATUS" },
        { 0x0086, "AUDIO_INTERFACE_STATUS" }, { 0x0090, "SYS_RESET" }, { 0x0092, "SYS_RESET_STATUS" },
        { 0x00A0, "EDK_BOARD_STATUS" }, { 0x00A1, "EDK_BOARD_CONTROL" }, { 0x00B0, "ACCESS_STATUS" },
        { 0x00B1, "ACCESS_CONTROL" }, { 0x00C0, "MANF_VERSIONS_STATUS" }, { 0x00C1, "MANF_VERSIONS_QUERY" },
        { 0x00D0, "LED_STATUS" }, { 0x00D1, "LED_QUERY" }, { 0x00E0, "METERING_STATUS" },
        { 0x00F0, "SERIAL_PORT_STATUS" }, { 0x00F1, "SERIAL_PORT_CONTROL" }, { 0x0100, "ROUTING_READY" },
        { 0x0101, "TX_CHANNEL_CHANGE" }, { 0x0102, "RX_CHANNEL_CHANGE" }, { 0x0103, "TX_LABEL_CHANGE" },
        { 0x0104, "TX_FLOW_CHANGE" }, { 0x0105, "RX_FLOW_CHANGE" }, { 0x0106, "PROPERTY_CHANGE" },
        { 0x0108, "RX_FLOW_ERROR_CHANGE" }, { 0x010F, "ROUTING_READY_QUERY" }, { 0x0110, "RX_CHANNEL_RX_ERROR" },
        { 0x0112, "RX_ERROR_THRES_STATUS" }, { 0x0113, "RX_ERROR_THRES_CONTROL" }, { 0x0120, "ROUTING_DEVICE_CHANGE" },
        { 0x0130, "DANTE_READY" }, { 0x0131, "DANTE_READY_QUERY" }, { 0x1000, "HAREMOTE_STATUS" },
        { 0x1004, "HAREMOTE_STATS_STATUS" }
    };

    // Adding or losing a row stops the build until this number is changed with it.
    static_assert (std::size (rows) == 58, "one row per message type");

    for (const auto& row : rows)
        if (row.code == code)
            return row.name;

    return "Unknown Message Type";
}
