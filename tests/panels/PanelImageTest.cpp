/*
 * Covers where an image item gets its bytes and what happens to them later. The fixture gives each
 * test a project in a temporary folder, and an image is named either as a user picks a file, which
 * may copy it into the project, or as a project file states it. Loading then searches by that name
 * and falls back to embedded resources, while a lower-level call reads one given path. Further
 * tests cover the size limit, special files and error texts, and the push that registers images
 * under generated keys. The last one checks lookup by plain name in a single folder.
 */
#include "containers/XProjectContainer.h"
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XSystemSettings.h"
#include "panels/PanelImageFile.h"

#include "XPanelsTestObjects.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    // Two mebibytes, 2 * 1024 * 1024, and still accepted; the first size refused is 2097153.
    constexpr int maxImageBytes = 2097152;

    /** A sandboxed application folder, a saved project in a folder of its own
        with an image item in it, and a folder of picture files elsewhere. */
    struct ImageLoadingFixture
    {
        // Only the project's path is set and nothing is written to it. Lookups and copies go by
        // the folder that contains it, which therefore has to exist.
        ImageLoadingFixture()
        {
            projectFolder.createDirectory();
            project = createObjectAs<XProjectContainer> (130001);
            project->XsetProjectFilePath (projectFolder.getChildFile ("Site.pjxml").getFullPathName());
            image = createObjectAs<XDrawingImageComponent> (112101, project.get());
        }

        // Creates the folder if needed and fills the file with one repeated character. The content
        // is no real picture: tests recognise a file by its size and its fill character.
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

        // Sets the name through the property row, the way a chosen file arrives, so a full path
        // may be copied into the project and shortened. loadName skips that step. A failed ASSERT
        // here ends only this helper.
        void nameImage (const juce::String& name)
        {
            ASSERT_TRUE (image->XsetPropertyValue (31, name));
        }

        /** The name as a project file gives it: taken as it stands. */
        void loadName (const juce::String& name)
        {
            image->XloadXML (*componentElement (" IMAGE=\"" + name + "\""));
        }

        // The order matters: projectFolder is derived from pictures and so must follow it.
        // Destruction runs backwards, which removes the image before its project and both before
        // the temporary folders.
        XSettingsSandbox sandbox;
        XTemporaryFolder pictures;
        const juce::File projectFolder = pictures.getFolder().getChildFile ("project");
        std::unique_ptr<XProjectContainer> project;
        std::unique_ptr<XDrawingImageComponent> image;
        juce::String error;
    };

    /** Makes a folder the working directory while it lives. */
    struct ScopedWorkingDirectory
    {
        explicit ScopedWorkingDirectory (const juce::File& folder)  { folder.setAsCurrentWorkingDirectory(); }
        ~ScopedWorkingDirectory()                                  { previous.setAsCurrentWorkingDirectory(); }

        // This initializer runs before the constructor's body, so it remembers the old folder
        // before the switch.
        juce::File previous = juce::File::getCurrentWorkingDirectory();
    };
}

TEST (PanelImage, LoadsTheNameFromTheProjectsOwnFolders)
{
    ImageLoadingFixture fixture;
    // The same relative name exists in three places with different sizes and fills: 10 bytes of
    // 'w' in the project, 20 of 'c' under the working directory and 30 of 'a' in the application
    // folder. Size and first byte show which one was read.
    fixture.writePicture (fixture.projectFolder.getChildFile ("images"), "logo.png", 10, 'w');
    fixture.writePicture (fixture.pictures.getFolder().getChildFile ("images"), "logo.png", 20, 'c');
    fixture.writePicture (fixture.sandbox.getApplicationFolder().getChildFile ("images"), "logo.png", 30, 'a');
    ScopedWorkingDirectory workingDirectory (fixture.pictures.getFolder());
    fixture.loadName ("images/logo.png");

    ASSERT_TRUE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.image->getImageData().getSize(), 10u);
    EXPECT_EQ (fixture.image->getImageData()[0], 'w');
    EXPECT_TRUE (fixture.image->hasUsableImageData());
}

TEST (PanelImage, ANameOutsideTheProjectsFoldersIsNeverRead)
{
    ImageLoadingFixture fixture;
    // The file lies one level above the project folder and directly in the working directory, so a
    // plain path lookup would find it by its full path, by "../secret.png" and by its bare name.
    const auto outside = fixture.writePicture (fixture.pictures.getFolder(), "secret.png", 10, 's');
    fixture.writePicture (fixture.sandbox.getApplicationFolder(), "Devices.xml", 12, 'd');
    ScopedWorkingDirectory workingDirectory (fixture.pictures.getFolder());

    for (const auto& name : { outside.getFullPathName(), juce::String ("../secret.png"), juce::String ("secret.png"),
                              juce::String ("Devices.xml") })
    {
        fixture.loadName (name);
        EXPECT_FALSE (fixture.image->XloadImageData (fixture.error)) << name;
        // A refused name gets the same message as a missing file, so the text does not reveal that
        // the file exists.
        EXPECT_EQ (fixture.error, "Image File Not Found:" + name);
        EXPECT_TRUE (fixture.image->getImageData().isEmpty()) << name;
    }
}

TEST (PanelImage, ALinkInTheProjectsFoldersIsReadOnlyWhereItLeadsInsideThem)
{
    ImageLoadingFixture fixture;
    const auto secret = fixture.writePicture (fixture.pictures.getFolder().getChildFile ("private"), "secret.png", 10, 's');
    const auto inside = fixture.writePicture (fixture.projectFolder.getChildFile ("images"), "logo.png", 7, 'w');
    // Two links lead out of the project and two stay inside, each pair with one link to a file and
    // one to a folder. The folder links matter because there the last part of the name is an
    // ordinary file.
    ASSERT_TRUE (secret.createSymbolicLink (fixture.projectFolder.getChildFile ("linked.png"), true));
    ASSERT_TRUE (secret.getParentDirectory().createSymbolicLink (fixture.projectFolder.getChildFile ("shared"), true));
    ASSERT_TRUE (inside.createSymbolicLink (fixture.projectFolder.getChildFile ("alias.png"), true));
    ASSERT_TRUE (inside.getParentDirectory().createSymbolicLink (fixture.projectFolder.getChildFile ("pictures"), true));

    // The refused names come first: a refusal leaves the bytes as they were.
    struct Case { const char* name; bool read; };

    for (const Case c : { Case { "linked.png", false }, Case { "shared/secret.png", false },
                          Case { "alias.png", true }, Case { "pictures/logo.png", true } })
    {
        fixture.loadName (c.name);
        EXPECT_EQ (fixture.image->XloadImageData (fixture.error), c.read) << c.name;
        EXPECT_EQ (fixture.image->getImageData().getSize(), c.read ? 7u : 0u) << c.name;

        if (! c.read)
        {
            EXPECT_EQ (fixture.error, juce::String ("Image File Not Found:") + c.name);
        }
    }

    // Chosen through a link that leads out, the picture is copied in like any file from elsewhere.
    fixture.nameImage (fixture.projectFolder.getChildFile ("linked.png").getFullPathName());
    // The name linked.png is already taken by the link, so the copy gets another one. It has to be
    // a real file with the same content, not a second link to the outside.
    const auto kept = fixture.projectFolder.getChildFile (fixture.image->getImageName());
    EXPECT_NE (fixture.image->getImageName(), "linked.png");
    EXPECT_FALSE (kept.isSymbolicLink()) << fixture.image->getImageName();
    EXPECT_TRUE (kept.hasIdenticalContentTo (secret)) << fixture.image->getImageName();

    // Chosen through a link that stays inside, it is named where it really lies.
    fixture.nameImage (fixture.projectFolder.getChildFile ("alias.png").getFullPathName());
    EXPECT_EQ (fixture.image->getImageName(), "images/logo.png");
}

TEST (PanelImage, AChosenFileIsCopiedIntoTheProjectFolderAndNamedThere)
{
    ImageLoadingFixture fixture;
    const auto chosen = fixture.writePicture (fixture.pictures.getFolder().getChildFile ("elsewhere"), "plan.png", 7, 'c');

    fixture.nameImage (chosen.getFullPathName());
    // The stored name is relative to the project folder, so loading no longer depends on the place
    // the file came from.
    EXPECT_EQ (fixture.image->getImageName(), "plan.png");
    EXPECT_TRUE (fixture.projectFolder.getChildFile ("plan.png").hasIdenticalContentTo (chosen));
    ASSERT_TRUE (fixture.image->XloadImageData (fixture.error)) << fixture.error;
    EXPECT_EQ (fixture.image->getImageData().getSize(), 7u);

    // Another file of that name is not overwritten; one inside the folder keeps its place.
    const auto other = fixture.writePicture (fixture.pictures.getFolder().getChildFile ("other"), "plan.png", 5, 'o');
    fixture.nameImage (other.getFullPathName());
    // The copy gets a new name when its own is taken. The two files are 7 and 5 bytes long, so the
    // content checks would notice an overwritten or mixed-up one.
    EXPECT_NE (fixture.image->getImageName(), "plan.png");
    EXPECT_TRUE (fixture.projectFolder.getChildFile (fixture.image->getImageName()).hasIdenticalContentTo (other));
    EXPECT_TRUE (fixture.projectFolder.getChildFile ("plan.png").hasIdenticalContentTo (chosen));

    const auto inside = fixture.writePicture (fixture.projectFolder.getChildFile ("pics"), "in.png", 3);
    fixture.nameImage (inside.getFullPathName());
    // A file already inside is not copied, and its subfolder stays in the name.
    EXPECT_EQ (fixture.image->getImageName(), "pics/in.png");

    // A project never saved has no folder to take a chosen file into.
    fixture.project->XsetProjectFilePath ({});
    fixture.nameImage (chosen.getFullPathName());
    // The name from the step before is cleared as well, so the item holds neither the old name nor
    // a full path to the outside.
    EXPECT_EQ (fixture.image->getImageName(), "");
}

TEST (PanelImage, FallsBackToTheResourceWithDashesAndDotsAsUnderscores)
{
    // The lookup also fills in size, which is needed below because the resource is a bare pointer
    // without a length.
    std::int32_t size = 0;
    const auto* resource = XEmbeddedResources::XgetNamedResource ("Logic_Symbol_png", size);
    ASSERT_NE (resource, nullptr);

    ImageLoadingFixture fixture;
    // No such file exists in the project, so the search goes on to the resources. Replacing the
    // dash and the dot turns "Logic-Symbol.png" into "Logic_Symbol_png".
    fixture.nameImage ("Logic-Symbol.png");

    ASSERT_TRUE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.image->getImageData(), juce::MemoryBlock (resource, (size_t) size));
    EXPECT_TRUE (fixture.image->hasUsableImageData());
}

TEST (PanelImage, TakesAFileOfExactlyTwoMebibytes)
{
    ImageLoadingFixture fixture;
    const auto file = fixture.writePicture (fixture.pictures.getFolder(), "large.png", maxImageBytes);

    // xloadImageFile takes the path as given and reads a file outside the project too; the
    // restriction to the project's folders belongs to XloadImageData.
    ASSERT_TRUE (fixture.image->xloadImageFile (file.getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.image->getImageData().getSize(), (size_t) maxImageBytes);
}

TEST (PanelImage, RefusesALargerFileAndEndsNotFound)
{
    ImageLoadingFixture fixture;
    const auto file = fixture.writePicture (fixture.projectFolder, "huge.png", maxImageBytes + 1);

    EXPECT_FALSE (fixture.image->xloadImageFile (file.getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.error, "Image File larger than 2M image size limit, size =2097153");

    // Loaded by name, the same file ends with the general message: the search continues after the
    // refusal and its last failure replaces the size error.
    fixture.loadName ("huge.png");
    EXPECT_FALSE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:huge.png");
    EXPECT_TRUE (fixture.image->getImageData().isEmpty());
}

TEST (PanelImage, SaysWhatItCouldNotFind)
{
    ImageLoadingFixture fixture;

    EXPECT_FALSE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.error, "No image name specified! Please retry!");

    fixture.nameImage ("missing.png");
    EXPECT_FALSE (fixture.image->XloadImageData (fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:missing.png");
    EXPECT_FALSE (fixture.image->hasUsableImageData());

    EXPECT_FALSE (fixture.image->xloadImageFile ("missing.png", fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:missing.png");

    // A folder exists but is no file, so it is reported as not found, just like an empty path.
    EXPECT_FALSE (fixture.image->xloadImageFile (fixture.pictures.getFolder().getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:" + fixture.pictures.getFolder().getFullPathName());

    EXPECT_FALSE (fixture.image->xloadImageFile ("", fixture.error));
    EXPECT_EQ (fixture.error, "Image File Not Found:");
}

TEST (PanelImage, AFileThatReadsShorterThanItsSizeFails)
{
    // The kernel gives its attribute files a size of a page and far fewer bytes.
    const juce::File shortFile ("/sys/devices/system/cpu/online");

    // The test needs a file whose reported size exceeds what can be read from it. Where the system
    // offers none it is skipped, not failed.
    if (! shortFile.existsAsFile() || shortFile.getSize() <= (juce::int64) shortFile.loadFileAsString().getNumBytesAsUTF8())
    {
        GTEST_SKIP() << "no file here reads shorter than its size";
    }

    ImageLoadingFixture fixture;
    // Three bytes are loaded beforehand, so the last check can show that a failed read leaves the
    // held data untouched.
    fixture.image->XloadXML (*componentElement (" IMAGE_DATA=\"3.AHv.\""));

    EXPECT_FALSE (fixture.image->xloadImageFile (shortFile.getFullPathName(), fixture.error));
    EXPECT_EQ (fixture.error, "Error opening image file :" + shortFile.getFullPathName());
    EXPECT_EQ (fixture.image->getImageData().getSize(), 3u);
}

TEST (PanelImage, AnEmptyFileLoadsAsNoBytes)
{
    ImageLoadingFixture fixture;
    const auto file = fixture.writePicture (fixture.pictures.getFolder(), "empty.png", 0);

    // An empty file is a successful load with no bytes, unlike a missing one, which returns false.
    // The result alone does not tell whether there is anything to draw.
    EXPECT_TRUE (fixture.image->xloadImageFile (file.getFullPathName(), fixture.error));
    EXPECT_TRUE (fixture.image->getImageData().isEmpty());
}

TEST (PanelImage, APushRenamesEveryImageToItsPanelImageKey)
{
    // The number before the dot is the byte count in JUCE's encoding, so the first image holds
    // three bytes and the second one.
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

    // The keys count up from 1 in the order of registration and replace the file names held by the
    // items.
    EXPECT_EQ (first->getImageName(), "PanelImage_1");
    EXPECT_EQ (second->getImageName(), "PanelImage_2");
    EXPECT_TRUE (textButton->getImageName().isEmpty()) << "a page button without a picture has nothing to upload";
    EXPECT_TRUE (first->hasSysMark());
    EXPECT_TRUE (second->hasSysMark());
    EXPECT_EQ (panelImages.getNumImages(), 2);
    // The stored images are indexed from 0, so PanelImage_1 is found at index 0.
    EXPECT_EQ (*panelImages.getImage (0), first->getImageData());
    EXPECT_EQ (errorFlag, 0);
    EXPECT_TRUE (errorText.isEmpty());

    // A second push finds no lost picture in the page button.
    XHalvoranPanelImageConfig again;
    // The button must still have no name after the first push. A key given to it there would now
    // look like an image that has lost its bytes.
    EXPECT_TRUE (textButton->XassignPanelImageID (again, errorFlag, errorText));
    EXPECT_EQ (errorFlag, 0);
    EXPECT_TRUE (errorText.isEmpty()) << errorText;
}

TEST (PanelImage, AnImageWithANameButNoBytesIsReportedAndNotRegistered)
{
    auto empty = loadItem<XDrawingImageComponent> (112101, " IMAGE=\"lost.png\"");
    auto present = loadItem<XDrawingImageComponent> (112101, " IMAGE=\"here.png\" IMAGE_DATA=\"3.AHv.\"");
    XHalvoranPanelImageConfig panelImages;
    int errorFlag = 0;
    // Starting with text shows that the report is appended to earlier ones and does not replace
    // them.
    juce::String errorText = "Before\n";

    EXPECT_TRUE (empty->XassignPanelImageID (panelImages, errorFlag, errorText));
    EXPECT_TRUE (present->XassignPanelImageID (panelImages, errorFlag, errorText));

    EXPECT_EQ (errorFlag, 1);
    EXPECT_EQ (errorText, "Before\nEmpty Image detected! Image name:lost.png\n");
    EXPECT_EQ (empty->getImageName(), "lost.png");
    EXPECT_FALSE (empty->hasSysMark());
    // The image without bytes uses up no number, so the next one still becomes PanelImage_1.
    EXPECT_EQ (present->getImageName(), "PanelImage_1");

    // The flag goes from 0 to 1 for an empty image, but a 2 that is already there is kept.
    int otherFlag = 2;
    EXPECT_TRUE (empty->XassignPanelImageID (panelImages, otherFlag, errorText));
    EXPECT_EQ (otherFlag, 2);
}

TEST (PanelImage, APipeOrADeviceIsNeverOpenedAsAPicture)
{
    ImageLoadingFixture fixture;
    const auto pipe = fixture.pictures.getFolder().getChildFile ("pipe.png");
    // The pipe has no writer. Together with /dev/zero, which never reaches an end, it shows that
    // the kind of file has to be checked before opening it, or the test would hang.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Opening a pipe without a writer would wait for ever.
    for (const auto& path : { pipe.getFullPathName(), juce::String ("/dev/zero") })
    {
        EXPECT_FALSE (fixture.image->xloadImageFile (path, fixture.error)) << path;
        // The path exists, so the message speaks of a failed opening and not of a file that was
        // not found.
        EXPECT_EQ (fixture.error, "Error opening image file :" + path);
        EXPECT_TRUE (fixture.image->getImageData().isEmpty()) << path;
    }
}

TEST (PanelImageFile, OnlyAPlainNameIsLookedUpInAFolder)
{
    XTemporaryFolder folder;
    folder.getFolder().getChildFile ("a.png").replaceWithText ("a");

    struct Case { const char* name; PanelImageFile::Outcome outcome; };

    // No folder named sub exists, yet the answer is refusedName and not missing: the name is
    // judged before the disk is consulted. Both kinds of slash are refused on every platform.
    const Case cases[] = {
        { "a.png",        PanelImageFile::Outcome::read },
        { "missing.png",  PanelImageFile::Outcome::missing },
        { "../a.png",     PanelImageFile::Outcome::refusedName },
        { "sub/a.png",    PanelImageFile::Outcome::refusedName },
        { "sub\\a.png",   PanelImageFile::Outcome::refusedName },
        { "..",           PanelImageFile::Outcome::refusedName },
        { ".",            PanelImageFile::Outcome::refusedName },
        { "",             PanelImageFile::Outcome::refusedName },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        // The limit of 10 bytes is well above the single byte in a.png, so size plays no part in
        // these outcomes. A new block for each row keeps one result from leaking into the next.
        EXPECT_EQ (PanelImageFile::readNamedFile (folder.getFolder(), c.name, 10, bytes), c.outcome) << c.name;
        EXPECT_EQ (bytes.getSize(), c.outcome == PanelImageFile::Outcome::read ? 1u : 0u) << c.name;
    }
}
