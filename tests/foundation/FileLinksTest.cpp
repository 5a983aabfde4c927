/*
 * Checks how FileLinks resolves paths that run through symbolic links, using real links on disk. A
 * fixture lays a small tree of files and links in a temporary folder, and the tests compare the
 * answers with canonical paths. findRealFileWithin gives the real file behind a path, or an empty
 * File if that is not inside the folder; findWriteTarget gives the place where a write lands,
 * which need not exist yet.
 */
#include "foundation/FileLinks.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
    /** A project folder with a picture in it, a folder of secrets beside it,
        and links between them. */
    struct LinkedFolders
    {
        // The files come before the links, because a link can only be made in a folder that
        // already exists.
        LinkedFolders()
        {
            temporary.addFile ("project/pics/logo.png", "logo");
            temporary.addFile ("secrets/id_rsa", "private");
            link ("../secrets/id_rsa", "project/key.png");
            link ("../secrets", "project/shared");
            link ("pics/logo.png", "project/alias.png");
            link ("pics", "project/pictures");
        }

        // The target is stored as written, so a relative one is read from the folder that holds
        // the link: "../secrets" in project leads to the secrets folder beside it. Throws if the
        // link cannot be made.
        void link (const std::string& target, const std::string& name) const
        {
            fs::create_symlink (target, temporary.path() / name);
        }

        juce::File file (const juce::String& relative) const   { return temporary.getFolder().getChildFile (relative); }

        // Resolves links in the temporary folder's own path too, so that expected and found paths
        // compare equal. The file must exist, or canonical throws.
        static juce::File real (const juce::File& file)
        {
            return juce::File (juce::String (fs::canonical (file.getFullPathName().toStdString()).string()));
        }

        // Declared before project, whose initialiser calls file() and so reads this member.
        XTemporaryFolder temporary;
        const juce::File project = file ("project");
    };
}

TEST (FileLinks, AFileIsWithinTheFolderOnlyWhereItReallyLies)
{
    LinkedFolders folders;

    struct Case { const char* name; const char* path; const char* realPath; };

    const Case cases[] = {
        { "a plain file below",                "project/pics/logo.png", "project/pics/logo.png" },
        { "a link to a file below",            "project/alias.png",     "project/pics/logo.png" },
        { "a linked sub-folder below",         "project/pictures/logo.png", "project/pics/logo.png" },
        { "a linked file outside",             "project/key.png",       nullptr },
        { "a linked sub-folder outside",       "project/shared/id_rsa", nullptr },
        { "a file outside",                    "secrets/id_rsa",        nullptr },
        { "the folder itself",                 "project",               nullptr },
        { "a missing file",                    "project/missing.png",   nullptr },
    };

    for (const auto& c : cases)
    {
        const auto found = FileLinks::findRealFileWithin (folders.file (c.path), folders.project);
        // A null realPath stands for refusal, which is expected as an empty File.
        const auto expected = c.realPath != nullptr ? LinkedFolders::real (folders.file (c.realPath)) : juce::File();
        EXPECT_EQ (found, expected) << c.name;
    }
}

TEST (FileLinks, AFolderReachedThroughALinkHoldsWhatReallyLiesInIt)
{
    LinkedFolders folders;
    // The link lies beside the project, so it can be used for the file, for the folder, or for
    // both.
    folders.link ("project", "projectLink");
    const auto logo = LinkedFolders::real (folders.file ("project/pics/logo.png"));

    EXPECT_EQ (FileLinks::findRealFileWithin (folders.file ("project/pics/logo.png"), folders.file ("projectLink")), logo);
    EXPECT_EQ (FileLinks::findRealFileWithin (folders.file ("projectLink/pics/logo.png"), folders.project), logo);
    // key.png still leads to secrets/id_rsa, so reaching the project through a link does not widen
    // what counts as inside.
    EXPECT_EQ (FileLinks::findRealFileWithin (folders.file ("projectLink/key.png"), folders.file ("projectLink")), juce::File());
}

TEST (FileLinks, ASaveThroughALinkGoesToTheFileItPointsTo)
{
    LinkedFolders folders;
    folders.temporary.addFile ("kept/Site.pjxml", "project");
    folders.link ("../kept/Site.pjxml", "project/Site.pjxml");
    folders.link ("Site.pjxml", "project/Chain.pjxml");
    folders.link ((folders.temporary.path() / "kept/New.pjxml").string(), "project/New.pjxml");
    folders.link ("Loop2.pjxml", "project/Loop1.pjxml");
    folders.link ("Loop1.pjxml", "project/Loop2.pjxml");
    folders.link ("../missing/Site.pjxml", "project/Nowhere.pjxml");

    // Built from the real folder and a name, since New.pjxml does not exist and canonical would
    // throw on it.
    const auto kept = [&] (const char* name) { return LinkedFolders::real (folders.file ("kept")).getChildFile (name); };

    struct Case { const char* name; const char* path; juce::File expected; };

    const Case cases[] = {
        { "a plain file",                      "project/pics/logo.png", LinkedFolders::real (folders.file ("project/pics/logo.png")) },
        { "a file not made yet",               "project/Fresh.pjxml",   LinkedFolders::real (folders.project).getChildFile ("Fresh.pjxml") },
        { "a relative link",                   "project/Site.pjxml",    kept ("Site.pjxml") },
        { "a link to a link",                  "project/Chain.pjxml",   kept ("Site.pjxml") },
        { "an absolute link to a new file",    "project/New.pjxml",     kept ("New.pjxml") },
        { "a file in a linked folder",         "project/pictures/logo.png", LinkedFolders::real (folders.file ("project/pics/logo.png")) },
        { "links that loop",                   "project/Loop1.pjxml",   juce::File() },
        { "a link into a folder not made yet", "project/Nowhere.pjxml", LinkedFolders::real (folders.temporary.getFolder()).getChildFile ("missing/Site.pjxml") },
    };

    // The two loop links name each other and have no end, hence the empty File.
    for (const auto& c : cases)
        EXPECT_EQ (FileLinks::findWriteTarget (folders.file (c.path)), c.expected) << c.name;
}
