#pragma once

#include "identity/XDeviceID.h"
#include "foundation/XDeviceIdentity.h"

#include <memory>

/**
    The PC's own device identity as the settings record holds it: a device
    identity record seen through the foundation's XDeviceIdentity interface.

    The start-up creates one around a new compact identity and hands it to the
    settings record, which owns it; device code reaches the record itself
    through XgetDeviceID(), under the settings' system-device lock.
*/
class XSystemDeviceIdentity final : public XDeviceIdentity
{
public:
    explicit XSystemDeviceIdentity (std::unique_ptr<XDeviceID> identityRecord);

    XDeviceID& XgetDeviceID() noexcept             { return *record; }
    const XDeviceID& XgetDeviceID() const noexcept { return *record; }

    bool XloadXMLElement (const juce::XmlElement& element) override;
    bool XwriteXMLAttributes (juce::OutputStream& stream) const override;
    juce::String XgetModelName() const override;
    void XsetModelName (const juce::String& modelName) override;
    void XsetVersionText (const juce::String& version) override;
    void XsetMACAddressAndID (const juce::uint8* macBytes) override;
    void XsetIPAddress (const juce::uint8* addressBytes) override;

private:
    std::unique_ptr<XDeviceID> record;

    JUCE_DECLARE_NON_COPYABLE (XSystemDeviceIdentity)
};
