/*
 * Checks how the modified flag and the change messages travel through a small tree of containers,
 * how a component finds the project above it, and that deleting the root deletes what it holds.
 * ProjectTree builds the tree and starts it unmodified, so a mark found later comes from the
 * test's own step. Listener counts are read after dispatchPendingMessages, because change messages
 * are posted rather than delivered at once. The tree owns its parts from the top down, so the
 * plain pointers to its lower levels end with the project.
 */
#include "XContainerTestObjects.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    /** Notes whether the component it watches was deleted. */
    class XDeletionWatcher : public XComponentDestroyedListener
    {
    public:
        void XcomponentDestroyed (XComponent*) override { deleted = true; }
        bool deleted = false;
    };

    /** A project holding a sheet holding a component. */
    struct ProjectTree
    {
        explicit ProjectTree (ContainerFixture& fixture)
            : project (fixture.makeContainer (TestTypes::undoContainer))
        {
            project->kindBits = XComponentContainer::projectKind;
            auto sheetObject = fixture.makeContainer (TestTypes::uniqueContainer, project.get());
            // Taken before the move below, which leaves sheetObject empty.
            sheet = sheetObject.get();
            project->XaddChild (std::move (sheetObject));
            leaf = fixture.addChild (*sheet, "Amp");
            // Adding children marks the containers, so the flags are cleared last; otherwise each
            // test would start with a modified project.
            project->XsetModifiedState (false);
        }

        std::unique_ptr<XTestContainer> project;
        XTestContainer* sheet = nullptr;
        XTestNamed* leaf = nullptr;
    };
}

TEST (NamedContainer, AddingOrRemovingAChildMarksTheContainerAndItsAncestors)
{
    ContainerFixture fixture;
    ProjectTree tree (fixture);

    auto* added = fixture.addChild (*tree.sheet, "Mixer");
    EXPECT_TRUE (tree.sheet->XisModified());
    EXPECT_TRUE (tree.project->XisModified());
    // The mark goes upward only: the new child's sibling stays unmodified.
    EXPECT_FALSE (tree.leaf->XisModified());

    tree.project->XsetModifiedState (false);
    tree.sheet->XremoveChild (added);
    EXPECT_TRUE (tree.sheet->XisModified());
    EXPECT_TRUE (tree.project->XisModified());
}

TEST (NamedContainer, ClearingTheStateClearsTheWholeSubtreeWithoutMessages)
{
    ContainerFixture fixture;
    ProjectTree tree (fixture);
    tree.leaf->XsetModified (true);
    ASSERT_TRUE (tree.project->XisModified());

    XChangeCounter projectListener, sheetListener, leafListener;
    tree.project->addChangeListener (&projectListener);
    tree.sheet->addChangeListener (&sheetListener);
    tree.leaf->addChangeListener (&leafListener);

    EXPECT_TRUE (tree.project->XsetModifiedState (false));
    dispatchPendingMessages();

    EXPECT_FALSE (tree.project->XisModified());
    EXPECT_FALSE (tree.sheet->XisModified());
    EXPECT_FALSE (tree.leaf->XisModified());
    // Counts cannot be negative, so a sum of 0 means that none of the three listeners heard
    // anything.
    EXPECT_EQ (projectListener.count + sheetListener.count + leafListener.count, 0);
}

TEST (NamedContainer, SettingTheStateOnAModifiedContainerPostsAgainAndReachesEveryChild)
{
    ContainerFixture fixture;
    ProjectTree tree (fixture);
    tree.sheet->XsetModified (true);

    XChangeCounter sheetListener, leafListener, projectListener;
    tree.sheet->addChangeListener (&sheetListener);
    tree.leaf->addChangeListener (&leafListener);
    tree.project->addChangeListener (&projectListener);

    // The sheet is already modified, yet it posts again. The state goes down to the leaf but sends
    // nothing to the project's listener.
    EXPECT_TRUE (tree.sheet->XsetModifiedState (true));
    dispatchPendingMessages();

    EXPECT_TRUE (tree.leaf->XisModified());
    EXPECT_EQ (sheetListener.count, 1);
    EXPECT_EQ (leafListener.count, 1);
    EXPECT_EQ (projectListener.count, 0);
}

TEST (NamedContainer, AChildsChangeMessageMarksTheContainerAndTravelsOn)
{
    ContainerFixture fixture;
    ProjectTree tree (fixture);
    // The sheet itself listens to the leaf here; the project is not registered with the sheet,
    // which is why it stays unmodified below.
    tree.leaf->addChangeListener (tree.sheet);
    XChangeCounter sheetListener;
    tree.sheet->addChangeListener (&sheetListener);

    tree.leaf->XsetModifiedState (true);
    dispatchPendingMessages();

    EXPECT_TRUE (tree.sheet->XisModified());
    EXPECT_FALSE (tree.project->XisModified());
    EXPECT_EQ (sheetListener.count, 1);
    // The listener sees the sheet as the source, not the leaf: the container sends a message of
    // its own.
    EXPECT_EQ (sheetListener.lastSource, tree.sheet);

    tree.leaf->removeChangeListener (tree.sheet);
}

TEST (NamedContainer, TheProjectIsFoundFromAnyComponentBelowIt)
{
    ContainerFixture fixture;
    ProjectTree tree (fixture);
    auto loose = fixture.makeContainer();
    auto* looseChild = fixture.addChild (*loose, "Loose");

    EXPECT_EQ (tree.leaf->XfindProjectContainer(), tree.project.get());
    EXPECT_EQ (tree.sheet->XfindProjectContainer(), tree.project.get());
    // The search starts at the component itself, so a project finds itself.
    EXPECT_EQ (tree.project->XfindProjectContainer(), tree.project.get());
    EXPECT_EQ (looseChild->XfindProjectContainer(), nullptr);
    EXPECT_EQ (loose->XfindProjectContainer(), nullptr);
}

TEST (NamedContainer, DeletingTheTreeDeletesEveryLevel)
{
    ContainerFixture fixture;
    ProjectTree tree (fixture);
    XDeletionWatcher sheetWatcher, leafWatcher;
    tree.sheet->XaddComponentDestroyedListener (&sheetWatcher);
    tree.leaf->XaddComponentDestroyedListener (&leafWatcher);

    // The watchers are still alive here, so the callbacks have somewhere to write. Afterwards
    // tree.sheet and tree.leaf point to deleted objects and must not be used.
    tree.project.reset();

    EXPECT_TRUE (sheetWatcher.deleted);
    EXPECT_TRUE (leafWatcher.deleted);
}
