/*
 * Answers questions about a compact device from its definition and its mapped physical device, and
 * opens editors for its child documents. Counts and module IDs come from the definition, with 0 or
 * the base's answer when there is none. Login, password and firmware queries share one filter that
 * accepts only a proxied device of the right family. Editors are chosen by the kind of the child,
 * either the first one for the whole device or one the caller names.
 */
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

namespace
{
    constexpr int schematicTypeID = 130005;

    constexpr int systemAudioKind = 4;
    constexpr int systemLogicKind = 5;

    bool isSchematic (const XBaseObject& child)     { return child.XgetObjectTypeID() == schematicTypeID; }

    // A cast, so subclasses of the container match too, while isSchematic compares the exact type
    // ID. It also serves as the kind filter passed to addEditorsInDisplayOrder.
    template <typename ContainerType>
    bool isA (const XBaseObject& child)             { return dynamic_cast<const ContainerType*> (&child) != nullptr; }

    // Reads the signed 16-bit value as unsigned: 40 stays 40, and -1 becomes 65535.
    juce::uint16 toCount (juce::int16 value)        { return (juce::uint16) value; }
}

XHalvoranBaseDevice::XHalvoranBaseDevice (DiscoveredDevice* physicalDevice)
    : FamilyBaseDevice ("XHalvoranBaseDevice", true, physicalDevice)
{
}

XHalvoranBaseDevice::~XHalvoranBaseDevice() = default;

// Null when nothing is mapped, the family differs or there is no proxy. The firmware, password and
// login queries hand this result on as it is, null included.
DiscoveredDevice* XHalvoranBaseDevice::getCompactDeviceWithProxy() const
{
    auto* device = getMappedPhysicalDevice();

    return device != nullptr && device->getFamily() == DiscoveredDevice::Family::compactOrRack && device->hasProxy()
         ? device : nullptr;
}

//==============================================================================
bool XHalvoranBaseDevice::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                juce::Point<int> extent, int& handleCounter, juce::uint32)
{
    // The caller's colour is ignored in favour of the default one. The box comes first, and the
    // picture is skipped if the box fails.
    return XNamedComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour)
        && exportDevicePicture (dxf, origin, handleCounter);
}

//==============================================================================
bool XHalvoranBaseDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                               juce::OwnedArray<XBaseObject>& editors)
{
    int index = 0;
    auto* first = XgetNextChild (index);

    // Needs first to be non-null, since it dereferences it. The kind is set to 0 before the
    // attempt, so a failed creation also reports 0.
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
            // Kind 1 goes with the branches that can open several editors. The first child only
            // picks the container type; the helper then searches all children again, and the
            // result is true even when it adds no editor.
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

    // Reached without children or when the first child is none of the kinds above. A failed
    // openOne has already returned false without this message.
    XUtility::XlogMessage (XUtility::XlogError, "XHalvoranBaseDevice::XcreateObjectEditor: Not able to obtain child "
                                                "for device");
    editorPanelKind = 0;
    return false;
}

void XHalvoranBaseDevice::addEditorsInDisplayOrder (juce::Component* parentComponent, int editorTypeID,
                                                    const std::function<bool (XBaseObject&)>& isEditedKind,
                                                    juce::OwnedArray<XBaseObject>& editors)
{
    // Each round searches the children from the start for one display order and takes the first
    // match, so a second child with the same order is passed over. With orders 0, 1 and 3, round 2
    // finds nothing and ends the loop before 3.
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

        // A child of another kind still fills its place in the order: with a web panel at 1, a PC
        // panel at 2 is still reached.
        if (isEditedKind (*child))
            if (auto editor = ContainerEditors::create (editorTypeID, parentComponent, *child))
                editors.add (editor.release());
    }
}

std::unique_ptr<XBaseObject> XHalvoranBaseDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                               XBaseObject* child)
{
    // Only a child this device itself holds is accepted; null is caught before the lookup.
    if (child == nullptr || ! getChildren().contains (child))
    {
        XUtility::XlogMessage (XUtility::XlogError, "XHalvoranBaseDevice->XcreateObjectEditorForChild: Child not "
                                                    "found!");
        return nullptr;
    }

    // Stays 0 when no kind matches, which the test after the chain turns into a logged failure.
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
bool XHalvoranBaseDevice::XhasConfigMap() const
{
    const auto* compactDefinition = getDeviceDefinition();
    return compactDefinition != nullptr && compactDefinition->XhasFlag (DeviceFlag::configurationMap);
}

int XHalvoranBaseDevice::XgetIOCount (int pointType, int direction) const
{
    const auto* compactDefinition = getDeviceDefinition();

    // Without a definition, or with a direction other than input or output, the query goes to the
    // base. Kind 5 with XIO::output, for example, returns XgetNumLogicOutputs.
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

// Generates one getter per use. A missing definition gives 0, which a caller cannot tell from a
// stored 0.
#define HARBORLINE_FROM_DEFINITION(operation, getter) \
    juce::uint16 XHalvoranBaseDevice::operation() const \
    { \
        const auto* compactDefinition = getDeviceDefinition(); \
        return compactDefinition != nullptr ? toCount (compactDefinition->getter()) : (juce::uint16) 0; \
    }

// The device method comes first and the definition getter second; the names can differ, as
// XgetMaxAudioIO reads XgetMaxIO.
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

bool XHalvoranBaseDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>&, bool, bool, juce::String&)
{
    // The skip-Dante flag is not this class's to honour.
    if (auto* device = getMappedDanteCapableDevice())
        DeviceSharedRules::pushDanteChannels (*this, *device);

    // Also true when no Dante-capable device is mapped and nothing was pushed.
    return true;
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
