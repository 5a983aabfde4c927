/*
 * Reads a file into memory on condition that it is a regular file, within the limit and read
 * whole. readNamedFile confines a plain name to one folder and then passes through the same checks
 * in readFile.
 */
#include "panels/PanelImageFile.h"

#include <filesystem>

bool PanelImageFile::isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\");
}

PanelImageFile::Outcome PanelImageFile::readFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    std::error_code error;
    const auto path = std::filesystem::path (file.getFullPathName().toStdString());

    // With an error_code, exists answers false instead of throwing, so a path that cannot be
    // examined counts as missing.
    if (file.getFullPathName().isEmpty() || ! std::filesystem::exists (path, error))
        return Outcome::missing;

    // Has to come before the file is opened: opening a pipe can block until something writes to
    // it.
    if (! std::filesystem::is_regular_file (path, error))
        return Outcome::unreadable;

    const auto size = file.getSize();

    if (size > maxBytes)
        return Outcome::tooLarge;

    juce::FileInputStream input (file);

    if (input.failedToOpen())
        return Outcome::unreadable;

    juce::MemoryBlock read;
    // The extra byte shows a file that grew past the limit after getSize: with maxBytes 2097152
    // the read stops at 2097153, which the next check refuses.
    const auto count = input.readIntoMemoryBlock (read, (ssize_t) maxBytes + 1);

    if ((juce::int64) count > maxBytes)
        return Outcome::tooLarge;

    // A file that reads shorter or longer than its size changed under us (or
    // is no plain file after all): never a shorter or longer picture.
    if ((juce::int64) count != size || input.getStatus().failed())
        return Outcome::unreadable;

    bytes = std::move (read);
    return Outcome::read;
}

PanelImageFile::Outcome PanelImageFile::readNamedFile (const juce::File& folder, const juce::String& name,
                                                        juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    if (! isPlainFileName (name) || folder == juce::File())
        return Outcome::refusedName;

    return readFile (folder.getChildFile (name), maxBytes, bytes);
}
