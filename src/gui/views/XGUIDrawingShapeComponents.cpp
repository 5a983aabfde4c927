/*
 * Refreshes, hit-tests and paints the outlined shape elements. A refresh copies the line thickness
 * and fill flag from the model, and hit tests and painting work from those copies, so a changed
 * model shows only after the next refresh. Painting still asks for the model, but only to draw
 * nothing when there is none.
 */
#include "gui/views/XGUIDrawingShapeComponents.h"

#include "panels/DrawingShapeComponent.h"

DrawingShapeComponent* OutlinedDrawingElement::getShapeModel() const
{
    return dynamic_cast<DrawingShapeComponent*> (XgetDataModel());
}

void OutlinedDrawingElement::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();

    // With no shape model the last thickness and fill flag stay as they were.
    if (auto* shape = getShapeModel())
    {
        lineThickness = shape->getLineThickness();
        filled = shape->isFilled();
    }

    repaint();
}

//==============================================================================
bool XGUIDrawingRectangleComponent::hitTest (int pointX, int pointY)
{
    if (XisSelected() || isFilled())
        return true;

    // With thickness 2, m is 5: in a width of 100, x from 6 to 94 counts as inside and misses when
    // y is inside too.
    const int m = getLineThickness() + 3;
    return ! (pointX > m && pointX < getWidth() - m && pointY > m && pointY < getHeight() - m);
}

void XGUIDrawingRectangleComponent::paint (juce::Graphics& g)
{
    if (getShapeModel() == nullptr)
        return;

    // Only the clip is filled, so a small repaint of a large rectangle stays cheap.
    const auto clip = g.getClipBounds();
    const int t = getLineThickness();

    if (isFilled())
    {
        g.setColour (getComponentColour());
        g.fillRect (clip);
    }

    // A clip wholly inside the outline skips it: with thickness 2 and a size of 100 x 100, a clip
    // from 2 to 98 both ways draws no border.
    if (clip.getX() < t || clip.getY() < t || clip.getRight() > getWidth() - t || clip.getBottom() > getHeight() - t)
    {
        g.setColour (getBorderColour());
        g.drawRect (getLocalBounds(), t);
    }
}

//==============================================================================
bool XGUIDrawingEllipseComponent::hitTest (int pointX, int pointY)
{
    if (XisSelected() || isFilled())
        return true;

    // The point is mapped onto the circle of the shorter side.
    const double d = juce::jmin (getWidth(), getHeight());
    // In 200 x 100 with thickness 1, d is 100; point (194, 50) maps to (97, 50), so r is 47,
    // between 46 and 50, and hits. Point (190, 50) gives 45 and misses. The jmax avoids dividing
    // by zero in an empty component.
    const double px = pointX * d / juce::jmax (1, getWidth());
    const double py = pointY * d / juce::jmax (1, getHeight());
    const double r = std::hypot (px - d / 2.0, py - d / 2.0);
    return r > d / 2.0 - getLineThickness() - 3 && r < d / 2.0;
}

void XGUIDrawingEllipseComponent::paint (juce::Graphics& g)
{
    if (getShapeModel() == nullptr)
        return;

    const int t = getLineThickness();

    if (isFilled())
    {
        g.setColour (getComponentColour());
        g.fillEllipse (getLocalBounds().toFloat());
    }

    const float inset = (float) juce::jmax (1, t / 2);
    g.setColour (getBorderColour());
    g.drawEllipse (inset, inset, (float) (getWidth() - t), (float) (getHeight() - t), (float) t);
}
