/*
 * Implements the behaviour both device families share, as a template over the connectivity base
 * and the definition class. Many overrides call the base chain and add what a device needs, taking
 * model facts from the definition, with a fallback when there is none. Mapping runs through
 * XBaseDevice, and a change that took effect marks the device modified; loading can map again to
 * the saved device key. Dante names and mutes are handed to DeviceSharedRules together with the
 * mapped device. The instantiations at the end produce the code for the two families.
 */
#include "devices/FamilyBaseDevice.h"

#include "devices/DeviceSharedRules.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "model/XBOMItem.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XModuleConnectivityComponent.h"
#include "model/XSharedConstantTables.h"

namespace
{
    // The picture sits below the name bar, inside the box.
    constexpr int pictureInset = 3;
    constexpr int pictureDrop = 19;
    constexpr int pictureNarrowing = 4;
}

//==============================================================================
template <typename Connectivity, typename Definition>
FamilyBaseDevice<Connectivity, Definition>::FamilyBaseDevice (const char* deviceClassName, bool autoMapFromStart,
                                                              DiscoveredDevice* physicalDevice)
    : XBaseDevice (physicalDevice),
      className (deviceClassName),
      autoMap (autoMapFromStart)
{
}

template <typename Connectivity, typename Definition>
FamilyBaseDevice<Connectivity, Definition>::~FamilyBaseDevice() = default;

template <typename Connectivity, typename Definition>
const Definition* FamilyBaseDevice<Connectivity, Definition>::getDeviceDefinition() const
{
    // Null both without a definition and when the definition is of another class, so callers treat
    // the two cases alike and must test the result.
    return dynamic_cast<const Definition*> (this->XgetDefinition());
}

template <typename Connectivity, typename Definition>
void FamilyBaseDevice<Connectivity, Definition>::logAs (int level, const char* functionAndText) const
{
    XUtility::XlogMessageString (level, juce::String (className) + "::" + functionAndText);
}

//==============================================================================
template <typename Connectivity, typename Definition>
void FamilyBaseDevice<Connectivity, Definition>::XobjectInitialize()
{
    // Switches automatic mapping on whatever the constructor was given, so a later XloadXML maps
    // to the saved device.
    autoMap = true;
    Connectivity::XobjectInitialize();
    this->setIOElementNames (XSharedConstants::XgetDeviceIOElementNames());
    this->setSize (initialSize.x, initialSize.y);
}

template <typename Connectivity, typename Definition>
void FamilyBaseDevice<Connectivity, Definition>::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base clones first and the type is checked afterwards, so a target of the wrong type has
    // already been through the base's part when the error is logged.
    Connectivity::XobjectClone (target, complete);

    if (dynamic_cast<FamilyBaseDevice*> (&target) == nullptr)
        logAs (XUtility::XlogError, "XobjectClone: Invalid object type!");
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XloadXML (const juce::XmlElement& element)
{
    if (! Connectivity::XloadXML (element))
        return false;

    const auto savedKey = getMappedDeviceKey();

    // The key is tested as a signed number, so 0 and keys with the top bit set, such as
    // 0x8000000000000000, start no mapping. The call is virtual, and this class's override marks
    // the device modified when the mapping takes effect. Its result does not decide whether
    // loading succeeded.
    if (autoMap && (juce::int64) savedKey > 0)
        XmapPhysicalDevice (savedKey);

    return true;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! Connectivity::XloadXMLAttribute (element))
        return false;

    readMappedDeviceAttributes (element);
    return true;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2,
                                                                    bool flag3) const
{
    // The base's attributes go out first, and a failure there skips the mapping attributes.
    return Connectivity::XsaveXMLAttribute (stream, flag2, flag3)
        && writeMappedDeviceAttributes (stream);
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XfillPropertyList (XObjectPropertyTable& table, bool permission1,
                                                                    bool permission2)
{
    if (! Connectivity::XfillPropertyList (table, permission1, permission2))
        return false;

    // The maker rows are set after the base has filled the table, so the values written here come
    // last.
    DeviceSharedRules::fillMakerRows (table, *this, getDeviceDefinition(), permission1, permission2);
    return true;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::exportDevicePicture (juce::OutputStream& dxf, juce::Point<int> origin,
                                                                      int& handleCounter)
{
    // DXF handles must be unique within a drawing, so one counter runs through both calls and back
    // to the caller.
    auto& picture = XUtility::XfindOrAddDXFImageDef (XgetDeviceImageName(), handleCounter);
    // The vertical offsets are subtracted because y grows downwards on screen and upwards in DXF.
    // A device at (50, 200) and 120 wide, with the origin at (0, 0), gets a picture 116 wide at
    // (53, -219).
    return XUtility::XwriteDXFImage (dxf, handleCounter, this->getWidth() - pictureNarrowing, picture,
                                     origin.x + this->getX() + pictureInset, origin.y - this->getY() - pictureDrop);
}

template <typename Connectivity, typename Definition>
void FamilyBaseDevice<Connectivity, Definition>::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                                                               juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                                                               int& equipmentCounter, int& cableCounter)
{
    // Without an entry nothing is filled or listed, and the caller learns that through added.
    if (item == nullptr)
    {
        logAs (XUtility::XlogError, "XfillBOMList: null bomData");
        added = false;
        return;
    }

    const auto* deviceDefinition = getDeviceDefinition();
    DeviceSharedRules::fillMakerEntry (*item, *this, deviceDefinition);

    // Before the connectivity entry: it may hand the entry over to the list.
    if (deviceDefinition != nullptr)
        addDeviceOptions (*item, *deviceDefinition);

    Connectivity::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XsetModifiedState (bool flag)
{
    // The flag goes to the device and then to its children, so setting and clearing are both
    // passed on. The base's answer is dropped and the result is true either way.
    Connectivity::XsetModifiedState (flag);
    this->XsetChildrenModifiedState (flag);
    return true;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XvalidateIOPointLabel (bool propagate, XIO* origin,
                                                                        XIO* originatingPoint,
                                                                        const juce::String& label,
                                                                        juce::String& errorText)
{
    // The Dante rule holds a value only when it refuses the label, with the error text already
    // set. No value, for other points or an acceptable Dante label, passes the question on to the
    // base.
    if (const auto danteRule = DeviceSharedRules::validateDanteOutputLabel (*this, origin, label, errorText))
        return *danteRule;

    return Connectivity::XvalidateIOPointLabel (propagate, origin, originatingPoint, label, errorText);
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XsetIOPointLabel (bool, XIO*, XIO*, int, const juce::String&)
{
    // Accepts the label and changes nothing; the caller sees success.
    return true;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XsyncIOPointLabel (bool, XIO*, XIO*, const juce::String&)
{
    return true;
}

template <typename Connectivity, typename Definition>
juce::uint16 FamilyBaseDevice<Connectivity, Definition>::XgetDeviceComponentID()
{
    // The qualified call skips virtual dispatch, so the ID is the one XBaseObject gives even where
    // a derived class overrides the method.
    return XBaseObject::XgetComponentID();
}

//==============================================================================
template <typename Connectivity, typename Definition>
juce::uint16 FamilyBaseDevice<Connectivity, Definition>::XgetComponentID() const
{
    return XBaseObject::XgetComponentID();
}

template <typename Connectivity, typename Definition>
juce::String FamilyBaseDevice<Connectivity, Definition>::XgetModelName() const
{
    if (const auto* deviceDefinition = getDeviceDefinition())
        return deviceDefinition->XgetName();

    return XBaseDevice::XgetModelName();
}

template <typename Connectivity, typename Definition>
juce::String FamilyBaseDevice<Connectivity, Definition>::XgetPhysicalModel() const
{
    const auto* deviceDefinition = getDeviceDefinition();
    return deviceDefinition != nullptr ? deviceDefinition->XgetPhysicalModel() : juce::String();
}

template <typename Connectivity, typename Definition>
juce::String FamilyBaseDevice<Connectivity, Definition>::XgetProcessorName() const
{
    const auto* deviceDefinition = getDeviceDefinition();
    return deviceDefinition != nullptr ? deviceDefinition->XgetProcessorName() : juce::String();
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XisFixedArchitecture() const
{
    const auto* deviceDefinition = getDeviceDefinition();
    // No definition counts as fixed architecture, the opposite of the export, import and control
    // map flags, which read as false without one.
    return deviceDefinition == nullptr || deviceDefinition->XhasFlag (DeviceFlag::fixedArchitecture);
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XcheckDuplicateMappedIP (const juce::String& ipAddress,
                                                                          juce::String& message) const
{
    return DeviceSharedRules::checkDuplicateControlIP (ipAddress, getMappedControlIP(), this->XgetName(), message);
}

template <typename Connectivity, typename Definition>
int FamilyBaseDevice<Connectivity, Definition>::XgetNetworkViewGUIObjectID() const
{
    if (const auto* deviceDefinition = getDeviceDefinition())
        return deviceDefinition->XgetNetworkViewGUIObjectID();

    // A device without a definition still gets an ID, the generic one, and the log notes it.
    logAs (XUtility::XlogWarning, "XgetNetworkViewGUIObjectID: Cannot obtain Network View Object ID! Trying Generic "
                                  "Object");
    return genericNetworkViewGUIObjectID;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XmapPhysicalDevice (juce::uint64 deviceKey)
{
    // Names the XBaseDevice version to do the mapping, then marks the device modified only if that
    // reported a change. Unmapping and the two mapped-IP methods are wrapped in the same way.
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XmapPhysicalDevice (deviceKey));
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XunmapPhysicalDevice()
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XunmapPhysicalDevice());
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XsetMappedIPAddress (const juce::String& ipAddress)
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XsetMappedIPAddress (ipAddress));
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XclearMappedIPAddress()
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XclearMappedIPAddress());
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XcanExportDesign() const
{
    const auto* deviceDefinition = getDeviceDefinition();
    // Tests the definition first, so a device without one offers no export; import and control map
    // follow the same rule.
    return deviceDefinition != nullptr && deviceDefinition->XhasFlag (DeviceFlag::exportDesign);
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XcanImportDesign() const
{
    const auto* deviceDefinition = getDeviceDefinition();
    return deviceDefinition != nullptr && deviceDefinition->XhasFlag (DeviceFlag::importDesign);
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XhasControlMap() const
{
    const auto* deviceDefinition = getDeviceDefinition();
    return deviceDefinition != nullptr && deviceDefinition->XhasFlag (DeviceFlag::controlMap);
}

template <typename Connectivity, typename Definition>
void FamilyBaseDevice<Connectivity, Definition>::XupdateDanteIONamesFromPhysicalDevice (int& receiveCount,
                                                                                        int& transmitCount)
{
    auto* device = getMappedDanteCapableDevice();

    // With no Dante-capable device mapped, both counts keep the values the caller passed in, so
    // they must be initialised beforehand.
    if (device == nullptr)
    {
        logAs (XUtility::XlogWarning, "XupdateDanteIONamesFromPhysicalDevice: NON Dante device called. Ignored");
        return;
    }

    DeviceSharedRules::updateDanteNames (*this, *device, receiveCount, transmitCount);
}

template <typename Connectivity, typename Definition>
int FamilyBaseDevice<Connectivity, Definition>::XgetDSPType() const
{
    const auto* deviceDefinition = getDeviceDefinition();
    return deviceDefinition != nullptr ? deviceDefinition->XgetDSPDeviceType() : 0;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XmuteDanteTransmitChannels (int, int)
{
    // Both arguments are ignored and the mute goes to every Dante output. With no Dante-capable
    // device mapped nothing is sent, and the answer is still true.
    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::setDanteTransmitMutes (*this, *device, true);

    return true;
}

template <typename Connectivity, typename Definition>
bool FamilyBaseDevice<Connectivity, Definition>::XunmuteDanteTransmitChannels (int, int)
{
    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::setDanteTransmitMutes (*this, *device, false);

    return true;
}

// The member bodies live in this source file, so other sources can only link against the pairs
// named here. A further device family needs its own line, or its users fail at link time with
// undefined symbols.
template class FamilyBaseDevice<XCardConnectivityComponent, XDravikDeviceDefinition>;
template class FamilyBaseDevice<XModuleConnectivityComponent, XHalvoranDeviceDefinition>;
