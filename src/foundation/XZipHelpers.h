#pragma once

#include <juce_core/juce_core.h>

/**
    Zip archives: packing one file into a new archive, and reading archives
    held in memory (firmware and device files, spreadsheet templates,
    downloaded software).

    Archives written here hold exactly one entry, deflated at level 9 and
    stamped with the source file's last modification time (a time before 1980
    or after 2107, which the format cannot hold, becomes its first or last
    moment). The readers work on the caller's memory directly; it must stay
    valid and unchanged during the call. Archives come from devices, files and
    the network, so every reader first checks the archive as a whole
    (checkZipArchive) and refuses, touching nothing, one that is cut short or
    damaged, holds an entry name that is not UTF-8, or declares sizes its
    bytes cannot give.

    Stateless (XzipFile reads where the data folder is); any thread. Nothing logs, and every exception raised inside is
    caught and reported as false.
*/
namespace XUtility
{
    /** Writes an archive at archivePath holding the source file under its own
        file name. An existing archive is replaced as a whole, and only once the
        new one has been written completely; a failed write leaves it as it was.
        False for an empty archive path, a source that is missing or a folder,
        an archive that cannot be created, or a failed read or write. A linked
        source is stored with the content it links to. The archives are work
        files of the application's own (saveOwnedFile, bounded by
        XSystemSettings::getOwnedFolderFor): a link at the archive's path is
        replaced by the archive, never written through, and a linked folder
        on the way below the data folder fails the write. */
    bool XzipFile (const juce::String& archivePath, const juce::File& sourceFile);

    /** An archive as XzipFile writes, built in memory, with the entry named
        "zipFile.zip" whatever the source file is called: nothing is written,
        so that work running side by side never shares a file. The archive is
        replaced only on success; false for a source that is missing or a
        folder, or a failed read. */
    bool XzipFileAsZipFileEntry (const juce::File& sourceFile, juce::MemoryBlock& archive);

    /** True when the bytes are a zip archive that lists at least one entry
        and passes the check. */
    bool XisValidZipData (const void* data, size_t size);

    /** Reads the archive's first entry (the first of its central directory)
        into the start of the block.

        A block smaller than the entry grows to the entry's size; a larger one
        keeps its size and its bytes after the entry. True only when the whole
        entry was read. An empty entry, an entry of 2^31 bytes or more, or data
        that is no archive give false. The entry is read in bounded steps and
        the block changed only once all of it has arrived, so a failure leaves
        the block as it was and a declared size never reserves memory by
        itself.
    */
    bool XunzipFirstEntryToMemory (const void* data, size_t size, juce::MemoryBlock& block);

    /** What unzipFirstEntryWithin did. */
    enum class EntryRead { read, tooLarge, failed };

    /** XunzipFirstEntryToMemory with a bound of the caller's: an entry that
        declares more than maxEntryBytes is refused (tooLarge) before anything
        is inflated, so that a small archive that unpacks to gigabytes costs
        nothing. failed for everything XunzipFirstEntryToMemory refuses. */
    EntryRead unzipFirstEntryWithin (const void* data, size_t size, juce::int64 maxEntryBytes, juce::MemoryBlock& block);

    /** Extracts every entry into the target folder: sub-folders are created,
        existing files replaced and each file gets its entry's time.

        The archive may come from the network, so it is checked as a whole
        before anything is written: an entry whose path would land outside the
        folder (an absolute path, a "~" path or a ".." step, with '/' or '\\')
        or that is a symbolic link makes the call return false with nothing
        extracted, and no extraction ever follows a symbolic link already in
        the folder; so does data that is no archive, an archive without
        entries or one the check refuses. Otherwise it stops at the first entry
        that fails, or whose file comes out shorter or longer than the entry
        declares, and returns false, keeping the entries before it.
    */
    bool XunzipDataToFolder (const void* data, size_t size, const juce::File& targetFolder);
}
