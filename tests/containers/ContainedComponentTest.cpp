/*
 * Tests property edits on a component that lives in a container: position and size limits, the
 * border colour, and renaming. Edits arrive as a row number and a value, and the result tells
 * whether they were accepted; an accepted one marks both child and container as modified, a
 * refused one leaves both unmarked. Names are reserved in the container's table, so a rename has
 * to reserve the new name and release the old one together or change nothing. Fakes record the
 * message boxes and log lines.
 */
#include "XContainerTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;
}

TEST (ContainedComponent, PositionAndSizeEditsStayInsideTheContainer)
{
    struct Case
    {
        const char* name;
        int containerWidth;
        int width;
        int row;
        int value;
        bool accepted;
        int x;
        int storedWidth;
    };

    // Values are cut to steps of 10 toward zero, so 127 gives 120 and -5 gives 0, while -15 gives
    // -10 and is refused. A position inside the container is pulled back until the component fits:
    // 2990 with width 100 in 3000 gives 2900. Widths are held between 10 and 3000, even in a
    // container of 5000.
    const Case cases[] =
    {
        { "X to a step of 10", 3000, 10, 3, 127, true, 120, 10 },
        { "negative X toward zero", 3000, 10, 3, -5, true, 0, 10 },
        { "X past the right edge", 3000, 100, 3, 2990, true, 2900, 100 },
        { "X outside the container", 3000, 10, 3, 3010, false, 0, 10 },
        { "X below zero", 3000, 10, 3, -15, false, 0, 10 },
        { "width below the minimum", 3000, 100, 5, 5, true, 0, 10 },
        { "width above the maximum", 5000, 10, 5, 4000, true, 0, 3000 },
        { "width outside the container", 3000, 10, 5, 3010, false, 0, 10 },
    };

    ContainerFixture fixture;

    for (const auto& c : cases)
    {
        auto container = fixture.makeContainer();
        container->XsetContainerSize (c.containerWidth, 2000);
        auto* child = fixture.addChild (*container);
        // The width comes first, because the limit for X depends on it.
        ASSERT_TRUE (child->XsetPropertyValue (5, c.width)) << c.name;
        // The width edit above marked both objects. Clearing the container has to reach the child
        // too, or the refused cases would find it still modified.
        container->XsetModifiedState (false);

        EXPECT_EQ (child->XsetPropertyValue (c.row, c.value), c.accepted) << c.name;
        EXPECT_EQ (child->getX(), c.x) << c.name;
        EXPECT_EQ (child->getWidth(), c.storedWidth) << c.name;
        EXPECT_EQ (child->XisModified(), c.accepted) << c.name;
        EXPECT_EQ (container->XisModified(), c.accepted) << c.name;
    }
}

TEST (ContainedComponent, VerticalEditsUseTheContainersHeight)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    container->XsetContainerSize (3000, 500);
    auto* child = fixture.addChild (*container);

    // 510 would fit the width of 3000 but not the height of 500, so a mix-up of the two limits
    // shows here.
    EXPECT_FALSE (child->XsetPropertyValue (4, 510));
    EXPECT_TRUE (child->XsetPropertyValue (6, 200));
    EXPECT_TRUE (child->XsetPropertyValue (4, 400));
    // With height 200 in a container of 500 the lowest start is 300, so 400 is pulled back to
    // that.
    EXPECT_EQ (child->getY(), 300);
    EXPECT_TRUE (child->XsetPropertyValue (6, 400));
    // Growing keeps Y at 300 and cuts the height to what is left: 500 - 300 = 200.
    EXPECT_EQ (child->getHeight(), 200);
}

TEST (ContainedComponent, AColourEditOfDefaultGivesTheDefaultColour)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    auto* child = fixture.addChild (*container);
    // Moves the colour away from its default first; otherwise the check below could pass without
    // the edit doing anything.
    child->XsetPropertyValue (8, "red");

    EXPECT_TRUE (child->XsetPropertyValue (8, "DEFAULT"));
    EXPECT_EQ (child->getBorderColour(), "darkslategrey");
}

TEST (ContainedComponent, NameEditsWarnAboutEmptyAndUsedNames)
{
    ContainerFixture fixture;
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "Mixer");
    auto* child = fixture.addChild (*container, "Amp");
    container->XsetModifiedState (false);

    // Entering the name it already has is refused quietly: nothing changes and no box appears,
    // although the name is in use.
    EXPECT_FALSE (child->XsetPropertyValue (1, "Amp"));
    EXPECT_TRUE (boxes.shown.empty());

    EXPECT_FALSE (child->XsetPropertyValue (1, ""));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, Icon::warning);
    EXPECT_EQ (boxes.shown[0].buttons, Buttons::okCancel);
    EXPECT_EQ (boxes.shown[0].message, "message row 90");

    EXPECT_FALSE (child->XsetPropertyValue (1, "Mixer"));
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[1].message, "message row 155");
    EXPECT_EQ (child->XgetName(), "Amp");
    // None of the three refused edits may leave a modified mark.
    EXPECT_FALSE (child->XisModified());

    EXPECT_TRUE (child->XsetPropertyValue (1, "Speaker"));
    EXPECT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (child->XgetName(), "Speaker");
    EXPECT_TRUE (container->XisModified());

    auto* table = container->getUniqueNameTable();
    // Both halves of the rename are checked: the new name is taken and the old one is free for
    // others again.
    EXPECT_TRUE (table->XisNameUsed ("Speaker"));
    EXPECT_FALSE (table->XisNameUsed ("Amp"));
}

TEST (ContainedComponent, ARenameToANameInUseIsLogged)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "Mixer");
    auto* child = fixture.addChild (*container, "Amp");
    XLogCapture log (1);

    // Called directly rather than through a property edit, so the refusal is seen in the log
    // instead of a message box.
    EXPECT_FALSE (child->XreplaceName ("Mixer"));

    EXPECT_TRUE (log.hasMessage ("XNamedComponent::XreplaceName: Cannot use name :Mixer in container"));
    EXPECT_EQ (child->XgetName(), "Amp");
}

TEST (ContainedComponent, AFailedReleaseOfTheOldNameLeavesTheTableAsItWas)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    auto* child = fixture.addChild (*container, "Amp");
    // XsetName changes the name without telling the table, which still holds "Amp". The rename
    // below then fails when it tries to release a name the table doesn't know.
    child->XsetName ("Unregistered");
    XLogCapture log (1);

    EXPECT_FALSE (child->XreplaceName ("Speaker"));

    EXPECT_TRUE (log.hasMessage ("XNamedComponent::XreplaceName: Cannot release name :Unregistered in container"));
    EXPECT_EQ (child->XgetName(), "Unregistered");
    // "Speaker" must not stay reserved after the failed release, or no component could use it
    // although none has it.
    EXPECT_FALSE (container->getUniqueNameTable()->XisNameUsed ("Speaker"));
    // Adding a component under that name proves it is still free, as it gets the name unchanged.
    EXPECT_EQ (fixture.addChild (*container, "Speaker")->XgetName(), "Speaker");
}

TEST (ContainedComponent, WithoutAUniqueNameTableAnyNameIsTaken)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer (TestTypes::plainContainer);
    fixture.addChild (*container, "Mixer");
    auto* child = fixture.addChild (*container, "Amp");

    // This container type keeps no table, so nothing is reserved and two children may both be
    // called "Mixer".
    EXPECT_TRUE (child->XreplaceName ("Mixer"));
    EXPECT_EQ (child->XgetName(), "Mixer");
}
