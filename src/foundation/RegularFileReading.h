#pragma once

#include <juce_core/juce_core.h>

/**
    Reads a file that came from outside whole into memory, within a bound.

    A path the user or a project names can lead to anything: a FIFO, whose
    opening waits for a writer for ever; a device such as /dev/zero, which
    never ends; a folder. So the file is looked at before a byte is read: only
    a regular file (through any symbolic links) no larger than the caller's
    bound is read, and the bound holds while reading, so a file that grows
    meanwhile is refused too. Opening never waits: the check is made again on
    the opened file, so that a file swapped in between is not read either.

    Stateless; any thread; nothing here logs.
*/
namespace XUtility
{
    /** What readRegularFile found. */
    enum class RegularFileRead
    {
        read,
        missing,            // an empty path, or nothing there
        notARegularFile,    // a folder, a FIFO, a device, a socket
        tooLarge,           // above the bound
        unreadable,         // no permission, an I/O error, no memory
        outsideFolder       // leads, through links, out of the folder it must stay in
    };

    /** True when the path names a regular file, through any links. */
    bool isRegularFile (const juce::File& file);

    /** Reads the whole file into bytes when it is a regular file of at most
        maxBytes; bytes is changed only on success. */
    RegularFileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    /** readRegularFile for a file that belongs inside a folder: where the
        file, followed through its links, lies outside the folder (followed
        through its own links) it is refused, unread, as outsideFolder. The
        file found is read with no link followed, so that a link put in its
        place meanwhile is not followed either. */
    RegularFileRead readRegularFileInside (const juce::File& folder, const juce::File& file, juce::int64 maxBytes,
                                           juce::MemoryBlock& bytes);

    /** A short reason for a result that is not read, naming the bound for tooLarge. */
    juce::String describe (RegularFileRead result, juce::int64 maxBytes);
}
