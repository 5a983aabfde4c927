/*
 * Runs the layer check in a separate Python process on a source tree and judges it by its exit
 * code and output. One test hands it the project's own tree, which must pass. The others build a
 * small tree in a temporary folder with a single fault in it, and compare the whole output, so an
 * extra report fails them too.
 */
#include "XCommandRun.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    XCommandResult checkLayers (const std::string& sourceRoot)
    {
        return XrunCommand ({ HARBORLINE_PYTHON, HARBORLINE_LAYER_CHECK, sourceRoot });
    }

    // The order of these lines sets the layers: low is the bottom and high the top, and a folder
    // may include only from itself or from folders added before it.
    const std::string order = "add_subdirectory(low)\nadd_subdirectory(gui/widgets)\nadd_subdirectory(high)\n";
}

TEST (LibraryLayers, NoLibraryIncludesOneAddedAfterIt)
{
    const auto result = checkLayers (HARBORLINE_SOURCE_DIR);
    EXPECT_EQ (result.exitCode, 0) << result.output;
}

TEST (LibraryLayers, AnUpwardIncludeIsNamedAndFails)
{
    XTemporaryFolder folder;
    folder.addFile ("CMakeLists.txt", order);
    folder.addFile ("low/Low.h", "#pragma once\n#include \"low/Other.h\"\n");
    folder.addFile ("gui/widgets/Widget.h", "#include \"low/Low.h\"\n#include \"high/High.h\"\n");
    folder.addFile ("high/High.cpp", "#include \"gui/widgets/Widget.h\"\n#include \"low/Low.h\"\n");

    const auto result = checkLayers (folder.path().string());

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.output, "gui/widgets/Widget.h: includes high/High.h (high comes after gui/widgets)\n");
}

TEST (LibraryLayers, ASourceOutsideEveryLibraryFolderFails)
{
    XTemporaryFolder folder;
    folder.addFile ("CMakeLists.txt", order);
    folder.addFile ("stray/Stray.cpp", "#include \"low/Low.h\"\n");

    const auto result = checkLayers (folder.path().string());

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.output, "stray/Stray.cpp: not inside any library folder\n");
}
