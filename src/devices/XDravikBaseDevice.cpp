/*
 * Answers what a rack device can do from its device definition, and gives a neutral value such as
 * 0, false or an empty list when there is none. XhasConfigMap, which also looks at the fitted
 * Dante card, decides in XcompileDevice whether a mapped physical device is required. The push
 * hands Dante channels to the mapped device, and the firmware and password questions go to the
 * shared rules with that device. A local helper builds the card description for the bill of
 * material.
 */
#include "devices/XDravikBaseDevice.h"

#include "devices/DeviceSharedRules.h"
#include "foundation/XDXFPrimitives.h"
#include "model/XBOMItem.h"
#include "model/XDefinitionAttributes.h"
#include "model/XTypeIdentifiers.h"

namespace
{
    const char* const defaultDeviceImage = "device_default_png";

    /** The fitted slot cards counted by name, in the order they first appear,
        then the Dante card: "2 x (A), 1 x (B), 1 x (D)". */
    juce::String describeCards (const XCardConnectivityComponent& device, const XDravikDeviceDefinition& rackDefinition)
    {
        // names and counts run in parallel: counts[i] belongs to names[i], so both grow together.
        // Slots holding A, nothing, B, A give names A, B and counts 2, 1, which come out as "2 x
        // (A), 1 x (B)".
        juce::StringArray names;
        juce::Array<int> counts;

        if (rackDefinition.XareCardSlotsConfigurable())
        {
            // The smaller of the two limits keeps the loop inside the slots the card component
            // has, even when a definition states more.
            const auto slots = juce::jmin (rackDefinition.XgetCardSlotCount(), XCardConnectivityComponent::numCardSlots);

            for (int slot = 0; slot < slots; ++slot)
            {
                const auto name = device.XgetSlotCardName (slot);

                if (name.isEmpty())
                    continue;

                const auto index = names.indexOf (name);

                if (index < 0)
                {
                    names.add (name);
                    counts.add (1);
                }
                else
                {
                    counts.set (index, counts[index] + 1);
                }
            }
        }

        juce::StringArray entries;

        for (int i = 0; i < names.size(); ++i)
            entries.add (juce::String (counts[i]) + " x (" + names[i] + ")");

        if (rackDefinition.XisDanteOptionAvailable())
        {
            // The Dante card gets an entry of its own and is not merged with a slot card of the
            // same name.
            const auto danteName = device.XgetDanteOptionCardName();

            if (danteName.isNotEmpty())
                entries.add ("1 x (" + danteName + ")");
        }

        return entries.joinIntoString (", ");
    }
}

//==============================================================================
XDravikBaseDevice::XDravikBaseDevice (DiscoveredDevice* physicalDevice)
    : FamilyBaseDevice ("XDravikBaseDevice", false, physicalDevice)
{
}

XDravikBaseDevice::~XDravikBaseDevice() = default;

//==============================================================================
bool XDravikBaseDevice::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                              juce::Point<int> extent, int& handleCounter, juce::uint32)
{
    // The colour passed in is ignored in favour of the default one. When the box cannot be
    // written, the picture is not attempted.
    return XCardConnectivityComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour)
        && exportDevicePicture (dxf, origin, handleCounter);
}

void XDravikBaseDevice::addDeviceOptions (XBOMItem& item, const XDravikDeviceDefinition& rackDefinition)
{
    item.deviceOptions.set (describeCards (*this, rackDefinition));
}

//==============================================================================
bool XDravikBaseDevice::XhasFixedModules() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr && rackDefinition->XhasFlag (DeviceFlag::fixedModules);
}

bool XDravikBaseDevice::XhasConfigMap() const
{
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr)
        return false;

    // The Dante option in the definition is not enough by itself: a card must also be fitted
    // before it makes the device need a configuration map.
    return rackDefinition->XhasFlag (DeviceFlag::configurationMap)
        || (rackDefinition->XisDanteOptionAvailable() && getDanteCard() != nullptr);
}

juce::String XDravikBaseDevice::XgetDeviceImageName() const
{
    if (getMappedPhysicalDevice() != nullptr)
        return XBaseDevice::XgetDeviceImageName();

    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr ? rackDefinition->XgetImage() : juce::String (defaultDeviceImage);
}

int XDravikBaseDevice::XgetIOCount (int pointType, int direction) const
{
    return XgetIOPointCount (pointType, direction);
}

// Stamps out one getter per use, each returning 0 without a definition. The two names are separate
// arguments because some differ, as with XgetMaxControlPoints, which reads XgetMaxControlIO.
#define HARBORLINE_FROM_DEFINITION(operation, getter) \
    juce::uint16 XDravikBaseDevice::operation() const \
    { \
        const auto* rackDefinition = getDeviceDefinition(); \
        return rackDefinition != nullptr ? rackDefinition->getter() : (juce::uint16) 0; \
    }

HARBORLINE_FROM_DEFINITION (XgetMaxAudioIO, XgetMaxAudioIO)
HARBORLINE_FROM_DEFINITION (XgetMaxNetworkIO, XgetMaxNetworkIO)
HARBORLINE_FROM_DEFINITION (XgetMaxLogicIO, XgetMaxLogicIO)
HARBORLINE_FROM_DEFINITION (XgetMaxControlPoints, XgetMaxControlIO)
HARBORLINE_FROM_DEFINITION (XgetMaxTriggerIO, XgetMaxTriggerIO)
HARBORLINE_FROM_DEFINITION (XgetMaxReservedIO, XgetMaxReservedIO)
HARBORLINE_FROM_DEFINITION (XgetMaxHWChannel, XgetMaxHardwareChannels)
HARBORLINE_FROM_DEFINITION (XgetHWModuleID, XgetHardwareModuleID)
HARBORLINE_FROM_DEFINITION (XgetMaxCPUChannel, XgetMaxCPUChannels)
HARBORLINE_FROM_DEFINITION (XgetCPUModuleID, XgetCPUModuleID)
HARBORLINE_FROM_DEFINITION (XgetMaxSystemChannel, XgetMaxSystemChannels)
HARBORLINE_FROM_DEFINITION (XgetSystemModuleID, XgetSystemModuleID)

#undef HARBORLINE_FROM_DEFINITION

bool XDravikBaseDevice::XcompileDevice (const DeviceRemapTables&, bool& mapped, juce::String& mappedName,
                                        juce::uint8& onlineState, int& syncState, juce::String&, int& errorCode)
{
    // A device key of 0 means no mapping, and the physical device is then not looked up.
    auto* device = getMappedDeviceKey() != 0 ? getMappedPhysicalDevice() : nullptr;
    const bool configMap = XhasConfigMap();

    if (configMap && device == nullptr)
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    // This runs after the mapping check, so a device lacking both a mapping and a control address
    // leaves above with syncState untouched.
    if (XhasControlMap() && getControlIPKey() == 0)
    {
        mapped = false;
        syncState = 3;
        errorCode = 1;
        return true;
    }

    // A device that needs neither a mapping nor an address, and has no control IP key, ends as
    // mapped with the caller's name, online state and sync state unchanged.
    mapped = true;

    if (configMap)
    {
        syncState = 0;
        // device cannot be null here, since a configuration map without one has returned already.
        // The proxy's state is preferred, and the stored state stands in when there is no proxy.
        onlineState = device->hasProxy() ? device->getProxyOnlineState() : device->getStoredOnlineState();
        mappedName = device->XgetDeviceName();
    }
    else if (getControlIPKey() != 0)
    {
        syncState = 3;
        onlineState = 0;
        mappedName = getMappedControlIP();
    }

    return true;
}

bool XDravikBaseDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>&, bool, bool skipDante,
                                                      juce::String&)
{
    if (skipDante)
        return true;

    // No outcome of the channel push reaches the caller, and true also covers the case that no
    // Dante-capable device is mapped.
    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::pushDanteChannels (*this, *device);

    return true;
}

//==============================================================================
int XDravikBaseDevice::XgetFirmwareSupportState() const
{
    return DeviceSharedRules::getFirmwareSupportState (getMappedPhysicalDevice(), 2);
}

bool XDravikBaseDevice::XhasDevicePassword() const
{
    return DeviceSharedRules::hasDevicePassword (getMappedPhysicalDevice());
}

bool XDravikBaseDevice::XisDeviceLoggedIn() const
{
    return DeviceSharedRules::isDeviceLoggedIn (getMappedPhysicalDevice());
}

int XDravikBaseDevice::XgetControlProtocolID() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr ? rackDefinition->XgetControlProtocol() : XTypeIdentifiers::XnoTypeID;
}

juce::StringArray XDravikBaseDevice::XgetSeriesModel() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr ? rackDefinition->XgetSeriesModels() : juce::StringArray();
}
