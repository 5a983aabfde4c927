/*
 * Runs a SiteFileRecord against real files in a temporary folder. A write adds the files it made
 * and then calls finish with whether it was complete; a new record object on the same folder
 * stands for the next write, so what one write knows of another passes through the list file in
 * the site folder. The tests check which files a complete write deletes and which it must leave.
 */
#include "devices/SiteFileRecord.h"

#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    /** A site in a temporary folder, with a file beside it that is not the site's. */
    struct Site
    {
        Site()
        {
            folder.createDirectory();
            outside.replaceWithText ("outside");
        }

        // The file's text is its own path, and missing parent folders such as web are made first.
        juce::File write (const juce::String& path) const
        {
            const auto file = folder.getChildFile (path);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (path);
            return file;
        }

        XTemporaryFolder temporary;
        // Two levels below the temporary folder, so ../../outside.html, taken from here, lands on
        // the outside file.
        juce::File folder = temporary.getFolder().getChildFile ("sites/000A0B0C0D10");
        juce::File outside = temporary.getFolder().getChildFile ("outside.html");
    };
}

TEST (SiteFileRecord, ACompleteWriteRemovesWhatEarlierWritesProducedAndItDidNotAndNothingElse)
{
    Site site;
    const auto user = site.write ("web/own.html");

    SiteFileRecord first (site.folder);
    first.add (site.write ("web/Alpha.html"));
    first.add (site.write ("web/Beta.html"));
    // A file outside the site may be added, but the stored list checked below leaves it out.
    first.add (site.outside);
    first.finish (true);
    EXPECT_EQ (site.folder.getChildFile (SiteFileRecord::fileName).loadFileAsString(), "web/Alpha.html\nweb/Beta.html\n");

    // A write that stops part way removes nothing and forgets nothing.
    SiteFileRecord stopped (site.folder);
    // Gamma must be remembered although this write stops: the next complete write does not add it
    // and is expected to delete it.
    stopped.add (site.write ("web/Gamma.html"));
    stopped.finish (false);
    EXPECT_TRUE (site.folder.getChildFile ("web/Beta.html").existsAsFile());

    SiteFileRecord complete (site.folder);
    complete.add (site.write ("web/Alpha.html"));
    complete.finish (true);

    EXPECT_TRUE (site.folder.getChildFile ("web/Alpha.html").existsAsFile());
    EXPECT_FALSE (site.folder.getChildFile ("web/Beta.html").exists());
    EXPECT_FALSE (site.folder.getChildFile ("web/Gamma.html").exists()) << "written by the write that stopped";
    EXPECT_TRUE (user.existsAsFile());
    EXPECT_TRUE (site.outside.existsAsFile());
    EXPECT_EQ (site.folder.getChildFile (SiteFileRecord::fileName).loadFileAsString(), "web/Alpha.html\n");
}

TEST (SiteFileRecord, ARecordThatNamesFilesOutsideTheSiteRemovesNone)
{
    Site site;
    const auto kept = site.write ("web/kept.html");
    // The entries climb out of the site, directly or through web, with either kind of slash, or
    // use an absolute or home path; web names a folder that must survive.
    const juce::StringArray lines { "../../outside.html", site.outside.getFullPathName(), "web/../../../outside.html",
                                    "web\\..\\..\\..\\outside.html", "~/outside.html", "web", "" };
    site.folder.getChildFile (SiteFileRecord::fileName).replaceWithText (lines.joinIntoString ("\n"));

    SiteFileRecord record (site.folder);
    record.add (kept);
    // Finished as complete, since a stopped write would delete nothing and prove nothing.
    record.finish (true);

    EXPECT_TRUE (site.outside.existsAsFile());
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_TRUE (site.folder.getChildFile ("web").isDirectory());
}
