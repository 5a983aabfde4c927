/*
 * Exports DXF drawings into a temporary folder, reads the files back and compares them with the
 * embedded templates. PageDocument notes the origin and extent it is handed, registers its
 * pictures in the shared export state and leaves the entities to its base class. The helpers cut a
 * finished drawing at the template texts, so the generated entities and the image definitions can
 * be checked apart. Because the export state outlives a single export, the fixture puts it back
 * after each test. The last test gives a drawing to ezdxf, a reader that shares no code with the
 * exporter.
 */
#include "containers/XDocumentContainer.h"
#include "containers/XNamedContainer.h"
#include "export/XDXFDrawingExport.h"
#include "export/XDXFPictureFiles.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XEmbeddedResources.h"

#include "XCommandRun.h"
#include "XDXFEntities.h"
#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** A page of a given size that records where it was drawn and uses the
        pictures it is given. */
    class PageDocument : public XDocumentContainer
    {
    public:
        // The size matters beyond the recorded extent: the width decides where the next page in
        // the same drawing is placed.
        PageDocument (int pageWidth, int pageHeight)   { XsetContainerSize (pageWidth, pageHeight); }

        // Pictures are registered before the base class draws, so they take their handles from
        // handleCounter first and the entities continue after them.
        bool XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                         int& handleCounter) override
        {
            origins.push_back (origin);
            extents.push_back (extent);

            // A null data pointer is passed on as it is, which is how a test describes a picture
            // whose data cannot be found.
            for (const auto& picture : pictures)
            {
                auto& imageDefinition = XUtility::XfindOrAddDXFImageDef (picture.first, handleCounter);
                imageDefinition.imageData = picture.second;
            }

            return XDocumentContainer::XexportDXF (dxf, origin, extent, handleCounter);
        }

        // One entry is added for each export call. When a page is exported more than once, back()
        // belongs to the latest call.
        std::vector<juce::Point<int>> origins, extents;
        // The pointers do not own their blocks, so a test has to keep each block alive until the
        // export has finished.
        std::vector<std::pair<juce::String, const juce::MemoryBlock*>> pictures;
    };

    // Makes a fully transparent picture. Only its size and its exact encoded bytes matter to the
    // tests.
    juce::MemoryBlock pngOfSize (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::MemoryOutputStream out;
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        return out.getMemoryBlock();
    }

    // A missing resource fails the test here and gives an empty text, so the null pointer is never
    // read as characters.
    juce::String resourceText (const char* name)
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (name, size);
        EXPECT_NE (data, nullptr) << name;
        return data == nullptr ? juce::String() : juce::String::fromUTF8 (data, size);
    }

    // The order of the four templates is part of what is checked, since the drawing has to start
    // with exactly this text.
    juce::String templatesBeforeEntities()
    {
        return resourceText ("HEADER_dxf") + resourceText ("CLASSES_dxf") + resourceText ("TABLES_dxf")
             + resourceText ("BLOCKS_dxf");
    }

    // Each marker begins with the line break that separates it from the text before it and has
    // none at its own end. Markers and templates can therefore be joined directly, and fileEnd
    // stops right at EOF.
    const juce::String entitiesStart ("\r\n0\r\nSECTION\r\n2\r\nENTITIES");
    const juce::String sectionEnd ("\r\n0\r\nENDSEC");
    const juce::String fileEnd ("\r\n0\r\nENDSEC\r\n0\r\nEOF");

    /** The generated entities: what lies between the ENTITIES start and the OBJECTS template. */
    juce::String entitiesOf (const juce::String& drawing)
    {
        // Without the start marker this gives an empty text, so a drawing that lacks the section
        // yields no entities instead of header content.
        const auto afterStart = drawing.fromFirstOccurrenceOf (entitiesStart, false, false);
        // The end is searched for together with the whole OBJECTS template, which ties the cut to
        // the end of this section and not just to some ENDSEC.
        return afterStart.upToFirstOccurrenceOf (sectionEnd + resourceText ("OBJECTS_dxf"), false, false);
    }

    /** The image definitions: what follows the OBJECTS template before the end. */
    std::vector<XDXFEntity> imageDefinitionsOf (const juce::String& drawing)
    {
        const auto afterObjects = drawing.fromFirstOccurrenceOf (resourceText ("OBJECTS_dxf"), false, false);
        // Cutting at the last occurrence removes only the closing lines of the file and keeps the
        // definitions before them whole.
        return readDXFEntities (afterObjects.upToLastOccurrenceOf (fileEnd, false, false));
    }

    // Group code 5 carries the handle of an entity. The handles keep the order of the file, and
    // the list can be empty, so callers check that before they use front().
    std::vector<int> handlesOf (const juce::String& entities)
    {
        std::vector<int> handles;

        for (const auto& entity : readDXFEntities (entities))
            handles.push_back (entity.getInt (5));

        return handles;
    }

    class DXFDrawingExport : public ::testing::Test
    {
    protected:
        // Runs after a failed ASSERT too, so an export that stopped halfway cannot pass its
        // pictures or a shifted page origin on to the next test.
        void TearDown() override
        {
            auto& state = XUtility::XgetDXFExportState();
            state.imageDefinitions.clear();
            state.pageOriginX = 50;
        }

        XTemporaryFolder folder;
    };

    // An absolute path makes sure that the check for ezdxf and the later audit use the same
    // interpreter, whatever the search path says.
    const char* const systemPython = "/usr/bin/python3";

    bool ezdxfIsInstalled()
    {
        // The file test comes first, so no command is started when the interpreter does not exist.
        return juce::File (systemPython).existsAsFile()
            && XrunCommand ({ systemPython, "-c", "import ezdxf" }).exitCode == 0;
    }

    // Prints one labelled line for each fact, which the test then searches for. The exit code is 1
    // as soon as the audit has found an error, so both the output and the code show a failure.
    const char* const auditScript = R"(
import sys
import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for error in auditor.errors:
    print("AUDIT ERROR", error.code, error.message)
print("VERSION", doc.dxfversion)
print("IMAGEDEFS", " ".join(d.dxf.filename for d in doc.objects.query("IMAGEDEF")))
print("ENTITIES", len(doc.modelspace()))
sys.exit(1 if auditor.has_errors else 0)
)";
}

//==============================================================================
TEST_F (DXFDrawingExport, WritesTheTemplatesTheEntitiesAndTheEndByteForByte)
{
    PageDocument page (400, 300);
    const auto target = folder.getFolder().getChildFile ("drawing.dxf");

    ASSERT_TRUE (XDXFDrawingExport::XsaveDXF ({ &page }, target));

    const auto drawing = target.loadFileAsString();
    // Start and end are compared as whole texts. What lies between them is generated and is
    // checked through its handles.
    EXPECT_TRUE (drawing.startsWith (templatesBeforeEntities() + entitiesStart));
    EXPECT_TRUE (drawing.endsWith (sectionEnd + resourceText ("OBJECTS_dxf") + fileEnd)) << "no line break after EOF";

    // The page has no pictures, so its first entity gets the first handle, 1000, and every later
    // one is exactly one higher.
    const auto handles = handlesOf (entitiesOf (drawing));
    ASSERT_FALSE (handles.empty());
    EXPECT_EQ (handles.front(), 1000);

    for (size_t i = 1; i < handles.size(); ++i)
        EXPECT_EQ (handles[i], handles[i - 1] + 1) << "handles are numbered without gaps";

    EXPECT_EQ (XUtility::XgetDXFExportState().pageOriginX, 50) << "the next drawing starts at 50 again";
}

TEST_F (DXFDrawingExport, PutsDocumentsSideBySideAndSkipsOtherObjects)
{
    PageDocument first (400, 300), second (300, 200);
    XNamedContainer notADocument;
    const auto target = folder.getFolder().getChildFile ("two.dxf");

    // The object that is no document stands between the pages on purpose: if it took up room, the
    // second page would move further right.
    ASSERT_TRUE (XDXFDrawingExport::XsaveDXF ({ &first, &notADocument, &second }, target));

    EXPECT_EQ (first.origins, (std::vector<juce::Point<int>> { { 50, 50 } }));
    // The second x is 50 for the first origin, plus the width of 400, plus a gap of 50, which
    // makes 500. The y stays at 50.
    EXPECT_EQ (second.origins, (std::vector<juce::Point<int>> { { 500, 50 } }));
    EXPECT_EQ (first.extents, (std::vector<juce::Point<int>> { { 400, 300 } }));
    EXPECT_EQ (XUtility::XgetDXFExportState().pageOriginX, 50);

    // A second export starts at 50 again.
    ASSERT_TRUE (XDXFDrawingExport::XsaveDXF ({ &second }, target));
    // This page was already drawn at 500 in the first export, so only its latest origin counts.
    EXPECT_EQ (second.origins.back(), juce::Point<int> (50, 50));
}

TEST_F (DXFDrawingExport, WithoutDocumentsTheEntitiesSectionIsEmptyAndWithoutObjectsNothingIsWritten)
{
    XNamedContainer notADocument;
    const auto target = folder.getFolder().getChildFile ("empty.dxf");

    // The list has an object but nothing to draw, so the export succeeds and the entities section
    // is closed right after it was opened.
    ASSERT_TRUE (XDXFDrawingExport::XsaveDXF ({ &notADocument }, target));
    EXPECT_EQ (target.loadFileAsString(), templatesBeforeEntities() + entitiesStart + sectionEnd
                                              + resourceText ("OBJECTS_dxf") + fileEnd);

    const auto none = folder.getFolder().getChildFile ("none.dxf");
    // An empty list counts as a failure, unlike a list without documents, and leaves no file
    // behind.
    EXPECT_FALSE (XDXFDrawingExport::XsaveDXF ({}, none));
    EXPECT_FALSE (none.exists());
}

TEST_F (DXFDrawingExport, StoresPicturesUnchangedBesideTheDrawing)
{
    const auto picture = pngOfSize (3, 2);
    PageDocument page (400, 300);
    // Three kinds of picture: a plain name, a name without data, and a name with a path in it. The
    // middle one is left out, so two definitions and two files are expected.
    page.pictures = { { "Stage", &picture }, { "NoSuchResource_png", nullptr }, { "../outside", &picture } };
    const auto target = folder.getFolder().getChildFile ("plan.dxf");

    ASSERT_TRUE (XDXFDrawingExport::XsaveDXF ({ &page }, target));

    // The folder is named after the drawing: plan.dxf gets plan_images beside it.
    const auto pictures = folder.getFolder().getChildFile ("plan_images");
    juce::MemoryBlock stored;
    ASSERT_TRUE (pictures.getChildFile ("Stage.png").loadFileAsData (stored));
    EXPECT_EQ (stored, picture) << "stored as it came, not re-encoded";

    const auto definitions = imageDefinitionsOf (target.loadFileAsString());
    ASSERT_EQ (definitions.size(), 2u) << "a picture without data gets no definition";
    EXPECT_EQ (definitions[0].type, "IMAGEDEF");
    // The definition holds a relative path with backslashes, so drawing and folder can be moved
    // together. Groups 10 and 20 below hold the width and height of the picture, here 3 and 2.
    EXPECT_EQ (definitions[0].get (1), ".\\plan_images\\Stage.png");
    EXPECT_EQ (definitions[0].get (10), "3");
    EXPECT_EQ (definitions[0].get (20), "2");
    EXPECT_EQ (definitions[0].get (280), "1");
    EXPECT_EQ (definitions[0].getInt (5), 1000) << "the first picture took the first handle";

    // A name that would climb out of the pictures folder is reduced to one
    // file name inside it, the same in the definition and on the disk.
    const auto safeName = XDXFPictureFiles::XsafeFileName ("../outside");
    EXPECT_FALSE (safeName.containsAnyOf ("/\\"));
    EXPECT_EQ (definitions[1].get (1), ".\\plan_images\\" + safeName + ".png");
    EXPECT_TRUE (pictures.getChildFile (safeName + ".png").existsAsFile());
    EXPECT_FALSE (folder.getFolder().getChildFile ("outside.png").exists());
    // Counting the files also shows that the picture without data left nothing in the folder.
    EXPECT_EQ (pictures.getNumberOfChildFiles (juce::File::findFiles), 2);

    EXPECT_TRUE (XUtility::XgetDXFExportState().imageDefinitions.isEmpty()) << "the list is emptied after the export";
}

TEST (DXFPictureFiles, ReducesEveryNameToOneFileNameInsideTheFolder)
{
    struct Case { const char* name; const char* safe; };
    // Separators are removed and other characters stay, so "../../etc/passwd" loses its three
    // slashes and becomes "....etcpasswd". A name that is empty or consists of just "." or ".."
    // cannot name a file and is replaced by "picture".
    const Case cases[] = {
        { "Stage", "Stage" }, { "..", "picture" }, { ".", "picture" }, { "", "picture" },
        { "a/b\\c", "abc" }, { "../../etc/passwd", "....etcpasswd" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XDXFPictureFiles::XsafeFileName (c.name), c.safe) << c.name;
}

TEST_F (DXFDrawingExport, WritesOneFilePerDocumentAndKeepsATargetItCannotReplace)
{
    PageDocument first (400, 300), second (300, 200);
    XNamedContainer notADocument;
    const auto path = folder.getFolder().getFullPathName() + "/";

    // Objects, names and paths belong together by index. The skipped object uses up its own name,
    // so the second page must land in two.dxf and not in skipped.dxf.
    auto missing = XDXFDrawingExport::XsaveDXFPerDocument ({ &first, &notADocument, &second },
                                                           { "one.dxf", "skipped.dxf", "two.dxf" },
                                                           { path, path, path });
    EXPECT_TRUE (missing.isEmpty());
    EXPECT_FALSE (folder.getFolder().getChildFile ("skipped.dxf").exists());

    // Handles start at 1000 again in each file, as no file continues the numbering of the one
    // before.
    for (const auto* name : { "one.dxf", "two.dxf" })
    {
        const auto drawing = folder.getFolder().getChildFile (name).loadFileAsString();
        const auto handles = handlesOf (entitiesOf (drawing));
        ASSERT_FALSE (handles.empty()) << name;
        EXPECT_EQ (handles.front(), 1000) << name;
    }

    EXPECT_EQ (first.origins.back(), juce::Point<int> (50, 50));
    EXPECT_EQ (second.origins.back(), juce::Point<int> (50, 50)) << "each file starts at the first origin";

    // A second export replaces the file.
    const auto two = folder.getFolder().getChildFile ("two.dxf");
    // The placeholder text makes it visible whether the file was replaced or left alone.
    ASSERT_TRUE (two.replaceWithText ("old"));
    missing = XDXFDrawingExport::XsaveDXFPerDocument ({ &second }, { "two.dxf" }, { path });
    EXPECT_TRUE (missing.isEmpty());
    EXPECT_TRUE (two.loadFileAsString().endsWith ("EOF"));

    // One that cannot be replaced is logged, kept and named.
    ASSERT_TRUE (two.replaceWithText ("old"));
    ASSERT_TRUE (two.setReadOnly (true));
    XLogCapture log;
    missing = XDXFDrawingExport::XsaveDXFPerDocument ({ &first, &second }, { "one.dxf", "two.dxf" }, { path, path });
    // Write access is given back before the checks, so that the file can be deleted again whatever
    // they find.
    ASSERT_TRUE (two.setReadOnly (false));

    // Only the file that failed is returned. The page before it is still exported.
    EXPECT_EQ (missing, juce::Array<juce::File> { two });
    EXPECT_EQ (two.loadFileAsString(), "old");
    EXPECT_TRUE (log.hasMessage ("XProjectContainer::XsaveDXF: Error copying temp file")) << log.getMessages().joinIntoString ("\n");
}

TEST_F (DXFDrawingExport, AnOutsideReaderAcceptsTheDrawing)
{
    // A missing reader skips the test instead of failing it, since that says nothing about the
    // drawing.
    if (! ezdxfIsInstalled())
    {
        GTEST_SKIP() << "Debian's python3-ezdxf is not installed for " << systemPython
                     << " (scripts/install-deps.sh installs it); the outside DXF reader check cannot run";
    }

    const auto picture = pngOfSize (4, 4);
    PageDocument first (400, 300), second (300, 200);
    first.pictures = { { "Stage", &picture } };
    const auto target = folder.getFolder().getChildFile ("plan.dxf");
    ASSERT_TRUE (XDXFDrawingExport::XsaveDXF ({ &first, &second }, target));

    // With -c the script text is the program, and the path after it reaches the script as
    // sys.argv[1].
    const auto result = XrunCommand ({ systemPython, "-c", auditScript, target.getFullPathName().toStdString() });
    const juce::String output (result.output);

    EXPECT_EQ (result.exitCode, 0) << output;
    EXPECT_FALSE (output.contains ("AUDIT ERROR")) << output;
    // The version and the picture path are read back by ezdxf, which shows that both can be found
    // by a reader and not just that the text is present.
    EXPECT_TRUE (output.contains ("VERSION AC1018")) << output;
    EXPECT_TRUE (output.contains ("IMAGEDEFS .\\plan_images\\Stage.png")) << output;
}
