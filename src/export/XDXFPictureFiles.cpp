/*
 * Writes the image definitions of a drawing to its stream and the matching picture files beside
 * it. For each listed definition, dataOf finds the bytes, XsafeFileName makes the name and
 * storePicture writes the file. A refused stream write ends the walk, while a failed picture file
 * is only logged.
 */
#include "export/XDXFPictureFiles.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XLog.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    // A view of bytes held by the definition's imageData or the embedded resources, not a copy;
    // null data or size 0 means there is no picture.
    struct PictureData
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    PictureData dataOf (const XDXFImageDef& definition)
    {
        if (definition.imageData != nullptr)
            return { definition.imageData->getData(), definition.imageData->getSize() };

        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (definition.fileName.toRawUTF8(), size);
        // A negative size would become a huge number in the cast; clamped to 0, it makes the
        // caller skip the entry.
        return { data, static_cast<size_t> (juce::jmax (0, size)) };
    }

    bool storePicture (const PictureData& picture, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;

        juce::FileOutputStream out (file);

        // JUCE opens an existing file for appending. Rewinding alone would keep the tail of a
        // longer old file: 3000 new bytes over 5000 would leave 2000 old ones.
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
            return false;

        if (! out.write (picture.data, picture.size))
            return false;

        // Pushes out the buffer first, so that the status covers the last bytes too.
        out.flush();
        return out.getStatus().wasOk();
    }
}

namespace XDXFPictureFiles
{
juce::String XsafeFileName (const juce::String& pictureName)
{
    // createLegalFileName drops the separators; what is left of "." or ".."
    // would still name the folder itself or its parent.
    const auto legal = juce::File::createLegalFileName (pictureName).trim();

    if (legal.isEmpty() || legal.containsOnly ("."))
        return "picture";

    return legal;
}

bool XwriteImageDefinitions (juce::OutputStream& stream, const juce::File& targetFolder,
                             const juce::String& baseName)
{
    const auto folderName = baseName + "_images";
    const auto folder = targetFolder.getChildFile (folderName);

    for (const auto* definition : XUtility::XgetDXFExportState().imageDefinitions)
    {
        const auto picture = dataOf (*definition);

        if (picture.data == nullptr || picture.size == 0)
            continue;

        // Decoded without the shared image cache: only the size is wanted.
        const auto image = juce::ImageFileFormat::loadFrom (picture.data, picture.size);
        // The definition's path and the file on disk share this one name: "logo" in drawing "plan"
        // is referenced as plan_images\logo.png and stored there.
        const auto fileName = XsafeFileName (definition->fileName) + ".png";

        if (! XUtility::XwriteDXFImageDef (stream, definition->handle, ".\\" + folderName + "\\" + fileName,
                                           image.getWidth(), image.getHeight()))
            return false;

        if (! storePicture (picture, folder.getChildFile (fileName)))
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XProjectContainer::XsaveDXF: Error writing picture file "
                                             + folder.getChildFile (fileName).getFullPathName());
    }

    return true;
}
}
