#pragma once

#include "foundation/XDXFExportState.h"
#include "foundation/XDXFGroupWriters.h"

#include <juce_graphics/juce_graphics.h>

/**
    The DXF entities the model objects draw themselves with: lines, polylines,
    rectangle outlines (square or with quarter-arc corners), solid fills of
    rectangles, triangles and ellipses, multi-line text, raster images, the
    ELLIPSE outline and the image definitions of the OBJECTS section.

    Coordinates are drawing units with y pointing up. Box-shaped entities take
    the box's top-left corner and extend right (x + width) and down
    (y - height). Every entity lands on the default layer with default
    properties; only an optional true colour (group 420) sets them apart, left
    out for XdxfNoColour. Negative sizes and radii larger than half the box are
    written as computed.

    Handles: each entity takes the handle counter's current value as its
    handle, written in decimal, and then advances the counter by one. The
    export driver owns the counter and starts it at 1000 per drawing.

    Every writer returns false as soon as the stream refuses a write (the
    entity is then incomplete and the drawing unusable), true otherwise.
    Called only from the one running drawing export, on its thread.
*/
namespace XUtility
{
    //==============================================================================
    /** LINE from (startX, startY) to (endX, endY). */
    bool XwriteDXFLine (juce::OutputStream& stream, int& handleCounter,
                        int startX, int startY, int endX, int endY, juce::uint32 colour);

    /** Open LWPOLYLINE through the points in order (none gives a count of 0). */
    bool XwriteDXFPolyline (juce::OutputStream& stream, int& handleCounter,
                            const juce::Array<juce::Point<int>>& points, juce::uint32 colour);

    /** Closed LWPOLYLINE round the box: four vertices when the radius is 0,
        otherwise eight, each corner a clockwise quarter arc. */
    bool XwriteDXFRoundedRectangle (juce::OutputStream& stream, int& handleCounter,
                                    int x, int y, int width, int height, juce::uint16 cornerRadius,
                                    juce::uint32 colour);

    /** Square-cornered outline without a colour group, box size first. */
    bool XwriteDXFRoundedRectangle (juce::OutputStream& stream, int& handleCounter,
                                    int width, int height, juce::Point<int> position);

    //==============================================================================
    /** Solid HATCH of the box with rounded corners: always eight edges (four
        arcs, four lines, clockwise from the top-left); radius 0 gives arcs of
        radius 0. */
    bool XwriteDXFRectangleHatch (juce::OutputStream& stream, int& handleCounter,
                                  int x, int y, int width, int height, juce::uint16 cornerRadius,
                                  juce::uint32 colour);

    /** Square-cornered fill, box size first. */
    bool XwriteDXFRectangleHatch (juce::OutputStream& stream, int& handleCounter,
                                  int width, int height, juce::uint32 colour, juce::Point<int> position);

    /** Solid HATCH of the isosceles triangle in the box: apex at the middle of
        the left edge when pointing left, else at the middle of the right edge. */
    bool XwriteDXFPolygonHatch (juce::OutputStream& stream, int& handleCounter,
                                int width, int height, bool pointingLeft, juce::uint32 colour, int x, int y);

    /** Solid HATCH of the ellipse inscribed in the box, bounded by the ELLIPSE
        whose handle is given. The caller reserves that handle from the counter
        first, writes this fill (which takes the next handle), then the ELLIPSE
        under the reserved handle through a private copy of it. A box with no
        defined axis ratio (zero size) gets the ratio 1. */
    bool XwriteDXFEllipseHatch (juce::OutputStream& stream, int& handleCounter, int boundaryHandle,
                                int width, int height, juce::uint32 colour, int x, int y);

    //==============================================================================
    /** MTEXT centred vertically on the box, every character written as a
        "\U+" escape. Attachment points 4, 5 and 6 (middle left, centre, right)
        place the insertion point at the box's left edge, middle or right
        edge; any other attachment point uses the left edge. */
    bool XwriteDXFMText (juce::OutputStream& stream, int& handleCounter, const juce::String& text,
                         int boxWidth, int boxHeight, float textHeight, int attachmentPoint,
                         juce::uint32 colour, int x, int y);

    /** IMAGE of the entry's picture (its own data, else the embedded resource
        named by its file name) with its top edge at y, centred across the box
        and shrunk to the box width, never enlarged. A picture that is missing
        or cannot be decoded is written as 0 x 0 pixels at scale 1. */
    bool XwriteDXFImage (juce::OutputStream& stream, int& handleCounter, int boxWidth,
                         const XDXFImageDef& imageDefinition, int x, int y);

    /** The entry of the export state's image list for a picture name, compared
        without regard to case. A new entry takes the counter's value as its
        handle (advancing the counter) and has no picture data. The entry lives
        until the export driver empties the list. */
    XDXFImageDef& XfindOrAddDXFImageDef (const juce::String& imageName, int& handleCounter);

    //==============================================================================
    /** ELLIPSE inscribed in the box: centre, major axis along the longer side
        (along y when the sides are equal), axis ratio shorter over longer (1
        for a zero-size box), a full turn. */
    bool XwriteDXFEllipse (juce::OutputStream& stream, int& handleCounter,
                           int width, int height, juce::uint32 colour, int x, int y);

    /** The same, box size first. */
    bool XwriteDXFEllipse (juce::OutputStream& stream, int& handleCounter,
                           int width, int height, juce::uint32 colour, juce::Point<int> position);

    /** IMAGEDEF object for a picture file (path relative to the drawing) of the
        given pixel size, under the given handle; the counter is not touched. */
    bool XwriteDXFImageDef (juce::OutputStream& stream, int handle, const juce::String& filePath,
                            int width, int height);
}
