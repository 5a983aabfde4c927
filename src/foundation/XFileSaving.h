#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The one way the system saves a file.

    The content goes to a temporary file of the save's own beside the
    target ("temp_", the target's name and a random ending:
    makeTemporaryName), which is written, synced to the disk and only then
    renamed over the target in one step; the folder is synced after the
    rename. The target is never deleted first: a save that fails at any
    point, or a power loss, leaves the previous file or the new one whole.
    Two saves of one target at the same time each write their own
    temporary file, and the one that renames last leaves its content whole.
    A temporary file left by a save that was cut off (a crash, a power loss)
    stays, since no later save can tell it from one still being written.

    Every write, flush, sync, copy and rename is checked: a disk that fills
    up, a quota, a file-size limit or an I/O error fails the save, and the
    partial temporary file is removed so that it does not keep the space. A
    write-protected target (read-only) is not replaced: the save fails after
    writing the temporary file, which is left whole beside it under the one
    name "temp_" + the target's name, the newest replacing an older one, so
    that saves failing one after the other leave one file between them.

    A target that is there but no regular file (a folder, a FIFO, a device)
    fails the save before anything is written: no temporary file is left.
    A target that is a symbolic link is not replaced either: the save writes
    the file the link points to (FileLinks::findWriteTarget), with its
    temporary file and backups beside that file, and the link stays. A link
    that cannot be followed (links that loop) fails the save with an
    error line naming it. That is for the files the user chose, where the
    user may keep a link; the files of the application's own folders are
    saved with saveOwnedFile, which follows no link at all.

    The temporary file itself is never reached through a link: it is
    created under a name nothing had (CreatedFile: O_CREAT | O_EXCL |
    O_NOFOLLOW) and written, sized and synced through the descriptor of
    that creation, never opened again by name. Only the rename takes it by
    name, and only once that name still leads to the file written: a link or
    another file put there before that check fails the save, and is neither
    renamed over the target nor removed (one put there between the check and
    the rename itself cannot be told apart).

    POSIX systems (CreatedFile).
*/
namespace XUtility
{
    class CreatedFile;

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

    /** XsaveFileAtomically that also keeps the three rotating backups of the
        target (XrotateBackupFiles). Since the new file replaces the target by
        a rename, the current target's data becomes the newest backup as it
        is, through a hard link, with nothing copied. Where no link can be
        made (no hard links there, or a target with other names), the copy
        is made on a worker thread while writeContent runs on the caller's;
        the save waits for it. The backups are rotated only once both the
        backup and the new content are complete and synced, just before the
        new file replaces the target, so a save that fails (the copy
        included) leaves the target and all its backups as they were, and
        no pending backup beside them.

        whileSyncing, when given, runs once on the caller's thread after
        writeContent has written everything, while a worker thread hands the
        last bytes to the file and waits for the disk: work that does not
        touch the file and would otherwise wait for the disk. The save can
        still fail after it (the sync, the backups, the rename). */
    bool XsaveFileKeepingBackups (const juce::File& target,
                                  const std::function<bool (juce::OutputStream&)>& writeContent,
                                  bool ownerOnly = false,
                                  const std::function<void()>& whileSyncing = {});

    /** Saves a file of a folder the application owns (the data folder's
        lists, caches and work files, a unit's site), where no link may take
        the write elsewhere: as XsaveFileAtomically, but no symbolic link is
        followed and no backups are kept.

        A link at the target is replaced by the new file, the link itself: the
        file it points to is never written. Every folder between ownedFolder
        and the target must be a folder of its own (OwnedFolders::makeFolder,
        which makes the missing ones): a link there, or a target not spelled
        inside ownedFolder, fails the save before anything is written, with an
        error line naming the path. A missing ownedFolder is made (through
        any links above it); one that cannot be made, or a target that is a
        folder, a FIFO or a device, fails as in XsaveFileAtomically. */
    bool saveOwnedFile (const juce::File& ownedFolder, const juce::File& target,
                        const std::function<bool (juce::OutputStream&)>& writeContent,
                        bool ownerOnly = false);

    /** Creates the file anew (owner-only when asked) and writes it through
        writeCreatedFile. Whatever was at the file's name is removed first (a
        link itself, never the file it points to; a folder fails the call),
        and the file is created without following a link. No temporary file
        and no rename: for a file written in place (the log). Creates a
        missing parent folder. */
    bool XwriteWholeFile (const juce::File& file,
                          const std::function<bool (juce::OutputStream&)>& writeContent,
                          bool ownerOnly, const std::function<void()>& whileSyncing = {});

    /** Writes a file just created through writeContent and its own
        descriptor, checks that every byte reached it and syncs it. False when
        anything failed; the partial file is then removed (unless its name
        leads elsewhere by then). whileSyncing as for XsaveFileKeepingBackups. */
    bool writeCreatedFile (CreatedFile& file, const std::function<bool (juce::OutputStream&)>& writeContent,
                           const std::function<void()>& whileSyncing = {});
}
