/*
 * Reads a stored XML device list into typed records, or gives a reason for refusing the file. The
 * checks run from cheap to costly: file type, byte size, parsing, then the number of elements.
 * Records are made only after all of them pass, so a refusal never carries part of a list.
 */
#include "proxies/StoredDeviceList.h"

#include "foundation/DamagedFileKeeping.h"
#include "foundation/XXmlText.h"
#include "identity/XDeviceIDAttributes.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"

#include <filesystem>

namespace
{
    constexpr const char* rackControlModelName = "DRAVIK_CONTROL";

    // The largest record the system writes (a rack device holding all 200
    // preset hashes) stays well below this; a real list averages far less.
    constexpr juce::int64 bytesPerDevice = 16 * 1024;

    using StoredDeviceList::Kind;

    // One table row: the tag to look for, the kind reported with the record, and the function that
    // makes an empty record to load.
    struct ElementKind
    {
        const char* tagName;
        Kind kind;
        std::unique_ptr<XDeviceID> (*makeRecord)();
    };

    template <typename Record>
    std::unique_ptr<XDeviceID> make()   { return std::make_unique<Record>(); }

    // In the order the kinds are brought back.
    const ElementKind elementKinds[] = {
        { XDeviceIDXml::halvoranDeviceElement, Kind::compact,      make<XHalvoranDeviceID> },
        { XDeviceIDXml::dravikDeviceElement,   Kind::rack,         make<XDravikDeviceID> },
        { XDeviceIDXml::danteDeviceElement,    Kind::dante,        make<XDanteDeviceID> },
        { XDeviceIDXml::ip232DeviceElement,    Kind::serialBridge, make<XIP232DeviceID> },
    };

    // Counts every child of each list, also unknown tags and records that collectRecords later
    // leaves out, so the result is never below the number of devices read.
    int countDeviceElements (const juce::XmlElement& root)
    {
        int count = 0;

        for (auto* list : root.getChildWithTagNameIterator (XDeviceIDXml::deviceListElement))
            count += list->getNumChildElements();

        return count;
    }

    void collectRecords (const juce::XmlElement& root, std::vector<StoredDeviceList::StoredDevice>& devices)
    {
        for (auto* list : root.getChildWithTagNameIterator (XDeviceIDXml::deviceListElement))
        {
            // Goes through the list once per kind, so its records come out grouped in table order,
            // not in file order. A second list's records follow all of the first's.
            for (const auto& elementKind : elementKinds)
            {
                for (auto* element : list->getChildWithTagNameIterator (elementKind.tagName))
                {
                    // Each element gets a fresh record; one that does not load is skipped without
                    // refusing the rest of the file.
                    auto record = elementKind.makeRecord();

                    // Rack control devices are kept in the list but never brought back.
                    if (! record->XloadXMLElement (*element)
                        || (elementKind.kind == Kind::compact && record->XgetModelName() == rackControlModelName))
                        continue;

                    devices.push_back ({ elementKind.kind, std::move (record) });
                }
            }
        }
    }

    StoredDeviceList::Contents refused (const juce::String& reason)
    {
        return { {}, reason };
    }
}

juce::int64 StoredDeviceList::maxBytesFor (int maxDevices)
{
    // The product is 64-bit: 100 devices give 1,638,400 bytes. Zero or a negative limit counts as
    // one device, 16,384 bytes.
    return juce::jmax (1, maxDevices) * bytesPerDevice;
}

StoredDeviceList::Contents StoredDeviceList::read (const juce::File& file, int maxDevices)
{
    // With an error code passed in, a path that cannot be examined gives false here instead of
    // throwing.
    std::error_code error;

    // A pipe or a device would never end; a folder is no list either.
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return refused ("it is not a regular file");

    // Checked before parsing, so that an oversized file is never loaded into memory.
    const auto size = file.getSize();
    const auto maxBytes = maxBytesFor (maxDevices);

    if (size > maxBytes)
        return refused ("it is " + juce::String (size) + " bytes long, more than the " + juce::String (maxBytes)
                        + " a list of " + juce::String (maxDevices) + " devices may take");

    juce::String parseError;
    const auto root = XUtility::XparseXMLFile (file, &parseError);

    if (root == nullptr)
        return refused (parseError.isNotEmpty() ? parseError : juce::String ("it does not parse"));

    const auto count = countDeviceElements (*root);

    if (count > maxDevices)
        return refused ("it holds " + juce::String (count) + " devices, more than the " + juce::String (maxDevices)
                        + " allowed");

    Contents contents;
    collectRecords (*root, contents.devices);
    return contents;
}

juce::File StoredDeviceList::keepAside (const juce::File& file)
{
    return XUtility::keepDamagedFileAside (file);
}
