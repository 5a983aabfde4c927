/*
 * Checks that the shipped device definitions agree with each other and with the XML and images
 * embedded in the program. Except for the icon test, which reads resources alone, each test first
 * loads the definitions through XScopedShippedDefinitions and then queries the one shared library
 * manager. From there the tests follow references: model family to devices, device to master
 * board, processor, option cards and protocol, and device to the schematic or panel layout it
 * names as its child. Tables of expected rows hold the literal values, while counts that two
 * definitions share are compared with each other.
 */
#include "foundation/XEmbeddedResources.h"
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XGenericProtocolDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XTypeIdentifiers.h"
#include "XScopedShippedDefinitions.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    using Manager = XDefinitionLibraryManager;
    using Device = XDravikDeviceDefinition;

    // The manager is a single shared instance, so a test must have its XScopedShippedDefinitions
    // in place, and have asserted isLoaded, before it asks for a definition.
    Manager& manager()  { return Manager::XgetInstance(); }

    // Null stands both for an unknown ID and for a definition of another kind, because the cast of
    // either gives null. Callers assert the pointer before using it, unless the same ID was
    // already asserted earlier in the test.
    const Device* device (int id)
    {
        return dynamic_cast<const Device*> (manager().XgetDefinition (id));
    }

    // Takes its array by value and sorts that copy, so the catalogue lists are compared without
    // regard to their order. Duplicates stay in and still make a comparison fail.
    juce::Array<int> sorted (juce::Array<int> values)
    {
        values.sort();
        return values;
    }

    // Both ends are included: 240000 to 240008 gives nine IDs. A last value below the first gives
    // an empty array.
    juce::Array<int> range (int first, int last)
    {
        juce::Array<int> values;

        for (int id = first; id <= last; ++id)
            values.add (id);

        return values;
    }

    // An identifier without a row and a row without a class name both give an empty string, so
    // comparing with an expected class name fails cleanly instead of reading through null.
    juce::String className (int typeID)
    {
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (typeID);
        return row != nullptr && row->className != nullptr ? juce::String (row->className) : juce::String();
    }

    /** An embedded XML resource parsed, or null. */
    std::unique_ptr<juce::XmlElement> parseResource (const juce::String& name)
    {
        // The lookup fills in the size, and the text is decoded from exactly that many bytes, so
        // it needs no terminator. Null comes back for a missing resource and also for text that
        // does not parse as XML.
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (name.toRawUTF8(), size);
        return data != nullptr ? juce::XmlDocument::parse (juce::String::fromUTF8 (data, size)) : nullptr;
    }

    juce::Image resourceImage (const juce::String& name)
    {
        // A missing resource and one that cannot be decoded both give an invalid image with empty
        // bounds. Tests can therefore compare the bounds straight away, without a separate check
        // that the image exists.
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (name.toRawUTF8(), size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    }

    /** The COMPONENT children of an element by their DEF_ID. */
    std::multimap<int, const juce::XmlElement*> componentsOf (const juce::XmlElement& parent)
    {
        // A multimap, since one layout may place the same definition several times, such as the
        // four buttons of a mini panel. The pointers refer into the parsed tree, so the root
        // element must outlive the map. Nested components are left out because the iteration
        // covers direct children alone.
        std::multimap<int, const juce::XmlElement*> components;

        for (auto* child : parent.getChildWithTagNameIterator ("COMPONENT"))
            components.emplace (child->getIntAttribute ("DEF_ID"), child);

        return components;
    }

    // Kept in ascending order because the test compares it with a sorted list; a new device has to
    // be inserted at its place and not just appended.
    const juce::Array<int> shippedDevices { 130012, 700000, 700001, 700002, 700003, 700057, 700070, 700100, 700104, 700110, 700111,
                                            701001, 701002, 701003, 701004, 701005, 701008, 701012, 701013, 701021, 702000 };
}

TEST (DeviceCatalogue, NineFamiliesNameTheirProxyNetworkViewAndDevices)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());
    EXPECT_EQ (sorted (manager().XgetLibraryDefinitionList (Manager::XkindDeviceModel)), range (240000, 240008));

    // Each row ties a family's own ID to its proxy type, its network view type and its device
    // names in order. Families 240006 and 240007 share view 410009, so a network view does not
    // identify a family, whereas the proxy types here are all different.
    struct Family { int id; int proxy; int networkView; juce::StringArray devices; };
    const Family families[] = {
        { 240000, 300002, 410002, { "HALVORAN_0808", "HALVORAN_0808_N", "HALVORAN_1616", "HALVORAN_1616_N" } },
        { 240001, 300003, 410003, { "MINI_S4K1", "MINI_K1" } },
        { 240002, 300004, 410004, { "TOUCH_7" } },
        { 240003, 300005, 410005, { "PC_PANEL" } },
        { 240004, 300008, 410006, { "SITE_MANAGER" } },
        { 240005, 300007, 410008, { "DRAVIK_1U", "DRAVIK_2U" } },
        { 240006, 300009, 410009, { "DRAVIK_CONTROL", "DRAVIK_CONTROL_BUILTIN" } },
        { 240007, 300011, 410009, { "LUMORA" } },
        { 240008, 300012, 410011, { "PELMA" } },
    };

    // Boot identifiers must be unique, since the manager finds a family by them. The insert
    // reports false on a repeat, and the lookup that follows must lead back to the same family
    // object.
    std::set<int> bootIDs;

    for (const auto& family : families)
    {
        auto* model = dynamic_cast<XDeviceModelDefinition*> (manager().XgetDefinition (family.id));
        ASSERT_NE (model, nullptr) << family.id;
        EXPECT_EQ (model->XgetProxyTypeID(), family.proxy) << family.id;
        EXPECT_EQ (model->XgetNetworkViewTypeID(), family.networkView) << family.id;
        EXPECT_EQ (model->XgetModelNames(), family.devices) << family.id;
        EXPECT_TRUE (bootIDs.insert (model->XgetBootID()).second) << family.id << " shares its boot identifier";
        EXPECT_EQ (manager().XgetDeviceModelByBootID (model->XgetBootID()), model) << family.id;

        // Every model name is a device of the family, which finds the model.
        for (const auto& name : family.devices)
        {
            // The link is checked in both directions: the family lists the name, and the device of
            // that name must point back to this very object and not to an equal one.
            auto* named = dynamic_cast<const Device*> (manager().XgetDefinition (name));
            ASSERT_NE (named, nullptr) << name;
            EXPECT_EQ (named->XgetDeviceModelDefinition(), model) << name;
        }
    }

    // A rack device reports card type 0 for an empty slot, then the boards.
    auto* rack = device (701001);
    ASSERT_NE (rack, nullptr);
    EXPECT_EQ (rack->XgetIOBoardType (0), XTypeIdentifiers::XnoTypeID);

    // Collecting stops at the first card type that maps to 0, so the board types have to follow
    // each other without gaps. With a gap, later boards would not be collected and the comparison
    // below would fail.
    juce::Array<int> cardTypes;

    for (int type = 1; type < XDeviceModelDefinition::XnumIOBoardTypes && rack->XgetIOBoardType (type) != 0; ++type)
    {
        auto* board = dynamic_cast<XIOBoardDefinition*> (manager().XgetDefinition (rack->XgetIOBoardType (type)));
        ASSERT_NE (board, nullptr) << "card type " << type;
        // Option cards go into slots, so a master board among the card types would be an error in
        // the catalogue.
        EXPECT_FALSE (board->XisMaster()) << "card type " << type;
        cardTypes.add (board->XgetID());
    }

    // Every option card a rack slot may hold has a card type, once.
    EXPECT_EQ (sorted (cardTypes), sorted ({ 600100, 600101, 600102, 600103, 600104, 600105, 600106, 600107, 600108, 600109, 600110,
                                             600111, 600112, 601000, 601001, 601002 }));
}

TEST (DeviceCatalogue, EachFamilyFindsItsDeviceByTheModelItReportsAndBuildsItsProxy)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // The class names are looked up from type identifiers, so this table also ties the numbers in
    // the definitions to the rows of the type table. LUMORA has its own proxy class but shares its
    // network view class with DRAVIK_CONTROL.
    struct Family { const char* model; const char* proxyClass; const char* networkViewClass; };
    const Family families[] = {
        { "HALVORAN_1616_N", "XHalvoranDSPDeviceProxy", "XNVHalvoranDSPDeviceGUIComponent" },
        { "MINI_K1", "XHalvoranMiniDeviceProxy", "XNVHalvoranMiniDeviceGUIComponent" },
        { "TOUCH_7", "XHalvoranTouchDeviceProxy", "XNVHalvoranTouchDeviceGUIComponent" },
        { "PC_PANEL", "XHalvoranPCDeviceProxy", "XNVHalvoranPCDeviceGUIComponent" },
        { "SITE_MANAGER", "XHalvoranSMDeviceProxy", "XNVHalvoranSMDeviceGUIComponent" },
        { "DRAVIK_2U", "XDravikDSPDeviceProxy", "XNVDravikDSPDeviceGUIComponent" },
        { "DRAVIK_CONTROL", "XDravikControlDeviceProxy", "XNVDravikControlDeviceGUIComponent" },
        { "LUMORA", "XLumoraDeviceProxy", "XNVDravikControlDeviceGUIComponent" },
        { "PELMA", "XPelmaDeviceProxy", "XNVPelmaDeviceGUIComponent" },
    };

    for (const auto& family : families)
    {
        // Discovery asks the manager by the reported model and needs a device definition.
        auto* found = dynamic_cast<const Device*> (manager().XgetDefinition (juce::String (family.model)));
        ASSERT_NE (found, nullptr) << family.model;
        // The name and the physical model must both equal the reported text, since a lookup by
        // that text has to end at a visible device which reports the same model itself.
        EXPECT_EQ (found->XgetName(), family.model);
        EXPECT_EQ (found->XgetPhysicalModel(), family.model);
        EXPECT_FALSE (found->XisHidden()) << family.model;

        ASSERT_NE (found->XgetDeviceModelDefinition(), nullptr) << family.model;
        EXPECT_EQ (className (found->XgetProxyTypeID()), family.proxyClass) << family.model;
        // The proxy identifier must also be classed as a device proxy; a row with the right class
        // name in another object family would not do.
        EXPECT_EQ (XTypeIdentifiers::XgetObjectFamily (found->XgetProxyTypeID()), XObjectFamily::deviceProxy) << family.model;
        EXPECT_EQ (className (found->XgetNetworkViewGUIObjectID()), family.networkViewClass) << family.model;
    }
}

TEST (DeviceCatalogue, OffersTheTwentyOneDevicesAndHidesTheFourNoNewProjectTakes)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // The list also holds the third-party devices, whose IDs start at XfirstDanteDeviceID. They
    // are dropped here and checked in the third-party test, which applies the opposite filter, so
    // between them the two tests cover the whole list.
    auto devices = manager().XgetLibraryDefinitionList (Manager::XkindDravikDevice);
    devices.removeIf ([] (int id) { return id >= XTypeIdentifiers::XfirstDanteDeviceID; });
    EXPECT_EQ (sorted (devices), shippedDevices);

    // Gathers the hidden devices and compares them as one set after the loop, so a device that
    // becomes hidden by mistake fails just as one that should be hidden and is not.
    std::set<int> hidden;

    for (auto id : shippedDevices)
    {
        auto* definition = device (id);
        ASSERT_NE (definition, nullptr) << id;
        EXPECT_EQ (XTypeIdentifiers::XgetObjectFamily (id), XObjectFamily::projectDevice) << id;

        if (definition->XisHidden())
            hidden.insert (id);

        // The image field is the name of an embedded resource, and it must decode to a picture,
        // not merely exist.
        EXPECT_TRUE (resourceImage (definition->XgetImage()).isValid()) << id << " shows " << definition->XgetImage();
    }

    // The set needs its own parentheses: the preprocessor does not see braces as grouping and
    // would split the macro's arguments at the commas.
    EXPECT_EQ (hidden, (std::set<int> { 701005, 701012, 702000, 130012 }));

    // The rack control devices report this model.
    EXPECT_EQ (device (701003)->XgetName(), "DRAVIK_CONTROL");
    EXPECT_EQ (className (701003), "XDravikControlDevice");

    // 130012 stands for the touch panel in old files.
    auto* touch = device (700104);
    // No null check is needed for this or the other devices read below: their IDs are in
    // shippedDevices, and the loop above ends the test if one of them is not found.
    auto* oldTouch = device (130012);
    EXPECT_EQ (className (130012), className (700104));
    EXPECT_EQ (oldTouch->XgetPhysicalModel(), touch->XgetPhysicalModel());
    EXPECT_EQ (oldTouch->XgetDeviceModelDefinition(), touch->XgetDeviceModelDefinition());
    EXPECT_EQ (oldTouch->XgetMasterCard(), touch->XgetMasterCard());
    EXPECT_EQ (oldTouch->XgetImage(), touch->XgetImage());

    // Runs through the flags by number up to numFlags, so a flag added later is compared as well
    // and the old and new panel cannot drift apart unnoticed.
    for (int flag = 0; flag < DeviceDefinitionFields::numFlags; ++flag)
        EXPECT_EQ (oldTouch->XhasFlag ((DeviceFlag) flag), touch->XhasFlag ((DeviceFlag) flag)) << DeviceDefinitionFields::getFlagName ((DeviceFlag) flag);

    // The Dante devices and the generic device sit on the custom master board.
    for (auto id : { 701002, 700057, 702000, 701004 })
        EXPECT_EQ (device (id)->XgetMasterCard(), "CUSTOM_MASTER") << id;

    EXPECT_EQ (device (701004)->XgetCategory1(), "USER_DEFINED");
}

TEST (DeviceCatalogue, CompactProcessorsTakeTheirCountsFromTheirMasterBoard)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // The Dante column serves twice: it is compared with the device's flag, and it decides whether
    // the device must have network inputs.
    struct Compact { int id; const char* master; bool dante; const char* child; const char* hardwarePanel; };
    const Compact compacts[] = {
        { 700000, "HALVORAN_MASTER_0808", false, "Halvoran_0808_Schematic_xml", "Halvoran_8HW" },
        { 700001, "HALVORAN_MASTER_0808_DANTE", true, "Halvoran_0808_N_Schematic_xml", "Halvoran_8DHW" },
        { 700002, "HALVORAN_MASTER_1616", false, "Halvoran_1616_Schematic_xml", "Halvoran_16HW" },
        { 700003, "HALVORAN_MASTER_1616_DANTE", true, "Halvoran_1616_N_Schematic_xml", "Halvoran_16DHW" },
    };

    // These are the arguments XgetIOCount takes, in the order card group, kind of channel, side.
    // The checks below keep the group fixed and change the other two.
    constexpr int cardGroup = 3, audio = 4, network = 2, logic = 5;
    constexpr int inputSide = 0, outputSide = 1;

    for (const auto& compact : compacts)
    {
        auto* definition = device (compact.id);
        ASSERT_NE (definition, nullptr) << compact.id;
        EXPECT_EQ (definition->XgetProcessorName(), "HALVORAN_DSP");
        // Type 0 marks the compact processors and type 1 the racks; the schematic test tells the
        // two apart by this value.
        EXPECT_EQ (definition->XgetDSPDeviceType(), 0) << compact.id;
        EXPECT_EQ (definition->XgetMasterCard(), compact.master) << compact.id;
        EXPECT_EQ (definition->XhasFlag (DeviceFlag::dante), compact.dante) << compact.id;
        EXPECT_EQ (definition->XgetChild(), compact.child) << compact.id;
        EXPECT_EQ (definition->XgetHardwarePanelName(), compact.hardwarePanel) << compact.id;
        EXPECT_EQ (definition->XgetFirmwareType(), DeviceDefinitionFields::firmwareHalvoranImage) << compact.id;

        auto* master = dynamic_cast<XIOBoardDefinition*> (manager().XgetDefinition (juce::String (compact.master)));
        ASSERT_NE (master, nullptr) << compact.id;
        // The counts are compared with the master board and not with literals, so device and board
        // have to be changed together. A board that gains inputs while its device keeps the old
        // number fails here.
        EXPECT_EQ (definition->XgetNumInputs(), master->XgetIOCount (cardGroup, audio, inputSide)) << compact.id;
        EXPECT_EQ (definition->XgetNumOutputs(), master->XgetIOCount (cardGroup, audio, outputSide)) << compact.id;
        EXPECT_EQ (definition->XgetNumNetworkInputs(), master->XgetIOCount (cardGroup, network, inputSide)) << compact.id;
        EXPECT_EQ (definition->XgetNumNetworkOutputs(), master->XgetIOCount (cardGroup, network, outputSide)) << compact.id;
        EXPECT_EQ (definition->XgetNumLogicInputs(), master->XgetIOCount (cardGroup, logic, inputSide)) << compact.id;
        EXPECT_EQ (definition->XgetNumLogicOutputs(), master->XgetIOCount (cardGroup, logic, outputSide)) << compact.id;
        // This works both ways: a Dante device without network inputs fails, and so does a device
        // that has them without being a Dante device.
        EXPECT_EQ (definition->XgetNumNetworkInputs() > 0, compact.dante) << compact.id;

        // Within what the processor budgets.
        EXPECT_LE (definition->XgetNumInputs(), definition->XgetMaxAudioIO()) << compact.id;
        EXPECT_LE (definition->XgetNumNetworkInputs(), definition->XgetMaxNetworkIO()) << compact.id;
        EXPECT_LE (definition->XgetNumLogicInputs(), definition->XgetMaxLogicIO()) << compact.id;
    }
}

TEST (DeviceCatalogue, RackProcessorsOfferTheirSlotsDanteAndNetworkCardsAtEveryRate)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // The last column is one answer for four flags, namely CAN, scheduler, controller and preset
    // trigger: 701008 must have them all and 701001 none.
    struct Rack { int id; int cores; int slots; const char* child; bool options; };
    const Rack racks[] = { { 701001, 1, 4, "Dravik_1U_Schematic_xml", false }, { 701008, 2, 8, "Dravik_2U_Schematic_xml", true } };

    // The order counts, because the offered names are compared with this list as a whole and
    // without sorting.
    const juce::StringArray optionCards { "ANALOG_IN_4", "ANALOG_OUT_4", "AES_IN_4", "AES_OUT_4", "USB_IN_2", "USB_OUT_2",
                                          "GPIO_IN_8", "GPIO_OUT_8", "GPIO_VOLTAGE_IN_8", "RELAY_4", "SERIAL_1" };

    for (const auto& rack : racks)
    {
        auto* definition = device (rack.id);
        ASSERT_NE (definition, nullptr) << rack.id;
        EXPECT_EQ (definition->XgetCoreCount(), rack.cores) << rack.id;
        EXPECT_EQ (definition->XgetDSPDeviceType(), 1) << rack.id;
        EXPECT_TRUE (definition->XareCardSlotsConfigurable()) << rack.id;
        EXPECT_EQ (definition->XgetCardSlotCount(), rack.slots) << rack.id;
        EXPECT_EQ (definition->XgetMasterCard(), "DRAVIK_MASTER") << rack.id;
        EXPECT_EQ (definition->XgetChild(), rack.child) << rack.id;
        EXPECT_EQ (definition->XgetFirmwareType(), DeviceDefinitionFields::firmwareDravikImage) << rack.id;

        for (auto flag : { DeviceFlag::can, DeviceFlag::scheduler, DeviceFlag::controller, DeviceFlag::presetTrigger })
            EXPECT_EQ (definition->XhasFlag (flag), rack.options) << rack.id << " " << DeviceDefinitionFields::getFlagName (flag);

        // Each slot offers no card or any option card; the USB cards only at 48 kHz.
        for (int slot = 0; slot < rack.slots; ++slot)
        {
            // Index 0 is the choice of no card. Reading it from an empty StringArray would also
            // give an empty string, so it is the comparison after the removal that proves the slot
            // offers cards at all.
            auto at48 = definition->XgetCardOptionNames (slot, 0);
            EXPECT_EQ (at48[0], "") << rack.id << " slot " << slot;
            at48.remove (0);
            EXPECT_EQ (at48, optionCards) << rack.id << " slot " << slot;

            auto at96 = definition->XgetCardOptionNames (slot, 1);
            EXPECT_FALSE (at96.contains ("USB_IN_2")) << rack.id << " slot " << slot;
            // This list still has its blank entry, unlike the one for 48 kHz. Eleven cards minus
            // one gives 10 entries, which is the blank and nine cards, so both USB cards are gone.
            EXPECT_EQ (at96.size(), optionCards.size() - 1) << rack.id << " slot " << slot;
        }

        // A default Dante card for every rate the processor runs at, of that rate.
        ASSERT_NE (definition->XgetProcessorDefinition(), nullptr) << rack.id;
        EXPECT_TRUE (definition->XisDanteOptionAvailable()) << rack.id;

        // The rates come from the processor definition, so a rate added there also demands a Dante
        // card of its own. Without one the cast gives null and the test ends at the assertion.
        for (auto rate : definition->XgetProcessorDefinition()->XgetSamplingRates())
        {
            auto* dante = dynamic_cast<XIOBoardDefinition*> (manager().XgetDefinition (definition->XgetDefaultDanteCard (rate)));
            ASSERT_NE (dante, nullptr) << rack.id << " rate " << rate;
            EXPECT_EQ (dante->XgetSupportedRate(), rate) << rack.id;
            // Exactly two choices, no card and then the default card, so a second Dante card for
            // the same rate would have to be added here.
            EXPECT_EQ (definition->XgetDanteOptionNames (rate), juce::StringArray (juce::String(), dante->XgetName())) << rack.id << " rate " << rate;
        }

        EXPECT_TRUE (definition->XisNetworkGPIOAvailable()) << rack.id;
        EXPECT_EQ (definition->XgetNetworkLogicCard(), "NETWORK_LOGIC_64") << rack.id;
        EXPECT_EQ (definition->XgetNetworkVoltageCard(), "NETWORK_VOLTAGE_64") << rack.id;
    }
}

TEST (DeviceCatalogue, ThirdPartyDevicesOfInventedMakersAndTheirProtocols)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    auto thirdParty = manager().XgetLibraryDefinitionList (Manager::XkindDravikDevice);
    thirdParty.removeIf ([] (int id) { return id < XTypeIdentifiers::XfirstDanteDeviceID; });
    EXPECT_EQ (sorted (thirdParty), range (950000, 950002));

    // Three devices with three makers and three categories: a repeated maker fails at its insert,
    // a repeated category leaves the set one short at the comparison below.
    std::set<juce::String> categories, makers;
    int controlled = 0;

    for (auto id : thirdParty)
    {
        auto* definition = device (id);
        ASSERT_NE (definition, nullptr) << id;
        const auto maker = definition->XgetManufacturer();
        EXPECT_TRUE (maker.isNotEmpty()) << id;
        EXPECT_TRUE (makers.insert (maker).second) << id;
        // The picture's resource name is built from the maker in lower case, so renaming a maker
        // means renaming its picture as well.
        EXPECT_EQ (definition->XgetImage(), "device_" + maker.toLowerCase() + "_png") << id;
        EXPECT_TRUE (resourceImage (definition->XgetImage()).isValid()) << id;
        EXPECT_EQ (definition->XgetMasterCard(), "CUSTOM_MASTER") << id;
        categories.insert (definition->XgetCategory1());

        // A control protocol is optional, and XnoTypeID means there is none. A device that names
        // one also needs the controlMap flag. The counter afterwards makes sure that exactly one
        // device took this branch, since with none the checks inside would pass unseen.
        if (definition->XgetControlProtocol() != XTypeIdentifiers::XnoTypeID)
        {
            ++controlled;
            EXPECT_EQ (definition->XgetControlProtocol(), 2000000) << id;
            EXPECT_TRUE (definition->XhasFlag (DeviceFlag::controlMap)) << id;
        }
    }

    EXPECT_EQ (categories, (std::set<juce::String> { "AMPLIFIER", "SPEAKER", "MIC" }));
    EXPECT_EQ (controlled, 1);

    // Two protocols ship, one for each transport, and only the first is named by a device above.
    EXPECT_EQ (sorted (manager().XgetLibraryDefinitionList (Manager::XkindGenericProtocol)), range (2000000, 2000001));

    // A text protocol over TCP: a key parameter, a lookup table, a periodic poll.
    auto* text = dynamic_cast<XGenericProtocolDefinition*> (manager().XgetDefinition (2000000));
    ASSERT_NE (text, nullptr);
    EXPECT_FALSE (text->XisCustom());
    const auto& tcp = text->XgetProtocolDescription();
    EXPECT_EQ (tcp.getTransport(), 0);
    EXPECT_TRUE (tcp.keepsTcpConnection());
    // A message ends with a single carriage return; the explicit length of 1 keeps the string's
    // closing zero out of the comparison.
    EXPECT_EQ (tcp.getStopBytes(), juce::MemoryBlock ("\r", 1));
    EXPECT_EQ (tcp.getKeyParameters().size(), 2);
    EXPECT_EQ (tcp.getMessages().size(), 3u);
    // The size is asserted and not merely expected, because the next line reads entry 0.
    ASSERT_EQ (tcp.getProcessList().size(), 1);
    EXPECT_EQ (tcp.getProcessList()[0]->getId(), 3);
    ASSERT_EQ (tcp.getTcpPeriodicMessages().size(), 1);
    // A periodic entry carries both a message ID and a link to the message. The link must be
    // resolved, not just the number 2 present, and the interval must be above zero.
    ASSERT_NE (tcp.getTcpPeriodicMessages()[0]->getMessage(), nullptr);
    EXPECT_EQ (tcp.getTcpPeriodicMessages()[0]->getMessageId(), 2);
    EXPECT_GT (tcp.getTcpPeriodicMessages()[0]->getPeriodicTime(), 0);
    // One set of arguments has a table and the other has none; the second must give null instead
    // of some default table.
    EXPECT_NE (text->XfindLookupTable (1, 2, 0, 3), nullptr);
    EXPECT_EQ (text->XfindLookupTable (0, 2, 0, 0), nullptr);

    // A binary protocol over UDP whose messages carry their length.
    auto* binary = dynamic_cast<XGenericProtocolDefinition*> (manager().XgetDefinition (2000001));
    ASSERT_NE (binary, nullptr);
    EXPECT_FALSE (binary->XisCustom());
    const auto& udp = binary->XgetProtocolDescription();
    // Transport 1 is UDP, against 0 for the TCP protocol above. The frame type and the length
    // field's size and start belong together, as they describe where the receiver finds a
    // message's length.
    EXPECT_EQ (udp.getTransport(), 1);
    EXPECT_EQ (udp.getFrameType(), 5);
    EXPECT_EQ (udp.getLengthSize(), 1);
    EXPECT_EQ (udp.getLengthStart(), 1);
    EXPECT_EQ (udp.getKeyParameters().size(), 2);
    EXPECT_EQ (udp.getDeviceParameters().size(), 1);
    ASSERT_EQ (udp.getProcessList().size(), 1);
    EXPECT_EQ (udp.getProcessList()[0]->getProcessProxies().size(), 1);
}

TEST (DeviceCatalogue, DSPDevicesGetASchematicOfTheirProcessorsModules)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // Definition IDs of the modules looked for in the schematics. They match the DEF_ID attribute,
    // while COMP_ID numbers the single component within a design.
    constexpr int analogIn = 3, analogOut = 4, danteIn = 63, danteOut = 64, logicIn = 73, logicOut = 74, secondSystem = 65528;

    for (auto id : { 700000, 700001, 700002, 700003, 701001, 701008 })
    {
        auto* definition = device (id);
        ASSERT_NE (definition, nullptr) << id;
        auto* processor = definition->XgetProcessorDefinition();
        ASSERT_NE (processor, nullptr) << id;

        // The child field names an embedded XML resource. The test goes down through its header
        // and schematic element to the components, asserting each step since the next one reads
        // from it.
        const auto root = parseResource (definition->XgetChild());
        ASSERT_NE (root, nullptr) << id << " " << definition->XgetChild();
        auto* header = root->getChildByName ("TAVRIN_HEADER");
        ASSERT_NE (header, nullptr) << id;
        EXPECT_EQ (header->getIntAttribute ("XML_TYPE"), 1) << id;

        auto* schematic = root->getChildByName ("SCHEMATIC");
        ASSERT_NE (schematic, nullptr) << id;
        EXPECT_EQ (schematic->getIntAttribute ("DEF_ID"), 130005) << id;
        EXPECT_EQ (schematic->getIntAttribute ("DSP_TYPE"), definition->XgetDSPDeviceType()) << id;
        // Type and core count are stored in the schematic as well as in the definitions, so both
        // places have to be changed together.
        EXPECT_EQ (schematic->getIntAttribute ("NUM_DSP_CORE"), processor->XgetNumDSPCores()) << id;

        // The processor's fixed modules, each alone in its group at its component identifier.
        struct Group { const char* tag; int definitionID; int componentID; };
        // The first three rows take their IDs from the processor definition, which makes the
        // schematic follow it. The second system module has fixed numbers, definition 65528 at
        // component 4.
        const Group groups[] = { { "CPU_COMP", processor->XgetCPUModuleDefinition(), processor->XgetCPUModuleID() },
                                 { "HW_COMP", processor->XgetHardwareModuleDefinition(), processor->XgetHardwareModuleID() },
                                 { "SYS_COMP", processor->XgetSystemModuleDefinition(), processor->XgetSystemModuleID() },
                                 { "SYS_COMP_CORE2", secondSystem, 4 } };

        for (const auto& group : groups)
        {
            auto* element = schematic->getChildByName (group.tag);

            // With one core the element must be absent altogether, not just empty. The loop then
            // has to move on, because the assertion below would end the test on the null element.
            if (juce::String (group.tag) == "SYS_COMP_CORE2" && processor->XgetNumDSPCores() == 1)
            {
                EXPECT_EQ (element, nullptr) << id << ": a one-core design has no second system module";
                continue;
            }

            ASSERT_NE (element, nullptr) << id << " " << group.tag;
            const auto modules = componentsOf (*element);
            ASSERT_EQ (modules.size(), 1u) << id << " " << group.tag;
            EXPECT_EQ (modules.begin()->first, group.definitionID) << id << " " << group.tag;
            EXPECT_EQ (modules.begin()->second->getIntAttribute ("COMP_ID"), group.componentID) << id << " " << group.tag;
            EXPECT_NE (manager().XgetDefinition (group.definitionID), nullptr) << id << " " << group.tag;
        }

        // The IO modules: audio always, Dante and logic where the device has them.
        const auto modules = componentsOf (*schematic);
        std::set<int> componentIDs;

        for (const auto& [module, element] : modules)
        {
            EXPECT_NE (manager().XgetDefinition (module), nullptr) << id << " module " << module;
            EXPECT_TRUE (componentIDs.insert (element->getIntAttribute ("COMP_ID")).second) << id << " module " << module;
            // Component 4 belongs to the second system module, so the IO modules must start above
            // it, even in a design with one core.
            EXPECT_GT (element->getIntAttribute ("COMP_ID"), 4) << id << " module " << module;
        }

        // The assertion comes first because find would otherwise return the end of the map, which
        // must not be read.
        ASSERT_EQ (modules.count (analogIn), 1u) << id;
        EXPECT_EQ (modules.find (analogIn)->second->getStringAttribute ("NAME"), "Input") << id;
        EXPECT_EQ (modules.count (analogOut), 1u) << id;

        const auto isRack = definition->XgetDSPDeviceType() == 1;
        const auto hasDante = definition->XhasFlag (DeviceFlag::dante);
        // A rack's schematic must have the logic modules whatever its logic counts are; a compact
        // device needs them only if it has logic inputs.
        const auto hasLogic = isRack || definition->XgetNumLogicInputs() > 0;

        // The count must be one or zero exactly, so a Dante module left in the schematic of a
        // device without Dante fails too.
        for (auto module : { danteIn, danteOut })
            EXPECT_EQ (modules.count (module), hasDante ? 1u : 0u) << id << " module " << module;

        for (auto module : { logicIn, logicOut })
            EXPECT_EQ (modules.count (module), hasLogic ? 1u : 0u) << id << " module " << module;

        // A compact design's IO modules carry the device's channels.
        if (! isRack)
        {
            EXPECT_EQ (modules.find (analogIn)->second->getIntAttribute ("NUM_IN"), definition->XgetNumInputs()) << id;
            // The output module also keeps its size in NUM_IN: what goes into that module is what
            // leaves the device, so it is compared with the number of outputs.
            EXPECT_EQ (modules.find (analogOut)->second->getIntAttribute ("NUM_IN"), definition->XgetNumOutputs()) << id;

            if (hasDante)
            {
                EXPECT_EQ (modules.find (danteIn)->second->getIntAttribute ("NUM_IN"), definition->XgetNumNetworkInputs()) << id;
            }

            if (hasLogic)
            {
                EXPECT_EQ (modules.find (logicIn)->second->getIntAttribute ("NUM_IN"), definition->XgetNumLogicInputs()) << id;
            }
        }
    }
}

TEST (DeviceCatalogue, WallPanelsGetTheirLayoutOverTheirPicture)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    constexpr int imageElement = 112101, miniButton = 113000, miniDial = 113001, pelmaControl = 113003;

    // A null picture marks a panel that has none, and its row skips the picture checks. The last
    // three columns are exact counts, so a zero means that kind of control must not occur.
    struct Panel { int id; const char* child; const char* element; int xmlType; const char* picture; int buttons; int dials; int pelma; };
    const Panel panels[] = {
        { 700110, "PanelMini_Mini_S4K1_xml", "MINI_PANEL", 6, "Mini_S4K1_png", 4, 1, 0 },
        { 700111, "PanelMini_Mini_K1_xml", "MINI_PANEL", 6, "Mini_K1_png", 0, 1, 0 },
        { 701021, "Pelma_Panel_xml", "PELMA_PANEL", 13, nullptr, 0, 0, 6 },
    };

    for (const auto& panel : panels)
    {
        auto* definition = device (panel.id);
        ASSERT_NE (definition, nullptr) << panel.id;
        EXPECT_EQ (definition->XgetChild(), panel.child) << panel.id;

        const auto root = parseResource (panel.child);
        ASSERT_NE (root, nullptr) << panel.child;
        ASSERT_NE (root->getChildByName ("TAVRIN_HEADER"), nullptr) << panel.child;
        // The header's XML type differs by panel kind, 6 for the mini panels and 13 for the Pelma
        // panel, where the schematics above have 1.
        EXPECT_EQ (root->getChildByName ("TAVRIN_HEADER")->getIntAttribute ("XML_TYPE"), panel.xmlType) << panel.child;

        auto* layout = root->getChildByName (panel.element);
        ASSERT_NE (layout, nullptr) << panel.child;
        EXPECT_NE (manager().XgetDefinition (layout->getIntAttribute ("DEF_ID")), nullptr) << panel.child;

        // Holds pointers into root, which lives until the end of this pass, so the picture can
        // later be compared by address.
        const auto components = componentsOf (*layout);
        EXPECT_EQ ((int) components.count (miniButton), panel.buttons) << panel.child;
        EXPECT_EQ ((int) components.count (miniDial), panel.dials) << panel.child;
        EXPECT_EQ ((int) components.count (pelmaControl), panel.pelma) << panel.child;

        for (const auto& [control, element] : components)
        {
            EXPECT_NE (manager().XgetDefinition (control), nullptr) << panel.child << " " << control;
            // The right and lower edges may touch the border but not cross it: a control at X 300
            // with WIDTH 100 just fits a layout 400 wide.
            EXPECT_LE (element->getIntAttribute ("X") + element->getIntAttribute ("WIDTH"), layout->getIntAttribute ("WIDTH")) << panel.child;
            EXPECT_LE (element->getIntAttribute ("Y") + element->getIntAttribute ("HEIGHT"), layout->getIntAttribute ("HEIGHT")) << panel.child;
        }

        if (panel.picture == nullptr)
            continue;

        // A mini panel shows its picture, 400 x 400, under its controls.
        ASSERT_EQ (components.count (imageElement), 1u) << panel.child;
        auto* image = components.find (imageElement)->second;
        EXPECT_EQ (image->getStringAttribute ("IMAGE"), panel.picture) << panel.child;
        EXPECT_EQ (resourceImage (panel.picture).getBounds(), juce::Rectangle<int> (400, 400)) << panel.picture;
        // Comparing addresses checks the position: the picture must be the very first child of any
        // kind, since a control placed before it would end up beneath it.
        EXPECT_EQ (layout->getFirstChildElement(), image) << panel.child << ": the picture lies under the controls";
    }
}

TEST (DeviceCatalogue, TheIconsTheViewsNameInCodeAreImagesOfTheirSizes)
{
    // No definitions are loaded here, because the icons are embedded resources asked for by name.
    // A name that is missing gives empty bounds, so the size comparison catches that as well as a
    // picture of the wrong size.
    struct Icon { const char* name; int width; int height; };
    const Icon icons[] = { { "device_default_png", 150, 15 }, { "device_dante_png", 52, 15 },
                           { "device_ip232_png", 50, 20 }, { "device_tavrin_png", 66, 20 } };

    for (const auto& icon : icons)
        EXPECT_EQ (resourceImage (icon.name).getBounds(), juce::Rectangle<int> (icon.width, icon.height)) << icon.name;
}
