#pragma once

#include "services/DeviceClaimFlow.h"
#include "services/DevicePlaces.h"
#include "services/FirstContactPool.h"
#include "services/IdleServiceThread.h"
#include "services/ServiceNetworkSettings.h"
#include "services/XHalvoranServiceListeners.h"

#include "transport/DSPParameterView.h"
#include "transport/LockedListenerList.h"
#include "transport/PolledExchanges.h"
#include "transport/XNetworkListeners.h"
#include "transport/XTCPClient.h"
#include "transport/XUDPClient.h"
#include "transport/XUDPHalvoranServer.h"
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"

#include "identity/XHalvoranDeviceID.h"

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>

class XDeviceID;
class XHalvoranDeviceID;
class XHalvoranCPUDataLoadMessage;
class XHalvoranCPUFileLoadMessage;
class XHalvoranCPUPCDataLoadMessage;

/**
    Speaks to compact-family devices (compact DSP processors, controllers and
    panels).

    Receiving: three UDP servers hear what the devices send on their own:
    heartbeats, device information, notices that values changed, UDP test
    replies and DSP values, which become calls on the device and DSP service
    listeners. The server of the value port takes frames only from devices in
    the polled-device set, and drops the others before a processor sees them.
    Frames the computer broadcast itself and that come back are dropped first.
    Anyone on the network can send heartbeats and device information naming
    any device: a listed device's heartbeats, and its information naming
    where it is listed, are taken only from the address it is listed at
    (ListedSource); what another host sends of it is logged, limited by
    kind. Information that puts a listed device at another address is a
    claim that it moved (DeviceClaimFlow): taken only when it came from that
    address (DatagramSource), and judged by where the device has been heard
    (DevicePlaces): while the device is heard where it is listed, nothing is
    tested and the listing stays; otherwise, at most one test of a device at
    a time and a few a minute, the device must no longer answer a TCP test
    where it is listed and must answer one at the new address. A device
    heard at the address it was first known at while listed elsewhere, or
    heard elsewhere while silent where it is listed, is asked there for its
    information (a few times a minute); answering a TCP test at the address
    it was first known at, it is listed there again. Moves and two hosts
    answering for one device (named once) are logged as errors, the claims
    limited by kind. Information about a device no listener knows is
    reported as it comes; when a listener says that device waits to be
    confirmed (takeConfirmationTurn), it is asked to answer a TCP test at the
    address the information names, and its information is reported again,
    from the pool's worker, once it has. Each test
    is a first contact (FirstContactPool), counted by the address that
    claims the device, and waits on the socket poller (PolledExchanges)
    within the first-contact time-out, so that hosts claiming moves of known
    devices to peers that never answer hold no thread.

    Answering: a device-information request (command 14) from another party
    is answered with the computer's own device information, broadcast, built
    once at start from the system identity with its password slot left empty,
    and at most once a second: one broadcast serves every asker. A UDP test
    (command 55) is answered with a broadcast UDP test reply.

    Sending: datagrams to one device, to the broadcast address or through
    the computer's local interfaces; requests over TCP to the devices' TCP
    port, each with a checked reply (repeated once after a pause when the
    device is busy) or without reply; large images in numbered segments
    between a begin and an end frame, with progress to the device service
    listeners; single and listed DSP parameter reads and writes; and the
    catalogue of requests a compact device understands, one operation each.
    Requests run on their callers' threads and block them.

    DSP values name their parameter by address fields only; the identifier
    that carries them to the listeners is made by the parameter maker, which
    the layer that owns the identifier kinds registers. Without one, DSP frames
    are dropped with an error line, and listed reads are refused.

    Life: one object per process, created by the first getInstance and
    deleted by deleteInstance at the very end. The start-up calls
    XstartClients, XstartService and starts the thread; the shut-down calls
    XstopService, stops the thread (10 s) and calls XstopClients. Stopped
    clients refuse every send at once; they are deleted only with the service,
    so that a late caller never meets a deleted client.

    Thread: the service's own thread would only idle, so it is one that
    costs no thread (IdleServiceThread). Frames are handled on the UDP
    servers' processor threads, several at a time, each on its own copy of the
    frame; the value filter runs where the value port's server reads (a
    thread of the socket poller). Start
    and stop belong to the message thread. Listeners are called under a read
    lock, from the last registered to the first; once a removal has returned,
    the listener is not called again.

    Failures are returned as false with an error line. Frame bytes are never
    logged, and the password reaches no frame but the password change, which
    devices take in clear.
*/
class XHalvoranService final : public IdleServiceThread,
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
        A device that closes a connection the TCP client held is told to the
        device service listeners (deviceConnectionDropped). Message thread. */
    void XstartClients();

    /** Builds the own device information from the identity (not owned; kept
        as the own identity and registered for every compact frame), then
        binds the three UDP servers and starts their reading on the socket
        poller. A port that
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

    /** The stop request, which ends the service thread's run. */
    bool isStopRequested() const noexcept override  { return stopFlag; }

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
    // UDP (XHalvoranServiceSending.cpp). A frame to a receiver goes to its IP
    // address and MAC, a frame without receiver to the broadcast address and
    // every device; either is finished for UDP and sent to the devices' port.

    /** Broadcasts the own device information on every local interface, unless
        it went out less than deviceInfoAnswerInterval ago. False, logged,
        without UDP client or own identity; a failed send is logged and still
        gives true. */
    bool xsendSystemDeviceInfo();

    /** Sends a UDP test reply (0x8037) to the receiver, or broadcasts it
        without one. False, logged, without UDP client; a failed send is
        logged and still gives true. */
    bool XsendDeviceUDPTestResponse (const XDeviceID* receiver);

    /** Sends the frame from the client's default socket. False, logged,
        without UDP client or when the send fails. */
    bool xudpSendCommand (const XDeviceID* receiver, XHalvoranMessage& message);

    /** The same, through every local interface of the computer (through the
        default socket when it has none). True once the attempt was made:
        failing interfaces are logged. False, logged, for an empty frame, or
        when the one default send fails. */
    bool xudpSendCommandToAllInterfaces (const XDeviceID* receiver, XHalvoranMessage& message);

    /** The same through the one local interface with the given address when
        it is among the computer's interfaces, else through the default
        socket. False, logged, without UDP client or when the send fails. */
    bool xudpSendBroadcastCommandToSpecificInterfaces (const XDeviceID* receiver, const juce::String& interfaceAddress,
                                                       XHalvoranMessage& message);

    //==============================================================================
    // TCP requests (XHalvoranServiceTCP.cpp). A request goes to the receiver's
    // IP address on the devices' TCP port, addressed to its MAC and finished
    // for TCP, over the connection the TCP client lends for that endpoint; it
    // blocks the caller until the reply is in or the connection's wait ends.
    // Without receiver nothing is sent. Every failure is false with an error
    // line; a failed send is never repeated.

    /** The pause before a request answered "device busy" is sent again. */
    static constexpr int busyRetryDelayMilliseconds = 2000;

    /** Shortens or restores the busy pause (tests shorten it). Any thread. */
    void setBusyRetryDelay (int milliseconds);
    int getBusyRetryDelay() const noexcept                      { return busyRetryDelay; }

    /** Sends the request and reads the reply into the reply holder's buffer,
        whose size is the number of bytes awaited. True for a whole reply frame
        whose checksum holds and whose result code is 0; a reply with the
        device-busy code is answered by one repeat after the busy pause; any
        other code, a short or damaged reply, or no reply at all is false. The
        reply's command is not compared with the request's. With onConnection
        (a serial of getConnectionSerial) the request goes only on that
        connection: none is formed, and a device connected to anew since is
        not reached (false, with the send failure's line). A request that
        formed a new connection is told to the device listeners
        (deviceConnectionFormed) once its reply was read. */
    bool xtcpSendCommandAndGetReply (const XDeviceID* receiver, XHalvoranMessage& request, XHalvoranMessage& replyHolder,
                                     juce::uint64 onConnection = 0);

    /** The serial of the connection the receiver's requests go on now (see
        XTCPClient::getConnectionSerial): it changes whenever the device is
        connected to anew. 0 without one, a TCP client or a receiver. Any thread. */
    juce::uint64 getConnectionSerial (const XDeviceID* receiver) const;

    /** The same with a reply holder of its own for a 26-byte CPU reply; the
        frames of the data transfers go this way. */
    bool xtcpSendCommand (const XDeviceID* receiver, XHalvoranMessage& request);

    /** The same as xtcpSendCommandAndGetReply for an extended frame, finished
        with its 32-bit length. */
    bool xtcpSendExtendedMessageCommandAndGetReply (const XDeviceID* receiver, XHalvoranCPUPCDataLoadMessage& request,
                                                    XHalvoranMessage& replyHolder);

    /** Sends the request and waits for nothing. */
    bool xtcpSendCommandWithNoReply (const XDeviceID* receiver, XHalvoranMessage& request);

    /** An action frame (command, action byte 1 or 0) with a CPU reply. */
    bool xtcpSendSimpleCPUActionCommandMessage (const XDeviceID* receiver, juce::uint16 command, bool action);

    /** CPU command 73 (clear all user data) with a CPU reply. */
    bool xtcpSendSimpleCPUCommandMessage (const XDeviceID* receiver);

    //==============================================================================
    // Data transfers (XHalvoranServiceSequences.cpp): an image moves in
    // numbered segments between a begin and an end frame. Progress goes to
    // the device service listeners after every segment, on the caller's
    // thread, captioned by a GUI text row. A transfer ends at its first failed
    // frame, with an error line and without end frame.

    enum SequenceDirection
    {
        sequenceRead = 0,   // the device sends the image back
        sequenceLoad = 1    // the image goes into the device
    };

    /** The most segments one transfer can number. */
    static constexpr juce::uint32 maximumSegments = 0xFFFF;

    /** The segment size of a file load, and its begin and end commands. */
    static constexpr juce::uint16 fileSegmentSize = 4096;
    static constexpr juce::uint16 fileLoadBeginCommand = 61;
    static constexpr juce::uint16 fileLoadEndCommand = 65;

    /** Moves length bytes of data in segments of segmentSize. The data
        message carries the data command and preset number in its header and
        has its own buffer. Loading sends the data message for every segment;
        reading sends a CPU request of the data command for every segment and
        reads the reply into the data message (with regenerate, resized first
        to exactly the segment awaited) and on into data, which needs room for
        length bytes. A transfer of no segment, of more than maximumSegments
        or with segment size 0 is refused before anything is sent. */
    bool xtcpSendCommandSequenceAndGetReply (const XDeviceID* receiver, int direction, juce::uint16 beginCommand,
                                             juce::uint16 endCommand, juce::uint16 segmentSize,
                                             XHalvoranCPUDataLoadMessage& dataMessage, juce::uint8* data,
                                             juce::uint32 length, bool regenerate, int captionRow);

    /** Loads a file: begin frame 61 with its name, size and hash, segments of
        4096 bytes in the data message (command 63), end frame 65. */
    bool xtcpSendFileLoadCommandSequenceAndGetReply (const XDeviceID* receiver, const juce::String& fileName,
                                                     const juce::String& fileHash, XHalvoranCPUFileLoadMessage& dataMessage,
                                                     const juce::uint8* data, juce::uint32 length);

    //==============================================================================
    // DSP values (XHalvoranServiceDSP.cpp). Values read go to the DSP service
    // listeners, keyed by the receiver's ID, before the read returns.

    /** Writes one parameter value (a null identifier sends an empty record);
        onConnection as for xtcpSendCommandAndGetReply. */
    bool XsendDSPWriteCommand (const XDeviceID* receiver, DSPParameterView* identifier, juce::uint32 value,
                               juce::uint64 onConnection = 0);

    /** Reads one parameter: the identifier takes the reply's address fields
        and value the reply's value. Without identifier the value is read
        into one the parameter maker makes; without maker too, the exchange
        is made but nothing is read or handed on. */
    bool XsendDSPReadCommand (const XDeviceID* receiver, DSPParameterView* identifier, int& value);

    /** Reads the device parameters of the list (other kinds are passed over)
        in requests of up to 70 records. False for an empty list, without a
        parameter maker, or at the first failed request. */
    bool XsendDSPReadCommand (const XDeviceID* receiver, const juce::Array<DSPParameterView*>& identifiers);

    /** The frame a read or a write would send, as "%02x " per byte, for
        display; empty without receiver. Nothing is sent. True when a text was made. */
    bool XobtainDSPReadCommandString (const XDeviceID* receiver, const DSPParameterView* identifier, juce::String& text);
    bool XobtainDSPWriteCommandString (const XDeviceID* receiver, const DSPParameterView* identifier,
                                       juce::uint32 value, juce::String& text);

    //==============================================================================
    // Requests (XHalvoranServiceRequests.cpp). Each builds the frame of one
    // command and sends it; output arguments are written only after a
    // successful exchange. The UDP ones are false only without UDP client.

    bool XsendDeviceInfoRequest();
    bool XperformUdpTest (const XDeviceID* receiver);
    bool XperformUdpTest (const XDeviceID* receiver, const juce::String& interfaceAddress);
    bool XperformTcpTest (const XDeviceID* receiver);

    /** Each address is 4 bytes, first octet first, or null to leave the field zero. */
    bool XsendDeviceEthernetSetupRequest (const XDeviceID* receiver,
                                          const juce::uint8* ip, const juce::uint8* gateway, const juce::uint8* mask, juce::uint8 dhcp,
                                          const juce::uint8* dante1IP, const juce::uint8* dante1Gateway, const juce::uint8* dante1Mask, juce::uint8 dante1DHCP,
                                          const juce::uint8* dante2IP, const juce::uint8* dante2Gateway, const juce::uint8* dante2Mask, juce::uint8 dante2DHCP);

    /** onConnection as for xtcpSendCommandAndGetReply. */
    bool XsendDevicePresetRecallRequest (const XDeviceID* receiver, juce::uint16 presetNumber, juce::uint64 onConnection = 0);

    /** The device takes its password in clear; it is never logged. */
    bool XsendDevicePasswordChangeRequest (const XDeviceID* receiver, const juce::String& password);
    bool XsendDeviceNameChangeRequest (const XDeviceID* receiver, const juce::String& name);

    /** Waits for no reply: the device restarts into its new firmware. */
    bool XsendDeviceFirmwareUpgradeRunRequest (const XDeviceID* receiver);
    bool XsendDeviceSiteManagerConfigReloadRequest (const XDeviceID* receiver);
    bool XsendDeviceSiteManagerClearConfigRequest (const XDeviceID* receiver);
    bool XsendDeviceNetlistRunRequest (const XDeviceID* receiver);
    bool XloadTimeZoneToDevice (const XDeviceID* receiver, bool useNTP, const juce::String& timeZone);
    bool XloadDNSIPToDevice (const XDeviceID* receiver, const juce::uint8* dnsAddress);

    /** clockText: local time as "%Y-%m-%d %H:%M:%S". */
    bool XloadRTClockToDevice (const XDeviceID* receiver, const juce::String& clockText);

    /** mask: one byte for each preset 0 to 69. */
    bool XloadPresetMaskToDevice (const XDeviceID* receiver, const juce::uint8* mask);
    bool XloadSchematicInfoToDevice (const XDeviceID* receiver, juce::uint32 size, const juce::String& hash);
    bool XloadNetlistInfoToDevice (const XDeviceID* receiver, juce::uint32 size, const juce::String& hash);

    /** Command 1 over TCP, and with alsoOverUdp once more over UDP; true
        only when every attempted send succeeded. */
    bool XsendRemoteResetRequest (const XDeviceID* receiver, bool alsoOverUdp);

    /** dnsAddress: room for 4 bytes; texts: replaced by the six texts. */
    bool XreadDeviceSorvikInfo (const XDeviceID* receiver, juce::uint8* dnsAddress, juce::String& timeZone, bool& useNTP,
                                juce::StringArray& texts);
    bool XreadDeviceRTClock (const XDeviceID* receiver, juce::String& clockText);
    bool XreadFileInfoFromDevice (const XDeviceID* receiver, const juce::String& fileName, juce::String& hash,
                                  juce::uint32& size);
    bool XsendSchematicInfoRequest (const XDeviceID* receiver, juce::uint32& size, juce::String& hash);
    bool XsendNetlistInfoRequest (const XDeviceID* receiver, juce::uint32& size, juce::String& hash);

    /** State, text and hash of presets 0 to 69, ten per exchange; entries of
        the exchanges that succeeded stay filled when a later one fails. */
    bool XsendPresetInfoRequest (const XDeviceID* receiver, juce::Array<juce::uint8>& states,
                                 juce::Array<juce::String>& texts, juce::Array<juce::String>& hashes);

    //==============================================================================
    // Transfers (XHalvoranServiceTransfers.cpp). Loads take the data and its
    // length; reads take room for length bytes and fill it.

    /** One whole file in one extended frame. */
    bool XloadPCPanelConfigToDevice (const XDeviceID* receiver, const juce::String& fileName, const juce::uint8* data,
                                     juce::uint32 size);
    bool XloadPCImageFileToDevice (const XDeviceID* receiver, const juce::String& fileName, const juce::uint8* data,
                                   juce::uint32 size);
    bool XloadAndroidFirmwareToDevice (const XDeviceID* receiver, const juce::String& fileName, const juce::uint8* data,
                                       juce::uint32 size);

    /** The size of a device's current values: the preset slot after the 70 presets. */
    static constexpr juce::uint32 currentValueBytes = 20992;

    bool XloadNetlistToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length);
    bool XreadNetlistFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length);
    bool XloadSchematicToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length);
    bool XreadSchematicFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length);
    bool XloadPresetToDevice (const XDeviceID* receiver, juce::uint16 presetNumber, const juce::uint8* data,
                              juce::uint32 length);
    bool XreadPresetFromDevice (const XDeviceID* receiver, juce::uint16 presetNumber, juce::uint8* room,
                                juce::uint32 length);

    /** room: currentValueBytes bytes. */
    bool XreadCurrentValueFromDevice (const XDeviceID* receiver, juce::uint8* room);

    bool XloadMiniPanelConfigToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length);
    bool XreadMiniPanelConfigFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length);
    bool Xload3rdPartyConfigToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length);
    bool Xread3rdPartyConfigFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length);

    /** Firmware images move in the segment size the caller gives; a read
        needs the size of its message class (512, or 4096 for zip images). */
    bool XloadFirmwareToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length,
                                juce::uint16 segmentSize);
    bool XreadFirmwareFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length,
                                  juce::uint16 segmentSize);
    bool XloadZipFirmwareToDevice (const XDeviceID* receiver, const juce::uint8* data, juce::uint32 length,
                                   juce::uint16 segmentSize);
    bool XreadZipFirmwareFromDevice (const XDeviceID* receiver, juce::uint8* room, juce::uint32 length,
                                     juce::uint16 segmentSize);

    bool XloadSiteManagerConfigToDevice (const XDeviceID* receiver, const juce::String& fileName,
                                         const juce::String& fileHash, const juce::uint8* data, juce::uint32 length);

    //==============================================================================
    XTCPClient* getTCPClient() const noexcept                   { return tcpClient.get(); }
    XUDPClient* getUDPClient() const noexcept                   { return udpClient.get(); }
    XDeviceID* getOwnIdentity() const noexcept                  { return ownIdentity.load(); }

    /** The port the server of the configured port is bound to; 0 without a bound one. */
    int getServerPort (int configuredPort) const;

    /** The first contacts (tests of new devices and of claimed moves) waiting or under way. */
    int getNumFirstContactsPending() const                      { return firstContacts.getNumPending(); }

    /** Replaces the monotonic clock that claims of moves are judged by (tests). */
    void setPlacesClock (DevicePlaces::MillisecondClock clock)  { places.setMillisecondClock (std::move (clock)); }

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
    void reportDeviceInfo (juce::uint64 deviceKey, const XHalvoranDeviceID& identity);

    /** A heartbeat of the device from the address it came from: where it is
        heard. Whether its state is taken: only from where a listed device
        is listed (ListedSource). */
    bool noteHeartBeat (juce::uint64 deviceKey);

    /** The address the datagram being handled on this thread came from; empty when unknown. */
    static juce::String sourceAddress();

    /** Where the device listeners list the device; empty when they do not. */
    juce::String findListedAddress (juce::uint64 deviceKey);

    /** Whether a device listener wants the device, reported from the network, tested now. */
    bool isConfirmationDue (juce::uint64 deviceKey);

    /** Tests, as a first contact counted against the host that sent the
        report, whether the device answers a TCP test at the address its
        information names, and reports the information again from the pool's
        worker once it did. */
    void confirmNewDevice (juce::uint64 deviceKey, const XHalvoranDeviceID& identity);

    /** Information that puts a listed device at another address: judged
        (DeviceClaimFlow), and tested on a pool worker when the judgement says
        so, each place by a TCP test. */
    void judgeClaim (juce::uint64 deviceKey, const XHalvoranDeviceID& identity, const juce::String& listed);

    /** Asks, on the socket poller, whether the device with the key answers a
        TCP test at the address within the time limit; the answer is handed
        to a pool worker. */
    void askWhetherAnswers (juce::uint64 deviceKey, const juce::String& ipText, int timeLimitMilliseconds,
                            std::function<void (bool)> then);

    /** Sends a device-information request to the device at the address alone. */
    void askForInformation (juce::uint64 deviceKey, const juce::String& ipText);

    std::unique_ptr<DSPParameterView> makeParameter();

    /** The log texts that differ between the request operations. */
    struct RequestTexts
    {
        const char* origin;
        const char* writeFailure;

        /** True: a request too long for its buffer is refused with a line of
            the operation's own; false: only the finisher's line says so. */
        bool refusesLongRequest;
    };

    /** Addresses and finishes the request for TCP and gives the target and the bytes to send. */
    bool prepareForTcp (const XDeviceID* receiver, XHalvoranMessage& request, bool extended, const RequestTexts& texts,
                        juce::String& target, const juce::uint8*& bytes, int& count);

    /** One request with its checked reply, repeated once on a busy reply;
        onConnection as for xtcpSendCommandAndGetReply. */
    bool exchange (const XDeviceID* receiver, XHalvoranMessage& request, bool extended, XHalvoranMessage& replyHolder,
                   const RequestTexts& texts, juce::uint64 onConnection = 0);

    /** Sends the request with a 26-byte CPU reply holder; logs failureText (after the operation's origin) on failure. */
    bool requestWithCPUReply (const XDeviceID* receiver, XHalvoranMessage& request, const char* operation,
                              const char* failureText, juce::uint64 onConnection = 0);

    /** The UDP requests' shape: false without UDP client, a failed send logged. */
    bool sendUdpRequest (const char* operation, const std::function<bool()>& send);

    /** One kind of data transfer: its direction, commands, segment size,
        preset field, whether a read resizes its reply holder, and caption. */
    struct SequenceRow
    {
        int direction;
        juce::uint16 beginCommand, dataCommand, endCommand, segmentSize, presetNumber;
        bool regenerate;
        int captionRow;
    };

    /** Gives the data message its own buffer and header and runs the transfer of the row. */
    bool runSequence (const XDeviceID* receiver, const SequenceRow& row, XHalvoranCPUDataLoadMessage& dataMessage,
                      juce::uint8* data, juce::uint32 length);

    /** One whole file in one extended frame of the command. */
    bool loadPCData (const XDeviceID* receiver, juce::uint16 command, const char* operation, const char* failureText,
                     const juce::String& fileName, const juce::uint8* data, juce::uint32 size);

    /** Reads one segment for a transfer: sends the read request and takes the reply's data into data. */
    bool readSegment (const XDeviceID* receiver, XHalvoranCPUMessage& readRequest, XHalvoranCPUDataLoadMessage& dataMessage,
                      juce::uint16 segment, juce::uint16 size, bool regenerate, juce::uint8* destination);

    void reportProgress (juce::uint64 deviceKey, juce::uint32 segment, juce::uint32 numSegments, int captionRow);

    /** Prepares the frame for UDP and gives the destination address and the bytes to send. */
    bool prepareForUdp (const XDeviceID* receiver, XHalvoranMessage& message, juce::String& target,
                        const juce::uint8*& bytes, int& count);

    std::unique_ptr<XUDPHalvoranServer> startServer (int port, bool filtered, juce::Array<int>& failedPorts);
    static void stopServer (std::unique_ptr<XUDPHalvoranServer>& server, XMessageFilterListener* filter);

    /** Stops the three servers in order (each after a read under way) and deletes them. */
    void stopServers();

    //==============================================================================
    std::atomic<XDeviceID*> ownIdentity { nullptr };
    std::atomic<bool> stopFlag { false };
    std::atomic<int> busyRetryDelay { busyRetryDelayMilliseconds };

    std::unique_ptr<XTCPClient> tcpClient;
    std::unique_ptr<XUDPClient> udpClient;

    mutable juce::CriticalSection serverLock;   // the three server pointers
    Servers servers;

    mutable juce::CriticalSection settingsLock;
    ServiceNetworkSettings settings;

    LockedListenerList<XHalvoranDeviceServiceListener> deviceListeners;
    LockedListenerList<XHalvoranDSPServiceListener> dspListeners;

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

    DevicePlaces places;
    DeviceClaimFlow claims { places, "XHalvoranService" };
    FirstContactPool firstContacts { FirstContactPool::workerIdleMilliseconds, "XHalvoranService" };
    PolledExchanges moveChecks;     // the TCP tests of the move confirmations

    JUCE_DECLARE_NON_COPYABLE (XHalvoranService)
};
