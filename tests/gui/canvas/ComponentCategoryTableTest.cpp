/*
 * Checks the table that maps a category key to an order number and a text row. For a known key the
 * shown text comes from the text lookup, here a fake that answers with the row number; an unknown
 * key is shown as it is.
 */
#include "XFakeTextLookup.h"
#include "gui/canvas/XComponentCategoryTable.h"

#include <gtest/gtest.h>

#include <set>

using Table = XComponentCategoryTable;

TEST (ComponentCategoryTable, KnownKeysHaveTheirOrderAndTextRow)
{
    XFakeTextLookup texts;

    struct Case { const char* key; int order; int row; };

    for (const auto& c : { Case { "Tavrin", 10, 583 }, Case { "DRAVIK", 100, 86 }, Case { "VESKO", 101, 852 },
                           Case { "LENNA_RUSK", 106, 460 }, Case { "AMPLIFIER", 112, 577 },
                           Case { "SPECIAL_PURPOSE", 201, 581 }, Case { "CTL_UI", 408, 794 },
                           Case { "OTHERS", 1004, 72 }, Case { "HIDDEN", 0, 60 } })
    {
        const auto category = Table::find (c.key);
        EXPECT_EQ (category.order, c.order) << c.key;
        EXPECT_EQ (category.textRow, c.row) << c.key;
        EXPECT_EQ (Table::getDisplayText (category), "GUI row " + juce::String (c.row)) << c.key;
    }
}

TEST (ComponentCategoryTable, AnUnknownKeyKeepsItsTextAndTakesOrder900)
{
    XFakeTextLookup texts;

    // The second key differs from the known AMPLIFIER only in case, so keys are matched exactly.
    // The empty key counts as unknown too.
    for (const auto* key : { "GADGETS", "amplifier", "" })
    {
        const auto category = Table::find (key);
        EXPECT_EQ (category.order, 900) << key;
        EXPECT_EQ (Table::getDisplayText (category), key) << key;
    }
}

TEST (ComponentCategoryTable, HoldsFiftyDistinctKeysWithTheFixedBranchesAtTheirIndexes)
{
    const auto& categories = Table::getCategories();
    ASSERT_EQ (categories.size(), 50u);

    // The set drops duplicates, so 50 entries in the table and 50 in the set together mean that no
    // key occurs twice.
    std::set<juce::String> keys;
    for (const auto& category : categories)
        keys.insert (category.key);

    EXPECT_EQ (keys.size(), 50u);
    EXPECT_EQ (categories[Table::userDefinedIndex].key, "USER_DEFINED");
    EXPECT_EQ (categories[Table::drawingElementsIndex].key, "DRAWING_ELEMENTS");
    EXPECT_EQ (categories[Table::imageElementsIndex].key, "IMAGE_ELEMENTS");
}
