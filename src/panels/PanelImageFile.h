#pragma once

#include <juce_core/juce_core.h>

/**
    Reads the image file a panel item names, so that a name taken from a
    project file can only ever reach a picture: the name must be a plain
    file name (no folder separator, not "." or "..") when it is looked up in
    a folder, the file must be a regular file (never a device, a pipe or a
    folder), and no more than the limit plus one byte is read, so that a
    file that grows or never ends cannot hold the caller.

    Stateless; runs on the caller's thread; logs nothing.
*/
namespace PanelImageFile
{
    enum class Outcome
    {
        read,
        refusedName,
        missing,
        tooLarge,
        unreadable
    };

    /** A name with no '/' or '\\' that is neither "." nor "..", nor empty. */
    bool isPlainFileName (const juce::String& name);

    /** Reads the file whole into bytes when it is a regular file of at most
        maxBytes that reads exactly as long as its size; bytes are left as
        they were otherwise. */
    Outcome readFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    /** readFile of the plain name in the folder; refusedName otherwise. */
    Outcome readNamedFile (const juce::File& folder, const juce::String& name, juce::int64 maxBytes, juce::MemoryBlock& bytes);
}
