/*
 * Creates a file at a name that must be free and writes it through the descriptor of that
 * creation. createBeside() draws random names until create() gets one; the object then owns the
 * descriptor and closes it at its end. write() and flush() share the failed flag, which nothing
 * clears, so a caller can write everything, flush, and ask once.
 */
#include "foundation/CreatedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace XUtility
{
namespace
{
    // Names taken one after the other by chance, or by someone laying files
    // there: past this many the folder is not one a save can use.
    constexpr int maxNameAttempts = 64;

    constexpr size_t maxFileNameBytes = 255;
    constexpr int tokenDigits = 8;

    juce::uint32 randomToken()
    {
        std::random_device source;
        return (juce::uint32) source();
    }

    bool sameFile (const struct stat& a, const struct stat& b)
    {
        // An inode number is unique only within its device, so both must match.
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
}

juce::File makeTemporaryName (const juce::File& target)
{
    // A token of 0x1a2b becomes 00001a2b; widened from an unsigned value it is never negative, so
    // eight digits hold it.
    const auto token = juce::String::toHexString ((juce::int64) randomToken()).paddedLeft ('0', tokenDigits);
    auto stem = "temp_" + target.getFileName();

    // The dot and token take 9 bytes, which leaves the stem 246 of the 255. Dropping whole
    // characters never splits a multi-byte one.
    while (stem.getNumBytesAsUTF8() + 1 + tokenDigits > maxFileNameBytes)
        stem = stem.dropLastCharacters (1);

    return target.getSiblingFile (stem + "." + token);
}

std::unique_ptr<CreatedFile> CreatedFile::create (const juce::File& file, bool ownerOnly)
{
    // The usual permissions are those the framework gives a file it creates.
    const int handle = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               ownerOnly ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH));

    if (handle < 0)
        return {};

    return std::unique_ptr<CreatedFile> (new CreatedFile (file, handle));
}

std::unique_ptr<CreatedFile> CreatedFile::createBeside (const juce::File& target, bool ownerOnly)
{
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        if (auto created = create (makeTemporaryName (target), ownerOnly))
            return created;

        // Only a taken name is worth another draw; a missing folder or a refused permission would
        // meet the next name too.
        if (errno != EEXIST)
            return {};
    }

    return {};
}

CreatedFile::CreatedFile (const juce::File& createdFile, int createdHandle)
    : file (createdFile), handle (createdHandle)
{
}

CreatedFile::~CreatedFile()
{
    ::close (handle);
}

juce::int64 CreatedFile::getSizeOnDisk() const
{
    struct stat info;
    return ::fstat (handle, &info) == 0 ? (juce::int64) info.st_size : -1;
}

bool CreatedFile::setPermissions (int mode)
{
    // A whole st_mode may be passed: 0100644 is cut to 0644.
    return ::fchmod (handle, (mode_t) (mode & 07777)) == 0;
}

bool CreatedFile::isStillAtItsName() const
{
    // lstat() does not follow a link, so even a link leading back to this very file fails the
    // S_ISREG test.
    struct stat created, named;
    return ::fstat (handle, &created) == 0
        && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0
        && S_ISREG (named.st_mode) && sameFile (created, named);
}

void CreatedFile::remove()
{
    if (isStillAtItsName())
        ::unlink (file.getFullPathName().toRawUTF8());
}

bool CreatedFile::write (const void* bytes, size_t count)
{
    const auto* next = static_cast<const char*> (bytes);

    while (! failed && count > 0)
    {
        const auto written = ::write (handle, next, count);

        if (written < 0 && errno == EINTR)
            continue;

        // count is above zero here, so a result of 0 means no progress and must end the loop.
        if (written <= 0)
        {
            failed = true;
            break;
        }

        // After a short write, say 3 of 10 bytes, the next turn offers the other 7.
        next += written;
        count -= (size_t) written;
        position += written;
    }

    return ! failed;
}

void CreatedFile::flush()
{
    int result = 0;

    do
        result = ::fsync (handle);
    while (result != 0 && errno == EINTR);

    if (result != 0)
        failed = true;
}
}
