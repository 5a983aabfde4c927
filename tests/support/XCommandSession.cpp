#include "XCommandSession.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::optional<std::string> XCommandSession::receiveLine()
{
    for (;;)
    {
        if (const auto end = received.find ('\n'); end != std::string::npos)
        {
            auto line = received.substr (0, end);
            received.erase (0, end + 1);
            return line;
        }

        if (! readMore())
            return std::nullopt;
    }
}

std::optional<std::string> XCommandSession::receive (size_t count)
{
    while (received.size() < count)
        if (! readMore())
            return std::nullopt;

    auto bytes = received.substr (0, count);
    received.erase (0, count);
    return bytes;
}

bool XCommandSession::readMore()
{
    if (channel < 0)
        return false;

    char buffer[4096];
    const auto n = read (channel, buffer, sizeof (buffer));

    if (n <= 0)
        return false;

    received.append (buffer, static_cast<size_t> (n));
    return true;
}
