#pragma once

#include <juce_core/juce_core.h>

/**
    The files a site-manager device pushes: generated configuration files
    (a local path and the path on the device) and embedded web resources (a
    resource name and the path on the device), each list in the order added.

    Reference-counted: filled by the site-manager device's compile, held until
    its push hands it on. One thread at a time. Never fails.
*/
class XHalvoranWebFileListConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XHalvoranWebFileListConfig>;

    /** One file to push: where it comes from and where it goes on the device. */
    struct Entry
    {
        juce::String source;
        juce::String devicePath;
    };

    XHalvoranWebFileListConfig() = default;

    void XsetDeviceID (juce::uint64 newDeviceID) noexcept   { deviceID = newDeviceID; }
    juce::uint64 getDeviceID() const noexcept               { return deviceID; }

    /** Appends a generated file: its local path and its path on the device. */
    void XaddConfigFile (const juce::String& localPath, const juce::String& devicePath)
    {
        localFiles.add ({ localPath, devicePath });
    }

    /** Appends an embedded resource: its name and its path on the device. */
    void XaddWebFile (const juce::String& resourceName, const juce::String& devicePath)
    {
        webResources.add ({ resourceName, devicePath });
    }

    /** Empties both lists. */
    void XclearBuffers()
    {
        localFiles.clear();
        webResources.clear();
    }

    const juce::Array<Entry>& getLocalFiles() const noexcept    { return localFiles; }
    const juce::Array<Entry>& getWebResources() const noexcept  { return webResources; }

private:
    juce::uint64 deviceID = 0;
    juce::Array<Entry> localFiles;
    juce::Array<Entry> webResources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranWebFileListConfig)
};
