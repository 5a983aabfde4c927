/*
 * Tracks which files a write puts into one site folder and deletes those that a later write no
 * longer makes. The constructor loads the former paths, add collects the new ones, and finish
 * compares the two lists, deletes and saves, so finish comes last. A path read back from the
 * record goes through fileOf before it can lead to a deletion.
 */
#include "devices/SiteFileRecord.h"

#include "foundation/LogEscaping.h"
#include "foundation/OwnedFolders.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"

namespace
{
    // Far above the paths of any site: a record beyond it is not one of ours.
    constexpr juce::int64 maxRecordBytes = 1024 * 1024;
}

// former is filled by readFormerFiles, which uses site, so site must stay declared before former.
SiteFileRecord::SiteFileRecord (const juce::File& siteFolder)
    : site (siteFolder), former (readFormerFiles())
{
}

juce::StringArray SiteFileRecord::readFormerFiles() const
{
    juce::MemoryBlock bytes;
    juce::StringArray paths;

    if (XUtility::readRegularFile (site.getChildFile (fileName), maxRecordBytes, bytes) != XUtility::RegularFileRead::read)
        return paths;

    for (const auto& line : juce::StringArray::fromLines (bytes.toString()))
        if (fileOf (line) != juce::File())
            paths.addIfNotAlreadyThere (line);

    return paths;
}

juce::File SiteFileRecord::fileOf (const juce::String& path) const
{
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || path.contains ("..") || path.containsChar ('\\'))
        return {};

    const auto file = site.getChildFile (path);
    return file.isAChildOf (site) ? file : juce::File();
}

void SiteFileRecord::add (const juce::File& file)
{
    if (file.isAChildOf (site))
        written.addIfNotAlreadyThere (file.getRelativePathFrom (site));
}

void SiteFileRecord::finish (bool complete)
{
    if (! complete)
    {
        auto kept = former;
        kept.mergeArray (written);
        save (kept);
        return;
    }

    // With former a, b and written b, c, file a is deleted and the record becomes b, c. If a
    // cannot be deleted, the record becomes b, c, a.
    auto kept = written;

    // One that will not go is tried again by the next write. One reached
    // through a linked folder is not the site's: it stays where it is.
    for (const auto& path : former)
        if (! written.contains (path))
            if (const auto file = fileOf (path); OwnedFolders::isOwnFolder (site, file.getParentDirectory())
                                                 && file.existsAsFile() && ! file.deleteFile())
                kept.add (path);

    save (kept);
}

void SiteFileRecord::save (const juce::StringArray& paths) const
{
    const auto target = site.getChildFile (fileName);
    // An empty list still writes one newline; fileOf turns the blank line away when it is read
    // back.
    const auto text = paths.joinIntoString ("\n") + "\n";

    const auto saved = XUtility::saveOwnedFile (site, target, [&text] (juce::OutputStream& stream)
    {
        // Written as UTF-8 without a byte order mark, which would otherwise become part of the
        // first path.
        return stream.writeText (text, false, false, nullptr);
    });

    if (! saved)
        XUtility::XlogMessageString (XUtility::XlogError, "SiteFileRecord::save: cannot write "
                                                              + XUtility::escapeForLog (target.getFullPathName()));
}
