/*
 * Ties the image names stored in a project to files under that project's folder. findProjectFolder
 * supplies the folder, resolve turns a stored name into a real file, and adopt goes the other way,
 * from a chosen file to a name to store. nameForEntered sends absolute paths through adopt. No
 * state is kept between calls.
 */
#include "containers/ProjectImageFiles.h"

#include "containers/XProjectContainer.h"
#include "foundation/FileLinks.h"

juce::File ProjectImageFiles::findProjectFolder (const XBaseObject& object)
{
    for (const auto* above = &object; above != nullptr; above = above->XgetParentObject())
    {
        if (const auto* project = dynamic_cast<const XProjectContainer*> (above))
        {
            // A path that is empty or relative gives no folder, as juce::File expects absolute
            // paths.
            const auto& path = project->XgetProjectFilePath();
            return juce::File::isAbsolutePath (path) ? juce::File (path).getParentDirectory() : juce::File();
        }
    }

    return {};
}

juce::File ProjectImageFiles::resolve (const juce::String& imageName, const juce::File& projectFolder)
{
    if (projectFolder == juce::File() || imageName.isEmpty() || juce::File::isAbsolutePath (imageName))
        return {};

    const auto file = projectFolder.getChildFile (imageName);

    // Judged where the file really lies: a linked file or sub-folder inside
    // the project folder may lead anywhere.
    return file.isAChildOf (projectFolder) ? FileLinks::findRealFileWithin (file, projectFolder) : juce::File();
}

juce::String ProjectImageFiles::adopt (const juce::File& chosen, const juce::File& projectFolder, juce::int64 maxBytes)
{
    if (projectFolder == juce::File() || ! chosen.existsAsFile() || chosen.getSize() > maxBytes)
        return {};

    // Both ends are real paths, so links cannot distort the relative name. Forward slashes keep it
    // portable: "img\a.png" is stored as "img/a.png".
    if (const auto inside = FileLinks::findRealFileWithin (chosen, projectFolder); inside != juce::File())
        return inside.getRelativePathFrom (FileLinks::findRealFile (projectFolder)).replaceCharacter ('\\', '/');

    auto copy = projectFolder.getChildFile (chosen.getFileName());

    // A file of that name is the copy only when it is one of the folder's own.
    if (copy.exists() && (! copy.hasIdenticalContentTo (chosen) || resolve (copy.getFileName(), projectFolder) == juce::File()))
        copy = copy.getNonexistentSibling (false);

    // Skipped when an identical copy already lies there. A size mismatch counts as a failed copy,
    // and the partial file is deleted.
    if (! copy.exists() && (! chosen.copyFileTo (copy) || copy.getSize() != chosen.getSize()))
    {
        copy.deleteFile();
        return {};
    }

    return copy.getFileName();
}

juce::String ProjectImageFiles::nameForEntered (const juce::String& entered, const juce::File& projectFolder,
                                                juce::int64 maxBytes)
{
    if (! juce::File::isAbsolutePath (entered))
        return entered;

    return adopt (juce::File (entered), projectFolder, maxBytes);
}
