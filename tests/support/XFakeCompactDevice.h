#pragma once

#include "XFakeAnswering.h"
#include "XLoopbackUdpPeer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

    Its TCP side listens on a free 127.0.0.1 port, cuts what each connection
    sends into frames (extended frames by their 32-bit length), records them
    and answers each one as a device would: a CPU or PC-data request with a
    26-byte acknowledgement carrying the next scripted result code, a DSP
    write with a bare 20-byte frame, a DSP read with the value of each record,
    and the read requests of a served image with its numbered segments. A test
    may script any other answer, or silence.

    Thread: one thread of its own receives datagrams, another serves TCP;
    every public function may be called from the test's thread at any time,
    and every wait is bounded.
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

    /** The address each of those datagrams came from. */
    std::vector<juce::String> getReceivedSenders() const;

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

    /** A device-information frame sent by the device it describes (info.mac). */
    static Bytes informationOf (const DeviceInfo& info);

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

    //==============================================================================
    /** The port of the TCP listener on 127.0.0.1; 0 when it could not listen. */
    int getTcpPort() const noexcept;

    /** The TCP side goes away, as on a device switched off: its connections
        and its listener close, and what it received is forgotten. */
    void switchTcpOff();

    /** The TCP side listens again on the port it had, as on a device that
        has started again; false when it could not. */
    bool switchTcpOn();

    /** Every frame received over TCP, oldest first, and how many connections came. */
    std::vector<Bytes> getTcpFrames() const;
    int getTcpAcceptedCount() const;
    bool waitForTcpFrames (size_t count, int timeoutMilliseconds = 5000) const;

    /** From inside an answer (on the TCP thread): once the reply to the frame
        being answered has gone, the device closes the connection it came on,
        as one that drops it, and goes on listening. */
    void hangUpAfterAnswer() noexcept     { hangUpDue = true; }

    /** The result codes of the next standard answers, oldest first; 0 once they are used up. */
    void queueResultCodes (const std::vector<juce::uint8>& codes);

    /** Answers the CPU requests of the data command with segments of the
        image: the request with sequence i gets a data frame (its command, its
        preset, sequence i, then segment i: segmentSize bytes, the last one
        what is left, filled up with zeros to segmentSize when padLast). */
    void serveImage (juce::uint16 dataCommand, const Bytes& image, int segmentSize, bool padLast);

    /** The request for segment asked is answered with asked's data but the number answered. */
    void renumberSegment (juce::uint16 asked, juce::uint16 answered);

    /** A scripted answer to one TCP frame: bytes to send back (empty: stay
        silent), or nothing to leave the frame to the standard answers. It is
        called on the TCP thread for as long as the Answering returned lives
        (see XFakeAnswerSlot): keep it beside what the answer reads, made after it. */
    using Answer = std::function<std::optional<Bytes> (const Bytes& frame)>;
    using Answering = XFakeAnswerSlot<Answer>::Answering;
    [[nodiscard]] Answering answerWith (Answer answer);

    /** A frame from this device back to the request's source, port type 1. */
    Bytes reply (const Bytes& request, juce::uint8 payloadType, juce::uint8 result, const Bytes& payload) const;

    /** The standard answer to a CPU or PC-data request: its command + 0x8000, preset 0, sequence 0. */
    Bytes acknowledgement (const Bytes& request, juce::uint8 result) const;

    /** reply and acknowledgement as the device with the MAC sends them. */
    static Bytes replyFrom (const Mac& source, const Bytes& request, juce::uint8 payloadType, juce::uint8 result,
                            const Bytes& payload);
    static Bytes acknowledgementFrom (const Mac& source, const Bytes& request, juce::uint8 result);

    /** The value the standard answers give a DSP record: its module ID (write
        flag cleared) times 256 plus its parameter byte. */
    static juce::uint32 valueOf (const Bytes& addressRecord);

    /** The length of a frame from its length fields (the 32-bit one for an extended frame). */
    static size_t frameLengthOf (const Bytes& frame);

    /** The offsets of the device-information fields tests look at. */
    static constexpr int infoNameOffset = 157;
    static constexpr int infoModelOffset = 27;
    static constexpr int infoVersionOffset = 59;
    static constexpr int infoPasswordOffset = 75;
    static constexpr int infoMacOffset = 139;
    static constexpr int infoIpOffset = 145;
    static constexpr int infoFrameSize = 1050;

private:
    class TcpSide;

    void run() override;

    /** Writes the fields into a device-information frame and its checksum. */
    static void fillInformation (Bytes& bytes, const DeviceInfo& info);

    /** What the device sends back to a TCP frame; empty for silence. */
    Bytes answerTo (const Bytes& frame);
    Bytes standardAnswer (const Bytes& frame);
    Bytes segmentAnswer (const Bytes& frame);
    Bytes dspAnswer (const Bytes& frame);
    juce::uint8 nextResultCode();

    const Mac mac;
    XLoopbackUdpPeer sender, listener;
    mutable std::mutex mutex;
    std::vector<Bytes> received;
    std::vector<juce::String> senders;

    // The TCP script, under the mutex.
    std::vector<juce::uint8> resultCodes;
    std::optional<juce::uint16> imageCommand;
    Bytes image;
    int imageSegmentSize = 0;
    bool padImage = false;
    std::map<juce::uint16, juce::uint16> renumbered;
    const std::shared_ptr<XFakeAnswerSlot<Answer>> answers = std::make_shared<XFakeAnswerSlot<Answer>>();

    std::atomic<bool> hangUpDue { false };

    std::unique_ptr<TcpSide> tcp;
    int tcpPort = 0;

    JUCE_DECLARE_NON_COPYABLE (XFakeCompactDevice)
};
