// One device element of a project file as the card devices read it: the slot
// card names, the Dante card, the points in use, the custom master card's
// counts and the connectors with their cables, read through the real card
// component, IO cards and system-view points; then rebuilt, saved, copied,
// drawn and moved to another sample-rate class as a device does. The IO
// boards are the shipped ones; the rack devices are three of this target's
// own (slots for every card with a Dante choice and network cards, a custom
// master card, fixed and unknown slot cards with a default Dante card). The
// first byte picks the device, the second the sample-rate class.

#include "support/ModelFuzzing.h"
#include "support/FuzzSupport.h"

#include "containers/XContainerClasses.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "model/XObjectClassRegistry.h"

#include <juce_events/juce_events.h>

#include <iterator>

namespace
{
    /** A device as the device classes are: the device point element names,
        its whole element, a sample-rate class. */
    class FuzzCardDevice final : public XCardConnectivityComponent
    {
    public:
        void XobjectInitialize() override
        {
            XCardConnectivityComponent::XobjectInitialize();
            setIOElementNames (XSharedConstants::XgetDeviceIOElementNames());
        }

        bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override
        {
            return XUtility::XwriteStringToStream ("\n<DRAVIK_DEVICE", stream)
                && XCardConnectivityComponent::XsaveXML (stream, flag1, flag2, flag3)
                && XUtility::XwriteStringToStream ("\n</DRAVIK_DEVICE>", stream);
        }

        int XgetSampleRateClass() const override    { return rateClass; }

        static int rateClass;
    };

    int FuzzCardDevice::rateClass = 0;

    const int deviceTypes[] = { 700700, 701001, 701008 };

    const char* const rackDevices =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n"
        "<DEFINITION ID=\"700700\" NAME=\"Slots\" DESC=\"Slots\" MASTER_IO_CARD=\"DRAVIK_MASTER\""
        " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\" SLOT_TYPE=\"ANALOG_IN_4 ANALOG_OUT_4 AES_IN_4 AES_OUT_4"
        " USB_IN_2 USB_OUT_2 GPIO_IN_8 GPIO_OUT_8 GPIO_VOLTAGE_IN_8 RELAY_4 SERIAL_1\""
        " DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_64 DANTE_32 DANTE_16\" NETWORK_GPIO_AVAILABLE=\"TRUE\""
        " NETWORK_LOGIC_TYPE=\"NETWORK_LOGIC_64\" NETWORK_VOLTAGE_TYPE=\"NETWORK_VOLTAGE_64\""
        " MAX_ANALOG_IN=\"16\" MAX_ANALOG_OUT=\"16\"/>\n"
        "<DEFINITION ID=\"701001\" NAME=\"Custom\" DESC=\"Custom\" MASTER_IO_CARD=\"CUSTOM_MASTER\"/>\n"
        "<DEFINITION ID=\"701008\" NAME=\"Fixed\" DESC=\"Fixed\" MASTER_IO_CARD=\"HALVORAN_MASTER_1616_DANTE\""
        " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"24\" IOCARD_0=\"ANALOG_IN_4\" IOCARD_5=\"NO_SUCH_CARD\""
        " SLOT_TYPE=\"ANALOG_IN_4 USB_IN_2\" DANTE_DEFAULT_TYPE=\"DANTE_64 DANTE_32 DANTE_16\"/>\n"
        "</LIBRARY>\n</TAVRIN>\n";

    /** The shipped documents, with the rack devices above in place of the shipped ones. */
    class DeviceDocuments final : public XDefinitionDocumentSource
    {
    public:
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            if (resourceName != "TavrinDravikDeviceComponentConf_xml")
                return XDefinitionDocumentSource::XgetEmbeddedDocuments().XgetDocumentText (resourceName, text);

            text = rackDevices;
            return true;
        }
    };

    DeviceDocuments documents;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterContainerClasses();
    XObjectClassRegistry::XregisterClass ("XDravikDSPDevice", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<FuzzCardDevice>();
    });

    auto& manager = XDefinitionLibraryManager::XgetInstance();
    manager.XsetDocumentSource (documents);
    manager.XloadDefinitionLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    const auto typeID = deviceTypes[data[0] % std::size (deviceTypes)];
    FuzzCardDevice::rateClass = data[1] % 4;

    // Project files are read through the system's guarded parser.
    const auto created = FuzzSupport::loadSaveCloneAndDraw<FuzzCardDevice> (typeID, FuzzSupport::toText (data + 2, size - 2));
    auto* device = dynamic_cast<FuzzCardDevice*> (created.get());

    if (device == nullptr)
        return 0;

    juce::String message;
    device->XcheckAnalogLimits (message);
    device->XupdateCardSlots ((FuzzCardDevice::rateClass + 1) % 3);
    device->xdantePointsChanged();

    device->XremoveAllLinks();
    return 0;
}
