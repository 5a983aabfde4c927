/*
 * Checks a panel rectangle, whose own settings are an outline thickness and a fill flag. The flag
 * runs through the outputs: it adds an attribute when saved, a hatch when drawn and another object
 * type on the web, while the outline is there either way. Rectangles are built with loadRectangle,
 * and the drawing and web tests run once filled and once unfilled to compare the two.
 */
#include "panels/XDrawingLineComponent.h"
#include "panels/XDrawingRectangleComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XDrawingRectangleComponent> loadRectangle (const juce::String& attributes)
    {
        return loadItem<XDrawingRectangleComponent> (112102, attributes);
    }
}

TEST (DrawingRectangleComponent, AlwaysSavesItsLineThicknessAndItsFillOnlyWhenFilled)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        int thickness;
        bool filled;
        const char* saved;
    };

    // The thickness is written even at its default of 1, while an unset fill leaves no attribute
    // at all. The flag must be exactly "TRUE"; "true" loads as not filled and is therefore dropped
    // on saving.
    const Case cases[] =
    {
        { "nothing given", "", 1, false, " LINE_THICKNESS=\"1\"" },
        { "thick outline", " LINE_THICKNESS=\"3\"", 3, false, " LINE_THICKNESS=\"3\"" },
        { "filled", " FILL_AREA=\"TRUE\"", 1, true, " LINE_THICKNESS=\"1\" FILL_AREA=\"TRUE\"" },
        { "fill is case-sensitive", " FILL_AREA=\"true\"", 1, false, " LINE_THICKNESS=\"1\"" },
    };

    for (const auto& c : cases)
    {
        auto rectangle = loadRectangle (c.attributes);

        EXPECT_EQ (rectangle->getLineThickness(), c.thickness) << c.name;
        EXPECT_EQ (rectangle->isFilled(), c.filled) << c.name;
        EXPECT_TRUE (savedAttributes (*rectangle).endsWith (c.saved)) << c.name;
    }
}

TEST (DrawingRectangleComponent, IsASolidRectangleOnTheWebExactlyWhenFilled)
{
    XScopedShippedDefinitions definitions;

    for (const bool filled : { false, true })
    {
        // One side must be a juce::String, as two plain literals can't be joined with a plus.
        auto rectangle = loadRectangle (" COMP_ID=\"9\" LINE_THICKNESS=\"2\"" + juce::String (filled ? " FILL_AREA=\"TRUE\"" : ""));
        const auto entry = webEntryOf (*rectangle);

        ASSERT_TRUE (entry.result) << filled;
        // The fill shows only in the object type. The rest of the entry, the page part included,
        // is the same for both.
        EXPECT_TRUE (entry.script.startsWith (juce::String ("G_objectList[0] =\n{\nobjType:\"")
                                              + (filled ? "SolidRectangle" : "Rectangle") + "\", objName:\"X_9\", \n")) << filled;
        EXPECT_TRUE (entry.script.endsWith (",\nlineThickness:2\n\n};\n")) << filled;
        EXPECT_EQ (entry.page, "   <!-- Rectangle -->\n   <div class=\"XRectangleObject\" id=\"X_9_Obj\" ></div>\n");
    }
}

TEST (DrawingRectangleComponent, DrawsItsFillOnlyWhenFilledAndAlwaysItsSquareOutline)
{
    for (const bool filled : { false, true })
    {
        auto rectangle = loadRectangle (" X=\"10\" Y=\"20\" WIDTH=\"40\" HEIGHT=\"30\" COMP_COLOR=\"Lime\" BORDER_COLOR=\"Blue\""
                                        + juce::String (filled ? " FILL_AREA=\"TRUE\"" : ""));
        const auto drawn = drawItem (*rectangle, { 100, 200 });

        ASSERT_TRUE (drawn.result) << filled;
        // The outline is always written and the hatch comes before it, so index 0 is the fill only
        // in the filled case, while the last entity is the outline in both.
        ASSERT_EQ (drawn.entities.size(), filled ? 2u : 1u) << filled;

        if (filled)
        {
            EXPECT_EQ (drawn.entities[0].type, "HATCH");
            EXPECT_EQ (drawn.entities[0].getInt (420), 0x00FF00);
        }

        const auto& outline = drawn.entities.back();
        EXPECT_EQ (outline.type, "LWPOLYLINE");
        EXPECT_EQ (outline.getInt (420), 0x0000FF);

        // With the origin at (100, 200), the left edge is 100 + 10 = 110 and the top 200 - 20 =
        // 180; adding the width of 40 gives 150, and taking off the height of 30 gives 150. The
        // corners run clockwise from the top left, one vertex each, so they are square.
        const std::vector<juce::Point<int>> corners { { 110, 180 }, { 150, 180 }, { 150, 150 }, { 110, 150 } };
        EXPECT_EQ (outline.getVertices(), corners) << filled;
    }
}

// Row 71 is the thickness and row 72 the fill. Row 89, which a line uses for its type, is refused
// with false.
TEST (DrawingRectangleComponent, ItsRowsSetThicknessAndFill)
{
    auto rectangle = loadRectangle ("");
    XObjectPropertyTable table;

    ASSERT_TRUE (rectangle->XfillPropertyList (table, true, true));
    EXPECT_EQ ((int) table.XgetEntry (71)->XgetValue(), 1);
    EXPECT_FALSE ((bool) table.XgetEntry (72)->XgetValue());

    EXPECT_TRUE (rectangle->XsetPropertyValue (71, 4));
    EXPECT_TRUE (rectangle->XsetPropertyValue (72, true));
    EXPECT_EQ (rectangle->getLineThickness(), 4);
    EXPECT_TRUE (rectangle->isFilled());
    EXPECT_TRUE (rectangle->XisModified());
    EXPECT_FALSE (rectangle->XsetPropertyValue (89, 2));
}

TEST (DrawingRectangleComponent, ClonesItsOutlineOnlyIntoARectangle)
{
    auto rectangle = loadRectangle (" LINE_THICKNESS=\"5\" FILL_AREA=\"TRUE\"");
    auto copy = createObjectAs<XDrawingRectangleComponent> (112102);

    rectangle->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getLineThickness(), 5);
    EXPECT_TRUE (copy->isFilled());

    XLogCapture log (1);
    auto line = createObjectAs<XDrawingLineComponent> (112103);
    rectangle->XobjectClone (*line, true);
    EXPECT_TRUE (log.hasMessage ("XDrawingRectangleComponent::XobjectClone: Invalid object type!"));
    // A line has a thickness too, but it keeps its default of 1 and doesn't take the 5: matching
    // fields don't make it a valid target.
    EXPECT_EQ (line->getLineThickness(), 1);
}
