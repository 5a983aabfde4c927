/*
 * Writes a drawing's lines, outlines, filled areas, text and pictures as DXF group pairs. Each
 * entity writer makes a Groups on the caller's stream, lets head() write the common start with the
 * next handle, adds its own pairs and returns the ok flag. Box positions name the top-left corner
 * and y grows upwards, so a bottom edge is y minus the height. Filled shapes put their edges
 * between hatchStart and hatchEnd. Pictures are shared: XfindOrAddDXFImageDef keeps one entry per
 * name, and image entities refer to it by handle.
 */
#include "foundation/XDXFPrimitives.h"
#include "foundation/XEmbeddedResources.h"

#include <cmath>
#include <limits>

namespace XUtility
{
namespace
{
    // A coordinate moved by a distance. Sizes and positions come from project
    // files; a sum beyond the 32-bit range stops at its edge instead of wrapping.
    int at (int coordinate, juce::int64 distance) noexcept
    {
        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                (juce::int64) coordinate + distance);
    }

    // Writes group-code/value pairs and stops at the first refused write.
    class Groups
    {
    public:
        explicit Groups (juce::OutputStream& s) : stream (s) {}

        Groups& text (int code, const juce::String& value)
        {
            // Once ok is false, nothing more reaches the stream and ok cannot turn true again, so
            // a chain needs only one check at its end.
            ok = ok && XwriteDXFInt (stream, code) && XwriteDXFString (stream, value);
            return *this;
        }

        Groups& integer (int code, int value)
        {
            ok = ok && XwriteDXFInt (stream, code) && XwriteDXFInt (stream, value);
            return *this;
        }

        Groups& real (int code, float value)
        {
            ok = ok && XwriteDXFInt (stream, code) && XwriteDXFFloat (stream, value);
            return *this;
        }

        Groups& unicode (int code, const juce::String& value)
        {
            ok = ok && XwriteDXFInt (stream, code) && XwriteDXFUnicodeText (stream, value);
            return *this;
        }

        /** Entity name, handle, the common subclass, the colour unless it is
            the no-colour value, and the entity's own subclass. */
        Groups& head (const char* entity, int& handleCounter, juce::uint32 colour, const char* subclass)
        {
            // The handle is used up even when the stream refuses the write, so the counter moves
            // by one per entity either way.
            text (0, entity).integer (5, handleCounter++).text (100, "AcDbEntity");

            if (colour != XdxfNoColour)
                integer (420, static_cast<int> (colour));

            return text (100, subclass);
        }

        bool ok = true;

    private:
        juce::OutputStream& stream;
    };

    // The bulge of a clockwise quarter arc, -tan 22.5 degrees, as written.
    const char* const clockwiseQuarterBulge = "-0.4142135623730951";

    // Ratio of the shorter to the longer side; a box without one (zero size)
    // would write NaN, which no reader accepts.
    float axisRatio (double shorter, double longer)
    {
        // A 40 by 20 box gives 20 / 40 = 0.5; a 0 by 0 box gives 0 / 0, which is not finite, and
        // becomes 1.
        const double ratio = shorter / longer;
        return std::isfinite (ratio) ? static_cast<float> (ratio) : 1.0f;
    }

    // Opens a solid hatch with one boundary path. The caller must write exactly edgeCount edges
    // right after it, because a reader takes the edges by that count.
    void hatchStart (Groups& groups, const char* edgeCount)
    {
        groups.text (10, "0.0").text (20, "0.0").text (30, "0.0")
              .text (210, "0.0").text (220, "0.0").text (230, "1.0")
              .text (2, "SOLID").text (70, "1").text (71, "1").text (91, "1").text (92, "1")
              .text (93, edgeCount);
    }

    // Closes the hatch after its last edge. Group 97 counts the outline entities named by the 330
    // groups that follow: one for an ellipse, none otherwise, so the two must change together.
    void hatchEnd (Groups& groups, bool boundedByEllipse, int boundaryHandle)
    {
        groups.text (97, boundedByEllipse ? "1" : "0");

        if (boundedByEllipse)
            groups.integer (330, boundaryHandle);

        groups.text (75, boundedByEllipse ? "1" : "0").text (76, "1")
              .text (98, "1").text (10, "0.0").text (20, "0.0")
              .text (450, "0").text (451, "0").text (460, "0.0").text (461, "0.0")
              .text (452, boundedByEllipse ? "0" : "1").text (462, "1.0")
              .text (453, "2").text (463, "0.0").text (463, "1.0").text (470, "LINEAR");
    }

    struct PixelSize
    {
        int width = 0;
        int height = 0;
    };

    PixelSize getPictureSize (const XDXFImageDef& definition)
    {
        const void* data = nullptr;
        size_t size = 0;

        if (definition.imageData != nullptr)
        {
            data = definition.imageData->getData();
            size = definition.imageData->getSize();
        }
        else
        {
            std::int32_t resourceSize = 0;
            data = XEmbeddedResources::XgetNamedResource (definition.fileName.toRawUTF8(), resourceSize);
            // A negative size would turn into a huge size_t, so it is raised to 0 and caught by
            // the test below.
            size = static_cast<size_t> (juce::jmax (0, resourceSize));
        }

        if (data == nullptr || size == 0)
            return {};

        // Decoded without the shared image cache: only the size is wanted, and
        // the cache's purge timer needs a message loop.
        const auto image = juce::ImageFileFormat::loadFrom (data, size);
        return { image.getWidth(), image.getHeight() };
    }
}

bool XwriteDXFLine (juce::OutputStream& stream, int& handleCounter,
                    int startX, int startY, int endX, int endY, juce::uint32 colour)
{
    Groups groups (stream);
    groups.head ("LINE", handleCounter, colour, "AcDbLine")
          .integer (10, startX).integer (20, startY).integer (11, endX).integer (21, endY);
    return groups.ok;
}

bool XwriteDXFPolyline (juce::OutputStream& stream, int& handleCounter,
                        const juce::Array<juce::Point<int>>& points, juce::uint32 colour)
{
    Groups groups (stream);
    groups.head ("LWPOLYLINE", handleCounter, colour, "AcDbPolyline").integer (90, points.size());

    for (const auto& point : points)
        groups.integer (10, point.x).integer (20, point.y);

    return groups.ok;
}

bool XwriteDXFRoundedRectangle (juce::OutputStream& stream, int& handleCounter,
                                int x, int y, int width, int height, juce::uint16 cornerRadius,
                                juce::uint32 colour)
{
    const int r = cornerRadius;
    Groups groups (stream);
    // A rounded corner needs two vertices and a square one only one, hence 8 or 4. Group 70 set to
    // 1 closes the path.
    groups.head ("LWPOLYLINE", handleCounter, colour, "AcDbPolyline")
          .integer (90, r > 0 ? 8 : 4).text (70, "1").text (43, "0.0");

    const auto vertex = [&groups] (int vx, int vy) { groups.integer (10, vx).integer (20, vy); };

    const int right = at (x, width);
    // The height is widened before the minus sign, since the lowest int has no positive
    // counterpart in 32 bits.
    const int bottom = at (y, -(juce::int64) height);

    if (r == 0)
    {
        vertex (x, y);
        vertex (right, y);
        vertex (right, bottom);
        vertex (x, bottom);
        return groups.ok;
    }

    // Each corner: the vertex where the arc starts, its bulge, where it ends.
    const auto corner = [&] (int startX, int startY, int endX, int endY)
    {
        vertex (startX, startY);
        // A bulge bends the edge from the vertex just written to the next one, so it stands
        // between the two; the end vertex has none and a straight edge follows.
        groups.text (42, clockwiseQuarterBulge);
        vertex (endX, endY);
    };

    // With x 0, y 100, width 40, height 20 and radius 5, the arcs run (0,95) to (5,100), (35,100)
    // to (40,95), (40,85) to (35,80) and (5,80) to (0,85).
    corner (x, at (y, -r), at (x, r), y);
    corner (at (right, -r), y, right, at (y, -r));
    corner (right, at (bottom, r), at (right, -r), bottom);
    corner (at (x, r), bottom, x, at (bottom, r));
    return groups.ok;
}

bool XwriteDXFRoundedRectangle (juce::OutputStream& stream, int& handleCounter,
                                int width, int height, juce::Point<int> position)
{
    return XwriteDXFRoundedRectangle (stream, handleCounter, position.x, position.y, width, height, 0, XdxfNoColour);
}

bool XwriteDXFRectangleHatch (juce::OutputStream& stream, int& handleCounter,
                              int x, int y, int width, int height, juce::uint16 cornerRadius,
                              juce::uint32 colour)
{
    const int r = cornerRadius;
    const int right = at (x, width);
    const int bottom = at (y, -(juce::int64) height);
    const int innerLeft = at (x, r), innerRight = at (right, -r);
    const int innerTop = at (y, -r), innerBottom = at (bottom, r);
    // Three points for each side, read below by side * 3: the corner's centre, then the start and
    // end of the straight edge after its arc.
    const juce::Point<int> p[] = {
        { innerLeft, innerTop },     { innerLeft, y },           { innerRight, y },
        { innerRight, innerTop },    { right, innerTop },        { right, innerBottom },
        { innerRight, innerBottom }, { innerRight, bottom },     { innerLeft, bottom },
        { innerLeft, innerBottom },  { x, innerBottom },         { x, innerTop },
    };

    Groups groups (stream);
    groups.head ("HATCH", handleCounter, colour, "AcDbHatch");
    hatchStart (groups, "8");

    // Clockwise from the top-left corner: an arc round each corner centre,
    // then the straight edge to the next corner.
    const int startAngles[] = { 180, 270, 360, 90 };

    for (int side = 0; side < 4; ++side)
    {
        const auto& centre = p[side * 3];
        const auto& lineStart = p[side * 3 + 1];
        const auto& lineEnd = p[side * 3 + 2];

        // An arc and a line for each of four sides make the 8 edges announced above. Radius 0
        // still writes its arcs, so the count holds.
        groups.text (72, "2").integer (10, centre.x).integer (20, centre.y).integer (40, r)
              .integer (50, startAngles[side]).integer (51, startAngles[side] + 90).text (73, "0");
        groups.text (72, "1").integer (10, lineStart.x).integer (20, lineStart.y)
              .integer (11, lineEnd.x).integer (21, lineEnd.y);
    }

    hatchEnd (groups, false, 0);
    return groups.ok;
}

bool XwriteDXFRectangleHatch (juce::OutputStream& stream, int& handleCounter,
                              int width, int height, juce::uint32 colour, juce::Point<int> position)
{
    return XwriteDXFRectangleHatch (stream, handleCounter, position.x, position.y, width, height, 0, colour);
}

bool XwriteDXFPolygonHatch (juce::OutputStream& stream, int& handleCounter,
                            int width, int height, bool pointingLeft, juce::uint32 colour, int x, int y)
{
    // Halving as a double keeps the half unit and cannot overflow: y 50 and height 25 give 37.5.
    const auto middleY = static_cast<float> (y - height / 2.0);
    const auto left = static_cast<float> (x);
    const auto right = static_cast<float> ((juce::int64) x + width);
    const auto top = static_cast<float> (y);
    const auto bottom = static_cast<float> ((juce::int64) y - height);

    const juce::Point<float> v[] = {
        pointingLeft ? juce::Point<float> (left, middleY)   : juce::Point<float> (left, top),
        pointingLeft ? juce::Point<float> (right, bottom)   : juce::Point<float> (right, middleY),
        pointingLeft ? juce::Point<float> (right, top)      : juce::Point<float> (left, bottom),
    };

    Groups groups (stream);
    groups.head ("HATCH", handleCounter, colour, "AcDbHatch");
    hatchStart (groups, "3");

    for (int i = 0; i < 3; ++i)
    {
        const auto& start = v[i];
        // The remainder leads the third edge back to the first corner, which closes the outline.
        const auto& end = v[(i + 1) % 3];
        groups.text (72, "1").real (10, start.x).real (20, start.y).real (11, end.x).real (21, end.y);
    }

    hatchEnd (groups, false, 0);
    return groups.ok;
}

// The boundary handle is the outline's own. For an outline made by XwriteDXFEllipse it is the
// counter's value from just before that call, which does not return it.
bool XwriteDXFEllipseHatch (juce::OutputStream& stream, int& handleCounter, int boundaryHandle,
                            int width, int height, juce::uint32 colour, int x, int y)
{
    const auto cx = static_cast<float> (x + width / 2.0);
    const auto cy = static_cast<float> (y - height / 2.0);

    Groups groups (stream);
    groups.head ("HATCH", handleCounter, colour, "AcDbHatch");
    hatchStart (groups, "1");
    groups.text (72, "3").real (10, cx).real (20, cy);

    // Groups 11 and 21 hold the longer half-axis measured from the centre. A 40 by 20 box at x 10
    // has its centre at 30 and writes 20, 0.0 and the ratio 0.5; a circle takes the second branch.
    if (width > height)
        groups.real (11, cx - static_cast<float> (x)).text (21, "0.0").real (40, axisRatio (height, width));
    else
        groups.text (11, "0.0").real (21, static_cast<float> (y) - cy).real (40, axisRatio (width, height));

    groups.text (50, "0.0").text (51, "360").text (73, "1");
    hatchEnd (groups, true, boundaryHandle);
    return groups.ok;
}

bool XwriteDXFMText (juce::OutputStream& stream, int& handleCounter, const juce::String& text,
                     int boxWidth, int boxHeight, float textHeight, int attachmentPoint,
                     juce::uint32 colour, int x, int y)
{
    int insertionX = x;

    // Attachment 5 is the centre of the box and 6 the middle of its right side; other values keep
    // the left edge. With x 10 and width 40 that gives 30, 50 or 10.
    if (attachmentPoint == 5)
        insertionX = at (x, boxWidth / 2);
    else if (attachmentPoint == 6)
        insertionX = at (x, boxWidth);

    Groups groups (stream);
    groups.head ("MTEXT", handleCounter, colour, "AcDbMText")
          .integer (10, insertionX).integer (20, at (y, -(juce::int64) (boxHeight / 2))).real (40, textHeight)
          .integer (41, boxWidth).integer (71, attachmentPoint).text (72, "1")
          .unicode (1, text)
          .text (73, "1").text (44, "1.0");
    return groups.ok;
}

bool XwriteDXFImage (juce::OutputStream& stream, int& handleCounter, int boxWidth,
                     const XDXFImageDef& imageDefinition, int x, int y)
{
    const auto picture = getPictureSize (imageDefinition);
    const auto pictureWidth = static_cast<float> (picture.width);
    const auto pictureHeight = static_cast<float> (picture.height);

    // Without a picture there is no scale to compute; 1 keeps the entity valid.
    const float scale = picture.width == 0 ? 1.0f
                                           : juce::jmin (static_cast<float> (boxWidth) / pictureWidth, 1.0f);
    // Centres the picture across the box and hangs it from the top edge. A 200 by 100 picture in a
    // box 100 wide at x 10, y 50 is scaled by 0.5 and lands at (10, 0); a 40 by 20 one keeps its
    // size and lands at (40, 30).
    const float insertionX = (static_cast<float> (boxWidth) - scale * pictureWidth) * 0.5f + static_cast<float> (x);
    const float insertionY = static_cast<float> (y) - scale * pictureHeight;

    Groups groups (stream);
    // The groups from 11 and from 12 give the width and height of one pixel, so scale stands in
    // both. Group 14 comes twice, once for each corner of the clipping area.
    groups.head ("IMAGE", handleCounter, XdxfNoColour, "AcDbRasterImage")
          .real (10, insertionX).real (20, insertionY)
          .real (11, scale).text (21, "0.0").text (31, "0.0")
          .text (12, "0.0").real (22, scale).text (32, "0.0")
          .integer (13, picture.width).integer (23, picture.height)
          .integer (340, imageDefinition.handle)
          .text (71, "1")
          .text (14, "0").text (24, "0")
          .integer (14, picture.width).integer (24, picture.height);
    return groups.ok;
}

XDXFImageDef& XfindOrAddDXFImageDef (const juce::String& imageName, int& handleCounter)
{
    auto& definitions = XgetDXFExportState().imageDefinitions;

    for (auto* definition : definitions)
        if (definition->fileName.equalsIgnoreCase (imageName))
            return *definition;

    // A handle is taken only for a new name. The list owns the entry, so the reference holds until
    // the entry is removed; imageData stays null, meaning an embedded picture, unless the caller
    // sets it.
    auto* added = definitions.add (new XDXFImageDef());
    added->fileName = imageName;
    added->handle = handleCounter++;
    return *added;
}

bool XwriteDXFEllipse (juce::OutputStream& stream, int& handleCounter,
                       int width, int height, juce::uint32 colour, int x, int y)
{
    const auto cx = static_cast<float> (x + width * 0.5);
    const auto cy = static_cast<float> (y - height * 0.5);

    Groups groups (stream);
    groups.head ("ELLIPSE", handleCounter, colour, "AcDbEllipse").real (10, cx).real (20, cy);

    // The longer half-axis and the ratio must agree with those in XwriteDXFEllipseHatch, or the
    // fill would not meet its outline.
    if (width > height)
        groups.real (11, static_cast<float> (width / 2.0)).text (21, "0.0").real (40, axisRatio (height, width));
    else
        groups.text (11, "0.0").real (21, static_cast<float> (height / 2.0)).real (40, axisRatio (width, height));

    // Angles here are in radians, 0 to 2 pi for the full ellipse, while the hatch edge writes 0 to
    // 360 degrees.
    groups.text (41, "0").real (42, juce::MathConstants<float>::twoPi);
    return groups.ok;
}

bool XwriteDXFEllipse (juce::OutputStream& stream, int& handleCounter,
                       int width, int height, juce::uint32 colour, juce::Point<int> position)
{
    return XwriteDXFEllipse (stream, handleCounter, width, height, colour, position.x, position.y);
}

bool XwriteDXFImageDef (juce::OutputStream& stream, int handle, const juce::String& filePath,
                        int width, int height)
{
    Groups groups (stream);
    // Takes the handle as a value and moves no counter: it must be the one XfindOrAddDXFImageDef
    // gave the picture, as group 340 of the image entities points to it.
    groups.text (0, "IMAGEDEF").integer (5, handle).text (100, "AcDbRasterImageDef")
          .text (1, filePath).integer (10, width).integer (20, height).text (280, "1");
    return groups.ok;
}
}
