// One project device element as the device classes read it: a generic device
// (its mapping attributes, its documents, its connectors and cards), a
// third-party device and a compact console base, read through the real
// devices, containers and system-view points; then saved, copied, described
// for the bill of material and, mapped to a Dante-capable discovered device,
// given that device's channel names and pushed back to it. The first byte
// picks the device, the second the discovered device's receive count, the
// third its transmit count (both beyond the 128 channels of its tables).

#include "support/FuzzSupport.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XContainerClasses.h"
#include "devices/XDeviceClasses.h"
#include "devices/XHalvoranBaseDevice.h"
#include "foundation/XXmlText.h"
#include "model/XBOMItem.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "model/XObjectClassRegistry.h"
#include "model/XObjectPropertyTable.h"

#include <juce_events/juce_events.h>

#include <iterator>

namespace
{
    // The first input byte indexes this table modulo its four entries, so byte 6 picks index 2,
    // 701007. That ID has no DEFINITION in the two texts below, while 701004 and 701005 stand in
    // the rack text and 200000 in the compact one.
    const int deviceTypes[] = { 701004, 701005, 701007, 200000 };

    // Leaves TAVRIN and LIBRARY open for the footer to close, so whatever goes between the two
    // must be complete DEFINITION elements.
    const char* const header = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
                               "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n";
    const char* const footer = "</LIBRARY>\n</TAVRIN>\n";

    // Adjacent literals are joined without a separator, so each continuation line starts with the
    // space that keeps two attributes apart.
    const char* const rackDevices =
        "<DEFINITION ID=\"701004\" NAME=\"Generic\" DESC=\"Generic\" MANUFACTURER=\"Unknown\" CONF_MAP=\"TRUE\""
        " MASTER_IO_CARD=\"HALVORAN_MASTER_1616_DANTE\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"24\""
        " SLOT_TYPE=\"ANALOG_IN_4 USB_IN_2\" DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_64 DANTE_32\""
        " CHILD=\"panels.xml\"/>\n"
        "<DEFINITION ID=\"701005\" NAME=\"Third Party\" DESC=\"Third Party\" MANUFACTURER=\"Other\" CTL_MAP=\"TRUE\""
        " MASTER_IO_CARD=\"CUSTOM_MASTER\"/>\n";

    const char* const compactDevices =
        "<DEFINITION ID=\"200000\" NAME=\"Console\" DESC=\"Console\" NUM_IN=\"4\" NUM_OUT=\"4\" NUM_NET_IN=\"8\""
        " NUM_NET_OUT=\"8\" CONF_MAP=\"TRUE\"/>\n";

    /** The shipped documents, with the devices above in place of the shipped ones. */
    class DeviceDocuments final : public XDefinitionDocumentSource
    {
    public:
        // Only the two names compared here get replacement text. Any other name goes to the
        // embedded documents, whose result is passed on unchanged, so a failed lookup there still
        // reaches the caller.
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            if (resourceName == "TavrinDravikDeviceComponentConf_xml")
                text = juce::String (header) + rackDevices + footer;
            else if (resourceName == "TavrinHalvoranDeviceComponentConf_xml")
                text = juce::String (header) + compactDevices + footer;
            else
                return XDefinitionDocumentSource::XgetEmbeddedDocuments().XgetDocumentText (resourceName, text);

            return true;
        }
    };

    /** A Dante-capable device with counts from the input and full tables. */
    class FuzzDanteDevice final : public DiscoveredDevice
    {
    public:
        // One fixed key, as a single discovered device serves every run.
        juce::uint64 XgetDeviceKey() const override                     { return 7; }
        juce::String XgetDeviceName() const override                    { return "Fuzz"; }
        juce::String getModelName() const override                      { return "Fuzz"; }
        Family getFamily() const override                               { return Family::dante; }
        bool hasProxy() const override                                  { return true; }
        juce::uint8 getProxyOnlineState() const override                { return 1; }
        juce::uint8 getStoredOnlineState() const override               { return 1; }
        bool XisDeviceOnline() const override                           { return true; }
        juce::String getImageName() const override                      { return {}; }
        int getIOCount (int, int) const override                        { return 0; }
        // An engaged optional holding zero: the state word is present with no bit set, which
        // differs from having no state word.
        std::optional<juce::uint32> getProxyStateWord() const override  { return 0u; }
        juce::String getDevicePassword() const override                 { return {}; }
        juce::String getLoginPassword() const override                  { return {}; }
        bool isDanteCapable() const override                            { return true; }
        juce::String XgetDanteDeviceName() const override               { return "Fuzz"; }
        // Comes straight from an input byte, so it ranges from 0 to 255 while the name table stays
        // at 128. With byte 200, a caller that loops over the count asks for 72 names the table
        // does not hold.
        int getDanteInputCount() const override                         { return inputs; }
        int getDanteOutputCount() const override                        { return outputs; }
        // Receive names, transmit names and transmit labels all come from the same table, each
        // handed out as a copy, so a caller's edits cannot carry over into later runs.
        std::optional<juce::StringArray> getDanteReceiveChannelNames() const override   { return table; }
        std::optional<juce::StringArray> getDanteTransmitChannelNames() const override  { return table; }
        std::optional<juce::StringArray> getDanteTransmitChannelLabels() const override { return table; }
        // The configuration calls do nothing, so a push leaves this device as it was and the next
        // input starts from the same channel names.
        void XconfigSetDeviceTransmitChannelLabel (int, const juce::String&) override {}
        void XconfigSetDeviceReceiveChannelName (int, const juce::String&) override {}
        void XconfigConnectDeviceReceiveChannel (int, const juce::String&, const juce::String&) override {}
        void XconfigClearDeviceReceiveChannel (int) override {}
        void XconfigSetDeviceTransmitChannelMute (int, bool) override {}
        // Listeners are not kept. This object outlives the project device of each run, so a stored
        // pointer would dangle once that device is destroyed.
        void XaddStatusListener (XPhysicalDeviceStatusListener*) override {}
        void XremoveStatusListener (XPhysicalDeviceStatusListener*) override {}
        void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener*) override {}
        void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener*) override {}
        void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener*) override {}
        void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener*) override {}

        int inputs = 0;
        int outputs = 0;
        juce::StringArray table;
    };

    // Both objects have static storage: the document source stays valid after initialization
    // returns, and the discovered device is reused by all runs.
    DeviceDocuments documents;
    FuzzDanteDevice danteDevice;
}

// libFuzzer calls this once before the first input, so the registrations, the definitions and the
// channel table are shared by all runs.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterDeviceClasses();
    // The cast from void* is unchecked, so the context given when creating this class must be null
    // or point to a DiscoveredDevice. The parent argument is ignored.
    XObjectClassRegistry::XregisterClass ("XPlexconDevice", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranBaseDevice> (static_cast<DiscoveredDevice*> (context));
    });

    // Names count from 1, so index 0 holds "Channel 1" and index 127 "Channel 128".
    for (int i = 0; i < 128; ++i)
        danteDevice.table.add ("Channel " + juce::String (i + 1));

    auto& manager = XDefinitionLibraryManager::XgetInstance();
    // The source has to be set before the load, or the libraries would be read without the
    // definitions above.
    manager.XsetDocumentSource (documents);
    manager.XloadDefinitionLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Three selector bytes come first. Without this check, size - 3 would wrap around to a huge
    // length.
    if (size < 3)
        return 0;

    const auto typeID = deviceTypes[data[0] % std::size (deviceTypes)];
    // Both counts are overwritten on every run, so nothing of the previous input remains in the
    // shared device.
    danteDevice.inputs = data[1];
    danteDevice.outputs = data[2];

    // Project files are read through the system's guarded parser.
    const auto element = XUtility::parseXmlText (FuzzSupport::toText (data + 3, size - 3));

    if (element == nullptr)
        return 0;

    auto created = XBaseObject::XcreateObject (typeID, nullptr, &danteDevice);
    // A non-owning view of the object that created holds. The cast yields null for a null pointer
    // too, so the one check below covers a failed creation and a class of another kind.
    auto* device = dynamic_cast<XBaseDevice*> (created.get());

    if (device == nullptr)
        return 0;

    // The steps below run whatever the load made of the element, so they also meet devices that
    // are only partly filled.
    created->XloadXML (*element);

    juce::MemoryOutputStream saved;
    created->XsaveXML (saved, false, false, false);

    // The copy is created without the discovered device and is destroyed at the end of this
    // statement.
    if (auto copy = XBaseObject::XcreateObject (typeID))
        created->XobjectClone (*copy, true);

    if (auto* component = dynamic_cast<XComponent*> (created.get()))
    {
        XObjectPropertyTable table;
        component->XfillPropertyList (table, true, true);

        // The item is passed as the smart pointer itself, so the callee can take it over or
        // replace it. Entries put in the list are deleted with it at the end of this block.
        auto item = std::make_unique<XBOMItem>();
        juce::OwnedArray<XBOMItem> list;
        bool added = false;
        int equipment = 0, cables = 0;
        component->XfillBOMList (item, true, added, list, true, equipment, cables);
    }

    int receiveCount = 0, transmitCount = 0;
    device->XupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);

    // A plain array of pointers that deletes nothing, as it must be when the discovered device is
    // a static object.
    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;
    device->XpushProjectToPhysicalDevice (pushed, false, false, message);
    device->XmuteDanteTransmitChannels (0, 0);

    bool mapped = false;
    juce::String name;
    juce::uint8 online = 0;
    int syncState = 0, errorCode = 0;
    // The message still holds whatever the push left in it, and the duplicate check below receives
    // the same string.
    device->XcompileDevice ({}, mapped, name, online, syncState, message, errorCode);
    device->XcheckDuplicateMappedIP (device->getMappedControlIP(), message);
    return 0;
}
