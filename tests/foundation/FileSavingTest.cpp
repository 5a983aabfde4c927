#include "foundation/XFileSaving.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

TEST (FileSaving, ReplacesTheTargetOnlyWhenTheWholeContentIsWritten)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("Data.xml");
    ASSERT_TRUE (target.replaceWithText ("old content that is longer than the new"));

    const auto write = [] (const char* text, bool succeed)
    {
        return [=] (juce::OutputStream& stream) { return stream.writeText (text, false, false, nullptr) && succeed; };
    };

    EXPECT_FALSE (XUtility::XsaveFileAtomically (target, write ("half", false)));
    EXPECT_EQ (target.loadFileAsString(), "old content that is longer than the new");

    EXPECT_TRUE (XUtility::XsaveFileAtomically (target, write ("new", true)));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_FALSE (XUtility::XgetTemporarySaveFile (target).exists());

    // A stale temporary file from an earlier failure does not leak into the next save.
    ASSERT_TRUE (XUtility::XgetTemporarySaveFile (target).replaceWithText ("stale stale stale stale"));
    EXPECT_TRUE (XUtility::XsaveFileAtomically (target, write ("fresh", true)));
    EXPECT_EQ (target.loadFileAsString(), "fresh");
}

TEST (FileSaving, RefusesTargetsItCannotWrite)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("Data.xml");
    const auto write = [] (juce::OutputStream& stream) { return stream.writeText ("x", false, false, nullptr); };

    EXPECT_FALSE (XUtility::XsaveFileAtomically (juce::File(), write));
    EXPECT_FALSE (XUtility::XsaveFileAtomically (folder.getFolder(), write)) << "a folder is not a file";

    ASSERT_TRUE (XUtility::XgetTemporarySaveFile (target).createDirectory());
    EXPECT_FALSE (XUtility::XsaveFileAtomically (target, write));
    EXPECT_FALSE (target.exists());

    const auto nested = folder.getFolder().getChildFile ("new/sub/Data.xml");
    EXPECT_TRUE (XUtility::XsaveFileAtomically (nested, write)) << "missing parent folders are created";
    EXPECT_EQ (nested.loadFileAsString(), "x");
}
