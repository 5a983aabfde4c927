/*
 * Browses the network for Dante devices and runs the loop on which the Dante API is driven. A pass
 * runs work handed over by other threads, services the sockets, and, if the browse callbacks
 * stayed quiet, sends one deferred request or a background channel update; timeout checks and open
 * retries follow at intervals. The queues and the loop-running flag are shared between threads
 * under one lock. The browse handle must exist before the thread starts and be released after it
 * has ended.
 */
#include "dante/XDanteBrowseProcessor.h"

#include "dante/DanteProcessorRoles.h"
#include "dante/XDanteBase.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DbBrowse.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"

#include <chrono>
#include <cstring>

namespace
{
    // The browse callbacks are plain functions without an object, so they reach the processor
    // through this pointer and drop the node event when it is null.
    std::unique_ptr<XDanteBrowseProcessor> instance;

    // Written by the browse callbacks and read by the loop, both on the processing thread.
    std::atomic<bool> socketsChanged { false };
    // Cleared before the socket pass and set by the browse callbacks; still false afterwards, it
    // lets the pass send a deferred request or background update.
    std::atomic<bool> activity { false };

    constexpr juce::uint32 routingDeviceAdvertised = 0x01;

    const char* nodeText (juce::uint32 kind)
    {
        switch (kind)
        {
            case DB_NODE_DEVICE:  return "Device Node";
            case DB_NODE_CHANNEL: return "Channel Node";
            case DB_NODE_LABEL:   return "Label Node";
            default:              return "*** Unknown Node ***";
        }
    }

    const char* changeText (juce::uint32 change)
    {
        switch (change)
        {
            case DB_NODE_ADDED:   return "ADDED";
            case DB_NODE_CHANGED: return "MODIFIED";
            case DB_NODE_REMOVED: return "REMOVED";
            default:              return "*** Unknown Change ***";
        }
    }
}

//==============================================================================
XDanteBrowseProcessor* XDanteBrowseProcessor::XgetInstance()
{
    if (instance == nullptr)
        instance = std::make_unique<XDanteBrowseProcessor>();

    return instance.get();
}

// Creates nothing: null before the first XgetInstance and after XdeleteInstance.
XDanteBrowseProcessor* XDanteBrowseProcessor::getInstanceIfExists() noexcept
{
    return instance.get();
}

void XDanteBrowseProcessor::XdeleteInstance()
{
    // reset() nulls the pointer before it runs the destructor, so a node callback arriving during
    // teardown finds no instance and is ignored.
    instance.reset();
}

XDanteBrowseProcessor::XDanteBrowseProcessor()
    : juce::Thread ("Dante Processing Thread")
{
    // The flag is file-wide and outlives an instance, so a value left by an earlier processor is
    // cleared here.
    socketsChanged = false;
    dapi_sockets_clear (&sockets);
}

XDanteBrowseProcessor::~XDanteBrowseProcessor()
{
    // The order matters: the loop uses the sockets and the browse, so the thread has to end before
    // the handle is stopped and deleted.
    XrequestStop();
    stopThread (1000);
    xreleaseBrowse();
}

//==============================================================================
void XDanteBrowseProcessor::createBrowse (dapi_t* handle, dapi_runtime_t* runtimeToUse)
{
    api = handle;
    runtime = runtimeToUse;
    lastPeriodicCheck = now();

    browseConfig = std::make_unique<db_browse_config_t>();
    db_browse_config_init (browseConfig.get());

    // The result decides on the second attempt only. Later, run() asks merely for a non-null
    // handle, so the loop still serves sockets, requests and handed-over work when browsing itself
    // did not start.
    const auto error = startBrowseFor (browseTypes);

    // The AES67 listener needs an interface index that the default configuration
    // lacks, and its failure stops every other browse with it: browse the devices
    // without it rather than nothing at all. (Without DNS-SD nothing is browsed
    // either way; the application has said so at start-up.)
    if (error != AUD_SUCCESS && error != AUD_ERR_DNSSDFAIL && browse != nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteBrowseProcessor->XstartBrowse: Browse start failed, error "
                                                              + juce::String ((int) error) + "; browsing without AES67");
        // A failed start leaves the handle allocated. It has to go first, because the next
        // db_browse_new overwrites the pointer and would leak it.
        xreleaseBrowseHandle();
        startBrowseFor (browseTypes & ~(juce::uint32) DB_TYPE_AES67_DEVICE);
    }
}

aud_error_t XDanteBrowseProcessor::startBrowseFor (juce::uint32 types)
{
    if (db_browse_new (api, types, &browse) != AUD_SUCCESS)
    {
        // A null handle is how createBrowse tells a failed creation, which is not tried again,
        // from a failed start, which is.
        browse = nullptr;
        return AUD_ERR_INVALIDSTATE;
    }

    // The callbacks are set before the start, so no event from the first moments of browsing is
    // lost.
    db_browse_set_node_changed_callback (browse, &XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler);
    db_browse_set_network_changed_callback (browse, &XdanteBrowseNetworkChangedHandler);
    db_browse_set_sockets_changed_callback (browse, &XdanteBrowseSocketsChangedHandler);
    return db_browse_start_config (browse, browseConfig.get());
}

// Does nothing without a handle and nulls it afterwards, so the fallback in createBrowse and the
// later teardown can both call it.
void XDanteBrowseProcessor::xreleaseBrowseHandle()
{
    if (browse != nullptr)
    {
        db_browse_stop (browse);
        db_browse_delete (browse);
        browse = nullptr;
    }
}

void XDanteBrowseProcessor::XstartBrowse (dapi_t* handle, dapi_runtime_t* runtimeToUse)
{
    createBrowse (handle, runtimeToUse);

    {
        // Set before startThread, so that work handed over while the thread is coming up is queued
        // for it and does not run on the caller's thread.
        const juce::ScopedLock sl (queueLock);
        loopRunning = true;
    }

    if (! startThread())
    {
        // With no loop to drain the queue, clearing the flag makes runOnProcessingThread run later
        // work directly on its caller.
        const juce::ScopedLock sl (queueLock);
        loopRunning = false;
    }
}

void XDanteBrowseProcessor::xreleaseBrowse()
{
    xreleaseBrowseHandle();
    browseConfig.reset();
}

// Returns without waiting: the flag ends the loop after the current pass, and the event cuts short
// a wait in pauseUnlessStopped.
void XDanteBrowseProcessor::XrequestStop() noexcept
{
    stopFlag = true;
    stopEvent.signal();
}

bool XDanteBrowseProcessor::stopProcessingThread (int timeoutMs)
{
    XrequestStop();
    // False when the thread did not end within the timeout and JUCE had to kill it.
    return stopThread (timeoutMs);
}

bool XDanteBrowseProcessor::isProcessingThreadRunning() const
{
    return isThreadRunning();
}

void XDanteBrowseProcessor::pauseUnlessStopped (int milliseconds)
{
    stopEvent.wait (milliseconds);
}

void XDanteBrowseProcessor::XaddListener (XDanteProcessorListener* listener)
{
    listeners.add (listener);
}

void XDanteBrowseProcessor::XremoveListener (XDanteProcessorListener* listener)
{
    listeners.remove (listener);
}

void XDanteBrowseProcessor::setClock (MillisecondClock newClock)
{
    clock = std::move (newClock);
    // A new clock may count from a different origin, so the interval restarts; a difference
    // between readings of two clocks would mean nothing.
    lastPeriodicCheck = now();
}

juce::int64 XDanteBrowseProcessor::now() const
{
    if (clock)
        return clock();

    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

bool XDanteBrowseProcessor::wasActive() noexcept
{
    return activity;
}

//==============================================================================
void XDanteBrowseProcessor::XqueueTimedRequest (const juce::String& deviceName, juce::int32 action)
{
    // Entries all get the same delay, so the queue stays in due order and
    // xprocessNextDeferredRequest need test only its front.
    const auto due = now() + timedRequestDelayMs;
    const juce::ScopedLock sl (queueLock);
    timedRequests.push_back ({ deviceName, due, action });
}

void XDanteBrowseProcessor::XqueueKeepAliveRegistration (const juce::String& deviceName)
{
    const juce::ScopedLock sl (queueLock);
    keepAliveRegistrations.push_back (deviceName);
}

void XDanteBrowseProcessor::XqueuePing (const juce::String& deviceName)
{
    const juce::ScopedLock sl (queueLock);
    pings.push_back (deviceName);
}

void XDanteBrowseProcessor::XqueueConmonQuery (const juce::String& deviceName, juce::uint16 messageType)
{
    const juce::ScopedLock sl (queueLock);
    conmonQueries.push_back ({ deviceName, messageType });
}

// Takes at most one request, in the order due timed requests, keepalive registrations, pings,
// queries. With a timed request due at 5000, a call at 4990 passes over it and sends a waiting
// ping; at 5000 the timed one goes first. False means nothing was ready, which frees the pass for
// a background update.
bool XDanteBrowseProcessor::xprocessNextDeferredRequest()
{
    enum class Kind { timed, keepAlive, ping, query };

    Kind kind;
    juce::String name;
    juce::int32 action = queryCapabilities;
    juce::uint16 messageType = 0;
    const auto time = now();

    {
        // The lock covers just the choice and removal of the entry, so other threads can go on
        // queueing while the request is sent.
        const juce::ScopedLock sl (queueLock);

        if (! timedRequests.empty() && timedRequests.front().due <= time)
        {
            kind = Kind::timed;
            name = timedRequests.front().deviceName;
            action = timedRequests.front().action;
            timedRequests.pop_front();
        }
        else if (! keepAliveRegistrations.empty())
        {
            kind = Kind::keepAlive;
            name = keepAliveRegistrations.front();
            keepAliveRegistrations.pop_front();
        }
        else if (! pings.empty())
        {
            kind = Kind::ping;
            name = pings.front();
            pings.pop_front();
        }
        else if (! conmonQueries.empty())
        {
            kind = Kind::query;
            name = conmonQueries.front().first;
            messageType = conmonQueries.front().second;
            conmonQueries.pop_front();
        }
        else
        {
            return false;
        }
    }

    // Requests are queued by name, not by pointer, since the record may be removed while they
    // wait. A request whose device is gone is dropped but still counts as this pass's request.
    auto* device = XDanteProcessDeviceList::XgetInstance()->XgetProcessDevice (name);

    if (device == nullptr)
        return true;

    // Either may be null. The entry has already left its queue, so the request is then dropped,
    // not retried.
    auto* routing = DanteRoutingOperations::getInstance();
    auto* conmon = DanteConmonOperations::getInstance();

    switch (kind)
    {
        case Kind::timed:
            if (routing != nullptr && action == queryCapabilities)
                routing->XsendRoutingCapabilitiesQurey (device);
            else if (routing != nullptr && action == openDevice && device->routingDevice == nullptr)
                routing->XopenDevice (device);     // one already opening is not opened twice
            break;

        case Kind::keepAlive:
            if (conmon != nullptr)
                conmon->XregisterDeviceKeepAliveMessage (device);
            break;

        case Kind::ping:
            if (routing != nullptr)
                routing->XpingDevice (device, false);
            break;

        case Kind::query:
            if (conmon != nullptr)
                conmon->XsendConmonQuery (device, messageType);
            break;
    }

    return true;
}

//==============================================================================
void XDanteBrowseProcessor::runOnProcessingThread (std::function<void()> work)
{
    if (! work)
        return;

    {
        // The test and the push share one lock with the clearing of the flag in run(): work is
        // either queued in time for the final drain or sees the loop ended and runs here.
        const juce::ScopedLock sl (queueLock);

        if (loopRunning && getThreadId() != juce::Thread::getCurrentThreadId())
        {
            handedOver.push_back (std::move (work));
            return;
        }
    }

    work();
}

void XDanteBrowseProcessor::runHandedOverWork()
{
    for (;;)
    {
        std::function<void()> work;

        {
            // Held just while one item is taken out, so the work runs unlocked and other threads
            // can hand over more; the loop continues until the queue is found empty.
            const juce::ScopedLock sl (queueLock);

            if (handedOver.empty())
                return;

            work = std::move (handedOver.front());
            handedOver.pop_front();
        }

        work();
    }
}

void XDanteBrowseProcessor::runIteration()
{
    runHandedOverWork();

    // Cleared after the handed-over work and just before the socket pass, so it reflects what the
    // callbacks reported from here on.
    activity = false;
    XDanteBase::XgetInstance()->XprocessDanteSocket (runtime, &sockets);

    // The runtime reports the browse's sockets itself; the flag only needs clearing.
    if (socketsChanged)
        socketsChanged = false;

    // Browse activity postpones deferred requests to a later pass: the short-circuit leaves the
    // queues untouched. The background command goes out only when there was neither activity nor a
    // request to take.
    if (! activity && ! xprocessNextDeferredRequest())
        if (auto* routing = DanteRoutingOperations::getInstance())
            routing->XsendNextBackgroundUpdateChannelCommand();

    const auto time = now();

    // Strictly greater: a pass at exactly the interval does not yet check.
    if (time - lastPeriodicCheck > periodicCheckAfterMs)
    {
        if (auto* conmon = DanteConmonOperations::getInstance())
        {
            conmon->xcheckOutstandingRequestTimeout();
            conmon->superviseConnection();
        }

        if (auto* routing = DanteRoutingOperations::getInstance())
            routing->xcheckOutstandingRequestTimeout();

        XDanteProcessDeviceList::XgetInstance()->XretryPendingOpens();
        // Set to this pass's time, not advanced by one interval, so a long pass is followed by one
        // check and not a burst of catch-up checks.
        lastPeriodicCheck = time;
    }
}

void XDanteBrowseProcessor::run()
{
    // Restarts the interval, so time between creation and thread start does not count towards the
    // first check.
    lastPeriodicCheck = now();

    // Failing this test skips the loop but not the steps after it, so work queued since the start
    // is still run.
    if (api == nullptr || runtime == nullptr || browseConfig == nullptr || browse == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteBrowseProcessor->run: Cannot start Processing.");
    }
    else
    {
        // Two ways to end: stopFlag comes from XrequestStop, threadShouldExit from JUCE's own
        // stopThread.
        while (! stopFlag && ! threadShouldExit())
            runIteration();
    }

    {
        const juce::ScopedLock sl (queueLock);
        loopRunning = false;
    }

    // Work handed over while the loop was ending still runs, on this thread.
    runHandedOverWork();
}

//==============================================================================
void XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (db_browse_t*, const db_node_t* node, juce::uint32 change)
{
    activity = true;

    if (node != nullptr && instance != nullptr)
        instance->handleNodeChanged (node, change);
}

void XDanteBrowseProcessor::handleNodeChanged (const db_node_t* node, juce::uint32 change)
{
    const auto* rawName = db_node_get_name (node);
    // The bytes are decoded as UTF-8; a node without a name gives an empty string, which goes
    // through the same lookup and tests below.
    const auto name = rawName != nullptr ? XUtility::textFromUtf8Bytes (rawName, std::strlen (rawName)) : juce::String();

    XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:" + XUtility::escapeForLog (name) + "->"
                                                          + nodeText (node->kind) + " Changed type: " + changeText (change));

    switch (node->kind)
    {
        case DB_NODE_DEVICE:
        {
            // A device node's flag word is its combined presence; bit 0 is a routing advert.
            const auto* device = static_cast<const db_device_node_t*> (node->node);
            const auto flags = device != nullptr ? device->presence.combined : 0u;

            // A device with a record is passed on whatever its flags, so its removal gets through
            // even when the advert bit is gone. An unknown one needs the bit: flags 0x05 & 0x01
            // give 1 and are reported, 0x04 & 0x01 give 0 and are not.
            if (XDanteProcessDeviceList::XgetInstance()->XgetProcessDevice (name) != nullptr
                || (flags & routingDeviceAdvertised) != 0)
            {
                listeners.call ([&] (XDanteProcessorListener& l) { l.XdanteDeviceNodeChangedHandler (name, (int) change); });
            }

            break;
        }

        // Channel and label changes go no further than the debug line above; the listeners hear of
        // device nodes alone.
        case DB_NODE_CHANNEL:
        case DB_NODE_LABEL:
            break;

        default:
            XUtility::XlogMessage (XUtility::XlogError, "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Unknown Node type detected");
            break;
    }
}

void XdanteBrowseSocketsChangedHandler (db_browse_t*)
{
    socketsChanged = true;
    // A changed socket set counts as activity too, so the current pass holds back its deferred
    // request.
    activity = true;
}

void XdanteBrowseNetworkChangedHandler (db_browse_t*)
{
    activity = true;
}
