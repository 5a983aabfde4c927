#pragma once

#include "gui/views/XGUIDrawingComponent.h"

class XDrawingLineComponent;

/**
    The line and arrow element (XDrawingLineComponent, GUI type 501314): by
    LINE_TYPE a horizontal (1-4), vertical (5-8), rising (9-12) or falling
    (13-16) line in the border colour; in each group a plain line, an arrow
    one way, the other way, and two arrows out of the centre. Arrow heads
    are max(10, 2t) wide and max(20, 4t) long for a thickness t. Another
    type draws nothing.

    It takes the mouse only within thickness + 3 pixels of its line, or
    everywhere while selected or of another type.

    Message thread only.
*/
class XGUIDrawingLineComponent final : public XGUIDrawingInactiveComponent
{
public:
    explicit XGUIDrawingLineComponent (XComponent* dataModel) : XGUIDrawingInactiveComponent (dataModel) {}

    /** The sizable part, then the type and the thickness. */
    void XobtainDataFromModel() override;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    int getLineType() const noexcept        { return lineType; }
    int getLineThickness() const noexcept   { return lineThickness; }

    static int getArrowHeadWidth (int thickness) noexcept   { return juce::jmax (10, 2 * thickness); }
    static int getArrowHeadLength (int thickness) noexcept  { return juce::jmax (20, 4 * thickness); }

    /** The path the type draws in a size; empty for another type. */
    static juce::Path makeShape (int lineType, int thickness, int width, int height);

private:
    int lineType = 1;
    int lineThickness = 1;
};
