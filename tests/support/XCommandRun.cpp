/*
 * Forks a child whose standard output and error share one pipe, reads that pipe to its end and
 * only then waits for the child, so a program that writes more than the pipe holds cannot block
 * for good.
 */
#include "XCommandRun.h"

#include <sys/wait.h>
#include <unistd.h>

XCommandResult XrunCommand (const std::vector<std::string>& arguments)
{
    XCommandResult result;

    if (arguments.empty())
        return result;

    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return result;

    std::vector<char*> argv;

    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);

    const auto child = fork();

    if (child == 0)
    {
        dup2 (pipeEnds[1], STDOUT_FILENO);
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        execv (argv[0], argv.data());
        _exit (127);
    }

    // The parent's copy of the write end must go before the read loop, which would otherwise never
    // see the end of the output.
    close (pipeEnds[1]);

    if (child < 0)
    {
        close (pipeEnds[0]);
        return result;
    }

    char buffer[4096];

    for (;;)
    {
        const auto n = read (pipeEnds[0], buffer, sizeof (buffer));

        if (n <= 0)
            break;

        result.output.append (buffer, static_cast<size_t> (n));
    }

    close (pipeEnds[0]);

    int status = 0;

    if (waitpid (child, &status, 0) == child && WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);

    return result;
}
