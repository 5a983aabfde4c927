#pragma once

#include "gui/views/XGUIDrawingComponent.h"

class DrawingShapeComponent;

/**
    The base of the rectangle and ellipse elements: the line thickness and
    fill flag of the model (DrawingShapeComponent), read at every refresh.
    They paint only their shape, without frame or overlay wash, and take
    the mouse only on their outline unless filled or selected.
*/
class OutlinedDrawingElement : public XGUIDrawingInactiveComponent
{
public:
    explicit OutlinedDrawingElement (XComponent* dataModel) : XGUIDrawingInactiveComponent (dataModel) {}

    /** The sizable part, then the thickness and the fill flag. */
    void XobtainDataFromModel() override;

    int getLineThickness() const noexcept   { return lineThickness; }
    bool isFilled() const noexcept          { return filled; }

protected:
    DrawingShapeComponent* getShapeModel() const;

private:
    int lineThickness = 1;
    bool filled = false;
};

//==============================================================================
/** The rectangle element (XDrawingRectangleComponent, GUI type 501311): an
    outline in the border colour, filled with the component colour when the
    model says so. Unfilled, it is hit only within thickness + 3 pixels of an
    edge. */
class XGUIDrawingRectangleComponent final : public OutlinedDrawingElement
{
public:
    explicit XGUIDrawingRectangleComponent (XComponent* dataModel) : OutlinedDrawingElement (dataModel) {}

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
};

/** The ellipse element (XDrawingEllipseComponent, GUI type 501315): an
    outline in the border colour, filled with the component colour when the
    model says so. Unfilled, it is hit only on a ring inside its circle as
    wide as thickness + 3 pixels. */
class XGUIDrawingEllipseComponent final : public OutlinedDrawingElement
{
public:
    explicit XGUIDrawingEllipseComponent (XComponent* dataModel) : OutlinedDrawingElement (dataModel) {}

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
};
