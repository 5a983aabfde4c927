/*
 * Keeps a project device tied to the discovered device it stands for, and supplies the default
 * answer to each device operation that a device class does not override. Mapping goes through
 * attach and detach, which register and remove the listeners and change the key, pointer and Dante
 * flag under one lock. Queries such as model name, picture and point count read the attached
 * pointer first and fall back to a fixed answer when it is null. A key can also stand without a
 * pointer: loading stores just the key, and attachDeviceHeardLate completes the mapping once the
 * device is known.
 */
#include "containers/XBaseDevice.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XXmlText.h"
#include "model/XComponent.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "protocol/XGenericFieldBuffer.h"

#include <juce_events/juce_events.h>

#include <utility>

namespace Elements = XObjectXMLNames::Elements;

namespace
{
    const char* const defaultDeviceImage = "device_default_png";
}

XBaseDevice::XBaseDevice (DiscoveredDevice* physicalDevice)
{
    // An entry has to pass both filters: its element name must be listed here, and its class must
    // belong to the container family set below.
    setAllowedChildElements ({ Elements::schematic, Elements::miniPanel, Elements::touchPanel, Elements::pcPanel,
                               Elements::webServer, Elements::thirdPartyControl, Elements::scheduler,
                               Elements::dravikPanel, Elements::expandablePanel });
    setAllowedChildFamilies ({ XObjectFamily::container });

    // Nothing is attached yet, so attach can run without an unmap before it.
    if (physicalDevice != nullptr)
        attach (*physicalDevice, physicalDevice->XgetDeviceKey());
}

XBaseDevice::~XBaseDevice()
{
    // The discovered device holds this object in its listener lists, so it has to be removed from
    // them while it still exists.
    unmapWithoutNotice();
    genericProtocol.reset();
}

//==============================================================================
juce::uint16 XBaseDevice::XgetComponentID() const           { return 0; }

juce::String XBaseDevice::XgetModelName() const
{
    // The answer depends on the attached pointer, not on the key: a device loaded with a key but
    // not yet attached gives an empty name.
    if (auto* device = getMappedPhysicalDevice())
        return device->getModelName();

    return {};
}

juce::String XBaseDevice::XgetPhysicalModel() const         { return {}; }
juce::String XBaseDevice::XgetProcessorName() const         { return {}; }
bool XBaseDevice::XisFixedArchitecture() const              { return true; }
bool XBaseDevice::XhasFixedModules() const                  { return false; }

juce::uint8 XBaseDevice::XgetMappedDeviceStatus() const
{
    if (getMappedDeviceKey() == 0)
        return 0;

    // A key without an attached device is a normal state after a load, so the pointer needs its
    // own check. Not attached and attached without a proxy both answer 0.
    auto* device = getMappedPhysicalDevice();
    return device != nullptr && device->hasProxy() ? device->getProxyOnlineState() : (juce::uint8) 0;
}

bool XBaseDevice::XcheckDuplicateMappedIP (const juce::String&, juce::String&) const  { return false; }

int XBaseDevice::XgetNetworkViewGUIObjectID() const         { return genericNetworkViewGUIObjectID; }

// Any attached device is released first, because attach overwrites the pointer without removing
// the old registrations. The release goes through the virtual XunmapPhysicalDevice, so the work a
// device class adds to unmapping also runs on a remap.
bool XBaseDevice::XmapPhysicalDevice (juce::uint64 deviceKey)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (getMappedPhysicalDevice() != nullptr)
        XunmapPhysicalDevice();

    auto* registry = DiscoveredDeviceRegistry::getInstance();
    auto* device = registry != nullptr ? registry->XgetPhysicalDevice (deviceKey) : nullptr;

    // A missing registry counts the same as a key it does not know.
    if (device == nullptr)
        return false;

    attach (*device, deviceKey);
    return true;
}

bool XBaseDevice::attachDeviceHeardLate (DiscoveredDevice& physicalDevice)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto key = physicalDevice.XgetDeviceKey();

    {
        // The lock covers just the check and is released before attach, which calls into the
        // discovered device.
        const juce::ScopedLock lock (mappingLock);

        // Key 0 is refused explicitly, because an unmapped device also holds 0 and would otherwise
        // match. With key 5 loaded and no pointer, a device with key 5 is attached; one with key
        // 6, or a second one with key 5, is turned away.
        if (key == 0 || mappedDeviceKey != key || mappedDevice != nullptr)
            return false;
    }

    attach (physicalDevice, key);
    return true;
}

bool XBaseDevice::XunmapPhysicalDevice()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    unmapWithoutNotice();
    return true;
}

bool XBaseDevice::XsetMappedIPAddress (const juce::String& ipAddress)
{
    controlIPText = ipAddress;
    // This key is never 0, even for an empty text, because the mark is always in it. Code that
    // needs to know whether an address is set should test the text, as writeMappedDeviceAttributes
    // does.
    controlIPKey = makeControlIPKey (ipAddress);
    return true;
}

bool XBaseDevice::XclearMappedIPAddress()
{
    controlIPText = {};
    controlIPKey = 0;
    return true;
}

bool XBaseDevice::XisDSPDevice() const                      { return false; }
bool XBaseDevice::XcanExportDesign() const                  { return false; }
bool XBaseDevice::XcanImportDesign() const                  { return false; }
bool XBaseDevice::XhasConfigMap() const                     { return false; }
bool XBaseDevice::XhasControlMap() const                    { return false; }

XGenericFieldBuffer* XBaseDevice::XgetGenericProtocol()     { return genericProtocol.get(); }

const XGenericProtocolDescription* XBaseDevice::XgetControlProtocolDefinition() const  { return nullptr; }

void XBaseDevice::XupdateDanteIONamesFromPhysicalDevice (int&, int&) {}

juce::String XBaseDevice::XgetManufacturerName() const      { return "Unknown"; }

juce::String XBaseDevice::XgetDeviceImageName() const
{
    if (auto* device = getMappedPhysicalDevice())
        return device->getImageName();

    return defaultDeviceImage;
}

int XBaseDevice::XgetDSPType() const                        { return 0; }

int XBaseDevice::XgetIOCount (int pointType, int direction) const
{
    if (auto* device = getMappedPhysicalDevice())
        return device->getIOCount (pointType, direction);

    return 0;
}

juce::uint16 XBaseDevice::XgetMaxAudioIO() const            { return 0; }
juce::uint16 XBaseDevice::XgetMaxNetworkIO() const          { return 0; }
juce::uint16 XBaseDevice::XgetMaxLogicIO() const            { return 0; }
juce::uint16 XBaseDevice::XgetMaxControlPoints() const      { return 0; }
juce::uint16 XBaseDevice::XgetMaxTriggerIO() const          { return 0; }
juce::uint16 XBaseDevice::XgetMaxReservedIO() const         { return 0; }
juce::uint16 XBaseDevice::XgetMaxHWChannel() const          { return 0; }
juce::uint16 XBaseDevice::XgetHWModuleID() const            { return 0; }
juce::uint16 XBaseDevice::XgetMaxCPUChannel() const         { return 0; }
juce::uint16 XBaseDevice::XgetCPUModuleID() const           { return 0; }
juce::uint16 XBaseDevice::XgetMaxSystemChannel() const      { return 0; }
juce::uint16 XBaseDevice::XgetSystemModuleID() const        { return 0; }

void XBaseDevice::XdeviceHook (const DeviceRemapTables&) {}

bool XBaseDevice::XcompileDevice (const DeviceRemapTables&, bool&, juce::String&, juce::uint8&, int&,
                                  juce::String&, int&)
{
    return true;
}

bool XBaseDevice::XvalidateDevice (int&, juce::String&)     { return true; }

XBaseDevice::DeviceKind XBaseDevice::getDeviceKind() const  { return DeviceKind::other; }
bool XBaseDevice::hostsOwnSchedule() const                  { return false; }
bool XBaseDevice::offersProjectRole (ProjectRole) const     { return false; }
bool XBaseDevice::hasProjectRole (ProjectRole) const        { return false; }
void XBaseDevice::setProjectRole (ProjectRole, bool)        {}
bool XBaseDevice::isNewDevice() const                       { return false; }
bool XBaseDevice::XremoveControlDevice (XBaseDevice*)       { return false; }
void XBaseDevice::resolveDeviceReferences (const XBaseContainer&) {}
// The Dante and update defaults answer true without doing anything, so a caller does not take a
// device class that has nothing to do here for a failure.
bool XBaseDevice::XmuteDanteTransmitChannels (int, int)     { return true; }

bool XBaseDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>&, bool, bool, juce::String&)
{
    return true;
}

bool XBaseDevice::XunmuteDanteTransmitChannels (int, int)   { return true; }
bool XBaseDevice::XupdateFromPhysicalDevice (int, int)      { return true; }

//==============================================================================
void XBaseDevice::XphysicalDeviceDeleted (DiscoveredDevice* physicalDevice)
{
    // Null must not reach detach, where it means "drop whatever is attached".
    if (physicalDevice != nullptr)
        detach (physicalDevice);
}

//==============================================================================
juce::uint64 XBaseDevice::getMappedDeviceKey() const
{
    const juce::ScopedLock lock (mappingLock);
    return mappedDeviceKey;
}

DiscoveredDevice* XBaseDevice::getMappedPhysicalDevice() const
{
    const juce::ScopedLock lock (mappingLock);
    return mappedDevice;
}

DiscoveredDevice* XBaseDevice::getMappedDanteCapableDevice() const
{
    auto* device = getMappedPhysicalDevice();
    return device != nullptr && device->isDanteCapable() ? device : nullptr;
}

void XBaseDevice::XsetChildrenModifiedState (bool flag)
{
    int index = 0;

    // XgetNextChild advances the index itself and returns null past the end, which ends the loop.
    // Children that are not components are skipped.
    while (auto* child = XgetNextChild (index))
        if (auto* component = dynamic_cast<XComponent*> (child))
            component->XsetModifiedState (flag);
}

juce::uint64 XBaseDevice::makeControlIPKey (const juce::String& ipAddress)
{
    // The mark fills the high 32 bits and the address value the low ones: a value of 0x0A000001
    // gives 0x0F0000000A000001.
    return controlIPKeyMark | XUtility::XgetIPAddressValue (ipAddress);
}

//==============================================================================
void XBaseDevice::setMappedDeviceKey (juce::uint64 deviceKey)
{
    const juce::ScopedLock lock (mappingLock);
    mappedDeviceKey = deviceKey;
}

void XBaseDevice::setGenericProtocol (std::unique_ptr<XGenericFieldBuffer> protocol)
{
    // The object held before is deleted here, so pointers that XgetGenericProtocol gave out
    // earlier must not be used afterwards.
    genericProtocol = std::move (protocol);
}

void XBaseDevice::unmapWithoutNotice()
{
    detach (nullptr);
}

// Null drops whatever is attached and clears a key that has no device. A given device that is not
// the attached one changes nothing, so a loaded key still waiting for its device survives the
// deletion of others.
void XBaseDevice::detach (DiscoveredDevice* onlyThisDevice)
{
    DiscoveredDevice* device = nullptr;
    bool wasListeningToDante = false;

    {
        const juce::ScopedLock lock (mappingLock);

        // The deletion notice drops only the device that goes away, in the
        // same step that checks it.
        if (onlyThisDevice != nullptr && onlyThisDevice != mappedDevice)
            return;

        // Pointer, flag and key are cleared in one locked step, so no reader can find a key whose
        // device has just been dropped. The local copies keep what the listener removal below
        // needs.
        device = std::exchange (mappedDevice, nullptr);
        wasListeningToDante = std::exchange (listensToDante, false);
        mappedDeviceKey = 0;
    }

    // Outside the lock: the device takes its own locks to change its lists.
    if (device == nullptr)
        return;

    device->XremoveStatusListener (this);

    // A device going away takes what it follows with it.
    if (onlyThisDevice == nullptr)
        device->followDesign (false);

    // Uses the flag stored by attach instead of asking the device again, so the removals match the
    // registrations that were made.
    if (wasListeningToDante)
    {
        device->XremoveDanteStatusListener (this);
        device->XremoveDanteDetailListener (this);
    }
}

// Requires that no device is attached. The calls to the discovered device come before the lock is
// taken, for the same reason as in detach.
void XBaseDevice::attach (DiscoveredDevice& physicalDevice, juce::uint64 deviceKey)
{
    const bool dante = physicalDevice.isDanteCapable();

    physicalDevice.XaddStatusListener (this);
    physicalDevice.followDesign (true);

    if (dante)
    {
        physicalDevice.XaddDanteStatusListener (this);
        physicalDevice.XaddDanteDetailListener (this);
    }

    // The mapping becomes visible last, with its three values changing together, so detach finds a
    // Dante flag that belongs to the pointer.
    const juce::ScopedLock lock (mappingLock);
    mappedDevice = &physicalDevice;
    mappedDeviceKey = deviceKey;
    listensToDante = dante;
}

//==============================================================================
void XBaseDevice::readMappedDeviceAttributes (const juce::XmlElement& element)
{
    namespace Attributes = XObjectXMLNames::Attributes;

    // An absent attribute reads as 0, which means not mapped. The text is parsed as a signed
    // number and cast back, the reverse of the cast in writeMappedDeviceAttributes, so a key with
    // its top bit set is kept: -1 becomes 0xFFFFFFFFFFFFFFFF.
    setMappedDeviceKey ((juce::uint64) element.getStringAttribute (Attributes::mappedDeviceId.name).getLargeIntValue());
    // The qualified call bypasses overrides, so loading an address does not run what a device
    // class adds to setting one.
    XBaseDevice::XsetMappedIPAddress (XDefinitionAttributes::XreadText (element, Attributes::mappedControlIP));
}

bool XBaseDevice::writeMappedDeviceAttributes (juce::OutputStream& stream) const
{
    namespace Attributes = XObjectXMLNames::Attributes;
    using XObjectXML::XwriteAttribute;

    const auto key = getMappedDeviceKey();

    // Key 0 is left out of the file and comes back as 0 from the absent attribute.
    if (key != 0 && ! XwriteAttribute (stream, Attributes::mappedDeviceId, (juce::int64) key))
        return false;

    return getMappedControlIP().isEmpty()
        || XObjectXML::writeEncodedAttribute (stream, Attributes::mappedControlIP, getMappedControlIP());
}

//==============================================================================
bool XBaseDevice::XisSchedulerOutOfDate (const juce::String&) const     { return false; }
bool XBaseDevice::XisControllerOutOfDate (const juce::String&) const    { return false; }
bool XBaseDevice::stillHoldsCompiledDesign()                              { return false; }

XBaseDevice* XBaseDevice::findDeviceMappedTo (const XBaseContainer& container, juce::uint64 deviceKey,
                                              const XBaseDevice* except)
{
    // Every unmapped device holds key 0, so a search for 0 would return the first of them as if it
    // were mapped.
    if (deviceKey == 0)
        return nullptr;

    int index = 0;

    // Compares the kept key, so devices still waiting to be attached count too. The first match in
    // child order is returned.
    while (auto* child = container.XgetNextChild (index))
        if (auto* device = dynamic_cast<XBaseDevice*> (child); device != nullptr && device != except
                                                              && device->getMappedDeviceKey() == deviceKey)
            return device;

    return nullptr;
}

XBaseDevice* XBaseDevice::findReferencedDevice (const XBaseContainer& container, juce::uint16 componentID,
                                                XBaseDevice* heldDevice)
{
    // Tested before the lookup, so 65535 never reaches the container's identifiers.
    if (componentID == heldDeviceReference)
        return heldDevice;

    // The cast gives null both for a missing child and for a child that is not a device.
    return dynamic_cast<XBaseDevice*> (container.XgetChildByComponentID (componentID));
}
