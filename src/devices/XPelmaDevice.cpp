/*
 * Puts a password on top of the rack base's attributes, keeps panels as children and brings them
 * to the mapped wall unit. Compile re-addresses the parameter ids held by the child panels; push
 * then saves the whole device to a work file and sends its bytes as a panel configuration, so a
 * push without a compile before it sends the ids as they stand. The configuration member is filled
 * only during a push, and each way out of the push leaves it null.
 */
#include "devices/XPelmaDevice.h"

#include "containers/XPelmaPanelContainer.h"
#include "devices/DeviceElementWriting.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextChecks.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    enum Row
    {
        // Serves both as the row filled in the property table and as the number XsetPropertyValue
        // answers to, so the two stay in step.
        passwordRow = 69
    };

    // Message text numbers, counted apart from the property row above.
    enum MessageRow
    {
        loadRefusedRow = 67,
        compiledDataMissingRow = 68,
        designNotSavedRow = 70,
        passwordFormatRow = 424
    };

    constexpr auto isPelmaPanel = PanelDeviceSupport::isPanelOf<XPelmaPanelContainer>;

    // Accepts null and answers false for it, so compile can pass on the result of a failed lookup
    // without a check of its own.
    bool isWallUnit (const DiscoveredDevice* device)
    {
        return device != nullptr && device->isPanelUnit (DiscoveredDevice::PanelUnit::pelma);
    }
}

XPelmaDevice::XPelmaDevice (DiscoveredDevice* physicalDevice)
    : XDravikBaseDevice (physicalDevice)
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::pelmaPanel });
}

XPelmaDevice::~XPelmaDevice() = default;

//==============================================================================
void XPelmaDevice::XobjectInitialize()
{
    password.clear();
    XDravikBaseDevice::XobjectInitialize();
    // Comes after the base step, so that 200 by 800 is the size that stands.
    XsetContainerSize (200, 800);
}

// The base copies first; a target of another type then ends in a log line without a password, and
// the void result tells the caller nothing.
void XPelmaDevice::XobjectClone (XBaseObject& target, bool complete) const
{
    XDravikBaseDevice::XobjectClone (target, complete);

    auto* device = dynamic_cast<XPelmaDevice*> (&target);

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XPelmaDevice::XobjectClone: Invalid object type!");
        return;
    }

    device->password = password;
}

bool XPelmaDevice::XloadXMLAttribute (const juce::XmlElement& element)
{
    // When the base attributes fail to load, the password keeps its former value.
    if (! XDravikBaseDevice::XloadXMLAttribute (element))
        return false;

    password = XDefinitionAttributes::XreadText (element, Attributes::password);
    return true;
}

bool XPelmaDevice::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    // An empty password writes no attribute and still counts as success; after a base failure
    // nothing more is written.
    return XDravikBaseDevice::XsaveXMLAttribute (stream, flag2, flag3)
        && (password.isEmpty()
            || XObjectXML::writeEncodedAttribute (stream, Attributes::password, password));
}

bool XPelmaDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::pelmaDevice, [&]
    {
        return XDravikBaseDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

bool XPelmaDevice::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDravikBaseDevice::XfillPropertyList (table, permission1, permission2))
        return false;

    // The flag is false only when both permissions are given and the object is editable; a single
    // missing one turns it true.
    table.XsetPropertyValue (passwordRow, ! permission1 || ! permission2 || ! XisEditable(), password);
    return true;
}

bool XPelmaDevice::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base is asked first: a number it accepts never reaches the password.
    if (XDravikBaseDevice::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber != passwordRow)
        return false;

    const auto text = value.toString();

    // The text is kept as typed, so "0042" keeps its zeros. An empty text clears the password;
    // "42" brings the warning and leaves the old one in place.
    if (! XUtility::XisEmptyOrFourDigitText (text))
    {
        XshowOkCancelWarningBox (XTextLookup::XgetInstance().XgetMessageText (passwordFormatRow));
        return false;
    }

    password = text;
    XsetModified (true);
    return true;
}

//==============================================================================
bool XPelmaDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                        juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 0;
    return PanelDeviceSupport::addFirstPanelEditor (*this, isPelmaPanel, panelEditorTypeID, parentComponent, editors,
                                                    "XPelmaDevice", "Pelma panel");
}

std::unique_ptr<XBaseObject> XPelmaDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                         XBaseObject* child)
{
    return PanelDeviceSupport::createChildPanelEditor (*this, child, isPelmaPanel, panelEditorTypeID, parentComponent,
                                                       "XPelmaDevice");
}

XBaseObject* XPelmaDevice::XcreateDefaultChild()
{
    // Without a definition the resource name stays empty and the loader below answers false
    // without trying. It captures the name by reference, so it may only run during this call.
    const auto* rackDefinition = getDeviceDefinition();
    const auto resource = rackDefinition != nullptr ? rackDefinition->XgetChild() : juce::String();

    return PanelDeviceSupport::addDefaultPanel (*this, panelTypeID, isPelmaPanel,
                                                [&resource] (XNamedContainer& panel)
                                                {
                                                    return resource.isNotEmpty() && panel.XloadContainerXMLFromResource (resource);
                                                },
                                                "XPelmaDevice", "Pelma panel");
}

bool XPelmaDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                   juce::uint8& onlineState, int& syncState, juce::String&, int& errorCode)
{
    auto* device = getMappedDeviceKey() != 0 ? getMappedPhysicalDevice() : nullptr;

    // Not being mapped to a wall unit is no failure: the answer is true with error code 1, so
    // callers must read the mapped flag as well as the result.
    if (! isWallUnit (device))
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    mapped = true;
    mappedName = device->XgetDeviceName();
    syncState = 0;

    int index = 0;

    while (auto* child = XgetNextChild (index))
    {
        auto* panel = dynamic_cast<XPelmaPanelContainer*> (child);

        // The first panel that fails ends the compile. Nothing here undoes the panels already
        // remapped, and mapped is true by then.
        if (panel != nullptr && ! panel->XremapDSPParameterIDs (tables))
        {
            panelConfiguration = nullptr;
            return false;
        }
    }

    // Only ever raised: for an offline unit the caller's own value remains, so it has to be set
    // beforehand.
    if (device->XisDeviceOnline())
        onlineState = 1;

    return true;
}

bool XPelmaDevice::XvalidateDevice (int& severity, juce::String&)
{
    severity = 0;
    return true;
}

bool XPelmaDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                 bool skipDante, juce::String& message)
{
    const auto deviceKey = getMappedDeviceKey();
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;
    const auto deviceName = XgetName();

    // Only a missing device stops the push here; one of the wrong kind is turned away further
    // down, after the work file is made.
    if (device == nullptr)
    {
        panelConfiguration = nullptr;
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    panelConfiguration = new XHalvoranPanelConfig();
    panelConfiguration->XsetDeviceID (deviceKey);

    juce::MemoryBlock bytes;

    if (! PanelDeviceSupport::makePushDeviceFile (PanelDeviceSupport::getWorkFile (deviceKey, "PelmaDevice.xml"),
                                                  [this] (const juce::String& path) { return XsavePelmaDeviceXML (path); },
                                                  designNotSavedRow, deviceName, bytes, message))
    {
        panelConfiguration = nullptr;
        return false;
    }

    PanelDeviceSupport::setDeviceFile (*panelConfiguration, bytes);
    PanelDeviceSupport::attachGenericProtocols (*this, deviceKey, *panelConfiguration);

    bool loaded = false;

    if (! isWallUnit (device))
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
    }
    else
    {
        // Added before the load, so a unit that refuses the configuration is still in the list.
        pushedDevices.add (device);
        // Follows the device file and the protocols, since content set later would not be
        // reflected in the hash.
        panelConfiguration->XgenerateHash();
        loaded = device->XloadPanelConfig (panelConfiguration, deviceName);

        if (! loaded)
            message << PanelDeviceSupport::rowMessage (loadRefusedRow, deviceName);
    }

    // A queued transfer holds its own reference.
    panelConfiguration = nullptr;

    // Checked after the release above, so both outcomes drop the reference; the base's push runs
    // only once the unit has taken the configuration.
    if (! loaded)
        return false;

    return XDravikBaseDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

bool XPelmaDevice::XsavePelmaDeviceXML (const juce::String& targetPath)
{
    // The push writes its work file through this method too, so a changed header type also changes
    // what the unit receives.
    return PanelDeviceSupport::saveDeviceFileAt (*this, targetPath, XUtility::XXmlType::wallPanelDesign,
                                                 "XPelmaDevice::XsavePelmaDeviceXML");
}
