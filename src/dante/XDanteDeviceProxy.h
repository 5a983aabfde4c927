#pragma once

#include "dante/XDanteListeners.h"
#include "proxies/XDeviceProxy.h"
#include "identity/XDanteDeviceID.h"

#include <array>
#include <atomic>

/**
    The online representative of one Dante device: owns its XDanteDeviceID
    and caches what Dante control reports of it (channel tables, interface
    links and statistics, clocking and routing properties). Each update
    stores what changed and tells the views with action messages; each
    configuration request updates the cache at once, marks the channel as
    awaiting confirmation and hands the request by device name to
    XDanteBase, whose answer later confirms the mark.

    Ownership: made by the factory (300006, context: the identity it takes
    over) and owned by the Dante device proxy manager.

    Thread: updates, requests and getters all run on the message thread (the
    manager delivers the updates there), so the caches take no lock. While
    online the proxy listens to the network timer and, with polling on,
    asks for interface statistics every tick.

    Failures: bad channel or interface numbers and a missing Dante identity
    are logged at XlogError and change nothing; getters then give their
    default.
*/
class XDanteDeviceProxy final : public XDeviceProxy
{
public:
    static constexpr int numChannels = 128;
    static constexpr int numInterfaces = 2;
    static constexpr int danteNetworkViewObjectID = 410007;
    static constexpr int danteIOKind = 2;
    static constexpr int initialServoState = 6;

    /** Bits of a channel index's pending word: changes asked for here and not yet confirmed. */
    enum PendingFlag : juce::uint16
    {
        txNamePending       = 0x01,
        txLabelPending      = 0x02,
        txEnabledPending    = 0x04,
        txMutedPending      = 0x08,
        rxNamePending       = 0x20,
        rxMutedPending      = 0x40,
        rxConnectionPending = 0x80
    };

    explicit XDanteDeviceProxy (std::unique_ptr<XDeviceID> identity);
    ~XDanteDeviceProxy() override;

    /** The identity as a Dante record; null when it is none. */
    XDanteDeviceID* getDanteIdentity() const noexcept;

    //==============================================================================
    /** Stores the flag; on a change sends "p" and starts (online) or stops
        listening to the network timer. True when it changed. */
    bool XsetOnlineFlag (bool online) override;

    std::array<juce::uint8, 6> XgetDeviceMac() const override;
    std::array<juce::uint8, 4> XgetDeviceIP() const override;
    bool XisDeviceDHCP() const override;
    int XgetNetworkViewObjectID() const override;
    juce::String XgetDeviceTypeName() const override;

    /** Kind 2: the receive (direction 0) or transmit (direction 1) channel count; 0 otherwise. */
    int XgetDeviceIOCount (int ioKind, int direction) const override;

    /** Asks for interface statistics while online with polling on. */
    void XnetworkTimerCallback() override;

    /** Whether the proxy is registered with the network timer (while online). */
    bool isRegisteredWithNetworkTimer() const noexcept              { return listeningToTimer; }

    //==============================================================================
    // Updates from the manager.

    void XdeviceOnlineStatusUpdate (const juce::String& deviceName, bool online);
    void XdeviceManufacturerInfoUpdate (const juce::String& deviceName, const juce::String& vendorName, juce::uint64 manufacturerId,
                                        const juce::String& modelName, juce::uint64 modelId, const juce::String& productVersion);
    void XdeviceInterfaceUpdateHandler (int interfaceCount, int interfaceIndex, const XDanteMacAddress& mac, const XDanteIPv4& ip);
    void XdeviceInterfaceOnlineStatusUpdateHandler (int interfaceIndex, bool linkUp, juce::int32 speed);
    void XdeviceInterfaceDetailUpdate (int interfaceIndex, const XDanteIPv4& subnetMask, const XDanteIPv4& gateway,
                                       const XDanteIPv4& dnsServer, bool dhcp);
    void XdeviceVersionsUpdate (const juce::String& modelName, const juce::String& softwareVersion,
                                const juce::String& firmwareVersion, juce::uint32 capabilityMask);
    void XdeviceSampleRateUpdate (juce::uint64 sampleRate, const juce::Array<juce::uint64>& availableRates);
    void XdeviceEncodingUpdate (juce::uint64 encoding, const juce::Array<juce::uint64>& availableEncodings);
    void XdeviceClockingUpdate (juce::int32 servoState, bool preferredMaster, juce::uint32 clockingWord,
                                juce::uint32 clockingExtWord, juce::int16 clockingExtField);
    void XdeviceClockingStateUpdate (int interfaceIndex, juce::int32 state);
    void XdeviceIfstatUpdate (int interfaceIndex, juce::uint32 txErrors, juce::uint32 txUtilisation, juce::uint32 rxErrors,
                              juce::uint32 rxUtilisation, juce::uint16 flags);
    void XdevicePropertyInfoUpdate (juce::uint64 latencyUs, juce::uint64 framesPerPacket, juce::uint64 minLatencyUs);
    void XdeviceNumberOfIOUpdate (int receiveChannels, int transmitChannels);

    void XdeviceDanteTransmitChannelNameChanged (int index, const juce::String& name, const juce::String& label);
    void XdeviceDanteTransmitChannelInfoChanged (int index, const dr_format_t* format, bool enabled, bool muted);
    void XdeviceDanteReceiveChannelNameChanged (int index, const juce::String& name);
    void XdeviceDanteReceiveChannelConnectionChanged (int index, const juce::String& connection);
    void XdeviceDanteReceiveChannelInfoChanged (int index, const dr_format_t* format, bool muted);

    /** Dante monitoring came or went: the views show what it reports again, or its status. */
    void monitoringAvailabilityChanged();

    //==============================================================================
    // Configuration requests, forwarded by the identity's name. Channel indexes 0-127.

    void XconfigSetDeviceName (const juce::String& newName);
    void XconfigSetDeviceTransmitChannelEnable (int index, bool enabled);
    void XconfigSetDeviceTransmitChannelMute (int index, bool muted);
    void XconfigSetDeviceReceiveChannelMute (int index, bool muted);
    void XconfigSetDeviceTransmitChannelLabel (int index, const juce::String& label);
    void XconfigSetDeviceReceiveChannelName (int index, const juce::String& name);
    void XconfigClearDeviceReceiveChannel (int index);
    void XconfigConnectDeviceReceiveChannel (int index, const juce::String& transmitDevice, const juce::String& transmitChannel);
    void XconfigDeviceUnicastPerformance (juce::uint64 latencyUs, juce::uint64 framesPerPacket);
    void XconfigDeviceInterfaceStatic (int interfaceIndex, juce::uint32 address, juce::uint32 netmask, juce::uint32 dnsServer,
                                       juce::uint32 gateway);
    void XconfigDeviceInterfaceDynamic (int interfaceIndex);
    void XconfigDeviceEncodingFormat (juce::uint32 encoding);
    void XconfigDeviceSamplingRate (juce::uint32 rate);
    void XconfigDeviceClockingSlaveOnly (bool on);
    void XconfigDeviceClockingPerferredMaster (bool on);
    void XsendDeviceIfstatClearError();
    void XsendDeviceIfstatQuery();
    void XsendDeviceIdentify();
    void XsendDeviceSoftReset();

    /** Drops the device from the Dante layer. */
    void XcleanupAndDisconnectDevice();

    /** Set by the Dante physical device: poll interface statistics while online. */
    void XsetIfstatPolling (bool enabled) noexcept                  { ifstatPollingEnabled = enabled; }
    bool isIfstatPollingEnabled() const noexcept                    { return ifstatPollingEnabled; }

    //==============================================================================
    // Channel getters: index below the identity's channel count and below 128.

    juce::String XgetDanteReceiveChannelName (int index) const;
    juce::String XgetDanteReceiveConnectionName (int index) const;
    bool XgetDanteReceiveChannelMuteState (int index) const;
    const dr_format_t* XgetDanteReceiveChannelSamplingRate (int index) const;
    juce::String XgetDanteTransmitChannelName (int index) const;
    juce::String XgetDanteTransmitChannelLabel (int index) const;
    bool XgetDanteTransmitChannelEnableState (int index) const;
    bool XgetDanteTransmitChannelMuteState (int index) const;
    const dr_format_t* XgetDanteTransmitChannelSamplingRate (int index) const;

    // Interface getters: interface 0 or 1.

    const juce::uint8* XgetDanteDeviceMac (int interfaceIndex) const;
    const juce::uint8* XgetDanteDeviceIp (int interfaceIndex) const;
    const juce::uint8* XgetDanteDeviceSubnetMask (int interfaceIndex) const;
    const juce::uint8* XgetDanteDeviceGateway (int interfaceIndex) const;
    const juce::uint8* XgetDanteDeviceDNS (int interfaceIndex) const;
    bool XgetDanteDeviceDHCP (int interfaceIndex) const;
    juce::int32 XgetDanteInterfaceSpeed (int interfaceIndex) const;
    bool XgetDanteInterfaceOnline (int interfaceIndex) const;
    juce::uint16 XgetDanteIfstatFlags (int interfaceIndex) const;
    juce::uint32 XgetDanteIfstatRxErrorCount (int interfaceIndex) const;
    juce::uint32 XgetDanteIfstatTxErrorCount (int interfaceIndex) const;
    juce::uint32 XgetDanteIfstatRxUtilitization (int interfaceIndex) const;
    juce::uint32 XgetDanteIfstatTxUtilitization (int interfaceIndex) const;
    juce::int32 XgetDanteDeviceClockState (int interfaceIndex) const;
    juce::String XgetDanteDeviceClockStateName (int interfaceIndex) const;

    // Identity fields: 0 or empty without a Dante identity.

    juce::int32 XgetDanteNumberOfInputs() const;
    juce::int32 XgetDanteNumberOfOutputs() const;
    juce::int32 XgetDanteNumberOfInterfaces() const;
    juce::String XgetDanteModelName() const;
    juce::String XgetDanteVendorName() const;
    juce::String XgetDanteProductVersion() const;
    juce::String XgetDanteSoftwareVersion() const;
    juce::String XgetDanteFirmwareVersion() const;
    juce::uint64 XgetDanteManufacturerID() const;
    juce::uint64 XgetDanteModelID() const;
    juce::uint64 XgetDanteSampleRate() const;
    juce::uint64 XgetDanteEncoding() const;
    juce::uint32 XgetDanteCapabilityMask() const;

    // Cached scalars.

    juce::uint64 getLatencyUs() const noexcept                      { return latencyUs; }
    juce::uint64 getFramesPerPacket() const noexcept                { return framesPerPacket; }
    juce::uint64 getMinLatencyUs() const noexcept                   { return minLatencyUs; }
    juce::int32 getServoState() const noexcept                      { return servoState; }
    const juce::String& getServoStateName() const noexcept          { return servoStateName; }
    juce::uint32 getClockingWord() const noexcept                   { return clockingWord; }
    juce::uint32 getClockingExtWord() const noexcept                { return clockingExtWord; }
    juce::int16 getClockingExtField() const noexcept                { return clockingExtField; }
    juce::uint16 getPendingFlags (int index) const noexcept;

    // The per-channel tables as they stand (the physical devices hand them to the views).

    using TextTable = std::array<juce::String, numChannels>;
    using StateTable = std::array<bool, numChannels>;
    using FormatTable = std::array<const dr_format_t*, numChannels>;

    const TextTable& getTransmitChannelNameTable() const noexcept           { return txChannelName; }
    const TextTable& getTransmitChannelLabelTable() const noexcept          { return txChannelLabel; }
    const StateTable& getTransmitChannelMuteTable() const noexcept          { return txChannelMuted; }
    const StateTable& getTransmitChannelEnableTable() const noexcept        { return txChannelEnabled; }
    const FormatTable& getTransmitChannelFormatTable() const noexcept       { return txChannelFormat; }
    const TextTable& getReceiveChannelNameTable() const noexcept            { return rxChannelName; }
    const TextTable& getReceiveConnectionNameTable() const noexcept         { return rxChannelConnection; }
    const StateTable& getReceiveChannelMuteTable() const noexcept           { return rxChannelMuted; }
    const FormatTable& getReceiveChannelFormatTable() const noexcept        { return rxChannelFormat; }

    // The manager's flags.

    bool isAnnounced() const noexcept                               { return announced; }
    void setAnnounced (bool state) noexcept                         { announced = state; }
    bool hasIOCount() const noexcept                                { return ioCountReceived; }
    void setIOCountReceived (bool state) noexcept                   { ioCountReceived = state; }
    bool hasManufacturerInfo() const noexcept                       { return manufacturerInfoReceived; }
    void setManufacturerInfoReceived (bool state) noexcept          { manufacturerInfoReceived = state; }

private:
    enum class Channels { input, output };

    /** The Dante identity whose name a request goes by, or null after logging the operation's line. */
    XDanteDeviceID* identityForRequest (const char* operation) const;
    static bool isRequestChannel (int index, const char* operation);
    bool isReadableChannel (int index, Channels which, const char* operation) const;
    static bool isReadableInterface (int interfaceIndex, const char* operation);
    bool isUpdatableInterface (int interfaceIndex, const char* operation) const;
    static bool isUpdatableChannel (int index, const char* operation);

    /** The store-or-confirm rule of the channel tables: a new value is stored
        with the change letter; the same value clears a set pending bit with
        the confirmation letter. */
    template <typename Value>
    void updateChannelValue (int index, Value& cached, const Value& reported, int changeAction, juce::uint16 pendingBit,
                             int confirmAction);

    void announceLoadState (bool online);
    void stopListeningToNetworkTimer();

    //==============================================================================
    bool announced = false;
    bool ioCountReceived = false;
    bool manufacturerInfoReceived = false;
    std::atomic<bool> ifstatPollingEnabled { false };
    std::atomic<bool> listeningToTimer { false };

    std::array<bool, numInterfaces> interfaceOnline {};
    juce::uint64 latencyUs = 0, framesPerPacket = 0, minLatencyUs = 0;
    std::array<juce::int32, numInterfaces> clockState {};
    std::array<juce::String, numInterfaces> clockStateName;
    juce::int32 servoState = initialServoState;
    juce::String servoStateName;
    juce::uint32 clockingWord = 0, clockingExtWord = 0;
    juce::int16 clockingExtField = 0;
    std::array<juce::uint32, numInterfaces> txUtilisation {}, rxUtilisation {}, txErrors {}, rxErrors {};
    std::array<juce::uint16, numInterfaces> interfaceFlags {};
    std::array<juce::int32, numInterfaces> interfaceSpeed {};

    std::array<juce::String, numChannels> txChannelName, txChannelLabel, rxChannelName, rxChannelConnection;
    std::array<const dr_format_t*, numChannels> txChannelFormat {}, rxChannelFormat {};
    std::array<bool, numChannels> txChannelEnabled {}, txChannelMuted {}, rxChannelMuted {};
    std::array<juce::uint16, numChannels> pendingFlags {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceProxy)
};
