#pragma once

#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

#include "XQueueRecordingProxy.h"

#include <memory>

/**
    Discovered devices for the set-up screen tests: a physical device over a
    proxy of its family that records the remote commands queued on it, with
    the model definition read from the attributes given. The device goes
    before its proxy; reset() destroys it early.
*/
template <typename Device, typename Proxy, typename Identity>
struct XSetupTestDevice
{
    explicit XSetupTestDevice (const juce::String& definitionAttributes, const juce::String& name = "Foyer")
    {
        auto record = std::make_unique<Identity>();
        record->XsetID (0x42);
        record->XsetName (name);
        identity = record.get();
        proxy = std::make_unique<XQueueRecordingProxy<Proxy>> (std::move (record));
        definition = makeDeviceDefinition (definitionAttributes);
        proxy->XsetDeviceDefinitionCache (definition.get());
        device = std::make_unique<Device> (proxy.get());
    }

    ~XSetupTestDevice()     { device.reset(); }

    void setOnline (bool online)    { proxy->XsetOnlineFlag (online); }

    const std::vector<XQueuedCommand>& queued() const   { return proxy->queued; }

    Identity* identity = nullptr;
    std::unique_ptr<XDravikDeviceDefinition> definition;
    std::unique_ptr<XQueueRecordingProxy<Proxy>> proxy;
    std::unique_ptr<Device> device;
};

using XCompactSetupDevice = XSetupTestDevice<XHalvoranPhysicalDevice, XHalvoranDeviceProxy, XHalvoranDeviceID>;
using XRackDSPSetupDevice = XSetupTestDevice<XDravikDSPPhysicalDevice, XDravikDSPDeviceProxy, XDravikDeviceID>;

/** The arguments of a queued command as one text ("object" for an object). */
inline juce::String describeArguments (const juce::Array<juce::var>& values)
{
    juce::StringArray texts;

    for (const auto& v : values)
        texts.add (v.isObject() ? juce::String ("object") : v.toString());

    return texts.joinIntoString (", ");
}
