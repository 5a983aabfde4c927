#pragma once

#include <juce_core/juce_core.h>

class XObjectPropertyTable;

/**
    The outline and fill of a closed drawing shape (rectangle, ellipse): its
    line thickness and whether the shape is filled with the object colour.

    Saved: LINE_THICKNESS always; FILL_AREA="TRUE" only when filled. Absent
    on load: thickness 1, not filled. Property rows 71 (line thickness) and
    72 (fill area).

    A plain value owned by its shape; message thread only.
*/
struct DrawingOutline
{
    static constexpr int lineThicknessRow = 71;
    static constexpr int fillAreaRow = 72;

    int lineThickness = 1;
    bool fillArea = false;

    void load (const juce::XmlElement& element);

    /** False at the first refused write. */
    bool save (juce::OutputStream& stream) const;

    void fillRows (XObjectPropertyTable& table, bool readOnly) const;

    /** Takes rows 71 and 72 (true); any other row is not its own (false). */
    bool setRow (int propertyNumber, const juce::var& value);
};
