#pragma once

#include <juce_core/juce_core.h>

class XBaseObject;

/**
    Where the image files a project's panels and drawings name are looked for:
    the folder of the project file and the folders below it, nothing else,
    judged by where a file really lies once links are followed. A project file
    from elsewhere can therefore never make the system read, and push to a
    device, any other file of this computer by naming it, nor by naming a link
    in its folder (a linked file or sub-folder); a file the user picks
    elsewhere is copied into the project's folder first and named by its
    place there.

    Stateless; message thread (it walks the object tree). Nothing here logs:
    the callers turn a failure into their message for the user.
*/
namespace ProjectImageFiles
{
    /** The folder of the project file of the project the object belongs to;
        a null File when there is none (no project above it, or a project that
        was never saved or loaded). */
    juce::File findProjectFolder (const XBaseObject& object);

    /** The real file (links followed) the name names below the folder; a
        null File for an empty or absolute name, one that climbs out of the
        folder ("../x"), one that reaches a file outside it through a link, a
        missing file, or a null folder. */
    juce::File resolve (const juce::String& imageName, const juce::File& projectFolder);

    /** The name a chosen file is kept under: its real path below the project
        folder when it really lies there; otherwise the file is copied into the
        folder (under a name of its own when another file, or a link leading
        out, has its name) and the copy's name is answered. Empty, nothing copied, when the file is missing or larger
        than maxBytes, there is no folder, or the copy fails. */
    juce::String adopt (const juce::File& chosen, const juce::File& projectFolder, juce::int64 maxBytes);

    /** The image name to keep for a name the user entered: a full path is a
        chosen file (adopt; the empty text when it cannot be taken), anything
        else stays as it is. */
    juce::String nameForEntered (const juce::String& entered, const juce::File& projectFolder, juce::int64 maxBytes);
}
