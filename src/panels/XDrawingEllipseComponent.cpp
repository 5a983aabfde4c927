#include "panels/XDrawingEllipseComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"

XDrawingEllipseComponent::XDrawingEllipseComponent() = default;

//==============================================================================
void XDrawingEllipseComponent::XobjectInitialize()
{
    outline = {};
    XDrawingComponent::XobjectInitialize();
    addContainerKinds (panelAndSchematicContainerKinds);
    setSize (60, 40);
}

void XDrawingEllipseComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDrawingComponent::XobjectClone (target, complete);

    auto* ellipse = dynamic_cast<XDrawingEllipseComponent*> (&target);

    if (ellipse == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingEllipseComponent::XobjectClone: Invalid object type!");
        return;
    }

    ellipse->outline = outline;
}

bool XDrawingEllipseComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    outline.load (element);
    return true;
}

bool XDrawingEllipseComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && outline.save (stream);
}

bool XDrawingEllipseComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    outline.fillRows (table, areOwnRowsReadOnly (permission1, permission2));
    return true;
}

bool XDrawingEllipseComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (! outline.setRow (propertyNumber, value))
        return false;

    XsetModified (true);
    return true;
}

//==============================================================================
bool XDrawingEllipseComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                     juce::Point<int>, int& handleCounter, juce::uint32)
{
    const auto position = getDXFPosition (origin);

    // The fill refers to its boundary, so the ellipse's handle is reserved before the fill takes one.
    int ellipseHandle = handleCounter++;

    if (outline.fillArea
        && ! XUtility::XwriteDXFEllipseHatch (dxf, handleCounter, ellipseHandle, getWidth(), getHeight(),
                                              getDXFColour (getComponentColour()), position.x, position.y))
        return false;

    return XUtility::XwriteDXFEllipse (dxf, ellipseHandle, getWidth(), getHeight(),
                                       getDXFColour (getBorderColour()), position.x, position.y);
}

bool XDrawingEllipseComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                  ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    return writeWebEntry (pageStream, scriptStream, pageMap, pageIndex, objectCounter,
                          outline.fillArea ? "SolidEllipse" : "Ellipse",
                          "lineThickness:" + juce::String (outline.lineThickness)
                              + ", halfWidth:" + juce::String (getWidth() / 2)
                              + ", halfHeight:" + juce::String (getHeight() / 2) + "\n",
                          "   <!-- Ellipse -->\n"
                          "   <div class=\"XEllipseObject\" id=\"" + getWebObjectName() + "_Obj\" ></div>\n");
}
