/*
 * Reads a file into memory after checking its kind and size, and answers with a result code. Both
 * read functions end in readPath, which checks the path, opens it, checks the opened descriptor
 * and then copies the content in bounded steps. The variant for a folder first resolves both paths
 * through their links and passes on the resolved one. The caller's block is assigned once the
 * whole content is in, and describe turns a result into text.
 */
#include "foundation/RegularFileReading.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace XUtility
{
namespace
{
    // Owns the handle so that each return after the open closes it; a negative one, from a failed
    // open, is left alone.
    class Descriptor
    {
    public:
        explicit Descriptor (int handle) noexcept : fd (handle) {}
        ~Descriptor()                              { if (fd >= 0) ::close (fd); }
        int get() const noexcept                   { return fd; }

    private:
        const int fd;
        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    RegularFileRead checkStatus (const struct stat& status, juce::int64 maxBytes)
    {
        if (! S_ISREG (status.st_mode))
            return RegularFileRead::notARegularFile;

        // A file of exactly maxBytes passes.
        return (juce::int64) status.st_size > maxBytes ? RegularFileRead::tooLarge : RegularFileRead::read;
    }

    constexpr size_t readStep = 1 << 20;

    // Reads up to one byte beyond the bound, so that a file grown since it was
    // looked at shows it.
    RegularFileRead readAll (int fd, juce::int64 maxBytes, juce::int64 expected, juce::MemoryBlock& bytes)
    {
        juce::MemoryOutputStream content ((size_t) juce::jmax ((juce::int64) 0, expected));
        juce::HeapBlock<char> step (readStep);

        for (;;)
        {
            // With a bound of 10 and 4 bytes held, at most 7 are asked for: an eleventh byte
            // proves the file too large. The held count is never above the bound here, so at least
            // 1 byte is wanted and a read of 0 means the end of the file.
            const auto wanted = (size_t) juce::jmin ((juce::int64) readStep, maxBytes + 1 - (juce::int64) content.getDataSize());
            const auto got = ::read (fd, step.get(), wanted);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return RegularFileRead::unreadable;

            if (got == 0)
                break;

            if (! content.write (step.get(), (size_t) got))
                return RegularFileRead::unreadable;

            if ((juce::int64) content.getDataSize() > maxBytes)
                return RegularFileRead::tooLarge;
        }

        bytes = content.getMemoryBlock();
        return RegularFileRead::read;
    }

    /** The path with every link, "." and ".." resolved; empty, with the
        reason in error, when that cannot be done (nothing there, a loop, no
        access). */
    juce::String realPathOf (const juce::String& path, int& error)
    {
        // Lets an empty file path count as missing; a failing realpath replaces it.
        error = ENOENT;

        if (path.isEmpty())
            return {};

        // Given a null buffer, realpath allocates the result with malloc, so free must release it.
        const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (path.toRawUTF8(), nullptr), &std::free);

        if (resolved == nullptr)
        {
            error = errno;
            return {};
        }

        return juce::String::fromUTF8 (resolved.get());
    }

    RegularFileRead readPath (const juce::String& path, int extraOpenFlags, juce::int64 maxBytes, juce::MemoryBlock& bytes)
    {
        struct stat status {};

        if (path.isEmpty())
            return RegularFileRead::missing;

        // Follows links, so a broken one counts as missing, as does every failure but EACCES.
        if (::stat (path.toRawUTF8(), &status) != 0)
            return errno == EACCES ? RegularFileRead::unreadable : RegularFileRead::missing;

        // Looked at before it is opened: opening a device can do something by itself.
        if (const auto checked = checkStatus (status, maxBytes); checked != RegularFileRead::read)
            return checked;

        // Without waiting: had a FIFO been put at the path since, opening it would wait for a writer.
        const Descriptor fd (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraOpenFlags));

        if (fd.get() < 0)
            return errno == ENOENT ? RegularFileRead::missing : RegularFileRead::unreadable;

        // Overwrites the earlier status with that of the opened file, which the path may no longer
        // name; the size handed to readAll comes from here.
        if (::fstat (fd.get(), &status) != 0)
            return RegularFileRead::unreadable;

        if (const auto checked = checkStatus (status, maxBytes); checked != RegularFileRead::read)
            return checked;

        try
        {
            return readAll (fd.get(), maxBytes, (juce::int64) status.st_size, bytes);
        }
        catch (const std::bad_alloc&)
        {
            return RegularFileRead::unreadable;
        }
    }
}

bool isRegularFile (const juce::File& file)
{
    struct stat status {};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
}

RegularFileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    return readPath (file.getFullPathName(), 0, maxBytes, bytes);
}

RegularFileRead readRegularFileInside (const juce::File& folder, const juce::File& file, juce::int64 maxBytes,
                                       juce::MemoryBlock& bytes)
{
    int error = 0;
    const auto realFile = realPathOf (file.getFullPathName(), error);

    if (realFile.isEmpty())
        return error == EACCES ? RegularFileRead::unreadable : RegularFileRead::missing;

    // Resolved as well, so that a folder itself reached through a link matches: with /p leading to
    // /real/p, the file /p/a becomes /real/p/a, which lies inside.
    const auto realFolder = realPathOf (folder.getFullPathName(), error);

    if (realFolder.isEmpty() || ! juce::File (realFile).isAChildOf (juce::File (realFolder)))
        return RegularFileRead::outsideFolder;

    // O_NOFOLLOW makes the open fail when the last part of the resolved path has since become a
    // link; readPath reports that as unreadable.
    return readPath (realFile, O_NOFOLLOW, maxBytes, bytes);
}

juce::String describe (RegularFileRead result, juce::int64 maxBytes)
{
    switch (result)
    {
        case RegularFileRead::read:             return {};
        case RegularFileRead::missing:          return "no such file";
        case RegularFileRead::notARegularFile:  return "not a regular file";
        case RegularFileRead::tooLarge:         return "larger than " + juce::String (maxBytes) + " bytes";
        case RegularFileRead::outsideFolder:    return "a link leading out of its folder";
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        case RegularFileRead::unreadable:       break;
    }

    return "cannot be read";
}
}
