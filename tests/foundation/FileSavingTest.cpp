/*
 * Tests three ways of saving a file against real folders: the plain atomic save, the save that
 * rotates backups, and the save into a folder the application owns. The content callback runs in
 * the middle of a save, so many tests use it to look at the folder, start a second save or swap
 * files at that moment. Small fixtures record the state of a folder beforehand, and the checks
 * compare it with the state afterwards. An fsync defined here records what was synced and when, in
 * shared state behind a lock.
 */
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "XLimitedWriting.h"
#include "XLogCapture.h"
#include "XSaveTemporaries.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    // What one call of fsync saw: the path it synced and the watched target's content then.
    struct Sync
    {
        std::string path;
        std::string targetContent;
    };

    // Guards syncs and watchedTarget. recordingSyncs is atomic because recordSync reads it before
    // it takes the lock.
    std::mutex syncLock;
    std::vector<Sync> syncs;
    std::string watchedTarget;
    std::atomic<bool> recordingSyncs { false };

    // Asks Linux for the name the handle has now. readlink adds no terminating zero, so the string
    // is built from the returned length; a failure gives an empty string.
    std::string pathOfHandle (int handle)
    {
        char buffer[4096];
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (handle)).c_str(), buffer, sizeof (buffer));
        return length > 0 ? std::string (buffer, (size_t) length) : std::string();
    }

    void recordSync (int handle)
    {
        // Syncs made by the other tests stop here and leave nothing in the list.
        if (! recordingSyncs)
            return;

        const std::lock_guard<std::mutex> lock (syncLock);
        // The target's content at this moment shows on which side of the rename the sync fell: old
        // content means before it, new content after it.
        syncs.push_back ({ pathOfHandle (handle), XTemporaryFolder::readFile (watchedTarget) });
    }

    /** Each way to save a file, the owned folder given to the one that takes it. */
    using Save = std::function<bool (const juce::File& ownedFolder, const juce::File& target,
                                     const std::function<bool (juce::OutputStream&)>& write)>;

    // One signature for the three saves lets a test make the same demands of each in a loop. The
    // first two ignore the folder.
    const std::pair<const char*, Save> everySave[] = {
        { "the user's save",       [] (const juce::File&, const juce::File& t, const auto& w) { return XUtility::XsaveFileAtomically (t, w); } },
        { "the save with backups", [] (const juce::File&, const juce::File& t, const auto& w) { return XUtility::XsaveFileKeepingBackups (t, w); } },
        { "the owned folder save", [] (const juce::File& f, const juce::File& t, const auto& w) { return XUtility::saveOwnedFile (f, t, w); } },
    };
}

// Stands in for the C library's fsync in this test program: notes each call,
// then passes it on.
extern "C" int fsync (int handle)
{
    // RTLD_NEXT finds the definition that comes after this one, the library's own; calling fsync
    // by name here would call this function again. The lookup is done once, on the first call.
    static const auto realFsync = reinterpret_cast<int (*) (int)> (::dlsym (RTLD_NEXT, "fsync"));
    // Recorded before the real sync.
    recordSync (handle);
    return realFsync (handle);
}

TEST (FileSaving, ReplacesTheTargetOnlyWhenTheWholeContentIsWritten)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("Data.xml");
    // Longer than what replaces it, so that writing over the start of the old file would leave a
    // tail and fail the comparison.
    ASSERT_TRUE (target.replaceWithText ("old content that is longer than the new"));

    const auto write = [] (const char* text, bool succeed)
    {
        // The text is written in both cases and succeed only decides the answer: write ("half",
        // false) puts "half" in the stream and then reports failure.
        return [=] (juce::OutputStream& stream) { return stream.writeText (text, false, false, nullptr) && succeed; };
    };

    EXPECT_FALSE (XUtility::XsaveFileAtomically (target, write ("half", false)));
    EXPECT_EQ (target.loadFileAsString(), "old content that is longer than the new");

    EXPECT_TRUE (XUtility::XsaveFileAtomically (target, write ("new", true)));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_TRUE (XSaveTemporaries::besides (target).isEmpty());

    // The temporary file of a save cut off earlier neither leaks into the next save nor is taken by it.
    const auto stale = target.getSiblingFile ("temp_Data.xml.0badf00d");
    // At 23 characters this is longer than "fresh", so a save that reused the file without
    // emptying it, or appended to it, would show in the target.
    ASSERT_TRUE (stale.replaceWithText ("stale stale stale stale"));
    EXPECT_TRUE (XUtility::XsaveFileAtomically (target, write ("fresh", true)));
    EXPECT_EQ (target.loadFileAsString(), "fresh");
    EXPECT_EQ (stale.loadFileAsString(), "stale stale stale stale");
    EXPECT_EQ (XSaveTemporaries::besides (target), juce::Array<juce::File> { stale });
}

// Nests one save inside the content callback of another, which gives a fixed interleaving without
// threads. With one shared temporary name the inner save would rename away the file the outer one
// is still writing.
TEST (FileSaving, TwoSavesOfOneTargetAtOnceEachWriteTheirOwnTemporaryFile)
{
    for (const auto& entry : everySave)
    {
        // The callback below captures save, and a lambda cannot capture a structured binding by
        // reference before C++20, so the pair is taken apart by hand.
        const auto* name = entry.first;
        const auto& save = entry.second;
        XTemporaryFolder folder;
        const auto target = folder.getFolder().getChildFile ("Data.xml");
        ASSERT_TRUE (target.replaceWithText ("old")) << name;

        // The second save runs whole while the first is half-way through its content.
        bool secondSaved = false;
        const bool firstSaved = save (folder.getFolder(), target, [&] (juce::OutputStream& stream)
        {
            const bool firstHalf = stream.writeText ("first save, first half; ", false, false, nullptr);
            // By the time this returns, the second save has already renamed its file over the
            // target.
            secondSaved = save (folder.getFolder(), target, [] (juce::OutputStream& second)
            {
                return second.writeText ("second save", false, false, nullptr);
            });
            // Written after the inner save has ended, so it only reaches the target if the outer
            // save still has its own file.
            return firstHalf && stream.writeText ("first save, second half", false, false, nullptr);
        });

        EXPECT_TRUE (secondSaved) << name;
        EXPECT_TRUE (firstSaved) << name;
        // The order of renames is second, then first, so the outer save's two halves must be what
        // remains.
        EXPECT_EQ (target.loadFileAsString(), "first save, first half; first save, second half") << name
            << ": the save that renamed last is whole";
        EXPECT_TRUE (XSaveTemporaries::besides (target).isEmpty()) << name;
    }
}

TEST (FileSaving, RefusesTargetsItCannotWrite)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("Data.xml");
    const auto write = [] (juce::OutputStream& stream) { return stream.writeText ("x", false, false, nullptr); };

    EXPECT_FALSE (XUtility::XsaveFileAtomically (juce::File(), write));
    EXPECT_FALSE (XUtility::XsaveFileAtomically (folder.getFolder(), write)) << "a folder is not a file";

    // No temporary file can be made where the target's folder is a file.
    const auto underAFile = folder.getFolder().getChildFile ("file/Data.xml");
    // With a plain file named "file" in place, "file/Data.xml" has no folder to lie in and none
    // can be made.
    ASSERT_TRUE (underAFile.getParentDirectory().replaceWithText ("a file"));
    EXPECT_FALSE (XUtility::XsaveFileAtomically (underAFile, write));
    EXPECT_EQ (underAFile.getParentDirectory().loadFileAsString(), "a file");

    // Two folders, new and sub, are missing here.
    const auto nested = folder.getFolder().getChildFile ("new/sub/Data.xml");
    EXPECT_TRUE (XUtility::XsaveFileAtomically (nested, write)) << "missing parent folders are created";
    EXPECT_EQ (nested.loadFileAsString(), "x");
}

// Opening a FIFO can block until the other end is opened, so a save that opened the target would
// hang. Each save therefore runs on its own thread with a time limit, and both kinds of save are
// tried.
TEST (FileSaving, ATargetThatIsAFifoOrADeviceIsRefusedAtOnceWithNoTemporaryFile)
{
    XTemporaryFolder folder;
    const auto write = [] (juce::OutputStream& stream) { return stream.writeText ("x", false, false, nullptr); };

    const auto fifo = folder.getFolder().getChildFile ("Fifo.pjxml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    std::vector<std::pair<const char*, juce::File>> targets { { "a FIFO", fifo } };

    // A device node of the null device's numbers, where the machine lets a test make one.
    const auto device = folder.getFolder().getChildFile ("Device.pjxml");

    // Making a device node usually needs privileges. Where it is refused, the case is left out and
    // only the FIFO is tested.
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)) == 0)
        targets.push_back ({ "a character device", device });

    for (const bool keepBackups : { false, true })
    {
        for (const auto& [name, target] : targets)
        {
            // target is copied into the lambda by name because a structured binding cannot be
            // captured directly before C++20.
            auto saving = std::async (std::launch::async, [&, target = target]
            {
                return keepBackups ? XUtility::XsaveFileKeepingBackups (target, write)
                                   : XUtility::XsaveFileAtomically (target, write);
            });

            // Five seconds separate a refusal from a hang. A hung save has to be released before
            // get(), which would otherwise wait for it without end; opening the FIFO for writing
            // without blocking lets a waiting reader continue, and closing it gives that reader
            // the end of the file.
            const bool ended = saving.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
            EXPECT_TRUE (ended) << name << (keepBackups ? ", keeping backups" : "") << ": the save waited on it";

            // A save left waiting for a writer is let go: a writer comes and leaves at once.
            if (! ended && target == fifo)
                ::close (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

            EXPECT_FALSE (saving.get()) << name << (keepBackups ? ", keeping backups" : "");

            struct stat status {};
            ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &status), 0) << name;
            // Renaming a temporary file over the target would have left a regular file here.
            EXPECT_FALSE (S_ISREG (status.st_mode)) << name << ": it was replaced";
            EXPECT_TRUE (XSaveTemporaries::besides (target).isEmpty()) << name;
            // The first backup would have this name, so the special file must not have been moved
            // or linked to it either.
            EXPECT_FALSE (juce::File (target.getFullPathName() + "_Backup_1").exists()) << name;
        }
    }
}

// A save that may not replace its target still keeps the new content, in a temporary file beside
// it. The test follows that file through repeated failures until the protection is lifted.
TEST (FileSaving, LeavesAWriteProtectedTargetAsItWas)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("Data.xml");
    ASSERT_TRUE (target.replaceWithText ("protected"));
    ASSERT_TRUE (target.setReadOnly (true));

    const auto write = [] (juce::OutputStream& stream) { return stream.writeText ("new", false, false, nullptr); };

    EXPECT_FALSE (XUtility::XsaveFileAtomically (target, write));
    EXPECT_EQ (target.loadFileAsString(), "protected");
    EXPECT_EQ (XSaveTemporaries::theOneBeside (target).loadFileAsString(), "new") << "the content waits in the temporary file";

    // Saves failing one after the other (a list written at every change) leave one file, the newest content in it.
    for (int save = 0; save < 20; ++save)
        EXPECT_FALSE (XUtility::XsaveFileAtomically (target, [save] (juce::OutputStream& stream)
        {
            // The number tells the saves apart: only "newer 19" proves that the last failure
            // replaced what the earlier ones had left.
            return stream.writeText ("newer " + juce::String (save), false, false, nullptr);
        }));

    EXPECT_EQ (XSaveTemporaries::besides (target).size(), 1);
    // The waiting file has the fixed name without a suffix, so the next failure replaces it
    // instead of adding another file.
    EXPECT_EQ (XSaveTemporaries::theOneBeside (target).getFileName(), "temp_Data.xml");
    EXPECT_EQ (XSaveTemporaries::theOneBeside (target).loadFileAsString(), "newer 19");

    ASSERT_TRUE (target.setReadOnly (false));
    // The same save succeeds once the target is writable, so the earlier failures came from the
    // protection alone.
    EXPECT_TRUE (XUtility::XsaveFileAtomically (target, write));
    EXPECT_EQ (target.loadFileAsString(), "new");
}

// The order matters after a crash: content synced before the rename means the new name cannot lead
// to unwritten data, and the folder sync makes the rename itself last.
TEST (FileSaving, SyncsTheContentBeforeTheRenameAndTheFolderAfterIt)
{
    XTemporaryFolder folder;
    // The names read from /proc/self/fd have their links resolved, so the paths compared with them
    // must be canonical too.
    const auto canonicalFolder = std::filesystem::canonical (folder.path());
    const auto target = canonicalFolder / "Data.xml";
    // Only a prefix, because a save may add a suffix to the name of its temporary file.
    const auto temporaryPrefix = (canonicalFolder / "temp_Data.xml").string();
    ASSERT_TRUE (juce::File (target.string()).replaceWithText ("old"));

    {
        // The inner scope releases the lock before the save starts. The fsync calls made by the
        // save take the same lock, and std::mutex cannot be locked twice by one thread.
        const std::lock_guard<std::mutex> lock (syncLock);
        syncs.clear();
        watchedTarget = target.string();
    }

    // Switched on only after the old file is laid, so the setup adds no entries.
    recordingSyncs = true;
    const bool saved = XUtility::XsaveFileAtomically (juce::File (target.string()), [] (juce::OutputStream& stream)
    {
        return stream.writeText ("new", false, false, nullptr);
    });
    recordingSyncs = false;

    ASSERT_TRUE (saved);
    const std::lock_guard<std::mutex> lock (syncLock);

    // The last sync of the temporary file comes while the target is still the old one,
    // and the folder's after the target holds the new content.
    int lastContentSync = -1, folderSyncAfterRename = -1;

    for (int i = 0; i < (int) syncs.size(); ++i)
    {
        // rfind with position 0 tests whether the path starts with the prefix. For the list
        // {temporary file, "old"}, {folder, "new"} the loop ends with 0 and 1, which passes.
        if (syncs[(size_t) i].path.rfind (temporaryPrefix, 0) == 0 && syncs[(size_t) i].targetContent == "old")
            lastContentSync = i;

        if (syncs[(size_t) i].path == canonicalFolder.string() && syncs[(size_t) i].targetContent == "new")
            folderSyncAfterRename = i;
    }

    // Still -1 if no sync matched. Without this check, a folder sync at index 0 would satisfy the
    // next one although the content was never synced.
    EXPECT_GE (lastContentSync, 0) << "the content was never synced before the rename";
    EXPECT_GT (folderSyncAfterRename, lastContentSync) << "the folder was not synced after the rename";
}

TEST (FileSaving, AnOwnerOnlySaveIsNeverReadableByOthers)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("sub").getChildFile ("Secret.xml");

    const auto modeOf = [] (const juce::File& file)
    {
        struct stat info;
        // A file that cannot be examined gives -1, which equals no real mode, so a missing file
        // cannot pass as private.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    };

    // Seen while the secret is being written: the temporary file is already private.
    int modeWhileWriting = -1;
    // With the mask cleared, 0600 can only come from the save itself. A strict mask would make
    // ordinary files private too and break the last check. The mask belongs to the whole process,
    // so it is put back at the end.
    const auto previousMask = ::umask (0);

    EXPECT_TRUE (XUtility::XsaveFileAtomically (target, [&] (juce::OutputStream& stream)
    {
        // Read before the secret is written: a mode narrowed only after writing would leave a
        // moment in which others could open the file.
        modeWhileWriting = modeOf (XSaveTemporaries::theOneBeside (target));
        return stream.writeText ("secret", false, false, nullptr);
    }, true));

    EXPECT_EQ (modeWhileWriting, 0600);
    EXPECT_EQ (modeOf (target), 0600);
    EXPECT_EQ (target.loadFileAsString(), "secret");

    // An ordinary save keeps the usual permissions.
    const auto plain = folder.getFolder().getChildFile ("Plain.xml");
    EXPECT_TRUE (XUtility::XsaveFileAtomically (plain, [] (juce::OutputStream& stream)
    {
        return stream.writeText ("x", false, false, nullptr);
    }));
    EXPECT_NE (modeOf (plain), 0600);

    ::umask (previousMask);
}

//==============================================================================
namespace
{
    /** A project file with its three backups, each of the given size, in the folder;
        with a second name of the project file when asked (a hard link, listed last). */
    struct SavedVersions
    {
        // Filling a file with one repeated character makes its version recognisable wherever it is
        // moved.
        static std::string content (char fill, int size)    { return std::string ((size_t) size, fill); }

        // The project file is filled with '0' and backup n with the digit n. After one good
        // rotation backup 1 holds '0', backup 2 holds '1', backup 3 holds '2', and the content '3'
        // is gone.
        SavedVersions (const juce::File& folderToUse, int size, bool withSecondName = false) : folder (folderToUse)
        {
            target().replaceWithData (content ('0', size).data(), (size_t) size);

            for (int n = 1; n <= 3; ++n)
                backup (n).replaceWithData (content ((char) ('0' + n), size).data(), (size_t) size);

            // The result is not checked here; callers look for secondName() before they rely on
            // it.
            if (withSecondName)
                ::link (target().getFullPathName().toRawUTF8(), secondName().getFullPathName().toRawUTF8());

            // Taken last, when the files and the optional second name are in place.
            expected = read();
        }

        juce::File target() const             { return folder.getChildFile ("Project.pjxml"); }
        juce::File backup (int n) const        { return folder.getChildFile ("Project.pjxml_Backup_" + juce::String (n)); }
        juce::File secondName() const          { return folder.getChildFile ("Second name.pjxml"); }

        // Lists what lies directly in the folder, not just the known versions, so a leftover
        // temporary file also makes the comparison fail.
        std::vector<std::string> read() const
        {
            std::vector<std::string> files;

            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                files.push_back (file.getFileName().toStdString() + "=" + XTemporaryFolder::readFile (file.getFullPathName().toStdString()));

            // A folder listing has no promised order, so sorting is what makes two lists
            // comparable.
            std::sort (files.begin(), files.end());
            return files;
        }

        juce::File folder;
        // The state at construction. It serves to show that nothing changed, and no longer fits
        // once a save has succeeded.
        std::vector<std::string> expected;
    };

    /** Three saves of content that cannot be written, then one that can. A
        project file with a second name has its newest backup copied. */
    std::string saveThreeTimesThenOnceSmall (const juce::File& folder, int fileSize, int newSize, bool countFreeSpace,
                                             bool withSecondName)
    {
        // Problems are returned as text instead of being asserted here; the test gets them back
        // through the outcome of XLimitedWriting::run. An empty string means that all went well.
        SavedVersions versions (folder, fileSize, withSecondName);

        if (withSecondName && ! versions.secondName().existsAsFile())
            return "the project file could not be given a second name\n";

        // Measured after the versions are laid, so a difference later comes from the saves.
        const auto freeBefore = XLimitedWriting::freeBytes (folder);
        std::string problems;

        const auto writeText = [] (const std::string& text)
        {
            // The text is captured by value because the returned lambda is used after the argument
            // passed to writeText is gone.
            return [text] (juce::OutputStream& stream) { return stream.write (text.data(), text.size()); };
        };

        // Repeated, so that space or files lost a little at each failure add up and show.
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            const auto where = " (save " + std::to_string (attempt) + ")";

            if (XUtility::XsaveFileKeepingBackups (versions.target(), writeText (SavedVersions::content ('n', newSize))))
                problems += "a save that cannot be written answered true" + where + "\n";

            // Checked after each attempt, so the message names the first save that did damage.
            if (versions.read() != versions.expected)
                problems += "the file, its backups or the folder changed" + where + "\n";

            if (countFreeSpace && XLimitedWriting::freeBytes (folder) != freeBefore)
                problems += "free space went from " + std::to_string (freeBefore) + " to "
                          + std::to_string (XLimitedWriting::freeBytes (folder)) + where + "\n";
        }

        // The limit still applies, but five bytes fit. Success here shows that the failed saves
        // left nothing behind that blocks a later one.
        if (! XUtility::XsaveFileKeepingBackups (versions.target(), writeText ("small")))
            problems += "a save that fits failed\n";

        // Listed in the order read() sorts them: '=' comes before '_', so the project file stands
        // ahead of its backups.
        std::vector<std::string> rotated { "Project.pjxml=small",
                                           "Project.pjxml_Backup_1=" + SavedVersions::content ('0', fileSize),
                                           "Project.pjxml_Backup_2=" + SavedVersions::content ('1', fileSize),
                                           "Project.pjxml_Backup_3=" + SavedVersions::content ('2', fileSize) };

        // The second name still leads to the old data, since the save puts a new file under the
        // first name. 'S' sorts after 'P', so adding it last keeps the list in order.
        if (withSecondName)
            rotated.push_back ("Second name.pjxml=" + SavedVersions::content ('0', fileSize));

        if (versions.read() != rotated)
            problems += "the save that fits did not rotate the backups\n";

        return problems;
    }
}

// Runs the failing saves under a real limit, either a small disk or a greatest file size, and
// expects every version to survive.
TEST (FileSaving, ASaveThatCannotWriteKeepsTheFileItsBackupsAndTheFreeSpace)
{
    using XLimitedWriting::Limit;

    struct Case
    {
        const char* name;
        Limit limit;
        // For the file-size cases this is 16384, above the 2643 bytes of the files laid first, so
        // the setup can succeed. New content of 40000 bytes goes far past it, and 16400 exceeds it
        // by only 16.
        juce::int64 limitBytes;
        // Four files of fileSize are laid first. On 65536 bytes, 4 x 8192 leaves at most 32768,
        // too little for 40960. On 131072 bytes, 4 x 16384 leaves at most 65536: the new 57344 can
        // fit, but the 8192 then left cannot take a backup copy of 16384.
        int fileSize, newSize;
        bool withSecondName;
    };

    // A linked backup takes no space: only a project file with a second name has its backup copied.
    const Case cases[] = {
        { "full disk: the new file does not fit",              Limit::smallDisk,     65536, 8192, 40960, false },
        { "full disk: the new file fits, its backup copy not", Limit::smallDisk,     131072, 16384, 57344, true },
        { "file-size limit below the new file",                Limit::fileSizeLimit, 16384, 2643, 40000, false },
        { "file-size limit inside the buffered tail",          Limit::fileSizeLimit, 16384, 2643, 16400, false },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        const auto limited = folder.getFolder().getChildFile ("limited");
        ASSERT_TRUE (limited.createDirectory());

        const auto outcome = XLimitedWriting::run (c.limit, limited, c.limitBytes, [&]
        {
            // Free space is compared only on the small disk; on a shared disk other programs can
            // change the figure during the test.
            return saveThreeTimesThenOnceSmall (limited, c.fileSize, c.newSize, c.limit == Limit::smallDisk,
                                                c.withSecondName);
        });

        if (! outcome.ran)
        {
            std::cout << "[  SKIPPED ] " << c.name << ": " << outcome.skipReason << std::endl;
            // Only this case is passed over. GTEST_SKIP would leave the whole test and drop the
            // cases after it.
            continue;
        }

        EXPECT_EQ (outcome.problems, "") << c.name;
    }
}

// Inode numbers show whether a backup is the old file or a copy of it. A linked backup costs no
// space, but with a second name it would share its data with a file that can still be edited under
// that name.
TEST (FileSaving, TheNewestBackupIsTheReplacedFileItselfUnlessTheFileHasASecondName)
{
    struct Case
    {
        const char* name;
        bool withSecondName;
    };

    const Case cases[] = {
        { "a file with one name becomes the backup as it is", false },
        { "a file with a second name is copied",              true },
    };

    const auto statOf = [] (const juce::File& file)
    {
        // Zeroed first, so a failed stat gives a link count of 0 and an inode of 0 instead of
        // stray values.
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        return info;
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        const SavedVersions versions (folder.getFolder(), 3000, c.withSecondName);
        ASSERT_EQ (versions.secondName().existsAsFile(), c.withSecondName) << c.name;
        // A mode other than the usual default, so that a copy made without carrying over the
        // permissions is noticed.
        ASSERT_EQ (::chmod (versions.target().getFullPathName().toRawUTF8(), 0640), 0) << c.name;
        // Taken before the save, since afterwards the target's name leads to another file.
        const auto old = statOf (versions.target());

        ASSERT_TRUE (XUtility::XsaveFileKeepingBackups (versions.target(), [] (juce::OutputStream& stream)
        {
            return stream.writeText ("new", false, false, nullptr);
        })) << c.name;

        const auto newest = statOf (versions.backup (1));
        EXPECT_EQ (XTemporaryFolder::readFile (versions.backup (1).getFullPathName().toStdString()),
                   SavedVersions::content ('0', 3000)) << c.name;
        EXPECT_EQ (newest.st_mode & 07777, 0640u) << c.name;
        // The inode stays the same exactly when the file had one name. With two names the backup
        // has to be a new file.
        EXPECT_EQ (newest.st_ino == old.st_ino, ! c.withSecondName) << c.name;
        // Linking gives the old file two names for a while; renaming the new content over the
        // target takes one away again, which leaves 1. A copy has one name from the start.
        EXPECT_EQ (newest.st_nlink, 1u) << c.name << ": the backup shares its data with another name";

        EXPECT_EQ (versions.target().loadFileAsString(), "new") << c.name;
        // The old inode is still in use, by the backup or by the second name, so its number cannot
        // have been given to the new file.
        EXPECT_NE (statOf (versions.target()).st_ino, old.st_ino) << c.name;
        EXPECT_EQ (XTemporaryFolder::readFile (versions.backup (2).getFullPathName().toStdString()),
                   SavedVersions::content ('1', 3000)) << c.name;

        if (c.withSecondName)
        {
            EXPECT_EQ (statOf (versions.secondName()).st_ino, old.st_ino) << c.name;
        }

        // A copy in progress lies beside the backup, under a temporary name made from the backup's
        // name, so this looks there and not beside the target.
        EXPECT_TRUE (XSaveTemporaries::besides (versions.backup (1)).isEmpty()) << c.name;
    }
}

// The last argument is work the save runs during its sync. It must start only after the content
// callback has succeeded, and must still find the old target in place.
TEST (FileSaving, TheWorkWhileSyncingRunsOnceTheContentIsWrittenBeforeTheTargetIsReplaced)
{
    struct Case
    {
        const char* name;
        bool contentWritten;
        int expectedRuns;
    };

    const Case cases[] = {
        { "content written", true, 1 },
        { "content failed",  false, 0 },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        const SavedVersions versions (folder.getFolder(), 100);
        int runs = 0;
        std::string targetWhileRunning;
        bool contentDoneWhileRunning = false, contentDone = false;

        const bool saved = XUtility::XsaveFileKeepingBackups (versions.target(), [&] (juce::OutputStream& stream)
        {
            // The text is written either way; contentWritten only turns the answer into a failure,
            // so the second case fails late, with content already in the stream.
            const bool written = stream.writeText ("new", false, false, nullptr) && c.contentWritten;
            // Set as the last step before returning, so the work that reads true knows the
            // callback had finished writing.
            contentDone = true;
            return written;
        }, false, [&]
        {
            ++runs;
            contentDoneWhileRunning = contentDone;
            targetWhileRunning = XTemporaryFolder::readFile (versions.target().getFullPathName().toStdString());
        });

        EXPECT_EQ (saved, c.contentWritten) << c.name;
        EXPECT_EQ (runs, c.expectedRuns) << c.name;

        // With no runs the values recorded by the work were never set, so there is nothing to
        // check.
        if (runs > 0)
        {
            EXPECT_TRUE (contentDoneWhileRunning) << c.name;
            EXPECT_EQ (targetWhileRunning, SavedVersions::content ('0', 100)) << c.name << ": the target was replaced first";
            EXPECT_EQ (versions.target().loadFileAsString(), "new") << c.name;
        }
    }
}

// Fails the content at different points of the backup's making and expects the folder to be
// exactly as before, with no pending copy and no backup moved along.
TEST (FileSaving, ContentThatFailsCostsNoVersionWhileOrAfterTheBackupIsCopied)
{
    struct Case
    {
        const char* name;
        bool failOnceTheCopyIsWhole;
        bool withSecondName;
    };

    // Large enough that the copy is still running when the content fails at once.
    constexpr int fileSize = 4 * 1024 * 1024;

    // The project file's second name makes the save copy its backup instead of linking it.
    const Case cases[] = {
        { "the content fails at once, the copy still running", false, true },
        { "the content fails once the copy is whole",          true,  true },
        { "the content fails with the backup linked",          true,  false },
    };

    // Each file in the folder by name, size and filling: a failure does not print megabytes.
    const auto listFolder = [] (const juce::File& folder)
    {
        std::vector<std::string> files;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        {
            // The first character is enough, because each version is filled with one character. A
            // line reads "Project.pjxml: 4194304 bytes of 0".
            const auto first = file.loadFileAsString().substring (0, 1);
            files.push_back (file.getFileName().toStdString() + ": " + std::to_string (file.getSize())
                             + " bytes of " + first.toStdString());
        }

        std::sort (files.begin(), files.end());
        return files;
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        const SavedVersions versions (folder.getFolder(), fileSize, c.withSecondName);
        ASSERT_EQ (versions.secondName().existsAsFile(), c.withSecondName) << c.name;
        // Names and sizes before the save; the same listing afterwards must match it line for
        // line.
        const auto before = listFolder (folder.getFolder());
        bool copySeen = false;

        const bool saved = XUtility::XsaveFileKeepingBackups (versions.target(), [&] (juce::OutputStream& stream)
        {
            // Part of the content is written in each case, so there is a temporary file to clean
            // up. The result does not matter, as the callback answers false anyway.
            stream.writeText ("part of the new", false, false, nullptr);

            if (c.failOnceTheCopyIsWhole)
            {
                // Gives up after 20 seconds, so a save that only makes its backup after the
                // content ends in a failed check, not in a hang.
                const auto deadline = juce::Time::getMillisecondCounter() + 20000;

                while (! copySeen && juce::Time::getMillisecondCounter() < deadline)
                {
                    // The pending backup counts as whole at its full 4194304 bytes. A linked
                    // backup has that size at once, so the same test serves the case without a
                    // second name.
                    copySeen = XSaveTemporaries::theOneBeside (versions.backup (1)).getSize() == fileSize;
                    juce::Thread::sleep (1);
                }
            }

            return false;
        });

        EXPECT_FALSE (saved) << c.name;

        if (c.failOnceTheCopyIsWhole)
        {
            EXPECT_TRUE (copySeen) << c.name << ": the backup was never copied while the content was written";
        }

        // Every file in the folder is listed: a pending copy or temporary file left behind shows.
        EXPECT_EQ (listFolder (folder.getFolder()), before) << c.name;
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both lists, with megabytes of
        // content, on a failure.
        EXPECT_TRUE (versions.read() == versions.expected) << c.name << ": a version changed";
    }
}

// The user's save follows a link at the target, unlike saveOwnedFile, which replaces it. The
// backups belong beside the real file, where the earlier ones are.
TEST (FileSaving, ASaveThroughALinkWritesTheFileItPointsToWithItsBackupsBesideIt)
{
    XTemporaryFolder folder;
    const auto kept = folder.getFolder().getChildFile ("kept");
    const auto shortcuts = folder.getFolder().getChildFile ("shortcuts");
    ASSERT_TRUE (kept.createDirectory() && shortcuts.createDirectory());
    const SavedVersions versions (kept, 10);

    const auto link = shortcuts.getChildFile ("Project.pjxml");
    // The relative target is read from the shortcuts folder, so "../kept" leads to the folder
    // beside it.
    std::filesystem::create_symlink ("../kept/Project.pjxml", link.getFullPathName().toStdString());

    ASSERT_TRUE (XUtility::XsaveFileKeepingBackups (link, [] (juce::OutputStream& stream)
    {
        return stream.writeText ("new", false, false, nullptr);
    }));

    EXPECT_TRUE (link.isSymbolicLink()) << "the link was replaced by a file of its own";
    EXPECT_EQ (versions.target().loadFileAsString(), "new");
    // The full listing of the real folder: the versions have moved on by one and no temporary file
    // is left.
    EXPECT_EQ (versions.read(), (std::vector<std::string> { "Project.pjxml=new",
                                                            "Project.pjxml_Backup_1=" + SavedVersions::content ('0', 10),
                                                            "Project.pjxml_Backup_2=" + SavedVersions::content ('1', 10),
                                                            "Project.pjxml_Backup_3=" + SavedVersions::content ('2', 10) }));
    EXPECT_EQ (shortcuts.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing beside the link";
}

// The two links name each other, so following them finds no file. The save must refuse instead of
// replacing one of the links.
TEST (FileSaving, ALinkThatCannotBeFollowedIsRefusedWithALineNamingIt)
{
    XTemporaryFolder folder;
    const auto loop = folder.getFolder().getChildFile ("Loop.pjxml");
    const auto other = folder.getFolder().getChildFile ("Other.pjxml");
    std::filesystem::create_symlink ("Other.pjxml", loop.getFullPathName().toStdString());
    std::filesystem::create_symlink ("Loop.pjxml", other.getFullPathName().toStdString());

    // Created before the save, so that the error line is captured.
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (XUtility::XsaveFileAtomically (loop, [] (juce::OutputStream& stream)
    {
        return stream.writeText ("new", false, false, nullptr);
    }));

    EXPECT_TRUE (log.hasMessage ("XUtility::XsaveFileAtomically: Cannot follow the link " + loop.getFullPathName()
                                 + " to a file. Not saved")) << log.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (loop.isSymbolicLink() && other.isSymbolicLink());
    // Still just the two links, so no temporary file was left.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

//==============================================================================
namespace
{
    /** A folder the application owns beside one the user keeps, with a file in
        it, and links made between them. */
    struct OwnedAndOutside
    {
        // The contents are recorded before the tests add links, so anything written through a link
        // shows up as a difference in these lists.
        OwnedAndOutside()
        {
            temporary.addFile ("outside/kept.txt", "kept by the user");
            temporary.addFile ("owned/other/Data.xml", "another unit's");
            outsideBefore = list ("outside");
            otherBefore = list ("owned/other");
        }

        juce::File file (const juce::String& relative) const   { return temporary.getFolder().getChildFile (relative); }

        // The name counts from the temporary folder but the target from the folder holding the
        // link: "../outside/kept.txt" at owned/Data.xml leads to outside/kept.txt.
        void link (const std::string& target, const juce::String& name) const
        {
            std::filesystem::create_symlink (target, file (name).getFullPathName().toStdString());
        }

        /** Every entry below the folder, with the content of each file. */
        std::vector<std::string> list (const juce::String& relative) const
        {
            std::vector<std::string> entries;
            const auto folder = file (relative);

            // Searches the subfolders too, so a file created at any depth is found.
            for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
                entries.push_back (entry.getRelativePathFrom (folder).toStdString() + "="
                                   + XTemporaryFolder::readFile (entry.getFullPathName().toStdString()));

            // Sorted, since the order of a folder search is not promised and the lists are
            // compared whole.
            std::sort (entries.begin(), entries.end());
            return entries;
        }

        XTemporaryFolder temporary;
        // Needs temporary to be constructed first, so it has to stay below it.
        const juce::File owned = file ("owned");
        std::vector<std::string> outsideBefore, otherBefore;
    };

    const auto writeNew = [] (juce::OutputStream& stream) { return stream.writeText ("new", false, false, nullptr); };

}

// Someone may have laid a link at the name a temporary file could use. Creating a file there in
// the ordinary way would follow a dangling link and make outside/made.txt, or overwrite
// outside/kept.txt.
TEST (FileSaving, TheTemporaryFileIsNeverCreatedThroughALinkNorTakesOneLaidBesideTheTarget)
{
    struct Case
    {
        const char* name;
        const char* linkTarget;
    };

    // A link left dangling is the one a plain creation would follow.
    const Case cases[] = {
        { "a link leading nowhere", "../outside/made.txt" },
        { "a link to a file",       "../outside/kept.txt" },
    };

    for (const auto& [saveName, save] : everySave)
    {
        for (const auto& c : cases)
        {
            OwnedAndOutside folders;
            const auto target = folders.owned.getChildFile ("Data.xml");
            // The fixed name that a failed save leaves its content under, so the one a save is
            // most likely to meet.
            const auto laid = folders.owned.getChildFile ("temp_Data.xml");
            folders.link (c.linkTarget, "owned/temp_Data.xml");

            EXPECT_TRUE (save (folders.owned, target, writeNew)) << saveName << ", " << c.name;
            EXPECT_EQ (target.loadFileAsString(), "new") << saveName << ", " << c.name;
            EXPECT_EQ (folders.list ("outside"), folders.outsideBefore) << saveName << ", " << c.name;
            EXPECT_TRUE (laid.isSymbolicLink()) << saveName << ", " << c.name << ": what someone else laid there stays";
            // The laid link is the only entry left, so the save used another name and cleaned up
            // after itself.
            EXPECT_EQ (XSaveTemporaries::besides (target), juce::Array<juce::File> { laid }) << saveName << ", " << c.name;
        }
    }
}

// Replaces the temporary file by a link halfway through the save. A save that renamed by name
// alone would put the link in the target's place and still report success.
TEST (FileSaving, ALinkSwappedInForTheTemporaryFileWhileItIsWrittenIsNeitherWrittenNorRenamed)
{
    // The same length as the content, so that nothing but the file's identity tells them apart.
    const juce::String content ("new content, 16b");
    // Both are 16 characters long, so comparing sizes would not reveal the swap.
    ASSERT_EQ (content.length(), juce::String ("kept by the user").length());

    for (const auto& [saveName, save] : everySave)
    {
        OwnedAndOutside folders;
        const auto target = folders.owned.getChildFile ("Data.xml");
        ASSERT_TRUE (target.replaceWithText ("old"));
        bool swapped = false;

        const bool saved = save (folders.owned, target, [&] (juce::OutputStream& stream)
        {
            const auto temporary = XSaveTemporaries::theOneBeside (target);
            // On Linux an open file stays writable after its name is deleted, so the content still
            // goes into the nameless file without an error. The save has to notice that the name
            // now leads elsewhere.
            swapped = temporary.deleteFile()
                   && ::symlink ("../outside/kept.txt", temporary.getFullPathName().toRawUTF8()) == 0;
            return stream.writeText (content, false, false, nullptr);
        });

        // If the swap itself did not work, the checks below would prove nothing, so the test ends
        // here.
        ASSERT_TRUE (swapped) << saveName;
        EXPECT_FALSE (saved) << saveName;
        EXPECT_FALSE (target.isSymbolicLink()) << saveName << ": the link was renamed over the target";
        EXPECT_EQ (target.loadFileAsString(), "old") << saveName;
        // The content must not have gone through the link into the user's file.
        EXPECT_EQ (folders.list ("outside"), folders.outsideBefore) << saveName;
    }
}

// In an owned folder the link itself is replaced and not followed, wherever it leads. That also
// lets a link to itself be saved over, which a save that follows links has to refuse.
TEST (OwnedFileSaving, ALinkAtTheTargetIsReplacedByTheFileAndWhatItLeadsToIsNotWritten)
{
    struct Case
    {
        const char* name;
        const char* linkTarget;
    };

    const Case cases[] = {
        { "a link to a file the user keeps",     "../outside/kept.txt" },
        { "a link leading nowhere",              "../outside/made.txt" },
        { "a link to another file of the folder", "other/Data.xml" },
        { "a link to a folder",                  "../outside" },
        { "a link to itself",                    "Data.xml" },
    };

    // Both permission modes are run, so the private save is held to the same rule about links.
    for (const bool ownerOnly : { false, true })
    {
        for (const auto& c : cases)
        {
            OwnedAndOutside folders;
            const auto target = folders.owned.getChildFile ("Data.xml");
            folders.link (c.linkTarget, "owned/Data.xml");

            EXPECT_TRUE (XUtility::saveOwnedFile (folders.owned, target, writeNew, ownerOnly)) << c.name;
            EXPECT_FALSE (target.isSymbolicLink()) << c.name;
            EXPECT_EQ (target.loadFileAsString(), "new") << c.name;
            EXPECT_EQ (folders.list ("outside"), folders.outsideBefore) << c.name;
            // A link that stays inside the owned folder must not be followed either, or one unit's
            // save would overwrite another's data.
            EXPECT_EQ (folders.list ("owned/other"), folders.otherBefore) << c.name;
            EXPECT_TRUE (XSaveTemporaries::besides (target).isEmpty()) << c.name;
        }
    }
}

// Only the last part of the path may be a link that gets replaced. A linked folder above it would
// redirect the whole save, so the save stops and leaves the link alone.
TEST (OwnedFileSaving, ALinkedFolderOnTheWayFailsTheSaveWithALineNamingIt)
{
    struct Case
    {
        const char* name;
        const char* linkTarget;
        const char* linkName;
        const char* target;
    };

    // A link that leads back inside is refused too: it leads to another unit's files.
    const Case cases[] = {
        { "a folder leading out",             "../outside",      "owned/web",        "owned/web/Data.xml" },
        { "a folder leading nowhere",         "../outside/none", "owned/web",        "owned/web/Data.xml" },
        { "a folder leading to another one",  "../other",        "owned/site/web",   "owned/site/web/Data.xml" },
        { "a folder further up",              "../outside",      "owned/site",       "owned/site/web/js/Data.xml" },
    };

    for (const auto& c : cases)
    {
        OwnedAndOutside folders;
        // The folder that will hold the link must exist first: owned/site for the link
        // owned/site/web, and owned itself, already there, for the others.
        ASSERT_TRUE (folders.file (c.linkName).getParentDirectory().createDirectory()) << c.name;
        folders.link (c.linkTarget, c.linkName);
        // In the last case the link owned/site lies two folders above the one holding the target,
        // so checking just the target's own parent would miss it.
        const auto target = folders.file (c.target);

        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (XUtility::saveOwnedFile (folders.owned, target, writeNew)) << c.name;

        // The line names the linked folder first and the target second, so the reader learns which
        // part of the path stopped the save.
        EXPECT_TRUE (log.hasMessage ("XUtility::saveOwnedFile: " + folders.file (c.linkName).getFullPathName()
                                     + " is a symbolic link. " + target.getFullPathName() + " not saved"))
            << c.name << ": " << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (folders.list ("outside"), folders.outsideBefore) << c.name;
        EXPECT_EQ (folders.list ("owned/other"), folders.otherBefore) << c.name;
        EXPECT_TRUE (folders.file (c.linkName).isSymbolicLink()) << c.name << ": the link itself stays";
    }
}

// Covers the limits of the owned folder: missing folders below it are made, a link to the folder
// itself is accepted, and targets that are not files inside it are refused.
TEST (OwnedFileSaving, MakesTheMissingFoldersAndRefusesATargetOutsideItsFolder)
{
    OwnedAndOutside folders;

    // The folders sites, ABC and web are all missing before the save.
    const auto nested = folders.owned.getChildFile ("sites/ABC/web/Data.xml");
    EXPECT_TRUE (XUtility::saveOwnedFile (folders.owned, nested, writeNew));
    EXPECT_EQ (nested.loadFileAsString(), "new");

    // Where the user keeps the owned folder is theirs to choose: a link to it is followed.
    folders.link ("owned", "data");
    // Both the folder and the target are given through the link data, and the file is then looked
    // for in the real owned folder.
    const auto throughLink = folders.file ("data/Settings.xml");
    EXPECT_TRUE (XUtility::saveOwnedFile (folders.file ("data"), throughLink, writeNew));
    EXPECT_EQ (folders.owned.getChildFile ("Settings.xml").loadFileAsString(), "new");

    XLogCapture log (XUtility::XlogError);
    const auto outside = folders.file ("outside/kept.txt");
    EXPECT_FALSE (XUtility::saveOwnedFile (folders.owned, outside, writeNew));
    // The path is built from the owned folder but climbs out of it again, so where it starts must
    // not count as proof that it lies inside.
    EXPECT_FALSE (XUtility::saveOwnedFile (folders.owned, folders.owned.getChildFile ("../outside/kept.txt"), writeNew));
    EXPECT_EQ (folders.list ("outside"), folders.outsideBefore);
    // The line names the folder that would hold the target, then the owned folder, then the target
    // itself.
    EXPECT_TRUE (log.hasMessage ("XUtility::saveOwnedFile: " + folders.file ("outside").getFullPathName() + " lies outside "
                                 + folders.owned.getFullPathName() + ". " + outside.getFullPathName() + " not saved"))
        << log.getMessages().joinIntoString ("\n");

    EXPECT_FALSE (XUtility::saveOwnedFile (folders.owned, folders.owned, writeNew)) << "the folder itself is no file in it";
    // An empty File names no place at all, so it is refused like a target outside the folder.
    EXPECT_FALSE (XUtility::saveOwnedFile (folders.owned, juce::File(), writeNew));
}
