#include "XCommandRun.h"

#include <fstream>
#include <random>
#include <sstream>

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

XTemporaryFolder::XTemporaryFolder()
{
    std::random_device seed;
    folder = std::filesystem::temp_directory_path() / ("harborline_test_" + std::to_string (seed()) + std::to_string (seed()));
    std::filesystem::create_directories (folder);
}

XTemporaryFolder::~XTemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

std::filesystem::path XTemporaryFolder::addFile (const std::string& relativePath, const std::string& content) const
{
    const auto file = folder / relativePath;
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << content;
    return file;
}

std::string XTemporaryFolder::readFile (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
