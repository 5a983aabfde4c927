/*
 * Checks how an image item keeps its picture name and bytes, and how it draws and exports them.
 * The bytes are stored as JUCE's block text, a byte count, a dot and the encoded characters. Name
 * and bytes are separate: a new name keeps the old bytes but marks them as not usable until
 * matching data arrives. In DXF an image entity refers by handle to a definition in a shared list,
 * so tests that draw must clear that list.
 */
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "foundation/XEmbeddedResources.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XDrawingImageComponent> loadImage (const juce::String& attributes)
    {
        return loadItem<XDrawingImageComponent> (112101, attributes);
    }

    // These are the bytes that "3.AHv." stands for throughout the tests: three bytes make 24 bits,
    // which take four characters of six bits after the dot.
    juce::MemoryBlock threeBytes()
    {
        const juce::uint8 bytes[] = { 0x01, 0x02, 0x03 };
        return { bytes, sizeof (bytes) };
    }
}

TEST (DrawingImageComponent, DecodesItsImageDataFromTheBlockText)
{
    auto image = loadImage (" IMAGE=\"dot.png\" IMAGE_DATA=\"3.AHv.\"");

    EXPECT_EQ (image->getImageData(), threeBytes());
    EXPECT_EQ (image->getImageName(), "dot.png");
    EXPECT_TRUE (image->hasUsableImageData());
}

TEST (DrawingImageComponent, ImageDataThatIsNoSoundBlockTextLeavesTheBytes)
{
    struct Case
    {
        const char* name;
        const char* imageData;
        bool logged;
    };

    // A count is checked before it is believed: 9 bytes need more than four characters, and
    // 3000000 is above the 2097152 bytes of 2 MiB. Text without a dot is ignored without a
    // message.
    const Case cases[] =
    {
        { "no dot", "AHvA", false },
        { "a count beyond its characters", "9.AHv.", true },
        { "a count beyond 2 MiB", "3000000.AHv.", true },
    };

    for (const auto& c : cases)
    {
        auto image = loadImage (" IMAGE_DATA=\"3.AHv.\"");
        XLogCapture log (2);

        // Unusable data does not fail the load. The item keeps the bytes it had, so one damaged
        // picture does not make the rest of the element unreadable.
        EXPECT_TRUE (image->XloadXML (*componentElement (" IMAGE_DATA=\"" + juce::String (c.imageData) + "\""))) << c.name;
        EXPECT_EQ (image->getImageData(), threeBytes()) << c.name;
        EXPECT_EQ (log.getMessages().size(), c.logged ? 1 : 0) << c.name << log.getMessages().joinIntoString ("|");
    }
}

TEST (DrawingImageComponent, SavesItsDataUnlessAResourceHasExactlyItsName)
{
    std::int32_t size = 0;
    // The first case below means something only if this resource exists, so its absence stops the
    // test here.
    ASSERT_NE (XEmbeddedResources::XgetNamedResource ("BrennLogo_png", size), nullptr);

    struct Case
    {
        const char* name;
        const char* imageName;
        bool withData;
    };

    // The match is on the resource's own identifier, with an underscore. The same name with a dot
    // counts as an ordinary file, whose bytes must be saved because nothing else could supply
    // them.
    const Case cases[] =
    {
        { "a resource's exact name", "BrennLogo_png", false },
        { "a resource's file name", "BrennLogo.png", true },
        { "a file name", "C:\\pictures\\logo.png", true },
    };

    for (const auto& c : cases)
    {
        auto image = loadImage (" IMAGE=\"" + juce::String (c.imageName) + "\" IMAGE_DATA=\"3.AHv.\"");
        const auto saved = savedAttributes (*image);

        EXPECT_EQ (saved.contains (" IMAGE_DATA=\"3.AHv.\""), c.withData) << c.name;
        EXPECT_TRUE (saved.contains (" IMAGE=\"" + XUtility::XencodeXMLEntities (c.imageName) + "\"")) << c.name;
    }
}

TEST (DrawingImageComponent, ItsDataRoundTripsInTheBlockText)
{
    juce::MemoryBlock picture (5000);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random (131);

    for (size_t i = 0; i < picture.getSize(); ++i)
        picture[(int) i] = (char) random.nextInt (256);

    auto image = loadImage (" IMAGE=\"pic.png\" IMAGE_DATA=\"" + picture.toBase64Encoding() + "\" SYS=\"TRUE\"");
    ASSERT_EQ (image->getImageData(), picture);

    const auto saved = savedAttributes (*image);
    EXPECT_TRUE (saved.endsWith (" IMAGE=\"pic.png\" IMAGE_DATA=\"" + picture.toBase64Encoding() + "\" SYS=\"TRUE\""));
    // Loading the item's own saved text closes the circle: the bytes survive a full save and load
    // and not just the decoding.
    EXPECT_EQ (loadImage (saved)->getImageData(), picture);
}

TEST (DrawingImageComponent, ANewImageIsMarkedSysAndALoadedOneOnlyByItsAttribute)
{
    auto fresh = createObjectAs<XDrawingImageComponent> (112101);
    // A new image carries the mark, but loading clears it unless SYS is exactly "TRUE". An element
    // without the attribute must not inherit the mark from the constructor.
    EXPECT_TRUE (fresh->hasSysMark());
    EXPECT_TRUE (savedAttributes (*fresh).endsWith (" SYS=\"TRUE\""));
    EXPECT_FALSE (fresh->hasUsableImageData());

    EXPECT_FALSE (loadImage ("")->hasSysMark());
    EXPECT_FALSE (loadImage (" SYS=\"true\"")->hasSysMark());
    EXPECT_FALSE (savedAttributes (*loadImage ("")).contains ("SYS"));
}

TEST (DrawingImageComponent, ANewNameAsksForTheDataAgainAndNoNameDropsIt)
{
    auto image = loadImage (" IMAGE=\"old.png\" IMAGE_DATA=\"3.AHv.\"");
    XObjectPropertyTable table;
    ASSERT_TRUE (image->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (31)->XgetValue().toString(), "old.png");

    // The old bytes stay in place, yet they belong to the former name, so hasUsableImageData turns
    // false.
    EXPECT_TRUE (image->XsetPropertyValue (31, "new.png"));
    EXPECT_EQ (image->getImageName(), "new.png");
    EXPECT_EQ (image->getImageData(), threeBytes());
    EXPECT_FALSE (image->hasUsableImageData());
    EXPECT_TRUE (image->XisModified());

    // With an empty name there is nothing the bytes could belong to, so they are removed as well.
    EXPECT_TRUE (image->XsetPropertyValue (31, ""));
    EXPECT_TRUE (image->getImageData().isEmpty());
    EXPECT_FALSE (image->hasUsableImageData());

    EXPECT_TRUE (image->XsetPropertyValue (31, "again.png"));
    // Row 30 is not one the image accepts, which is reported by false.
    EXPECT_FALSE (image->XsetPropertyValue (30, "x"));
}

TEST (DrawingImageComponent, DrawsAnImageOfItsOwnDataUnderThePngNameOfItsFile)
{
    struct Case
    {
        const char* imageName;
        const char* definitionName;
    };

    // The folder goes, with either kind of slash, and the text after the last dot is replaced by
    // png: plan.v2.bmp keeps its v2. A name without an extension gets one added.
    const Case cases[] =
    {
        { "C:\\Pictures\\Logo.jpg", "Logo.png" },
        { "/home/user/plan.v2.bmp", "plan.v2.png" },
        { "PanelImage_3", "PanelImage_3.png" },
    };

    for (const auto& c : cases)
    {
        // Clearing after each case is what lets the size be 1 every time; otherwise the
        // definitions of earlier cases would add up.
        ImageDefinitionsCleaner cleaner;
        auto image = loadImage (" X=\"10\" Y=\"20\" WIDTH=\"60\" IMAGE=\"" + juce::String (c.imageName)
                                + "\" IMAGE_DATA=\"3.AHv.\"");
        const auto drawn = drawItem (*image, { 100, 500 }, 1000);

        ASSERT_TRUE (drawn.result) << c.imageName;
        auto& definitions = XUtility::XgetDXFExportState().imageDefinitions;
        ASSERT_EQ (definitions.size(), 1) << c.imageName;
        EXPECT_EQ (definitions[0]->fileName, c.definitionName) << c.imageName;
        // The definition points at the image's own bytes and holds no copy. The image must
        // therefore stay alive and unchanged until the definitions have been written.
        EXPECT_EQ (definitions[0]->imageData, &image->getImageData()) << c.imageName;
        EXPECT_EQ (definitions[0]->handle, 1000) << c.imageName;

        ASSERT_EQ (drawn.entities.size(), 1u) << c.imageName;
        EXPECT_EQ (drawn.entities[0].type, "IMAGE") << c.imageName;
        EXPECT_EQ (drawn.entities[0].getInt (5), 1001) << c.imageName;
        // The definition takes handle 1000 and the entity 1001. Group code 340 is the entity's
        // link back to its definition.
        EXPECT_EQ (drawn.entities[0].getInt (340), 1000) << c.imageName;
        EXPECT_EQ (drawn.handleCounter, 1002) << c.imageName;
    }
}

TEST (DrawingImageComponent, TwoImagesOfOneFileShareTheirDefinition)
{
    ImageDefinitionsCleaner cleaner;
    auto first = loadImage (" IMAGE=\"a/logo.png\" IMAGE_DATA=\"3.AHv.\"");
    // Folder and extension differ, but both names reduce to logo.png, and that reduced name
    // decides whether a definition is shared.
    auto second = loadImage (" IMAGE=\"b\\logo.gif\" IMAGE_DATA=\"3.AHv.\"");

    const auto drawnFirst = drawItem (*first, { 0, 0 }, 1000);
    // The handle counter continues from the first drawing, as in a real export, so the second
    // entity's handle cannot collide with those already used.
    const auto drawnSecond = drawItem (*second, { 0, 0 }, drawnFirst.handleCounter);

    EXPECT_EQ (XUtility::XgetDXFExportState().imageDefinitions.size(), 1);
    ASSERT_EQ (drawnSecond.entities.size(), 1u);
    EXPECT_EQ (drawnSecond.entities[0].getInt (340), 1000);
}

TEST (DrawingImageComponent, WritesItsWebEntryWithTheNameEscaped)
{
    XScopedShippedDefinitions definitions;
    // The XML entity becomes a plain quote on loading. In the script it needs a backslash, since
    // it would otherwise end the string early.
    auto image = loadImage (" COMP_ID=\"12\" IMAGE=\"a&quot;b.png\"");
    const auto entry = webEntryOf (*image, 1);

    ASSERT_TRUE (entry.result);
    EXPECT_EQ (entry.objectCounter, 2);
    EXPECT_TRUE (entry.script.startsWith ("G_objectList[1] =\n{\nobjType:\"Image\", objName:\"X_12\", \n"));
    EXPECT_TRUE (entry.script.endsWith (",\nimage:\"a\\\"b.png\"\n\n};\n"));
    EXPECT_EQ (entry.page, "   <!-- Image -->\n   <div class=\"XImageObject\" id=\"X_12_Obj\" ></div>\n");
}

TEST (DrawingImageComponent, ClonesItsImageOnlyIntoAnImage)
{
    auto image = loadImage (" IMAGE=\"pic.png\" IMAGE_DATA=\"3.AHv.\"");
    // Renaming first leaves bytes that are present but not usable, and the clone has to carry over
    // that state as well.
    ASSERT_TRUE (image->XsetPropertyValue (31, "other.png"));

    auto copy = createObjectAs<XDrawingImageComponent> (112101);
    image->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getImageName(), "other.png");
    EXPECT_EQ (copy->getImageData(), threeBytes());
    // A new image starts with the mark, so its absence here shows that the clone overwrote it with
    // the source's value.
    EXPECT_FALSE (copy->hasSysMark());
    EXPECT_FALSE (copy->hasUsableImageData());

    auto withoutBytes = createObjectAs<XDrawingImageComponent> (112101);
    auto emptyCopy = createObjectAs<XDrawingImageComponent> (112101);
    withoutBytes->XobjectClone (*emptyCopy, true);
    // An empty source must clear the target too. If empty bytes were skipped, the copy would keep
    // the picture from the clone before.
    withoutBytes->XobjectClone (*copy, true);
    EXPECT_TRUE (copy->getImageData().isEmpty());
    EXPECT_TRUE (copy->getImageName().isEmpty());

    XLogCapture log (1);
    auto button = createObjectAs<XDrawingPageButtonComponent> (112016);
    image->XobjectClone (*button, true);
    EXPECT_TRUE (log.hasMessage ("XDrawingImageComponent::XobjectClone: Invalid object type!"));
    // A page button also has an image name, so a careless copy would be possible; the refusal must
    // leave that name empty.
    EXPECT_TRUE (button->getImageName().isEmpty());
}
