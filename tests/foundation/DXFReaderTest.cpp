/*
 * Writes a DXF drawing with the export primitives into a temporary folder, then has the ezdxf
 * Python library read and audit it in a separate process. writeDrawing builds the file,
 * readerScript prints tagged lines about what it found, and the test searches that output and
 * checks the exit code. The order of the writes matters: one handle counter runs through the
 * primitives, and the expected output names a handle and picks a hatch by its position. Image
 * definitions gather in shared export state, which the fixture clears after the test.
 */
#include "XCommandRun.h"
#include "foundation/XDXFPrimitives.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Debian's ezdxf belongs to the system interpreter, whatever else is on PATH.
    const char* const systemPython = "/usr/bin/python3";

    // The file check comes first, so no process is started where the interpreter is absent; a
    // failed import then shows as a non-zero exit code.
    bool ezdxfIsInstalled()
    {
        return juce::File (systemPython).existsAsFile()
            && XrunCommand ({ systemPython, "-c", "import ezdxf" }).exitCode == 0;
    }

    // Reads the drawing, audits it and prints what it found; fails on any
    // error the reader or the audit reports.
    const char* const readerScript = R"(
import sys
import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for error in auditor.errors:
    print("AUDIT ERROR", error.code, error.message)
for fix in auditor.fixes:
    print("AUDIT FIX", fix.code, fix.message)

counts = {}
for entity in doc.modelspace():
    counts[entity.dxftype()] = counts.get(entity.dxftype(), 0) + 1
print("ENTITIES", " ".join("%s=%d" % item for item in sorted(counts.items())))

image = doc.modelspace().query("IMAGE").first
print("IMAGE", image.dxf.image_size.x, image.dxf.image_size.y, image.image_def.dxf.filename)

ellipse = doc.modelspace().query("ELLIPSE").first
print("ELLIPSE", round(ellipse.dxf.ratio, 6))

fill = doc.modelspace().query("HATCH")[3]
print("ELLIPSE FILL", fill.dxf.associative, len(fill.paths), fill.paths[0].source_boundary_objects)

sys.exit(1 if auditor.has_errors else 0)
)";

    // A drawing of every primitive, wrapped in the least a reader needs:
    // HEADER, ENTITIES and OBJECTS, written the way the export driver writes
    // its sections (the file starts with "0" and has no line break at its end).
    juce::File writeDrawing (const XTemporaryFolder& folder)
    {
        const auto file = folder.getFolder().getChildFile ("drawing.dxf");
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());

        // Writes one code and value pair. The && skips the value once the code has failed.
        const auto group = [&out] (int code, const juce::String& value)
        {
            EXPECT_TRUE (XUtility::XwriteDXFInt (out, code) && XUtility::XwriteDXFString (out, value));
        };

        // Written without a line ending, so the break between this code and "SECTION" has to come
        // from the next write.
        out.writeText ("0", false, false, nullptr);
        XUtility::XwriteDXFString (out, "SECTION");
        group (2, "HEADER");
        group (9, "$ACADVER");
        group (1, "AC1018");
        group (9, "$HANDSEED");
        // The seed names the next free handle, so it has to lie above the handles in use, which
        // start at 1000 here.
        group (5, "20000");
        group (0, "ENDSEC");
        group (0, "SECTION");
        group (2, "ENTITIES");

        int handles = 1000;
        const juce::uint32 blue = 0x000000FF;

        const juce::Array<juce::Point<int>> polyline (std::initializer_list<juce::Point<int>> { { 50, 40 }, { 100, 20 }, { 150, 40 } });

        EXPECT_TRUE (XUtility::XwriteDXFLine (out, handles, 50, 50, 250, 50, XUtility::XdxfNoColour));
        EXPECT_TRUE (XUtility::XwriteDXFPolyline (out, handles, polyline, 0xFFC0C0FF));
        EXPECT_TRUE (XUtility::XwriteDXFRectangleHatch (out, handles, 60, 200, 120, 60, 5, 0x00EEEEEE));
        EXPECT_TRUE (XUtility::XwriteDXFRoundedRectangle (out, handles, 60, 200, 120, 60, 5, blue));
        EXPECT_TRUE (XUtility::XwriteDXFRoundedRectangle (out, handles, 200, 200, 40, 30, 0, blue));
        EXPECT_TRUE (XUtility::XwriteDXFPolygonHatch (out, handles, 15, 12, true, blue, 250, 200));
        EXPECT_TRUE (XUtility::XwriteDXFPolygonHatch (out, handles, 15, 12, false, blue, 270, 200));

        // A filled ellipse: reserve the outline's handle, fill, then the outline.
        const int outlineHandle = handles++;
        // The seven shapes above take one handle each, 1000 to 1006, so the reserved outline
        // handle is 1007. The fill names it as its boundary before the outline itself has been
        // written.
        EXPECT_TRUE (XUtility::XwriteDXFEllipseHatch (out, handles, outlineHandle, 80, 40, 0x00FF0000, 300, 200));
        // The outline counts from a copy, so it takes 1007 while the main counter stays past the
        // handles already given out.
        int outlineCounter = outlineHandle;
        EXPECT_TRUE (XUtility::XwriteDXFEllipse (out, outlineCounter, 80, 40, 0x00FF0000, 300, 200));

        EXPECT_TRUE (XUtility::XwriteDXFMText (out, handles,
                                               juce::String (juce::CharPointer_UTF8 ("Stage left \xc3\xa9")),
                                               120, 20, 7.0f, 5, XUtility::XdxfNoColour, 60, 120));

        // The definition gets its handle here, before the IMAGE entity that refers to it; the
        // OBJECTS section below writes the definition under the same handle.
        auto& picture = XUtility::XfindOrAddDXFImageDef ("BlankImage_png", handles);
        const auto pictureCopy = picture;
        EXPECT_TRUE (XUtility::XwriteDXFImage (out, handles, 100, pictureCopy, 400, 300));

        group (0, "ENDSEC");
        group (0, "SECTION");
        group (2, "OBJECTS");
        group (0, "DICTIONARY");   // the root dictionary every OBJECTS section starts with
        group (5, "C");
        group (330, "0");
        group (100, "AcDbDictionary");
        group (281, "1");
        EXPECT_TRUE (XUtility::XwriteDXFImageDef (out, picture.handle, ".\\drawing_images\\BlankImage_png.png", 400, 400));
        group (0, "ENDSEC");
        group (0, "EOF");

        // Flushing first makes the status cover buffered bytes too.
        out.flush();
        EXPECT_TRUE (out.getStatus().wasOk());
        return file;
    }

    class DXFReader : public ::testing::Test
    {
    protected:
        // The definitions outlive a drawing, so a later test would otherwise find a picture whose
        // handle belongs to this one.
        void TearDown() override { XUtility::XgetDXFExportState().imageDefinitions.clear(); }
    };
}

TEST_F (DXFReader, OutsideReaderAcceptsADrawingOfEveryPrimitive)
{
    if (! ezdxfIsInstalled())
    {
        GTEST_SKIP() << "Debian's python3-ezdxf is not installed for " << systemPython
                     << " (scripts/install-deps.sh installs it); the outside DXF reader check cannot run";
    }

    XTemporaryFolder folder;
    const auto drawing = writeDrawing (folder);

    const auto result = XrunCommand ({ systemPython, "-c", readerScript, drawing.getFullPathName().toStdString() });
    const juce::String output (result.output);

    // The script exits with 1 on audit errors, and an uncaught Python exception gives a non-zero
    // code too.
    EXPECT_EQ (result.exitCode, 0) << output;
    EXPECT_FALSE (output.contains ("AUDIT ERROR")) << output;
    // The script sorts by type name, so the order is fixed. LWPOLYLINE=3 is the polyline and two
    // rounded rectangles; HATCH=4 is the rectangle, two polygons and the ellipse fill.
    EXPECT_TRUE (output.contains ("ENTITIES ELLIPSE=1 HATCH=4 IMAGE=1 LINE=1 LWPOLYLINE=3 MTEXT=1")) << output;
    EXPECT_TRUE (output.contains ("IMAGE 400.0 400.0 .\\drawing_images\\BlankImage_png.png")) << output;
    // The ratio is the short axis over the long one: 40 / 80 = 0.5.
    EXPECT_TRUE (output.contains ("ELLIPSE 0.5")) << output;
    // The script takes the hatch at index 3, the last one written: associative, one path, bounded
    // by handle 1007.
    EXPECT_TRUE (output.contains ("ELLIPSE FILL 1 1 ['1007']")) << "the fill is bounded by its outline\n" << output;
}
