#pragma once

#include "XForwardingDiscoveredDevice.h"

#include "containers/HalvoranSMUnit.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XTextChecks.h"

#include <map>
#include <vector>

/**
    A site-manager physical device that takes each upload (command 20) as the
    unit does: it keeps the lists it was handed and reads at once every file
    they name, so that what it received is what the upload sends after every
    device of the load has compiled. Header only; it must outlive the devices
    mapped to it.
*/
class XFakeHalvoranSMDevice final : public XForwardingDiscoveredDevice,
                                    public HalvoranSMUnit
{
public:
    explicit XFakeHalvoranSMDevice (juce::uint64 key) : XForwardingDiscoveredDevice (key, 1) {}

    struct Upload
    {
        int command = 0;
        XHalvoranWebFileListConfig::Ptr webFiles;
        XHalvoranPanelImageConfig::Ptr panelImages;
        juce::String deviceName;

        /** Every file the unit received, by its path on the unit: the local
            files as they read when the upload was taken, the embedded web
            resources, and the panel images ("images/PanelImage_" + position). */
        std::map<juce::String, juce::MemoryBlock> received;

        /** The paths on the unit whose local file or resource was not there. */
        juce::StringArray missing;
    };

    bool XloadWebFiles (XHalvoranWebFileListConfig::Ptr webFiles, XHalvoranPanelImageConfig::Ptr panelImages,
                        const juce::String& deviceName) override
    {
        if (refuse)
            return false;

        Upload upload { 20, webFiles, panelImages, deviceName, {}, {} };
        receive (upload);
        uploads.push_back (std::move (upload));
        return true;
    }

    bool refuse = false;
    std::vector<Upload> uploads;

private:
    static void receive (Upload& upload)
    {
        for (const auto& file : upload.webFiles->getLocalFiles())
        {
            juce::MemoryBlock bytes;

            if (juce::File (file.source).existsAsFile() && juce::File (file.source).loadFileAsData (bytes))
                upload.received[file.devicePath] = bytes;
            else
                upload.missing.add (file.devicePath);
        }

        for (const auto& resource : upload.webFiles->getWebResources())
        {
            std::int32_t size = 0;
            const auto name = XUtility::XreplaceDashesAndDotsWithUnderscores (resource.source);

            if (const char* data = XEmbeddedResources::XgetNamedResource (name.toRawUTF8(), size); data != nullptr)
                upload.received[resource.devicePath] = juce::MemoryBlock (data, (size_t) size);
            else
                upload.missing.add (resource.devicePath);
        }

        if (upload.panelImages != nullptr)
            for (int k = 0; k < upload.panelImages->getNumImages(); ++k)
                if (const auto* image = upload.panelImages->getImage (k); image != nullptr && image->getSize() > 0)
                    upload.received["images/PanelImage_" + juce::String (k + 1)] = *image;
    }
};
