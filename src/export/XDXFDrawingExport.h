#pragma once

#include <juce_core/juce_core.h>

class XBaseObject;

/**
    Saves project documents as AutoCAD 2004 (AC1018) DXF drawings: the fixed
    HEADER, CLASSES, TABLES and BLOCKS sections of the embedded templates, an
    ENTITIES section that every document fills through its own DXF export,
    the OBJECTS template with the image definitions of the pictures used, and
    the pictures themselves as PNG files in "<base name>_images" beside the
    drawing (XDXFPictureFiles).

    Documents (XDocumentContainer) sit side by side from (50, 50), 50 units
    apart; other objects of the list are skipped. Handles start at 1000 in
    every drawing. The drawing reaches its target through the atomic save, so
    a failed save leaves the previous file as it was.

    Uses the process-wide export state and leaves it as it found it (next
    origin 50, no pictures). Message thread only, one export at a time.
*/
namespace XDXFDrawingExport
{
    /** One drawing of every document in the list. False, with nothing
        written, for an empty list; false, logged as "XProjectContainer::XsaveDXF:
        Error copying temp file" with the target kept, when the drawing could
        not be written or put in place. */
    bool XsaveDXF (const juce::Array<XBaseObject*>& containers, const juce::File& target);

    /** One drawing per document of the list: containers[i] goes to
        folders[i] + fileNames[i] (the folder text ends with its separator).
        Answers the targets that could not be written; empty when all were. */
    juce::Array<juce::File> XsaveDXFPerDocument (const juce::Array<XBaseObject*>& containers,
                                                 const juce::StringArray& fileNames,
                                                 const juce::StringArray& folders);
}
