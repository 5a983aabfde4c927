#pragma once

#include "panels/XDrawingComponent.h"

/**
    A straight line across the item's box, with or without arrow heads (type
    identifiers 112103 and 70016; 60 x 20 by default; panels and both
    schematics).

    The line type says how the line crosses the box: 1 to 4 horizontally
    through the middle (2 an arrow head at the left end, 3 at the right, 4 at
    both), 5 to 8 vertically through the middle, 9 to 12 from the bottom-left
    to the top-right corner, 13 to 16 from the top-left to the bottom-right
    corner (the same arrow variants). A type outside 1 to 16 is kept as
    loaded and drawn as a point at the drawing's origin.

    Saved: LINE_THICKNESS and LINE_TYPE, always. Property rows 71 (line
    thickness) and 89 (line type).

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the line's own.
*/
class XDrawingLineComponent : public XDrawingComponent
{
public:
    XDrawingLineComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The line in the border colour; a horizontal line's arrow heads (length
        15, width thickness + 10) come before it. Vertical and diagonal lines
        are drawn without arrow heads. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    int getLineType() const noexcept          { return lineType; }
    int getLineThickness() const noexcept     { return lineThickness; }

private:
    bool writeHorizontalLine (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter,
                              juce::uint32 colour) const;

    int lineType = 1;
    int lineThickness = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingLineComponent)
};
