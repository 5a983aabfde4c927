#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/**
    What a program may find where it expects a regular file of its own: a FIFO
    (opening it waits for a writer for ever), a link to /dev/zero (reading it
    never ends) and a sparse file of 3 GiB (no room on the disk, yet 3 GiB to
    read). Each is made at a path the test gives, which must be free.
    Header only.
*/
namespace XHostileFiles
{
    enum class Kind { fifo, linkToDevZero, sparseThreeGiB };

    struct NamedKind
    {
        const char* name;
        Kind kind;
    };

    inline constexpr NamedKind allKinds[] = {
        { "a FIFO",              Kind::fifo },
        { "a link to /dev/zero", Kind::linkToDevZero },
        { "a sparse 3 GiB file", Kind::sparseThreeGiB },
    };

    inline constexpr juce::int64 sparseFileBytes = juce::int64 (3) << 30;

    /** Makes the kind at the file's path; true when it was made. */
    inline bool make (Kind kind, const juce::File& file)
    {
        const auto path = file.getFullPathName();

        switch (kind)
        {
            case Kind::fifo:
                return ::mkfifo (path.toRawUTF8(), 0600) == 0;

            case Kind::linkToDevZero:
                return juce::File ("/dev/zero").createSymbolicLink (file, false);

            case Kind::sparseThreeGiB:
            {
                const int handle = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

                if (handle < 0)
                    return false;

                const bool sized = ::ftruncate (handle, (off_t) sparseFileBytes) == 0;
                ::close (handle);
                return sized;
            }
        }

        return false;
    }

    /** A reader waiting in the opening of the FIFO at the file, if one is,
        goes on and reads the end of the file; nothing for anything else. */
    inline void releaseWaitingReader (const juce::File& file)
    {
        // Without a reader the opening fails at once instead of waiting.
        const int handle = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

        if (handle >= 0)
            ::close (handle);
    }
}
