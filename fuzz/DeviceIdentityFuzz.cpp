// Device identity records as Devices.xml and project files hold them: every
// element of the document is loaded into each family's record and written
// back. What a record writes must parse again and load into an equal record,
// or the known-device file would be lost on its next read.

#include "support/FuzzSupport.h"

#include "foundation/XXmlText.h"
#include "proxies/identity/XDanteDeviceID.h"
#include "proxies/identity/XDeviceID.h"
#include "proxies/identity/XDravikDeviceID.h"
#include "proxies/identity/XHalvoranDeviceID.h"
#include "proxies/identity/XIP232DeviceID.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    template <typename Record>
    void loadAndWrite (const juce::XmlElement& element)
    {
        Record record;
        record.XloadXMLElement (element);

        juce::MemoryOutputStream written;

        if (! record.XwriteXMLElement (written))
            std::abort();

        const auto reparsed = juce::parseXML (written.toString());

        if (reparsed == nullptr)
            std::abort();

        Record reloaded;
        reloaded.XloadXMLElement (*reparsed);

        if (! reloaded.XisEqual (record))
            std::abort();

        Record copy;
        copy.XcopyFrom (record, true);
        copy.XcopyFrom (copy, false);

        XDeviceID base;
        base.XcopyFrom (record, false);
        copy.XisEqual (base);
    }

    void loadIntoEveryFamily (const juce::XmlElement& element)
    {
        loadAndWrite<XDeviceID> (element);
        loadAndWrite<XHalvoranDeviceID> (element);
        loadAndWrite<XDravikDeviceID> (element);
        loadAndWrite<XIP232DeviceID> (element);
        loadAndWrite<XDanteDeviceID> (element);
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
        loadIntoEveryFamily (*element);

        for (auto* child : element->getChildIterator())
        {
            loadIntoEveryFamily (*child);

            if (++visited > 1000)
                return 0;
        }
    }

    return 0;
}
