/*
 * Builds a small real folder tree with links in it and asks OwnedFolders about paths in that tree.
 * A folder counts as own only when it exists inside the owned root and no link lies on the way to
 * it, even a link that stays inside. Asking must leave the disk as it was.
 */
#include "foundation/OwnedFolders.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST (OwnedFolders, AFolderIsTheFoldersOwnOnlyWithNoLinkOnTheWayAndNothingIsMadeToTellIt)
{
    XTemporaryFolder temporary;
    temporary.addFile ("owned/web/javascript/list.js", "list");
    temporary.addFile ("outside/list.js", "kept");
    // Both targets are relative to the link's own folder, so "linked" leads to the outside folder
    // and "alias" to owned/web.
    std::filesystem::create_symlink ("../outside", temporary.path() / "owned/linked");
    std::filesystem::create_symlink ("web", temporary.path() / "owned/alias");
    const auto owned = temporary.getFolder().getChildFile ("owned");

    struct Case
    {
        const char* name;
        const char* folder;
        bool own;
    };

    const Case cases[] = {
        { "the owned folder itself",              "owned",                    true },
        { "a folder inside",                      "owned/web/javascript",     true },
        { "a linked folder leading out",          "owned/linked",             false },
        { "a folder below a link leading inside", "owned/alias/javascript",   false },
        { "a folder not made yet",                "owned/web/pictures",       false },
        { "a folder outside",                     "outside",                  false },
    };

    for (const auto& c : cases)
    {
        const auto folder = temporary.getFolder().getChildFile (c.folder);
        EXPECT_EQ (OwnedFolders::isOwnFolder (owned, folder), c.own) << c.name;
    }

    // This has to come before makeFolder, which creates the same path.
    EXPECT_FALSE (owned.getChildFile ("web/pictures").exists()) << "asking made the folder";
    EXPECT_TRUE (OwnedFolders::makeFolder (owned, owned.getChildFile ("web/pictures")).wasOk());
    EXPECT_TRUE (OwnedFolders::isOwnFolder (owned, owned.getChildFile ("web/pictures")));
}
