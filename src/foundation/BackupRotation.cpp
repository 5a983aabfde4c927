#include "foundation/BackupRotation.h"
#include "foundation/CreatedFile.h"
#include "foundation/XFileSaving.h"

#include <cstdio>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace XUtility
{
namespace
{
    const char* const rotatingBackupInfix = "_Backup_";
    constexpr int numRotatingBackups = 3;

    bool renameOver (const juce::File& from, const juce::File& to)
    {
        return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
    }

    // Names taken one after the other by chance: past this many the folder is not one a backup can use.
    constexpr int maxNameAttempts = 64;
}

BackupRotation::BackupRotation (const juce::File& file)
    : fullPath (file.getFullPathName())
{
}

BackupRotation::~BackupRotation()
{
    if (pendingNewest != juce::File())
        pendingNewest.deleteFile();
}

juce::File BackupRotation::getBackup (int number) const
{
    return juce::File (fullPath + rotatingBackupInfix + juce::String (number));
}

bool BackupRotation::copyFile()
{
    if (fullPath.isEmpty())
        return true;

    const juce::File file (fullPath);

    if (! file.existsAsFile())
        return true;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    // A backup is a copy of the file: the same bytes, every one checked, and
    // the same permissions, so a private file's backup stays private (it is
    // owner-only until then).
    auto copy = CreatedFile::createBeside (getBackup (1), true);

    if (copy == nullptr)
        return false;

    const auto length = in.getTotalLength();
    const bool copied = writeCreatedFile (*copy, [&in, length] (juce::OutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == length;
    });

    if (! copied)
        return false;

    struct stat info;

    if (::stat (fullPath.toRawUTF8(), &info) != 0 || ! copy->setPermissions ((int) info.st_mode))
    {
        copy->remove();
        return false;
    }

    pendingNewest = copy->getFile();
    return true;
}

bool BackupRotation::linkFile()
{
    if (fullPath.isEmpty())
        return true;

   #if JUCE_WINDOWS
    return false;
   #else
    const auto path = fullPath.toRawUTF8();
    struct stat info;

    if (::lstat (path, &info) != 0)
        return ! juce::File (fullPath).exists();

    if (! S_ISREG (info.st_mode) || info.st_nlink != 1)
        return false;

    // link() makes the name only where none is: a taken one is passed over for a fresh one.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        const auto pending = makeTemporaryName (getBackup (1));

        if (::link (path, pending.getFullPathName().toRawUTF8()) == 0)
        {
            pendingNewest = pending;
            return true;
        }

        if (errno != EEXIST)
            return false;
    }

    return false;
   #endif
}

bool BackupRotation::rotate()
{
    if (fullPath.isEmpty())
        return true;

    // rename() replaces the older backup in one step; where no newer one
    // exists, the older one is dropped as a rotation would drop it.
    for (int n = numRotatingBackups; n >= 2; --n)
    {
        const auto older = getBackup (n);
        const auto newer = getBackup (n - 1);

        if (! (newer.exists() ? renameOver (newer, older) : (! older.exists() || older.deleteFile())))
            return false;
    }

    const auto newest = getBackup (1);

    if (pendingNewest == juce::File())
        return ! newest.exists() || newest.deleteFile();

    if (! renameOver (pendingNewest, newest))
        return false;

    pendingNewest = juce::File();
    return true;
}
}
