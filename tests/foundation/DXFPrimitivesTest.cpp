/*
 * Checks the writers that turn values, shapes, texts and pictures into DXF text. Each test writes
 * into a memory stream, cuts the output into pairs of group code and value, and compares them with
 * an expected list built from shared frame pieces. Entities take their handle from a counter
 * passed by reference, so tests that check handles set it first. Boxes are placed by their top
 * left corner with y pointing up, so the expected lower edges are the top minus the height.
 * Picture definitions live in one shared record, which the fixture clears around its tests.
 */
#include "foundation/XDXFPrimitives.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
    using Pairs = std::vector<std::pair<juce::String, juce::String>>;

    // Splits writer output into its lines; every line must be preceded by CR LF.
    juce::StringArray linesOf (const juce::MemoryOutputStream& stream)
    {
        const auto text = stream.toUTF8();
        EXPECT_TRUE (text.isEmpty() || text.startsWith ("\r\n")) << "output must start with a line break";

        juce::StringArray lines;
        // Skipping two characters drops the leading CR LF. Splitting at line feeds alone keeps
        // each carriage return on its line for the check below: "\r\n0\r\nLINE" gives "0\r" and
        // "LINE".
        lines.addTokens (text.substring (2), "\n", "");

        for (auto& line : lines)
        {
            // The last line has no break after it and so no carriage return. It is recognised by
            // its address, which works only because the loop holds references into the array.
            EXPECT_TRUE (line.endsWithChar ('\r') || &line == &lines.getReference (lines.size() - 1))
                << "lone line feed before \"" << line << "\"";
            line = line.trimCharactersAtEnd ("\r");
        }

        return lines;
    }

    Pairs pairsOf (const juce::MemoryOutputStream& stream)
    {
        const auto lines = linesOf (stream);
        EXPECT_EQ (lines.size() % 2, 0) << "group codes and values come in pairs";

        Pairs pairs;

        // With an odd number of lines, reported above, the bound leaves out the last one instead
        // of reading past the end.
        for (int i = 0; i + 1 < lines.size(); i += 2)
            pairs.emplace_back (lines[i], lines[i + 1]);

        return pairs;
    }

    // Keeps the order of writing, because codes repeat: a polyline has a 10 and a 20 for each
    // point, and tests pick a point by its index.
    Pairs valuesOf (const Pairs& pairs, const juce::String& code)
    {
        Pairs found;

        for (const auto& p : pairs)
            if (p.first == code)
                found.push_back (p);

        return found;
    }

    // Meant for codes that occur once. The check is an EXPECT because gtest's fatal ASSERT macros
    // need a void function; after a failure the caller gets the first value, or an empty string if
    // there is none.
    juce::String valueOf (const Pairs& pairs, const juce::String& code)
    {
        const auto found = valuesOf (pairs, code);
        EXPECT_EQ (found.size(), 1u) << "group " << code;
        return found.empty() ? juce::String() : found.front().second;
    }

    // The opening of an entity without a colour. A colour group would stand between the two 100
    // groups, so coloured entities spell out their opening instead.
    Pairs head (const char* entity, const char* handle, const char* subclass)
    {
        return { { "0", entity }, { "5", handle }, { "100", "AcDbEntity" }, { "100", subclass } };
    }

    // Takes the left side by value and extends that copy, so shared pieces such as hatchFrameStart
    // stay unchanged.
    Pairs operator+ (Pairs a, const Pairs& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    juce::Array<juce::Point<int>> pointList (std::initializer_list<juce::Point<int>> points)
    {
        return juce::Array<juce::Point<int>> (points);
    }

    // Encodes a real, fully transparent PNG, so the image writer has to decode it to learn the
    // width and height.
    juce::MemoryBlock pngOfSize (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // The part shared by the fills, between the subclass marker and the edge count in group 93. It
    // holds a 10 and a 20 of its own, so index 0 of those codes is this point and the first edge
    // starts at index 1.
    const Pairs hatchFrameStart = {
        { "10", "0.0" }, { "20", "0.0" }, { "30", "0.0" }, { "210", "0.0" }, { "220", "0.0" }, { "230", "1.0" },
        { "2", "SOLID" }, { "70", "1" }, { "71", "1" }, { "91", "1" }, { "92", "1" },
    };

    // An ellipse fill names one source object, so 97 is 1 and a 330 group follows; the other fills
    // have 97 at 0 and no 330. The handle 1000 is the one the ellipse test passes in. Groups 75
    // and 452 also differ between the two kinds.
    Pairs hatchFrameEnd (bool ellipse)
    {
        Pairs end = { { "97", ellipse ? "1" : "0" } };

        if (ellipse)
            end.push_back ({ "330", "1000" });

        return end + Pairs {
            { "75", ellipse ? "1" : "0" }, { "76", "1" }, { "98", "1" }, { "10", "0.0" }, { "20", "0.0" },
            { "450", "0" }, { "451", "0" }, { "460", "0.0" }, { "461", "0.0" }, { "452", ellipse ? "0" : "1" },
            { "462", "1.0" }, { "453", "2" }, { "463", "0.0" }, { "463", "1.0" }, { "470", "LINEAR" },
        };
    }

    // The record outlives a single test, so definitions left in it would be found again with their
    // old handles. Clearing on both sides keeps these tests independent of the order they run in.
    class DXFImages : public ::testing::Test
    {
    protected:
        void SetUp() override { XUtility::XgetDXFExportState().imageDefinitions.clear(); }
        void TearDown() override { XUtility::XgetDXFExportState().imageDefinitions.clear(); }
    };
}

//==============================================================================
TEST (DXFValues, EveryLineIsPrecededByCarriageReturnLineFeed)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (XUtility::XwriteDXFInt (out, 0));
    EXPECT_TRUE (XUtility::XwriteDXFString (out, "LINE"));
    EXPECT_TRUE (XUtility::XwriteDXFInt (out, -42));
    // An empty value still gets its line break, which is why the output ends in CR LF. Without it
    // the next group code would be read as this value.
    EXPECT_TRUE (XUtility::XwriteDXFString (out, ""));

    EXPECT_EQ (out.toString(), "\r\n0\r\nLINE\r\n-42\r\n");
}

TEST (DXFValues, BreaksAndTabsInsideAValueStayOnItsLine)
{
    struct Case { const char* text; const char* written; };
    // A control character becomes a caret and the letter 64 places above it: line feed 10 gives
    // 74, J; return 13 gives M; tab 9 gives I. A real caret gets a space after it, so that it
    // can't be read as such a code.
    const Case cases[] = {
        { "two\nlines",      "two^Jlines" },
        { "dos\r\nbreak",    "dos^M^Jbreak" },
        { "a\tb",            "a^Ib" },
        { "x^2",             "x^ 2" },
        { "^J",              "^ J" },      // a caret already in the text stays a caret
        { "plain",           "plain" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (XUtility::XwriteDXFString (out, c.text));
        EXPECT_EQ (out.toString(), juce::String ("\r\n") + c.written) << c.text;
    }
}

TEST (DXFValues, FloatsUseTheShortestGeneralForm)
{
    struct Case { float value; const char* text; };
    // Six significant digits without trailing zeros, as %g prints them: 1234567 is rounded to
    // 1.23457e+06, and 0.00001 switches to the exponent form.
    const Case cases[] = {
        { 100.0f, "100" }, { 1.0f / 3.0f, "0.333333" }, { 12.5f, "12.5" }, { -0.5f, "-0.5" }, { 0.0f, "0" },
        { 1234567.0f, "1.23457e+06" }, { 0.00001f, "1e-05" }, { 194.0f, "194" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (XUtility::XwriteDXFFloat (out, c.value));
        EXPECT_EQ (out.toString(), juce::String ("\r\n") + c.text) << c.text;
    }
}

TEST (DXFValues, UnicodeTextEscapesEveryCharacterInSixteenBits)
{
    struct Case { juce::String text; const char* written; };
    // Plain letters are escaped too, each character taking seven: \U+ and four hex digits. A line
    // feed becomes 000A here instead of a caret code. The emoji is U+1F600, five digits long, so
    // the replacement character FFFD is written for it.
    const Case cases[] = {
        { "Ab",                                                  "\\U+0041\\U+0062" },
        { "",                                                    "" },
        { "a b\n",                                               "\\U+0061\\U+0020\\U+0062\\U+000A" },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")),    "\\U+00E9" },
        { juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80")), "\\U+FFFD" },   // beyond four digits
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (XUtility::XwriteDXFUnicodeText (out, c.text));
        EXPECT_EQ (out.toString(), juce::String ("\r\n") + c.written) << c.written;
    }
}

TEST (DXFValues, RefusedWritesAreReportedAndEndTheEntity)
{
    XRefusingOutputStream refusing (0);
    EXPECT_FALSE (XUtility::XwriteDXFInt (refusing, 5));
    EXPECT_FALSE (XUtility::XwriteDXFString (refusing, "x"));
    EXPECT_FALSE (XUtility::XwriteDXFFloat (refusing, 1.0f));
    EXPECT_FALSE (XUtility::XwriteDXFUnicodeText (refusing, "x"));

    // An entity stops at the first refused write and tries no further one.
    XRefusingOutputStream stream (5);
    int counter = 1000;
    EXPECT_FALSE (XUtility::XwriteDXFLine (stream, counter, 0, 0, 10, 10, XUtility::XdxfNoColour));
    // Five writes are accepted and the sixth is refused; a count of seven or more would mean the
    // entity went on after the refusal.
    EXPECT_EQ (stream.getAttempts(), 6);
    EXPECT_EQ (counter, 1001) << "the handle stays taken";
}

//==============================================================================
TEST (DXFEntities, LineWritesItsHeadAndIntegerEnds)
{
    juce::MemoryOutputStream out;
    int counter = 1000;
    EXPECT_TRUE (XUtility::XwriteDXFLine (out, counter, 10, -20, 30, 40, XUtility::XdxfNoColour));

    // The ends are written as passed in, -20 included; there is no box here from which a y would
    // be subtracted.
    EXPECT_EQ (pairsOf (out), (head ("LINE", "1000", "AcDbLine")
                                + Pairs { { "10", "10" }, { "20", "-20" }, { "11", "30" }, { "21", "40" } }));
}

TEST (DXFEntities, ColourGroupIsLeftOutOnlyForTheNoColourValue)
{
    struct Case { const char* name; juce::uint32 colour; const char* written; };
    // Group 420 holds the 32 bits as a signed decimal: 0xFFFF0000 is 4294901760 unsigned, and
    // minus 2^32 that gives -65536. Opaque black, 0xFF000000, is the value that means no colour,
    // so black has to be passed as 0 to be written.
    const Case cases[] = {
        { "no colour",     0xFF000000u, nullptr },
        { "zero",          0x00000000u, "0" },
        { "plain RGB",     0x00123456u, "1193046" },
        { "top byte set",  0xFFC0C0FFu, "-4144897" },
        { "opaque red",    0xFFFF0000u, "-65536" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        int counter = 1000;
        XUtility::XwriteDXFLine (out, counter, 0, 0, 1, 1, c.colour);
        const auto groups = pairsOf (out);
        const auto colours = valuesOf (groups, "420");

        if (c.written == nullptr)
        {
            EXPECT_TRUE (colours.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ (colours.size(), 1u) << c.name;
            EXPECT_EQ (colours.front().second, c.written) << c.name;
            // Index 3 comes after groups 0, 5 and the first 100, so the colour stands before the
            // subclass marker.
            EXPECT_EQ (groups[3].first, "420") << c.name << ": colour follows AcDbEntity";
        }
    }
}

TEST (DXFEntities, HandlesCountUpFromTheCounterInDecimal)
{
    juce::MemoryOutputStream out;
    int counter = 1000;
    XUtility::XwriteDXFLine (out, counter, 0, 0, 1, 1, XUtility::XdxfNoColour);
    XUtility::XwriteDXFPolyline (out, counter, pointList ({ { 0, 0 } }), XUtility::XdxfNoColour);
    XUtility::XwriteDXFMText (out, counter, "x", 10, 10, 5.0f, 4, XUtility::XdxfNoColour, 0, 0);
    // Three entities took 1000 to 1002; the counter is left at the next free handle.
    EXPECT_EQ (counter, 1003);

    const auto handles = valuesOf (pairsOf (out), "5");
    ASSERT_EQ (handles.size(), 3u);
    EXPECT_EQ (handles[0].second, "1000");
    EXPECT_EQ (handles[1].second, "1001");
    EXPECT_EQ (handles[2].second, "1002");

    juce::MemoryOutputStream next;
    counter = 1010;
    XUtility::XwriteDXFLine (next, counter, 0, 0, 1, 1, XUtility::XdxfNoColour);
    EXPECT_EQ (valueOf (pairsOf (next), "5"), "1010") << "decimal, not hexadecimal";
}

TEST (DXFEntities, PolylineWritesItsPointsOpen)
{
    juce::MemoryOutputStream one;
    int counter = 1000;
    XUtility::XwriteDXFPolyline (one, counter, pointList ({ { 5, -6 } }), XUtility::XdxfNoColour);
    // Group 90 is the number of points. There is no group 70, whose value 1 would close the line.
    EXPECT_EQ (pairsOf (one), (head ("LWPOLYLINE", "1000", "AcDbPolyline")
                                + Pairs { { "90", "1" }, { "10", "5" }, { "20", "-6" } }));

    juce::MemoryOutputStream none;
    // An empty list still writes its opening and a count of 0, and it uses up a handle.
    XUtility::XwriteDXFPolyline (none, counter, {}, XUtility::XdxfNoColour);
    EXPECT_EQ (pairsOf (none), (head ("LWPOLYLINE", "1001", "AcDbPolyline") + Pairs { { "90", "0" } }));
}

TEST (DXFEntities, RectangleOutlineHasSquareOrQuarterArcCorners)
{
    const Pairs start = head ("LWPOLYLINE", "1000", "AcDbPolyline");
    // A bulge is the tangent of a quarter of the arc's angle: tan (90 / 4 degrees) = 0.41421. The
    // minus sign makes the arc run clockwise, the direction in which the points are listed.
    const char* bulge = "-0.4142135623730951";

    juce::MemoryOutputStream square;
    int counter = 1000;
    XUtility::XwriteDXFRoundedRectangle (square, counter, 10, 100, 40, 30, 0, XUtility::XdxfNoColour);
    // The box starts at x 10 with its top at y 100, so its right edge is 10 + 40 = 50 and its
    // bottom 100 - 30 = 70. Group 70 with value 1 closes the outline.
    EXPECT_EQ (pairsOf (square), (start + Pairs {
        { "90", "4" }, { "70", "1" }, { "43", "0.0" },
        { "10", "10" }, { "20", "100" }, { "10", "50" }, { "20", "100" },
        { "10", "50" }, { "20", "70" }, { "10", "10" }, { "20", "70" },
    }));

    juce::MemoryOutputStream rounded;
    counter = 1000;
    XUtility::XwriteDXFRoundedRectangle (rounded, counter, 10, 100, 40, 30, 5, XUtility::XdxfNoColour);
    // Each corner becomes two points, 5 away from it along either side, which makes eight. A bulge
    // belongs to the segment that starts at its point, so it follows the first of each two: (10,
    // 95) curves to (15, 100), and the straight top edge carries none.
    EXPECT_EQ (pairsOf (rounded), (start + Pairs {
        { "90", "8" }, { "70", "1" }, { "43", "0.0" },
        { "10", "10" }, { "20", "95" }, { "42", bulge }, { "10", "15" }, { "20", "100" },
        { "10", "45" }, { "20", "100" }, { "42", bulge }, { "10", "50" }, { "20", "95" },
        { "10", "50" }, { "20", "75" }, { "42", bulge }, { "10", "45" }, { "20", "70" },
        { "10", "15" }, { "20", "70" }, { "42", bulge }, { "10", "10" }, { "20", "75" },
    }));

    // The position overload draws square corners without a colour group.
    juce::MemoryOutputStream overload;
    counter = 1000;
    XUtility::XwriteDXFRoundedRectangle (overload, counter, 40, 30, juce::Point<int> (10, 100));
    EXPECT_EQ (pairsOf (overload), pairsOf (square));
}

TEST (DXFEntities, RectangleFillGoesClockwiseWithArcsAndLines)
{
    // Edge type 2 is an arc, and 73 at 0 makes it clockwise, with its angles counted clockwise as
    // well. Around (15, 95), 180 is the left point (10, 95) and 270 the top point (15, 100).
    const auto arc = [] (int cx, int cy, int r, int start) {
        return Pairs { { "72", "2" }, { "10", juce::String (cx) }, { "20", juce::String (cy) }, { "40", juce::String (r) },
                       { "50", juce::String (start) }, { "51", juce::String (start + 90) }, { "73", "0" } };
    };
    const auto line = [] (int x1, int y1, int x2, int y2) {
        return Pairs { { "72", "1" }, { "10", juce::String (x1) }, { "20", juce::String (y1) },
                       { "11", juce::String (x2) }, { "21", juce::String (y2) } };
    };

    juce::MemoryOutputStream out;
    int counter = 1000;
    XUtility::XwriteDXFRectangleHatch (out, counter, 10, 100, 40, 30, 5, 0x00FF00);

    // The boundary must join up: each line starts where the arc before it ends, and the last one
    // returns to (10, 95), where the first arc began. The third arc starts at 360, not 0, and so
    // ends at 450. The colour 0x00FF00 is written as 65280.
    const Pairs expected = Pairs { { "0", "HATCH" }, { "5", "1000" }, { "100", "AcDbEntity" }, { "420", "65280" },
                                   { "100", "AcDbHatch" } }
        + hatchFrameStart + Pairs { { "93", "8" } }
        + arc (15, 95, 5, 180) + line (15, 100, 45, 100)
        + arc (45, 95, 5, 270) + line (50, 95, 50, 75)
        + arc (45, 75, 5, 360) + line (45, 70, 15, 70)
        + arc (15, 75, 5, 90) + line (10, 75, 10, 95)
        + hatchFrameEnd (false);
    EXPECT_EQ (pairsOf (out), expected);

    // Square corners still write eight edges, the arcs with radius 0.
    juce::MemoryOutputStream square;
    XUtility::XwriteDXFRectangleHatch (square, counter, 40, 30, 0x00FF00, juce::Point<int> (10, 100));
    const auto groups = pairsOf (square);
    EXPECT_EQ (valueOf (groups, "93"), "8");
    // In this fill only the arc edges carry a group 40, so four values mean four corners.
    const auto radii = valuesOf (groups, "40");
    ASSERT_EQ (radii.size(), 4u);

    for (const auto& r : radii)
        EXPECT_EQ (r.second, "0");
}

TEST (DXFEntities, BoxesBeyondTheIntegerRangeStopAtItsEdge)
{
    // Places and sizes come from project files: a sum past the range must not wrap.
    const int top = std::numeric_limits<int>::max();
    const int bottomEdge = std::numeric_limits<int>::min();

    juce::MemoryOutputStream outline;
    int counter = 1000;
    // The right edge would be the maximum - 10 + 100, which is 90 too far, and the bottom the
    // minimum + 10 - 100, also 90 too far. Both are held at the limit. Index 1 is the top right
    // point and index 2 the bottom right one.
    XUtility::XwriteDXFRoundedRectangle (outline, counter, top - 10, bottomEdge + 10, 100, 100, 0, XUtility::XdxfNoColour);
    const auto xs = valuesOf (pairsOf (outline), "10");
    const auto ys = valuesOf (pairsOf (outline), "20");
    ASSERT_EQ (xs.size(), 4u);
    EXPECT_EQ (xs[1].second, juce::String (top));
    EXPECT_EQ (ys[2].second, juce::String (bottomEdge));

    juce::MemoryOutputStream fill;
    // Adding the two maxima in 32 bits would wrap to -2. The check asks only for values from 0 up,
    // because group 10 also includes the 0.0 points of the frame.
    XUtility::XwriteDXFRectangleHatch (fill, counter, top, 0, top, 10, 5, 0x00FF00);
    for (const auto* code : { "10", "11" })
        for (const auto& x : valuesOf (pairsOf (fill), code))
            EXPECT_GE (x.second.getLargeIntValue(), 0) << "no wrapped coordinate in group " << code;

    juce::MemoryOutputStream text;
    // Attachment 6 places the text at the right edge, so x again needs the sum of two maxima,
    // while y is taken down from the lowest integer.
    XUtility::XwriteDXFMText (text, counter, "A", top, top, 10.0f, 6, 0, top, bottomEdge);
    EXPECT_EQ (valueOf (pairsOf (text), "10"), juce::String (top));
    EXPECT_EQ (valueOf (pairsOf (text), "20"), juce::String (bottomEdge));
}

TEST (DXFEntities, TriangleFillPointsLeftOrRight)
{
    // Joins each corner to the next; (i + 1) % 3 brings the third edge back to the first corner,
    // so the boundary is closed.
    const auto edges = [] (const std::vector<std::pair<const char*, const char*>>& v) {
        Pairs p;

        for (size_t i = 0; i < 3; ++i)
        {
            const auto& a = v[i];
            const auto& b = v[(i + 1) % 3];
            p = p + Pairs { { "72", "1" }, { "10", a.first }, { "20", a.second }, { "11", b.first }, { "21", b.second } };
        }

        return p;
    };

    struct Case { bool left; std::vector<std::pair<const char*, const char*>> vertices; };
    // The box runs from x 100 to 115 and from y 200 down to 188. The tip lies halfway down, at 200
    // - 12 / 2 = 194, on the left side at x 100 or on the right at x 115.
    const Case cases[] = {
        { true,  { { "100", "194" }, { "115", "188" }, { "115", "200" } } },
        { false, { { "100", "200" }, { "115", "194" }, { "100", "188" } } },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        int counter = 1000;
        XUtility::XwriteDXFPolygonHatch (out, counter, 15, 12, c.left, XUtility::XdxfNoColour, 100, 200);

        EXPECT_EQ (pairsOf (out), (head ("HATCH", "1000", "AcDbHatch") + hatchFrameStart + Pairs { { "93", "3" } }
                                    + edges (c.vertices) + hatchFrameEnd (false))) << (c.left ? "left" : "right");
    }

    // An odd height puts the apex on a half unit.
    juce::MemoryOutputStream odd;
    int counter = 1000;
    XUtility::XwriteDXFPolygonHatch (odd, counter, 10, 5, true, XUtility::XdxfNoColour, 0, 0);
    // The tip is at 0 - 5 / 2 = -2.5, so the halving must not be done in integers. Index 0 is the
    // frame's own point.
    EXPECT_EQ (valuesOf (pairsOf (odd), "20")[1].second, "-2.5");
}

TEST (DXFEntities, EllipseFillTakesItsAxisFromTheLongerSide)
{
    struct Case { const char* name; int w, h; const char* cx; const char* cy; const char* major11; const char* major21; const char* ratio; };
    // Groups 11 and 21 give the end of the long axis relative to the centre, and 40 the short side
    // over the long: 20 / 40 = 0.5. Equal sides count as tall. For a zero size the ratio is 1,
    // which avoids 0 / 0.
    const Case cases[] = {
        { "wide",      40, 20, "20", "-10", "20",  "0.0", "0.5" },
        { "tall",      20, 40, "10", "-20", "0.0", "20",  "0.5" },
        { "circle",    30, 30, "15", "-15", "0.0", "15",  "1" },
        { "zero size", 0,  0,  "0",  "0",   "0.0", "0",   "1" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        int counter = 1001;
        // The 1000 is the handle of the outline that the fill refers to; the counter starts one
        // higher, so the fill gets a handle of its own.
        XUtility::XwriteDXFEllipseHatch (out, counter, 1000, c.w, c.h, XUtility::XdxfNoColour, 0, 0);
        EXPECT_EQ (counter, 1002) << c.name;

        const Pairs expected = head ("HATCH", "1001", "AcDbHatch") + hatchFrameStart + Pairs { { "93", "1" } }
            + Pairs { { "72", "3" }, { "10", c.cx }, { "20", c.cy }, { "11", c.major11 }, { "21", c.major21 },
                      { "40", c.ratio }, { "50", "0.0" }, { "51", "360" }, { "73", "1" } }
            + hatchFrameEnd (true);
        EXPECT_EQ (pairsOf (out), expected) << c.name;
    }
}

TEST (DXFEntities, EllipseOutlineHasCentreAxisRatioAndFullTurn)
{
    juce::MemoryOutputStream wide;
    int counter = 1000;
    XUtility::XwriteDXFEllipse (wide, counter, 200, 100, 0xFFFF0000u, 10, 300);

    // The centre is 10 + 200 / 2 = 110 and 300 - 100 / 2 = 250. An ellipse entity measures its
    // sweep in radians, so the full turn is 6.28319, whereas the edge of an ellipse fill ends at
    // 360 degrees.
    EXPECT_EQ (pairsOf (wide), (Pairs {
        { "0", "ELLIPSE" }, { "5", "1000" }, { "100", "AcDbEntity" }, { "420", "-65536" }, { "100", "AcDbEllipse" },
        { "10", "110" }, { "20", "250" }, { "11", "100" }, { "21", "0.0" }, { "40", "0.5" },
        { "41", "0" }, { "42", "6.28319" },
    }));

    struct Case { const char* name; int w, h; const char* major11; const char* major21; const char* ratio; };
    const Case cases[] = {
        { "circle",    100, 100, "0.0", "50", "1" },
        { "tall",      50,  100, "0.0", "50", "0.5" },
        { "zero size", 0,   0,   "0.0", "0",  "1" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        XUtility::XwriteDXFEllipse (out, counter, c.w, c.h, XUtility::XdxfNoColour, juce::Point<int> (10, 300));
        const auto groups = pairsOf (out);
        EXPECT_EQ (valueOf (groups, "11"), c.major11) << c.name;
        EXPECT_EQ (valueOf (groups, "21"), c.major21) << c.name;
        EXPECT_EQ (valueOf (groups, "40"), c.ratio) << c.name;
        EXPECT_TRUE (valuesOf (groups, "420").empty()) << c.name;
    }
}

TEST (DXFEntities, MTextEscapesItsTextAndPlacesItByAttachmentPoint)
{
    juce::MemoryOutputStream out;
    int counter = 1000;
    XUtility::XwriteDXFMText (out, counter, "Ab", 51, 15, 7.0f, 5, XUtility::XdxfNoColour, 10, 100);

    // Attachment 5 is the middle of the box, with both halves rounded down: 51 / 2 = 25 gives x
    // 35, and 15 / 2 = 7 gives y 93.
    EXPECT_EQ (pairsOf (out), (head ("MTEXT", "1000", "AcDbMText") + Pairs {
        { "10", "35" }, { "20", "93" }, { "40", "7" }, { "41", "51" }, { "71", "5" }, { "72", "1" },
        { "1", "\\U+0041\\U+0062" }, { "73", "1" }, { "44", "1.0" },
    }));

    struct Case { int attachment; const char* x; };
    // The attachment chooses the x: 4 and 1 the left edge, 5 the middle, 6 the right edge at 10 +
    // 51 = 61.
    const Case cases[] = { { 4, "10" }, { 5, "35" }, { 6, "61" }, { 1, "10" } };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream placed;
        XUtility::XwriteDXFMText (placed, counter, "", 51, 15, 7.0f, c.attachment, XUtility::XdxfNoColour, 10, 100);
        const auto groups = pairsOf (placed);
        EXPECT_EQ (valueOf (groups, "10"), c.x) << c.attachment;
        EXPECT_EQ (valueOf (groups, "1"), "") << "an empty text leaves an empty line";
    }

    // A long text stays one value.
    juce::MemoryOutputStream longText;
    XUtility::XwriteDXFMText (longText, counter, juce::String::repeatedString ("x", 400), 10, 10, 5.0f, 4,
                              XUtility::XdxfNoColour, 0, 0);
    // 400 characters at seven each give 2800 in a single group 1, with no splitting into shorter
    // pieces.
    EXPECT_EQ (valueOf (pairsOf (longText), "1").length(), 400 * 7);
}

//==============================================================================
TEST_F (DXFImages, ImageIsScaledToTheBoxWidthButNeverEnlarged)
{
    const auto wide = pngOfSize (200, 80);
    const auto narrow = pngOfSize (50, 40);

    // The definition holds a pointer to the PNG bytes, so the block has to live until the image is
    // written.
    XDXFImageDef wideDef { "wide", 2000, &wide };
    juce::MemoryOutputStream out;
    int counter = 1000;
    EXPECT_TRUE (XUtility::XwriteDXFImage (out, counter, 100, wideDef, 10, 300));

    // The scale is 100 / 200 = 0.5. The insertion point is the lower left corner, so y is 300 - 80
    // * 0.5 = 260. Groups 13 and 23 stay in pixels, as does the clip corner in 14 and 24; 340
    // names the definition by its handle.
    EXPECT_EQ (pairsOf (out), (head ("IMAGE", "1000", "AcDbRasterImage") + Pairs {
        { "10", "10" }, { "20", "260" },
        { "11", "0.5" }, { "21", "0.0" }, { "31", "0.0" },
        { "12", "0.0" }, { "22", "0.5" }, { "32", "0.0" },
        { "13", "200" }, { "23", "80" }, { "340", "2000" }, { "71", "1" },
        { "14", "0" }, { "24", "0" }, { "14", "200" }, { "24", "80" },
    }));

    XDXFImageDef narrowDef { "narrow", 2001, &narrow };
    juce::MemoryOutputStream inset;
    XUtility::XwriteDXFImage (inset, counter, 100, narrowDef, 10, 300);
    const auto groups = pairsOf (inset);
    // 100 / 50 would double the picture, so the scale stops at 1. The spare width is split evenly:
    // (100 - 50) / 2 = 25, giving x 35, and y is 300 - 40 = 260.
    EXPECT_EQ (valueOf (groups, "11"), "1");
    EXPECT_EQ (valueOf (groups, "10"), "35") << "centred: inset by 25";
    EXPECT_EQ (valueOf (groups, "20"), "260");
}

TEST_F (DXFImages, ImageWithoutItsOwnDataUsesTheEmbeddedResource)
{
    // A null data pointer makes the writer look the picture up by name. At 400 pixels wide, its
    // scale in a box of 100 is 0.25.
    XDXFImageDef embedded { "BlankImage_png", 1500, nullptr };
    juce::MemoryOutputStream out;
    int counter = 1000;
    XUtility::XwriteDXFImage (out, counter, 100, embedded, 0, 0);

    const auto groups = pairsOf (out);
    EXPECT_EQ (valueOf (groups, "11"), "0.25");
    EXPECT_EQ (valueOf (groups, "13"), "400");
    EXPECT_EQ (valueOf (groups, "23"), "400");
}

TEST_F (DXFImages, MissingOrUndecodablePictureIsZeroSizedAtScaleOne)
{
    const juce::MemoryBlock garbage ("not a picture", 13);

    struct Case { const char* name; XDXFImageDef definition; int boxWidth; const char* x; };
    // A picture that can't be read counts as 0 by 0. The scale is then 1 instead of a division by
    // zero, and centring zero width in the box gives 10 + 100 / 2 = 60, or 10 for a box without
    // width.
    const Case cases[] = {
        { "no such resource", { "Missing_png", 1, nullptr }, 100, "60" },
        { "undecodable data", { "x", 1, &garbage },          100, "60" },
        { "zero-width box",   { "Missing_png", 1, nullptr }, 0,   "10" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        int counter = 1000;
        XUtility::XwriteDXFImage (out, counter, c.boxWidth, c.definition, 10, 300);
        const auto groups = pairsOf (out);

        EXPECT_EQ (valueOf (groups, "11"), "1") << c.name;
        EXPECT_EQ (valueOf (groups, "22"), "1") << c.name;
        EXPECT_EQ (valueOf (groups, "13"), "0") << c.name;
        EXPECT_EQ (valueOf (groups, "23"), "0") << c.name;
        EXPECT_EQ (valueOf (groups, "10"), c.x) << c.name;
        EXPECT_EQ (valueOf (groups, "20"), "300") << c.name;
    }
}

TEST_F (DXFImages, OneDefinitionPerNameRegardlessOfCase)
{
    int counter = 1000;
    auto& first = XUtility::XfindOrAddDXFImageDef ("Rack.png", counter);
    auto& again = XUtility::XfindOrAddDXFImageDef ("Rack.png", counter);
    auto& upper = XUtility::XfindOrAddDXFImageDef ("RACK.PNG", counter);

    // Three lookups give one definition and use one handle. The spelling of the first call is
    // kept, although the match ignores case.
    EXPECT_EQ (&first, &again);
    EXPECT_EQ (&first, &upper);
    EXPECT_EQ (first.handle, 1000);
    EXPECT_EQ (first.fileName, "Rack.png");
    EXPECT_EQ (first.imageData, nullptr);
    EXPECT_EQ (counter, 1001);

    auto& other = XUtility::XfindOrAddDXFImageDef ("Panel.png", counter);
    EXPECT_EQ (other.handle, 1001);
    EXPECT_EQ (counter, 1002);

    const auto& list = XUtility::XgetDXFExportState().imageDefinitions;
    ASSERT_EQ (list.size(), 2);
    // The list must return the very objects handed out earlier, so adding another definition may
    // not move them.
    EXPECT_EQ (list[0], &first) << "kept in order of first use";
    EXPECT_EQ (list[1], &other);
}

TEST_F (DXFImages, ImageDefinitionObjectUsesTheGivenHandle)
{
    juce::MemoryOutputStream out;
    // The handle comes in by value, with no counter to advance, because images already refer to it
    // through their group 340. The path is written with its backslashes unchanged.
    EXPECT_TRUE (XUtility::XwriteDXFImageDef (out, 1007, ".\\plan_images\\Rack.png.png", 195, 77));

    EXPECT_EQ (pairsOf (out), (Pairs {
        { "0", "IMAGEDEF" }, { "5", "1007" }, { "100", "AcDbRasterImageDef" },
        { "1", ".\\plan_images\\Rack.png.png" }, { "10", "195" }, { "20", "77" }, { "280", "1" },
    }));
}

TEST (DXFExportState, IsOneRecordStartingAtTheFirstPageOrigin)
{
    auto& state = XUtility::XgetDXFExportState();
    EXPECT_EQ (&state, &XUtility::XgetDXFExportState());
    // Reads the starting value without setting it, so a test that moves the origin in the same
    // process has to put it back; the image fixture clears only the definitions.
    EXPECT_EQ (state.pageOriginX, 50);
}
