/*
 * Turns a schematic into hashed push data by way of a work file. The save, the check that the file
 * exists and the read each end the capture on failure, and the hash is made last, over complete
 * data.
 */
#include "devices/CompiledDesignCapture.h"

#include "compile/XSchematicContainer.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XDSPTavrinSchematic.h"

#include <limits>

namespace
{
    enum MessageRow
    {
        compiledDataMissingRow = 68,
        designNotSavedRow = 70,
        internalErrorRow = 71
    };

    // Straight into the design's own buffer: a design whose modules hold many
    // presets runs to megabytes, which are then read once and copied never.
    bool readInto (XDSPTavrinSchematic& design, const juce::File& file)
    {
        juce::FileInputStream input (file);

        if (input.failedToOpen())
            return false;

        const auto length = input.getTotalLength();

        // The read takes its size as an int, so a length above 2147483647 is refused before the
        // cast could change it.
        if (length < 0 || length > std::numeric_limits<int>::max())
            return false;

        auto* target = design.XallocateDataBuffer ((size_t) length);
        // An empty file counts as read, even if the buffer for 0 bytes is null. Otherwise a short
        // read fails: 900 of 1000 bytes is no design.
        return length == 0 || (target != nullptr && input.read (target, (int) length) == (int) length);
    }
}

bool CompiledDesignCapture::capture (XSchematicContainer& schematic, const juce::File& designFile, bool withValues,
                                     XDSPTavrinSchematic& design, const juce::String& deviceName,
                                     const juce::String& origin, int& errorCode, juce::String& message)
{
    // A file left by an earlier run must not pass the existence check below as the new design.
    designFile.deleteFile();

    if (! schematic.XsaveSchematicXML (designFile.getFullPathName(), withValues))
    {
        designFile.deleteFile();
        message << PanelDeviceSupport::rowMessage (designNotSavedRow, deviceName);
        errorCode = 2;
        return false;
    }

    if (! designFile.existsAsFile())
    {
        XUtility::XlogMessageString (XUtility::XlogError, origin + ": Schematic temp file not found. Abort!");
        message << XTextLookup::XgetInstance().XgetMessageText (internalErrorRow) << "DSP0001\n";
        errorCode = 2;
        return false;
    }

    const bool read = readInto (design, designFile);
    // The stream was closed when readInto returned, so the file can go here, before the result is
    // tested and on either outcome.
    designFile.deleteFile();

    if (! read)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        errorCode = 2;
        return false;
    }

    design.XgenerateHash();
    return true;
}
