#pragma once

#include "panels/DrawingOutline.h"
#include "panels/XDrawingComponent.h"

/**
    A rectangle, outlined or filled with the object colour (type identifiers
    112102 and 70011; 60 x 60 by default; panels and both schematics).

    Saved: LINE_THICKNESS always, FILL_AREA="TRUE" when filled. Property rows
    71 (line thickness) and 72 (fill area).

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the rectangle's own.
*/
class XDrawingRectangleComponent : public XDrawingComponent
{
public:
    XDrawingRectangleComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** When filled a fill in the object colour, then the outline in the
        border colour; square corners. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** A "SolidRectangle" when filled, else a "Rectangle". */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    int getLineThickness() const noexcept     { return outline.lineThickness; }
    bool isFilled() const noexcept            { return outline.fillArea; }

private:
    DrawingOutline outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingRectangleComponent)
};
