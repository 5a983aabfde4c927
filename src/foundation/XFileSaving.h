#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The one way the system saves a file.

    The content goes to a sibling file named "temp_" + the target's name,
    which is flushed and closed and only then renamed over the target in one
    step. The target is never deleted first: a save that fails at any point
    leaves the previous file exactly as it was (the temporary file may remain).
*/
namespace XUtility
{
    /** The sibling temporary file a save of this target writes first. */
    juce::File XgetTemporarySaveFile (const juce::File& target);

    /** Writes the target through its temporary sibling. writeContent gets the
        open stream and returns false when a write failed. True only when the
        content was written completely and the rename succeeded. Creates a
        missing parent folder; runs on the caller's thread. */
    bool XsaveFileAtomically (const juce::File& target,
                              const std::function<bool (juce::OutputStream&)>& writeContent);
}
