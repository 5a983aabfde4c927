#pragma once

#include <filesystem>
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

/** A fresh, uniquely named folder under the system's temporary folder,
    deleted with everything in it when the object goes. */
class XTemporaryFolder
{
public:
    XTemporaryFolder();
    ~XTemporaryFolder();

    const std::filesystem::path& path() const noexcept { return folder; }

    /** Writes a file below the folder (creating sub-folders) and returns its path. */
    std::filesystem::path addFile (const std::string& relativePath, const std::string& content) const;

    /** The whole content of a file, or empty when it cannot be read. */
    static std::string readFile (const std::filesystem::path& file);

private:
    std::filesystem::path folder;
};
