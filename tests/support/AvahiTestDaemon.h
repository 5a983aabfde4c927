#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

/**
    A real Avahi daemon for tests, with a D-Bus system bus of its own, both in
    a network namespace (and a mount namespace, for the daemon's runtime
    folder) that the test makes: its only interface is loopback with
    multicast on, so nothing the daemon sends leaves the namespace, and the
    host's own daemon, if any, is not disturbed. The bus socket lies in a
    temporary folder, reachable from the test process.

    Making a namespace needs root and unshare; the daemon needs ip,
    dbus-daemon and avahi-daemon, and publishing avahi-publish (all from
    Debian). When any is missing or refused, or the daemon is not up within
    ten seconds, isRunning is false and getSkipReason says why, for the test
    to skip with.

    While it lives, DBUS_SYSTEM_BUS_ADDRESS points this process (and the
    publishers it starts) to its bus; the value before comes back when it
    goes. Publications are avahi-publish processes: withdrawing one ends it,
    which withdraws the service. Every wait is bounded; the daemons and the
    publishers are ended by their process ids (SIGTERM, then SIGKILL) when it
    goes. One thread.
*/
class AvahiTestDaemon
{
public:
    AvahiTestDaemon();
    ~AvahiTestDaemon();

    bool isRunning() const noexcept { return running; }
    const std::string& getSkipReason() const noexcept { return skipReason; }

    /** The host name the daemon announces itself under (in domain "local"). */
    static constexpr const char* hostName = "harborline-test";

    /** Publishes a service with its TXT items; the publication's number, or -1. */
    int publish (const std::string& name, const std::string& type, uint16_t port, const std::vector<std::string>& txt);

    /** Ends the publication, which withdraws the service. */
    void withdraw (int publication);

private:
    bool running = false;
    std::string skipReason;
    std::string folder;
    pid_t daemons = -1;             // the namespace's shell, leader of its process group
    std::vector<pid_t> publishers;
    bool busAddressSet = false;
    bool hadBusAddress = false;
    std::string previousBusAddress;

    bool writeFiles();
    bool startDaemons (const std::string& unshare);
    bool waitUntilUp();
    std::string logTail() const;

    AvahiTestDaemon (const AvahiTestDaemon&) = delete;
    AvahiTestDaemon& operator= (const AvahiTestDaemon&) = delete;
};
