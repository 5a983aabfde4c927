#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XSystemSettings.h"

#include "XPanelsTestObjects.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int maxImageBytes = 2097152;

    /** A sandboxed application folder, a folder of picture files and an image item. */
    struct ImageLoadingFixture
    {
        ImageLoadingFixture()
        {
            image = createObjectAs<XDrawingImageComponent> (112101);
        }

        juce::File writePicture (const juce::File& folder, const juce::String& name, size_t size, char fill = 'p') const
        {
            folder.createDirectory();
            const auto file = folder.getChildFile (name);
            // The framework deletes a file it is asked to fill with nothing.
            if (size == 0)
            {
                EXPECT_TRUE (file.create());
                return file;
            }

            juce::MemoryBlock bytes (size);
            bytes.fillWith ((juce::uint8) fill);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }

        juce::String folderPathOf (const juce::String& name) const
        {
            return XSystemSettings::XgetSystemSettings().applicationDataFolder + "/" + name;
        }

        void nameImage (const juce::String& name)
        {
            ASSERT_TRUE (image->XsetPropertyValue (31, name));
        }

        XSettingsSandbox sandbox;
        XTemporaryFolder pictures;
        std::unique_ptr<XDrawingImageComponent> image;
        juce::String error;
    };

    /** Makes a folder the working directory while it lives. */
    struct ScopedWorkingDirectory
    {
        explicit ScopedWorkingDirectory (const juce::File& folder)  { folder.setAsCurrentWorkingDirectory(); }
        ~ScopedWorkingDirectory()                                  { previous.setAsCurrentWorkingDirectory(); }

        juce::File previous = juce::File::getCurrentWorkingDirectory();
    };
}

TEST (PanelImage, LoadsTheNameBelowTheWorkingDirectoryFirst)
{
    ImageLoadingFixture fixture;
    fixture.writePicture (fixture.pictures.getFolder(), "logo.png", 10, 'w');
    fixture.writePicture (fixture.sandbox.getApplicationFolder(), "logo.png", 20, 'a');
    ScopedWorkingDirectory workingDirectory (fixture.pictures.getFolder());
    fixture.nameImage ("logo.png");

    ASSERT_TRUE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.image->getImageData().getSize(), 10u);
    EXPECT_TRUE (fixture.image->hasUsableImageData());
}

TEST (PanelImage, LoadsAnAbsolutePathAsItStands)
{
    ImageLoadingFixture fixture;
    const auto file = fixture.writePicture (fixture.pictures.getFolder().getChildFile ("sub"), "plan.png", 7);
    fixture.nameImage (file.getFullPathName());

    ASSERT_TRUE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.image->getImageData().getSize(), 7u);
}

TEST (PanelImage, LoadsTheNameBelowTheApplicationDataFolderNext)
{
    ImageLoadingFixture fixture;
    fixture.writePicture (fixture.sandbox.getApplicationFolder(), "only-here.png", 20, 'a');
    ScopedWorkingDirectory workingDirectory (fixture.pictures.getFolder());
    fixture.nameImage ("only-here.png");

    ASSERT_TRUE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.image->getImageData().getSize(), 20u);
    EXPECT_EQ (fixture.image->getImageData()[0], 'a');
    EXPECT_TRUE (fixture.image->hasUsableImageData());
}

TEST (PanelImage, FallsBackToTheResourceWithDashesAndDotsAsUnderscores)
{
    std::int32_t size = 0;
    const auto* resource = XEmbeddedResources::XgetNamedResource ("Logic_Symbol_png", size);
    ASSERT_NE (resource, nullptr);

    ImageLoadingFixture fixture;
    fixture.nameImage ("Logic-Symbol.png");

    ASSERT_TRUE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.image->getImageData(), juce::MemoryBlock (resource, (size_t) size));
    EXPECT_TRUE (fixture.image->hasUsableImageData());
}

TEST (PanelImage, TakesAFileOfExactlyTwoMebibytes)
{
    ImageLoadingFixture fixture;
    const auto file = fixture.writePicture (fixture.pictures.getFolder(), "large.png", maxImageBytes);

    ASSERT_TRUE (fixture.image->xloadImageFile (file.getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.image->getImageData().getSize(), (size_t) maxImageBytes);
}

TEST (PanelImage, RefusesALargerFileAndEndsNotFoundBelowTheDataFolder)
{
    ImageLoadingFixture fixture;
    const auto file = fixture.writePicture (fixture.pictures.getFolder(), "huge.png", maxImageBytes + 1);

    EXPECT_FALSE (fixture.image->xloadImageFile (file.getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.error, "Image File larger than 2M image size limit, size =2097153");

    fixture.nameImage (file.getFullPathName());
    EXPECT_FALSE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:" + fixture.folderPathOf (file.getFullPathName()));
    EXPECT_TRUE (fixture.image->getImageData().isEmpty());
}

TEST (PanelImage, SaysWhatItCouldNotFind)
{
    ImageLoadingFixture fixture;

    EXPECT_FALSE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.error, "No image name specified! Please retry!");

    fixture.nameImage ("missing.png");
    EXPECT_FALSE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:" + fixture.folderPathOf ("missing.png"));
    EXPECT_FALSE (fixture.image->hasUsableImageData());

    EXPECT_FALSE (fixture.image->xloadImageFile ("missing.png", fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:missing.png");

    EXPECT_FALSE (fixture.image->xloadImageFile (fixture.pictures.getFolder().getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:" + fixture.pictures.getFolder().getFullPathName());

    EXPECT_FALSE (fixture.image->xloadImageFile ("", fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:");
}

TEST (PanelImage, AFileThatReadsShorterThanItsSizeFails)
{
    // The kernel gives its attribute files a size of a page and far fewer bytes.
    const juce::File shortFile ("/sys/devices/system/cpu/online");

    if (! shortFile.existsAsFile() || shortFile.getSize() <= (juce::int64) shortFile.loadFileAsString().getNumBytesAsUTF8())
        GTEST_SKIP() << "no file here reads shorter than its size";

    ImageLoadingFixture fixture;
    fixture.image->XloadXML (*componentElement (" IMAGE_DATA=\"3.AHv.\""));

    EXPECT_FALSE (fixture.image->xloadImageFile (shortFile.getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.error, "Error opening image file :" + shortFile.getFullPathName());
    EXPECT_EQ (fixture.image->getImageData().getSize(), 3u);
}

TEST (PanelImage, AnEmptyFileLoadsAsNoBytes)
{
    ImageLoadingFixture fixture;
    const auto file = fixture.writePicture (fixture.pictures.getFolder(), "empty.png", 0);

    EXPECT_TRUE (fixture.image->xloadImageFile (file.getFullPathName(), fixture.error));
    EXPECT_TRUE (fixture.image->getImageData().isEmpty());
}

TEST (PanelImage, APushRenamesEveryImageToItsPanelImageKey)
{
    auto first = loadItem<XDrawingImageComponent> (112101, " IMAGE=\"a.png\" IMAGE_DATA=\"3.AHv.\"");
    auto second = loadItem<XDrawingImageComponent> (112101, " IMAGE=\"b.png\" IMAGE_DATA=\"1.A.\"");
    auto textButton = createObjectAs<XDrawingPageButtonComponent> (112016);
    XHalvoranPanelImageConfig panelImages;
    int errorFlag = 0;
    juce::String errorText;

    ASSERT_FALSE (first->hasSysMark());
    EXPECT_TRUE (first->XassignPanelImageID (panelImages, errorFlag, errorText));
    EXPECT_TRUE (second->XassignPanelImageID (panelImages, errorFlag, errorText));
    EXPECT_TRUE (textButton->XassignPanelImageID (panelImages, errorFlag, errorText));

    EXPECT_EQ (first->getImageName(), "PanelImage_1");
    EXPECT_EQ (second->getImageName(), "PanelImage_2");
    EXPECT_EQ (textButton->getImageName(), "PanelImage_3");
    EXPECT_TRUE (first->hasSysMark());
    EXPECT_TRUE (second->hasSysMark());
    EXPECT_EQ (panelImages.getNumImages(), 3);
    EXPECT_EQ (*panelImages.getImage (0), first->getImageData());
    EXPECT_TRUE (panelImages.getImage (2)->isEmpty());
    EXPECT_EQ (errorFlag, 0);
    EXPECT_TRUE (errorText.isEmpty());
}

TEST (PanelImage, AnImageWithANameButNoBytesIsReportedAndNotRegistered)
{
    auto empty = loadItem<XDrawingImageComponent> (112101, " IMAGE=\"lost.png\"");
    auto present = loadItem<XDrawingImageComponent> (112101, " IMAGE=\"here.png\" IMAGE_DATA=\"3.AHv.\"");
    XHalvoranPanelImageConfig panelImages;
    int errorFlag = 0;
    juce::String errorText = "Before\n";

    EXPECT_TRUE (empty->XassignPanelImageID (panelImages, errorFlag, errorText));
    EXPECT_TRUE (present->XassignPanelImageID (panelImages, errorFlag, errorText));

    EXPECT_EQ (errorFlag, 1);
    EXPECT_EQ (errorText, "Before\nEmpty Image detected! Image name:lost.png\n");
    EXPECT_EQ (empty->getImageName(), "lost.png");
    EXPECT_FALSE (empty->hasSysMark());
    EXPECT_EQ (present->getImageName(), "PanelImage_1");

    int otherFlag = 2;
    EXPECT_TRUE (empty->XassignPanelImageID (panelImages, otherFlag, errorText));
    EXPECT_EQ (otherFlag, 2);
}
