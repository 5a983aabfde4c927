// Third-party and generic parameter identifiers: an identifier element as a
// project file holds it (before the first zero byte), then the rest of the
// input as a device's reply to it and as a command text a user typed.

#include "support/FuzzSupport.h"

#include "foundation/XXmlText.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto split = FuzzSupport::splitAtZero (data, size);
    const auto file = FuzzSupport::writeScratchFile ("Identifier.xml", split.first, split.firstSize);
    const auto element = XUtility::XparseXMLFile (file);

    XDSP3rdPartyParameterID thirdParty;
    XDSPGenericParameterID generic;

    if (element != nullptr)
    {
        thirdParty.XloadXML (*element);
        generic.XloadXML (*element);

        juce::MemoryOutputStream written;
        thirdParty.XsaveXML (written);
        generic.XsaveXML (written);
        generic.XgetUniqueKey();
    }

    thirdParty.XgetUniqueKey();

    const juce::MemoryBlock reply (split.rest, split.restSize);
    int value = 0;
    thirdParty.XparseReplyValue (reply, value);

    juce::MemoryBlock request;
    thirdParty.XgetReadRequest (request);
    thirdParty.XgetWriteRequest (request, value);

    juce::MemoryBlock message;
    juce::StringArray tokens;
    thirdParty.XparseCommandString (FuzzSupport::toText (split.rest, split.restSize), message, tokens, true);
    return 0;
}
