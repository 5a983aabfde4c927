#pragma once

#include "services/ServiceNetworkSettings.h"

#include <juce_core/juce_core.h>

class XDeviceID;

/**
    Brings the device services up once at start-up and takes them down once
    at exit, for the application shell.

    The six service objects are made by createServices in one fixed order
    (third-party, generic DSP, serial bridge, compact devices, rack devices,
    rack third-party control) and deleted by deleteServices in reverse, at
    the very end of the process.

    startServices, online, starts in turn: the compact-device service (TCP and
    UDP client, its three UDP servers, its thread), the rack-device service
    (control, update and spare TCP clients with the keep-alive, UDP client,
    UDP server, start flag, thread), the serial-bridge service (UDP client,
    server, thread), the third-party service and the generic DSP service
    (clients, thread). Ports that cannot be bound are listed in one warning
    box per service (none for the serial bridge), and the service runs on
    without them. Then the shell registers its listeners, the Dante
    processing starts through DanteControlRole, and one compact
    device-information request is broadcast. Offline (the settings' offline
    flag) nothing of this runs: no thread, socket or request.

    stopServices undoes exactly what startServices did, in order: the shell's
    listeners leave; each service stops its servers, its thread (10 s) and its
    clients; the Dante processing stops and its object is deleted. The network
    timer and the thread clean-up manager stay: the shell shuts them down
    after the proxy managers.

    Life: the shell owns one object from before start-up to after shut-down.
    Thread: message thread only; start and stop each run once. Failures: a
    port that cannot be bound is shown (through the message box presenter) and
    logged by its server; a thread that had to be killed at its time-out is
    logged; nothing is returned.
*/
class ServiceLifecycle
{
public:
    /** The application shell's part at the two points of the sequence that belong to it. */
    class Shell
    {
    public:
        virtual ~Shell() = default;

        /** Every service runs; the Dante processing has not started yet: the
            proxy managers join the services' listener lists and the Dante
            control object's network listeners, and the shell's main component
            joins its system-error listeners. Message thread. */
        virtual void registerServiceListeners() = 0;

        /** The first step of the shut-down: whatever registerServiceListeners
            registered leaves again, before any server stops. Message thread. */
        virtual void unregisterServiceListeners() = 0;

        /** The Dante processing has stopped and its object is about to be
            deleted: the shell's main component leaves its system-error
            listeners. Message thread. */
        virtual void danteProcessingStopped() = 0;
    };

    //==============================================================================
    /** Makes the six service objects, in order. Message thread, before start-up. */
    static void createServices();

    /** Deletes the six service objects in reverse order. Message thread, at the
        very end, after the network timer is shut down. */
    static void deleteServices();

    //==============================================================================
    /** The shell must outlive this object. The settings replace the fixed
        ports and the broadcast address of the services (tests use loopback);
        by default they are the fixed ones with what Settings.xml keeps. */
    explicit ServiceLifecycle (Shell& shell,
                               const ServiceNetworkSettings& settings = ServiceNetworkSettings::fromSystemSettings());
    ~ServiceLifecycle();

    /** Starts every service with the system identity (not owned; it must
        outlive the services), unless the settings record says offline.
        Message thread, once. */
    void startServices (XDeviceID* systemIdentity);

    /** Stops what startServices started, in order. Message thread, once. */
    void stopServices();

    /** True between an online start and the stop. */
    bool isOnline() const noexcept                        { return online; }

    /** The text of the port warning box: a header, the failed ports, each
        after four blanks on its own line, and the advice, in the current
        language of the text tables. */
    static juce::String portWarningText (const juce::Array<int>& failedPorts);

private:
    void startCompactService (XDeviceID* systemIdentity);
    void startRackService (XDeviceID* systemIdentity);
    void startSerialBridgeService (XDeviceID* systemIdentity);
    void startThirdPartyService();
    void startGenericService();
    void startDante();

    void stopCompactService();
    void stopRackService();
    void stopDante();

    Shell& shell;
    const ServiceNetworkSettings settings;
    bool online = false;
    bool startedOnce = false;

    JUCE_DECLARE_NON_COPYABLE (ServiceLifecycle)
};
