/*
 * Builds the outline of a pin as a closed path in the shape's own coordinates, not yet placed on a
 * component. makePinShape picks the outline by kind: straight-sided shapes go through polygon, the
 * audio shapes are drawn with curves, and kinds without an outline of their own share a plain
 * rectangle of 15 by 8. Each call returns a new path, so a caller may transform its copy freely.
 */
#include "gui/canvas/XGUIStyle.h"

#include <initializer_list>

namespace
{
    // Needs at least one point, since the first is read before the end is tested. The last point
    // is joined to the first by closing the path, so callers don't repeat it.
    juce::Path polygon (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path path;
        auto point = points.begin();
        path.startNewSubPath (*point);

        while (++point != points.end())
            path.lineTo (*point);

        path.closeSubPath();
        return path;
    }

    juce::Path pinRectangle()
    {
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, 15.0f, 8.0f);
        return path;
    }

    juce::Path diamond()   { return polygon ({ { 7.5f, 0.0f }, { 0.0f, 5.0f }, { 7.5f, 10.0f }, { 15.0f, 5.0f } }); }
}

juce::Path XGUIStyle::makePinShape (PinShape shape)
{
    juce::Path path;

    switch (shape)
    {
        case PinShape::audioInput:
            path.startNewSubPath (0.0f, 0.0f);
            path.lineTo (11.25f, 0.0f);
            // The control point at 15 pulls the side outwards without being reached: halfway
            // along, the curve is at 0.25 * 11.25 + 0.5 * 15 + 0.25 * 11.25 = 13.125.
            path.quadraticTo (15.0f, 4.0f, 11.25f, 8.0f);
            path.lineTo (0.0f, 8.0f);
            path.closeSubPath();
            return path;

        case PinShape::audioOutput:
            path.startNewSubPath (15.0f, 0.0f);
            path.lineTo (15.0f, 8.0f);
            path.lineTo (3.75f, 8.0f);
            // Mirror image of the input's curve, coming as near to the left edge as 1.875.
            path.quadraticTo (0.0f, 4.0f, 3.75f, 0.0f);
            path.closeSubPath();
            return path;

        case PinShape::audioInOut:
            path.startNewSubPath (7.5f, 0.0f);
            path.lineTo (11.25f, 0.0f);
            path.quadraticTo (15.0f, 4.0f, 11.25f, 8.0f);
            path.lineTo (3.75f, 8.0f);
            path.quadraticTo (0.0f, 4.0f, 3.75f, 0.0f);
            path.closeSubPath();
            return path;

        case PinShape::logicInput:       return polygon ({ { 0.0f, 0.0f }, { 15.0f, 4.0f }, { 0.0f, 8.0f } });
        case PinShape::logicOutput:      return polygon ({ { 0.0f, 4.0f }, { 15.0f, 0.0f }, { 15.0f, 8.0f } });
        case PinShape::logicInOut:       return polygon ({ { 0.0f, 4.0f }, { 7.5f, 0.0f }, { 15.0f, 4.0f }, { 7.5f, 8.0f } });

        case PinShape::numericInput:     return polygon ({ { 0.0f, 0.0f }, { 15.0f, 2.0f }, { 15.0f, 7.0f }, { 0.0f, 9.0f } });
        case PinShape::numericOutput:    return polygon ({ { 0.0f, 2.0f }, { 15.0f, 0.0f }, { 15.0f, 9.0f }, { 0.0f, 7.0f } });

        case PinShape::controlInOut:
        case PinShape::spareDiamond:
        case PinShape::numericInOut:     return diamond();

        case PinShape::danteReceive:
            return polygon ({ { 20.0f, 0.0f }, { 20.0f, 12.0f }, { 6.67f, 12.0f }, { 0.0f, 6.0f }, { 6.67f, 0.0f } });

        case PinShape::danteTransmit:
            return polygon ({ { 12.0f, 0.0f }, { 12.0f, 13.33f }, { 6.0f, 20.0f }, { 0.0f, 13.33f }, { 0.0f, 0.0f } });

        case PinShape::physicalPinClosed:
            return polygon ({ { 0.0f, 0.0f }, { 15.0f, 0.0f }, { 15.0f, 8.0f }, { 0.0f, 8.0f } });

        // Unlike the other outlines this one does not start at the origin: its bounds are 257, 40
        // with a size of 10 by 20, so placing it has to take the bounds into account.
        case PinShape::smallTriangle:    return polygon ({ { 257.0f, 50.0f }, { 267.0f, 40.0f }, { 267.0f, 60.0f } });

        // Listed one by one instead of under a default, so that a compiler can warn about a kind
        // added to the enum and forgotten here.
        case PinShape::controlInput:
        case PinShape::controlOutput:
        case PinShape::spareRectangle1:
        case PinShape::spareRectangle2:
        case PinShape::byteStreamInput:
        case PinShape::byteStreamOutput:
        case PinShape::byteStreamInOut:
        case PinShape::physicalPin:
            break;
    }

    return pinRectangle();
}
