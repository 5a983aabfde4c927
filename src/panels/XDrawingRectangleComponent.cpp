#include "panels/XDrawingRectangleComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"

XDrawingRectangleComponent::XDrawingRectangleComponent() = default;

//==============================================================================
void XDrawingRectangleComponent::XobjectInitialize()
{
    outline = {};
    XDrawingComponent::XobjectInitialize();
    addContainerKinds (panelAndSchematicContainerKinds);
    setSize (60, 60);
}

void XDrawingRectangleComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDrawingComponent::XobjectClone (target, complete);

    auto* rectangle = dynamic_cast<XDrawingRectangleComponent*> (&target);

    if (rectangle == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingRectangleComponent::XobjectClone: Invalid object type!");
        return;
    }

    rectangle->outline = outline;
}

bool XDrawingRectangleComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    outline.load (element);
    return true;
}

bool XDrawingRectangleComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && outline.save (stream);
}

bool XDrawingRectangleComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    outline.fillRows (table, areOwnRowsReadOnly (permission1, permission2));
    return true;
}

bool XDrawingRectangleComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (! outline.setRow (propertyNumber, value))
        return false;

    XsetModified (true);
    return true;
}

//==============================================================================
bool XDrawingRectangleComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                       juce::Point<int>, int& handleCounter, juce::uint32)
{
    const auto position = getDXFPosition (origin);

    if (outline.fillArea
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
                          outline.fillArea ? "SolidRectangle" : "Rectangle",
                          "lineThickness:" + juce::String (outline.lineThickness) + "\n",
                          "   <!-- Rectangle -->\n"
                          "   <div class=\"XRectangleObject\" id=\"" + getWebObjectName() + "_Obj\" ></div>\n");
}
