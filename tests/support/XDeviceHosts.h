#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

/**
    Hosts on loopback addresses of their own, each speaking as one device of
    a family, for tests of how the services judge a device and the hosts that
    claim to be it: a genuine device and its impostors alike.

    While online, every host sends the device's heartbeat each period from
    its own address to the service's port on 127.0.0.1, naming its own
    address as the device's (a rack heartbeat names the host's control port
    too); a compact host also sends the device's information, naming its
    address, when it comes online (as a device answers the computer's first
    request) and, when told to, with every heartbeat. A host that answers:
      - compact: takes datagrams on the devices' UDP port at its address and
        answers device-information requests with the information; listens
        on the devices' TCP port there and answers every TCP test with a
        reply from the device's MAC;
      - rack: listens on a port of its own (its control and update port)
        and answers "DevInfo" with the device's information, addressed to
        the computer, "KeepAlive" with a keep-alive, subscriptions not at
        all and everything else with an "Error".
    A host that does not answer listens nowhere: connects to it are refused.
    A host switched offline neither beats nor answers, and its listener is
    closed (an outage); back online it listens on the same port again.

    Thread: one thread of its own serves every socket; every public
    function may be called from the test's thread. Loopback only; every
    wait is bounded.
*/
class XDeviceHosts
{
public:
    enum class Family { compact, rack };

    struct Host
    {
        juce::String address;               // 127.x.y.z
        juce::uint64 key = 0;               // the device's MAC as a number
        bool answers = false;
        bool informationEveryBeat = false;  // compact only
    };

    struct Setup
    {
        Family family = Family::compact;
        int servicePort = 0;                // where heartbeats and information go
        int deviceUdpPort = 0;              // compact: the devices' UDP port
        int deviceTcpPort = 0;              // compact: the devices' TCP port
        juce::String computerMac;           // rack: the computer's MAC text
        juce::String model;
        int periodMilliseconds = 500;
    };

    /** Binds every socket; nothing is sent before start. */
    XDeviceHosts (const Setup& setup, const std::vector<Host>& hosts);
    ~XDeviceHosts();

    /** True when every socket could be bound. */
    bool isReady() const noexcept         { return ready; }

    /** Every host comes online and beats. */
    void start();

    /** Takes the host offline or brings it back; false when its listener could not listen again. */
    bool setOnline (int host, bool online);

    /** The TCP tests (compact) or "DevInfo" requests (rack) the host answered so far. */
    int getAnswered (int host) const;

    /** The rack host's control port; 0 for a compact host or one that does not answer. */
    int getControlPort (int host) const;

private:
    struct State;
    struct Connection;

    void run();
    void beat();
    void comeOnline (size_t host);
    void serveDatagrams (size_t host);
    void serveConnection (Connection& connection);
    bool listen (size_t host);

    const Setup setup;
    std::vector<State> states;
    std::vector<Connection> connections;    // the thread's own
    bool ready = true;

    mutable std::mutex mutex;               // the online flags and counts in the states
    std::atomic<bool> started { false }, stopping { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (XDeviceHosts)
};
