/*
 * Turns a project's touch panel device into a file for the panel unit it is mapped to, and keeps
 * two passwords with it. A push saves the device to a work file, puts the bytes and the generic
 * protocols into a panel configuration, hashes that and loads it to the unit, and only then lets
 * the rack base push the Dante channels. XcompileDevice and XdeviceHook both remap the panel
 * controls through the remap tables. Editors and default panels are left to the shared panel
 * support, with a predicate that picks out this class's panel type.
 */
#include "devices/XDravikControlDevice.h"

#include "containers/XDravikControlPanelContainer.h"
#include "devices/DeviceElementWriting.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XLog.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "panels/XControlBaseComponent.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // Property table rows of the two passwords. XfillPropertyList writes to them and
    // XsetPropertyValue receives the same numbers back, so both must use these constants.
    enum Row
    {
        passwordRow = 69,
        loadPasswordRow = 172
    };

    enum MessageRow
    {
        compiledDataMissingRow = 68,
        panelNotSavedRow = 74,
        panelNotLoadedRow = 75
    };

    bool writeTextAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& text)
    {
        // An empty text writes no attribute and still counts as success, so the chain in
        // XsaveXMLAttribute goes on.
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    }

    constexpr auto isControlPanel = PanelDeviceSupport::isPanelOf<XDravikControlPanelContainer>;

    bool isControlUnit (const DiscoveredDevice* device)
    {
        // Two kinds of panel unit are accepted. Null answers false, which lets callers pass a
        // failed lookup straight in.
        return device != nullptr && (device->isPanelUnit (DiscoveredDevice::PanelUnit::dravikControl)
                                     || device->isPanelUnit (DiscoveredDevice::PanelUnit::lumora));
    }
}

XDravikControlDevice::XDravikControlDevice (DiscoveredDevice* physicalDevice)
    : XDravikBaseDevice (physicalDevice)
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::dravikPanel });
}

XDravikControlDevice::~XDravikControlDevice() = default;

juce::String XDravikControlDevice::getDeviceName() const
{
    return XgetName();
}

//==============================================================================
void XDravikControlDevice::XobjectInitialize()
{
    password.clear();
    loadPassword.clear();
    XDravikBaseDevice::XobjectInitialize();
}

void XDravikControlDevice::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base part is copied before the type check, so a target of another class has already been
    // through it when the error is logged.
    XDravikBaseDevice::XobjectClone (target, complete);

    auto* device = dynamic_cast<XDravikControlDevice*> (&target);

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDravikControlDevice::XobjectClone: Invalid object type!");
        return;
    }

    device->password = password;
    device->loadPassword = loadPassword;
}

bool XDravikControlDevice::XloadXMLAttribute (const juce::XmlElement& element)
{
    // When the base refuses the element, the two password reads below are skipped.
    if (! XDravikBaseDevice::XloadXMLAttribute (element))
        return false;

    password = XDefinitionAttributes::XreadText (element, Attributes::password);
    loadPassword = XDefinitionAttributes::XreadText (element, Attributes::loadPassword);
    return true;
}

bool XDravikControlDevice::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XDravikBaseDevice::XsaveXMLAttribute (stream, flag2, flag3)
        && writeTextAttribute (stream, Attributes::password, password)
        && writeTextAttribute (stream, Attributes::loadPassword, loadPassword);
}

bool XDravikControlDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // XloadDravikControlDeviceXML looks for this same element name, so the two have to change
    // together.
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::dravikControlDevice, [&]
    {
        return XDravikBaseDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

bool XDravikControlDevice::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDravikBaseDevice::XfillPropertyList (table, permission1, permission2))
        return false;

    // Editing takes both permissions and an editable device: permission1 true with permission2
    // false still gives read-only rows.
    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();
    table.XsetPropertyValue (passwordRow, readOnly, password);
    table.XsetPropertyValue (loadPasswordRow, readOnly, loadPassword);
    return true;
}

bool XDravikControlDevice::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base gets the first try, and true means it took the row. Of the rows left over, only the
    // two below mark the device modified, because an unknown number returns false before that.
    if (XDravikBaseDevice::XsetPropertyValue (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case passwordRow:       password = value.toString(); break;
        case loadPasswordRow:   loadPassword = value.toString(); break;
        default:                return false;
    }

    XsetModified (true);
    return true;
}

//==============================================================================
bool XDravikControlDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 1;
    PanelDeviceSupport::addPanelEditorsInOrder (*this, isControlPanel, panelEditorTypeID, parentComponent, editors);
    return true;
}

std::unique_ptr<XBaseObject> XDravikControlDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                 XBaseObject* child)
{
    return PanelDeviceSupport::createChildPanelEditor (*this, child, isControlPanel, panelEditorTypeID, parentComponent,
                                                       "XDravikControlDevice");
}

XBaseObject* XDravikControlDevice::XcreateDefaultChild()
{
    return PanelDeviceSupport::addDefaultPanel (*this, panelTypeID, isControlPanel, PanelDeviceSupport::nameFirstPage,
                                                "XDravikControlDevice", "touch panel");
}

void XDravikControlDevice::XdeviceHook (const DeviceRemapTables& tables)
{
    // The same remap as in XcompileDevice, but its result is dropped here, whereas a failure there
    // fails the compile.
    PanelDeviceSupport::remapPanelControls (*this, tables);
}

bool XDravikControlDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                           juce::uint8& onlineState, int& syncState, juce::String&, int& errorCode)
{
    auto* device = getMappedDeviceKey() != 0 ? getMappedPhysicalDevice() : nullptr;

    // A mapped device of another kind is treated like no device, so it ends with mapped false and
    // errorCode 1.
    if (! isControlUnit (device))
        device = nullptr;

    if (device != nullptr)
    {
        mapped = true;
        mappedName = device->XgetDeviceName();
    }
    else
    {
        // mappedName stays as the caller passed it. The return value is not affected: an unmapped
        // unit still compiles with true when the remap succeeds.
        mapped = false;
        errorCode = 1;
    }

    syncState = 0;

    // Controls follow their devices also while this unit is not there.
    if (! PanelDeviceSupport::remapPanelControls (*this, tables))
        return false;

    // Set last, so a failed remap returns with the caller's onlineState unchanged.
    onlineState = device != nullptr && device->XisDeviceOnline() ? 1 : 0;
    return true;
}

bool XDravikControlDevice::XvalidateDevice (int& severity, juce::String&)
{
    severity = 0;
    return true;
}

bool XDravikControlDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                         bool skipDante, juce::String& message)
{
    // The key is read once and then serves as the configuration's device ID, for the work file and
    // for the generic protocols.
    const auto deviceKey = getMappedDeviceKey();
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;
    const auto deviceName = getDeviceName();

    if (device == nullptr)
    {
        // Messages are appended, so text the caller has already collected stays.
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    panelConfiguration = new XHalvoranPanelConfig();
    panelConfiguration->XsetDeviceID (deviceKey);

    juce::MemoryBlock bytes;

    // The helper gets a callback that saves this device to the path it is given, and hands the
    // file's content back in bytes. On failure the half-built configuration is released, so the
    // member does not hold it beyond the push.
    if (! PanelDeviceSupport::makePushDeviceFile (PanelDeviceSupport::getWorkFile (deviceKey, "DravikControlDevice.xml"),
                                                  [this] (const juce::String& path) { return XsaveDravikControlDeviceXML (path); },
                                                  panelNotSavedRow, deviceName, bytes, message))
    {
        panelConfiguration = nullptr;
        return false;
    }

    // The content must be complete before xloadPanelConfigToDevice, which generates the hash;
    // anything added after that would not be covered by it.
    PanelDeviceSupport::setDeviceFile (*panelConfiguration, bytes);
    PanelDeviceSupport::attachGenericProtocols (*this, deviceKey, *panelConfiguration);

    const bool loaded = xloadPanelConfigToDevice (deviceName, device, panelConfiguration.get(), pushedDevices, message);

    // A queued transfer holds its own reference.
    panelConfiguration = nullptr;

    // The Dante push waits for the panel load, so a unit whose load failed gets no channel changes
    // from here either.
    if (! loaded)
        return false;

    return XDravikBaseDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

//==============================================================================
bool XDravikControlDevice::XsaveDravikControlDeviceXML (const juce::String& targetPath)
{
    return PanelDeviceSupport::saveDeviceFileAt (*this, targetPath, XUtility::XXmlType::panelDesign,
                                                 "XDravikControlDevice::XsaveDravikControlDeviceXML");
}

bool XDravikControlDevice::XexportUniversalControlDesign (const juce::File& destination)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    return PanelDeviceSupport::saveFramedFile (destination, PanelDeviceSupport::Destination::userChoice,
                                               XUtility::XXmlType::panelDesign,
                                               "XDravikControlDevice::XexportUniversalControlDesign",
                                               [this] (juce::OutputStream& stream)
    {
        // Writes through XsaveContainerXML rather than XsaveXML, which is the method that wraps
        // its output in the device element.
        return XsaveContainerXML (stream, false, false, false);
    });
}

bool XDravikControlDevice::XloadDravikControlDeviceXML (const juce::String& sourcePath)
{
    // juce::File expects an absolute path in its constructor. An empty or relative path therefore
    // becomes an empty File, which never exists as a file and so ends in the error below.
    const auto source = sourcePath.isEmpty() || ! juce::File::isAbsolutePath (sourcePath) ? juce::File()
                                                                                         : juce::File (sourcePath);

    if (! source.existsAsFile())
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDravikControlDevice::XloadDravikControlDeviceXML: Panel Device file does not exists!");
        return false;
    }

    const auto document = XUtility::XparseXMLFile (source);

    if (document == nullptr)
        return false;

    // Only direct children of the root are searched, and the first match is taken. A document
    // without one gives false.
    const auto* element = document->getChildByName (XObjectXMLNames::Elements::dravikControlDevice);
    return element != nullptr && XloadXML (*element);
}

void XDravikControlDevice::XsetPanelParameterOwner (juce::uint16 ownerComponentID, juce::uint64 deviceKey)
{
    int index = 0;

    // XgetNextChild moves the index on itself, so the inner loop needs its own. Only controls
    // lying directly on a panel are reached, and children of other types are skipped.
    while (auto* child = XgetNextChild (index))
    {
        if (auto* panel = dynamic_cast<XControlPanelContainer*> (child))
        {
            int controlIndex = 0;

            while (auto* item = panel->XgetNextChild (controlIndex))
                if (auto* control = dynamic_cast<XControlBaseComponent*> (item))
                    control->XsetDSPParameterDevice (ownerComponentID, deviceKey);
        }
    }
}

bool XDravikControlDevice::xloadPanelConfigToDevice (const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                                     XHalvoranPanelConfig* configuration,
                                                     juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message)
{
    // The push has tested only for null, so a mapped device that is no panel unit is turned away
    // here, after the file was made.
    if (! isControlUnit (physicalDevice))
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    if (configuration == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    // Recorded before the load is tried, so the unit stays in the list even when the load fails.
    pushedDevices.add (physicalDevice);
    configuration->XgenerateHash();

    if (! physicalDevice->XloadPanelConfig (configuration, deviceName))
    {
        message << PanelDeviceSupport::rowMessage (panelNotLoadedRow, deviceName);
        return false;
    }

    return true;
}
