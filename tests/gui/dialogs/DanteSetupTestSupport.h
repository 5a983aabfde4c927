#pragma once

#include "devices/XDanteConnectionDetailDevice.h"
#include "devices/XDeviceClasses.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

#include "XFakeDanteProxyRequests.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"

#include <gtest/gtest.h>

#include <memory>

/** A Dante proxy whose record reports a name, an interface count and a capability mask. */
inline std::unique_ptr<XDeviceProxy> makeDanteProxy (const juce::String& name, int interfaces = 2,
                                                     juce::uint32 capabilities = 0)
{
    auto record = std::make_unique<XDanteDeviceID>();
    record->XsetID (0x1d);
    record->XsetName (name);
    record->XsetDanteVendorName ("Vendor");
    record->XsetDanteProductType ("Stagebox");
    record->XsetDanteProductVersion ("1.2");
    record->XsetDanteModelName ("Brooklyn");
    record->XsetDanteSoftwareVersion ("4.1");
    record->XsetDanteFirmwareVersion ("3.9");
    record->XsetDanteNumInterface (interfaces);
    record->XsetDanteCapabilityMask (capabilities);
    return std::make_unique<XDeviceProxy> (std::move (record));
}

/** A compact proxy whose remote commands are counted, not queued; it takes them while accepting. */
class CountingCompactProxy final : public XHalvoranDeviceProxy
{
public:
    CountingCompactProxy() : XHalvoranDeviceProxy (std::make_unique<XHalvoranDeviceID>()) {}

    bool XprocessRemoteCommand (int, int command, juce::var) override
    {
        commands.add (command);
        return accepting;
    }

    juce::Array<int> commands;
    bool accepting = true;
};

/** A discovered Dante device, a compact box or a rack box that carries a Dante proxy. */
struct DantePhysicalDevice
{
    enum class Kind { dante, compact, rack };

    explicit DantePhysicalDevice (Kind kind = Kind::dante, int interfaces = 2, juce::uint32 capabilities = 0,
                                  const juce::String& name = "Stage-Box")
        : dante (makeDanteProxy (name, interfaces, capabilities))
    {
        if (kind == Kind::dante)
        {
            device = std::make_unique<XDantePhysicalDevice> (dante.get());
        }
        else if (kind == Kind::compact)
        {
            device = std::make_unique<XHalvoranPhysicalDevice> (&compact);
            device->XsetDanteProxy (dante.get());
        }
        else
        {
            auto record = std::make_unique<XDravikDeviceID>();
            record->XsetID (0x2a);
            rack = std::make_unique<XDravikDSPDeviceProxy> (std::move (record));
            device = std::make_unique<XDravikDSPPhysicalDevice> (rack.get());
            device->XsetDanteProxy (dante.get());
        }
    }

    XPhysicalDevice* get() const noexcept { return device.get(); }

    /** The Dante record the device reports from. */
    XDanteDeviceID& record() const { return *dynamic_cast<XDanteDeviceID*> (dante->getDeviceIdentity()); }

    // The device goes first: it leaves its proxies as it goes.
    std::unique_ptr<XDeviceProxy> dante;
    CountingCompactProxy compact;
    std::unique_ptr<XDravikDSPDeviceProxy> rack;
    std::unique_ptr<XPhysicalDevice> device;
};

/** A Dante device model mapped to the physical device, made as the dialog makes it. */
inline std::unique_ptr<XDanteConnectionDetailDevice> makeDetailDevice (XPhysicalDevice* physical)
{
    auto made = XBaseObject::XcreateObject (702000, nullptr, physical != nullptr ? static_cast<DiscoveredDevice*> (physical) : nullptr);
    auto* detail = dynamic_cast<XDanteConnectionDetailDevice*> (made.get());
    EXPECT_NE (detail, nullptr);

    if (detail == nullptr)
        return {};

    made.release();
    return std::unique_ptr<XDanteConnectionDetailDevice> (detail);
}

/** The GUI, row texts ("GUI row N", "message row N"), answered boxes and a recording Dante role. */
class DanteSetupTest : public ::testing::Test
{
protected:
    DanteSetupTest() { XregisterDeviceClasses(); }

    /** The messages of the boxes shown so far, in order. */
    juce::StringArray boxMessages() const
    {
        juce::StringArray messages;

        for (auto& box : boxes.shown)
            messages.add (box.message);

        return messages;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;
    XFakeDanteProxyRequests dante;
};
