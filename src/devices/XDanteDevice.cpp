/*
 * Adds to the rack device base a generic protocol buffer, panels read from a document, and points
 * whose number and labels follow the Dante channels. The buffer is built on first request from the
 * description that the control protocol ID leads to; loading, saving and pushing to the physical
 * device all work on that one buffer. Channel counts pass through XsetCustomMasterCardConfig to
 * applyMasterCardCounts, which sets up the card points. Notifications do not touch the device
 * directly: callOnMessageThread posts them with a weak reference, so a call that arrives after the
 * device is gone does nothing.
 */
#include "devices/XDanteDevice.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XDravikControlPanelContainer.h"
#include "devices/DeviceElementWriting.h"
#include "devices/DeviceSharedRules.h"
#include "devices/PanelDeviceSupport.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/MessageThreadMailbox.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextChecks.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XGenericProtocolDefinition.h"
#include "model/XIO.h"
#include "model/XObjectXMLNames.h"
#include "model/XTypeIdentifiers.h"
#include "services/XGenericDSPService.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldBuffer.h"
#include "protocol/XGenericProtocolXMLNames.h"

namespace
{
    constexpr int danteNetworkViewGUIObjectID = 410007;

    // The channel tables of a Dante proxy hold this many texts at most.
    constexpr int maxDanteChannels = 128;

    constexpr int rackControlPanelTypeID = 130020;

    // Below the application data folder.
    constexpr const char* panelFolderName = "ThirdPartyControlScreen";

    bool hasNonBlank (const juce::String& text)
    {
        return text.containsNonWhitespaceChars();
    }

    // Looks at the direct children only; one with the device tag is enough.
    bool hasSavedProtocol (const juce::XmlElement& element)
    {
        for (auto* child : element.getChildIterator())
            if (GenericProtocolText::hasTag (*child, XGenericProtocolXml::deviceAttribute))
                return true;

        return false;
    }

    /** The panel document a definition's CHILD names: the embedded resource of
        that name, else the general XML file in the panel folder. Null when
        neither is there or readable. */
    std::unique_ptr<juce::XmlElement> readPanelDocument (const juce::String& child)
    {
        std::int32_t size = 0;
        const auto resourceName = XUtility::XreplaceDashesAndDotsWithUnderscores (child);

        // A resource that is found settles the matter: its parse result is returned as it is, and
        // the panel folder is not tried. The resource is looked up by the converted name, the file
        // below by the unchanged one.
        if (const auto* data = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size))
            return XUtility::parseXmlText (juce::String::fromUTF8 (data, (int) size));

        const auto& folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

        // juce::File must be given an absolute path, so an unset or relative folder ends the
        // search here.
        if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
            return nullptr;

        const auto file = juce::File (folder).getChildFile (panelFolderName).getChildFile (child);
        juce::String application, version;
        int edition = 0;

        // The header is checked first, so a file of another XML type is turned away before it is
        // parsed as a panel document.
        if (! file.existsAsFile()
            || XUtility::XreadXMLFileHeader (file, application, version, edition) != XUtility::XXmlType::general)
            return nullptr;

        return XUtility::XparseXMLFile (file);
    }
}

XDanteDevice::XDanteDevice (DiscoveredDevice* physicalDevice)
    : XDravikBaseDevice (physicalDevice)
{
    // Here, once the weak-reference master below it exists.
    selfReference = this;
    setInitialSize (250, 120);
}

XDanteDevice::~XDanteDevice()
{
    // Cleared while the device is still whole, so that a posted call which has not run yet finds
    // null instead of a half-destroyed object.
    masterReference.clear();
}

void XDanteDevice::XobjectInitialize()
{
    XDravikBaseDevice::XobjectInitialize();
    // Set after the base has initialized, so the base cannot overwrite it.
    setNetworkAudioConfigurable (true);
}

bool XDanteDevice::XloadXML (const juce::XmlElement& element)
{
    if (! XDravikBaseDevice::XloadXML (element))
        return false;

    // May build the buffer here, filled with the defaults of the description; the saved values are
    // then loaded over them.
    auto* protocol = XgetGenericProtocol();

    // A device saved before its definition named a protocol keeps the
    // protocol's defaults: an empty buffer could not build one message.
    if (protocol == nullptr || ! hasSavedProtocol (element))
        return true;

    return protocol->XloadXML (element);
}

bool XDanteDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::danteDevice, [&]
    {
        // Asks for the held buffer because XgetGenericProtocol is not const and may build one.
        // Without a buffer only the base's content is written.
        const auto* protocol = getHeldGenericProtocol();

        return XDravikBaseDevice::XsaveXML (stream, flag1, flag2, flag3)
            && (protocol == nullptr || protocol->XsaveXML (stream));
    });
}

//==============================================================================
XBaseObject* XDanteDevice::XcreateDefaultChild()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr || rackDefinition->XgetChild().isEmpty())
        return nullptr;

    const auto& child = rackDefinition->XgetChild();

    // Checked before the name reaches readPanelDocument, which appends it to the panel folder:
    // getChildFile also follows ".." and absolute paths, and these would lead out of that folder.
    if (! DeviceSharedRules::isPlainFileName (child))
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteDevice::XcreateDefaultChild: Invalid panel file name: "
                                                          + child);
        return nullptr;
    }

    const auto document = readPanelDocument (child);

    if (document == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteDevice::XcreateDefaultChild: Cannot locate panel config. Aborted!");
        return nullptr;
    }

    // Stays null when the document holds no panel element, so the caller gets null although
    // nothing failed.
    XBaseObject* lastPanel = nullptr;

    for (auto* element : document->getChildWithTagNameIterator (XObjectXMLNames::Elements::dravikPanel))
    {
        auto panel = XBaseObject::XcreateObject (rackControlPanelTypeID, this);

        // A panel is loaded before it is added, so one that fails to load is never attached to the
        // device.
        if (panel == nullptr || ! panel->XloadXML (*element))
        {
            XUtility::XlogMessage (XUtility::XlogError, "XDanteDevice::XcreateDefaultChild: Error loading panel. Aborted!");
            return nullptr;
        }

        // Taken before the move, which leaves panel empty. The device owns the panel from then on,
        // and the caller gets a plain pointer.
        lastPanel = panel.get();
        XaddChild (std::move (panel));
    }

    return lastPanel;
}

bool XDanteDevice::XcreateObjectControlPanel (juce::Component* parentComponent, int&,
                                              juce::OwnedArray<XBaseObject>& panels, juce::StringArray& panelNames)
{
    for (auto* panel : PanelDeviceSupport::getPanelsInDisplayOrder<XDravikControlPanelContainer> (*this))
    {
        // The name and the display are added together, so the same index fits both lists; a panel
        // that gives no display is left out of both. The array takes over the display. The result
        // is true even when no panel has one.
        if (auto display = panel->XcreateControlDisplay (parentComponent))
        {
            panelNames.add (panel->XgetName());
            panels.add (display.release());
        }
    }

    return true;
}

//==============================================================================
XGenericFieldBuffer* XDanteDevice::XgetGenericProtocol()
{
    // The buffer is built once and then kept, so values set in it last between calls. A device
    // without a protocol description gets null and is asked again next time.
    if (auto* held = XBaseDevice::XgetGenericProtocol())
        return held;

    const auto* description = XgetControlProtocolDefinition();

    if (description == nullptr)
        return nullptr;

    auto protocol = std::make_unique<XGenericFieldBuffer>();
    description->XinitializeDeviceParamBuffer (*protocol);
    setGenericProtocol (std::move (protocol));
    return XBaseDevice::XgetGenericProtocol();
}

const XGenericProtocolDescription* XDanteDevice::XgetControlProtocolDefinition() const
{
    const auto protocolID = XgetControlProtocolID();

    // An unset ID is answered without a library lookup. An ID that is unknown, or that belongs to
    // another kind of definition, gives null through the cast below. The description returned is
    // part of the definition and is not the caller's to delete.
    if (protocolID == XTypeIdentifiers::XnoTypeID)
        return nullptr;

    const auto* protocolDefinition = dynamic_cast<const XGenericProtocolDefinition*> (
        XDefinitionLibraryManager::XgetInstance().XgetDefinition (protocolID));

    return protocolDefinition != nullptr ? &protocolDefinition->XgetProtocolDescription() : nullptr;
}

bool XDanteDevice::XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                                 bool skipDante, juce::String& message)
{
    if (! XDravikBaseDevice::XpushProjectToPhysicalDevice (pushedDevices, fullLoad, skipDante, message))
        return false;

    // The base's push has succeeded by now. Without a control map, a mapped control IP or a
    // protocol description there is nothing to register, and that counts as success.
    if (! XhasControlMap() || getMappedControlIP().isEmpty())
        return true;

    const auto* description = XgetControlProtocolDefinition();

    if (description == nullptr)
        return true;

    // The description is known to exist here, so XgetGenericProtocol builds the buffer if nothing
    // has asked for it before. The result of the registration becomes the result of the whole
    // push.
    return XGenericDSPService::getInstance().XregisterGenericProtocolProcessing (getMappedControlIP(), description,
                                                                                XgetGenericProtocol(), message);
}

int XDanteDevice::XgetNetworkViewGUIObjectID() const
{
    return danteNetworkViewGUIObjectID;
}

juce::uint8 XDanteDevice::XgetMappedDeviceStatus() const
{
    // Without a config map the status is fixed at 1 and the base is not asked.
    if (! XhasConfigMap())
        return 1;

    return XBaseDevice::XgetMappedDeviceStatus();
}

bool XDanteDevice::XsetCustomMasterCardConfig (int extraCount, int receiveCount, int transmitCount)
{
    // A negative extra count asks for the interface count of the mapped device, or 0 when none is
    // mapped. With 2 interfaces, the counts -1, 64, 32 give 64 channel inputs, 2 interface inputs
    // and 32 channel outputs.
    if (extraCount < 0)
    {
        auto* device = getMappedPhysicalDevice();
        extraCount = device != nullptr ? device->getDanteInterfaceCount() : 0;
    }

    // All other card kinds stay at zero.
    std::array<int, XDeviceIOCard::numCardKinds> inputs {}, outputs {};
    inputs[danteChannelEntry] = receiveCount;
    inputs[danteInterfaceEntry] = extraCount;
    outputs[danteChannelEntry] = transmitCount;
    return applyMasterCardCounts (inputs, outputs);
}

bool XDanteDevice::applyMasterCardCounts (const std::array<int, XDeviceIOCard::numCardKinds>& inputs,
                                          const std::array<int, XDeviceIOCard::numCardKinds>& outputs)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const std::array<int, XDeviceIOCard::numCardKinds> inOuts {};
    // Names the base's version that takes arrays, not the one of this class that takes three
    // counts. The middle array is all zeros: these devices get no points that are both input and
    // output.
    return XCardConnectivityComponent::XsetCustomMasterCardConfig (inputs, inOuts, outputs);
}

void XDanteDevice::XsetInputPointLabels (const juce::StringArray& receiveNames)
{
    // The smallest of the three limits wins: 200 points and 150 names label the first 128 points.
    // Points beyond the count keep the label they have.
    const int count = juce::jmin (getInputCount(), maxDanteChannels, receiveNames.size());

    for (int i = 0; i < count; ++i)
        if (auto* point = getInputPoints()[i])
            point->xsetLabel (hasNonBlank (receiveNames[i]) ? receiveNames[i] : juce::String());
}

void XDanteDevice::XsetOutputPointLabels (const juce::StringArray& transmitNames, const juce::StringArray& transmitLabels)
{
    // The longer list counts, because either one can supply the text. With 4 outputs, 4 names and
    // 2 labels, all 4 points are set: the first two from the labels, the others from the names.
    const int count = juce::jmin (getOutputCount(), maxDanteChannels,
                                  juce::jmax (transmitNames.size(), transmitLabels.size()));

    // Reading a juce::StringArray past its end gives an empty string, so a missing label falls
    // back to the name, and a missing name clears the label.
    for (int i = 0; i < count; ++i)
        if (auto* point = getOutputPoints()[i])
            point->xsetLabel (transmitLabels[i].isNotEmpty() ? transmitLabels[i] : transmitNames[i]);
}

void XDanteDevice::callOnMessageThread (std::function<void (XDanteDevice&)> call)
{
    // A copy of the weak reference made in the constructor, so the posting thread does not have to
    // make a new one from this.
    auto target = selfReference;

    MessageThreadMailbox::post ([target, call = std::move (call)]
    {
        // The device is looked up when the message runs, not when it is posted. Both this and the
        // destructor must be on the message thread, or the device could go between the check and
        // the call.
        if (auto* device = target.get())
            call (*device);
    });
}

void XDanteDevice::XdanteDeviceIOCountChanged (int numInputs, int numOutputs)
{
    callOnMessageThread ([numInputs, numOutputs] (XDanteDevice& device)
    {
        // The -1 has the interface count read from the mapped device at this moment. The call is
        // virtual: a connection detail device ignores the -1 and uses its own entry. The change
        // message follows once the new points are in place.
        device.XsetCustomMasterCardConfig (-1, numInputs, numOutputs);
        XComponent::xsendChangeMessage (&device);
    });
}
