/*
 * Checks the behaviour that devices share, using concrete device types in a fixture's project and
 * fake discovered devices in place of hardware. A typical test adds or loads a device, maps it by
 * key or by control address, and reads back saved attributes, property rows, bill entries, compile
 * results or drawing entities. Mapping by key looks the fake up in the fixture's registry, and the
 * mapped device then listens to it. Answers such as login and online state follow the fake's
 * current fields, so a test can change a field and ask again without a new mapping.
 */
#include "XDeviceTestObjects.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XDXFEntities.h"

#include "devices/XHalvoranDevice.h"
#include "foundation/XDXFExportState.h"

#include "model/XBOMItem.h"
#include "model/XObjectPropertyTable.h"

namespace
{
    using namespace DeviceTestDefinitions;

    // Holds copies of the values and not the entries, because the table they come from ends with
    // makerRows.
    struct Rows
    {
        juce::String manufacturer, model;
        bool manufacturerReadOnly, modelReadOnly;
    };

    // Reads entry 20 for the manufacturer and entry 42 for the model, the same ids the tests write
    // with XsetPropertyValue. The device has to supply both rows, since the entries are used
    // directly.
    Rows makerRows (XComponent& device)
    {
        XObjectPropertyTable table;
        EXPECT_TRUE (device.XfillPropertyList (table, true, true));
        const auto* manufacturer = table.XgetEntry (20);
        const auto* model = table.XgetEntry (42);
        return { manufacturer->XgetValue().toString(), model->XgetValue().toString(),
                 manufacturer->XisReadOnly(), model->XisReadOnly() };
    }

    // Keeps the order of the input, so the first element found is the first of its type in the
    // drawing.
    std::vector<XDXFEntity> entitiesOfType (const std::vector<XDXFEntity>& entities, const juce::String& type)
    {
        std::vector<XDXFEntity> found;

        for (const auto& entity : entities)
            if (entity.type == type)
                found.push_back (entity);

        return found;
    }

    // Returns the options text of the bill entry the device fills in; an empty string means that
    // nothing is fitted.
    juce::String describe (XComponent& device)
    {
        auto item = std::make_unique<XBOMItem>();
        // Taken before the call because item is passed by reference together with the list and may
        // be handed over to it. Both live until the return, so the entry can be read in either
        // case.
        auto* entry = item.get();
        juce::OwnedArray<XBOMItem> list;
        bool added = false;
        int equipment = 0, cables = 0;
        device.XfillBOMList (item, true, added, list, true, equipment, cables);
        EXPECT_TRUE (added);
        return entry->deviceOptions.get();
    }

    /** The element of a device read into a new device of the type in the project. */
    XGenericDevice* loadGeneric (DeviceFixture& fixture, const juce::String& attributes)
    {
        auto created = XBaseObject::XcreateObject (dantePanelBox, &fixture.project);
        // The attributes are pasted right behind the quoted id, so a text that is not empty has to
        // start with a space.
        auto element = juce::parseXML ("<GENERIC_DEVICE DEF_ID=\"701004\"" + attributes + "/>");
        EXPECT_NE (element, nullptr);
        EXPECT_TRUE (created->XloadXML (*element)) << attributes;
        // The typed pointer is taken before the move. From then on the project owns the device,
        // and the pointer is good for as long as the project keeps it.
        auto* device = dynamic_cast<XGenericDevice*> (created.get());
        fixture.project.XaddChild (std::move (created));
        return device;
    }
}

//==============================================================================
TEST (DravikBaseDevice, TheMappingIsSavedAsASignedKeyAndTheControlAddress)
{
    DeviceFixture fixture;
    // The key is 2^64 - 2. Read as a signed 64 bit number it is -2, which is the text expected in
    // the saved attribute.
    XFakeDiscoveredDevice physical (0xFFFFFFFFFFFFFFFEull);
    fixture.registry.add (physical);

    auto* device = fixture.add<XGenericDevice> (slotBox);
    const auto unmapped = savedAttributes (*device);
    // Without a mapping both attributes are left out altogether, not written as zero or as an
    // empty text.
    EXPECT_FALSE (unmapped.contains ("MAPPED_DEVICE_ID")) << unmapped;
    EXPECT_FALSE (unmapped.contains ("MAPPED_CONTROL_IP")) << unmapped;

    ASSERT_TRUE (device->XmapPhysicalDevice (physical.deviceKey));
    ASSERT_TRUE (device->XsetMappedIPAddress ("10.1.2.3"));
    const auto mapped = savedAttributes (*device);
    // The leading space keeps a longer attribute name with the same ending from matching.
    EXPECT_TRUE (mapped.contains (" MAPPED_DEVICE_ID=\"-2\"")) << mapped;
    EXPECT_TRUE (mapped.contains (" MAPPED_CONTROL_IP=\"10.1.2.3\"")) << mapped;
    // The key has to come before the address. The checks above rule out an index of -1, which
    // would pass here for a missing key.
    EXPECT_LT (mapped.indexOf ("MAPPED_DEVICE_ID"), mapped.indexOf ("MAPPED_CONTROL_IP"));
}

TEST (DravikBaseDevice, LoadingMapsOnlyAKeyAboveZero)
{
    struct Case
    {
        const char* name;
        const char* key;
        juce::uint64 storedKey;
        bool attached;
    };

    // A key above zero is stored even if no such device is registered, and the device then stays
    // unattached. The negative key is stored as its unsigned pattern, 2^64 - 101, and stays
    // unattached although a fake with exactly that key is registered. It is therefore the sign
    // that prevents the mapping, not a failed search.
    const Case cases[] =
    {
        { "known positive key", "101", 101, true },
        { "unknown positive key", "202", 202, false },
        { "zero", "0", 0, false },
        { "negative", "-101", (juce::uint64) (juce::int64) -101, false },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case keeps devices and registrations of the previous one out of
        // the result.
        DeviceFixture fixture;
        XFakeDiscoveredDevice known (101);
        XFakeDiscoveredDevice negative ((juce::uint64) (juce::int64) -101);
        fixture.registry.add (known);
        fixture.registry.add (negative);

        auto* device = loadGeneric (fixture, juce::String (" MAPPED_DEVICE_ID=\"") + c.key + "\"");
        ASSERT_NE (device, nullptr) << c.name;
        EXPECT_EQ (device->getMappedDeviceKey(), c.storedKey) << c.name;
        EXPECT_EQ (device->getMappedPhysicalDevice() != nullptr, c.attached) << c.name;
    }
}

TEST (DravikBaseDevice, ALoadedControlAddressGivesItsKeyWithoutMarkingTheDeviceModified)
{
    DeviceFixture fixture;
    auto* withAddress = loadGeneric (fixture, " MAPPED_CONTROL_IP=\"192.168.1.20\"");
    EXPECT_EQ (withAddress->getControlIPKey(), 0x0F000000C0A80114ull);
    EXPECT_FALSE (withAddress->XisModified());

    auto* without = loadGeneric (fixture, "");
    EXPECT_EQ (without->getControlIPKey(), 0x0F00000000000000ull);
    EXPECT_TRUE (without->getMappedControlIP().isEmpty());
}

TEST (DravikBaseDevice, AClonedDeviceStartsUnmapped)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    fixture.registry.add (physical);

    auto* device = fixture.add<XGenericDevice> (dantePanelBox, &physical);
    // The source gets an address as well as a mapping, so that the clone has both to leave behind.
    ASSERT_TRUE (device->XsetMappedIPAddress ("10.0.0.1"));

    auto clone = XBaseObject::XcreateObject (dantePanelBox, &fixture.project);
    device->XobjectClone (*clone, true);
    auto* copy = dynamic_cast<XGenericDevice*> (clone.get());
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getMappedDeviceKey(), 0u);
    EXPECT_EQ (copy->getMappedPhysicalDevice(), nullptr);
    EXPECT_TRUE (copy->getMappedControlIP().isEmpty());
    // The one listener is the original; a cloned device that registered itself would make it two.
    EXPECT_EQ (physical.statusListeners.size(), 1u);
}

TEST (DravikBaseDevice, MappingAndTheControlAddressMarkTheDeviceModified)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    fixture.registry.add (physical);
    auto* device = fixture.add<XGenericDevice> (slotBox);

    // No device with the key 999 is registered, so the mapping fails and must leave the modified
    // flag alone.
    EXPECT_FALSE (device->XmapPhysicalDevice (999));
    EXPECT_FALSE (device->XisModified()) << "a failed mapping of an unmapped device changes nothing";

    // The order matters: the second change undoes the first and the fourth undoes the third, so
    // each call finds something to change and can return true.
    const std::function<bool()> changes[] =
    {
        [&] { return device->XmapPhysicalDevice (101); },
        [&] { return device->XunmapPhysicalDevice(); },
        [&] { return device->XsetMappedIPAddress ("10.0.0.1"); },
        [&] { return device->XclearMappedIPAddress(); },
    };

    for (size_t i = 0; i < std::size (changes); ++i)
    {
        // Cleared before each change, otherwise the flag set by the previous one would hide a
        // change that does not set it.
        device->XsetModifiedState (false);
        EXPECT_TRUE (changes[i]()) << i;
        EXPECT_TRUE (device->XisModified()) << i;
    }
}

//==============================================================================
TEST (DravikBaseDevice, TheDefinitionAnswersAndTheDefaultsWithoutOne)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    physical.modelName = "Found Model";
    physical.imageName = "found_png";
    fixture.registry.add (physical);

    auto* defined = fixture.add<XGenericDevice> (dantePanelBox);
    EXPECT_EQ (defined->XgetModelName(), "Dante Panel Box");
    EXPECT_EQ (defined->XgetDeviceImageName(), "Dante_Symbol_png");
    EXPECT_TRUE (defined->XhasConfigMap());
    EXPECT_FALSE (defined->XhasControlMap());
    // The qualified call bypasses the override, so this compares the device's own answer with that
    // of the base class.
    EXPECT_EQ (defined->XgetComponentID(), defined->XBaseObject::XgetComponentID());
    EXPECT_EQ (defined->XgetIOCount (2, XIO::input), 3);
    EXPECT_EQ (defined->XgetIOCount (2, XIO::output), 3);
    ASSERT_TRUE (defined->XmapPhysicalDevice (101));
    // For the image the attached device goes before the definition, while for the model name the
    // definition goes first. "Found Model" therefore does not show up on this device.
    EXPECT_EQ (defined->XgetDeviceImageName(), "found_png");
    EXPECT_EQ (defined->XgetModelName(), "Dante Panel Box");

    auto* undefined = fixture.add<XGenericDevice> (undefinedBox, &physical);
    // With no definition to name the model, the name comes from the attached device.
    EXPECT_EQ (undefined->XgetModelName(), "Found Model");
    EXPECT_TRUE (undefined->XisFixedArchitecture());
    EXPECT_FALSE (undefined->XhasConfigMap());
    EXPECT_EQ (undefined->XgetControlProtocolID(), 9999999);

    undefined->XunmapPhysicalDevice();
    // Once unmapped, neither source is left: the image falls back to the default picture and the
    // model name to an empty text.
    EXPECT_EQ (undefined->XgetDeviceImageName(), "device_default_png");
    EXPECT_EQ (undefined->XgetModelName(), "");

    auto* thirdParty = fixture.add<X3rdPartyDevice> (thirdPartyBox);
    // The fallback to the generic object is logged, so the capture has to exist before the id is
    // asked for.
    XLogCapture log;
    EXPECT_EQ (thirdParty->XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_TRUE (log.hasMessage ("XDravikBaseDevice::XgetNetworkViewGUIObjectID: Cannot obtain Network View Object "
                                 "ID! Trying Generic Object"));
}

TEST (DravikBaseDevice, TheSeriesModelsAreTheRackDefinitionsAndNoneWithoutOne)
{
    // The added definition gives the first device its series models; the other two show the empty
    // list for a definition without the attribute and for no definition.
    DeviceFixture fixture (juce::String (DeviceTestDefinitions::rackDevices)
                           + "<DEFINITION ID=\"701007\" NAME=\"Series Box\" DESC=\"Series Box\" SERIES_MODEL=\"SB-8  SB-16\"/>");
    auto* series = fixture.add<XGenericDevice> (undefinedBox);
    auto* noSeries = fixture.add<XGenericDevice> (dantePanelBox);
    auto* noDefinition = fixture.add<X3rdPartyDevice> (thirdPartyBox);

    // The definition separates the models by two spaces, and no empty entry may arise between
    // them.
    EXPECT_EQ (series->XgetSeriesModel(), juce::StringArray ("SB-8", "SB-16"));
    EXPECT_TRUE (noSeries->XgetSeriesModel().isEmpty());
    EXPECT_TRUE (noDefinition->XgetSeriesModel().isEmpty());
}

TEST (DravikBaseDevice, AFittedDanteCardGivesADanteOptionDeviceAConfigurationMap)
{
    DeviceFixture fixture;
    auto* device = fixture.add<XGenericDevice> (slotBox);
    EXPECT_FALSE (device->XhasConfigMap());

    // The same device changes its answer once the card is fitted, so an answer obtained earlier
    // does not stay valid.
    ASSERT_TRUE (device->XsetDanteOptionCardByID (danteD));
    EXPECT_TRUE (device->XhasConfigMap());
}

TEST (DravikBaseDevice, MakerRowsAreTheUsersOnlyForAnUnknownMaker)
{
    DeviceFixture fixture;

    // This definition names its maker "Unknown", which leaves the rows open to the user. Until
    // something is entered they show the definition's texts.
    auto* unknownMaker = fixture.add<XGenericDevice> (slotBox);
    auto rows = makerRows (*unknownMaker);
    EXPECT_EQ (rows.manufacturer, "Unknown");
    EXPECT_EQ (rows.model, "Some Box");
    EXPECT_FALSE (rows.manufacturerReadOnly);

    unknownMaker->XsetPropertyValue (20, "Other Maker");
    unknownMaker->XsetPropertyValue (42, "Other Model");
    rows = makerRows (*unknownMaker);
    EXPECT_EQ (rows.manufacturer, "Other Maker");
    EXPECT_EQ (rows.model, "Other Model");
    EXPECT_FALSE (rows.manufacturerReadOnly);
    EXPECT_FALSE (rows.modelReadOnly);

    auto* knownMaker = fixture.add<XGenericDevice> (dantePanelBox);
    // Values are written here too, but the rows go on showing the definition's maker and model and
    // are read only.
    knownMaker->XsetPropertyValue (20, "Other Maker");
    knownMaker->XsetPropertyValue (42, "Other Model");
    rows = makerRows (*knownMaker);
    EXPECT_EQ (rows.manufacturer, "Acme");
    EXPECT_EQ (rows.model, "Acme Box");
    EXPECT_TRUE (rows.manufacturerReadOnly);
    EXPECT_TRUE (rows.modelReadOnly);

    // Without a definition there is no known maker either, so the user's text stands and stays
    // editable.
    auto* undefined = fixture.add<XGenericDevice> (undefinedBox);
    undefined->XsetPropertyValue (20, "Own Maker");
    rows = makerRows (*undefined);
    EXPECT_EQ (rows.manufacturer, "Own Maker");
    EXPECT_FALSE (rows.manufacturerReadOnly);
}

TEST (DravikBaseDevice, TheBillOfMaterialPrefersTheUsersTextsAndCountsTheCardsByName)
{
    DeviceFixture fixture;

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> slotCards;
        bool dante;
        const char* description;
    };

    // Cards are counted by name across the slots: A in slots 0 and 2 and B in slot 5 give "2 x
    // (A), 1 x (B)", and the Dante card comes last. In the third case B is fitted first, but A is
    // still listed first, so the text does not follow the order of fitting.
    const Case cases[] =
    {
        { "cards and Dante", { { 0, cardA }, { 2, cardA }, { 5, cardB } }, true, "2 x (A), 1 x (B), 1 x (D)" },
        { "Dante alone", {}, true, "1 x (D)" },
        { "cards alone", { { 7, cardB }, { 1, cardA } }, false, "1 x (A), 1 x (B)" },
        { "nothing fitted", {}, false, "" },
    };

    for (const auto& c : cases)
    {
        auto* device = fixture.add<XGenericDevice> (slotBox);

        for (const auto& [slot, card] : c.slotCards)
        {
            ASSERT_TRUE (device->XsetSlotCardByID (slot, card)) << c.name;
        }

        if (c.dante)
        {
            ASSERT_TRUE (device->XsetDanteOptionCardByID (danteD)) << c.name;
        }

        EXPECT_EQ (describe (*device), c.description) << c.name;
    }

    auto* known = fixture.add<XGenericDevice> (dantePanelBox);
    // The property row of this device would keep showing the definition's model, yet the bill
    // takes the text stored here. No maker is entered, so the manufacturer remains that of the
    // definition.
    known->XsetPropertyValue (42, "User Model");
    auto item = std::make_unique<XBOMItem>();
    // Kept for the checks below, since the item may have moved into the list by then; the list
    // lives to the end of the test.
    auto* entry = item.get();
    juce::OwnedArray<XBOMItem> list;
    bool added = false;
    int equipment = 0, cables = 0;
    known->XfillBOMList (item, true, added, list, true, equipment, cables);
    EXPECT_EQ (entry->manufacturer.get(), "Acme");
    EXPECT_EQ (entry->model.get(), "User Model");
    EXPECT_EQ (entry->name.get(), known->XgetName());

    // An empty item has to be reported in the log, and the call must still return normally.
    std::unique_ptr<XBOMItem> none;
    XLogCapture log;
    known->XfillBOMList (none, true, added, list, true, equipment, cables);
    EXPECT_TRUE (log.hasMessage ("XDravikBaseDevice::XfillBOMList: null bomData"));
}

//==============================================================================
TEST (DravikBaseDevice, ADuplicateControlAddressMustMatchExactlyAndNamesTheDevice)
{
    DeviceFixture fixture;
    XFakeTextLookup texts;
    auto* device = fixture.add<XGenericDevice> (slotBox);
    device->XsetName ("Box 1");
    device->XsetMappedIPAddress ("192.168.1.20");

    juce::String message;
    // The first text is a prefix of the stored address and the second is the same address with
    // leading zeros. Neither is a duplicate, because the spelling has to agree and not just the
    // meaning, and a call that finds none leaves the message empty.
    EXPECT_FALSE (device->XcheckDuplicateMappedIP ("192.168.1.2", message));
    EXPECT_FALSE (device->XcheckDuplicateMappedIP ("192.168.001.20", message));
    EXPECT_TRUE (message.isEmpty());

    EXPECT_TRUE (device->XcheckDuplicateMappedIP ("192.168.1.20", message));
    // The fake lookup answers with the row number, which exposes how the message is put together:
    // row 233, the address, row 234, the device name, row 235, with no separators added.
    EXPECT_EQ (message, "message row 233192.168.1.20message row 234Box 1message row 235");
}

TEST (DravikBaseDevice, DanteOutputsNeedALabelOfTheirOwn)
{
    DeviceFixture fixture;
    XFakeTextLookup texts;
    auto* device = fixture.add<XGenericDevice> (dantePanelBox);
    auto* first = device->XgetOutputPoint (0);
    auto* second = device->XgetOutputPoint (1);
    ASSERT_NE (second, nullptr);
    ASSERT_EQ (first->getPointType(), 2);
    first->xsetLabel ("Main");

    juce::String error;
    // Two different refusals follow: an empty label gives row 224, and a label that another output
    // already carries gives row 225 followed by that label.
    EXPECT_FALSE (device->XvalidateIOPointLabel (false, second, second, "", error));
    EXPECT_EQ (error, "message row 224");
    EXPECT_FALSE (device->XvalidateIOPointLabel (false, second, second, "Main", error));
    EXPECT_EQ (error, "message row 225Main");

    // Emptied so that the last check can show that accepted labels write no error.
    error = {};
    // The point under test must not count as its own duplicate, or confirming an unchanged label
    // would fail.
    EXPECT_TRUE (device->XvalidateIOPointLabel (false, first, first, "Main", error)) << "its own label again";
    EXPECT_TRUE (device->XvalidateIOPointLabel (false, second, second, "Side", error));
    EXPECT_TRUE (device->XvalidateIOPointLabel (false, device->XgetInputPoint (0), nullptr, "", error))
        << "inputs follow the general rule";
    EXPECT_TRUE (error.isEmpty());
}

//==============================================================================
TEST (DravikBaseDevice, TheGenericCompileRefusesUnmappedDevicesWithErrorCodeOne)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    physical.name = "Rack 7";
    physical.proxyOnline = 1;
    fixture.registry.add (physical);

    // The 9s and the name "untouched" reveal fields that the compile did not write. After the
    // first compile sync is still 9, whereas a device without a configuration map gets 3 even when
    // it is refused.
    struct Outputs
    {
        bool mapped = true;
        juce::String name = "untouched";
        juce::uint8 online = 9;
        int sync = 9;
        int error = 0;
    };

    // The compile returns true for a refused device as well and leaves the message empty. A caller
    // has to look at the mapped flag and the error code, 1 for refused and 0 for accepted, to tell
    // the two apart.
    const auto compile = [] (XBaseDevice& device)
    {
        Outputs out;
        juce::String message;
        EXPECT_TRUE (device.XcompileDevice ({}, out.mapped, out.name, out.online, out.sync, message, out.error));
        EXPECT_TRUE (message.isEmpty());
        return out;
    };

    // This type has a configuration map, so for it being mapped means having a physical device
    // attached.
    auto* configMapped = fixture.add<XGenericDevice> (dantePanelBox);
    auto out = compile (*configMapped);
    EXPECT_FALSE (out.mapped);
    EXPECT_EQ (out.error, 1);
    EXPECT_EQ (out.sync, 9);

    ASSERT_TRUE (configMapped->XmapPhysicalDevice (101));
    out = compile (*configMapped);
    EXPECT_TRUE (out.mapped);
    EXPECT_EQ (out.sync, 0);
    EXPECT_EQ (out.online, 1);
    EXPECT_EQ (out.name, "Rack 7");
    EXPECT_EQ (out.error, 0);

    // With a proxy the online value was proxyOnline, 1. Without one it is storedOnline, 2, and no
    // new mapping is needed because the state is read during the compile.
    physical.proxy = false;
    physical.storedOnline = 2;
    EXPECT_EQ (compile (*configMapped).online, 2) << "without proxy, the stored state";

    // This type has no configuration map, so the control address decides. The address alone makes
    // the device mapped and serves as its name, while online is 0 and sync stays at 3.
    auto* controlMapped = fixture.add<XGenericDevice> (slotBox);
    out = compile (*controlMapped);
    EXPECT_FALSE (out.mapped);
    EXPECT_EQ (out.sync, 3);
    EXPECT_EQ (out.error, 1);

    controlMapped->XsetMappedIPAddress ("10.0.0.9");
    out = compile (*controlMapped);
    EXPECT_TRUE (out.mapped);
    EXPECT_EQ (out.sync, 3);
    EXPECT_EQ (out.online, 0);
    EXPECT_EQ (out.name, "10.0.0.9");
    EXPECT_EQ (out.error, 0);
}

TEST (DravikBaseDevice, FirmwareSupportAndLoginComeFromTheAttachedDevice)
{
    DeviceFixture fixture;

    struct Case
    {
        const char* name;
        DiscoveredDevice::Family family;
        bool proxy;
        std::optional<juce::uint32> word;
        int state;
    };

    // For a compactOrRack device with a proxy the word decides: 8 | 4 gives 0, 4 alone gives 1,
    // and 0 or no word gives 2, so the 8 outweighs the 4. The other families ignore the word:
    // dante gives 2 although 8 is set, and other gives 0 although the word is 0.
    const Case cases[] =
    {
        { "not supported", DiscoveredDevice::Family::compactOrRack, true, 8u | 4u, 0 },
        { "restricted", DiscoveredDevice::Family::compactOrRack, true, 4u, 1 },
        { "supported", DiscoveredDevice::Family::compactOrRack, true, 0u, 2 },
        { "no identity", DiscoveredDevice::Family::compactOrRack, true, std::nullopt, 2 },
        { "no proxy", DiscoveredDevice::Family::compactOrRack, false, 8u, 0 },
        { "Dante", DiscoveredDevice::Family::dante, true, 8u, 2 },
        { "other", DiscoveredDevice::Family::other, true, 0u, 0 },
    };

    for (const auto& c : cases)
    {
        XFakeDiscoveredDevice physical (101);
        physical.family = c.family;
        physical.proxy = c.proxy;
        physical.proxyStateWord = c.word;
        auto* device = fixture.add<XGenericDevice> (slotBox, &physical);
        EXPECT_EQ (device->XgetFirmwareSupportState(), c.state) << c.name;
        // The fake lasts for one pass of the loop, so the device attached to it leaves the project
        // before the fake is destroyed.
        fixture.project.XremoveChild (device);
    }

    // Having no password is not enough to be logged in: this device has none and still answers
    // false, because nothing is attached. The attached one below answers true without a password.
    auto* unattached = fixture.add<XGenericDevice> (slotBox);
    EXPECT_EQ (unattached->XgetFirmwareSupportState(), 0);
    EXPECT_FALSE (unattached->XhasDevicePassword());
    EXPECT_FALSE (unattached->XisDeviceLoggedIn());

    XFakeDiscoveredDevice physical (101);
    auto* device = fixture.add<XGenericDevice> (slotBox, &physical);
    EXPECT_FALSE (device->XhasDevicePassword());
    EXPECT_TRUE (device->XisDeviceLoggedIn()) << "no password";

    // The mapping stays as it is; both passwords are read from the fake when asked. A device
    // password alone ends the logged in state, and the same text as login password restores it.
    physical.devicePassword = "secret";
    EXPECT_TRUE (device->XhasDevicePassword());
    EXPECT_FALSE (device->XisDeviceLoggedIn());
    physical.loginPassword = "secret";
    EXPECT_TRUE (device->XisDeviceLoggedIn());
}

//==============================================================================
TEST (DravikBaseDevice, TheDrawingPlacesTheDevicePictureInsideTheBox)
{
    DeviceFixture fixture;
    // The export state outlives this test. It is emptied here so that the count of 1 below covers
    // this export alone, and again at the end for the tests that follow.
    XUtility::XgetDXFExportState().imageDefinitions.clear();
    auto* device = loadGeneric (fixture, " X=\"100\" Y=\"200\" WIDTH=\"90\" HEIGHT=\"80\"");

    juce::MemoryOutputStream dxf;
    int handles = 1000;
    ASSERT_TRUE (device->XexportDXF (dxf, { 0, 1000 }, { 0, 0 }, handles));
    const auto images = entitiesOfType (readDXFEntities (dxf.toString()), "IMAGE");
    ASSERT_EQ (images.size(), 1u);

    // Centred in a box 4 narrower than the device, 3 inside its left edge, hanging from 19 below its top.
    const auto scale = images[0].get (11).getDoubleValue();
    // In a DXF image entity group 11 is the length of one pixel along the width and group 13 the
    // width in pixels, so the product is the drawn width.
    const auto pictureWidth = scale * images[0].getInt (13);
    // The box starts at 100 + 3 = 103 and is 90 - 4 = 86 wide. Taking half of the spare width off
    // the insertion point must give 103 whatever the size of the picture.
    EXPECT_NEAR (images[0].get (10).getDoubleValue() - (86.0 - pictureWidth) / 2, 103.0, 0.01);
    // Group 20 is the lower edge, and adding the drawn height gives the top. Drawing coordinates
    // run upwards from 1000, so the top lies at 1000 - 200 - 19 = 781. Using the horizontal pixel
    // length for the height also requires undistorted proportions.
    EXPECT_NEAR (images[0].get (20).getDoubleValue() + scale * images[0].getInt (23), 1000 - 200 - 19, 0.01);
    ASSERT_EQ (XUtility::XgetDXFExportState().imageDefinitions.size(), 1);
    EXPECT_EQ (XUtility::XgetDXFExportState().imageDefinitions[0]->fileName, "Dante_Symbol_png");
    XUtility::XgetDXFExportState().imageDefinitions.clear();
}

TEST (DravikBaseDevice, TheModifiedStateReachesEveryDocument)
{
    DeviceFixture fixture;
    auto* device = fixture.add<XGenericDevice> (dantePanelBox);
    auto panel = XBaseObject::XcreateObject (130020, device);
    // Taken before the move, after which the device owns the panel.
    auto* document = dynamic_cast<XComponent*> (panel.get());
    device->XaddChild (std::move (panel));

    EXPECT_TRUE (device->XsetModifiedState (true));
    EXPECT_TRUE (device->XisModified());
    EXPECT_TRUE (document->XisModified());

    // Clearing has to travel down to the panel just as setting does.
    EXPECT_TRUE (device->XsetModifiedState (false));
    EXPECT_FALSE (device->XisModified());
    EXPECT_FALSE (document->XisModified());
}

TEST (DravikBaseDevice, TheCompactMakerIsTheDefinitionsOrTavrin)
{
    DeviceFixture fixture;
    // Makes the class name create this device type for the length of the test, so it has to be
    // declared before device 700700 is added.
    XScopedClassRegistration compactDeviceClass { "XDravikDSPDevice", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XHalvoranDevice>();
    } };

    // Built directly and outside the project, this device has no definition and falls back to
    // "Tavrin".
    XHalvoranDevice undefined;
    EXPECT_EQ (undefined.XgetManufacturerName(), "Tavrin");

    auto* defined = fixture.add<XHalvoranDevice> (700700);
    ASSERT_NE (defined, nullptr);
    EXPECT_EQ (defined->XgetManufacturerName(), "Compact Maker");
    EXPECT_EQ (defined->getWidth(), 250);
    EXPECT_EQ (defined->getHeight(), 120);
}

TEST (DravikBaseDevice, DestroyingAMappedDeviceUnregistersWithoutMarkingItsProjectModified)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    physical.danteCapable = true;

    // The device is created for the project but not added to it, so the test owns it and can
    // destroy it while the project and the fake live on.
    auto device = XBaseObject::XcreateObject (dantePanelBox, &fixture.project, &physical);
    ASSERT_EQ (physical.statusListeners.size(), 1u);
    // Cleared after creation, so that a flag found at the end can come from the destruction alone.
    fixture.project.XsetModifiedState (false);

    device.reset();
    // A listener left in one of these lists would refer to a destroyed device the next time the
    // fake notifies it.
    EXPECT_TRUE (physical.statusListeners.empty());
    EXPECT_TRUE (physical.danteListeners.empty());
    EXPECT_TRUE (physical.detailListeners.empty());
    EXPECT_FALSE (fixture.project.XisModified());
}
