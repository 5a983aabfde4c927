/*
 * Keeps one child program on the far end of a socket pair and exchanges bytes with it. Sending
 * writes straight to the socket, while both receiving methods take from one buffer and call
 * readMore when it holds too little, so they can be mixed without losing bytes. A channel or child
 * of -1 means there is nothing to close or wait for, which keeps the destructor from repeating
 * what finish did.
 */
#include "XCommandSession.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

XCommandSession::XCommandSession (const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return;

    // A socket rather than pipes: a program that died makes sending fail
    // instead of raising SIGPIPE in the test.
    int ends[2];

    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;

    std::vector<char*> argv;

    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);

    const auto started = fork();

    if (started == 0)
    {
        // The copies made by dup2 do not inherit close-on-exec, so they survive execv while both
        // original ends close.
        dup2 (ends[1], STDIN_FILENO);
        dup2 (ends[1], STDOUT_FILENO);
        execv (argv[0], argv.data());
        _exit (127);
    }

    close (ends[1]);

    if (started < 0)
    {
        close (ends[0]);
        return;
    }

    channel = ends[0];
    child = started;
}

XCommandSession::~XCommandSession()
{
    // Closing comes first: the program stops at the end of its input, and the wait below has no
    // time limit.
    if (channel >= 0)
        close (channel);

    if (child > 0)
        waitpid (child, nullptr, 0);
}

bool XCommandSession::send (const std::string& bytes)
{
    size_t sent = 0;

    while (channel >= 0 && sent < bytes.size())
    {
        const auto n = ::send (channel, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        sent += static_cast<size_t> (n);
    }

    return channel >= 0;
}

std::optional<std::string> XCommandSession::receiveLine (int timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

    for (;;)
    {
        if (const auto end = received.find ('\n'); end != std::string::npos)
        {
            auto line = received.substr (0, end);
            received.erase (0, end + 1);
            return line;
        }

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();

        // The deadline is fixed at entry, so output arriving in small pieces does not extend the
        // wait. The time left is held at 0 or more because poll takes a negative time as waiting
        // for good.
        if (! readMore (timeoutMilliseconds < 0 ? -1 : (int) std::max<long long> (left, 0)))
            return std::nullopt;
    }
}

std::optional<std::string> XCommandSession::receive (size_t count)
{
    // When the output ends early, the bytes read so far stay in the buffer.
    while (received.size() < count)
        if (! readMore())
            return std::nullopt;

    auto bytes = received.substr (0, count);
    received.erase (0, count);
    return bytes;
}

bool XCommandSession::finish (int timeoutMilliseconds)
{
    if (channel >= 0)
        close (channel);

    channel = -1;

    if (child <= 0)
        return false;

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    int status = 0;
    pid_t ended = 0;

    while ((ended = waitpid (child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // Still 0 means the time ran out. It stays 0 after the kill, so the result is false.
    if (ended == 0)
    {
        kill (child, SIGKILL);
        waitpid (child, nullptr, 0);
    }

    child = -1;
    return ended > 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool XCommandSession::readMore (int timeoutMilliseconds)
{
    if (channel < 0)
        return false;

    pollfd readable { channel, POLLIN, 0 };

    if (poll (&readable, 1, timeoutMilliseconds) <= 0)
        return false;

    char buffer[4096];
    const auto n = read (channel, buffer, sizeof (buffer));

    if (n <= 0)
        return false;

    received.append (buffer, static_cast<size_t> (n));
    return true;
}
