/*
 * Checks an ellipse as DXF entities, as a web entry and through save, load and clone. A filled
 * ellipse is drawn as two entities linked by handles, an unfilled one as a single entity. The
 * numbers passed to getInt are DXF group codes: 5 is an entity's own handle, 330 a reference to
 * another one and 420 a true colour.
 */
#include "panels/XDrawingEllipseComponent.h"
#include "panels/XDrawingRectangleComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XDrawingEllipseComponent> loadEllipse (const juce::String& attributes)
    {
        return loadItem<XDrawingEllipseComponent> (112104, attributes);
    }
}

TEST (DrawingEllipseComponent, ItsFillRefersToTheHandleKeptForTheEllipse)
{
    auto ellipse = loadEllipse (" X=\"10\" Y=\"20\" WIDTH=\"60\" HEIGHT=\"40\" COMP_COLOR=\"Red\" BORDER_COLOR=\"Lime\""
                                " FILL_AREA=\"TRUE\"");
    // The outline's handle 1000 is set aside first, although the fill is written before it. The
    // fill can thus refer to an entity that comes later in the file, and with 1001 for itself the
    // counter ends at 1002.
    const auto drawn = drawItem (*ellipse, { 100, 200 }, 1000);

    ASSERT_TRUE (drawn.result);
    ASSERT_EQ (drawn.entities.size(), 2u);
    EXPECT_EQ (drawn.handleCounter, 1002);

    const auto& fill = drawn.entities[0];
    const auto& outline = drawn.entities[1];

    EXPECT_EQ (fill.type, "HATCH");
    EXPECT_EQ (fill.getInt (5), 1001);
    EXPECT_EQ (fill.getInt (330), 1000);
    // The fill takes its colour from COMP_COLOR and the outline from BORDER_COLOR.
    EXPECT_EQ (fill.getInt (420), 0xFF0000);

    EXPECT_EQ (outline.type, "ELLIPSE");
    EXPECT_EQ (outline.getInt (5), 1000);
    EXPECT_EQ (outline.getInt (420), 0x00FF00);
    // The centre is 100 + 10 + 30 = 140 across. DXF counts y upward, so downward distances are
    // subtracted from the offset: 200 - 20 - 20 = 160.
    EXPECT_EQ (outline.getInt (10), 140);
    EXPECT_EQ (outline.getInt (20), 160);
}

TEST (DrawingEllipseComponent, AnOutlinedEllipseIsOneEntity)
{
    auto ellipse = loadEllipse (" WIDTH=\"60\" HEIGHT=\"40\"");
    const auto drawn = drawItem (*ellipse, { 0, 0 }, 1000);

    ASSERT_TRUE (drawn.result);
    ASSERT_EQ (drawn.entities.size(), 1u);
    EXPECT_EQ (drawn.entities[0].type, "ELLIPSE");
    EXPECT_EQ (drawn.entities[0].getInt (5), 1000);
    EXPECT_EQ (drawn.handleCounter, 1001);
}

TEST (DrawingEllipseComponent, ItsWebEntryHasItsHalfAxes)
{
    XScopedShippedDefinitions definitions;

    for (const bool filled : { false, true })
    {
        // The odd sizes show that the half axes are cut to whole numbers: 61 / 2 gives 30 and 41 /
        // 2 gives 20.
        auto ellipse = loadEllipse (" COMP_ID=\"2\" WIDTH=\"61\" HEIGHT=\"41\" LINE_THICKNESS=\"3\""
                                    + juce::String (filled ? " FILL_AREA=\"TRUE\"" : ""));
        const auto entry = webEntryOf (*ellipse);

        ASSERT_TRUE (entry.result);
        // Filling changes just the kind named in the script; the page markup is the same for both.
        EXPECT_TRUE (entry.script.contains (juce::String ("objType:\"") + (filled ? "SolidEllipse" : "Ellipse") + "\", ")) << filled;
        EXPECT_TRUE (entry.script.endsWith (",\nlineThickness:3, halfWidth:30, halfHeight:20\n\n};\n")) << filled;
        EXPECT_EQ (entry.page, "   <!-- Ellipse -->\n   <div class=\"XEllipseObject\" id=\"X_2_Obj\" ></div>\n");
    }
}

TEST (DrawingEllipseComponent, SavesLoadsAndClonesItsOutline)
{
    auto ellipse = loadEllipse (" LINE_THICKNESS=\"2\" FILL_AREA=\"TRUE\"");
    EXPECT_TRUE (savedAttributes (*ellipse).endsWith (" LINE_THICKNESS=\"2\" FILL_AREA=\"TRUE\""));

    // Row 72 is the fill switch. Once it is off, FILL_AREA is left out of the saved text and not
    // written as false.
    EXPECT_TRUE (ellipse->XsetPropertyValue (72, false));
    EXPECT_TRUE (savedAttributes (*ellipse).endsWith (" LINE_THICKNESS=\"2\""));

    auto copy = createObjectAs<XDrawingEllipseComponent> (112104);
    ellipse->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getLineThickness(), 2);
    EXPECT_FALSE (copy->isFilled());

    XLogCapture log (1);
    auto rectangle = createObjectAs<XDrawingRectangleComponent> (112102);
    ellipse->XobjectClone (*rectangle, true);
    EXPECT_TRUE (log.hasMessage ("XDrawingEllipseComponent::XobjectClone: Invalid object type!"));
    // The source has a thickness of 2, so a remaining 1 proves that the refused clone did not copy
    // the outline into the rectangle.
    EXPECT_EQ (rectangle->getLineThickness(), 1);
}
