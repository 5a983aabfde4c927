/*
 * Checks how a console device answers questions about itself: from its type's definition, from the
 * physical device attached to it, or from defaults when it has neither. Each test builds its own
 * DeviceFixture, fakes a discovered device where one is needed, adds a console and compares its
 * answers. A fake goes into the fixture's registry before a console is mapped to it by key. The
 * editor test registers XEditorRecord, which remembers the object it was opened for, so the choice
 * of child can be read back from the editor list.
 */
#include "XDeviceTestObjects.h"
#include "XLogCapture.h"

#include "containers/XControlPanelMiniContainer.h"
#include "containers/XControlPanelPCContainer.h"
#include "model/XBOMItem.h"
#include "model/XObjectPropertyTable.h"

namespace
{
    using namespace DeviceTestDefinitions;

    // No definition exists for this type, yet a console can still be created from it; that is how
    // the tests reach the fallback answers.
    constexpr int undefinedConsole = 200001;

    /** An editor stand-in: the type it was made as and the object it edits. */
    class XEditorRecord final : public XBaseObject
    {
    public:
        explicit XEditorRecord (void* context) : edited (static_cast<XBaseObject*> (context)) {}
        XBaseObject* edited;
    };

    XObjectClassRegistry::XCreator makeEditorCreator()
    {
        return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<XEditorRecord> (context);
        };
    }

    /** A panel of the type added to the device at a display order. */
    XBaseObject* addPanel (XTestConsole& device, int typeID, int displayOrder)
    {
        auto panel = XBaseObject::XcreateObject (typeID, &device);
        // The raw pointer is taken before the move, because the unique_ptr is null afterwards. The
        // device then owns the panel, and the returned pointer stays usable while the device keeps
        // that child.
        auto* added = panel.get();
        device.XaddChild (std::move (panel));
        added->XsetDisplayOrder (displayOrder);
        return added;
    }
}

//==============================================================================
TEST (HalvoranBaseDevice, IOCountsOfTheThreeKindsComeFromTheDefinitionMappedOrNot)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    // Keys are type and direction. The definition gives no count for { 4, 2 } and { 7, 0 }, so 11
    // and 12 can come from the unit alone. The 99 contradicts the definition's 4 for { 4, 0 }: a
    // mapped console must still answer 4.
    physical.ioCounts[{ 4, 2 }] = 11;
    physical.ioCounts[{ 7, 0 }] = 12;
    physical.ioCounts[{ 4, 0 }] = 99;
    fixture.registry.add (physical);

    struct Case
    {
        int type, direction, unmapped, mapped;
    };

    const Case cases[] =
    {
        { 4, 0, 4, 4 }, { 4, 1, 2, 2 }, { 2, 0, 6, 6 }, { 2, 1, 5, 5 }, { 5, 0, 3, 3 }, { 5, 1, 1, 1 },
        { 4, 2, 0, 11 }, { 7, 0, 0, 12 },
    };

    auto* device = fixture.add<XTestConsole> (console);
    ASSERT_NE (device, nullptr);

    for (const auto& c : cases)
        EXPECT_EQ (device->XgetIOCount (c.type, c.direction), c.unmapped) << c.type << ", " << c.direction;

    ASSERT_TRUE (device->XmapPhysicalDevice (101));

    for (const auto& c : cases)
        EXPECT_EQ (device->XgetIOCount (c.type, c.direction), c.mapped) << c.type << ", " << c.direction;

    auto* undefined = fixture.add<XTestConsole> (undefinedConsole, &physical);
    EXPECT_EQ (undefined->XgetIOCount (4, 0), 99) << "without a definition the attached device answers";
}

TEST (HalvoranBaseDevice, TheDefinitionAnswersAndTheDefaultsWithoutOne)
{
    DeviceFixture fixture;
    auto* device = fixture.add<XTestConsole> (console);
    EXPECT_EQ (device->getWidth(), 200);
    EXPECT_EQ (device->getHeight(), 300);
    EXPECT_EQ (device->XgetModelName(), "Console 4");
    EXPECT_EQ (device->XgetMaxAudioIO(), 64);
    EXPECT_TRUE (device->XhasConfigMap());
    EXPECT_FALSE (device->XhasFixedModules());
    EXPECT_EQ (device->XgetManufacturerName(), "Unknown");
    // The qualified call skips virtual dispatch and runs the base version, so equality means the
    // console gives no different ID of its own.
    EXPECT_EQ (device->XgetComponentID(), device->XBaseObject::XgetComponentID());

    auto* undefined = fixture.add<XTestConsole> (undefinedConsole);
    EXPECT_FALSE (undefined->XhasConfigMap());
    EXPECT_EQ (undefined->XgetMaxAudioIO(), 0);

    XLogCapture log;
    EXPECT_EQ (undefined->XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_TRUE (log.hasMessage ("XHalvoranBaseDevice::XgetNetworkViewGUIObjectID: Cannot obtain Network View Object "
                                 "ID! Trying Generic Object"));

    // Rows 20 and 42 hold the maker and the model. Without a definition the values set here are
    // what the parts list reports, and row 42 stays editable in the property table.
    undefined->XsetPropertyValue (20, "Own Maker");
    undefined->XsetPropertyValue (42, "Own Model");
    XObjectPropertyTable table;
    ASSERT_TRUE (undefined->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (20)->XgetValue().toString(), "Own Maker");
    EXPECT_FALSE (table.XgetEntry (42)->XisReadOnly());

    auto item = std::make_unique<XBOMItem>();
    auto* entry = item.get();
    juce::OwnedArray<XBOMItem> list;
    bool added = false;
    int equipment = 0, cables = 0;
    undefined->XfillBOMList (item, true, added, list, true, equipment, cables);
    EXPECT_EQ (entry->manufacturer.get(), "Own Maker");
    EXPECT_EQ (entry->model.get(), "Own Model");
    EXPECT_FALSE (entry->deviceOptions.isPresent()) << "no cards, no description";
}

TEST (HalvoranBaseDevice, EveryLoadMapsAKeyAboveZero)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        bool attached;
        // The expected key after loading. The low 32 bits hold the mapped address, one byte per
        // part: a last part of 20 gives the final 14 in hex. Without an address these bits are
        // zero.
        juce::uint64 ipKey;
    };

    // A key of 101 finds the registered unit. The key -3 attaches nothing but is still written
    // back on saving, while 0 is treated as no mapping and is dropped.
    const Case cases[] =
    {
        { "positive key", " MAPPED_DEVICE_ID=\"101\"", true, 0x0F00000000000000ull },
        { "zero key", " MAPPED_DEVICE_ID=\"0\"", false, 0x0F00000000000000ull },
        { "negative key", " MAPPED_DEVICE_ID=\"-3\"", false, 0x0F00000000000000ull },
        { "control address", " MAPPED_CONTROL_IP=\"192.168.1.20\"", false, 0x0F000000C0A80114ull },
    };

    for (const auto& c : cases)
    {
        DeviceFixture fixture;
        XFakeDiscoveredDevice physical (101);
        fixture.registry.add (physical);

        auto device = XBaseObject::XcreateObject (console, &fixture.project);
        auto element = juce::parseXML (juce::String ("<COMPONENT DEF_ID=\"200000\"") + c.attributes + "/>");
        ASSERT_TRUE (device->XloadXML (*element)) << c.name;

        auto* loaded = dynamic_cast<XTestConsole*> (device.get());
        EXPECT_EQ (loaded->getMappedPhysicalDevice() != nullptr, c.attached) << c.name;
        EXPECT_EQ (loaded->getControlIPKey(), c.ipKey) << c.name;

        const auto saved = savedAttributes (*loaded);
        // The search for "0" includes its quotes, so the 0 inside 101 does not match. The
        // attribute is expected for 101 and -3, and absent for 0 and for the row that never had
        // it.
        EXPECT_EQ (saved.contains ("MAPPED_DEVICE_ID"), juce::String (c.attributes).contains ("MAPPED_DEVICE_ID=\"")
                                                          && ! juce::String (c.attributes).contains ("\"0\""))
            << c.name << ": " << saved;
    }
}

TEST (HalvoranBaseDevice, TheDantePushIgnoresTheSkipFlag)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice physical (101);
    physical.danteCapable = true;
    physical.danteInputs = 1;
    physical.danteOutputs = 2;
    fixture.registry.add (physical);
    auto* device = fixture.add<XTestConsole> (console, &physical);

    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (pushed, false, true, message));
    // Two outputs give two label requests, then the one input gives one clear. The push succeeds
    // yet leaves the pushed list empty.
    EXPECT_EQ (physical.requests.joinIntoString (" | "), "label 0  | label 1  | clear 0");
    EXPECT_TRUE (pushed.isEmpty());
}

TEST (HalvoranBaseDevice, FirmwareAndLoginNeedACompactDeviceWithAProxy)
{
    DeviceFixture fixture;
    XFakeDiscoveredDevice dante (101);
    dante.family = DiscoveredDevice::Family::dante;
    // The compact unit below has the same password, so the differing answers come from the family
    // and the proxy state, not from a missing password.
    dante.devicePassword = "secret";
    auto* onDante = fixture.add<XTestConsole> (console, &dante);
    EXPECT_EQ (onDante->XgetFirmwareSupportState(), 0);
    EXPECT_FALSE (onDante->XhasDevicePassword());
    EXPECT_FALSE (onDante->XisDeviceLoggedIn());

    XFakeDiscoveredDevice compact (102);
    compact.proxyStateWord = 4u;
    compact.devicePassword = "secret";
    compact.loginPassword = "secret";
    auto* onCompact = fixture.add<XTestConsole> (console, &compact);
    EXPECT_EQ (onCompact->XgetFirmwareSupportState(), 1);
    EXPECT_TRUE (onCompact->XhasDevicePassword());
    EXPECT_TRUE (onCompact->XisDeviceLoggedIn());
}

TEST (HalvoranBaseDevice, TheFirstChildDecidesWhichEditorsOpen)
{
    DeviceFixture fixture;
    XScopedClassRegistration panelEditors { "XControlPanelEditor", makeEditorCreator() };
    XScopedClassRegistration miniEditors { "XMiniControlPanelEditor", makeEditorCreator() };

    auto* empty = fixture.add<XTestConsole> (console);
    // Starts at 5 so that the expected 0 shows the failing call wrote it.
    int kind = 5;
    juce::OwnedArray<XBaseObject> editors;
    XLogCapture log;
    EXPECT_FALSE (empty->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 0);
    EXPECT_TRUE (log.hasMessage ("XHalvoranBaseDevice::XcreateObjectEditor: Not able to obtain child for device"));

    auto* pcDevice = fixture.add<XTestConsole> (console);
    auto* first = addPanel (*pcDevice, 130007, 0);
    auto* second = addPanel (*pcDevice, 130007, 1);
    addPanel (*pcDevice, 130007, 3);
    EXPECT_TRUE (pcDevice->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 1);
    ASSERT_EQ (editors.size(), 2) << "order 2 is missing, so order 3 is not reached";
    EXPECT_EQ (dynamic_cast<XEditorRecord*> (editors[0])->edited, first);
    EXPECT_EQ (dynamic_cast<XEditorRecord*> (editors[1])->edited, second);

    editors.clear();
    // With panels of this type, one editor is opened, for the panel at order 0, and kind goes back
    // from 1 to 0.
    auto* miniDevice = fixture.add<XTestConsole> (console);
    auto* mini = addPanel (*miniDevice, 130008, 0);
    addPanel (*miniDevice, 130008, 1);
    EXPECT_TRUE (miniDevice->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 0);
    ASSERT_EQ (editors.size(), 1);
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), 220005);
    EXPECT_EQ (dynamic_cast<XEditorRecord*> (editors[0])->edited, mini);

    // The caller owns the editor returned here. Asking another device for the same panel yields
    // null and a log entry, since the panel is not its child.
    auto editor = miniDevice->XcreateObjectEditorForChild (nullptr, mini);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->XgetObjectTypeID(), 220005);
    EXPECT_EQ (pcDevice->XcreateObjectEditorForChild (nullptr, mini), nullptr);
    EXPECT_TRUE (log.hasMessage ("XHalvoranBaseDevice->XcreateObjectEditorForChild: Child not found!"));
}
