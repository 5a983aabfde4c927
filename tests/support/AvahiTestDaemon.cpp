/*
 * Runs a private D-Bus daemon and an Avahi daemon in network and mount namespaces of their own, so
 * that tests can publish services without the host's daemons. The constructor checks for root and
 * the needed programs, writes the configuration and a start script to a temporary folder, forks
 * the script, points DBUS_SYSTEM_BUS_ADDRESS at the private bus and waits for the startup line in
 * the log. When a step fails, skipReason says why. Each publication is then a child process, and
 * the destructor ends the children, restores the variable and removes the folder.
 */
#include "AvahiTestDaemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
    constexpr int startLimitMs = 10000;
    constexpr int endLimitMs = 3000;

    /** The program's path in the usual folders of Debian, or empty. */
    std::string findProgram (const std::string& name)
    {
        // The first executable match wins. PATH is not consulted, so its contents do not change
        // the result.
        for (const char* folder : { "/usr/sbin", "/usr/bin", "/sbin", "/bin" })
        {
            const auto path = std::string (folder) + "/" + name;

            if (access (path.c_str(), X_OK) == 0)
                return path;
        }

        return {};
    }

    bool writeText (const std::string& path, const std::string& text)
    {
        std::ofstream file (path);
        file << text;
        return file.good();
    }

    /** Ends a process of ours (or its process group when group is set): SIGTERM, then SIGKILL after the limit. */
    void endProcess (pid_t pid, bool group)
    {
        // Guards against the special meanings of kill: 0 would signal our own process group and -1
        // every process we may signal. Withdrawn publishers and a daemon already reaped are stored
        // as -1.
        if (pid <= 0)
            return;

        kill (group ? -pid : pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (endLimitMs);

        // waitpid gives 0 only while the child is still running. Once it has been reaped, or on an
        // error, the loop ends.
        while (waitpid (pid, nullptr, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                kill (group ? -pid : pid, SIGKILL);
                waitpid (pid, nullptr, 0);
                return;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        if (group)
            kill (-pid, SIGKILL);   // what of the group is left once its shell has gone
    }
}

AvahiTestDaemon::AvahiTestDaemon()
{
    if (geteuid() != 0)
    {
        skipReason = "making a network namespace for the Avahi daemon needs root";
        return;
    }

    const auto unshare = findProgram ("unshare");

    for (const char* needed : { "unshare", "ip", "dbus-daemon", "avahi-daemon", "avahi-publish" })
    {
        if (findProgram (needed).empty())
        {
            skipReason = std::string (needed) + " is not installed (scripts/install-deps.sh installs it)";
            return;
        }
    }

    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/harborline-avahi-XXXXXX";

    if (mkdtemp (pattern) == nullptr)
    {
        skipReason = "no temporary folder for the daemon's files";
        return;
    }

    // Set only once the folder exists; the destructor takes an empty name to mean that there is
    // nothing to remove.
    folder = pattern;

    // Both functions set skipReason themselves. The environment has not been changed yet at this
    // point.
    if (! writeFiles() || ! startDaemons (unshare))
        return;

    const char* before = std::getenv ("DBUS_SYSTEM_BUS_ADDRESS");
    // Unset and empty are kept apart so that the destructor can restore either. The text is copied
    // because setenv may invalidate the pointer from getenv.
    hadBusAddress = before != nullptr;
    previousBusAddress = before != nullptr ? before : "";
    // Code in this process that looks up the system bus from now on is led to the private one, and
    // so are the publishers forked later, which inherit the variable.
    setenv ("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/bus").c_str(), 1);
    busAddressSet = true;

    running = waitUntilUp();
}

AvahiTestDaemon::~AvahiTestDaemon()
{
    // Publishers go before the bus they are connected to.
    for (auto pid : publishers)
        endProcess (pid, false);

    // As a group, because the daemons are children of the shell whose pid is stored.
    endProcess (daemons, true);

    if (busAddressSet)
    {
        if (hadBusAddress)
            setenv ("DBUS_SYSTEM_BUS_ADDRESS", previousBusAddress.c_str(), 1);
        else
            unsetenv ("DBUS_SYSTEM_BUS_ADDRESS");
    }

    if (folder.empty())
        return;

    // rmdir removes only an empty folder, so a new file written there has to be added to this
    // list. Names that were never created just make unlink fail, which is ignored.
    for (const char* file : { "bus.conf", "avahi.conf", "start.sh", "log", "bus" })
        unlink ((folder + "/" + file).c_str());

    rmdir (folder.c_str());
}

//==============================================================================
bool AvahiTestDaemon::writeFiles()
{
    // A bus of type system denies owning names and calling methods by default; the policy opens
    // both, so the daemon can take its name and clients can call it.
    const auto bus = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig>\n"
                     "  <type>system</type>\n"
                     "  <listen>unix:path=" + folder + "/bus</listen>\n"
                     "  <auth>EXTERNAL</auth>\n"
                     "  <policy context=\"default\">\n"
                     "    <allow user=\"*\"/>\n"
                     "    <allow own=\"*\"/>\n"
                     "    <allow send_type=\"method_call\"/>\n"
                     "    <allow send_type=\"signal\"/>\n"
                     "    <allow send_type=\"method_return\"/>\n"
                     "    <allow send_type=\"error\"/>\n"
                     "    <allow receive_type=\"method_call\"/>\n"
                     "    <allow receive_type=\"signal\"/>\n"
                     "    <allow receive_type=\"method_return\"/>\n"
                     "    <allow receive_type=\"error\"/>\n"
                     "  </policy>\n"
                     "</busconfig>\n";

    // Only the loopback interface of the namespace is used. Host information and workstation
    // records are turned off, so they do not appear beside the services a test publishes.
    const std::string avahi = std::string ("[server]\nhost-name=") + hostName + "\n"
                              "use-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                              "[wide-area]\nenable-wide-area=no\n"
                              "[publish]\npublish-hinfo=no\npublish-workstation=no\n";

    // The runtime folder of the daemon is in a tmpfs of the namespace's own: the host's stays untouched.
    const auto script = "set -e\n"
                        "ip link set lo up\n"
                        "ip link set lo multicast on\n"
                        "mount -t tmpfs tmpfs /run\n"
                        "mkdir -p /run/avahi-daemon\n"
                        "dbus-daemon --config-file=" + folder + "/bus.conf --nofork --nopidfile &\n"
                        "for i in $(seq 100); do [ -S " + folder + "/bus ] && break; sleep 0.05; done\n"
                        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + folder + "/bus avahi-daemon -f " + folder
                        + "/avahi.conf --no-drop-root --no-chroot --no-rlimits --debug &\n"
                        "wait\n";

    // The script tries 100 times, 0.05 s apart, for the bus socket, about 5 s, before it starts
    // avahi-daemon, which needs the bus. Its final wait keeps the shell alive as long as a daemon
    // runs, so an early exit of the shell means that the start failed.
    if (writeText (folder + "/bus.conf", bus) && writeText (folder + "/avahi.conf", avahi)
        && writeText (folder + "/start.sh", script))
        return true;

    skipReason = "the daemon's files could not be written in " + folder;
    return false;
}

bool AvahiTestDaemon::startDaemons (const std::string& unshare)
{
    // Both paths are built before the fork, so the child has only system calls left to make.
    const auto log = folder + "/log";
    const auto script = folder + "/start.sh";
    daemons = fork();

    if (daemons < 0)
    {
        skipReason = "no process for the daemons";
        return false;
    }

    if (daemons == 0)
    {
        // Done in the child and again in the parent: whichever runs first, the group exists before
        // the parent can signal it.
        setpgid (0, 0);
        const int output = open (log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        if (output >= 0)
        {
            dup2 (output, STDOUT_FILENO);
            dup2 (output, STDERR_FILENO);
        }

        // Without --fork, unshare turns into the shell itself, so the stored pid is that of the
        // script.
        execl (unshare.c_str(), "unshare", "--net", "--mount", "sh", script.c_str(), (char*) nullptr);
        // Reached only if exec fails. _exit skips the exit handlers and stream buffers copied from
        // the parent.
        _exit (127);
    }

    setpgid (daemons, daemons);
    return true;
}

bool AvahiTestDaemon::waitUntilUp()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (startLimitMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid (daemons, nullptr, WNOHANG) == daemons)
        {
            // The process has been reaped and its pid may be reused, so the destructor must not
            // signal it.
            daemons = -1;
            skipReason = "the namespace or the daemons were refused: " + logTail();
            return false;
        }

        // The daemon's output goes to the log file, so its startup line is looked for there every
        // 20 ms.
        if (logTail().find ("Server startup complete") != std::string::npos)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    skipReason = "the Avahi daemon was not up within " + std::to_string (startLimitMs / 1000) + " s: " + logTail();
    return false;
}

// Returns at most the last 2000 characters: of 2500, those from index 500 on. A log that does not
// exist yet gives an empty string.
std::string AvahiTestDaemon::logTail() const
{
    std::ifstream file (folder + "/log");
    std::stringstream text;
    text << file.rdbuf();
    const auto all = text.str();
    return all.size() > 2000 ? all.substr (all.size() - 2000) : all;
}

//==============================================================================
int AvahiTestDaemon::publish (const std::string& name, const std::string& type, uint16_t port,
                              const std::vector<std::string>& txt)
{
    // The result is an index for withdraw(), or -1 if the daemon is not running or the fork fails.
    // An index means that the process was started, not that the service is visible yet.
    if (! running)
        return -1;

    const auto program = findProgram ("avahi-publish");
    std::vector<std::string> arguments { "avahi-publish", "-s", name, type, std::to_string (port) };
    arguments.insert (arguments.end(), txt.begin(), txt.end());

    const pid_t pid = fork();

    if (pid < 0)
        return -1;

    if (pid == 0)
    {
        const int quiet = open ("/dev/null", O_WRONLY);

        if (quiet >= 0)
        {
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
        }

        // Holds pointers into the strings of arguments, which must stay unchanged until execv; the
        // list has to end with a null pointer.
        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);
        // The publisher runs outside the daemon's network namespace and reaches it through the bus
        // socket in the temporary folder.
        execv (program.c_str(), argv.data());
        _exit (127);
    }

    publishers.push_back (pid);
    return (int) publishers.size() - 1;
}

void AvahiTestDaemon::withdraw (int publication)
{
    if (publication < 0 || publication >= (int) publishers.size())
        return;

    // Avahi drops a client's services when the client leaves the bus, so ending the process
    // withdraws the service.
    endProcess (publishers[(size_t) publication], false);
    // The slot is kept rather than erased, so indices given out earlier stay valid. A second
    // withdrawal finds -1 and does nothing.
    publishers[(size_t) publication] = -1;
}
