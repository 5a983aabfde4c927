/*
 * Tests how device blocks on a canvas build their popup menus, carry out a chosen item and ask
 * their listeners for work. A device comes from the object factory and goes into the project,
 * show() puts a block for it on the canvas, and an item number is handed to XperformPopupAction.
 * The effect is then read from the device, from the journal that the recording listener fills, or
 * from the fakes for message boxes, file choosers and dialogs. Answers to questions and file
 * choosers are queued before the action, while a dialog's result is passed to the block
 * afterwards. Two derived fixtures add Dante boxes and rack processors, and the order in which
 * fixture members are destroyed matters throughout.
 */
#include "../../devices/XDeviceTestObjects.h"
#include "../../compile/XSchematicCompileTestObjects.h"

#include "XFakeCanvasDialogLauncher.h"
#include "XFakeCanvasEditor.h"
#include "XLogCapture.h"
#include "XRecordingGUIComponentListener.h"
#include "XTemporaryFolder.h"

#include "compile/XCompileClasses.h"
#include "devices/XDeviceClasses.h"
#include "foundation/XSystemSettings.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "devices/XHalvoranDSPDevice.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XDanteDeviceGUIComponent.h"
#include "gui/views/XDravikControlDeviceGUIComponent.h"
#include "gui/views/XDravikDSPDeviceGUIComponent.h"
#include "gui/views/XHalvoranFamilyBlocks.h"
#include "gui/views/XPlainDeviceGUIComponents.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XIO.h"
#include "model/XModuleConnectivityComponent.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XProxyProcessorPool.h"
#include "services/XHalvoranService.h"

#include "XQueueRecordingProxy.h"
#include "../widgets/WidgetTestHelpers.h"

namespace
{
    namespace C = CompileTestModules;

    constexpr int compactDSP = 700001;        // DSP type 0, config map, design export and import
    constexpr int rackTypedDSP = 700002;      // DSP type 1
    constexpr int fixedDSP = 700003;          // DSP type 0, fixed architecture
    constexpr int projectTypeID = 130001;

    // The IDs here are repeated by hand in the constants around this text, so a change to one
    // needs the same change in the other. The attributes decide what the tests see: 700001 and
    // 700003 differ in CONF_MAP and FIXED_ARCHI, for example, and both can import and export
    // designs.
    const juce::String definitions =
        "<DEFINITION ID=\"700001\" NAME=\"Compact DSP\" DESC=\"Compact DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"0\""
        " PHYSICAL_MODEL=\"Compact DSP\" CONF_MAP=\"TRUE\" EXPORT_DSG=\"TRUE\" IMPORT_DSG=\"TRUE\"/>"
        "<DEFINITION ID=\"700002\" NAME=\"Rack-typed DSP\" DESC=\"Rack-typed DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"1\"/>"
        "<DEFINITION ID=\"700003\" NAME=\"Fixed DSP\" DESC=\"Fixed DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"0\""
        " EXPORT_DSG=\"TRUE\" IMPORT_DSG=\"TRUE\" FIXED_ARCHI=\"TRUE\"/>"
        + juce::String (DeviceTestDefinitions::rackDevices)
        + "<DEFINITION ID=\"701001\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" DSP_D_TYPE=\"1\" CAN=\"TRUE\""
          " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\"/>"
          "<DEFINITION ID=\"700165\" NAME=\"Lumora\" DESC=\"Lumora\" CONF_MAP=\"TRUE\" SERIES_MODEL=\"LX-10 LX-7\"/>"
          "<DEFINITION ID=\"701007\" NAME=\"Dante Box\" DESC=\"Dante Box\" MASTER_IO_CARD=\"MASTER_D\""
          " CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\"/>"
          "<DEFINITION ID=\"701021\" NAME=\"Pelma\" DESC=\"Pelma\" CONF_MAP=\"TRUE\" PHYSICAL_MODEL=\"PW-4\"/>"
          "<DEFINITION ID=\"701008\" NAME=\"Mapped Rack DSP\" DESC=\"Mapped Rack DSP\" DSP_D_TYPE=\"1\" CONF_MAP=\"TRUE\""
          " PHYSICAL_MODEL=\"RX-8\" EXPORT_DSG=\"TRUE\" IMPORT_DSG=\"TRUE\"/>";

    constexpr int mappedRackDSP = 701008;   // config map, design export and import, model "RX-8"

    constexpr int wallPanel = 701021;    // no series: its physical model
    constexpr int danteBox = 701007;     // 3 network inputs and outputs, both maps

    constexpr int rackDSP = 701001;
    constexpr int rackControl = 700165;

    /** A menu as one line: "id text", " (off)" when disabled, " (ticked)"
        when ticked; "---" for a separator; "[text] {...}" for a submenu. */
    juce::String describe (const juce::PopupMenu& menu)
    {
        // Lines are gathered in menu order and joined at the end, so a test can compare a menu,
        // submenus included, with one string.
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // Separators are sorted out first, since they carry no text and would otherwise be
            // written as ordinary items. The submenu branch calls describe again for its contents
            // and does not note whether the submenu itself is disabled or ticked.
            if (item.isSeparator)
                lines.add ("---");
            else if (item.subMenu != nullptr)
                lines.add ("[" + item.text + "] {" + describe (*item.subMenu) + "}");
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)")
                           + (item.isTicked ? " (ticked)" : ""));
        }

        return lines.joinIntoString (" | ");
    }

    /** The submenu with that title, described; empty when there is none. */
    juce::String describeSubmenu (const juce::PopupMenu& menu, const juce::String& title)
    {
        // Looks at the top level only and stops at the first submenu with the title. A nested
        // submenu is not found this way, which is why the tests on nested menus compare the whole
        // text.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == title)
                return describe (*it.getItem().subMenu);

        return {};
    }

    /** A project with compact DSP devices in it (a chain of three modules
        each) and their blocks on a canvas. */
    class SystemFamilyBlocks : public ::testing::Test
    {
    protected:
        SystemFamilyBlocks()
        {
            // The factory has to know the classes before an object can be created. The static
            // initialiser runs once in the process, so further tests that construct the fixture do
            // not register them again.
            static const bool registered = []
            {
                XregisterCompileClasses();
                XregisterDeviceClasses();
                XregisterCanvasClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            // Paired with XreleaseSharedResources in the destructor. The resources are built
            // before a block exists and released after the last one is gone.
            XGUIStyle::XbuildSharedResources();
            editor.canvas.setBounds (0, 0, 600, 400);
            project = createObjectAs<XProjectContainer> (projectTypeID);
        }

        // Blocks are taken off the canvas and deleted here, while their devices, the canvas and
        // the shared style resources still exist. The members are destroyed only after this body
        // has run.
        ~SystemFamilyBlocks() override
        {
            for (auto* block : blocks)
                editor.canvas.removeChildComponent (block);

            blocks.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        // Makes a device with the compact schematic in it and hands it to the project. The
        // returned pointer stays valid because the project then owns the object; for a type that
        // is not an XHalvoranDSPDevice it returns null and the object is deleted again, so callers
        // check the result.
        XHalvoranDSPDevice* addDevice (int typeID, const juce::String& name = "Compact")
        {
            auto created = XBaseObject::XcreateObject (typeID, project.get());
            auto* device = dynamic_cast<XHalvoranDSPDevice*> (created.get());

            if (device == nullptr)
                return nullptr;

            device->XsetName (name);
            auto schematic = XSchematicFixture::loadSchematic (C::compactDocument());
            device->XaddChild (std::move (schematic));
            device->XreConstructIOPointsFromDefinition();
            device->setPosition (20, 20);
            device->setSize (10, 10);
            // Ownership moves to the project as the last step. The device pointer was taken from
            // the same object earlier and is what the caller works with.
            project->XaddChild (std::move (created));
            return device;
        }

        /** The block the factory makes for the model, on the canvas. */
        template <typename BlockType>
        BlockType& show (XComponent& model)
        {
            // The block is made by type ID through the factory, with the device passed as its
            // model, so this also tests that the block's class is registered. Several blocks may
            // be made for the same device.
            auto created = XBaseObject::XcreateObject (BlockType::typeID, nullptr, static_cast<XBaseObject*> (&model));
            auto* block = dynamic_cast<BlockType*> (created.get());
            EXPECT_NE (block, nullptr) << "the factory makes the block " << BlockType::typeID;
            // Ownership passes from the smart pointer to the blocks array, which the fixture's
            // destructor clears.
            created.release();
            blocks.add (block);
            // The editor is set as parent and the listener attached before the first refresh, so
            // that what the block asks for later ends up in the journal.
            block->XsetParentObject (&editor);
            block->XobjectInitialize();
            block->XaddGUIComponentListener (&listener);
            editor.canvas.addAndMakeVisible (block);
            block->XrefreshFromDataModel();
            return *block;
        }

        static juce::String menuOf (XGUIComponent& block)
        {
            // The result of XbuildPopupMenu is dropped here. Tests of operating mode call it
            // directly, because there the result itself is checked.
            juce::PopupMenu menu;
            block.XbuildPopupMenu (menu);
            return describe (menu);
        }

        static juce::PopupMenu popupOf (XGUIComponent& block)
        {
            juce::PopupMenu menu;
            block.XbuildPopupMenu (menu);
            return menu;
        }

        void namePresets (std::initializer_list<std::pair<int, const char*>> presets)
        {
            // Numbers are zero-based slots, while menus show them one higher: slot 3 appears as
            // "(4)". ASSERT_TRUE needs a void function and leaves only this helper, so a failure
            // is recorded but the calling test goes on.
            for (auto [number, name] : presets)
                ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) number, name, true));
        }

        // Adds a discovered device that is online to the registry. The array holds pointers, so
        // the returned reference stays good when more devices are added.
        XFakeDiscoveredDevice& addPhysical (juce::uint64 key, const juce::String& name, const juce::String& model)
        {
            auto& physical = *physicalDevices.add (new XFakeDiscoveredDevice (key));
            physical.name = name;
            physical.modelName = model;
            physical.proxyOnline = 1;
            // The low byte of the key ends the MAC address, so key 0x11 shows in menus as
            // 00-1D-C1-22-33-11. Keys that differ only above the low byte would get the same
            // address.
            physical.mac = std::array<juce::uint8, 6> { 0x00, 0x1D, 0xC1, 0x22, 0x33, (juce::uint8) key };
            devices.registry.add (physical);
            return physical;
        }

        // Members are built from top to bottom and destroyed in reverse. JUCE comes first so that
        // it is still running when the components, the canvas and the project go.
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        XSettingsSandbox sandbox;
        XFakeMessageBoxPresenter boxes;
        XFakeCanvasDialogLauncher dialogs;
        XScopedDefinitionLibraries modules { "TavrinDSPComponentConf_xml", C::compileDefinitions() };
        // Declared before the device fixture, so the registry these devices are added to is
        // destroyed ahead of them.
        juce::OwnedArray<XFakeDiscoveredDevice> physicalDevices;
        DeviceFixture devices { definitions };
        std::unique_ptr<XProjectContainer> project;
        juce::StringArray journal;
        // Keeps a reference to the journal, which therefore has to be declared above it. The name
        // given here starts each entry, as in "editor to preset 3".
        XRecordingGUIComponentListener listener { "editor", journal };
        XFakeCanvasEditor editor;
        // The blocks go before the devices.
        juce::OwnedArray<XDeviceGUIComponent> blocks;
    };
}

//==============================================================================
TEST_F (SystemFamilyBlocks, TheCopyToPresetSubmenuListsTheNamedSlotsBelowTheDSPTypesCount)
{
    // Slot 75 is chosen to lie between the two limits: past the 70 slots of type 0, but within the
    // 200 of type 1. The same project then gives two different menus.
    namePresets ({ { 0, "A" }, { 3, "D" }, { 75, "E" } });
    auto* compact = addDevice (compactDSP);
    auto* rackTyped = addDevice (rackTypedDSP, "Rack typed");
    ASSERT_TRUE (compact != nullptr && rackTyped != nullptr);
    // Stores the device's values under slot 3, which is what ticks that item for this device. The
    // other device has stored nothing, so its menu lists the same slot without a tick.
    ASSERT_TRUE (compact->XsetCurrentValueToPreset (3));

    auto& compactBlock = show<XHalvoranDSPDeviceGUIComponent> (*compact);
    auto& rackTypedBlock = show<XHalvoranDeviceGUIComponent> (*rackTyped);

    EXPECT_EQ (compactBlock.presetSlotCount(), 70);
    EXPECT_EQ (rackTypedBlock.presetSlotCount(), 200);

    EXPECT_EQ (describeSubmenu (popupOf (compactBlock), "Copy Device Values to Preset ..."),
               "200 (1) - A | 203 (4) - D (ticked) | --- | 401 Create New Preset ...")
        << "slot 75 lies past the 70 slots of DSP type 0";
    // An item's number is 200 plus the slot, so slot 75 becomes 275 and is labelled (76). With 200
    // slots the numbers end at 399, which keeps 401 free for the item that creates a preset.
    EXPECT_EQ (describeSubmenu (popupOf (rackTypedBlock), "Copy Device Values to Preset ..."),
               "200 (1) - A | 203 (4) - D | 275 (76) - E | --- | 401 Create New Preset ...");

    // With every slot of DSP type 0 named, there is nothing to create.
    for (int n = 0; n < 70; ++n)
        if (n != 0 && n != 3)
        {
            // Slots 0 and 3 already have names, so this fills the other 68 and completes the 70.
            ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) n, "P" + juce::String (n), true));
        }

    EXPECT_FALSE (describeSubmenu (popupOf (compactBlock), "Copy Device Values to Preset ...").contains ("401"));

    // A slot item asks the listeners to copy into it.
    compactBlock.XperformPopupAction (203);
    // Item 203 is turned back into slot 3. Performing the item only raises a request; the copy
    // itself is done by XcopyValueToPreset, which another test calls directly.
    EXPECT_EQ (journal, juce::StringArray ("editor to preset 3"));
}

// Compares the complete menu, so an item that is added, dropped, renamed or moved shows up here.
// Other tests look only at the part they are about.
TEST_F (SystemFamilyBlocks, TheWholeMenuOfACompactDSPDeviceAndNothingInOperatingMode)
{
    namePresets ({ { 0, "A" } });
    addPhysical (0x11, "Foyer", "Compact DSP");
    // Its model name differs from the design's physical model, so it has to be absent from the
    // mapping submenu.
    addPhysical (0x12, "Other", "Another Model");
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->XgetPhysicalModel(), "Compact DSP");
    auto& block = show<XHalvoranDSPDeviceGUIComponent> (*device);

    // Preset 0 has a name but holds nothing for this device, which leaves its item without a tick
    // and the remove item off. Foyer is the first mapping candidate and gets 1000001.
    EXPECT_EQ (menuOf (block),
               "[Copy Device Values to Preset ...] {200 (1) - A | --- | 401 Create New Preset ...}"
               " | 50 Remove from Current Preset (off)"
               " | --- | 51 Remove All 3rd Party Control Configuration (off)"
               " | --- | 53 Import Device Design from File ... | 54 Import from Physical Device ..."
               " | 55 Export Device Design to File ... | ---"
               " | [Map Physical Device ...] {1000001 Foyer <00-1D-C1-22-33-11>} | ---"
               " | 41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back");

    block.XperformPopupAction (1000001);
    EXPECT_EQ (device->getMappedDeviceKey(), 0x11u) << "the mapping submenu maps";

    block.XsetOperatingMode (1, true);
    juce::PopupMenu menu;
    // In operating mode the block reports that there is nothing to show and leaves the menu it was
    // given empty, so both are checked.
    EXPECT_FALSE (block.XbuildPopupMenu (menu));
    EXPECT_EQ (describe (menu), "");
}

TEST_F (SystemFamilyBlocks, RemoveFromCurrentPresetIsOfferedOnlyWhileTheCurrentPresetHoldsTheDevicesValues)
{
    namePresets ({ { 0, "A" }, { 1, "B" } });
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->XsetCurrentValueToPreset (1));
    auto& block = show<XHalvoranDeviceGUIComponent> (*device);
    auto* presets = project->XgetPresetContainer();

    // Separates whether the item is enabled from what performing it does. The action does not
    // check whether the device has values in the preset: for current preset 0 the item is off, yet
    // performing it still raises a request.
    struct Case { int current; bool enabled; const char* journal; };

    // The three rows stand for a current number of 1000, which leads to no request, a named preset
    // without this device's values, and the preset that holds them.
    for (const auto& c : { Case { 1000, false, "" }, Case { 0, false, "editor remove preset 0" }, Case { 1, true, "editor remove preset 1" } })
    {
        presets->XsetLastOfflinePreset ((juce::uint16) c.current);
        // The text looked for includes "(off)", so finding it means disabled; hence the negation.
        EXPECT_EQ (menuOf (block).contains ("50 Remove from Current Preset (off)"), ! c.enabled) << c.current;

        journal.clear();
        block.XperformPopupAction (50);
        EXPECT_EQ (journal.joinIntoString (","), c.journal) << c.current;
    }

    // The display carries the request out on the block.
    EXPECT_TRUE (block.XremovePreset (1));
    EXPECT_FALSE (device->XhasModulePreset (1));
    EXPECT_TRUE (block.XcopyValueToPreset (0));
    EXPECT_TRUE (device->XhasModulePreset (0));
}

TEST_F (SystemFamilyBlocks, TheThirdPartyItemCountsTheEntriesAndRemovesThemAll)
{
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    auto& block = show<XHalvoranDeviceGUIComponent> (*device);

    // The key 0x01020304 occurs with modules 10 and 11, and module 10 occurs with two keys. The
    // count of 3 shows that entries sharing just one of the two are kept apart.
    for (auto [key, module, name] : { std::tuple<int, int, const char*> { 0x01020304, 10, "Gain" },
                                      { 0x01020305, 10, "Mute" }, { 0x01020304, 11, "Level" } })
        ASSERT_TRUE (device->XaddModule3rdPartyControl (key, (juce::uint16) module, name));

    // The separators on both sides are part of the text looked for, so a trailing "(off)" would
    // make the check fail.
    EXPECT_TRUE (menuOf (block).contains (" | 51 Remove All 3rd Party Control Configuration - (3 Items) | "));

    block.XperformPopupAction (51);
    EXPECT_EQ (device->XgetModule3rdPartyControlCount(), 0);
    EXPECT_TRUE (menuOf (block).contains (" | 51 Remove All 3rd Party Control Configuration (off) | "));
}

TEST_F (SystemFamilyBlocks, ANewPresetOpensTheDialogAndItsSlotTakesTheDevicesValues)
{
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    auto& block = show<XHalvoranDeviceGUIComponent> (*device);

    // The fake launcher only records the request. Nothing answers it, so the test later calls the
    // block's result callback itself.
    block.XperformPopupAction (401);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    const auto& request = dialogs.requests[0];
    EXPECT_EQ (request.dialog, XCanvasDialogLauncher::Dialog::newPreset);
    EXPECT_EQ (request.title, "Create New Preset");
    EXPECT_EQ (request.resultID, 1);
    // The dialog is told the block's slot count, 70 for DSP type 0, along with the preset
    // container as its subject.
    EXPECT_EQ ((int) request.values["slotCount"], 70);
    EXPECT_EQ (request.values["prompt"].toString(), "Create a New Preset for the Project");
    ASSERT_EQ (request.subjects.size(), 1);
    EXPECT_EQ (request.subjects[0], project->XgetPresetContainer());

    // The first number repeats the request's resultID, by which the block knows which dialog has
    // ended; the second is the slot that was created. A slot of -1 means there is nothing to copy
    // into, so no request may follow.
    block.XmodalDialogResultCallback (1, 5);
    EXPECT_EQ (journal, juce::StringArray ("editor to preset 5"));

    journal.clear();
    block.XmodalDialogResultCallback (1, -1);
    EXPECT_TRUE (journal.isEmpty()) << "no preset was made";
}

TEST_F (SystemFamilyBlocks, TheDesignExportWritesTheChosenFileAndSaysHowItWent)
{
    XTemporaryFolder folder;
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    auto& block = show<XHalvoranDeviceGUIComponent> (*device);
    const auto target = folder.getFolder().getChildFile ("design.sxml");

    // The chooser is answered from this queue while the action runs, so the file has to be queued
    // beforehand.
    boxes.fileAnswers.push_back (target);
    block.XperformPopupAction (55);
    ASSERT_EQ (boxes.fileChoices.size(), 1u);
    EXPECT_EQ (boxes.fileChoices[0].mode, XMessageBoxPresenter::FileMode::save);
    EXPECT_EQ (boxes.fileChoices[0].pattern, "*.sxml");
    EXPECT_EQ (boxes.fileChoices[0].title, "Please select the file to save design to.");
    EXPECT_TRUE (target.existsAsFile());
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Successfully saved device design to file");

    // A plain file where the folder should be.
    const auto blocker = folder.writeFile ("blocker", "x");
    // A path below a plain file cannot be created, which makes the save fail without relying on
    // access rights.
    boxes.fileAnswers.push_back (blocker.getChildFile ("design.sxml"));
    block.XperformPopupAction (55);
    // The list of boxes was not cleared after the first export, so the error is the second entry.
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[1].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[1].message, "Error saving device design to file! Please retry!");
}

TEST_F (SystemFamilyBlocks, TheDesignImportAsksFirstAndAFixedArchitectureDeviceRefusesEveryFile)
{
    XTemporaryFolder folder;
    auto* source = addDevice (compactDSP, "Source");
    auto* fixed = addDevice (fixedDSP, "Fixed");
    ASSERT_TRUE (source != nullptr && fixed != nullptr);
    const auto file = folder.getFolder().getChildFile ("design.sxml");
    // The exported file is a valid design but has no signature. The fixed architecture device
    // turns it down for that reason, while the open device later in this test takes the same file.
    ASSERT_TRUE (source->XexportSchematic (file));
    auto& fixedBlock = show<XHalvoranDeviceGUIComponent> (*fixed);

    struct Case { const char* name; juce::File chosen; const char* message; };

    // One file exists but is refused for its signature, the other does not exist. The two must
    // lead to different messages.
    for (const auto& c : { Case { "unsigned", file, "Selected application design does not have proper signature!" },
                           Case { "missing", folder.getFolder().getChildFile ("none.sxml"), "Cannot access the selected file! Please retry!" } })
    {
        boxes.shown.clear();
        boxes.fileAnswers.push_back (c.chosen);
        journal.clear();
        fixedBlock.XperformPopupAction (53);
        // Two boxes are expected: the question whether to overwrite, then the outcome. No answer
        // was queued for the question, and the import goes on as if it had been Yes.
        ASSERT_EQ (boxes.shown.size(), 2u) << c.name;
        EXPECT_TRUE (boxes.shown[0].message.startsWith ("Import device design from file will overwrite")) << c.name;
        EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo) << c.name;
        EXPECT_TRUE (boxes.shown[1].message.startsWith (c.message)) << c.name;
        // A successful import writes "editor edit" to the journal, so an empty journal shows that
        // the block gave up before asking for the design to be opened.
        EXPECT_TRUE (journal.isEmpty()) << c.name << ": the design is left as it was";
    }

    // A device of open architecture takes the file after an edit request, and its design is asked for
    // again to show the imported one.
    auto* open = addDevice (compactDSP, "Open");
    ASSERT_NE (open, nullptr);
    auto& openBlock = show<XHalvoranDeviceGUIComponent> (*open);
    boxes.shown.clear();
    boxes.fileAnswers.push_back (file);
    journal.clear();
    openBlock.XperformPopupAction (53);
    // The first request comes before the file is read in and the second after it, so that the
    // editor shows the new contents.
    EXPECT_EQ (journal, juce::StringArray ({ "editor edit", "editor edit" }));
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_TRUE (boxes.shown[1].message.startsWith ("Successfully imported design to device.")) << boxes.shown[1].message;

    // Answering No chooses no file.
    boxes.shown.clear();
    boxes.fileChoices.clear();
    // The question takes its answer from this queue. The file choices were cleared just above, so
    // an entry there would mean that the chooser was opened in spite of the No.
    boxes.answers.push_back (false);
    openBlock.XperformPopupAction (53);
    EXPECT_TRUE (boxes.fileChoices.empty());
}

// Two links are built and exported, one is then broken in the file's text, and the import has to
// succeed while reporting exactly one link left out.
TEST_F (SystemFamilyBlocks, AnImportThatLeavesOutALinkSaysSoBesideItsSuccess)
{
    XTemporaryFolder folder;
    auto* source = addDevice (compactDSP, "Source");
    auto* target = addDevice (compactDSP, "Target");
    ASSERT_TRUE (source != nullptr && target != nullptr);

    // Source 12 to pass 10 to sink 11, with the first link made to lead nowhere in the file.
    auto* schematic = source->getFirstSchematic();

    // Modules read without channel counts get one channel and its points.
    for (juce::uint16 id = 10; id <= 12; ++id)
        if (auto* module = dynamic_cast<XModuleConnectivityComponent*> (schematic->XgetChildByComponentID (id)))
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);

    // Each pair joins channel 0 of one module to channel 0 of the next. These are ASSERTs because
    // a link that was not made would leave nothing to break later.
    for (auto [from, to] : { std::pair<juce::uint16, juce::uint16> { 12, 10 }, { 10, 11 } })
    {
        auto* module = dynamic_cast<XConnectivityComponent*> (schematic->XgetChildByComponentID (from));
        ASSERT_NE (module, nullptr);
        ASSERT_NE (module->XgetOutputPoint (0), nullptr);
        ASSERT_NE (module->XgetOutputPoint (0)->XcreateNewOutputLink (from, 0, to, 0), nullptr);
    }

    const auto file = folder.getFolder().getChildFile ("design.sxml");
    ASSERT_TRUE (source->XexportSchematic (file));
    const auto text = file.loadFileAsString();
    // Checked before the replacement, which would otherwise change nothing if the file were
    // written differently, and the test would no longer import a broken link.
    ASSERT_TRUE (text.contains ("SRCID=\"12\" DSTID=\"10\"")) << text;
    // The schematic's modules are numbered 10 to 12, so a link to 99 finds no target. The link
    // from 10 to 11 stays as it was.
    ASSERT_TRUE (file.replaceWithText (text.replaceFirstOccurrenceOf ("SRCID=\"12\" DSTID=\"10\"", "SRCID=\"12\" DSTID=\"99\"")));

    auto& block = show<XHalvoranDeviceGUIComponent> (*target);
    boxes.shown.clear();
    boxes.fileAnswers.push_back (file);
    block.XperformPopupAction (53);

    ASSERT_EQ (boxes.shown.size(), 2u);
    // Leaving out a link does not turn the outcome into a warning: the box keeps the information
    // icon and the success text, with the note added at the end.
    EXPECT_EQ (boxes.shown[1].icon, XMessageBoxPresenter::Icon::information);
    EXPECT_TRUE (boxes.shown[1].message.startsWith ("Successfully imported design to device.")) << boxes.shown[1].message;
    EXPECT_TRUE (boxes.shown[1].message.endsWith ("\n\nLinks of the design that join no matching connection points were left out"
                                                  " (the log names each). Links left out: 1")) << boxes.shown[1].message;
}

TEST_F (SystemFamilyBlocks, TheDSPBlockShowsItsMarkOnlyWhileMarkedInDesignMode)
{
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    auto& block = show<XHalvoranDSPDeviceGUIComponent> (*device);
    // Draws the block anew at each call and reads one pixel inside the mark. Comparing colours
    // before, during and after shows that the red comes from the mark and not from the block's own
    // background.
    const auto red = [&block]
    {
        return block.createComponentSnapshot (block.getLocalBounds(), true, 1.0f).getPixelAt (6, 6);
    };

    EXPECT_NE (red(), juce::Colour (0xFFFF0000));
    block.XsetMarked (true);
    EXPECT_EQ (red(), juce::Colour (0xFFFF0000));
    // The block is still marked here. Operating mode alone has to hide the mark.
    block.XsetOperatingMode (1, true);
    EXPECT_NE (red(), juce::Colour (0xFFFF0000));
}

TEST_F (SystemFamilyBlocks, TheFactoryMakesEveryCompactFamilyBlock)
{
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    // Six block classes are shown for one and the same device. The check that the factory returned
    // the right class sits in show(), and the count at the end confirms that each block was kept.
    show<XHalvoranDeviceGUIComponent> (*device);
    show<XHalvoranDSPDeviceGUIComponent> (*device);
    show<XHalvoranMiniDeviceGUIComponent> (*device);
    show<XHalvoranTouchDeviceGUIComponent> (*device);
    show<XHalvoranPCDeviceGUIComponent> (*device);
    show<XHalvoranSMDeviceGUIComponent> (*device);
    EXPECT_EQ (blocks.size(), 6);
}

// Starts from a rack DSP without options, then switches them on and makes a second block,
// comparing height, button places, clicks and menu between the two states.
TEST_F (SystemFamilyBlocks, ARackDSPBlockStacksAButtonPerOptionAndOpensItsPages)
{
    auto created = XBaseObject::XcreateObject (rackDSP, project.get());
    auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());
    ASSERT_NE (device, nullptr);
    device->setPosition (20, 20);
    device->setSize (10, 10);
    project->XaddChild (std::move (created));
    auto created2 = XBaseObject::XcreateObject (rackControl, project.get());
    auto* panel = dynamic_cast<XDravikControlDevice*> (created2.get());
    ASSERT_NE (panel, nullptr);
    panel->XsetName ("Lobby");
    project->XaddChild (std::move (created2));

    // Both roles are switched off explicitly, because the definition allows a scheduler and a
    // controller. What remains is the CAN button, which gives 70 + 20 = 90.
    device->setProjectRole (XBaseDevice::schedulerRole, false);
    device->setProjectRole (XBaseDevice::controllerRole, false);
    auto& plain = show<XDravikDSPDeviceGUIComponent> (*device);
    EXPECT_EQ (plain.getHeight(), 90) << "70, and the CAN bus controller button its definition offers";
    EXPECT_TRUE (plain.getButton (XDravikDSPDeviceGUIComponent::canButton).isVisible());
    // A button whose option is off is not a child of the block at all, so its parent is checked
    // and not its visibility.
    EXPECT_EQ (plain.getButton (XDravikDSPDeviceGUIComponent::webButton).getParentComponent(), nullptr);

    device->setWebOption (true);
    device->setProjectRole (XBaseDevice::schedulerRole, true);
    device->setProjectRole (XBaseDevice::controllerRole, true);
    ASSERT_TRUE (device->XaddControlDevice (panel));
    // The second block starts from the same small size as the first, so the two heights can be
    // compared: 70 + 5 * 20 = 170.
    device->setSize (10, 10);
    auto& block = show<XDravikDSPDeviceGUIComponent> (*device);
    EXPECT_EQ (block.getHeight(), 170) << "100 more for five buttons";

    const int w = block.getWidth(), h = block.getHeight();
    struct Case { XDravikDSPDeviceGUIComponent::ButtonIndex index; int y; const char* text; const char* journal; };

    // Buttons are stacked from the bottom in steps of 20. With a height of 170 their tops lie at
    // 138, 118, 98, 78 and 58. The last row expects no journal entry, because that button opens a
    // menu and does not ask for a page.
    for (const auto& c : { Case { XDravikDSPDeviceGUIComponent::controllerButton, h - 32, "Project Controller", "editor page 2" },
                           Case { XDravikDSPDeviceGUIComponent::schedulerButton, h - 52, "Project Scheduler", "editor page 1" },
                           Case { XDravikDSPDeviceGUIComponent::canButton, h - 72, "CAN Bus Controller", "editor page 5" },
                           Case { XDravikDSPDeviceGUIComponent::webButton, h - 92, "Project Web Interface", "editor page 0" },
                           Case { XDravikDSPDeviceGUIComponent::associatedPanelsButton, h - 112, "Associated Lumora(s)", "" } })
    {
        auto& button = block.getButton (c.index);
        EXPECT_TRUE (button.isVisible()) << c.text;
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> ((w - 90) / 2, c.y, 90, 20)) << c.text;
        EXPECT_EQ (button.getButtonText(), c.text);

        journal.clear();
        button.triggerClick();
        // triggerClick posts a message and returns at once, so the loop has to run before the
        // journal is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (journal.joinIntoString (","), c.journal) << c.text;
    }

    // The page items come first, in operating mode too.
    const juce::String pages = "56 Edit Project Web Interface Configuration | 57 Edit Project Scheduler Configuration"
                               " | 58 Edit Project Universal Controller Configuration | ---";
    EXPECT_TRUE (menuOf (block).startsWith (pages + " | [Copy Device Values to Preset ...]")) << menuOf (block);
    block.XsetOperatingMode (1, true);
    juce::PopupMenu menu;
    // Unlike the compact block, this one still has a menu in operating mode. It is cut down to the
    // page items and the separator after them.
    EXPECT_TRUE (block.XbuildPopupMenu (menu));
    EXPECT_EQ (describe (menu), pages);

    journal.clear();
    for (int item : { 56, 57, 58 })
        block.XperformPopupAction (item);

    // Items 56 to 58 ask for the same pages 0 to 2 as the web, scheduler and controller buttons.
    // The CAN page, number 5, has a button but no menu item.
    EXPECT_EQ (journal, juce::StringArray ({ "editor page 0", "editor page 1", "editor page 2" }));

    // A lost option takes its button away and the block shrinks.
    device->setWebOption (false);
    // The option was changed on the device, so the block is made to read its model again before
    // its buttons are checked.
    block.XobtainDataFromModel();
    EXPECT_EQ (block.getButton (XDravikDSPDeviceGUIComponent::webButton).getParentComponent(), nullptr);
    EXPECT_EQ (block.getButton (XDravikDSPDeviceGUIComponent::associatedPanelsButton).getY(), h - 92);
}

//==============================================================================
class DanteFamilyBlock : public SystemFamilyBlocks
{
protected:
    // Unlike addDevice, this adds no schematic. An empty controlIP leaves the address unset, which
    // is what the "Setup IP Address" text in the menu depends on.
    XGenericDevice* addBox (const juce::String& name, const juce::String& controlIP = {})
    {
        auto created = XBaseObject::XcreateObject (danteBox, project.get());
        auto* device = dynamic_cast<XGenericDevice*> (created.get());

        if (device == nullptr)
            return nullptr;

        device->XreConstructIOPointsFromDefinition();
        device->XsetName (name);
        device->setPosition (20, 20);
        device->setSize (10, 10);

        if (controlIP.isNotEmpty())
            device->XsetMappedIPAddress (controlIP);

        project->XaddChild (std::move (created));
        return device;
    }

    XFakeDiscoveredDevice& addDante (juce::uint64 key, const juce::String& name, int inputs, int outputs)
    {
        // addPhysical has already put the device in the registry when the family and channel
        // counts are filled in, so this helper has to be finished before a menu is built.
        auto& physical = addPhysical (key, name, "Dante");
        physical.family = DiscoveredDevice::Family::dante;
        physical.danteInputs = inputs;
        physical.danteOutputs = outputs;
        return physical;
    }

    /** Answers the IP dialog with the address, as the dialog leaves it. */
    void answer (XDanteDeviceGUIComponent& block, const juce::String& address, int value = 0)
    {
        // The address is stored first because the callback that follows reads it from the
        // launcher's results. A value of 0 accepts the dialog; the test passes 1 for cancel.
        dialogs.results[XCanvasDialogLauncher::Dialog::deviceIPMapping].set ("ipAddress", address);
        block.XmodalDialogResultCallback (XDanteDeviceGUIComponent::controlIPResult, value);
    }
};

TEST_F (DanteFamilyBlock, OnlyDanteDevicesOfTheSameChannelCountsAreOffered)
{
    // The box has 3 inputs and 3 outputs. Wider differs in its inputs and Taller in its outputs,
    // so each direction is tested separately. Rack carries the box's own name as its model but is
    // not of the Dante family.
    addDante (0x21, "Stage", 3, 3);
    addDante (0x22, "Wider", 4, 3);
    addDante (0x23, "Taller", 3, 2);
    addPhysical (0x24, "Rack", "Dante Box");
    auto* device = addBox ("Box");
    ASSERT_NE (device, nullptr);
    auto& block = show<XDanteDeviceGUIComponent> (*device);

    EXPECT_EQ (menuOf (block), "[Map Physical Device ...] {[Dante Device Mapping] {1000001 Stage <00-1D-C1-22-33-21>}"
                               " | [Universal Control IP setting] {999 Setup IP Address ...}} | ---"
                               " | 41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back");

    block.XperformPopupAction (1000001);
    EXPECT_EQ (device->getMappedDeviceKey(), 0x21u);

    device->XsetMappedIPAddress ("10.0.0.9");
    // The item keeps its number 999 and only its text changes once an address is set.
    EXPECT_TRUE (menuOf (block).contains ("{999 (10.0.0.9) - Change IP setting ...}"));

    block.XsetOperatingMode (1, true);
    juce::PopupMenu menu;
    EXPECT_FALSE (block.XbuildPopupMenu (menu));
}

TEST_F (DanteFamilyBlock, TheControlIPDialogIsSizedByTheProtocolAndItsAnswerCheckedBeforeItIsSet)
{
    auto* other = addBox ("Other", "10.0.0.7");
    auto* device = addBox ("Box", "10.0.0.5");
    ASSERT_TRUE (other != nullptr && device != nullptr);
    auto* model = device;
    auto& block = show<XDanteDeviceGUIComponent> (*model);

    block.XperformPopupAction (999);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].dialog, XCanvasDialogLauncher::Dialog::deviceIPMapping);
    EXPECT_EQ (dialogs.requests[0].title, "Device Control IP Setup");
    EXPECT_EQ (dialogs.requests[0].resultID, 100);
    EXPECT_EQ ((int) dialogs.requests[0].values["width"], 640);
    EXPECT_EQ ((int) dialogs.requests[0].values["height"], 130) << "no protocol entries";
    EXPECT_EQ (dialogs.requests[0].values["ipAddress"].toString(), "10.0.0.5");

    struct Case { const char* address; const char* warning; const char* after; bool modified; };

    for (const auto& c : { Case { "10.0.0.5", nullptr, "10.0.0.5", true },
                           Case { "1.2.3", "Invalid IP address format. Please retry!", "10.0.0.5", false },
                           Case { "10.0.0.7", "", "10.0.0.5", false },
                           Case { "10.0.0.8", nullptr, "10.0.0.8", true },
                           Case { "", nullptr, "", true } })
    {
        // Cleared for each row, because accepting an address marks the device as modified even
        // when it equals the old one, as the first row shows.
        model->XsetModifiedState (false);
        boxes.shown.clear();
        dialogs.requests.clear();
        block.XperformPopupAction (999);
        answer (block, c.address);

        EXPECT_EQ (device->getMappedControlIP(), c.after) << c.address;
        EXPECT_EQ (model->XisModified(), c.modified) << c.address;

        if (c.warning == nullptr)
        {
            EXPECT_TRUE (boxes.shown.empty()) << c.address;
            // The only request is the one from the menu item, so an accepted address does not
            // reopen the dialog.
            EXPECT_EQ (dialogs.requests.size(), 1u) << c.address;
            continue;
        }

        ASSERT_EQ (boxes.shown.size(), 1u) << c.address;

        if (juce::String (c.warning).isNotEmpty())
        {
            EXPECT_EQ (boxes.shown[0].message, c.warning);
        }
        else
        {
            EXPECT_TRUE (boxes.shown[0].message.contains ("Other")) << "the duplicate check names the other device: "
                                                                      << boxes.shown[0].message;
        }

        ASSERT_EQ (dialogs.requests.size(), 2u) << c.address << ": the dialog opens again";
        // The reopened dialog starts from the address still stored on the device, not from the
        // refused one.
        EXPECT_EQ (dialogs.requests[1].values["ipAddress"].toString(), "10.0.0.5");
    }

    // The dialog's cancel changes nothing.
    device->XsetMappedIPAddress ("10.0.0.5");
    answer (block, "10.0.0.6", 1);
    EXPECT_EQ (device->getMappedControlIP(), "10.0.0.5");
}

//==============================================================================
TEST_F (SystemFamilyBlocks, ARackControlBlockOffersItsSeriesAndTheRackDSPDevicesToAssociate)
{
    auto created = XBaseObject::XcreateObject (rackControl, project.get());
    auto* control = dynamic_cast<XDravikControlDevice*> (created.get());
    ASSERT_NE (control, nullptr);
    control->XsetName ("Lobby");
    project->XaddChild (std::move (created));
    auto& block = show<XDravikControlDeviceGUIComponent> (*control);
    const juce::String baseItems = " | 41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back";

    // With no matching device in the registry the submenu holds a disabled entry numbered 1000,
    // below the candidates, which start at 1000001.
    EXPECT_EQ (menuOf (block), "[Map Physical Device ...] {1000 No Device Available! (off)} | ---" + baseItems);

    // Panel A is registered first, but the definition lists the series as "LX-10 LX-7", so Panel B
    // has to come first in the menu. LX-3 is not in the series and is left out.
    addPhysical (0x31, "Panel A", "LX-7");
    addPhysical (0x32, "Panel B", "LX-10");
    addPhysical (0x33, "Other", "LX-3");
    EXPECT_EQ (menuOf (block), "[Map Physical Device ...] {1000001 Panel B (LX-10) <00-1D-C1-22-33-32>"
                               " | 1000002 Panel A (LX-7) <00-1D-C1-22-33-31>} | ---" + baseItems)
        << "the series' order, then the registry's";

    auto dspCreated = XBaseObject::XcreateObject (rackDSP, project.get());
    auto* rack = dynamic_cast<XDravikDSPDevice*> (dspCreated.get());
    ASSERT_NE (rack, nullptr);
    rack->XsetName ("Main");
    project->XaddChild (std::move (dspCreated));

    // Once the project has a rack DSP, the mapping list moves one level down, next to a list for
    // associating. Rack devices are numbered from 2000001, apart from the physical ones.
    const auto withRack = [&] (bool ticked)
    {
        return "[Map Physical Device ...] {[Physical Devices ...] {1000001 Panel B (LX-10) <00-1D-C1-22-33-32>"
               " | 1000002 Panel A (LX-7) <00-1D-C1-22-33-31>}"
               " | [Associate Lumora design with Dravik DSP Devices ...] {2000001 Main (Rack DSP)"
               + juce::String (ticked ? " (ticked)" : "") + "}} | ---" + baseItems;
    };

    EXPECT_EQ (menuOf (block), withRack (false));
    // The item is a toggle: the first use associates the panel and ticks the entry, and the same
    // number used again takes the association away.
    block.XperformPopupAction (2000001);
    EXPECT_TRUE (rack->XhasControlDevice (control));
    EXPECT_EQ (menuOf (block), withRack (true));
    block.XperformPopupAction (2000001);
    EXPECT_FALSE (rack->XhasControlDevice (control));

    block.XperformPopupAction (1000002);
    // Item 1000002 maps Panel A with key 0x31, although that panel was registered first. Numbers
    // follow the order of the menu.
    EXPECT_EQ (control->getMappedDeviceKey(), 0x31u);

    XLogCapture log;
    // There is one rack device, so 2000002 points past the list. The block answers with a log
    // entry, which the capture has to be in place to see.
    block.XperformPopupAction (2000002);
    EXPECT_TRUE (log.hasMessage ("XDravikControlDeviceGUIComponent->XperformPopupAction Unable to map device : "));

    // The universal panel export only for the super user.
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.superUser = true;
    EXPECT_TRUE (menuOf (block).endsWith ("| --- | 61 Export Universal Control Panel | ---" + baseItems)) << menuOf (block);
    // The flag sits in the shared settings object. Switching it back also shows that the menu is
    // decided anew each time it is built.
    settings.superUser = false;
    EXPECT_FALSE (menuOf (block).contains ("61 Export"));
}

TEST_F (SystemFamilyBlocks, TheFactoryMakesThePlainFamilyBlocksWithTheBaseItemsOnly)
{
    // The device's definition has a configuration map and design import and export, yet none of
    // that is offered. For these blocks the block class limits the menu, not the device.
    auto* device = addDevice (compactDSP);
    ASSERT_NE (device, nullptr);
    const juce::String baseItems = "41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back";
    EXPECT_EQ (menuOf (show<X3rdPartyDeviceGUIComponent> (*device)), baseItems);
    EXPECT_EQ (menuOf (show<XIP232DeviceGUIComponent> (*device)), baseItems);
    EXPECT_EQ (menuOf (show<XGenericDeviceGUIComponent> (*device)), baseItems);
}

TEST_F (SystemFamilyBlocks, AWallPanelBlockOffersTheDevicesOfItsModel)
{
    auto created = XBaseObject::XcreateObject (wallPanel, project.get());
    auto* wall = dynamic_cast<XDravikBaseDevice*> (created.get());
    ASSERT_NE (wall, nullptr);
    project->XaddChild (std::move (created));
    // The panel's definition names no series, so candidates are compared with its physical model
    // PW-4, and PW-8 is left out.
    addPhysical (0x41, "Wall", "PW-4");
    addPhysical (0x42, "Other", "PW-8");
    auto& block = show<XPelmaDeviceGUIComponent> (*wall);

    EXPECT_EQ (menuOf (block), "[Map Physical Device ...] {1000001 Wall (PW-4) <00-1D-C1-22-33-41>} | ---"
                               " | 41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back");
    block.XperformPopupAction (1000001);
    EXPECT_EQ (wall->getMappedDeviceKey(), 0x41u);

    XLogCapture log;
    // 1000 lies below the first candidate, 1000001, so it maps nothing and is only logged.
    block.XperformPopupAction (1000);
    EXPECT_TRUE (log.hasMessage ("XPelmaDeviceGUIComponent->XperformPopupAction ID pressed : 1000"));
}

//==============================================================================
/** Rack DSP designs beside real rack DSP processors on recording proxies. */
class RackProcessorBlock : public SystemFamilyBlocks
{
protected:
    // The units own the proxies and go before the proxy pool and the service are deleted. This
    // body runs ahead of the base class destructor, which clears the blocks.
    ~RackProcessorBlock() override
    {
        XAsyncUserSelectionDialog::XdeleteInstance();
        units.clear();
        XProxyProcessorPool::XdeleteInstance();
        XHalvoranService::deleteInstance();
    }

    /** A processor of the design's model whose definition has configurable cards. */
    struct Unit
    {
        // Builds the chain in the order of its plain pointers: the proxy is given the definition's
        // address and the physical device the proxy's. The members are declared in the same order,
        // so they are destroyed from the device back to the definition.
        Unit (juce::uint64 key, const juce::String& name, int installedDanteCard, bool online)
        {
            definition = makeDeviceDefinition ("IOCARD_CONFIGURABLE=\"TRUE\"");
            auto identity = std::make_unique<XDravikDeviceID>();
            identity->XsetID (key);
            identity->XsetName (name);
            // Equals the PHYSICAL_MODEL of the mapped rack DSP, which is what makes the unit a
            // mapping candidate for designs from addDesign.
            identity->XsetModelName ("RX-8");
            const juce::uint8 mac[] = { 0x00, 0x1D, 0xC1, 0x22, 0x33, (juce::uint8) key };
            identity->XsetMACAddress (mac);
            identity->XsetDanteCard (installedDanteCard);
            // The proxy takes over the identity, so name, model, address and card are filled in
            // before this line.
            proxy = std::make_unique<XQueueRecordingProxy<XDravikDSPDeviceProxy>> (std::move (identity));
            proxy->XsetDeviceDefinitionCache (definition.get());
            proxy->XsetOnlineFlag (online);
            device = std::make_unique<XDravikDSPPhysicalDevice> (proxy.get());
            device->XobjectInitialize();
        }

        /** Lets the processor hold the design of the file as the one it reports. */
        void holdDesign (const juce::File& file)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            auto& schematic = proxy->getSchematic();
            // The header carries the processor's own key, and the presets below are initialised
            // with the same one. A unit on which holdDesign was not called has no design to give,
            // which the import test relies on.
            schematic.XsetHeader (proxy->getDeviceIdentity()->XgetID(), {}, 1000);
            std::memcpy (schematic.XallocateDataBuffer (bytes.getSize()), bytes.getData(), bytes.getSize());
            proxy->getPresets().XinitializePresets (proxy->getDeviceIdentity()->XgetID());
        }

        std::unique_ptr<XDravikDeviceDefinition> definition;
        std::unique_ptr<XQueueRecordingProxy<XDravikDSPDeviceProxy>> proxy;
        std::unique_ptr<XDravikDSPPhysicalDevice> device;
    };

    Unit& addUnit (juce::uint64 key, const juce::String& name, int installedDanteCard = 0, bool online = true)
    {
        auto& unit = *units.add (new Unit (key, name, installedDanteCard, online));
        // The registry is given the physical device inside the unit. The units array holds
        // pointers, so the address does not change when more units are added.
        devices.registry.add (*unit.device);
        return unit;
    }

    /** A rack DSP design with a schematic, and the schematic's file. */
    XDravikDSPDevice* addDesign (const juce::String& name = "Main")
    {
        auto created = XBaseObject::XcreateObject (mappedRackDSP, project.get());
        auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());

        if (device == nullptr)
            return nullptr;

        device->XsetName (name);
        auto schematic = XSchematicFixture::loadSchematic (C::rackDocument());
        // Saved before the schematic is moved into the device, since the local pointer is empty
        // afterwards. The file is what holdDesign later loads into a unit, so addDesign has to run
        // before it.
        EXPECT_TRUE (schematic != nullptr && schematic->XsaveSchematicXML (designFile().getFullPathName(), true));
        device->XaddChild (std::move (schematic));
        device->setPosition (20, 20);
        device->setSize (10, 10);
        project->XaddChild (std::move (created));
        return device;
    }

    juce::File designFile() const   { return folder.getFolder().getChildFile ("held.xml"); }

    juce::File temporaryFileOf (juce::uint64 key) const
    {
        const juce::File applicationFolder (XSystemSettings::XgetSystemSettings().applicationDataFolder);
        // The key is written in decimal: 0x61 gives temp_97_Schematic.xml. The name has to match
        // the one the import uses, or the checks on the file's existence would prove nothing.
        return applicationFolder.getChildFile ("temp_" + juce::String (key) + "_Schematic.xml");
    }

    /** Chooses the candidate in the selection dialog the block opened and presses Ok. */
    static void choose (int index)
    {
        auto* selection = XAsyncUserSelectionDialog::XgetExistingInstance();
        ASSERT_NE (selection, nullptr);
        // The dialog appears through the message loop, so the test waits until it is showing
        // before it touches the controls.
        ASSERT_TRUE (pumpUntil ([selection] { return selection->isShowing(); }));

        for (auto* child : selection->getChildren())
            if (auto* choices = dynamic_cast<juce::ComboBox*> (child))
                choices->setSelectedItemIndex (index, juce::sendNotificationSync);

        for (auto* child : selection->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Ok")
                button->triggerClick();

        // The click is handled later by the message loop. Waiting for the dialog to close, and
        // then running the loop a little longer, lets the block act on the choice before the
        // caller checks the result.
        ASSERT_TRUE (pumpUntil ([selection] { return ! selection->isShowing(); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    XTemporaryFolder folder;
    juce::OwnedArray<Unit> units;
};

TEST_F (RackProcessorBlock, AProcessorWhoseCardsCannotRunTheDesignIsMarkedAndMappingToItWarns)
{
    addUnit (0x51, "Fits");
    // The differing card does not keep the unit out of the menu. It is still offered, with the
    // warning added to its text.
    addUnit (0x52, "Other cards", 601010);
    auto* design = addDesign();
    ASSERT_NE (design, nullptr);
    auto& block = show<XDravikDSPDeviceGUIComponent> (*design);

    EXPECT_EQ (describeSubmenu (popupOf (block), "Map Physical Device ..."),
               "1000001 Fits <00-1D-C1-22-33-51> | 1000002 Other cards <00-1D-C1-22-33-52>     WARNING!!!!   "
               "Device Physical card configuration does not match with Design!");

    struct Case { int item; juce::uint64 mappedKey; bool warned; };

    // The rows depend on their order. The item for 0x52 is used three times running: it maps with
    // a warning, unmaps to key 0 without one, then maps with a warning again.
    for (const auto& c : { Case { 1000001, 0x51, false }, Case { 1000002, 0x52, true },
                           Case { 1000002, 0, false } /* unmapped */, Case { 1000002, 0x52, true } })
    {
        dialogs.requests.clear();
        // Item numbers stand for places in the menu, so a menu is built before each of them is
        // performed.
        popupOf (block);
        block.XperformPopupAction (c.item);
        EXPECT_EQ (design->getMappedDeviceKey(), c.mappedKey) << c.item;
        ASSERT_EQ (dialogs.requests.size(), c.warned ? 1u : 0u) << c.item;

        if (c.warned)
        {
            const auto& request = dialogs.requests[0];
            EXPECT_EQ (request.dialog, XCanvasDialogLauncher::Dialog::deviceCardConfigWarning);
            EXPECT_EQ (request.title, "Device I/O Config Conflict Warning");
            EXPECT_EQ (request.resultID, 0);
            ASSERT_EQ (request.subjects.size(), 2);
            EXPECT_EQ (request.subjects[0], design);
            // The warning dialog is given both sides of the conflict: the design first, then the
            // physical device of the second unit.
            EXPECT_EQ (request.subjects[1], units[1]->device.get());
        }
    }

    // Offline, the warning follows the offline mark.
    units[1]->proxy->XsetOnlineFlag (false);
    EXPECT_TRUE (describeSubmenu (popupOf (block), "Map Physical Device ...").contains ("<00-1D-C1-22-33-52> [OFF]     WARNING"));
}

TEST_F (RackProcessorBlock, TheDesignOfAChosenProcessorIsImportedThroughATemporaryFileThatIsAlwaysDeleted)
{
    auto& holding = addUnit (0x61, "Holding");
    addUnit (0x62, "Empty");
    addUnit (0x63, "Offline", 0, false);
    auto& compact = addPhysical (0x64, "Not a processor", "RX-8");
    juce::ignoreUnused (compact);
    auto* design = addDesign();
    ASSERT_NE (design, nullptr);
    // Needs the file that addDesign has just written. The other units are left as they were
    // created.
    holding.holdDesign (designFile());
    auto& block = show<XDravikDSPDeviceGUIComponent> (*design);

    const auto menu = menuOf (block);
    EXPECT_TRUE (menu.contains ("54 Import from Physical Device ... |")) << menu;

    // Each a registered device of the model, in the registry's order.
    block.XperformPopupAction (54);
    // The action returns while the dialog is still open, so its controls are read first and the
    // choice is made afterwards with choose().
    auto* selection = XAsyncUserSelectionDialog::XgetExistingInstance();
    ASSERT_NE (selection, nullptr);
    ASSERT_TRUE (pumpUntil ([selection] { return selection->isShowing(); }));
    juce::ComboBox* choices = nullptr;

    for (auto* child : selection->getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            choices = box;

    ASSERT_NE (choices, nullptr);
    juce::StringArray choiceTexts;

    for (int i = 0; i < choices->getNumItems(); ++i)
        choiceTexts.add (choices->getItemText (i));

    // The offline unit and the device that is not a processor are listed too. They are refused
    // only after being chosen, as the rows below show.
    EXPECT_EQ (choiceTexts, juce::StringArray ({ "Holding <00-1D-C1-22-33-61>", "Empty <00-1D-C1-22-33-62>",
                                           "Offline <00-1D-C1-22-33-63>", "Not a processor <00-1D-C1-22-33-64>" }));
    choose (0);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Succesfully loaded device design and preset from physical device.");
    EXPECT_EQ (journal, juce::StringArray ({ "editor edit", "editor edit" })) << "the design opened before the import, and again after it";
    EXPECT_FALSE (temporaryFileOf (0x61).exists());

    struct Case { int index; juce::uint64 key; const char* message; };

    // The empty unit is online, so the import gets as far as the temporary file and fails there.
    // The other two are refused before a file is touched.
    for (const auto& c : { Case { 1, 0x62, "Error saving device design to file! Please retry!" },
                           Case { 2, 0x63, "Device NOT online, cannot extract data from device." },
                           Case { 3, 0x64, "Device NOT online, cannot extract data from device." } })
    {
        // A file left from before goes as well.
        ASSERT_TRUE (temporaryFileOf (c.key).replaceWithText ("stale"));
        boxes.shown.clear();
        journal.clear();
        block.XperformPopupAction (54);
        choose (c.index);

        ASSERT_EQ (boxes.shown.size(), 1u) << c.index;
        EXPECT_EQ (boxes.shown[0].message, c.message);
        EXPECT_TRUE (journal.isEmpty()) << c.index << ": the design is left as it was";
        // A file planted beforehand shows how far the import went: for index 1 it is gone, for 2
        // and 3 it is still there. It is deleted afterwards so that it is not left behind.
        EXPECT_EQ (temporaryFileOf (c.key).exists(), c.index != 1) << c.index << ": a processor's file is replaced";
        temporaryFileOf (c.key).deleteFile();
    }

    // A compact design the rack device cannot take is refused with the import's own text, and its file goes too.
    const auto compactFile = folder.getFolder().getChildFile ("compact.xml");
    auto compactDesign = XSchematicFixture::loadSchematic (C::compactDocument());
    ASSERT_TRUE (compactDesign != nullptr && compactDesign->XsaveSchematicXML (compactFile.getFullPathName(), true));
    // The same unit now reports a compact design. Extracting it works, so the refusal comes from
    // the import itself.
    holding.holdDesign (compactFile);
    boxes.shown.clear();
    journal.clear();
    block.XperformPopupAction (54);
    choose (0);
    EXPECT_FALSE (temporaryFileOf (0x61).exists());
    // One request instead of two: the design is opened for the import, but not asked for again,
    // because nothing new was loaded.
    EXPECT_EQ (journal, juce::StringArray ("editor edit"));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_NE (boxes.shown[0].message, "") << "the import says why";

    // Cancel imports nothing.
    boxes.shown.clear();
    block.XperformPopupAction (54);
    // The cancel result is dispatched directly to the waiting listener, without a click on the
    // dialog.
    XModalDialogResultListener::XdispatchResult (XAsyncUserSelectionDialog::resultCancel, 2);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (SystemFamilyBlocks, TheAssociatedPanelsButtonOpensTheChosenPanelsDesignNamingIt)
{
    auto created = XBaseObject::XcreateObject (rackDSP, project.get());
    auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());
    ASSERT_NE (device, nullptr);
    device->setPosition (20, 20);
    device->setSize (10, 10);
    project->XaddChild (std::move (created));

    juce::Array<XDravikControlDevice*> panels;

    for (auto* name : { "Lobby", "Hall" })
    {
        auto made = XBaseObject::XcreateObject (rackControl, project.get());
        auto* panel = dynamic_cast<XDravikControlDevice*> (made.get());
        ASSERT_NE (panel, nullptr);
        panel->XsetName (name);
        project->XaddChild (std::move (made));
        // The order of these calls is the order of the menu: Lobby becomes entry 1 and Hall entry
        // 2.
        ASSERT_TRUE (device->XaddControlDevice (panel));
        panels.add (panel);
    }

    auto& block = show<XDravikDSPDeviceGUIComponent> (*device);
    EXPECT_EQ (describe (block.buildAssociatedPanelsMenu()), "1 Edit Lumora Design : Lobby | 2 Edit Lumora Design : Hall");

    /** Notes which panel each page request names. */
    struct PanelPages final : XRecordingGUIComponentListener
    {
        PanelPages (juce::StringArray& j, XDravikDSPDeviceGUIComponent& b) : XRecordingGUIComponentListener ("pages", j), block (b) {}

        void XguiComponentPageRequestHandler (XGUIComponent* object, int kind) override
        {
            // The page request carries only a kind, so the panel has to be fetched from the block
            // while the handler runs. After the request it is null again, as checked below.
            auto* panel = dynamic_cast<XDravikControlDevice*> (block.getRequestedPanel());
            // Writes entries such as "3 Hall". It goes to its own list and not to the shared
            // journal, which leaves the journal to the fixture's listener.
            pages.add (juce::String (kind) + " " + (panel != nullptr ? panel->XgetName() : juce::String ("none"))
                       + (object == &block ? "" : " (another object)"));
        }

        XDravikDSPDeviceGUIComponent& block;
        juce::StringArray pages;
    } pages (journal, block);

    block.XaddGUIComponentListener (&pages);
    block.openAssociatedPanel (2);
    block.openAssociatedPanel (1);
    // Entries count from 1. Neither 0, which a JUCE menu returns when it is dismissed, nor 3,
    // which is past the two panels, may raise a request.
    block.openAssociatedPanel (0);
    block.openAssociatedPanel (3);
    EXPECT_EQ (pages.pages, juce::StringArray ({ "3 Hall", "3 Lobby" }));
    EXPECT_EQ (block.getRequestedPanel(), nullptr) << "only while the request is handled";

    // The built-in panel's entry carries its own identifier and opens as kind 4.
    device->setAttachedControlDeviceIDs ({ 0xFFFF, panels[1]->XgetComponentID() });
    pages.pages.clear();
    block.openAssociatedPanel (1);
    EXPECT_EQ (pages.pages, juce::StringArray ("4 Lobby"));

    // The button shows the menu instead of asking for a page itself.
    journal.clear();
    block.getButton (XDravikDSPDeviceGUIComponent::associatedPanelsButton).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (journal.isEmpty());
    // The click has left a menu open, which is closed here so that it does not reach into the next
    // test.
    juce::PopupMenu::dismissAllActiveMenus();
    // The listener is a local object, while the block lives until the fixture is destroyed, so it
    // has to be detached before the test body ends.
    block.XremoveGUIComponentListener (&pages);
}
