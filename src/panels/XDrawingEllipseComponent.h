#pragma once

#include "panels/DrawingShapeComponent.h"

/**
    An ellipse inscribed in the item's box, outlined or filled with the object
    colour (type identifiers 112104 and 70017; 60 x 40 by default; panels and
    both schematics).

    Saved and edited as every shape (DrawingShapeComponent): LINE_THICKNESS
    always, FILL_AREA="TRUE" when filled; property rows 71 and 72.

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the ellipse's own.
*/
class XDrawingEllipseComponent : public DrawingShapeComponent
{
public:
    XDrawingEllipseComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** When filled a fill in the object colour bounded by the ellipse, then
        the ellipse in the border colour. The ellipse's handle is taken from
        the counter first, so the fill can refer to it. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** A "SolidEllipse" when filled, else an "Ellipse", with its half axes. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingEllipseComponent)
};
