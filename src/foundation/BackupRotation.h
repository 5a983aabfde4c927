#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /**
        The three rotating backups of a file ("<full path>_Backup_1", newest,
        to "_Backup_3"), rotated in two steps so that the copy can be made
        while the new content is still being written.

        copyFile() writes a fresh copy of the file (same bytes, every one
        checked, same permissions) to a pending file beside backup 1, under a
        name of this rotation's own (makeTemporaryName); it touches only that
        file, so it may run on a worker thread while the
        owner's thread writes the new content. An owner that replaces the
        file by a rename afterwards may call linkFile() first instead: the
        pending backup is then the file's own data under a second name, with
        nothing read or written. rotate() then drops backup 3,
        renames 2 to 3 and 1 to 2, and renames the pending copy to 1; when the
        file did not exist there is no new backup 1. Nothing older moves
        before the copy is whole, and the moves are renames, so a failure
        never costs a version.

        The owner joins the copy before it calls rotate() or lets the object
        go. A pending copy that was never rotated in (a failed copy, a save
        that failed meanwhile, a failed rename) is removed when the object is
        destroyed. An empty path does nothing and every step answers true.

        @see XrotateBackupFiles, XsaveFileKeepingBackups
    */
    class BackupRotation
    {
    public:
        explicit BackupRotation (const juce::File& file);

        /** Removes the pending copy unless rotate() has moved it into place. */
        ~BackupRotation();

        /** Copies the file to the pending newest backup. True when the file
            does not exist or the copy is whole; false when the copy failed
            (the partial copy is then removed). Runs on the caller's thread,
            which may be a worker. */
        bool copyFile();

        /** Gives the file a second name, the pending newest backup (a hard
            link), for a file that is replaced by a rename before anyone writes
            it again: its bytes and permissions then stay as the backup. True
            when the file does not exist or the link was made; false where
            there are no hard links, or the file is not a plain file with this
            one name (a link would share what is written through the others):
            copyFile() is then needed. */
        bool linkFile();

        /** Moves the older backups down one place and the pending copy into
            backup 1. False when a rename or a deletion failed. Call it once,
            after copyFile() or linkFile() answered true. */
        bool rotate();

    private:
        juce::String fullPath;
        juce::File pendingNewest;

        juce::File getBackup (int number) const;

        JUCE_DECLARE_NON_COPYABLE (BackupRotation)
    };
}
