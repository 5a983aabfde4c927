/*
 * Tests a block whose inputs and outputs are set by the user through six count rows, one for each
 * pairing of direction and point type. A row's value is the count plus one, so writing 4 gives
 * three points and an untouched row shows 1. Writing a new value rebuilds the points and marks the
 * block modified, and the counts are saved with the block so that loading can build the same
 * points again.
 */
#include "XControlLogicTestObjects.h"

#include "model/XObjectPropertyTable.h"

#include <gtest/gtest.h>

namespace
{
    // Counts the points of one type. As the tests below use them, 17 is logic, 18 numeric and 19
    // binary.
    int pointsOfType (const juce::OwnedArray<XIO>& points, int type)
    {
        int count = 0;

        for (auto* point : points)
            if (point->getPointType() == type)
                ++count;

        return count;
    }
}

TEST (CTLCompilableUserDefinedComponent, CountRowsShowTheCountPlusOne)
{
    XControlLogicFixture fixture;
    auto* script = fixture.add<XTestUserDefinedBlock> (TestBlocks::script);
    ASSERT_NE (script, nullptr);
    EXPECT_TRUE (script->isUserDefinedIO());
    EXPECT_EQ (script->getInputCount() + script->getOutputCount(), 0) << "no points before the user sets counts";

    ASSERT_TRUE (script->XsetPropertyValue (XCTLCompilableUserDefinedComponent::logicOutputsRow, 3));

    XObjectPropertyTable table;
    ASSERT_TRUE (script->XfillPropertyList (table, true, true));

    // Only row 190, the logic outputs, was set, so it shows 3 for two points; the other five show
    // 1 for none.
    const std::pair<int, int> rows[] = { { 189, 1 }, { 190, 3 }, { 191, 1 }, { 192, 1 }, { 193, 1 }, { 194, 1 } };

    for (const auto& [row, shown] : rows)
    {
        ASSERT_TRUE (table.XgetEntry (row)->XhasValue()) << row;
        EXPECT_EQ ((int) table.XgetEntry (row)->XgetValue(), shown) << row;
        EXPECT_FALSE (table.XgetEntry (row)->XisReadOnly()) << row;
    }

    XObjectPropertyTable locked;
    // Only the last argument differs from the first fill, and it turns the count rows read-only
    // together with row 1.
    ASSERT_TRUE (script->XfillPropertyList (locked, true, false));

    for (const auto& [row, shown] : rows)
        EXPECT_TRUE (locked.XgetEntry (row)->XisReadOnly()) << row << " follows the name row";

    EXPECT_TRUE (locked.XgetEntry (1)->XisReadOnly());
}

TEST (CTLCompilableUserDefinedComponent, SettingACountRebuildsThePointsOnlyWhenItChanges)
{
    XControlLogicFixture fixture;
    auto* script = fixture.add<XTestUserDefinedBlock> (TestBlocks::script);
    ASSERT_NE (script, nullptr);
    // Clears whatever creation left in the flag, so that the check below sees only the effect of
    // the new count.
    script->xsetModifiedFlag (false);

    EXPECT_TRUE (script->XsetPropertyValue (XCTLCompilableUserDefinedComponent::numericInputsRow, 4));
    EXPECT_EQ (script->getUserInputCount (18), 3);
    EXPECT_EQ (script->getInputCount(), 3);
    EXPECT_EQ (pointsOfType (script->getInputPoints(), 18), 3);
    EXPECT_TRUE (script->XisModified());

    script->xsetModifiedFlag (false);
    // Writing the value already stored returns false, leaves the three points alone and does not
    // mark the block modified.
    EXPECT_FALSE (script->XsetPropertyValue (XCTLCompilableUserDefinedComponent::numericInputsRow, 4));
    EXPECT_EQ (script->getInputCount(), 3);
    EXPECT_FALSE (script->XisModified());

    EXPECT_TRUE (script->XsetPropertyValue (XCTLCompilableUserDefinedComponent::binaryOutputsRow, 2));
    EXPECT_TRUE (script->XsetPropertyValue (XCTLCompilableUserDefinedComponent::logicInputsRow, 2));
    EXPECT_EQ (pointsOfType (script->getOutputPoints(), 19), 1);
    EXPECT_EQ (pointsOfType (script->getInputPoints(), 17), 1);
    // Three numeric inputs plus one logic input; the binary output is not part of this sum.
    EXPECT_EQ (script->getInputCount(), 4);

    // Row 195 lies just past the last count row, 194, so the write is refused.
    EXPECT_FALSE (script->XsetPropertyValue (195, 4)) << "not a count row";
}

TEST (CTLCompilableUserDefinedComponent, CountsTravelWithTheBlock)
{
    XControlLogicFixture fixture;
    auto* script = fixture.add<XTestUserDefinedBlock> (TestBlocks::script);
    ASSERT_NE (script, nullptr);
    ASSERT_TRUE (script->XsetPropertyValue (XCTLCompilableUserDefinedComponent::numericInputsRow, 3));
    ASSERT_TRUE (script->XsetPropertyValue (XCTLCompilableUserDefinedComponent::logicOutputsRow, 2));

    // The stored row values 3 and 2 come back as two numeric inputs and one logic output. The
    // point totals are checked too, since restored counts alone would not prove that the points
    // were built.
    auto loaded = fixture.load<XTestUserDefinedBlock> (savedText (*script), TestBlocks::script);
    ASSERT_TRUE (fixture.loaded);
    EXPECT_EQ (loaded->getUserInputCount (18), 2);
    EXPECT_EQ (loaded->getUserOutputCount (17), 1);
    EXPECT_EQ (loaded->getInputCount(), 2);
    EXPECT_EQ (loaded->getOutputCount(), 1);
}
