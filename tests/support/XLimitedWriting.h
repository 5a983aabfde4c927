#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

/**
    Runs a check in a child process in which writing files is limited, the way
    a full disk or a file-size limit limits it, and brings back what the check
    found.

    smallDisk mounts a tmpfs of the given size over the folder (in a mount
    namespace of the child's own; with a user namespace of its own too when
    the test does not run as root), so everything written below the folder
    fills that small disk. fileSizeLimit sets RLIMIT_FSIZE to the given size,
    with SIGXFSZ ignored, so that a write past it fails with EFBIG instead of
    ending the process.

    The check runs in the forked child (on the calling thread, which is the
    child's only one) and answers an empty text when all was well, or what was
    wrong. The parent waits at most 60 s for it.
*/
namespace XLimitedWriting
{
    enum class Limit { smallDisk, fileSizeLimit };

    struct Outcome
    {
        bool ran = false;           ///< false: the limit could not be set up here (skipReason says why)
        std::string skipReason;
        std::string problems;       ///< what the check reported; empty when it passed
    };

    Outcome run (Limit limit, const juce::File& folder, juce::int64 bytes, const std::function<std::string()>& check);

    /** The bytes free on the file system of the folder; -1 when unknown. */
    juce::int64 freeBytes (const juce::File& folder);
}
