#include "devices/CompiledDesignCapture.h"

#include "compile/XSchematicContainer.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XDSPTavrinSchematic.h"

#include <cstring>

namespace
{
    enum MessageRow
    {
        compiledDataMissingRow = 68,
        designNotSavedRow = 70,
        internalErrorRow = 71
    };
}

bool CompiledDesignCapture::capture (XSchematicContainer& schematic, const juce::File& designFile, bool withValues,
                                     XDSPTavrinSchematic& design, const juce::String& deviceName,
                                     const juce::String& origin, int& errorCode, juce::String& message)
{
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

    juce::MemoryBlock bytes;
    const bool read = PanelDeviceSupport::readWholeFile (designFile, bytes);
    designFile.deleteFile();

    if (! read)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        errorCode = 2;
        return false;
    }

    if (auto* target = design.XallocateDataBuffer (bytes.getSize()))
        std::memcpy (target, bytes.getData(), bytes.getSize());

    design.XgenerateHash();
    return true;
}
