#include "foundation/BackupRotation.h"
#include "foundation/XFileSaving.h"

#include <cstdio>

#if ! JUCE_WINDOWS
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

    // A backup is a copy of the file: the same bytes, every one checked, and
    // the same permissions, so a private file's backup stays private.
    bool copyWithPermissions (const juce::File& source, const juce::File& copy)
    {
        juce::FileInputStream in (source);

        if (! in.openedOk())
            return false;

        const auto length = in.getTotalLength();
        const bool copied = XwriteWholeFile (copy, [&in, length] (juce::OutputStream& out)
        {
            return out.writeFromInputStream (in, -1) == length;
        }, true);

       #if ! JUCE_WINDOWS
        struct stat info;

        if (copied && (::stat (source.getFullPathName().toRawUTF8(), &info) != 0
                       || ::chmod (copy.getFullPathName().toRawUTF8(), info.st_mode & 07777) != 0))
        {
            copy.deleteFile();
            return false;
        }
       #endif

        return copied;
    }
}

BackupRotation::BackupRotation (const juce::File& file)
    : fullPath (file.getFullPathName())
{
    if (fullPath.isNotEmpty())
        pendingNewest = XgetTemporarySaveFile (getBackup (1));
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
    return ! file.existsAsFile() || copyWithPermissions (file, pendingNewest);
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

    // A pending backup left by an earlier save that stopped half-way goes first.
    if (pendingNewest.exists() && ! pendingNewest.deleteFile())
        return false;

    return ::link (path, pendingNewest.getFullPathName().toRawUTF8()) == 0;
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

    if (! pendingNewest.existsAsFile())
        return ! newest.exists() || newest.deleteFile();

    return renameOver (pendingNewest, newest);
}
}
