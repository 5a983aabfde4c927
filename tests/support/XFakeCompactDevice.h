#pragma once

#include "XLoopbackUdpPeer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

/**
    A stand-in for a compact-family device, for tests of the compact-device
    frames and service. It builds frames byte by byte, on its own and not with
    the system's message classes, sends them from a loopback UDP peer to
    127.0.0.1 ports, and records every datagram that reaches its second
    loopback peer (point the service's broadcasts there). It never talks to
    anything outside 127.0.0.0/8.

    Frames: start byte 0x04, big-endian length L, checksum, port type 2, the
    device's MAC as source, a destination ID, payload type, result, payload,
    end byte 0x05; the checksum is computed as devices compute it.

    Thread: one thread of its own receives; every public function may be
    called from the test's thread at any time, and every wait is bounded.
*/
class XFakeCompactDevice final : private juce::Thread
{
public:
    using Bytes = std::vector<juce::uint8>;
    using Mac = std::array<juce::uint8, 6>;

    static constexpr Mac broadcastID { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };

    /** A device with this MAC, its listening peer ready on a free port. */
    explicit XFakeCompactDevice (Mac mac);
    ~XFakeCompactDevice() override;

    bool isReady() const noexcept         { return sender.isReady() && listener.isReady(); }

    /** The port where the device hears datagrams. */
    int getPort() const                   { return listener.getPort(); }

    const Mac& getMac() const noexcept    { return mac; }

    /** The MAC as a 48-bit number, first byte most significant. */
    juce::uint64 getKey() const noexcept;

    /** Sends one datagram to 127.0.0.1:port; true when it all went out. */
    bool send (int port, const Bytes& datagram);

    //==============================================================================
    /** Every datagram heard so far, oldest first. */
    std::vector<Bytes> getReceived() const;

    /** Waits up to timeoutMilliseconds until at least count datagrams came. */
    bool waitForCount (size_t count, int timeoutMilliseconds = 5000) const;

    void clearReceived();

    //==============================================================================
    /** A frame from source to destination. */
    static Bytes frame (const Mac& source, const Mac& destination, juce::uint8 payloadType, juce::uint8 result,
                        const Bytes& payload);

    /** A frame from this device, addressed to every device. */
    Bytes frame (juce::uint8 payloadType, const Bytes& payload, juce::uint8 result = 0) const;

    /** A CPU frame (payload type 1): command, preset number, sequence, then rest. */
    Bytes cpuFrame (juce::uint16 command, juce::uint16 preset = 0, juce::uint16 sequence = 0, juce::uint8 result = 0,
                    const Bytes& rest = {}) const;

    /** The fields of a device-information frame that tests look at. */
    struct DeviceInfo
    {
        Mac mac {};
        std::string name, model, version, password;
        std::array<juce::uint8, 4> ip {};
    };

    /** A device-information frame (command 0x800E, 1024 bytes behind the header). */
    Bytes deviceInfoFrame (const DeviceInfo& info) const;

    /** This device's own information: its MAC, the name given, 127.0.0.1. */
    Bytes deviceInfoFrame (const std::string& name) const;

    /** A 14-byte address record; moduleID goes out as given (bit 15 is the write flag). */
    static Bytes addressRecord (const std::string& name, juce::uint8 moduleType, juce::uint16 moduleID,
                                juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter);

    /** The record followed by the value, most significant byte first. */
    static Bytes writeRecord (const Bytes& address, juce::uint32 value);

    /** A single DSP value (payload type 0): one write record. */
    Bytes dspValueFrame (const Bytes& writeRecordBytes) const;

    /** A multi DSP frame (payload type 2): the count as given, then the records. */
    Bytes dspValuesFrame (juce::uint16 count, const std::vector<Bytes>& writeRecords) const;

    /** Bytes 1 to L added modulo 256, byte 3 left out. */
    static juce::uint8 checksum (const Bytes& frame);

    /** The offsets of the device-information fields tests look at. */
    static constexpr int infoNameOffset = 157;
    static constexpr int infoModelOffset = 27;
    static constexpr int infoVersionOffset = 59;
    static constexpr int infoPasswordOffset = 75;
    static constexpr int infoMacOffset = 139;
    static constexpr int infoIpOffset = 145;
    static constexpr int infoFrameSize = 1050;

private:
    void run() override;

    const Mac mac;
    XLoopbackUdpPeer sender, listener;
    mutable std::mutex mutex;
    std::vector<Bytes> received;

    JUCE_DECLARE_NON_COPYABLE (XFakeCompactDevice)
};
