#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    One picture used by a DXF drawing: the name it is stored under (also the
    embedded-resource name when the picture comes from the resources), the
    handle of its image definition, and the encoded picture when the drawing
    object holds its own (null for embedded pictures). The picture data belongs
    to the drawing object and must outlive the export.
*/
struct XDXFImageDef
{
    juce::String fileName;
    int handle = 0;
    const juce::MemoryBlock* imageData = nullptr;
};

//==============================================================================
/**
    The drawing export's one process-wide state: where the next page goes and
    the pictures the drawing uses, in order of first use.

    A plain record in static storage, initialised before any code runs (no
    construction work, so it can be reached from anywhere at any time). The
    export driver fills it during one export and empties the image list,
    deleting its entries, at the end. Message thread only, one export at a
    time; nothing guards it.
*/
struct XDXFExportState
{
    /** x of the next page's origin in drawing units; pages start 50 units in
        and the driver puts this back to 50 after every export. */
    int pageOriginX = 50;

    /** y of every page's origin in drawing units; model y coordinates are
        mirrored about it (drawing y = origin y - model y). */
    static constexpr int pageOriginY = 50;

    /** The folder of the drawing being written and its file name without the
        extension: its pictures go to <folder>/<base name>_images. Set by the
        export driver for each drawing. */
    juce::File targetFolder;
    juce::String baseName;

    /** The pictures of the drawing being written; see XUtility::XfindOrAddDXFImageDef. */
    juce::OwnedArray<XDXFImageDef> imageDefinitions;
};

namespace XUtility
{
    /** The one drawing-export state. Creates nothing; never fails. */
    XDXFExportState& XgetDXFExportState() noexcept;
}
