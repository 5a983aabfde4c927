#include "devices/XDravikBaseDevice.h"

#include "devices/DeviceSharedRules.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XBOMItem.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "model/XSharedConstantTables.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    const char* const defaultDeviceImage = "device_default_png";

    // The picture sits below the name bar, inside the box.
    constexpr int pictureInset = 3;
    constexpr int pictureDrop = 19;
    constexpr int pictureNarrowing = 4;

    /** The fitted slot cards counted by name, in the order they first appear,
        then the Dante card: "2 x (A), 1 x (B), 1 x (D)". */
    juce::String describeCards (const XCardConnectivityComponent& device, const XDravikDeviceDefinition& rackDefinition)
    {
        juce::StringArray names;
        juce::Array<int> counts;

        if (rackDefinition.XareCardSlotsConfigurable())
        {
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
            const auto danteName = device.XgetDanteOptionCardName();

            if (danteName.isNotEmpty())
                entries.add ("1 x (" + danteName + ")");
        }

        return entries.joinIntoString (", ");
    }
}

//==============================================================================
XDravikBaseDevice::XDravikBaseDevice (DiscoveredDevice* physicalDevice)
    : XBaseDevice (physicalDevice)
{
}

XDravikBaseDevice::~XDravikBaseDevice() = default;

const XDravikDeviceDefinition* XDravikBaseDevice::getDeviceDefinition() const
{
    return dynamic_cast<const XDravikDeviceDefinition*> (XgetDefinition());
}

//==============================================================================
void XDravikBaseDevice::XobjectInitialize()
{
    autoMap = true;
    XCardConnectivityComponent::XobjectInitialize();
    setIOElementNames (XSharedConstants::XgetDeviceIOElementNames());
    setSize (initialSize.x, initialSize.y);
}

void XDravikBaseDevice::XobjectClone (XBaseObject& target, bool complete) const
{
    XCardConnectivityComponent::XobjectClone (target, complete);

    if (dynamic_cast<XDravikBaseDevice*> (&target) == nullptr)
        XUtility::XlogMessage (XUtility::XlogError, "XDravikBaseDevice::XobjectClone: Invalid object type!");
}

bool XDravikBaseDevice::XloadXML (const juce::XmlElement& element)
{
    if (! XCardConnectivityComponent::XloadXML (element))
        return false;

    const auto savedKey = getMappedDeviceKey();

    if (autoMap && (juce::int64) savedKey > 0)
        XmapPhysicalDevice (savedKey);

    return true;
}

bool XDravikBaseDevice::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XCardConnectivityComponent::XloadXMLAttribute (element))
        return false;

    readMappedDeviceAttributes (element);
    return true;
}

bool XDravikBaseDevice::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XCardConnectivityComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && writeMappedDeviceAttributes (stream);
}

bool XDravikBaseDevice::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XCardConnectivityComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const auto* rackDefinition = getDeviceDefinition();
    DeviceSharedRules::fillMakerRows (table, *this, rackDefinition, permission1, permission2);
    return true;
}

bool XDravikBaseDevice::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                              juce::Point<int> extent, int& handleCounter, juce::uint32)
{
    if (! XCardConnectivityComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    auto& picture = XUtility::XfindOrAddDXFImageDef (XgetDeviceImageName(), handleCounter);
    return XUtility::XwriteDXFImage (dxf, handleCounter, getWidth() - pictureNarrowing, picture,
                                     origin.x + getX() + pictureInset, origin.y - getY() - pictureDrop);
}

void XDravikBaseDevice::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                                      juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                                      int& equipmentCounter, int& cableCounter)
{
    if (item == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDravikBaseDevice::XfillBOMList: null bomData");
        added = false;
        return;
    }

    const auto* rackDefinition = getDeviceDefinition();
    DeviceSharedRules::fillMakerEntry (*item, *this, rackDefinition);

    // Before the connectivity entry: it may hand the entry over to the list.
    if (rackDefinition != nullptr)
        item->deviceOptions.set (describeCards (*this, *rackDefinition));

    XCardConnectivityComponent::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
}

bool XDravikBaseDevice::XsetModifiedState (bool flag)
{
    XCardConnectivityComponent::XsetModifiedState (flag);
    XsetChildrenModifiedState (flag);
    return true;
}

bool XDravikBaseDevice::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                               const juce::String& label, juce::String& errorText)
{
    if (const auto danteRule = DeviceSharedRules::validateDanteOutputLabel (*this, origin, label, errorText))
        return *danteRule;

    return XCardConnectivityComponent::XvalidateIOPointLabel (propagate, origin, originatingPoint, label, errorText);
}

bool XDravikBaseDevice::XsetIOPointLabel (bool, XIO*, XIO*, int, const juce::String&)   { return true; }
bool XDravikBaseDevice::XsyncIOPointLabel (bool, XIO*, XIO*, const juce::String&)       { return true; }
juce::uint16 XDravikBaseDevice::XgetDeviceComponentID()                                  { return XBaseObject::XgetComponentID(); }

//==============================================================================
juce::uint16 XDravikBaseDevice::XgetComponentID() const     { return XBaseObject::XgetComponentID(); }

juce::String XDravikBaseDevice::XgetModelName() const
{
    if (const auto* rackDefinition = getDeviceDefinition())
        return rackDefinition->XgetName();

    return XBaseDevice::XgetModelName();
}

juce::String XDravikBaseDevice::XgetPhysicalModel() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr ? rackDefinition->XgetPhysicalModel() : juce::String();
}

juce::String XDravikBaseDevice::XgetProcessorName() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr ? rackDefinition->XgetProcessorName() : juce::String();
}

bool XDravikBaseDevice::XisFixedArchitecture() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition == nullptr || rackDefinition->XhasFlag (DeviceFlag::fixedArchitecture);
}

bool XDravikBaseDevice::XhasFixedModules() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr && rackDefinition->XhasFlag (DeviceFlag::fixedModules);
}

bool XDravikBaseDevice::XcheckDuplicateMappedIP (const juce::String& ipAddress, juce::String& message) const
{
    return DeviceSharedRules::checkDuplicateControlIP (ipAddress, getMappedControlIP(), XgetName(), message);
}

int XDravikBaseDevice::XgetNetworkViewGUIObjectID() const
{
    if (const auto* rackDefinition = getDeviceDefinition())
        return rackDefinition->XgetNetworkViewGUIObjectID();

    XUtility::XlogMessage (XUtility::XlogWarning, "XDravikBaseDevice::XgetNetworkViewGUIObjectID: Cannot obtain "
                                                  "Network View Object ID! Trying Generic Object");
    return genericNetworkViewGUIObjectID;
}

bool XDravikBaseDevice::XmapPhysicalDevice (juce::uint64 deviceKey)
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XmapPhysicalDevice (deviceKey));
}

bool XDravikBaseDevice::XunmapPhysicalDevice()
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XunmapPhysicalDevice());
}

bool XDravikBaseDevice::XsetMappedIPAddress (const juce::String& ipAddress)
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XsetMappedIPAddress (ipAddress));
}

bool XDravikBaseDevice::XclearMappedIPAddress()
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XclearMappedIPAddress());
}

bool XDravikBaseDevice::XcanExportDesign() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr && rackDefinition->XhasFlag (DeviceFlag::exportDesign);
}

bool XDravikBaseDevice::XcanImportDesign() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr && rackDefinition->XhasFlag (DeviceFlag::importDesign);
}

bool XDravikBaseDevice::XhasConfigMap() const
{
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr)
        return false;

    return rackDefinition->XhasFlag (DeviceFlag::configurationMap)
        || (rackDefinition->XisDanteOptionAvailable() && getDanteCard() != nullptr);
}

bool XDravikBaseDevice::XhasControlMap() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr && rackDefinition->XhasFlag (DeviceFlag::controlMap);
}

void XDravikBaseDevice::XupdateDanteIONamesFromPhysicalDevice (int& receiveCount, int& transmitCount)
{
    auto* device = getMappedDanteCapableDevice();

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogWarning, "XDravikBaseDevice::XupdateDanteIONamesFromPhysicalDevice: "
                                                      "NON Dante device called. Ignored");
        return;
    }

    DeviceSharedRules::updateDanteNames (*this, *device, receiveCount, transmitCount);
}

juce::String XDravikBaseDevice::XgetDeviceImageName() const
{
    if (getMappedPhysicalDevice() != nullptr)
        return XBaseDevice::XgetDeviceImageName();

    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr ? rackDefinition->XgetImage() : juce::String (defaultDeviceImage);
}

int XDravikBaseDevice::XgetDSPType() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr ? rackDefinition->XgetDSPDeviceType() : 0;
}

int XDravikBaseDevice::XgetIOCount (int pointType, int direction) const
{
    return XgetIOPointCount (pointType, direction);
}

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
    auto* device = getMappedDeviceKey() != 0 ? getMappedPhysicalDevice() : nullptr;
    const bool configMap = XhasConfigMap();

    if (configMap && device == nullptr)
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    if (XhasControlMap() && getControlIPKey() == 0)
    {
        mapped = false;
        syncState = 3;
        errorCode = 1;
        return true;
    }

    mapped = true;

    if (configMap)
    {
        syncState = 0;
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

bool XDravikBaseDevice::XmuteDanteTransmitChannels (int, int)
{
    setTransmitMutes (true);
    return true;
}

bool XDravikBaseDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>&, bool, bool skipDante,
                                                      juce::String&)
{
    if (skipDante)
        return true;

    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::pushDanteChannels (*this, *device);

    return true;
}

bool XDravikBaseDevice::XunmuteDanteTransmitChannels (int, int)
{
    setTransmitMutes (false);
    return true;
}

void XDravikBaseDevice::setTransmitMutes (bool mute)
{
    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::setDanteTransmitMutes (*this, *device, mute);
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
