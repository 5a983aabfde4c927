#pragma once

#include <juce_core/juce_core.h>

/**
    The pictures of a DXF drawing: one IMAGEDEF object per picture the
    drawing uses, and the picture itself stored unchanged as a PNG file in the
    folder beside the drawing ("<base name>_images"), which the object names
    by a path relative to the drawing.

    Reads the image list of the export state (XUtility::XgetDXFExportState)
    without changing it. Message thread only, during one export.
*/
namespace XDXFPictureFiles
{
    /** A picture name reduced to one safe file name inside the pictures
        folder: no separators, no ".." that climbs out of it, never empty. */
    juce::String XsafeFileName (const juce::String& pictureName);

    /** For every entry of the image list, in order, whose picture has data
        (its own, else the embedded resource of its name): the IMAGEDEF with
        the picture's pixel size and ".\<base name>_images\<name>.png", and the
        file <folder>/<base name>_images/<name>.png. Entries without data get
        neither. A picture file that cannot be written is logged and left out;
        false only when the stream refused a write. */
    bool XwriteImageDefinitions (juce::OutputStream& stream, const juce::File& targetFolder,
                                 const juce::String& baseName);
}
