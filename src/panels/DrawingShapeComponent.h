#pragma once

#include "panels/DrawingOutline.h"
#include "panels/XDrawingComponent.h"

/**
    The base of the closed drawing shapes, the rectangle and the ellipse: it
    keeps their outline (DrawingOutline) and loads, saves and edits it, so a
    shape adds only its default size, its drawing and its web entry. Shapes
    may be placed on the panels and on both schematics.

    Saved: the drawing component's attributes, then LINE_THICKNESS always and
    FILL_AREA="TRUE" when filled. Property rows 71 (line thickness) and 72
    (fill area).

    Owned by its container; message thread only.
*/
class DrawingShapeComponent : public XDrawingComponent
{
public:
    //==============================================================================
    /** The outline back to its defaults, the drawing initialisation, then the
        schematics added to the container kinds. */
    void XobjectInitialize() override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The drawing component's rows first; rows 71 and 72 mark the shape as
        modified. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    int getLineThickness() const noexcept     { return outline.lineThickness; }
    bool isFilled() const noexcept            { return outline.fillArea; }

protected:
    DrawingShapeComponent();

    /** Gives the target this shape's outline; the caller has checked that the
        target is a shape of its own class. */
    void copyOutlineTo (DrawingShapeComponent& target) const     { target.outline = outline; }

private:
    DrawingOutline outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawingShapeComponent)
};
