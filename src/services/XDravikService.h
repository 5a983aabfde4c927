#pragma once

#include "services/DeviceClaimFlow.h"
#include "services/DevicePlaces.h"
#include "services/FirstContactPool.h"
#include "services/IdleServiceThread.h"
#include "services/RackRequestFailures.h"
#include "services/RackReplyReading.h"
#include "services/ServiceNetworkSettings.h"
#include "services/XDravikServiceListeners.h"

#include "transport/DSPParameterView.h"
#include "transport/LockedListenerList.h"
#include "transport/PolledExchanges.h"
#include "transport/XNetworkListeners.h"
#include "transport/XTCPDravikClient.h"
#include "transport/XUDPClient.h"
#include "transport/XUDPDravikServer.h"
#include "transport/rack/XDravikMessage.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class XDeviceID;
class XDravikDeviceID;

/**
    Speaks to rack-family devices.

    Discovery: devices broadcast heartbeats to the service's UDP server. For
    each heartbeat addressed to the computer the device service listeners say
    whether to skip it, announce the device or fetch its full information;
    fetching sends the prepared "DevInfo" request over the control client
    (only while the computer has no control connection to the device) and
    reports the reply. Anyone on the network can send a heartbeat, so the
    fetch is a first contact (FirstContactPool), never run on the thread that
    received the heartbeat, counted by the host that sent the heartbeat,
    within a short total time (firstContactTimeoutMilliseconds, less while
    other contacts wait), and its connect and reply are waited for on the
    socket poller, so that many are under way at once and peers that never
    answer, or never take the connection, hold no thread; its reply must
    name the device the heartbeat named. A heartbeat that puts a known
    device at another endpoint is believed only when it came from that
    address (DatagramSource), and it is judged by where the device has been
    heard (DevicePlaces): while the device is heard where it is listed
    nothing is asked, otherwise (one test of a device at a time, a few a
    minute) the device must no longer answer where the listeners know it and
    must answer at the new endpoint; a device answering again at the
    endpoint it was first known at is listed there again. Moves, and two
    hosts answering for one device (named once), are logged as errors. A
    device that reports an update port gets an update
    connection: an asynchronous TCP connection opened with a "Subscribe" of
    every target the DSP service listeners have subscribed (or a keep-alive),
    on which the device pushes its values. Keep-alive frames from the devices'
    control port reopen it when it is gone; pushed "Update" and "UpdateStr"
    frames go to the DSP service listeners by device ID and target key.

    Sending: UDP broadcasts to the devices' port through every interface of
    the computer or one; requests over the control connection that must be
    answered "Ok"; messages without reply; messages on the update connection;
    builders for one-purpose messages; settings, run commands, reset and
    network configuration (these two fall back to a UDP broadcast), the
    device-information request and the retirement of a device's connections.

    DSP access: subscriptions on the update connection, single and bulk reads
    of parameter values (bulk replies reach the DSP service listeners like
    pushed values), writes, and UDP and TCP reachability tests. Transfers:
    information reads, block downloads and uploads, files in 1 MiB ranges,
    preset information and deletion, with progress reported to the device
    service listeners.

    Where the computer connects is decided only by dotted IPv4 addresses and
    ports 1-65535 from what devices send: no name is ever looked up.

    Life: one object per process, created by the first getInstance and
    deleted by deleteInstance at the very end. The start-up creates the
    clients (createClients), starts the UDP server (XstartService), sets the
    start flag and starts the thread; the shut-down calls XstopService, stops
    the thread and calls stopClients. Stopped clients refuse every request at
    once; they are deleted only with the service, so that a late caller never
    meets a deleted client. Neither start nor stop is repeated.

    Thread: the service's own thread would only idle, so it is one that
    costs no thread (IdleServiceThread). UDP messages are handled on
    the server's processor threads, several at a time; client messages on the
    TCP connections' threads; requests on their callers' threads, which they
    block. Each handler works on its own message objects. Listeners are called
    under a read lock, from the last registered to the first; once a removal
    has returned, the listener is not called again.

    Failures are returned as false with an error line. Neither frame bytes
    nor passwords are ever logged.
*/
class XDravikService final : public IdleServiceThread,
                             public XServerListener,
                             public XDravikProtocolListener,
                             public XMessageFilterListener
{
public:
    /** The reply block of a device-information request and of the builders with reply. */
    static constexpr int replyBlockBytes = 1024;

    //==============================================================================
    /** The one service, created (not running, no server or client) on first
        use. Any thread. */
    static XDravikService& getInstance();

    /** Stops whatever still runs and deletes the service; the next
        getInstance creates a fresh one. Message thread, at the very end. */
    static void deleteInstance();

    //==============================================================================
    /** Takes the addresses and ports used from now on (the UDP server's port at the next XstartService). */
    void setNetworkSettings (const ServiceNetworkSettings& newSettings);
    ServiceNetworkSettings getNetworkSettings() const;

    /** Builds the keep-alive frame and creates and starts the three TCP
        clients and the UDP client, when there are none. Message thread. */
    void createClients();

    /** Keeps the system identity (not owned; its MAC stands for the computer)
        and its MAC text, builds the device-information request, and binds the
        UDP server on its port. When the port is taken it is appended to
        failedPorts (emptied first) and the result is false; the service then
        works without UDP reception. Start the thread afterwards. Message thread. */
    bool XstartService (XDeviceID* systemIdentity, juce::Array<int>& failedPorts);

    /** Stops and deletes the UDP server (after a read under way) and sets
        the stop request. True. Message thread. */
    bool XstopService();

    /** Deactivates every connection of the three TCP clients, stops them and
        leaves their listeners, then stops the UDP client. The clients stay
        until the service is deleted. Message thread. */
    void stopClients();

    /** The start flag, set by the start-up just before the thread starts and never cleared. */
    void setStartFlag() noexcept                               { startFlag = true; }
    bool XgetStartFlag() const noexcept                        { return startFlag; }

    //==============================================================================
    /** Registers a listener; null and listeners already present are ignored. */
    void XaddDeviceServiceListener (XDravikDeviceServiceListener* listener);
    /** Removes the first equal entry, waiting for calls in progress. */
    void XremoveDeviceServiceListener (XDravikDeviceServiceListener* listener);

    /** Registers a listener; null and listeners already present are ignored. */
    void XaddDSPServiceListener (XDravikDSPServiceListener* listener);
    /** Removes the first equal entry, waiting for calls in progress. */
    void XremoveDSPServiceListener (XDravikDSPServiceListener* listener);

    /** The application registers no control-command listener: see XDravikControlCommandListener. */
    void addControlCommandListener (XDravikControlCommandListener* listener);
    void removeControlCommandListener (XDravikControlCommandListener* listener);

    //==============================================================================
    // Receiving (XDravikServiceReceiving.cpp).

    /** The stop request, which ends the service thread's run. */
    bool isStopRequested() const noexcept override  { return stopFlag; }

    /** Dispatches one datagram: "HeartBeat", "Run", "Reset" and "SetEthernet"
        go to their handlers; anything else is logged and dropped. */
    void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    /** The service creates no TCP server: these are never called and do nothing. */
    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;
    void XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) override;

    /** The service filters nothing. */
    void XfilterMessage (int mode, const juce::uint8* message, int length, bool& skip) override;

    /** Dispatches one frame from a client connection: a keep-alive from the
        devices' control port may open the update connection; "Update" and
        "UpdateStr" go to the listeners; anything else is logged. */
    void XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                const juce::MemoryBlock& message, int length) override;

    /** A connection of the control or the update client was formed: the
        device listeners hear of it (deviceConnectionFormed), on the thread
        that formed it. */
    void connectionFormed (juce::uint64 deviceId, const juce::String& address, int port) override;

    /** The discovery step for one heartbeat. The device information is
        fetched on the first-contact pool; the heartbeat's status is reported
        at once. True, also for ignored heartbeats. */
    bool xhandleHeartBeatMessage (XDravikStringMessage& message);

    /** Fetches of device information queued or running. */
    int getNumFirstContactsPending() const                  { return firstContacts.getNumPending(); }

    /** Replaces the monotonic clock that claims of moves are judged by (tests). */
    void setPlacesClock (DevicePlaces::MillisecondClock clock)  { places.setMillisecondClock (std::move (clock)); }

    /** Fills a new rack identity from a device-information reply and, when
        the reply is addressed to the computer and names a device, a dotted
        IPv4 address and both ports, reports it and opens the update
        connection. Always true. */
    bool xhandleDeviceInfoReplyMessage (XDravikStringMessage& message);

    /** A UDP test: answers a request, reports a response. True. */
    bool xhandleRunMessage (XDravikStringMessage& message);

    /** A reset request: the first one addressed to the computer reaches the
        control-command listeners. The result is whether a reset was ever
        taken. */
    bool xhandleResetMessage (XDravikStringMessage& message);

    /** A network-setting request: true, with the control-command listeners
        called, when it is addressed to the computer and its addresses parse. */
    bool xhandleSetEthernetMessage (XDravikStringMessage& message);

    /** Broadcasts a "Run" test response to the requester's MAC text (nothing
        for an empty one). True. */
    bool XsendDeviceUDPTestResponse (const juce::String& requesterMacText);

    /** The device ID of a sender's MAC text; false for the computer's own MAC
        text or an unparsable one. */
    bool xparseSourceMAC (const juce::uint8* value, int length, juce::uint64& deviceId) const;

    /** True when the value is the computer's own MAC text or "00-00-00-00-00-00". */
    bool xisDestinationMAC (const juce::uint8* value, int length) const;

    //==============================================================================
    // Sending (XDravikServiceSending.cpp).

    /** Broadcasts a built frame to the devices' port through every interface
        of the computer (through the default socket when it has none). True
        when at least the attempt was made: failing interfaces are logged. */
    bool xudpSendBroadcastCommandToAllInterfaces (const XDravikMessage& message);

    /** Broadcasts through the named interface when the computer has it, else
        through all local addresses. The identity is not used. */
    bool xudpSendBroadcastCommandToSpecificInterfaces (const XDeviceID* identity, const juce::String& interfaceAddress,
                                                       const XDravikMessage& message);

    /** Sends a built frame on the device's control connection and takes the
        reply into reply, which must be "Ok". replyLength is set on success.
        These requests, the one below and the device-information request fail
        at once for a device whose control port is not known yet (one known
        from its heartbeat only): nothing is connected to. */
    bool xtcpSendControlCommandAndGetReply (const XDeviceID* identity, const XDravikMessage& message,
                                           juce::MemoryBlock& reply, int& replyLength);

    /** Sends a built frame on the device's control connection without waiting. */
    bool xtcpSendControlCommandNoReply (const XDeviceID* identity, const XDravikMessage& message);

    /** Sends a built frame on the device's update connection, opening it first. */
    bool xtcpSendAysncCommand (const XDeviceID* identity, const XDravikMessage& message);

    /** Opens the update connection to the endpoint, with a "Subscribe" of the
        DSP listeners' targets or a keep-alive, without waiting for the
        connect (XTCPDravikClient::startStartupMessage), so that no caller is
        held by a device's update port that never takes the connection. False
        when it existed already (or its connect is under way), or without
        update client or device ID. */
    bool xcheckAndCreateUpdateTCPConnection (juce::uint64 deviceId, const juce::String& ipText, int port);

    /** Sends an "Unsubscribe" of the DSP listeners' targets on an existing
        update connection. The caller retires the connection. */
    bool xunscribeAllforUpdateTCPConnection (juce::uint64 deviceId, const juce::String& ipText, int port);

    /** The serial of the device's active control connection (see
        XTCPDravikClient::getConnectionSerial): it changes when the device was
        connected to anew, as after a restart. 0 without an active connection,
        a control client, or a rack identity. Any thread. */
    juce::uint64 getControlConnectionSerial (const XDeviceID* identity) const;

    /** Waits, up to the time-out, while the device's control connection is
        one left inactive for the network timer to retire (as going back to
        design mode leaves it): until it is retired every request to the
        device fails without reaching it. Returns once none is left or an
        active one stands, at the time-out, or as soon as pause (which pauses
        the caller for the milliseconds given) answers false, as it does for
        a proxy that retires or a worker the application's end stops; the
        requests then fail as they would. Not on the message thread, which
        runs the timer. */
    void awaitRetiredControlConnection (const XDeviceID* identity, int timeoutMilliseconds,
                                        const std::function<bool (int milliseconds)>& pause) const;

    /** How many callers wait in awaitRetiredControlConnection for a connection
        to be retired now. Any thread. */
    int getNumAwaitingRetiredConnections() const noexcept     { return awaitingRetirement.load(); }

    /** "Set" target:value, with reply / without reply. The request with reply
        goes, when onConnection is not 0, only on the control connection of
        that serial: none is formed. */
    bool XsendTCPCommand (const XDeviceID* identity, const juce::String& target, const juce::String& value,
                          juce::uint64 onConnection = 0);
    bool XsendTCPCommandNoReply (const XDeviceID* identity, const juce::String& target, const juce::String& value);

    /** A text command of the given command index, with reply; onConnection as for XsendTCPCommand. */
    bool XsendTCPStringCommand (const XDeviceID* identity, int command, const juce::String& target,
                                const juce::String& value, juce::uint64 onConnection = 0);

    /** "Run" target:value without reply. */
    bool XsendTCPStringCommandNoReply (const XDeviceID* identity, const juce::String& target, const juce::String& value);

    /** A binary command of the given command index, with reply. */
    bool XsendTCPBinaryCommand (const XDeviceID* identity, int command, const juce::String& target,
                                const void* bytes, int length);

    /** "SetStr" with one segment per pair of the two lists, up to the shorter's end; with reply. */
    bool XsendTCPMultiSegmentStringCommand (const XDeviceID* identity, const juce::StringArray& targets,
                                            const juce::StringArray& values);

    /** "Reset" without segments, with reply. */
    bool XsendSimpleTCPStringCommand (const XDeviceID* identity);

    //==============================================================================
    // Settings and commands (XDravikServiceCommands.cpp). Each sends one
    // message on the control connection and returns whether it went (and,
    // with reply, was answered "Ok").

    bool XsetDeviceRTClock (const XDeviceID* identity, const juce::String& clockText);
    bool XsetDeviceTimeZone (const XDeviceID* identity, const juce::String& timeZone);
    bool XsetDeviceNTPEnable (const XDeviceID* identity, bool enable);
    /** address: the first number of the dotted form in the most significant byte. */
    bool XsetDeviceDNSIp (const XDeviceID* identity, juce::uint32 address);
    bool XsetDeviceName (const XDeviceID* identity, const juce::String& name);
    bool XsetDevicePassword (const XDeviceID* identity, const juce::String& password);
    /** "Set" "/Dev/CurrentPreset"; onConnection as for XsendTCPCommand. */
    bool XsetDeviceCurrentPreset (const XDeviceID* identity, juce::uint32 preset, juce::uint64 onConnection = 0);
    bool XsetDevicePowerOnPreset (const XDeviceID* identity, juce::uint16 preset);
    /** Sent without waiting for a reply. */
    bool XsetDeviceSamplingRate (const XDeviceID* identity, juce::int32 rate);
    bool XsetDeviceControllerEnable (const XDeviceID* identity, bool enable);
    bool XsetDeviceSchedulerEnable (const XDeviceID* identity, bool enable);
    bool XsetDeviceMute (const XDeviceID* identity, bool mute);
    bool XsetDeviceFlash (const XDeviceID* identity, bool flash);
    bool XclearDeviceData (const XDeviceID* identity);
    bool XinitializeDeviceNetlist (const XDeviceID* identity);
    bool XrunDeviceNetlist (const XDeviceID* identity);
    /** Runs the firmware image loaded at the device's firmware path; no reply. */
    bool XrunDeviceFirmware (const XDeviceID* identity);

    /** "Reset" over TCP; when that is not answered "Ok", a "Reset" broadcast
        addressed by the device's MAC. False without identity. */
    bool XresetDevice (const XDeviceID* identity);

    /** The 17-byte network record to "/Sys/NetworkConfig" over TCP; when that
        is not answered "Ok", a "SetEthernet" broadcast addressed by the
        device's MAC. Addresses with the first number in the most significant
        byte. False without identity. */
    bool XsetDeviceNetworkConfig (const XDeviceID* identity, juce::uint32 ipAddress, juce::uint32 gateway,
                                  juce::uint32 subnetMask, bool dhcp, juce::uint32 dnsServer);

    /** Fills the 17-byte network record: each address as its 32-bit value in
        little-endian byte order, then the DHCP byte before the DNS address. */
    static void writeNetworkConfigRecord (juce::uint32 ipAddress, juce::uint32 gateway, juce::uint32 subnetMask,
                                          bool dhcp, juce::uint32 dnsServer, juce::uint8* record);
    static constexpr int networkConfigRecordSize = 17;

    /** Sends the prepared device-information request to a rack device and
        hands the reply to xhandleDeviceInfoReplyMessage. */
    bool XsendDeviceInfoRequest (const XDeviceID* identity);

    /** Retires the device's update connection after unsubscribing its
        targets, and also its control connection when asked. False for an
        identity that is not a rack identity. */
    bool XupdateDeviceTCPConnection (const XDeviceID* identity, bool alsoControlConnection);

    //==============================================================================
    // DSP subscriptions, reads and writes (XDravikServiceDSP.cpp). A read
    // takes only a rack identity (anything else logs the operation's
    // null-device line) and waits for the device's "Ok"; an "Error" counts
    // as a failed send.

    /** Bulk DSP reads put at most this many entries in one request... */
    static constexpr int multipleReadBatchSize = 20;
    /** ...and pause this long after each answered one. */
    static constexpr int multipleReadPauseMilliseconds = 20;

    /** "Subscribe" / "Unsubscribe" of the target texts, in order, on the
        device's update connection (opened first when absent). An empty list
        fails and sends nothing. */
    bool XsendDSPSubscriptionMessage (const XDeviceID* identity, const juce::StringArray& targets);
    bool XsendDSPUnsubscriptionMessage (const XDeviceID* identity, const juce::StringArray& targets);

    /** "Get" of one target: true when the reply's first segment has the
        expected target key; value is its decimal value (0 without one).
        Another target or an unreadable reply fails without a log line. */
    bool XsendDSPRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 expectedKey,
                       juce::int32& value);

    /** "GetStr" of one target, as XsendDSPRead; text is the value text (empty without one). */
    bool XsendCTLRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 expectedKey,
                       juce::String& text);

    /** "Set" target:value in decimal / "SetStr" target:text, with reply. With
        onConnection (a serial of getControlConnectionSerial) the write goes
        only on that control connection: none is formed, and a write to a
        device connected to anew since fails (false, with the line of
        XsendTCPCommand or XsendTCPStringCommand). */
    bool XsendDSPWrite (const XDeviceID* identity, const juce::String& targetPath, juce::int32 value,
                        juce::uint64 onConnection = 0);
    bool XsendCTLWrite (const XDeviceID* identity, const juce::String& targetPath, const juce::String& text,
                        juce::uint64 onConnection = 0);

    /** The text of a "Get" / "Set" request without its ESC and CR ("Set
        /DSP/…:-3"); sends nothing, and the identity is not used. False, with
        an empty text, when the request cannot be built. */
    bool XobtainDSPReadCommandString (const XDeviceID* identity, const juce::String& targetPath, juce::String& text);
    bool XobtainDSPWriteCommandString (const XDeviceID* identity, const juce::String& targetPath, juce::int32 value,
                                       juce::String& text);

    /** Reads the device parameters of the list in "Get" requests of
        multipleReadBatchSize consecutive entries (entries of other kinds are
        passed over but count), pausing after each; every reply segment goes
        to the DSP service listeners on this thread. Stops at the first batch
        that fails. True at once, and silently, for an empty list. */
    bool XsendDeviceDSPMultipleRead (const XDeviceID* identity, const juce::Array<DSPParameterView*>& parameters);

    /** One "GetStr" request of every device parameter of the list; the reply
        segments go to the DSP service listeners. */
    bool XsendDeviceCTLMultipleRead (const XDeviceID* identity, const juce::Array<DSPParameterView*>& parameters);

    /** Broadcasts a "Run" UDP test from the computer's MAC to the device's,
        through every interface / through the named one. The device answers
        with a test response, which the device service listeners hear. */
    bool XperformUdpTest (const XDeviceID* identity);
    bool XperformUdpTestOnInterface (const XDeviceID* identity, const juce::String& interfaceName);

    /** "Run" "/Int/TcpTest":"1" on the control connection; true when answered "Ok". */
    bool XperformTcpTest (const XDeviceID* identity);

    //==============================================================================
    // Data, file and preset transfers (XDravikServiceTransfers.cpp). Each is
    // one request and reply on the control connection per step; transfers
    // report their progress to the device service listeners, captioned by a
    // GUI text row. A reply that cannot be read fails the step, and nothing
    // is copied from it.

    /** Files move in ranges of at most this many bytes. */
    static constexpr int fileChunkBytes = 1048576;

    /** Number of presets a device keeps; preset indexes run from 0 to this - 1. */
    static constexpr int numPresets = RackReplyReading::numPresets;

    /** Whether the device runs its controller / scheduler, and, when it
        does, the hash of the given file on the device. */
    bool XreadDeviceControllerInfo (const XDeviceID* identity, const juce::String& filePath, bool& enabled,
                                    juce::String& hash);
    bool XreadDeviceSchedulerInfo (const XDeviceID* identity, const juce::String& filePath, bool& enabled,
                                   juce::String& hash);

    /** The device's clock text; left alone unless the reply carries it. */
    bool XreadDeviceRTClock (const XDeviceID* identity, juce::String& clockText);

    /** The DSP resource use, temperature and DSP error value. */
    bool XreadDeviceResourceInfo (const XDeviceID* identity, juce::int32& temperature, juce::int32& pmdaUsed1,
                                  juce::int32& dmdaUsed1, juce::int32& externalMemoryUsed1, juce::int32& pmdaUsed2,
                                  juce::int32& dmdaUsed2, juce::int32& externalMemoryUsed2, juce::int32& dspError);

    /** The configuration summary: project ID, netlist and schematic hash and size. */
    bool XreadDeviceConfigInfo (const XDeviceID* identity, juce::String& projectId, juce::String& netlistHash,
                                juce::int32& netlistSize, juce::String& schematicHash, juce::int32& schematicSize);

    /** Size and hash of a file on the device; true only when both came. */
    bool XreadDeviceFileInfo (const XDeviceID* identity, const juce::String& filePath, juce::int32& size,
                              juce::String& hash);

    /** Block downloads into the caller's buffer, which holds capacity bytes;
        a value longer than that is refused whole. The current-value read
        takes the capacity in size and gives back the number of bytes copied
        (0 on failure). A preset index above numPresets - 1 is refused
        without a request. */
    bool XreadDeviceCurrentDSPValue (const XDeviceID* identity, void* destination, juce::int32& size);
    bool XreadDevice3rdPartyConfig (const XDeviceID* identity, void* destination, juce::int32 capacity);
    bool XreadDevicePresetData (const XDeviceID* identity, juce::uint16 presetIndex, void* destination,
                                juce::int32 capacity);
    bool XreadDeviceSchematic (const XDeviceID* identity, void* destination, juce::int32 capacity);
    bool XreadDeviceNetlist (const XDeviceID* identity, void* destination, juce::int32 capacity);

    /** Which presets the device holds (0 present, 255 absent), with their
        sizes and texts; every entry is cleared first. */
    bool XreadDevicePresetInfo (const XDeviceID* identity, std::array<juce::uint8, numPresets>& presence,
                                std::array<juce::uint32, numPresets>& sizes,
                                std::array<juce::String, numPresets>& firstTexts,
                                std::array<juce::String, numPresets>& hashTexts);

    /** Block uploads of length bytes. False, silently, without identity; a
        preset index above numPresets - 1 is refused without a request. */
    bool XloadDevicePresetData (const XDeviceID* identity, juce::uint16 presetIndex, const void* data,
                                juce::int32 length);
    bool XloadDeviceSlotInfo (const XDeviceID* identity, const void* data, juce::int32 length);
    bool XloadDevice3rdPartyConfig (const XDeviceID* identity, const void* data, juce::int32 length);
    /** The group list holds 8 bytes per group. */
    bool XloadDeviceGroupID (const XDeviceID* identity, const void* data, juce::int32 length);
    bool XloadDeviceSchematic (const XDeviceID* identity, const void* data, juce::int32 length);
    bool XloadDeviceNetlist (const XDeviceID* identity, const void* data, juce::int32 length);

    /** Reads / writes a whole file of length bytes in ranges of
        fileChunkBytes, each answered before the next is sent. The
        destination holds length bytes; a failed range ends the transfer. */
    bool XreadDeviceFile (const XDeviceID* identity, const juce::String& filePath, void* destination,
                          juce::int32 length);
    bool XloadDeviceFile (const XDeviceID* identity, const juce::String& filePath, const void* data,
                          juce::int32 length);

    /** The target of one file range: the path, then "[start end length]". */
    static juce::String fileRangeTarget (const juce::String& filePath, juce::int64 start, juce::int64 end,
                                         juce::int64 length);

    /** Deletes a file on the device. */
    bool XdeleteDeviceFile (const XDeviceID* identity, const juce::String& filePath);

    /** Deletes the presets of the given numbers in one "Set" request. */
    bool XremoveDevicePreset (const XDeviceID* identity, const juce::Array<juce::uint16>& presetNumbers);

    /** Writes the configuration summary that XreadDeviceConfigInfo reads. */
    bool XwriteDeviceConfigInfo (const XDeviceID* identity, const juce::String& projectId,
                                 const juce::String& netlistHash, juce::uint32 netlistSize,
                                 const juce::String& schematicHash, juce::uint32 schematicSize);

    //==============================================================================
    /** How the last request on the device's control connection that was not
        answered "Ok" ended, since forgetRequestFailure; nothing when none
        was. Any thread. */
    std::optional<RackRequestFailures::Failure> getLastRequestFailure (juce::uint64 deviceId) const;
    void forgetRequestFailure (juce::uint64 deviceId);

    //==============================================================================
    XTCPDravikClient* getControlClient() const noexcept        { return controlClient.get(); }
    XTCPDravikClient* getUpdateClient() const noexcept         { return updateClient.get(); }
    XTCPDravikClient* getSpareClient() const noexcept          { return spareClient.get(); }
    XUDPClient* getUdpClient() const noexcept                  { return udpClient.get(); }
    XDeviceID* getSystemIdentity() const noexcept              { return systemIdentity; }

    /** The port the UDP server is bound to; 0 without a bound server. */
    int getServerPort() const;

    /** The prepared keep-alive frame and device-information request. */
    const XDravikNumericMessage& getKeepAliveMessage() const noexcept      { return keepAliveMessage; }
    const XDravikStringMessage& getDeviceInfoRequest() const noexcept     { return deviceInfoRequest; }

private:
    XDravikService();
    ~XDravikService() override;

    class SegmentReader;

    /** What a heartbeat said about a device whose information is to be fetched. */
    struct FirstContact
    {
        juce::uint64 deviceId = 0;
        juce::String ipText, gatewayText, subnetText;
        int controlPort = 0;
        bool dhcp = false;
        juce::String sourceText;   // where the heartbeat came from; "" when unknown
    };

    /** Where a device was known before a heartbeat put it elsewhere (empty
        when it was not). */
    struct KnownPlace
    {
        juce::String ipText;
        int controlPort = 0;

        /** Whether this is a place other than the contact's endpoint. */
        bool isElsewhereThan (const FirstContact& contact) const;

        /** The place as DevicePlaces names it; empty when unknown. */
        juce::String getText() const;
    };

    /** The contact's endpoint as DevicePlaces names it. */
    static juce::String placeOf (const FirstContact& contact);

    /** A heartbeat sent from the endpoint it names: where the device is heard. */
    void noteHeard (juce::uint64 deviceId, const juce::String& ipText, int controlPort);

    /** Where the device listeners know the device, once it has answered; empty when they do not. */
    KnownPlace findKnownPlace (juce::uint64 deviceId);

    /** Begins the fetch of a first contact, on a pool worker. A heartbeat
        that puts a listed device at another endpoint is a claim that it
        moved (DeviceClaimFlow), whose places are asked with askIdentity;
        otherwise the heartbeat's endpoint is asked. The ending is told true
        when a peer answered as the device where the heartbeat put it: the
        pool counts the other outcomes against the heartbeat's source. */
    void beginFirstContact (const FirstContact& contact, FirstContactPool::Ending ending);

    /** Asks the device where the heartbeat put it, then finishes the contact. */
    void askWhereReported (const FirstContact& contact, int timeLimitMilliseconds, FirstContactPool::Ending ending);

    /** What follows the reply where the heartbeat put the device, on a pool
        worker: the report, or the failure told to the listeners. */
    void finishFirstContact (const FirstContact& contact, juce::uint64 named, const XDravikDeviceID& identity,
                             FirstContactPool::Ending ending);

    /** Gives the device the reply names (0 when none came or it cannot be taken) and the identity read. */
    using IdentityHandler = std::function<void (juce::uint64 named, const XDravikDeviceID& identity)>;

    /** Asks the endpoint for its information within the time limit (a
        contact's share of the first-contact time-out), without waiting for
        it: the socket poller waits for the connect and the reply, and the
        handler is run on a pool worker (not at all once the pool has stopped). */
    void requestIdentity (juce::uint64 deviceId, const juce::String& ipText, int controlPort, int timeLimitMilliseconds,
                          IdentityHandler then);

    /** The same on a connection of its own (PolledExchanges) that nothing
        else uses and no earlier failure blocks: the test of a claim, which
        must neither wait behind the device's own requests nor fail for a
        connect that failed while the device was away. */
    void askIdentity (const juce::String& ipText, int controlPort, int timeLimitMilliseconds, IdentityHandler then);

    /** Reads a device-information reply (empty: none came) on a pool worker and hands the identity on. */
    void readIdentityOnWorker (const juce::MemoryBlock& reply, IdentityHandler then);

    /** Reads a device-information reply into the identity; the device it
        names, or 0 when it is not to be taken (not addressed to the
        computer, no device, address or ports). */
    juce::uint64 readDeviceInfoReply (XDravikStringMessage& message, XDravikDeviceID& identity);

    /** Tells the device listeners and opens the device's update connection. */
    void reportDeviceInfo (juce::uint64 deviceId, const XDravikDeviceID& identity);

    bool isOwnMacText (const juce::uint8* value, int length) const;
    void handleKeepAlive (juce::uint64 deviceId, const juce::String& address, const void* bytes, int length);
    void handleUpdate (juce::uint64 deviceId, int command, const void* bytes, int length);

    /** How a request on a device's control connection ended. */
    enum class ControlExchange
    {
        answered,       // reply bytes that start "Ok"
        noClient,       // no control client or port, or nothing to send
        noReply,        // the request failed or no reply came
        refused         // a reply other than "Ok"
    };

    /** Sends the request on the device's control connection and judges the
        reply; logs nothing, notes a failure in the request failures.
        replyLength is the reply's length when answered. */
    ControlExchange exchangeOnControl (const XDravikDeviceID& rack, const XDravikMessage& request,
                                       juce::MemoryBlock& reply, int& replyLength, juce::uint64 onConnection = 0);

    /** The identity as a rack identity; null, after the operation's
        null-device line, when it is none. */
    static const XDravikDeviceID* rackOrLog (const XDeviceID* identity, const char* operation);

    /** How requestOrLog's failure line ends, after the operation's name. */
    static constexpr const char* transferFailureEnding
        = ": Error writing TCP message to remote. Checking whether need to retry...";
    static constexpr const char* sendFailureEnding = ": Error sending message";

    /** exchangeOnControl; unless the request was answered it logs
        "XDravikService->", the operation and the ending (the line is made
        only then: most requests are answered). */
    bool requestOrLog (const XDravikDeviceID& rack, const XDravikMessage& request, juce::MemoryBlock& reply,
                       int& replyLength, const char* operation, const char* failureEnding,
                       juce::uint64 onConnection = 0);

    /** Reads one target with a get command whose frames are Messages: the
        value of the reply's first segment, which must carry expectedKey, in
        valueText (hasValue false when the segment has none). False, after a
        log line, when the device is none or the exchange fails; false when
        the reply carries no such segment. */
    template <typename Message>
    bool readTarget (const XDeviceID* identity, int command, const juce::String& targetPath, juce::uint64 expectedKey,
                     const char* operation, juce::String& valueText, bool& hasValue);

    /** Calls XDeviceLocalProgressUpdate of every device service listener,
        with the GUI text of the row as status text. */
    void reportProgress (juce::uint64 deviceId, bool starting, bool stepFinished, int textRow, double fraction);

    /** Hands every segment of a parsed frame to the DSP service listeners,
        as values of the device. */
    void passSegmentsToDSPListeners (juce::uint64 deviceId, XDravikMessage& parsed);

    /** A request of one segment per device parameter of the entries, in the message class. */
    static void addParameterSegments (XDravikMessage& request, int command, DSPParameterView* const* entries,
                                      int count);

    /** One block download: the request of the target, the progress caption,
        the reply copied to the destination. */
    struct BlockDownload
    {
        const char* operation;
        const char* readBackLine;
        juce::String target;
        int progressRow;
        bool presizeReply;
        bool refuseEmpty;
    };

    bool downloadBlock (const XDeviceID* identity, const BlockDownload& download, void* destination,
                        juce::int32 capacity, juce::int32& copied);

    /** One block upload: progress around one binary command. */
    bool uploadBlock (const XDeviceID* identity, int command, const juce::String& target, int progressRow,
                      const void* data, juce::int32 length);

    /** Sends a built information request (built false: it could not be
        built) to a rack device and hands the reply's segments to visit.
        False after the operation's null-device or send-failure line, and
        false silently when the reply cannot be read. */
    bool readInformation (const XDeviceID* identity, const char* operation, bool built, const XDravikMessage& request,
                          XDravikMessage& parser, const std::function<bool (const RackReplyReading::Segment&)>& visit);

    /** An enable read of the target, then the file's hash when enabled. */
    bool readEnableInfo (const XDeviceID* identity, const char* operation, const char* enableTarget,
                         const juce::String& filePath, bool& enabled, juce::String& hash);

    /** The UDP test message from the computer's MAC to the device's. */
    bool buildUdpTest (const XDeviceID& identity, XDravikStringMessage& message) const;

    /** The DSP service listeners' targets for the device, last listener first. */
    juce::StringArray collectSubscriptions (juce::uint64 deviceId);

    /** A numeric frame of the command with one empty-valued segment per target. */
    static bool buildSubscriptionFrame (int command, const juce::StringArray& targets, XDravikNumericMessage& frame);

    /** Builds a message of the class for the command, lets addSegments fill
        it, and sends it on the control connection with or without reply (with
        reply only on the connection of that serial, when onConnection is not
        0); logs failureLine when any step fails. */
    template <typename MessageClass, typename AddSegments>
    bool sendBuilt (const XDeviceID* identity, int command, bool withReply, const char* failureLine,
                    AddSegments&& addSegments, juce::uint64 onConnection = 0);

    /** Broadcasts a text command from the computer's MAC to the device's,
        with the segments after the two addressing ones. */
    bool broadcastToDevice (const XDeviceID& identity, int command, const juce::StringArray& targets,
                            const juce::StringArray& values);

    //==============================================================================
    XDeviceID* systemIdentity = nullptr;
    juce::String ownMacText;
    std::atomic<bool> stopFlag { false };
    std::atomic<bool> startFlag { false };
    std::atomic<bool> resetTaken { false };
    mutable std::atomic<int> awaitingRetirement { 0 };

    std::unique_ptr<XTCPDravikClient> controlClient, updateClient, spareClient;
    std::unique_ptr<XUDPClient> udpClient;

    mutable juce::CriticalSection serverLock;   // the server pointer
    std::unique_ptr<XUDPDravikServer> server;

    mutable juce::CriticalSection settingsLock;
    ServiceNetworkSettings settings;

    LockedListenerList<XDravikDeviceServiceListener> deviceListeners;
    LockedListenerList<XDravikDSPServiceListener> dspListeners;
    LockedListenerList<XDravikControlCommandListener> controlListeners;

    XDravikNumericMessage keepAliveMessage;
    XDravikStringMessage deviceInfoRequest;

    DevicePlaces places;
    DeviceClaimFlow claims { places, "XDravikService" };
    FirstContactPool firstContacts { FirstContactPool::workerIdleMilliseconds, "XDravikService" };
    PolledExchanges claimChecks;    // the tests of the claims that a device moved
    RackRequestFailures requestFailures;

    JUCE_DECLARE_NON_COPYABLE (XDravikService)
};

