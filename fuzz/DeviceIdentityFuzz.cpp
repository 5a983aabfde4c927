// Device identity records as Devices.xml and project files hold them: every
// element of the document is loaded into each family's record and written
// back. What a record writes must parse again and, loaded once more, write
// the same text: otherwise the known-device file would change, or be lost,
// each time it is read and saved.

#include "support/FuzzSupport.h"

#include "foundation/XXmlText.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    template <typename Record>
    juce::String writtenText (const Record& record)
    {
        juce::MemoryOutputStream written;

        if (! record.XwriteXMLElement (written))
            std::abort();

        return written.toString();
    }

    template <typename Record>
    void loadAndWrite (const juce::XmlElement& element)
    {
        Record record;
        record.XloadXMLElement (element);
        const auto text = writtenText (record);

        const auto reparsed = juce::parseXML (text);

        if (reparsed == nullptr)
            std::abort();

        // A field the writer leaves out (the type of an empty card slot, say)
        // may read back differently, so the texts are compared, not the records.
        Record reloaded;
        reloaded.XloadXMLElement (*reparsed);

        if (writtenText (reloaded) != text)
            std::abort();

        Record copy;
        copy.XcopyFrom (record, true);
        copy.XcopyFrom (copy, false);
        copy.XisEqual (record);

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
