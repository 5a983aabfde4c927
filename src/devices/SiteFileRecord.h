#pragma once

#include <juce_core/juce_core.h>

/**
    The record of what the application wrote into one site-manager site, so
    that a later write removes exactly the files an earlier write produced
    and it does not produce again (the pages and object lists of renamed and
    deleted panels), and never a file the application did not write: what
    the user keeps in the site stays.

    The record is the file "written.txt" in the site folder: one path a line,
    relative to the site. Made as a write starts, a record reads what the
    former writes produced; the write adds every file it produces and then
    finishes the record, complete or not. A line that names no file inside
    the site is ignored, so a damaged record removes nothing outside it, and
    so is a file reached through a linked folder of the site. The record
    itself is a file of the site: no link is written through.

    Message thread, for the length of one write. A record that cannot be read
    counts as empty (nothing is removed); one that cannot be saved is logged.
*/
class SiteFileRecord
{
public:
    static constexpr const char* fileName = "written.txt";

    explicit SiteFileRecord (const juce::File& siteFolder);

    /** A file this write produced; one outside the site is not recorded. */
    void add (const juce::File& file);

    /** Ends the write. A complete write deletes the files the former writes
        produced and this one did not, and the record becomes this write's
        files. A write that stopped part way deletes nothing, and the record
        keeps the former files beside this write's, for a later complete
        write to remove. */
    void finish (bool complete);

private:
    juce::StringArray readFormerFiles() const;

    /** The file a recorded path names, or none when it does not lie inside the site. */
    juce::File fileOf (const juce::String& path) const;

    void save (const juce::StringArray& paths) const;

    const juce::File site;
    const juce::StringArray former;
    juce::StringArray written;

    JUCE_DECLARE_NON_COPYABLE (SiteFileRecord)
};
