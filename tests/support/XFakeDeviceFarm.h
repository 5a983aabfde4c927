#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

/** The models the devices of an XFakeDeviceFarm report: DSP processors unless told otherwise. */
struct XFakeDeviceModels
{
    juce::String rack { "DRAVIK_1U" }, compact { "HALVORAN_0808" };
};

//==============================================================================
/**
    Many fake devices of both families at once, for tests and benchmarks of
    the services, proxy managers and registry under load. Loopback only:
    every socket is bound to an address of 127.0.0.0/8, and everything goes
    to 127.0.0.1.

    Each device has an address of its own, as on a real network. Rack devices
    (MACs 02-DE-00-00-hh-ll, address rackAddress): each listens on a TCP port
    of its own there, named in its heartbeat as control port and in its
    information as control and update port, and sends its heartbeats from
    that address; it answers "DevInfo" with its information (addressed to the
    computer's MAC given, the rack model, name "Rack <n>") and "KeepAlive"
    with a keep-alive, takes subscriptions silently and refuses everything
    else with an "Error". Compact devices (MACs 02-DC-00-00-hh-ll, address
    compactAddress): each sends its heartbeats and information from that
    address and listens there on one TCP port shared by all of them (the
    compact devices' TCP port, getCompactTcpPort), answering the TCP test
    (command 54) with an acknowledgement from its MAC, as real devices do,
    and refusing every other request with an error result at once. One UDP
    socket on 127.0.0.1 stands for the wire they share: every
    device-information request that reaches it is answered by every compact
    device (a device already due to answer answers once), one answer every
    300 microseconds (the compact model, name "Compact <n>", its own
    address).

    Once start is called, every device sends a heartbeat each period, rack
    heartbeats to the rack service's port, compact ones to the compact
    service's port, until stopBeating or destruction. As independent devices
    do, each has a phase of its own within the period (drawn once, from a
    fixed seed), so that a period's heartbeats are spread over it.

    Thread: one thread of its own serves every socket (epoll) and sends on
    time; every public function may be called from the test's thread.
    Bounded: the farm never sends more than its devices' heartbeats and
    answers.
*/
class XFakeDeviceFarm
{
public:
    using Bytes = std::vector<juce::uint8>;

    using Models = XFakeDeviceModels;

    XFakeDeviceFarm (int rackCount, int compactCount, const juce::String& computerMacText, const Models& models = {});
    ~XFakeDeviceFarm();

    /** True when every socket could be bound. */
    bool isReady() const noexcept                   { return ready; }

    /** The UDP port where the compact devices hear the compact service. */
    int getCompactPort() const noexcept             { return compactPort; }

    /** The TCP port every compact device listens on at its address; 0 without compact devices. */
    int getCompactTcpPort() const noexcept          { return compactTcpPort; }

    /** The control port of the rack device of the index, at its address. */
    int getRackPort (int index) const;

    /** Starts the heartbeats (and the answers to the compact service, which go to its port). */
    void start (int rackServicePort, int compactServicePort, int periodMilliseconds);

    /** No more heartbeats; answers go on. */
    void stopBeating();

    /** The processor time the farm's thread has used, in seconds. */
    double getCpuSeconds() const;

    static juce::uint64 rackKey (int index) noexcept;
    static juce::uint64 compactKey (int index) noexcept;
    static juce::String rackMacText (int index);

    /** Where the rack device of the index lives: 127.2.<n / 256>.<n % 256>. */
    static juce::String rackAddress (int index);

    /** Where the compact device of the index lives: 127.1.<n / 256>.<n % 256>. */
    static juce::String compactAddress (int index);

private:
    struct RackDevice;
    struct CompactDevice;
    struct Connection;

    /** One device's next heartbeat: the time and who sends it (racks first, then compacts). */
    struct Beat
    {
        double at;
        int device;
    };

    void run();
    void beat (double now);
    void sendBeat (int device);
    void answerCompactRequests();
    void sendDueAnswers (double now);
    void accept (int listener, const RackDevice* rack, const CompactDevice* compact);
    void serveConnection (Connection& connection);
    void answerRackFrames (Connection& connection);
    void answerCompactFrames (Connection& connection);
    void closeConnection (Connection& connection);
    int waitMilliseconds (double now) const;

    const juce::String computerMac;
    std::vector<std::unique_ptr<RackDevice>> racks;
    std::vector<std::unique_ptr<CompactDevice>> compacts;
    std::vector<std::unique_ptr<Connection>> connections;
    int udpSocket = -1;
    int compactPort = 0, compactTcpPort = 0;
    int waitHandle = -1;
    bool ready = false;

    // The farm thread's own: heartbeats due, answers queued.
    std::vector<Beat> beats;                // in the order they fall due
    size_t nextBeat = 0;
    int beatPeriod = 0;
    std::vector<int> answersDue;
    std::vector<bool> answering;
    size_t nextAnswer = 0;
    double nextAnswerAt = 0.0;

    std::mutex mutex;   // the ports and period below
    int rackServicePort = 0, compactServicePort = 0, period = 0;

    std::atomic<bool> stopping { false };
    std::thread thread;
};
