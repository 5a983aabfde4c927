#pragma once

#include "model/XHalvoranPanelImageConfig.h"

#include <juce_core/juce_core.h>

/**
    The picture of a panel item that shows one (the image frame and the page
    button): the name it came from (a file name, a path or a resource name;
    after a panel push the panel image key), the bytes of the image file, the
    SYS mark, and whether the name changed so that the bytes must be loaded
    again.

    Loading looks for the name as a file in the project's own folders
    (ProjectImageFiles: never any other file of this computer), then as an
    embedded resource (with "-" and "." read as "_"). Only regular files are
    read (PanelImageFile), never more than 2 MiB and one byte of them: files
    above 2 MiB are refused. The bytes change only when a file was read whole or a resource
    found.

    Saved: IMAGE when not empty (entity-encoded); IMAGE_DATA in the memory
    block text form when there are bytes and no embedded resource has exactly
    the image's name; SYS="TRUE" when the mark is set. An IMAGE_DATA that is
    not a sound block text leaves the bytes as they were.

    A plain value owned by its item; message thread only. Loading failures
    give false with a message text for the user (message table) and log
    nothing; an IMAGE_DATA the block text reader refuses is logged by it.
*/
class PanelImage
{
public:
    /** The largest image file that is read. */
    static constexpr juce::int64 maxImageFileBytes = 2 * 1024 * 1024;

    PanelImage() = default;
    PanelImage (const PanelImage&) = default;

    /** Copies everything; an image without bytes too (XUtility::XcopyBytes). */
    PanelImage& operator= (const PanelImage& other);

    void load (const juce::XmlElement& element);

    /** False at the first refused write. */
    bool save (juce::OutputStream& stream) const;

    //==============================================================================
    /** Takes a name the user entered as the name: a full path is a chosen
        file, copied into the project folder and named there
        (ProjectImageFiles; the empty name when it cannot be taken). The
        reload flag and the bytes are the item's to handle. */
    void setEnteredName (const juce::String& entered, const juce::File& projectFolder);

    /** Fills the bytes from the name, looked for in the project folder (see
        above), and clears the reload flag on success. Without a name: "No
        image name specified! Please retry!". Found nowhere: "Image File Not
        Found:" and the name. */
    bool loadImageData (const juce::File& projectFolder, juce::String& errorText);

    /** Reads one file, named by its full path, into the bytes. Missing, or a
        folder: "Image File Not Found:" and the path as given; above 2 MiB: "Image File larger than 2M image size
        limit, size =" and the size; not a regular file (a device, a pipe),
        not opened or not read whole: "Error opening image file :" and the
        path as given. */
    bool loadImageFile (const juce::String& path, juce::String& errorText);

    /** Registers the bytes with the panel image list and takes the key it
        answers as the name, setting the SYS mark. An image without bytes is
        not registered and keeps its name: without a name it is no picture
        (nothing is said); with one it raises the error flag (to 1 when it is
        0) and adds "Empty Image detected! Image name:", the name and a line
        feed to the error text. Always true: the push goes on. */
    bool assignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag, juce::String& errorText);

    //==============================================================================
    /** Bytes are present and no reload is pending. */
    bool hasUsableImageData() const noexcept    { return ! data.isEmpty() && ! reloadPending; }

    juce::MemoryBlock data;
    juce::String name;
    bool sysMark = true;
    bool reloadPending = false;
};
