// Device identity records as Devices.xml and project files hold them: every
// element of the document is loaded into each family's record and written back.

#include "support/FuzzSupport.h"

#include "foundation/XXmlText.h"
#include "proxies/identity/XDeviceID.h"
#include "proxies/identity/XHalvoranDeviceID.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    void loadAndWrite (XDeviceID& record, const juce::XmlElement& element)
    {
        record.XloadXMLElement (element);
        juce::MemoryOutputStream written;
        record.XwriteXMLElement (written);

        XDeviceID copy;
        copy.XcopyFrom (record, true);
        copy.XisEqual (record);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("Devices.xml", data, size);
    const auto document = XUtility::XparseXMLFile (file);

    if (document == nullptr)
        return 0;

    int visited = 0;

    for (auto* element : document->getChildIterator())
    {
        XDeviceID base;
        loadAndWrite (base, *element);

        XHalvoranDeviceID compact;
        loadAndWrite (compact, *element);

        for (auto* child : element->getChildIterator())
        {
            XHalvoranDeviceID nested;
            loadAndWrite (nested, *child);

            if (++visited > 1000)
                return 0;
        }
    }

    return 0;
}
