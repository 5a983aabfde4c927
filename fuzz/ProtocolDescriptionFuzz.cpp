// A user-defined protocol as a protocol library file holds it: every
// DEFINITION element is loaded into a description and written back, and every
// typed field element into a field buffer.

#include "support/FuzzSupport.h"

#include "foundation/XXmlText.h"
#include "protocol/XGenericFieldBuffer.h"
#include "protocol/XGenericProtocolDescription.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    void loadEveryElement (const juce::XmlElement& element, int& visited)
    {
        for (auto* child : element.getChildIterator())
        {
            if (++visited > 2000)
                return;

            XGenericProtocolDescription description;

            if (description.XloadXML (*child))
            {
                juce::MemoryOutputStream written;
                description.XsaveXML (written);

                XGenericProtocolDescription copy;
                description.XcopyTo (copy);
            }

            XGenericFieldBuffer field;

            if (field.XloadXML (*child))
            {
                juce::MemoryOutputStream written;
                field.XsaveXML (written);
            }

            loadEveryElement (*child, visited);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("Protocol.xml", data, size);

    if (const auto document = XUtility::XparseXMLFile (file))
    {
        int visited = 0;
        loadEveryElement (*document, visited);
    }

    return 0;
}
