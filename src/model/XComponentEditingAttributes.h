#pragma once

#include "model/XBaseObject.h"

/**
    Where a container's child editor window was: its position and size on the
    screen and the zoom of its canvas. The container owns the record (created
    on demand, parent null); the editor panel fills it when it opens the
    window and keeps it up to date while the window is moved, sized or zoomed;
    it is saved as the container's "EDIT_ATTR" element so that the window
    reopens where it was.

    Saved: X and Y when 1 or more, WIDTH and HEIGHT when above 0, SCALE when
    below 1.0. Absent on load: 0, and a scale of 1.0. Initialising and cloning
    leave the five values alone.

    Message thread. Writes stop at the first refused one with false.
*/
class XComponentEditingAttributes : public XBaseObject
{
public:
    XComponentEditingAttributes() = default;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole element: line feed, "<EDIT_ATTR", the attributes, ">", line
        feed, "</EDIT_ATTR>". */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** Store new values and return true, or return false when both equal the
        stored ones. */
    bool XsetPosition (int newX, int newY);
    bool XsetSize (int newWidth, int newHeight);

    /** Stores the scale unless it differs from the stored one by less than
        0.01 (then false and nothing changes). */
    bool XsetScale (double newScale);

    int getX() const noexcept              { return x; }
    int getY() const noexcept              { return y; }
    int getWidth() const noexcept          { return width; }
    int getHeight() const noexcept         { return height; }
    double getScale() const noexcept       { return scale; }

private:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XComponentEditingAttributes)
};

//==============================================================================
/** The editing attributes record that containers create; nothing of its own. */
class XContainerEditingAttributes final : public XComponentEditingAttributes
{
public:
    XContainerEditingAttributes() = default;
};
