#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>

/**
    A fresh, uniquely named folder under the system's temporary folder for one
    test, deleted with everything in it when the object goes; tests running in
    parallel processes never share files.

    Offers both a std::filesystem view (for tests of the build tools, whose
    file names need not be valid UTF-8) and a juce::File view.
*/
class XTemporaryFolder
{
public:
    XTemporaryFolder();
    ~XTemporaryFolder();

    const std::filesystem::path& path() const noexcept { return folder; }
    juce::File getFolder() const { return juce::File (folder.string()); }

    /** Writes the bytes to a file below the folder (creating sub-folders) and returns its path. */
    std::filesystem::path addFile (const std::string& relativePath, const std::string& bytes) const;

    /** Writes the text's UTF-8 bytes, nothing added, to a file below the folder. */
    juce::File writeFile (const juce::String& relativePath, const juce::String& text) const;

    /** The whole content of a file, or empty when it cannot be read. */
    static std::string readFile (const std::filesystem::path& file);

private:
    std::filesystem::path folder;

    JUCE_DECLARE_NON_COPYABLE (XTemporaryFolder)
};
