#include "devices/XHalvoranBaseDevice.h"

#include "containers/ContainerEditors.h"
#include "containers/XControlPanelMiniContainer.h"
#include "containers/XControlPanelPCContainer.h"
#include "containers/XControlPanelTouchContainer.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XDravikControlPanelContainer.h"
#include "devices/DeviceSharedRules.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XBOMItem.h"
#include "model/XDefinitionAttributes.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "model/XSharedConstantTables.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    constexpr int schematicTypeID = 130005;

    constexpr int systemAudioKind = 4;
    constexpr int systemLogicKind = 5;

    // The picture sits below the name bar, inside the box.
    constexpr int pictureInset = 3;
    constexpr int pictureDrop = 19;
    constexpr int pictureNarrowing = 4;

    bool isSchematic (const XBaseObject& child)     { return child.XgetObjectTypeID() == schematicTypeID; }

    template <typename ContainerType>
    bool isA (const XBaseObject& child)             { return dynamic_cast<const ContainerType*> (&child) != nullptr; }

    juce::uint16 toCount (juce::int16 value)        { return (juce::uint16) value; }
}

XHalvoranBaseDevice::XHalvoranBaseDevice (DiscoveredDevice* physicalDevice)
    : XBaseDevice (physicalDevice)
{
}

XHalvoranBaseDevice::~XHalvoranBaseDevice() = default;

const XHalvoranDeviceDefinition* XHalvoranBaseDevice::getDeviceDefinition() const
{
    return dynamic_cast<const XHalvoranDeviceDefinition*> (XgetDefinition());
}

DiscoveredDevice* XHalvoranBaseDevice::getCompactDeviceWithProxy() const
{
    auto* device = getMappedPhysicalDevice();

    return device != nullptr && device->getFamily() == DiscoveredDevice::Family::compactOrRack && device->hasProxy()
         ? device : nullptr;
}

//==============================================================================
void XHalvoranBaseDevice::XobjectInitialize()
{
    XModuleConnectivityComponent::XobjectInitialize();
    setIOElementNames (XSharedConstants::XgetDeviceIOElementNames());
    setSize (initialSize.x, initialSize.y);
}

void XHalvoranBaseDevice::XobjectClone (XBaseObject& target, bool complete) const
{
    XModuleConnectivityComponent::XobjectClone (target, complete);

    if (dynamic_cast<XHalvoranBaseDevice*> (&target) == nullptr)
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranBaseDevice::XobjectClone: Invalid object type!");
}

bool XHalvoranBaseDevice::XloadXML (const juce::XmlElement& element)
{
    if (! XModuleConnectivityComponent::XloadXML (element))
        return false;

    const auto savedKey = getMappedDeviceKey();

    if ((juce::int64) savedKey > 0)
        XmapPhysicalDevice (savedKey);

    return true;
}

bool XHalvoranBaseDevice::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XModuleConnectivityComponent::XloadXMLAttribute (element))
        return false;

    readMappedDeviceAttributes (element);
    return true;
}

bool XHalvoranBaseDevice::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XModuleConnectivityComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && writeMappedDeviceAttributes (stream);
}

bool XHalvoranBaseDevice::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XModuleConnectivityComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const auto* compactDefinition = getDeviceDefinition();
    DeviceSharedRules::fillMakerRows (table, *this, compactDefinition, permission1, permission2);
    return true;
}

bool XHalvoranBaseDevice::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                juce::Point<int> extent, int& handleCounter, juce::uint32)
{
    if (! XNamedComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    auto& picture = XUtility::XfindOrAddDXFImageDef (XgetDeviceImageName(), handleCounter);
    return XUtility::XwriteDXFImage (dxf, handleCounter, getWidth() - pictureNarrowing, picture,
                                     origin.x + getX() + pictureInset, origin.y - getY() - pictureDrop);
}

void XHalvoranBaseDevice::XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                                        juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                                        int& equipmentCounter, int& cableCounter)
{
    if (item == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranBaseDevice::XfillBOMList: null bomData");
        added = false;
        return;
    }

    const auto* compactDefinition = getDeviceDefinition();
    DeviceSharedRules::fillMakerEntry (*item, *this, compactDefinition);

    XModuleConnectivityComponent::XfillBOMList (item, add, added, list, asEquipment, equipmentCounter, cableCounter);
}

bool XHalvoranBaseDevice::XsetModifiedState (bool flag)
{
    XModuleConnectivityComponent::XsetModifiedState (flag);
    XsetChildrenModifiedState (flag);
    return true;
}

bool XHalvoranBaseDevice::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                 const juce::String& label, juce::String& errorText)
{
    if (const auto danteRule = DeviceSharedRules::validateDanteOutputLabel (*this, origin, label, errorText))
        return *danteRule;

    return XModuleConnectivityComponent::XvalidateIOPointLabel (propagate, origin, originatingPoint, label,
                                                                errorText);
}

bool XHalvoranBaseDevice::XsetIOPointLabel (bool, XIO*, XIO*, int, const juce::String&)   { return true; }
bool XHalvoranBaseDevice::XsyncIOPointLabel (bool, XIO*, XIO*, const juce::String&)       { return true; }
juce::uint16 XHalvoranBaseDevice::XgetDeviceComponentID()                                  { return XBaseObject::XgetComponentID(); }

//==============================================================================
bool XHalvoranBaseDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                               juce::OwnedArray<XBaseObject>& editors)
{
    int index = 0;
    auto* first = XgetNextChild (index);

    const auto openOne = [&] (int editorTypeID)
    {
        editorPanelKind = 0;
        auto editor = ContainerEditors::create (editorTypeID, parentComponent, *first);

        if (editor == nullptr)
            return false;

        editors.add (editor.release());
        return true;
    };

    if (first != nullptr)
    {
        if (isSchematic (*first))
            return openOne (schematicEditorTypeID);

        if (isA<XControlPanelMiniContainer> (*first))
            return openOne (miniPanelEditorTypeID);

        if (isA<XControlPanelPCContainer> (*first))
        {
            editorPanelKind = 1;
            addEditorsInDisplayOrder (parentComponent, pcPanelEditorTypeID, isA<XControlPanelPCContainer>, editors);
            return true;
        }

        if (isA<XControlPanelTouchContainer> (*first))
        {
            editorPanelKind = 1;
            addEditorsInDisplayOrder (parentComponent, panelEditorTypeID, isA<XControlPanelTouchContainer>, editors);
            return true;
        }

        if (isA<XDravikControlPanelContainer> (*first))
        {
            editorPanelKind = 1;
            addEditorsInDisplayOrder (parentComponent, panelEditorTypeID, isA<XDravikControlPanelContainer>, editors);
            return true;
        }
    }

    XUtility::XlogMessage (XUtility::XlogError, "XHalvoranBaseDevice::XcreateObjectEditor: Not able to obtain child "
                                                "for device");
    editorPanelKind = 0;
    return false;
}

void XHalvoranBaseDevice::addEditorsInDisplayOrder (juce::Component* parentComponent, int editorTypeID,
                                                    const std::function<bool (XBaseObject&)>& isEditedKind,
                                                    juce::OwnedArray<XBaseObject>& editors)
{
    for (int order = 0;; ++order)
    {
        XBaseObject* child = nullptr;
        int index = 0;

        while (auto* candidate = XgetNextChild (index))
        {
            if (candidate->XgetDisplayOrder() == order)
            {
                child = candidate;
                break;
            }
        }

        if (child == nullptr)
            return;

        if (isEditedKind (*child))
            if (auto editor = ContainerEditors::create (editorTypeID, parentComponent, *child))
                editors.add (editor.release());
    }
}

std::unique_ptr<XBaseObject> XHalvoranBaseDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                               XBaseObject* child)
{
    if (child == nullptr || ! getChildren().contains (child))
    {
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranBaseDevice->XcreateObjectEditorForChild: Child not "
                                                    "found!");
        return nullptr;
    }

    int editorTypeID = 0;

    if (isSchematic (*child))                                   editorTypeID = schematicEditorTypeID;
    else if (isA<XControlPanelMiniContainer> (*child))          editorTypeID = miniPanelEditorTypeID;
    else if (isA<XControlPanelPCContainer> (*child))            editorTypeID = pcPanelEditorTypeID;
    else if (isA<XControlPanelTouchContainer> (*child))         editorTypeID = panelEditorTypeID;
    else if (isA<XDravikControlPanelContainer> (*child))        editorTypeID = panelEditorTypeID;
    else if (isA<XControlPanelWebContainer> (*child))           editorTypeID = webPanelEditorTypeID;

    if (editorTypeID == 0)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranBaseDevice::XcreateObjectEditorForChild: Not able to "
                                                    "obtain child for device");
        return nullptr;
    }

    return ContainerEditors::create (editorTypeID, parentComponent, *child);
}

//==============================================================================
juce::uint16 XHalvoranBaseDevice::XgetComponentID() const   { return XBaseObject::XgetComponentID(); }

juce::String XHalvoranBaseDevice::XgetModelName() const
{
    if (const auto* compactDefinition = getDeviceDefinition())
        return compactDefinition->XgetName();

    return XBaseDevice::XgetModelName();
}

juce::String XHalvoranBaseDevice::XgetPhysicalModel() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr ? compactDefinition->XgetPhysicalModel() : juce::String();
}

juce::String XHalvoranBaseDevice::XgetProcessorName() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr ? compactDefinition->XgetProcessorName() : juce::String();
}

bool XHalvoranBaseDevice::XisFixedArchitecture() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition == nullptr || compactDefinition->XhasFlag (DeviceFlag::fixedArchitecture);
}

bool XHalvoranBaseDevice::XcheckDuplicateMappedIP (const juce::String& ipAddress, juce::String& message) const
{
    return DeviceSharedRules::checkDuplicateControlIP (ipAddress, getMappedControlIP(), XgetName(), message);
}

int XHalvoranBaseDevice::XgetNetworkViewGUIObjectID() const
{
    if (const auto* compactDefinition = getDeviceDefinition())
        return compactDefinition->XgetNetworkViewGUIObjectID();

    XUtility::XlogMessage (XUtility::XlogWarning, "XHalvoranBaseDevice::XgetNetworkViewGUIObjectID: Cannot obtain "
                                                  "Network View Object ID! Trying Generic Object");
    return genericNetworkViewGUIObjectID;
}

bool XHalvoranBaseDevice::XmapPhysicalDevice (juce::uint64 deviceKey)
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XmapPhysicalDevice (deviceKey));
}

bool XHalvoranBaseDevice::XunmapPhysicalDevice()
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XunmapPhysicalDevice());
}

bool XHalvoranBaseDevice::XsetMappedIPAddress (const juce::String& ipAddress)
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XsetMappedIPAddress (ipAddress));
}

bool XHalvoranBaseDevice::XclearMappedIPAddress()
{
    return DeviceSharedRules::markModifiedIf (*this, XBaseDevice::XclearMappedIPAddress());
}

bool XHalvoranBaseDevice::XcanExportDesign() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr && compactDefinition->XhasFlag (DeviceFlag::exportDesign);
}

bool XHalvoranBaseDevice::XcanImportDesign() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr && compactDefinition->XhasFlag (DeviceFlag::importDesign);
}

bool XHalvoranBaseDevice::XhasConfigMap() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr && compactDefinition->XhasFlag (DeviceFlag::configurationMap);
}

bool XHalvoranBaseDevice::XhasControlMap() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr && compactDefinition->XhasFlag (DeviceFlag::controlMap);
}

void XHalvoranBaseDevice::XupdateDanteIONamesFromPhysicalDevice (int& receiveCount, int& transmitCount)
{
    auto* device = getMappedDanteCapableDevice();

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogWarning, "XHalvoranBaseDevice::XupdateDanteIONamesFromPhysicalDevice: "
                                                      "NON Dante device called. Ignored");
        return;
    }

    DeviceSharedRules::updateDanteNames (*this, *device, receiveCount, transmitCount);
}

int XHalvoranBaseDevice::XgetDSPType() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr ? compactDefinition->XgetDSPDeviceType() : 0;
}

int XHalvoranBaseDevice::XgetIOCount (int pointType, int direction) const
{
    const auto* compactDefinition = getDeviceDefinition();

    if (compactDefinition != nullptr && (direction == XIO::input || direction == XIO::output))
    {
        const bool in = direction == XIO::input;

        if (pointType == systemAudioKind)
            return toCount (in ? compactDefinition->XgetNumInputs() : compactDefinition->XgetNumOutputs());

        if (pointType == DeviceSharedRules::networkAudioKind)
            return toCount (in ? compactDefinition->XgetNumNetworkInputs() : compactDefinition->XgetNumNetworkOutputs());

        if (pointType == systemLogicKind)
            return toCount (in ? compactDefinition->XgetNumLogicInputs() : compactDefinition->XgetNumLogicOutputs());
    }

    return XBaseDevice::XgetIOCount (pointType, direction);
}

#define HARBORLINE_FROM_DEFINITION(operation, getter) \
    juce::uint16 XHalvoranBaseDevice::operation() const \
    { \
        const auto* compactDefinition = getDeviceDefinition(); \
        return compactDefinition != nullptr ? toCount (compactDefinition->getter()) : (juce::uint16) 0; \
    }

HARBORLINE_FROM_DEFINITION (XgetMaxAudioIO, XgetMaxIO)
HARBORLINE_FROM_DEFINITION (XgetMaxNetworkIO, XgetMaxNetworkIO)
HARBORLINE_FROM_DEFINITION (XgetMaxLogicIO, XgetMaxLogicIO)
HARBORLINE_FROM_DEFINITION (XgetMaxReservedIO, XgetMaxReservedIO)
HARBORLINE_FROM_DEFINITION (XgetMaxHWChannel, XgetMaxHardwareChannels)
HARBORLINE_FROM_DEFINITION (XgetHWModuleID, XgetHardwareModuleID)
HARBORLINE_FROM_DEFINITION (XgetMaxCPUChannel, XgetMaxCPUChannels)
HARBORLINE_FROM_DEFINITION (XgetCPUModuleID, XgetCPUModuleID)
HARBORLINE_FROM_DEFINITION (XgetMaxSystemChannel, XgetMaxSystemChannels)
HARBORLINE_FROM_DEFINITION (XgetSystemModuleID, XgetSystemModuleID)

#undef HARBORLINE_FROM_DEFINITION

bool XHalvoranBaseDevice::XmuteDanteTransmitChannels (int, int)
{
    setTransmitMutes (true);
    return true;
}

bool XHalvoranBaseDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>&, bool, bool, juce::String&)
{
    // The skip-Dante flag is not this class's to honour.
    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::pushDanteChannels (*this, *device);

    return true;
}

bool XHalvoranBaseDevice::XunmuteDanteTransmitChannels (int, int)
{
    setTransmitMutes (false);
    return true;
}

void XHalvoranBaseDevice::setTransmitMutes (bool mute)
{
    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::setDanteTransmitMutes (*this, *device, mute);
}

//==============================================================================
int XHalvoranBaseDevice::XgetFirmwareSupportState() const
{
    return DeviceSharedRules::getFirmwareSupportState (getCompactDeviceWithProxy(), 0);
}

bool XHalvoranBaseDevice::XhasDevicePassword() const
{
    return DeviceSharedRules::hasDevicePassword (getCompactDeviceWithProxy());
}

bool XHalvoranBaseDevice::XisDeviceLoggedIn() const
{
    return DeviceSharedRules::isDeviceLoggedIn (getCompactDeviceWithProxy());
}
