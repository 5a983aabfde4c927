#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The one way the system saves a file.

    The content goes to a sibling file named "temp_" + the target's name,
    which is flushed, closed and synced to the disk, and only then renamed
    over the target in one step; the folder is synced after the rename. The
    target is never deleted first: a save that fails at any point, or a power
    loss, leaves the previous file or the new one whole (the temporary file
    may remain). A write-protected target (read-only) is not replaced: the
    save fails after writing the temporary file.
*/
namespace XUtility
{
    /** The sibling temporary file a save of this target writes first. */
    juce::File XgetTemporarySaveFile (const juce::File& target);

    /** Writes the target through its temporary sibling. writeContent gets the
        open stream and returns false when a write failed. True only when the
        content was written completely, reached the disk and the rename
        succeeded; a folder that cannot be synced after it does not fail the
        save. Creates a missing parent folder; runs on the caller's thread.

        With ownerOnly the temporary file is created readable and writable by
        its owner alone (0600) before anything is written to it, so that the
        target holding secrets is never readable by others (where the system
        has such permissions). */
    bool XsaveFileAtomically (const juce::File& target,
                              const std::function<bool (juce::OutputStream&)>& writeContent,
                              bool ownerOnly = false);
}
