/*
 * Builds a DXF drawing as one stream, section by section, inside the callback of the atomic save.
 * XsaveDXF puts the target's folder and base name into the shared export state, and writeDrawing
 * then runs the section writers in file order, with the image definitions read after the documents
 * were exported. The state is reset after the save whatever its outcome. XsaveDXFPerDocument takes
 * the same path once for each document.
 */
#include "export/XDXFDrawingExport.h"
#include "containers/XDocumentContainer.h"
#include "export/XDXFPictureFiles.h"
#include "foundation/XDXFExportState.h"
#include "foundation/XDXFGroupWriters.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"

namespace
{
    constexpr int firstHandle = 1000;
    // Only restores the state after an export; the first document's position is read from the
    // state itself.
    constexpr int firstOriginX = 50;
    constexpr int documentGap = 50;

    bool writeResource (juce::OutputStream& stream, const char* name)
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (name, size);

        if (data == nullptr)
        {
            XUtility::XlogMessageString (XUtility::XlogError,
                                         juce::String ("XProjectContainer::XsaveDXF: Missing resource ") + name);
            return false;
        }

        return stream.write (data, static_cast<size_t> (size));
    }

    bool writeEntities (juce::OutputStream& stream, const juce::Array<XBaseObject*>& containers)
    {
        auto& state = XUtility::XgetDXFExportState();
        // One variable serves the whole loop and is handed to each document in turn; declared
        // inside the loop, it would start every document at 1000 again.
        int handleCounter = firstHandle;

        if (! XUtility::XwriteDXFInt (stream, 0) || ! XUtility::XwriteDXFString (stream, "SECTION")
            || ! XUtility::XwriteDXFInt (stream, 2) || ! XUtility::XwriteDXFString (stream, "ENTITIES"))
            return false;

        for (auto* object : containers)
        {
            auto* document = dynamic_cast<XDocumentContainer*> (object);

            if (document == nullptr)
                continue;

            const juce::Point<int> origin (state.pageOriginX, XDXFExportState::pageOriginY);
            const juce::Point<int> extent (document->XgetContainerWidth(), document->XgetContainerHeight());

            if (! document->XexportDXF (stream, origin, extent, handleCounter))
                return false;

            // Moves the next document to the right by this one's width plus the gap: from 50, a
            // document 800 wide puts the next at 900, and one 600 wide there puts the third at
            // 1550. Heights play no part.
            state.pageOriginX = origin.x + documentGap + extent.x;
        }

        return XUtility::XwriteDXFInt (stream, 0) && XUtility::XwriteDXFString (stream, "ENDSEC");
    }

    bool writeDrawing (juce::OutputStream& stream, const juce::Array<XBaseObject*>& containers)
    {
        const auto& state = XUtility::XgetDXFExportState();

        // The order is the section order of the file, and the first failed write ends the chain.
        // The image definitions must come before the ENDSEC that follows them, which closes the
        // section begun by the OBJECTS template.
        return writeResource (stream, "HEADER_dxf")
            && writeResource (stream, "CLASSES_dxf")
            && writeResource (stream, "TABLES_dxf")
            && writeResource (stream, "BLOCKS_dxf")
            && writeEntities (stream, containers)
            && writeResource (stream, "OBJECTS_dxf")
            && XDXFPictureFiles::XwriteImageDefinitions (stream, state.targetFolder, state.baseName)
            && XUtility::XwriteDXFInt (stream, 0) && XUtility::XwriteDXFString (stream, "ENDSEC")
            && XUtility::XwriteDXFInt (stream, 0) && XUtility::XwriteDXFString (stream, "EOF");
    }
}

namespace XDXFDrawingExport
{
bool XsaveDXF (const juce::Array<XBaseObject*>& containers, const juce::File& target)
{
    if (containers.isEmpty())
        return false;

    // Set before the save, since the callback receives only a stream and the picture folder has to
    // lie beside the final target.
    auto& state = XUtility::XgetDXFExportState();
    state.targetFolder = target.getParentDirectory();
    state.baseName = target.getFileNameWithoutExtension();

    const auto saved = XUtility::XsaveFileAtomically (target, [&containers] (juce::OutputStream& stream)
    {
        return writeDrawing (stream, containers);
    });

    // Also runs after a failed save. Otherwise the next drawing would start to the right of this
    // one and define its pictures as well.
    state.imageDefinitions.clear();
    state.pageOriginX = firstOriginX;

    if (! saved)
        XUtility::XlogMessage (XUtility::XlogError, "XProjectContainer::XsaveDXF: Error copying temp file");

    return saved;
}

juce::Array<juce::File> XsaveDXFPerDocument (const juce::Array<XBaseObject*>& containers,
                                             const juce::StringArray& fileNames,
                                             const juce::StringArray& folders)
{
    juce::Array<juce::File> notWritten;

    // The three lists run in parallel: an object that is no document is skipped but still takes
    // its place in fileNames and folders.
    for (int i = 0; i < containers.size(); ++i)
    {
        if (dynamic_cast<XDocumentContainer*> (containers[i]) == nullptr)
            continue;

        const juce::File target (folders[i] + fileNames[i]);

        // A failed document does not stop the rest.
        if (! XsaveDXF ({ containers[i] }, target))
            notWritten.add (target);
    }

    return notWritten;
}
}
