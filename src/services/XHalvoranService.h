#pragma once

#include "services/ServiceNetworkSettings.h"
#include "services/XHalvoranServiceListeners.h"

#include "transport/DSPParameterView.h"
#include "transport/XNetworkListeners.h"
#include "transport/XTCPClient.h"
#include "transport/XUDPClient.h"
#include "transport/XUDPHalvoranServer.h"
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>

class XDeviceID;

/**
    Speaks to compact-family devices (compact DSP processors, controllers and
    panels).

    Receiving: three UDP servers hear what the devices send on their own:
    heartbeats, device information, notices that values changed, UDP test
    replies and DSP values, which become calls on the device and DSP service
    listeners. The server of the value port takes frames only from devices in
    the polled-device set, and drops the others before a processor sees them.
    Frames the computer broadcast itself and that come back are dropped first.

    Answering: a device-information request (command 14) from another party
    is answered with the computer's own device information, broadcast, built
    once at start from the system identity with its password slot left empty,
    and at most once a second: one broadcast serves every asker. A UDP test
    (command 55) is answered with a broadcast UDP test reply.

    DSP values name their parameter by address fields only; the identifier
    that carries them to the listeners is made by the parameter maker, which
    the layer that owns the identifier kinds registers. Without one, DSP frames
    are dropped with an error line.

    Life: one object per process, created by the first getInstance and
    deleted by deleteInstance at the very end. The start-up calls
    XstartClients, XstartService and starts the thread; the shut-down calls
    XstopService, stops the thread (10 s) and calls XstopClients. Stopped
    clients refuse every send at once; they are deleted only with the service,
    so that a late caller never meets a deleted client.

    Thread: the service's own thread only idles. Frames are handled on the UDP
    servers' processor threads, several at a time, each on its own copy of the
    frame; the value filter runs on the server thread of the value port. Start
    and stop belong to the message thread. Listeners are called under a read
    lock, from the last registered to the first; once a removal has returned,
    the listener is not called again.

    Failures are returned as false with an error line; the password never
    reaches a frame or the log.
*/
class XHalvoranService final : public juce::Thread,
                               public XServerListener,
                               public XMessageFilterListener
{
public:
    /** The results XudpMessageHandler writes back. */
    enum HandlingResult : juce::uint8
    {
        handled = 0,                  // also for frames that need no action
        failedResultCode = 128,       // a CPU frame with a non-zero result code
        deviceInfoMismatch = 129,     // device information that is short or names another device
        payloadTypeNotHandled = 130,  // an unknown payload type, or a payload too short for its type
        commandNotHandled = 131       // a CPU command the service does not know
    };

    /** Makes one fresh, empty parameter identifier of the maker's own devices. */
    using ParameterMaker = std::function<std::unique_ptr<DSPParameterView>()>;

    /** At most one answer to device-information requests within this time. */
    static constexpr int deviceInfoAnswerInterval = 1000;

    //==============================================================================
    /** The one service, created (not running, no server or client) on first
        use. Any thread. */
    static XHalvoranService& getInstance();

    /** Stops whatever still runs and deletes the service; the next
        getInstance creates a fresh one. Message thread, at the very end. */
    static void deleteInstance();

    //==============================================================================
    /** Takes the addresses and ports used from now on (the servers' ports at
        the next XstartService). */
    void setNetworkSettings (const ServiceNetworkSettings& newSettings);
    ServiceNetworkSettings getNetworkSettings() const;

    /** Registers the maker of parameter identifiers and returns the one
        registered before (empty for none). Any thread. */
    ParameterMaker setParameterMaker (ParameterMaker maker);

    //==============================================================================
    /** Creates the TCP client (idle time-out 2000 ms) and the UDP client (a
        local port the system chooses) when there are none, and starts both.
        Message thread. */
    void XstartClients();

    /** Builds the own device information from the identity (not owned; kept
        as the own identity and registered for every compact frame), then
        binds the three UDP servers and starts their threads. A port that
        cannot be bound is appended to failedPorts (emptied first), its server
        stays without socket and the result is false; the others work on.
        Start the thread afterwards. Message thread. */
    bool XstartService (XDeviceID* ownIdentity, juce::Array<int>& failedPorts);

    /** Stops the three servers (the value port's filter removed first), waits
        up to 120 s for each thread, deletes them and sets the stop request.
        True. Message thread. */
    bool XstopService();

    /** Stops both clients; they stay until the service is deleted. True.
        Message thread. */
    bool XstopClients();

    //==============================================================================
    void XaddDeviceServiceListener (XHalvoranDeviceServiceListener* listener);
    /** Removes the first equal entry, waiting for calls in progress. */
    void XremoveDeviceServiceListener (XHalvoranDeviceServiceListener* listener);

    void XaddDSPServiceListener (XHalvoranDSPServiceListener* listener);
    void XremoveDSPServiceListener (XHalvoranDSPServiceListener* listener);

    /** Adds or removes a device key of the polled-device set. Any thread. */
    void XaddDSPPollDevice (juce::uint64 deviceKey);
    void XremoveDSPPollDevice (juce::uint64 deviceKey);

    //==============================================================================
    // Receiving (XHalvoranServiceReceiving.cpp).

    /** Idles in 1000 ms steps until asked to exit or the stop request is set. */
    void run() override;

    /** Handles one received frame (length: the bytes received) and writes a
        HandlingResult into result. Only the first length bytes of the block
        are read, however long the frame says it is. */
    void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    /** The value port's filter: in mode 0, drops frames from devices outside
        the polled-device set; drops everything in any other mode. */
    void XfilterMessage (int mode, const juce::uint8* message, int length, bool& skip) override;

    /** The service creates no TCP server: these are never called and do nothing. */
    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;
    void XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) override;

    /** Handles a CPU frame of frameLength (its length field, cut to what was
        received) and returns its HandlingResult. */
    juce::uint8 xhandleUDPCPUMessage (const juce::uint8* frame, int frameLength);

    //==============================================================================
    // Sending (XHalvoranServiceSending.cpp).

    /** Broadcasts the own device information on every local interface, unless
        it went out less than deviceInfoAnswerInterval ago. False, logged,
        without UDP client or own identity; a failed send is logged and still
        gives true. */
    bool xsendSystemDeviceInfo();

    /** Sends a UDP test reply (0x8037) to the receiver, or broadcasts it
        without one. False, logged, without UDP client; a failed send is
        logged and still gives true. */
    bool XsendDeviceUDPTestResponse (const XDeviceID* receiver);

    /** Addresses the frame to the receiver (its IP and MAC) or, without one,
        to the broadcast address and every device, finishes it for UDP and
        sends it to the devices' port. False, logged, without UDP client or
        when the send fails. */
    bool xudpSendCommand (const XDeviceID* receiver, XHalvoranMessage& message);

    /** The same, through every local interface of the computer (through the
        default socket when it has none). True once the attempt was made:
        failing interfaces are logged. False, logged, for an empty frame, or
        when the one default send fails. */
    bool xudpSendCommandToAllInterfaces (const XDeviceID* receiver, XHalvoranMessage& message);

    //==============================================================================
    XTCPClient* getTCPClient() const noexcept                   { return tcpClient.get(); }
    XUDPClient* getUDPClient() const noexcept                   { return udpClient.get(); }
    XDeviceID* getOwnIdentity() const noexcept                  { return ownIdentity.load(); }

    /** The port the server of the configured port is bound to; 0 without a bound one. */
    int getServerPort (int configuredPort) const;

private:
    XHalvoranService();
    ~XHalvoranService() override;

    struct Servers
    {
        std::unique_ptr<XUDPHalvoranServer> service, value, extra;
    };

    juce::uint8 handleDSPValue (const juce::uint8* frame, int frameLength);
    juce::uint8 handleDSPValues (const juce::uint8* frame, int frameLength);
    juce::uint8 handleDeviceInfo (const juce::uint8* frame, int frameLength, juce::uint64 deviceKey);

    std::unique_ptr<DSPParameterView> makeParameter();

    /** Prepares the frame for UDP and gives the destination address and the bytes to send. */
    bool prepareForUdp (const XDeviceID* receiver, XHalvoranMessage& message, juce::String& target,
                        const juce::uint8*& bytes, int& count);

    std::unique_ptr<XUDPHalvoranServer> startServer (int port, bool filtered, juce::Array<int>& failedPorts);
    static void stopServer (std::unique_ptr<XUDPHalvoranServer>& server, XMessageFilterListener* filter);

    /** Stops the three servers in order, then waits for each thread and deletes it. */
    void stopServers();

    template <typename ListenerClass, typename Callback>
    static void callListeners (juce::ReadWriteLock& lock, const juce::Array<ListenerClass*>& listeners,
                               Callback&& callback)
    {
        const juce::ScopedReadLock sl (lock);
        XUtility::XcallFromLastToFirst (listeners, callback);
    }

    //==============================================================================
    std::atomic<XDeviceID*> ownIdentity { nullptr };
    std::atomic<bool> stopFlag { false };

    std::unique_ptr<XTCPClient> tcpClient;
    std::unique_ptr<XUDPClient> udpClient;

    mutable juce::CriticalSection serverLock;   // the three server pointers
    Servers servers;

    mutable juce::CriticalSection settingsLock;
    ServiceNetworkSettings settings;

    juce::ReadWriteLock deviceListenerLock, dspListenerLock;
    juce::Array<XHalvoranDeviceServiceListener*> deviceListeners;
    juce::Array<XHalvoranDSPServiceListener*> dspListeners;

    juce::CriticalSection pollLock;
    std::unordered_set<juce::uint64> polledDevices;

    juce::SpinLock makerLock;
    std::shared_ptr<const ParameterMaker> parameterMaker;

    // The own device information and when it last went out; the lock is held
    // while it is filled and while it is sent.
    juce::CriticalSection deviceInfoLock;
    XHalvoranCPUDeviceInfoMessage ownDeviceInfo;
    juce::uint32 lastDeviceInfoAnswer = 0;
    bool hasAnsweredDeviceInfo = false;

    JUCE_DECLARE_NON_COPYABLE (XHalvoranService)
};
