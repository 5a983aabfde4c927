/*
 * Draws a line or arrow chosen by one type number, which splits into a direction group and an
 * arrow style. A refresh copies the type and thickness from the model, and both painting and hit
 * testing work from those copies. The two must agree on where each group's line runs, or the mouse
 * would miss the visible line.
 */
#include "gui/views/XGUIDrawingLineComponent.h"

#include "panels/XDrawingLineComponent.h"

namespace
{
    // Types count through the four styles of one group before the next group starts: type 11 gives
    // (11 - 1) / 4 = 2, rising, and (11 - 1) % 4 = 2, backwardArrow.
    enum Group { horizontal = 0, vertical = 1, rising = 2, falling = 3 };
    enum Style { plainLine = 0, forwardArrow = 1, backwardArrow = 2, arrowsFromCentre = 3 };

    // Must be checked before groupOf and styleOf: type 0 would give group 0 and style -1, and so
    // be drawn as a horizontal double arrow.
    bool isKnownType (int type)     { return type >= 1 && type <= 16; }
    int groupOf (int type)          { return (type - 1) / 4; }
    int styleOf (int type)          { return (type - 1) % 4; }
}

void XGUIDrawingLineComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();

    if (auto* line = dynamic_cast<XDrawingLineComponent*> (XgetDataModel()))
    {
        lineType = line->getLineType();
        lineThickness = line->getLineThickness();
    }

    repaint();
}

bool XGUIDrawingLineComponent::hitTest (int pointX, int pointY)
{
    if (XisSelected() || ! isKnownType (lineType))
        return true;

    // The comparisons below are strict, so a thickness of 1 gives m = 4 and accepts points up to 3
    // pixels away.
    const int m = lineThickness + 3;
    // The width divides in the diagonal cases, so it is kept at 1 or more.
    const int w = juce::jmax (1, getWidth()), h = getHeight();

    switch (groupOf (lineType))
    {
        case horizontal: return std::abs (pointY - h / 2) < m;
        case vertical:   return std::abs (pointX - w / 2) < m;
        // The distance is measured vertically, not at right angles to the line. At 200 by 100,
        // pointX 50 puts the line at 100 - 25 = 75, and a thickness of 1 accepts pointY 72 to 78.
        case rising:     return std::abs (pointY - (h - pointX * h / w)) < m;
        default:         return std::abs (pointY - pointX * h / w) < m;
    }
}

juce::Path XGUIDrawingLineComponent::makeShape (int type, int thickness, int width, int height)
{
    juce::Path path;

    if (! isKnownType (type))
        return path;

    const float w = (float) width, h = (float) height;
    // Whole-pixel halves, as in hitTest: a width of 101 gives 50, not 50.5.
    const float halfW = (float) (width / 2), halfH = (float) (height / 2);
    const float t = (float) thickness;
    // The heads stop shrinking on thin lines: thickness 1 gives 10 by 20, thickness 6 gives 12 by
    // 24.
    const float headWidth = (float) getArrowHeadWidth (thickness), headLength = (float) getArrowHeadLength (thickness);

    // Each group's line in the direction of its single arrow, and its centre
    // (exact for the diagonals).
    juce::Line<float> line;
    juce::Point<float> centre (halfW, halfH);

    switch (groupOf (type))
    {
        case horizontal: line = { 0.0f, halfH, w, halfH }; break;
        // Runs from bottom to top, so the forward arrow points up and the backward one down.
        case vertical:   line = { halfW, h, halfW, 0.0f }; break;
        case rising:     line = { 0.0f, h, w, 0.0f }; centre = { w / 2.0f, h / 2.0f }; break;
        default:         line = { 0.0f, 0.0f, w, h };  centre = { w / 2.0f, h / 2.0f }; break;
    }

    switch (styleOf (type))
    {
        case plainLine:
        {
            // The line is turned into its outline, because paint fills the returned path and a
            // bare line has no area to fill.
            juce::Path stroke;
            stroke.startNewSubPath (line.getStart());
            stroke.lineTo (line.getEnd());
            juce::PathStrokeType (t).createStrokedPath (path, stroke);
            break;
        }

        case forwardArrow:
            path.addArrow (line, t, headWidth, headLength);
            break;

        case backwardArrow:
            path.addArrow (line.reversed(), t, headWidth, headLength);
            break;

        default:
            // Both arrows start at the centre, so each head lies at an outer end.
            path.addArrow ({ centre, line.getEnd() }, t, headWidth, headLength);
            path.addArrow ({ centre, line.getStart() }, t, headWidth, headLength);
            break;
    }

    return path;
}

void XGUIDrawingLineComponent::paint (juce::Graphics& g)
{
    if (XgetDataModel() == nullptr)
        return;

    // The base paint is not called, so the path is all that is drawn here.
    g.setColour (getBorderColour());
    g.fillPath (makeShape (lineType, lineThickness, getWidth(), getHeight()));
}
