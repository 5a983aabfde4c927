/*
 * Exports an ellipse as wide and high as the item's box to the drawing and to the web panel, and
 * passes its outline settings on to a clone. The fill state and line thickness come from the shape
 * base, and both exports branch on the fill state.
 */
#include "panels/XDrawingEllipseComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"

XDrawingEllipseComponent::XDrawingEllipseComponent() = default;

//==============================================================================
void XDrawingEllipseComponent::XobjectInitialize()
{
    DrawingShapeComponent::XobjectInitialize();
    setSize (60, 40);
}

void XDrawingEllipseComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    DrawingShapeComponent::XobjectClone (target, complete);

    // The inherited part is already copied by now, so a target of another class keeps that part
    // and lacks only the outline settings.
    auto* ellipse = dynamic_cast<XDrawingEllipseComponent*> (&target);

    if (ellipse == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingEllipseComponent::XobjectClone: Invalid object type!");
        return;
    }

    copyOutlineTo (*ellipse);
}

//==============================================================================
bool XDrawingEllipseComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                     juce::Point<int>, int& handleCounter, juce::uint32)
{
    const auto position = getDXFPosition (origin);

    // The fill refers to its boundary, so the ellipse's handle is reserved before the fill takes one.
    int ellipseHandle = handleCounter++;

    // With the counter at 40, the outline owns 40 and the fill takes its handles from 41 on. An
    // unfilled ellipse skips the fill but still uses its one handle.
    if (isFilled()
        && ! XUtility::XwriteDXFEllipseHatch (dxf, handleCounter, ellipseHandle, getWidth(), getHeight(),
                                              getDXFColour (getComponentColour()), position.x, position.y))
        return false;

    return XUtility::XwriteDXFEllipse (dxf, ellipseHandle, getWidth(), getHeight(),
                                       getDXFColour (getBorderColour()), position.x, position.y);
}

bool XDrawingEllipseComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                  ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    // The half axes are whole numbers, rounded down: a box 45 wide and 40 high gives 22 and 20.
    return writeWebEntry (pageStream, scriptStream, pageMap, pageIndex, objectCounter,
                          isFilled() ? "SolidEllipse" : "Ellipse",
                          "lineThickness:" + juce::String (getLineThickness())
                              + ", halfWidth:" + juce::String (getWidth() / 2)
                              + ", halfHeight:" + juce::String (getHeight() / 2) + "\n",
                          "   <!-- Ellipse -->\n"
                          "   <div class=\"XEllipseObject\" id=\"" + getWebObjectName() + "_Obj\" ></div>\n");
}
