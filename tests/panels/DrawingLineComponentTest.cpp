/*
 * Checks how a panel line is drawn, saved, edited, exported to the web and cloned. Its type number
 * selects both the direction across the box and the arrow heads, so most of the drawing checks are
 * tables of types against expected coordinates. Lines are built with loadLine and drawn with
 * drawItem, and the resulting DXF entities are reduced to plain geometry by arrowBounds and lineOf
 * before they are compared. Arrow heads come out as hatches ahead of the line itself, and the
 * tests rely on that order.
 */
#include "panels/XDrawingLabelComponent.h"
#include "panels/XDrawingLineComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XDrawingLineComponent> loadLine (const juce::String& attributes)
    {
        return loadItem<XDrawingLineComponent> (112103, attributes);
    }

    /** The corners of an arrow head: its hatch's three edge ends. */
    juce::Rectangle<float> arrowBounds (const XDXFEntity& hatch)
    {
        // Group codes 11 and 21 carry the end point of each edge. The outline is closed, so the
        // three edge ends are also the three corners, and the start points needn't be read.
        const auto xs = hatch.getAll (11);
        const auto ys = hatch.getAll (21);
        juce::Array<juce::Point<float>> points;

        // Taking the shorter list keeps the index valid in both if a coordinate is missing.
        for (int i = 0; i < juce::jmin (xs.size(), ys.size()); ++i)
            points.add ({ xs[i].getFloatValue(), ys[i].getFloatValue() });

        return juce::Rectangle<float>::findAreaContainingPoints (points.getRawDataPointer(), points.size());
    }

    // Codes 10 and 20 hold the start and 11 and 21 the end, so the comparison also fixes the
    // direction in which the line is drawn.
    juce::Line<int> lineOf (const XDXFEntity& line)
    {
        return { line.getInt (10), line.getInt (20), line.getInt (11), line.getInt (21) };
    }
}

TEST (DrawingLineComponent, DrawsEachLineTypeAcrossItsBox)
{
    // Origin (100, 500), X 10, Y 20, 60 x 20: left 110, right 170, top 480, bottom 460, middle y 470.
    struct Case
    {
        int lineType;
        juce::Line<int> line;
        int arrows;
    };

    // The cases take the edges of each group of types: 1 to 4 run level, 5 and 8 upright at x 110
    // + 30 = 140, 9 and 12 rise to the right, 13 and 16 fall. Arrow heads appear just for 2, 3 and
    // 4. A type outside the groups, such as 0 or 17, still yields a line entity, with both ends at
    // zero.
    const Case cases[] =
    {
        { 1, { 110, 470, 170, 470 }, 0 },
        { 2, { 110, 470, 170, 470 }, 1 },
        { 3, { 110, 470, 170, 470 }, 1 },
        { 4, { 110, 470, 170, 470 }, 2 },
        { 5, { 140, 480, 140, 460 }, 0 },
        { 8, { 140, 480, 140, 460 }, 0 },
        { 9, { 110, 460, 170, 480 }, 0 },
        { 12, { 110, 460, 170, 480 }, 0 },
        { 13, { 110, 480, 170, 460 }, 0 },
        { 16, { 110, 480, 170, 460 }, 0 },
        { 17, { 0, 0, 0, 0 }, 0 },
        { 0, { 0, 0, 0, 0 }, 0 },
    };

    for (const auto& c : cases)
    {
        auto line = loadLine (" X=\"10\" Y=\"20\" WIDTH=\"60\" HEIGHT=\"20\" BORDER_COLOR=\"Red\" LINE_TYPE=\""
                              + juce::String (c.lineType) + "\"");
        const auto drawn = drawItem (*line, { 100, 500 });

        ASSERT_TRUE (drawn.result) << c.lineType;
        // One entity more than the arrow heads, because the line is written even when there are
        // none. It comes last, which is why it is read from the back.
        ASSERT_EQ (drawn.entities.size(), (size_t) c.arrows + 1) << c.lineType;

        for (int i = 0; i < c.arrows; ++i)
            EXPECT_EQ (drawn.entities[(size_t) i].type, "HATCH") << c.lineType;

        const auto& drawnLine = drawn.entities.back();
        EXPECT_EQ (drawnLine.type, "LINE") << c.lineType;
        EXPECT_EQ (lineOf (drawnLine), c.line) << c.lineType;
        EXPECT_EQ (drawnLine.getInt (420), 0xFF0000) << c.lineType;
    }
}

TEST (DrawingLineComponent, ArrowHeadsAreFifteenLongAndTenWiderThanTheLineBeforeTheLine)
{
    auto line = loadLine (" X=\"10\" Y=\"20\" WIDTH=\"60\" HEIGHT=\"20\" LINE_TYPE=\"4\" LINE_THICKNESS=\"1\"");
    const auto drawn = drawItem (*line, { 100, 500 });

    ASSERT_TRUE (drawn.result);
    ASSERT_EQ (drawn.entities.size(), 3u);

    // Both heads are 15 by 11, their tops 5 above the line at y 470.
    const auto left = arrowBounds (drawn.entities[0]);
    const auto right = arrowBounds (drawn.entities[1]);

    // DXF y grows upwards, so the rectangle's y is the lowest corner: 464 + 11 = 475, which is 5
    // above the line. The heads stay inside the box, from 110 to 125 on the left and from 155 to
    // 170 on the right.
    EXPECT_EQ (left, juce::Rectangle<float> (110.0f, 464.0f, 15.0f, 11.0f));
    EXPECT_EQ (right, juce::Rectangle<float> (155.0f, 464.0f, 15.0f, 11.0f));
    EXPECT_EQ (drawn.entities[2].type, "LINE");
}

TEST (DrawingLineComponent, ArrowHeadsWidenWithTheLine)
{
    auto line = loadLine (" WIDTH=\"60\" HEIGHT=\"20\" LINE_TYPE=\"2\" LINE_THICKNESS=\"6\"");
    const auto drawn = drawItem (*line, { 0, 0 });

    ASSERT_EQ (drawn.entities.size(), 2u);
    // The width is the thickness plus ten, so 6 gives 16.
    EXPECT_EQ (arrowBounds (drawn.entities[0]).getHeight(), 16.0f);
}

TEST (DrawingLineComponent, SavesItsThicknessAndTypeAlwaysAndReadsOneWhenAbsent)
{
    auto line = loadLine ("");
    EXPECT_EQ (line->getLineType(), 1);
    EXPECT_EQ (line->getLineThickness(), 1);
    EXPECT_TRUE (savedAttributes (*line).endsWith (" LINE_THICKNESS=\"1\" LINE_TYPE=\"1\""));

    // Values outside the drawable range are neither clamped nor replaced: 25 and -2 are kept as
    // loaded and written back unchanged.
    auto loaded = loadLine (" LINE_TYPE=\"25\" LINE_THICKNESS=\"-2\"");
    EXPECT_EQ (loaded->getLineType(), 25);
    EXPECT_TRUE (savedAttributes (*loaded).endsWith (" LINE_THICKNESS=\"-2\" LINE_TYPE=\"25\""));
}

// Rows 89 and 71 reach the type and the thickness. Row 72 is the rectangle's fill, which a line
// has no use for, so it is refused.
TEST (DrawingLineComponent, ItsRowsSetThicknessAndType)
{
    auto line = loadLine (" LINE_TYPE=\"7\"");
    XObjectPropertyTable table;

    ASSERT_TRUE (line->XfillPropertyList (table, true, true));
    EXPECT_EQ ((int) table.XgetEntry (89)->XgetValue(), 7);

    EXPECT_TRUE (line->XsetPropertyValue (89, 12));
    EXPECT_TRUE (line->XsetPropertyValue (71, 3));
    EXPECT_EQ (line->getLineType(), 12);
    EXPECT_EQ (line->getLineThickness(), 3);
    EXPECT_TRUE (line->XisModified());
    EXPECT_FALSE (line->XsetPropertyValue (72, true));
}

TEST (DrawingLineComponent, ItsWebEntryLeavesTheTypeOut)
{
    XScopedShippedDefinitions definitions;
    auto line = loadLine (" COMP_ID=\"7\" LINE_TYPE=\"4\" LINE_THICKNESS=\"3\"");
    const auto entry = webEntryOf (*line);

    ASSERT_TRUE (entry.result);
    EXPECT_TRUE (entry.script.startsWith ("G_objectList[0] =\n{\nobjType:\"Line\", objName:\"X_7\", \n"));
    // The thickness is the last field before the closing brace, with no type after it, although
    // the line was loaded with type 4.
    EXPECT_TRUE (entry.script.endsWith (",\nlineThickness:3\n\n};\n"));
    EXPECT_EQ (entry.page, "   <!-- Line -->\n   <div class=\"XLineObject\" id=\"X_7_Obj\" ></div>\n");
}

// The clone copies the line's own values only when the target is a line too. For a label it logs
// an error instead, which the capture set up just before the call picks up.
TEST (DrawingLineComponent, ClonesTypeAndThicknessOnlyIntoALine)
{
    auto line = loadLine (" LINE_TYPE=\"9\" LINE_THICKNESS=\"2\"");
    auto copy = createObjectAs<XDrawingLineComponent> (112103);
    line->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getLineType(), 9);
    EXPECT_EQ (copy->getLineThickness(), 2);

    XLogCapture log (1);
    auto label = createObjectAs<XDrawingLabelComponent> (112100);
    line->XobjectClone (*label, true);
    EXPECT_TRUE (log.hasMessage ("XDrawingLineComponent::XobjectClone: Invalid object type!"));
}
