#pragma once

#include "panels/DrawingShapeComponent.h"

/**
    A rectangle, outlined or filled with the object colour (type identifiers
    112102 and 70011; 60 x 60 by default; panels and both schematics).

    Saved and edited as every shape (DrawingShapeComponent): LINE_THICKNESS
    always, FILL_AREA="TRUE" when filled; property rows 71 and 72.

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the rectangle's own.
*/
class XDrawingRectangleComponent : public DrawingShapeComponent
{
public:
    XDrawingRectangleComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** When filled a fill in the object colour, then the outline in the
        border colour; square corners. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** A "SolidRectangle" when filled, else a "Rectangle". */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingRectangleComponent)
};
