#pragma once

#include "panels/DrawingOutline.h"
#include "panels/XDrawingComponent.h"

/**
    An ellipse inscribed in the item's box, outlined or filled with the object
    colour (type identifiers 112104 and 70017; 60 x 40 by default; panels and
    both schematics).

    Saved: LINE_THICKNESS always, FILL_AREA="TRUE" when filled. Property rows
    71 (line thickness) and 72 (fill area).

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the ellipse's own.
*/
class XDrawingEllipseComponent : public XDrawingComponent
{
public:
    XDrawingEllipseComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** When filled a fill in the object colour bounded by the ellipse, then
        the ellipse in the border colour. The ellipse's handle is taken from
        the counter first, so the fill can refer to it. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** A "SolidEllipse" when filled, else an "Ellipse", with its half axes. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    int getLineThickness() const noexcept     { return outline.lineThickness; }
    bool isFilled() const noexcept            { return outline.fillArea; }

private:
    DrawingOutline outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingEllipseComponent)
};
