#pragma once

#include "XFakeCompactDevice.h"
#include "XFakeDeviceFarm.h"
#include "XForgingHosts.h"
#include "XLoopbackUdpPeer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

/**
    The mixed flood of reports that hosts on the control network can meet the
    services with, each host on a loopback address of its own:
      - one naming host sends compact device information, every frame a new
        device (a new MAC) at one of a few addresses that are not its own;
      - compact hosts report new compact devices at their own addresses;
      - rack hosts forge heartbeats of new racks of a known model
        (XForgingHosts, a new device every beat, their peers closed);
      - a malformed host sends frames of several kinds that no service takes:
        compact frames cut short, device information too short to hold a
        record, frames of an unknown payload type, and rack datagrams without
        a command.
    At every address the compact reports name, a peer listens on the compact
    devices' TCP port, takes each connection and hangs up at once, so that
    every TCP test of a forged device is counted (getConnectionAttempts).

    Everything stops with the object; the flood also ends by itself after its
    time. Thread: one thread of its own sends the compact and malformed
    frames in 10 ms slices (the rack hosts have theirs); the getters may be
    called from any thread. Loopback only.
*/
class XMixedFlood
{
public:
    struct Setup
    {
        int compactServicePort = 0, rackServicePort = 0;
        int compactDeviceTcpPort = 0;       // where the peers listen

        int namingFramesPerSecond = 1300;
        int namedAddresses = 16;
        int compactHosts = 64;
        int compactFramesPerHostPerSecond = 20;
        int rackHosts = 64;
        int rackFramesPerHostPerSecond = 1;
        int malformedFramesPerSecond = 2000;
        int seconds = 120;
    };

    /** The naming host, the named addresses, the compact and rack hosts and the malformed host. */
    static constexpr const char* namingHost = "127.20.0.1";
    static constexpr const char* malformedHost = "127.20.0.2";

    static juce::String namedAddress (int index)     { return "127.21.0." + juce::String (index + 1); }
    static juce::String compactHost (int index)      { return "127.22." + juce::String (index / 250) + "." + juce::String (index % 250 + 1); }

    /** The key of the device a compact host's (or, host -1, the naming host's) frame of the round names. */
    static juce::uint64 forgedKey (int host, int round)
    {
        return 0x02F000000000ULL | ((juce::uint64) (host + 1) << 24) | (juce::uint64) (round & 0xFFFFFF);
    }

    /** Whether the key is one a compact host or the naming host forged. */
    static bool isForgedKey (juce::uint64 key)      { return (key >> 36) == 0x02F; }

    explicit XMixedFlood (const Setup& setupToUse)
        : setup (setupToUse),
          namingPeer (namingHost), malformedPeer (malformedHost)
    {
        juce::StringArray peerAddresses;

        for (int i = 0; i < setup.namedAddresses; ++i)
            peerAddresses.add (namedAddress (i));

        for (int i = 0; i < setup.compactHosts; ++i)
        {
            compactPeers.push_back (std::make_unique<XLoopbackUdpPeer> (compactHost (i)));
            peerAddresses.add (compactHost (i));
        }

        peers = std::make_unique<XForgingHosts::ForgedPeers> (
            peerAddresses, std::vector<XForgingHosts::ForgedPeers::Kind> ((size_t) peerAddresses.size(),
                                                                         XForgingHosts::ForgedPeers::Kind::hangingUp),
            setup.compactDeviceTcpPort);

        if (setup.rackHosts > 0)
        {
            // Of a model the application knows, so that each is a proxy.
            auto forging = XForgingHosts::newDevicesFrom (setup.rackHosts, { XForgingHosts::ForgedPeers::Kind::closed });
            forging.seconds = setup.seconds;
            forging.beatsPerSecond = setup.rackFramesPerHostPerSecond;
            forging.heartbeat = [] (int host, int round, const juce::String& ipText, int port)
            {
                return XForgingHosts::forgedHeartbeat (host, round, ipText, port, XFakeDeviceModels().rack);
            };
            racks = std::make_unique<XForgingHosts::ForgingHosts> (forging, setup.rackServicePort);
        }

        if (namingPeer.isReady() && malformedPeer.isReady() && peers->isReady()
             && (racks == nullptr || racks->isReady())
             && std::all_of (compactPeers.begin(), compactPeers.end(), [] (const auto& p) { return p->isReady(); }))
            thread = std::thread ([this] { run(); });
    }

    ~XMixedFlood()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    bool isReady() const noexcept                   { return thread.joinable(); }

    /** The TCP connections made to the addresses the compact reports named. */
    int getConnectionAttempts() const noexcept      { return peers->getAccepted(); }

    /** The frames sent so far, of every kind but the racks'. */
    int getFramesSent() const noexcept              { return sent.load(); }

private:
    void run()
    {
        constexpr int slice = 10;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        int namingRound = 0, malformedRound = 0;
        std::vector<int> hostRounds ((size_t) setup.compactHosts, 0);

        for (int step = 0; ! stopping && step < setup.seconds * 1000 / slice; ++step)
        {
            // What is due by the end of this slice, at each rate.
            const auto dueBy = [step] (int perSecond) { return (int) ((juce::int64) perSecond * (step + 1) * slice / 1000); };

            for (; namingRound < dueBy (setup.namingFramesPerSecond); ++namingRound)
                send (namingPeer, setup.compactServicePort,
                      information (forgedKey (-1, namingRound), namedAddress (namingRound % setup.namedAddresses)));

            for (int host = 0; host < setup.compactHosts; ++host)
                for (auto& round = hostRounds[(size_t) host]; round < dueBy (setup.compactFramesPerHostPerSecond); ++round)
                    send (*compactPeers[(size_t) host], setup.compactServicePort,
                          information (forgedKey (host, round), compactHost (host)));

            for (; malformedRound < dueBy (setup.malformedFramesPerSecond); ++malformedRound)
                sendMalformed (malformedRound);

            const auto next = start + (step + 1) * slice;
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (next > now)
                juce::Thread::sleep ((int) (next - now));
        }
    }

    /** The information of the device with the key at the address: the
        template's MAC (as the frame's sender and in the record), address
        and checksum rewritten, so that a frame costs the sender little. */
    const XFakeCompactDevice::Bytes& information (juce::uint64 key, const juce::String& ipText)
    {
        constexpr size_t senderOffset = 5;
        auto& frame = informationFrame;

        for (size_t i = 0; i < 6; ++i)
            frame[senderOffset + i] = frame[(size_t) XFakeCompactDevice::infoMacOffset + i] = (juce::uint8) (key >> (8 * (5 - i)));

        juce::StringArray dotted;
        dotted.addTokens (ipText, ".", {});

        for (int i = 0; i < 4; ++i)
            frame[(size_t) (XFakeCompactDevice::infoIpOffset + i)] = (juce::uint8) dotted[i].getIntValue();

        frame[3] = XFakeCompactDevice::checksum (frame);
        return frame;
    }

    static XFakeCompactDevice::Bytes informationTemplate()
    {
        XFakeCompactDevice::DeviceInfo info;
        info.name = "Forged";
        info.model = XFakeDeviceModels().compact.toStdString();
        return XFakeCompactDevice::informationOf (info);
    }

    void sendMalformed (int round)
    {
        const XFakeCompactDevice::Mac mac { 0x02, 0xF1, 0x00, 0x00, (juce::uint8) (round >> 8), (juce::uint8) round };

        switch (round % 4)
        {
            case 0:     // cut short
                send (malformedPeer, setup.compactServicePort, { 0x04, 0x00, 0x03, 0x00, 0x05 });
                break;

            case 1:     // device information cut short of a whole record
                send (malformedPeer, setup.compactServicePort,
                      XFakeCompactDevice::frame (mac, XFakeCompactDevice::broadcastID, 1, 0, { 0x80, 0x0E, 0, 0, 0, 0, 1, 2, 3 }));
                break;

            case 2:     // a payload type nobody knows
                send (malformedPeer, setup.compactServicePort, XFakeCompactDevice::frame (mac, XFakeCompactDevice::broadcastID, 9, 0, { 1, 2, 3, 4 }));
                break;

            default:    // a rack datagram without a command
                send (malformedPeer, setup.rackServicePort, { 0x1B, 'N', 'o', 'n', 'e', ' ', 0x0D });
                break;
        }
    }

    void send (XLoopbackUdpPeer& peer, int port, const XFakeCompactDevice::Bytes& bytes)
    {
        if (peer.send (port, bytes))
            ++sent;
    }

    const Setup setup;
    XFakeCompactDevice::Bytes informationFrame = informationTemplate();     // the sending thread's
    XLoopbackUdpPeer namingPeer, malformedPeer;
    std::vector<std::unique_ptr<XLoopbackUdpPeer>> compactPeers;
    std::unique_ptr<XForgingHosts::ForgedPeers> peers;
    std::unique_ptr<XForgingHosts::ForgingHosts> racks;
    std::atomic<int> sent { 0 };
    std::atomic<bool> stopping { false };
    std::thread thread;
};
