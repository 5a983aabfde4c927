/*
 * Keeps a line's type and thickness and carries them through loading, saving, property editing,
 * cloning and export. The overrides for these steps call the base class first and go on to the
 * line's own two values when its result lets them. The type is one number that holds both
 * direction and arrow heads, and the DXF export picks the end points of the line from it.
 * Horizontal types go through a helper of their own because they may need arrow heads as well. The
 * web entry is built from the thickness and the object's name.
 */
#include "panels/XDrawingLineComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // The same two row numbers serve XfillPropertyList and XsetPropertyValue, so an edit comes
    // back under the number its row was filled with.
    constexpr int lineThicknessRow = 71;
    constexpr int lineTypeRow = 89;

    // Arrow heads keep this length at every thickness, while their width is the thickness plus the
    // second constant.
    constexpr int arrowLength = 15;
    constexpr int arrowWidthBeyondLine = 10;

    // The types come in groups of four, and each last value is the upper bound of its group. That
    // is why lastHorizontal shares the value 4 with horizontalArrows: one names the end of the
    // range, the other the type itself.
    enum LineType
    {
        horizontalLine = 1,
        horizontalLeftArrow = 2,
        horizontalRightArrow = 3,
        horizontalArrows = 4,
        lastHorizontal = 4,
        lastVertical = 8,
        lastUpward = 12,
        lastDownward = 16
    };
}

XDrawingLineComponent::XDrawingLineComponent() = default;

//==============================================================================
void XDrawingLineComponent::XobjectInitialize()
{
    lineType = horizontalLine;
    lineThickness = 1;
    XDrawingComponent::XobjectInitialize();
    addContainerKinds (panelAndSchematicContainerKinds);
    // Set after the base class has initialised, so 60 x 20 is the size that stands when this
    // method returns.
    setSize (60, 20);
}

void XDrawingLineComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDrawingComponent::XobjectClone (target, complete);

    auto* line = dynamic_cast<XDrawingLineComponent*> (&target);

    // The base call above has already run on the target by now, so a wrong class stops just the
    // copy of the line's own values.
    if (line == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingLineComponent::XobjectClone: Invalid object type!");
        return;
    }

    line->lineType = lineType;
    line->lineThickness = lineThickness;
}

bool XDrawingLineComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;

    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    lineThickness = XreadInteger (element, Attributes::lineThickness, 1);
    // The number is stored without a range check. A type of 20, for example, is kept, and the DXF
    // export reaches its final fallback with it.
    lineType = XreadInteger (element, Attributes::lineType, horizontalLine);
    return true;
}

bool XDrawingLineComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    // The chain stops at the first write that fails, so a false result can leave part of the
    // attributes in the stream.
    return XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XwriteAttribute (stream, Attributes::lineThickness, lineThickness)
        && XwriteAttribute (stream, Attributes::lineType, lineType);
}

bool XDrawingLineComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool readOnly = areOwnRowsReadOnly (permission1, permission2);
    table.XsetPropertyValue (lineThicknessRow, readOnly, lineThickness);
    table.XsetPropertyValue (lineTypeRow, readOnly, lineType);
    return true;
}

bool XDrawingLineComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // A row the base class takes ends here. The switch below sees the remaining numbers, and its
    // default answers false for a row that is not the line's either.
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case lineThicknessRow: lineThickness = (int) value; break;
        case lineTypeRow:      lineType = (int) value; break;
        default:               return false;
    }

    // Reached for the line's own two rows alone. Entering the value already held also marks the
    // object as modified, since nothing is compared first.
    XsetModified (true);
    return true;
}

//==============================================================================
bool XDrawingLineComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                  juce::Point<int> extent, int& handleCounter, juce::uint32 colour)
{
    if (! XDrawingComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, colour))
        return false;

    // The line takes its border colour; the colour argument has gone to the base class and is not
    // used for the line itself.
    const auto lineColour = getDXFColour (getBorderColour());
    const auto position = getDXFPosition (origin);
    const int left = position.x;
    const int top = position.y;
    const int right = left + getWidth();
    // Drawing y grows upwards while component y grows downwards, so the height is subtracted: a
    // top of 100 and a height of 20 give a bottom of 80.
    const int bottom = top - getHeight();
    const int middleX = left + getWidth() / 2;

    // The tests run in rising order, each starting above the group before it. Type 7 fails here,
    // lies above 4 and not above 8, and so becomes a vertical line.
    if (lineType >= horizontalLine && lineType <= lastHorizontal)
        return writeHorizontalLine (dxf, origin, handleCounter, lineColour);

    if (lineType > lastHorizontal && lineType <= lastVertical)
        return XUtility::XwriteDXFLine (dxf, handleCounter, middleX, top, middleX, bottom, lineColour);

    if (lineType > lastVertical && lineType <= lastUpward)
        return XUtility::XwriteDXFLine (dxf, handleCounter, left, bottom, right, top, lineColour);

    if (lineType > lastUpward && lineType <= lastDownward)
        return XUtility::XwriteDXFLine (dxf, handleCounter, left, top, right, bottom, lineColour);

    // A type outside the four groups does not fail the export by itself; the result is that of
    // writing this line without length.
    return XUtility::XwriteDXFLine (dxf, handleCounter, 0, 0, 0, 0, lineColour);
}

bool XDrawingLineComponent::writeHorizontalLine (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter,
                                                 juce::uint32 colour) const
{
    const int left = origin.x + getX();
    const int right = left + getWidth();
    // Works out the middle height directly from the origin. With origin y 100, getY() 30 and
    // height 20 the line lies at 100 - 10 - 30 = 60.
    const int lineY = origin.y - getHeight() / 2 - getY();
    const int arrowWidth = lineThickness + arrowWidthBeyondLine;
    // The hatch is placed by its top edge, so half the width is added to centre it on the line.
    // Thickness 1 gives width 11, and 11 / 2 is 5 in whole numbers, so the top lies at 65 for a
    // line at 60.
    const int arrowTop = lineY + arrowWidth / 2;

    if ((lineType == horizontalLeftArrow || lineType == horizontalArrows)
        && ! XUtility::XwriteDXFPolygonHatch (dxf, handleCounter, arrowLength, arrowWidth, true, colour, left, arrowTop))
        return false;

    // Type 4 passes both this test and the one above and so gets two heads. This one starts 15
    // before the right end, so that its far side meets the end of the line.
    if ((lineType == horizontalRightArrow || lineType == horizontalArrows)
        && ! XUtility::XwriteDXFPolygonHatch (dxf, handleCounter, arrowLength, arrowWidth, false, colour,
                                              right - arrowLength, arrowTop))
        return false;

    return XUtility::XwriteDXFLine (dxf, handleCounter, left, lineY, right, lineY, colour);
}

bool XDrawingLineComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                               ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    return writeWebEntry (pageStream, scriptStream, pageMap, pageIndex, objectCounter, "Line",
                          "lineThickness:" + juce::String (lineThickness) + "\n",
                          "   <!-- Line -->\n"
                          "   <div class=\"XLineObject\" id=\"" + getWebObjectName() + "_Obj\" ></div>\n");
}
