#include "foundation/XZipHelpers.h"
#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XZipArchiveCheck.h"

#include <memory>

namespace XUtility
{
namespace
{
    constexpr int archiveCompressionLevel = 9;
    const char* const fixedEntryName = "zipFile.zip";

    juce::File getArchiveFile (const juce::String& archivePath)
    {
        return juce::File::isAbsolutePath (archivePath)
                   ? juce::File (archivePath)
                   : juce::File::getCurrentWorkingDirectory().getChildFile (archivePath);
    }

    // The format's dates run from 1980 to 2107; the framework's zip writer
    // would wrap any other year into the wrong one.
    constexpr int firstArchiveYear = 1980;
    constexpr int lastArchiveYear = 2107;

    // The framework's zip writer stores whole seconds where the format keeps
    // two-second units (and reads them back doubled): hand it half the seconds
    // so every reader sees the file's own time, to the format's two seconds.
    // A time outside the format's years becomes its first or last moment.
    juce::Time getEntryTimeForBuilder (const juce::File& sourceFile)
    {
        auto t = sourceFile.getLastModificationTime();

        if (t.getYear() < firstArchiveYear)
            t = juce::Time (firstArchiveYear, 0, 1, 0, 0, 0);
        else if (t.getYear() > lastArchiveYear)
            t = juce::Time (lastArchiveYear, 11, 31, 23, 59, 58);

        return juce::Time (t.getYear(), t.getMonth(), t.getDayOfMonth(), t.getHours(), t.getMinutes(), t.getSeconds() / 2);
    }

    // The source, or nothing for a missing path, a missing file or a folder
    // (the framework would read a folder as a file forever).
    std::unique_ptr<juce::InputStream> openSource (const juce::File& sourceFile)
    {
        if (sourceFile.getFullPathName().isEmpty() || ! sourceFile.existsAsFile())
            return nullptr;

        return sourceFile.createInputStream();
    }

    bool writeOneEntry (juce::OutputStream& out, std::unique_ptr<juce::InputStream> source,
                        const juce::File& sourceFile, const juce::String& entryName)
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (source.release(), archiveCompressionLevel, entryName, getEntryTimeForBuilder (sourceFile));
        return builder.writeToStream (out, nullptr);
    }

    bool writeOneEntryArchive (const juce::String& archivePath, const juce::File& sourceFile,
                               const juce::String& entryName)
    {
        try
        {
            if (archivePath.isEmpty())
                return false;

            auto source = openSource (sourceFile);

            if (source == nullptr)
                return false;

            // Written beside the archive and swapped in: an old archive is replaced
            // whole, never appended to, and a failed write leaves it as it was.
            // Unlike other saves, an archive never creates the folder it goes into.
            const auto archive = getArchiveFile (archivePath);

            if (! archive.getParentDirectory().isDirectory())
                return false;

            const auto ownedFolder = XSystemSettings::XgetSystemSettings().getOwnedFolderFor (archive);

            return saveOwnedFile (ownedFolder, archive, [&] (juce::OutputStream& out)
            {
                return writeOneEntry (out, std::move (source), sourceFile, entryName);
            });
        }
        catch (...)
        {
            return false;
        }
    }

    constexpr int entryReadStep = 65536;

    // Reads exactly length bytes of the entry in bounded steps, so memory
    // follows the bytes that really arrive, never the size the archive
    // declares. The block is touched only once the whole entry is there.
    bool readWholeEntry (juce::InputStream& entry, juce::int64 length, juce::MemoryBlock& block)
    {
        juce::MemoryOutputStream arrived;
        juce::HeapBlock<char> step (entryReadStep);

        while ((juce::int64) arrived.getDataSize() < length)
        {
            const auto wanted = (int) juce::jmin ((juce::int64) entryReadStep, length - (juce::int64) arrived.getDataSize());
            const int got = entry.read (step.get(), wanted);

            if (got <= 0 || ! arrived.write (step.get(), (size_t) got))
                return false;
        }

        if (block.getSize() < arrived.getDataSize())
            block.setSize (arrived.getDataSize(), false);

        block.copyFrom (arrived.getData(), 0, arrived.getDataSize());
        return true;
    }

    // Entry paths come from outside; refuse any that could leave the folder.
    bool isEntryInsideFolder (const juce::ZipFile::ZipEntry& entry, const juce::File& folder)
    {
        const auto path = entry.filename.replaceCharacter ('\\', '/');

        if (path.isEmpty())
            return true; // the extraction skips nameless entries

        if (path.startsWithChar ('/') || path.startsWithChar ('~'))
            return false;

        for (const auto& step : juce::StringArray::fromTokens (path, "/", ""))
            if (step == "..")
                return false;

        return folder.getChildFile (path).isAChildOf (folder);
    }
}

bool XzipFile (const juce::String& archivePath, const juce::File& sourceFile)
{
    return writeOneEntryArchive (archivePath, sourceFile, sourceFile.getFileName());
}

bool XzipFileAsZipFileEntry (const juce::File& sourceFile, juce::MemoryBlock& archive)
{
    try
    {
        auto source = openSource (sourceFile);
        juce::MemoryOutputStream out;

        if (source == nullptr || ! writeOneEntry (out, std::move (source), sourceFile, fixedEntryName))
            return false;

        archive = out.getMemoryBlock();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool XisValidZipData (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;

    try
    {
        if (checkZipArchive (data, size).failed())
            return false;

        juce::MemoryInputStream in (data, size, false);
        juce::ZipFile zip (in);
        return zip.getNumEntries() > 0;
    }
    catch (...)
    {
        return false;
    }
}

bool XunzipFirstEntryToMemory (const void* data, size_t size, juce::MemoryBlock& block)
{
    return unzipFirstEntryWithin (data, size, (juce::int64 (1) << 31) - 1, block) == EntryRead::read;
}

EntryRead unzipFirstEntryWithin (const void* data, size_t size, juce::int64 maxEntryBytes, juce::MemoryBlock& block)
{
    if (data == nullptr || size == 0)
        return EntryRead::failed;

    try
    {
        if (checkZipArchive (data, size).failed())
            return EntryRead::failed;

        juce::MemoryInputStream in (data, size, false);
        juce::ZipFile zip (in);
        const auto* first = zip.getEntry (0);

        if (first == nullptr || first->uncompressedSize <= 0)
            return EntryRead::failed;

        // The declared size is checked against what the compressed bytes can
        // give (checkZipArchive): refusing it here is refusing the bytes.
        if (first->uncompressedSize > maxEntryBytes)
            return EntryRead::tooLarge;

        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (0));

        if (entry == nullptr || ! readWholeEntry (*entry, first->uncompressedSize, block))
            return EntryRead::failed;

        return EntryRead::read;
    }
    catch (...)
    {
        return EntryRead::failed;
    }
}

bool XunzipDataToFolder (const void* data, size_t size, const juce::File& targetFolder)
{
    if (data == nullptr || size == 0 || targetFolder.getFullPathName().isEmpty())
        return false;

    try
    {
        // Checked as a whole first: JUCE would list no entries, and so extract
        // nothing and succeed, for a cut archive.
        if (checkZipArchive (data, size).failed())
            return false;

        juce::MemoryInputStream in (data, size, false);
        juce::ZipFile zip (in);

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);

            if (entry->isSymbolicLink || ! isEntryInsideFolder (*entry, targetFolder))
                return false;
        }

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            // A link left in the folder where a file goes would be written through: drop the link.
            const auto path = zip.getEntry (i)->filename.replaceCharacter ('\\', '/');

            if (path.isNotEmpty() && ! path.endsWithChar ('/'))
            {
                const auto target = targetFolder.getChildFile (path);

                if (target.isSymbolicLink())
                    target.deleteFile();
            }

            const auto result = zip.uncompressEntry (i, targetFolder,
                                                     juce::ZipFile::OverwriteFiles::yes,
                                                     juce::ZipFile::FollowSymlinks::no);

            if (result.failed())
                return false;

            // The framework writes what the data gives; damaged data gives less.
            if (path.isNotEmpty() && ! path.endsWithChar ('/')
                && targetFolder.getChildFile (path).getSize() != zip.getEntry (i)->uncompressedSize)
                return false;
        }

        return true;
    }
    catch (...)
    {
        return false;
    }
}
}
