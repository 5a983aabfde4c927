// The common XML file frame: the header reader and the parse every file goes through.

#include "support/FuzzSupport.h"

#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("Document.xml", data, size);

    juce::String application, version;
    int edition = 0;
    XUtility::XreadXMLFileHeader (file, application, version, edition);

    juce::String error;
    XUtility::XparseXMLFile (file, &error);

    const auto text = FuzzSupport::toText (data, size);
    XUtility::XdecodeCarriageReturns (XUtility::XencodeCarriageReturns (XUtility::XencodeXMLEntities (text)));
    return 0;
}
