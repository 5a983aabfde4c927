#pragma once

#include <string>
#include <vector>

/**
    Runs a program (no shell involved) and collects its exit code and its
    standard output and error, interleaved as it wrote them.
*/
struct XCommandResult
{
    int exitCode = -1;       // -1 when the program could not be run or did not exit normally
    std::string output;
};

XCommandResult XrunCommand (const std::vector<std::string>& arguments);
