/*
 * Draws a rectangle into the DXF drawing and describes it for the web panel, with fill and outline
 * thickness held by the shape base class. That class also takes part in initialising and cloning,
 * so the code here adds the default size, the copy of the outline values and the two outputs.
 */
#include "panels/XDrawingRectangleComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"

XDrawingRectangleComponent::XDrawingRectangleComponent() = default;

//==============================================================================
void XDrawingRectangleComponent::XobjectInitialize()
{
    DrawingShapeComponent::XobjectInitialize();
    // Follows the base class call so that 60 x 60 is the final default size.
    setSize (60, 60);
}

void XDrawingRectangleComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    DrawingShapeComponent::XobjectClone (target, complete);

    auto* rectangle = dynamic_cast<XDrawingRectangleComponent*> (&target);

    if (rectangle == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingRectangleComponent::XobjectClone: Invalid object type!");
        return;
    }

    // Runs after the class check because the outline values go into another rectangle, not into a
    // general object.
    copyOutlineTo (*rectangle);
}

//==============================================================================
bool XDrawingRectangleComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                       juce::Point<int>, int& handleCounter, juce::uint32)
{
    const auto position = getDXFPosition (origin);

    // The fill is written before the outline, so the border comes later in the file than the area
    // it surrounds. A failed fill ends the export without an outline. The extent and the passed
    // colour are not used: both parts take their colours from the object.
    if (isFilled()
        && ! XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, position.x, position.y, getWidth(), getHeight(), 0,
                                                getDXFColour (getComponentColour())))
        return false;

    return XUtility::XwriteDXFRoundedRectangle (dxf, handleCounter, position.x, position.y, getWidth(), getHeight(), 0,
                                                getDXFColour (getBorderColour()));
}

bool XDrawingRectangleComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                    ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    return writeWebEntry (pageStream, scriptStream, pageMap, pageIndex, objectCounter,
                          isFilled() ? "SolidRectangle" : "Rectangle",
                          "lineThickness:" + juce::String (getLineThickness()) + "\n",
                          "   <!-- Rectangle -->\n"
                          "   <div class=\"XRectangleObject\" id=\"" + getWebObjectName() + "_Obj\" ></div>\n");
}
