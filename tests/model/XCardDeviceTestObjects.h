#pragma once

#include "model/XCardConnectivityComponent.h"
#include "model/XDeviceIOCard.h"
#include "model/XHardwareDefinitions.h"
#include "XModelTestObjects.h"

#include <vector>

/**
    IO boards and rack devices for the tests of the IO cards and the card
    devices, a test device class and a fixture that loads them.
*/
namespace CardTestDefinitions
{
    // IO boards.
    constexpr int customMaster = 600000;     ///< CUSTOM_MASTER: configurable, no points
    constexpr int master8 = 600001;          ///< MASTER_8: 8 audio in and out, 2 Dante in, 1 Dante out
    constexpr int networkMaster = 600002;    ///< MASTER_NET: one Ethernet in/out point
    constexpr int audioIn8 = 600100;         ///< AIN8 "Audio In 8": labels "Mic A", "Mic B" for the first two
    constexpr int audioIn4 = 600101;         ///< AIN4 "Audio In 4"
    constexpr int audioOut8 = 600102;        ///< AOUT8 "Audio Out 8"
    constexpr int audioIn8At96 = 600103;     ///< AIN8_96: class 1 only
    constexpr int audioIn4At48 = 600104;     ///< AIN4_48: class 0 only
    constexpr int logic2 = 600105;           ///< LOGIC_2: 2 logic in and out, SKU "LG-2"
    constexpr int networkLogic = 600110;     ///< NET_LOGIC: 4 in and out, 1 to 4 in use
    constexpr int networkControl = 600111;   ///< NET_CONTROL: 2 in and out, no range
    constexpr int dante48 = 601000;          ///< DANTE_48: 8 in and out, 2 to 6 in use, class 0, SKU "DN-48"
    constexpr int dante96 = 601001;          ///< DANTE_96: 4 in and out, 1 to 4 in use, class 1
    constexpr int danteAny = 601002;         ///< DANTE_ANY: 3 in, 2 out, no range, every class

    inline const char* const boards =
        "<DEFINITION ID=\"600000\" NAME=\"CUSTOM_MASTER\" DESC=\"Custom Master Board\" MASTER=\"TRUE\"/>"
        "<DEFINITION ID=\"600001\" NAME=\"MASTER_8\" DESC=\"Master 8 x 8\" MASTER=\"TRUE\" IOFIX=\"TRUE\">"
        "<IO G_3_T_4_IN=\"8\" G_3_T_4_OUT=\"8\" G_3_T_2_IN=\"2\" G_3_T_2_OUT=\"1\"/></DEFINITION>"
        "<DEFINITION ID=\"600002\" NAME=\"MASTER_NET\" DESC=\"Network Master\" MASTER=\"TRUE\" IOFIX=\"TRUE\">"
        "<IO G_3_T_9_INOUT=\"1\"/></DEFINITION>"
        "<DEFINITION ID=\"600100\" NAME=\"AIN8\" DESC=\"Audio In 8\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65527\" NUM_OF_POINTS=\"8\">"
        "<IO G_3_T_4_IN=\"8\" G_3_T_4_IN_0=\"Mic A\" G_3_T_4_IN_1=\"Mic B\"/></DEFINITION>"
        "<DEFINITION ID=\"600101\" NAME=\"AIN4\" DESC=\"Audio In 4\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65527\" NUM_OF_POINTS=\"4\">"
        "<IO G_3_T_4_IN=\"4\"/></DEFINITION>"
        "<DEFINITION ID=\"600102\" NAME=\"AOUT8\" DESC=\"Audio Out 8\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65526\" NUM_OF_POINTS=\"8\">"
        "<IO G_3_T_4_OUT=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"600103\" NAME=\"AIN8_96\" DESC=\"Audio In 8, 96 kHz\" IOFIX=\"TRUE\" SUPPORT_RATE=\"1\">"
        "<IO G_3_T_4_IN=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"600104\" NAME=\"AIN4_48\" DESC=\"Audio In 4, 48 kHz\" IOFIX=\"TRUE\" SUPPORT_RATE=\"0\">"
        "<IO G_3_T_4_IN=\"4\"/></DEFINITION>"
        "<DEFINITION ID=\"600105\" NAME=\"LOGIC_2\" DESC=\"Logic 2 x 2\" IOFIX=\"TRUE\" SKU=\"LG-2\">"
        "<IO G_3_T_5_IN=\"2\" G_3_T_5_OUT=\"2\"/></DEFINITION>"
        "<DEFINITION ID=\"600110\" NAME=\"NET_LOGIC\" DESC=\"Network Logic\" IOFIX=\"TRUE\" MIN_NUM_OF_POINTS=\"1\" NUM_OF_POINTS=\"4\">"
        "<IO G_3_T_3_IN=\"4\" G_3_T_3_OUT=\"4\"/></DEFINITION>"
        "<DEFINITION ID=\"600111\" NAME=\"NET_CONTROL\" DESC=\"Network Control\" IOFIX=\"TRUE\">"
        "<IO G_3_T_7_IN=\"2\" G_3_T_7_OUT=\"2\"/></DEFINITION>"
        "<DEFINITION ID=\"601000\" NAME=\"DANTE_48\" DESC=\"Dante 48 kHz\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65525\""
        " MIN_NUM_OF_POINTS=\"2\" NUM_OF_POINTS=\"6\" SUPPORT_RATE=\"0\" SKU=\"DN-48\">"
        "<IO G_3_T_2_IN=\"8\" G_3_T_2_OUT=\"8\"/></DEFINITION>"
        "<DEFINITION ID=\"601001\" NAME=\"DANTE_96\" DESC=\"Dante 96 kHz\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65525\""
        " MIN_NUM_OF_POINTS=\"1\" NUM_OF_POINTS=\"4\" SUPPORT_RATE=\"1\">"
        "<IO G_3_T_2_IN=\"4\" G_3_T_2_OUT=\"4\"/></DEFINITION>"
        "<DEFINITION ID=\"601002\" NAME=\"DANTE_ANY\" DESC=\"Dante, every rate\" IOFIX=\"TRUE\">"
        "<IO G_3_T_2_IN=\"3\" G_3_T_2_OUT=\"2\"/></DEFINITION>";

    // Rack devices (type identifiers of the rack DSP device class).
    /** MASTER_NET, 8 slots taking AIN8, AIN4, AOUT8, AIN8_96, AIN4_48 or
        LOGIC_2; the Dante card is a user choice (DANTE_48, DANTE_96, DANTE_ANY). */
    constexpr int slotRack = 700700;
    /** CUSTOM_MASTER and nothing else. */
    constexpr int customRack = 701001;
    /** MASTER_8; 4 slots taking AIN8, AIN8_96 or AIN4_48, slot 2 fixed to
        AIN4; default Dante card DANTE_48 (class 0) or DANTE_96 (class 1);
        the network cards NET_LOGIC and NET_CONTROL. */
    constexpr int fixedDanteRack = 701008;
    /** No master; 4 slots taking AIN4, AIN8 or AOUT8; at most 8 analog inputs and outputs. */
    constexpr int limitedRack = 701009;
    /** MASTER_NET and no card slots. */
    constexpr int slotlessRack = 701010;
    /** A master card and a fixed slot card (slot 1) that name no IO board. */
    constexpr int unknownCardsRack = 701011;
    /** A rack device class without a definition. */
    constexpr int undefinedRack = 701016;

    inline const char* const devices =
        "<DEFINITION ID=\"700700\" NAME=\"Slot Rack\" DESC=\"Slot Rack\" MASTER_IO_CARD=\"MASTER_NET\""
        " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\" SLOT_TYPE=\"AIN8 AIN4 AOUT8 AIN8_96 AIN4_48 LOGIC_2\""
        " DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_48 DANTE_96 DANTE_ANY\"/>"
        "<DEFINITION ID=\"701001\" NAME=\"Custom Rack\" DESC=\"Custom Rack\" MASTER_IO_CARD=\"CUSTOM_MASTER\"/>"
        "<DEFINITION ID=\"701008\" NAME=\"Fixed Dante Rack\" DESC=\"Fixed Dante Rack\" MASTER_IO_CARD=\"MASTER_8\""
        " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" SLOT_TYPE=\"AIN8 AIN8_96 AIN4_48\" IOCARD_2=\"AIN4\""
        " DANTE_DEFAULT_TYPE=\"DANTE_48 DANTE_96\" NETWORK_GPIO_AVAILABLE=\"TRUE\" NETWORK_LOGIC_TYPE=\"NET_LOGIC\""
        " NETWORK_VOLTAGE_TYPE=\"NET_CONTROL\"/>"
        "<DEFINITION ID=\"701009\" NAME=\"Limited Rack\" DESC=\"Limited Rack\" IOCARD_CONFIGURABLE=\"TRUE\""
        " IOCARD_MAX=\"4\" SLOT_TYPE=\"AIN4 AIN8 AOUT8\" MAX_ANALOG_IN=\"8\" MAX_ANALOG_OUT=\"8\"/>"
        "<DEFINITION ID=\"701010\" NAME=\"Slotless Rack\" DESC=\"Slotless Rack\" MASTER_IO_CARD=\"MASTER_NET\"/>"
        "<DEFINITION ID=\"701011\" NAME=\"Unknown Cards Rack\" DESC=\"Unknown Cards Rack\" MASTER_IO_CARD=\"NO_SUCH_BOARD\""
        " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\" IOCARD_1=\"NO_SUCH_CARD\"/>";
}

//==============================================================================
/** A card device as the device classes are: it installs the device point
    element names, writes its whole element ("COMPONENT" here), reports the
    sample-rate class the test gives it and records what its hooks are told. */
class XTestCardDevice : public XWholeElement<XCardConnectivityComponent>
{
public:
    struct Change
    {
        int slot;
        int cardModule;
        int points;

        bool operator== (const Change& other) const noexcept
        {
            return slot == other.slot && cardModule == other.cardModule && points == other.points;
        }
    };

    void XobjectInitialize() override
    {
        XCardConnectivityComponent::XobjectInitialize();
        setIOElementNames (XSharedConstants::XgetDeviceIOElementNames());
    }

    int XgetSampleRateClass() const override                    { return rateClass; }

    void XcardSlotChanged (int slot, int cardModule, int points) override
    {
        slotChanges.push_back ({ slot, cardModule, points });
    }

    void XdanteOptionChanged (int cardModule, int points) override
    {
        danteChanges.push_back ({ 0, cardModule, points });
    }

    using XCardConnectivityComponent::setNetworkAudioConfigurable;

    int rateClass = 0;
    std::vector<Change> slotChanges;
    std::vector<Change> danteChanges;
};

inline std::ostream& operator<< (std::ostream& stream, const XTestCardDevice::Change& change)
{
    return stream << "(" << change.slot << ", " << change.cardModule << ", " << change.points << ")";
}

/** Makes device IO cards through the factory, as the model library registers them. */
inline XObjectClassRegistry::XCreator makeCardCreator()
{
    return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDeviceIOCard> (XDeviceIOCard::getDefinitionFromContext (context));
    };
}

/** The boards and devices above, the cards, stand-ins for the system-view
    point kinds a device carries, the test device class (for every rack
    device identifier used here) and the module fixture's container with its
    plain source components. */
struct XCardDeviceFixture
{
    /** With the boards above, or with another board document. */
    explicit XCardDeviceFixture (const juce::String& boardDocument = CardTestDefinitions::boards)
        : libraries (std::map<juce::String, juce::String> {
              { "TavrinIOBoardConf_xml", boardDocument },
              { "TavrinDravikDeviceComponentConf_xml", CardTestDefinitions::devices } })
    {
    }

    XScopedDefinitionLibraries libraries;
    XLinkFixture links;
    XScopedClassRegistration cards { "XDeviceIOCard", makeCardCreator() };
    XScopedClassRegistration devices { "XDravikDSPDevice", makePlainCreator<XTestCardDevice>() };
    XScopedClassRegistration audioPoints { "XSystemAudioIO", makePlainCreator<XKindPoint<4>>() };
    XScopedClassRegistration logicPoints { "XSystemLogicIO", makePlainCreator<XKindPoint<5>>() };
    XScopedClassRegistration dantePoints { "XSystemNetworkAudioIO", makePlainCreator<XDanteKindPoint>() };
    XScopedClassRegistration networkLogicPoints { "XSystemNetworkLogicIO", makePlainCreator<XKindPoint<3>>() };
    XScopedClassRegistration networkControlPoints { "XSystemNetworkControlIO", makePlainCreator<XKindPoint<7>>() };
    XScopedClassRegistration controlPoints { "XSystemControlIO", makePlainCreator<XKindPoint<8>>() };
    XScopedClassRegistration ethernetPoints { "XSystemEthernetIO", makePlainCreator<XKindPoint<9>>() };
    XScopedClassRegistration sources { "XDSPCompilableComponent", makePlainCreator<XTestConnectable>() };

    static constexpr int sourceTypeID = 1;  // XDSPCompilableComponent

    /** A device of the type made through the factory in the container (no points yet). */
    XTestCardDevice* add (int typeID)
    {
        return links.container.add (createObjectAs<XTestCardDevice> (typeID, &links.container));
    }

    /** A device made in the container and read from the element text. */
    XTestCardDevice* load (int typeID, const juce::String& elementText, bool expectLoaded = true)
    {
        auto device = createObjectAs<XTestCardDevice> (typeID, &links.container);
        auto element = juce::parseXML (elementText);
        const bool loaded = device != nullptr && element != nullptr && device->XloadXML (*element);
        EXPECT_EQ (loaded, expectLoaded) << elementText;
        return device != nullptr ? links.container.add (std::move (device)) : nullptr;
    }

    /** A plain test component with the given number of plain outputs. */
    XTestConnectable* addSource (int numOutputs)
    {
        return links.addComponent (0, numOutputs, sourceTypeID);
    }

    /** A link from output `out` of the source to input `in` of the device. */
    static XLink* connect (XTestConnectable& source, int out, XConnectivityComponent& device, int in)
    {
        return source.XgetOutputPoint (out)->XcreateNewOutputLink (source.XgetComponentID(), out,
                                                                   device.XgetComponentID(), in);
    }
};

/** The points of a list of one IO kind code, in order. */
inline juce::Array<XIO*> pointsOfKind (const juce::OwnedArray<XIO>& points, int kind)
{
    juce::Array<XIO*> found;

    for (auto* point : points)
        if (point != nullptr && point->getPointType() == kind)
            found.add (point);

    return found;
}
