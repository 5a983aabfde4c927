#pragma once

#include <juce_core/juce_core.h>

/**
    Where a path really leads once its symbolic links are followed.

    A name checked against a folder by its spelling alone can still reach any
    file of the computer through a link inside that folder (a linked file, or a
    linked sub-folder); and a save that renames its new file onto a link
    replaces the link instead of writing the file it points to. These helpers
    follow the links first, so that the check is made on, and the write goes
    to, the file itself.

    Stateless; any thread; nothing here logs.
*/
namespace FileLinks
{
    /** The existing file or folder the path names, with every link and every
        "." and ".." resolved; a null File when it does not exist or a link in
        it cannot be followed (a loop, a dangling link). */
    juce::File findRealFile (const juce::File& file);

    /** The real file (findRealFile) when it lies below the real folder, at any
        depth; a null File otherwise, and for the folder itself. */
    juce::File findRealFileWithin (const juce::File& file, const juce::File& folder);

    /** The file a save to the path must write: the path itself when its last
        part is no symbolic link, otherwise the file the link points to,
        through further links (a relative target counts from the link's own
        folder), named by its real folder. Neither the file nor its folder
        need exist yet (a save makes them). A null File when a link loops or
        runs on longer than the system follows. */
    juce::File findWriteTarget (const juce::File& file);
}
