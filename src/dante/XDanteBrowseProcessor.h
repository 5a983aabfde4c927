#pragma once

#include "dante/XDanteListeners.h"
#include "dante_api/AudTypes.h"
#include "dante_api/DapiRuntime.h"
#include "transport/LockedListenerList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

struct dapi_t;
struct db_browse_t;
struct db_browse_config_t;
struct db_node_t;

/**
    The DNS-SD browse of Dante devices and, at the same time, the Dante
    processing thread ("Dante Processing Thread"): it runs the socket loop of
    the whole Dante API handle, the deferred requests and, about once a
    second, the periodic checks of the processors.

    Deferred requests are queued by device name from any thread and looked
    up when taken, so a removed device's items do nothing. Work that other
    threads hand over (runOnProcessingThread) runs at the top of the next
    iteration, or at once on the caller's thread while no loop runs, so the
    records and the Dante API see one thread.

    Process-wide: XgetInstance makes it, the Dante environment's teardown
    deletes it (its thread stopped before). Every wait of the loop is bounded
    by 50 ms and ends when a stop is asked. Failures are logged at XlogError;
    a browse that could not be made ends the thread at once.
*/
class XDanteBrowseProcessor final : private juce::Thread
{
public:
    using MillisecondClock = std::function<juce::int64()>;

    static constexpr juce::int64 timedRequestDelayMs = 100;
    static constexpr juce::int64 periodicCheckAfterMs = 950;
    static constexpr juce::uint32 browseTypes = 127;

    enum TimedAction : juce::int32
    {
        queryCapabilities = 0,
        openDevice = 1
    };

    static XDanteBrowseProcessor* XgetInstance();
    static XDanteBrowseProcessor* getInstanceIfExists() noexcept;
    static void XdeleteInstance();

    XDanteBrowseProcessor();
    ~XDanteBrowseProcessor() override;

    //==============================================================================
    /** Creates and starts the browse on the handle, then the processing thread. */
    void XstartBrowse (dapi_t* handle, dapi_runtime_t* runtime);

    /** The browse of XstartBrowse without the thread, for a caller that runs
        the iterations itself (runIteration). */
    void createBrowse (dapi_t* handle, dapi_runtime_t* runtime);

    void xreleaseBrowse();
    void XrequestStop() noexcept;

    /** Asks the thread to stop and waits up to the time-out; true when it ended. */
    bool stopProcessingThread (int timeoutMs);
    bool isProcessingThreadRunning() const;

    void XaddListener (XDanteProcessorListener* listener);
    void XremoveListener (XDanteProcessorListener* listener);

    //==============================================================================
    void XqueueTimedRequest (const juce::String& deviceName, juce::int32 action);
    void XqueueKeepAliveRegistration (const juce::String& deviceName);
    void XqueuePing (const juce::String& deviceName);
    void XqueueConmonQuery (const juce::String& deviceName, juce::uint16 messageType);

    /** Takes at most one deferred item and carries it out; false when none was due. */
    bool xprocessNextDeferredRequest();

    /** Runs the work on the processing thread's next iteration, or now on
        this thread while no loop runs. */
    void runOnProcessingThread (std::function<void()> work);

    /** One turn of the loop: handed-over work, a socket pass, then deferred
        or background work unless the browse was active, then the periodic
        checks when more than 950 ms have passed. */
    void runIteration();

    /** Waits up to the time, or less when a stop is asked. */
    void pauseUnlessStopped (int milliseconds);

    /** The monotonic clock of due times and periodic checks (null: the system's). */
    void setClock (MillisecondClock clock);

    //==============================================================================
    static void XdanteBrowseNodeChangedHandler (db_browse_t* browse, const db_node_t* node, juce::uint32 change);

    db_browse_t* getBrowse() const noexcept { return browse; }
    static bool wasActive() noexcept;

private:
    struct TimedRequest
    {
        juce::String deviceName;
        juce::int64 due;
        juce::int32 action;
    };

    void run() override;
    aud_error_t startBrowseFor (juce::uint32 types);
    void xreleaseBrowseHandle();
    void runHandedOverWork();
    juce::int64 now() const;
    void handleNodeChanged (const db_node_t* node, juce::uint32 change);

    dapi_t* api = nullptr;
    dapi_runtime_t* runtime = nullptr;
    std::unique_ptr<db_browse_config_t> browseConfig;
    db_browse_t* browse = nullptr;
    LockedListenerList<XDanteProcessorListener> listeners;

    juce::CriticalSection queueLock;
    std::deque<TimedRequest> timedRequests;
    std::deque<juce::String> keepAliveRegistrations;
    std::deque<juce::String> pings;
    std::deque<std::pair<juce::String, juce::uint16>> conmonQueries;
    std::deque<std::function<void()>> handedOver;
    bool loopRunning = false;

    std::atomic<bool> stopFlag { false };
    juce::WaitableEvent stopEvent { true };
    MillisecondClock clock;
    juce::int64 lastPeriodicCheck = 0;
    dapi_sockets_t sockets {};

    JUCE_DECLARE_NON_COPYABLE (XDanteBrowseProcessor)
};

/** The other two browse callbacks. */
void XdanteBrowseSocketsChangedHandler (db_browse_t* browse);
void XdanteBrowseNetworkChangedHandler (db_browse_t* browse);
