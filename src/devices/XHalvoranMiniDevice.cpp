/*
 * Compiles and loads the design of a mini panel unit and supplies its panel editors and default
 * panel. XcompileDevice creates a configuration image and a schematic object, and the mini panel
 * children write into the image. XpushProjectToPhysicalDevice then fills the schematic with the
 * saved device file and loads both. The two objects are meant to last from a compile to the next
 * push: a failed compile and every way out of the push drop them.
 */
#include "devices/XHalvoranMiniDevice.h"

#include "containers/XControlPanelMiniContainer.h"
#include "devices/DeviceElementWriting.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XObjectXMLNames.h"

namespace
{
    // Rows of the message table, so the numbers must agree with its order.
    enum MessageRow
    {
        loadRefusedRow = 67,
        compiledDataMissingRow = 68,
        designNotSavedRow = 70
    };

    constexpr juce::uint16 schematicHeaderValue = 1000;

    // Passed to the shared panel helpers so that they pick out mini panels among the children.
    constexpr auto isMiniPanel = PanelDeviceSupport::isPanelOf<XControlPanelMiniContainer>;

    // Accepts null, so callers can pass the result of a lookup without testing it first.
    bool isMiniUnit (const DiscoveredDevice* device)
    {
        return device != nullptr && device->isPanelUnit (DiscoveredDevice::PanelUnit::halvoranMini);
    }
}

XHalvoranMiniDevice::XHalvoranMiniDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice)
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::miniPanel });
}

XHalvoranMiniDevice::~XHalvoranMiniDevice() = default;

// Both are dropped together, because a push needs the image and the schematic from the same
// compile.
void XHalvoranMiniDevice::dropCompiledData()
{
    miniImage = nullptr;
    panelSchematic = nullptr;
}

bool XHalvoranMiniDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::plexpadMiniDevice, [&]
    {
        return XHalvoranDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

//==============================================================================
bool XHalvoranMiniDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                               juce::OwnedArray<XBaseObject>& editors)
{
    // Set before the search for a panel, so it holds 0 whatever the helper answers.
    editorPanelKind = 0;
    return PanelDeviceSupport::addFirstPanelEditor (*this, isMiniPanel, panelEditorTypeID, parentComponent, editors,
                                                    "XHalvoranMiniDevice", "mini panel");
}

std::unique_ptr<XBaseObject> XHalvoranMiniDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                XBaseObject* child)
{
    return PanelDeviceSupport::createChildPanelEditor (*this, child, isMiniPanel, panelEditorTypeID, parentComponent,
                                                       "XHalvoranMiniDevice");
}

XBaseObject* XHalvoranMiniDevice::XcreateDefaultChild()
{
    const auto* rackDefinition = getDeviceDefinition();
    const auto resource = rackDefinition != nullptr ? rackDefinition->XgetChild() : juce::String();

    // The loader captures a local string by reference, so it is valid only while this call runs
    // and must not be kept for later.
    return PanelDeviceSupport::addDefaultPanel (*this, panelTypeID, isMiniPanel,
                                                [&resource] (XNamedContainer& panel)
                                                {
                                                    // An empty resource name counts as a failed load,
                                                    // without trying to read anything.
                                                    return resource.isNotEmpty() && panel.XloadContainerXMLFromResource (resource);
                                                },
                                                "XHalvoranMiniDevice", "mini panel");
}

bool XHalvoranMiniDevice::XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                          juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode)
{
    const auto deviceKey = getMappedDeviceKey();
    // Key 0 means that nothing is mapped. The lookup is then skipped and the null pointer makes
    // isMiniUnit answer false.
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;

    if (! isMiniUnit (device))
    {
        mapped = false;
        errorCode = 1;
        return true;
    }

    mapped = true;
    mappedName = device->XgetDeviceName();

    // New objects are made for each compile, so nothing remains from an earlier one that was never
    // pushed.
    miniImage = new XHalvoranMiniPanelConfig();
    miniImage->XsetDeviceID (deviceKey);
    // Only the header is set during the compile. The content is added by the push, from the device
    // as it is saved at that moment.
    panelSchematic = new XDSPTavrinSchematic();
    panelSchematic->XsetHeader (deviceKey, {}, schematicHeaderValue);
    // This compile does not compare the unit's content with the design, so the state stays 0 even
    // when the unit is online.
    syncState = 0;

    // The device passes itself as the container whose children are searched for mini panels.
    if (! xcompileMiniPanels (tables, *this, mappedName, device, miniImage.get(), errorCode, message))
    {
        dropCompiledData();
        return false;
    }

    // Written only for an online unit; otherwise the caller's value stays as it was.
    if (device->XisDeviceOnline())
        onlineState = 1;

    return true;
}

bool XHalvoranMiniDevice::XvalidateDevice (int& severity, juce::String&)
{
    // Nothing is checked here, so validation succeeds with severity 0 and leaves the message
    // alone.
    severity = 0;
    return true;
}

bool XHalvoranMiniDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                        bool skipDante, juce::String& message)
{
    const auto deviceKey = getMappedDeviceKey();
    auto* device = deviceKey != 0 ? getMappedPhysicalDevice() : nullptr;
    const auto deviceName = XgetName();

    // Only a missing device is caught here; a mapped device of another type is refused later by
    // xloadMiniPanelToDevice.
    if (device == nullptr)
    {
        dropCompiledData();
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    // This stops a push that has no compile before it, including a second push after the first has
    // dropped the objects.
    if (miniImage == nullptr || panelSchematic == nullptr)
    {
        dropCompiledData();
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    juce::MemoryBlock bytes;

    // The lambda saves the device at the path the helper gives it, and the file's content comes
    // back in bytes. On failure the helper is given row 70 for the message.
    if (! PanelDeviceSupport::makePushDeviceFile (PanelDeviceSupport::getWorkFile (deviceKey, "PanelSchematic.xml"),
                                                  [this] (const juce::String& path) { return XsaveMiniPanelDeviceXML (path); },
                                                  designNotSavedRow, deviceName, bytes, message))
    {
        dropCompiledData();
        return false;
    }

    if (auto* buffer = panelSchematic->XallocateDataBuffer (bytes.getSize()))
        memcpy (buffer, bytes.getData(), bytes.getSize());

    // Must come after the copy, so that the hash is made from the new content. The image gets its
    // own hash in xloadMiniPanelToDevice.
    panelSchematic->XgenerateHash();

    const bool loaded = xloadMiniPanelToDevice (deviceName, device, miniImage.get(), panelSchematic.get(), pushedDevices, message);

    // A queued transfer holds its own references.
    dropCompiledData();

    // The inherited push is reached only after a successful load.
    if (! loaded)
        return false;

    return XHalvoranDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message);
}

//==============================================================================
bool XHalvoranMiniDevice::XsaveMiniPanelDeviceXML (const juce::String& targetPath)
{
    return PanelDeviceSupport::saveDeviceFileAt (*this, targetPath, XUtility::XXmlType::miniPanelDesign,
                                                 "XHalvoranMiniDevice::XsaveMiniPanelDeviceXML");
}

bool XHalvoranMiniDevice::xcompileMiniPanels (const DeviceRemapTables& tables, const XBaseContainer& panels,
                                              const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                              XHalvoranMiniPanelConfig* image, int& errorCode, juce::String& message)
{
    if (! isMiniUnit (physicalDevice))
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    int index = 0;

    // XgetNextChild moves the index on, which is what carries the loop to its end.
    while (auto* child = panels.XgetNextChild (index))
    {
        auto* panel = dynamic_cast<XControlPanelMiniContainer*> (child);

        // Children of other types are skipped. The panels all write into the same image, and the
        // first failure ends the compile; a container without mini panels succeeds and adds
        // nothing to the image.
        if (panel != nullptr && ! panel->XcompileMiniPanelData (tables, image, errorCode, message))
            return false;
    }

    return true;
}

bool XHalvoranMiniDevice::xloadMiniPanelToDevice (const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                                  XHalvoranMiniPanelConfig* image, XDSPTavrinSchematic* schematic,
                                                  juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message)
{
    if (! isMiniUnit (physicalDevice))
    {
        message << PanelDeviceSupport::notMappedMessage (deviceName);
        return false;
    }

    if (image == nullptr || schematic == nullptr)
    {
        message << PanelDeviceSupport::rowMessage (compiledDataMissingRow, deviceName);
        return false;
    }

    // The unit is listed before the load is tried, so it is there even if it refuses.
    pushedDevices.add (physicalDevice);
    // Hashed here because by now all panels have written their data; a change to the image after
    // this line would not be covered.
    image->XgenerateHash();

    if (! physicalDevice->XloadMiniPanelConfig (image, schematic, deviceName))
    {
        message << PanelDeviceSupport::rowMessage (loadRefusedRow, deviceName);
        return false;
    }

    return true;
}
