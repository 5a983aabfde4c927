#include "foundation/XFileSaving.h"
#include "foundation/BackupRotation.h"
#include "foundation/BufferedOutputStream.h"
#include "foundation/CreatedFile.h"
#include "foundation/FileLinks.h"
#include "foundation/LogEscaping.h"
#include "foundation/OwnedFolders.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XLog.h"

#include <cstdio>
#include <future>
#include <optional>
#include <system_error>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace XUtility
{
namespace
{
    constexpr size_t saveBufferSize = 32768;

    // Hands what the system holds of a file or folder to the disk. A file is
    // synced before it replaces the target, so a power loss never leaves a
    // renamed but empty file; its folder after, so the rename itself lasts.
    bool syncToDisk (const juce::File& fileOrFolder)
    {
       #if JUCE_WINDOWS
        // There the stream's flush already calls FlushFileBuffers, and folders cannot be synced.
        juce::ignoreUnused (fileOrFolder);
        return true;
       #else
        const int handle = ::open (fileOrFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (handle < 0)
            return false;

        int result = 0;

        do
            result = ::fsync (handle);
        while (result != 0 && errno == EINTR);

        ::close (handle);
        return result == 0;
       #endif
    }

    // A file no one may write: its read-only attribute, or no write permission
    // bit at all (which also holds for a user whose permissions are not checked).
    bool isWriteProtected (const juce::File& file)
    {
        if (! file.hasWriteAccess())
            return true;

       #if JUCE_WINDOWS
        return false;
       #else
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
            && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
       #endif
    }

    // Flushes the stream on a worker thread while the caller's thread does
    // the work; where no thread can be started, the flush waits for the work.
    void runBesideFlush (juce::OutputStream& stream, const std::function<void()>& work)
    {
        std::future<void> flushed;

        try
        {
            flushed = std::async (std::launch::async, [&stream] { stream.flush(); });
        }
        catch (const std::system_error&)
        {
            flushed = std::async (std::launch::deferred, [&stream] { stream.flush(); });
        }

        // Should the work throw, the future's destructor still waits for the
        // flush, which uses the caller's stream.
        work();
        flushed.get();
    }

    enum class Entry { none, regularFile, link, folder, other };

    // What stands at the path itself, its links not followed.
    Entry findEntry (const juce::File& file)
    {
        if (file.isSymbolicLink())
            return Entry::link;

        if (file.isDirectory())
            return Entry::folder;

        if (! file.exists())
            return Entry::none;

        return isRegularFile (file) ? Entry::regularFile : Entry::other;
    }
}

bool writeCreatedFile (CreatedFile& file, const std::function<bool (juce::OutputStream&)>& writeContent,
                       const std::function<void()>& whileSyncing)
{
    bool written = false;

    {
        // The created file writes straight through; the buffer in front of it
        // lends its memory to writers that encode in place (an entity-encoded
        // text), which saves them a copy of their own.
        BufferedOutputStream stream (file, saveBufferSize);

        if (writeContent (stream))
        {
            // The buffer's last bytes go with the flush, which also waits for
            // the disk; the caller's work runs meanwhile, beside it.
            if (whileSyncing != nullptr)
                runBesideFlush (stream, whileSyncing);
            else
                stream.flush();

            written = true;
        }
    }

    // The system's own count of the created file's bytes: every one given arrived.
    if (! written || file.hasFailed() || file.getSizeOnDisk() != file.getPosition())
    {
        file.remove();
        return false;
    }

    return true;
}

bool XwriteWholeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writeContent,
                      bool ownerOnly, const std::function<void()>& whileSyncing)
{
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // unlink() removes a link, never what it points to, and refuses a folder.
    if (::unlink (file.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT)
        return false;

    auto created = CreatedFile::create (file, ownerOnly);
    return created != nullptr && writeCreatedFile (*created, writeContent, whileSyncing);
}

namespace
{
    // Copies the target to its pending newest backup on a worker thread; where
    // no thread can be started, the copy runs on the caller's when awaited.
    std::future<bool> startBackupCopy (BackupRotation& rotation)
    {
        const auto copy = [&rotation] { return rotation.copyFile(); };

        try
        {
            return std::async (std::launch::async, copy);
        }
        catch (const std::system_error&)
        {
            return std::async (std::launch::deferred, copy);
        }
    }

    // The new content of a write-protected target waits beside it under the
    // one name "temp_" + its name, the newest replacing any older: failed saves
    // leave one file, not one each. rename() replaces whatever has that name,
    // a link itself, never what it leads to.
    void keepWaitingBeside (CreatedFile& temp, const juce::File& target)
    {
        const auto waiting = target.getSiblingFile ("temp_" + target.getFileName());

        if (! temp.isStillAtItsName()
             || std::rename (temp.getFile().getFullPathName().toRawUTF8(), waiting.getFullPathName().toRawUTF8()) != 0)
            temp.remove();
    }

    // Writes the temporary sibling and renames it over the target, which is
    // taken as it stands: a link there is replaced, not followed.
    bool replaceThroughTemporaryFile (const juce::File& target,
                                      const std::function<bool (juce::OutputStream&)>& writeContent,
                                      bool ownerOnly, bool keepBackups, const std::function<void()>& whileSyncing)
    {
        // Only a regular file is replaced: a folder is not a file, and the
        // backup of a FIFO or a device would wait on it, or read it, for ever.
        const auto existing = findEntry (target);

        if (existing == Entry::folder || existing == Entry::other)
            return false;

        // The target is only ever replaced by the rename below, so its data can
        // become the newest backup as it is, under a second name. Where that
        // cannot be, the copy does not depend on the new content: a worker
        // makes it while this thread writes, and it is joined before anything
        // moves. A backup left pending goes with the rotation.
        std::optional<BackupRotation> backups;
        std::future<bool> backupCopied;

        if (keepBackups)
        {
            auto& rotation = backups.emplace (target);

            if (! rotation.linkFile())
                backupCopied = startBackupCopy (rotation);
        }

        // A name of this save's own: a save of the same target running
        // beside it writes another temporary file, never this one.
        auto temp = target.getParentDirectory().createDirectory().wasOk()
                        ? CreatedFile::createBeside (target, ownerOnly) : nullptr;
        const bool written = temp != nullptr && writeCreatedFile (*temp, writeContent, whileSyncing);
        const bool copied = ! backupCopied.valid() || backupCopied.get();

        if (! written)
            return false;

        if (! copied)
        {
            temp->remove();
            return false;
        }

        // A rename would replace even a write-protected target; a copy over it fails.
        if (findEntry (target) == Entry::regularFile && isWriteProtected (target))
        {
            keepWaitingBeside (*temp, target);
            return false;
        }

        // The rename takes the temporary file by its name: it must still be
        // the file written, not a link or a file put there meanwhile.
        if (! temp->isStillAtItsName())
            return false;

        // The versions move only now that the new content is whole on the disk;
        // rename() then replaces the target in one step, the old file staying until then.
        const auto tempPath = temp->getFile().getFullPathName();

        if ((keepBackups && ! backups->rotate())
            || std::rename (tempPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            temp->remove();
            return false;
        }

        // The new file is in place whatever the folder sync answers; some file
        // systems cannot sync a folder.
        syncToDisk (target.getParentDirectory());
        return true;
    }

    bool saveThroughLinks (const juce::File& givenTarget, const std::function<bool (juce::OutputStream&)>& writeContent,
                           bool ownerOnly, bool keepBackups, const std::function<void()>& whileSyncing)
    {
        if (givenTarget.getFullPathName().isEmpty() || givenTarget.isDirectory())
            return false;

        // The rename would put the new file in place of a link, and the file
        // the link points to, the one the user keeps, would never be written:
        // the save goes to that file, its backups beside it.
        const auto target = FileLinks::findWriteTarget (givenTarget);

        if (target == juce::File())
        {
            XlogMessageString (XlogError, "XUtility::XsaveFileAtomically: Cannot follow the link "
                                              + givenTarget.getFullPathName() + " to a file. Not saved");
            return false;
        }

        return replaceThroughTemporaryFile (target, writeContent, ownerOnly, keepBackups, whileSyncing);
    }
}

bool XsaveFileAtomically (const juce::File& target,
                          const std::function<bool (juce::OutputStream&)>& writeContent,
                          bool ownerOnly)
{
    return saveThroughLinks (target, writeContent, ownerOnly, false, {});
}

bool XsaveFileKeepingBackups (const juce::File& target,
                              const std::function<bool (juce::OutputStream&)>& writeContent,
                              bool ownerOnly, const std::function<void()>& whileSyncing)
{
    return saveThroughLinks (target, writeContent, ownerOnly, true, whileSyncing);
}

bool saveOwnedFile (const juce::File& ownedFolder, const juce::File& target,
                    const std::function<bool (juce::OutputStream&)>& writeContent, bool ownerOnly)
{
    // An owned folder that cannot be made fails as any other write does; what
    // is logged is a refusal of the place, naming it.
    if (target.getFullPathName().isEmpty() || ! ownedFolder.createDirectory())
        return false;

    if (const auto placed = OwnedFolders::makeFolder (ownedFolder, target.getParentDirectory()); placed.failed())
    {
        XlogMessageString (XlogError, "XUtility::saveOwnedFile: " + escapeForLog (placed.getErrorMessage()) + ". "
                                          + escapeForLog (target.getFullPathName()) + " not saved");
        return false;
    }

    return replaceThroughTemporaryFile (target, writeContent, ownerOnly, false, {});
}
}
