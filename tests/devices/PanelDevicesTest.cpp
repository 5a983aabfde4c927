/*
 * Runs the same checks over five panel device classes, with their differences held in one table of
 * expected values. Most tests loop over that table, build a device with one panel and one control,
 * and compare the compile, push or saved file with the table row. The order matters: a compile
 * prepares what the touch, PC and mini pushes need, and a push then hands a load to the fake unit.
 * The failure tests break one step at a time and compare the exact message text. The last test
 * leaves the table and builds mini panels from the shipped definitions.
 */
#include "XPanelDeviceTestObjects.h"
#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"

#include "containers/XControlPanelMiniContainer.h"
#include "containers/XControlPanelPCContainer.h"
#include "containers/XControlPanelTouchContainer.h"
#include "containers/XDravikControlPanelContainer.h"
#include "containers/XPelmaPanelContainer.h"
#include "devices/XHalvoranMiniDevice.h"

#include <functional>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    using Unit = DiscoveredDevice::PanelUnit;

    /** What differs between the five panel device classes. */
    struct Kind
    {
        const char* name;
        int typeID;
        Unit unit;
        // Name of the device's own element, which sits inside the TAVRIN root of the saved file.
        const char* element;
        int xmlType;
        // Also tells what a load carries: 17 is a configuration with an image list, 18 a schematic
        // with a mini image, and 19 a configuration without images.
        int command;
        // Ending of the temporary file's name. The unit's ID and "temp_" go in front of it, as in
        // 42temp_PelmaDevice.xml.
        const char* workFile;
        // Message row added when the device file cannot be written. loadRefusedRow is the one for
        // a unit that turns the load down.
        int saveFailedRow;
        int loadRefusedRow;
        // True for the rack control alone, which still remaps its controls when a compile finds no
        // matching unit. The others return before that.
        bool remapsWhenUnmapped;
        // Hides that every class has its own name for the save method. The casts are to
        // references, so a row whose typeID creates another class throws instead of passing a null
        // on.
        std::function<bool (XBaseDevice&, const juce::String&)> save;
    };

    const std::vector<Kind>& kinds()
    {
        // Built on the first call and kept, so the reference returned stays valid for the loops
        // that use it.
        static const std::vector<Kind> table
        {
            { "rack control", PanelDeviceTypes::control, Unit::dravikControl, "DRAVIK_CONTROL_DEVICE", 3, 19,
              "DravikControlDevice.xml", 74, 75, true,
              [] (XBaseDevice& d, const juce::String& p) { return dynamic_cast<XDravikControlDevice&> (d).XsaveDravikControlDeviceXML (p); } },
            { "wall", PanelDeviceTypes::wall, Unit::pelma, "PELMA_DEVICE", 13, 19, "PelmaDevice.xml", 70, 67, false,
              [] (XBaseDevice& d, const juce::String& p) { return dynamic_cast<XPelmaDevice&> (d).XsavePelmaDeviceXML (p); } },
            { "touch", PanelDeviceTypes::touch, Unit::halvoranTouch, "PLEXPAD_TOUCH_DEVICE", 3, 17, "PanelDevice.xml", 74, 75, false,
              [] (XBaseDevice& d, const juce::String& p) { return dynamic_cast<XHalvoranTouchDevice&> (d).XsaveTouchDeviceXML (p); } },
            { "PC", PanelDeviceTypes::pc, Unit::halvoranPC, "PLEXPAD_PC_DEVICE", 3, 17, "PCPanelDevice.xml", 74, 75, false,
              [] (XBaseDevice& d, const juce::String& p) { return dynamic_cast<XHalvoranPCDevice&> (d).XsavePCDeviceXML (p); } },
            { "mini", PanelDeviceTypes::mini, Unit::halvoranMini, "PLEXPAD_MINI_DEVICE", 6, 18, "PanelSchematic.xml", 70, 67, false,
              [] (XBaseDevice& d, const juce::String& p) { return dynamic_cast<XHalvoranMiniDevice&> (d).XsaveMiniPanelDeviceXML (p); } },
        };

        return table;
    }

    /** A device of the kind with its default panel and one control on it. */
    XBaseDevice* addDevice (PanelDeviceBench& bench, const Kind& kind, XFakeDiscoveredDevice* unit, XTestPanelControl** control = nullptr)
    {
        auto* device = bench.add<XBaseDevice> (kind.typeID, unit);
        EXPECT_NE (device, nullptr) << kind.name;

        // The check above records a failure but does not leave the function, and the fatal form
        // cannot be used where a value is returned. This return keeps a null device from being
        // used, and callers test for it.
        if (device == nullptr)
            return nullptr;

        auto* panel = dynamic_cast<XControlPanelContainer*> (device->XcreateDefaultChild());
        EXPECT_NE (panel, nullptr) << kind.name;

        if (panel != nullptr)
        {
            // The mini device takes its own control type. It is still handled as an
            // XTestPanelControl, so callers need no special case.
            const int controlType = kind.unit == Unit::halvoranMini ? PanelDeviceTypes::miniControl : PanelDeviceTypes::panelControl;
            auto* added = PanelDeviceBench::addControl<XTestPanelControl> (*panel, controlType);

            if (control != nullptr)
                *control = added;
        }

        return device;
    }

    // Adds up the remap counts of test controls two levels down, from device to panel to control.
    // Children of other types are skipped, and controls nested any deeper are not counted.
    int countRemaps (XBaseDevice& device)
    {
        int count = 0;
        int index = 0;

        while (auto* child = device.XgetNextChild (index))
            if (auto* panel = dynamic_cast<XBaseContainer*> (child))
            {
                int controlIndex = 0;

                while (auto* item = panel->XgetNextChild (controlIndex))
                    if (auto* control = dynamic_cast<XTestPanelControl*> (item))
                        count += control->remapCount;
            }

        return count;
    }
}

//==============================================================================
TEST (PanelDevices, EachWritesItsDeviceFileUnderItsElementAndHeaderTypeReadableByItsOwnerOnly)
{
    for (const auto& kind : kinds())
    {
        PanelDeviceBench bench;
        auto* device = addDevice (bench, kind, nullptr);
        ASSERT_NE (device, nullptr) << kind.name;

        const auto file = PanelDeviceBench::applicationFolder().getChildFile ("design.xml");
        // No unit is mapped here, so saving the design file must work without one.
        ASSERT_TRUE (kind.save (*device, file.getFullPathName())) << kind.name;

        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>")) << kind.name;
        EXPECT_TRUE (text.contains ("XML_TYPE=\"" + juce::String (kind.xmlType) + "\"")) << kind.name << text;
        // The line breaks in front of the opening and closing tags are part of the check, so both
        // tags have to start a line of their own.
        EXPECT_TRUE (text.contains ("\n<" + juce::String (kind.element) + " ")) << kind.name << text;
        EXPECT_TRUE (text.contains ("\n</" + juce::String (kind.element) + ">")) << kind.name;
        EXPECT_TRUE (text.endsWith ("</TAVRIN>")) << kind.name;

       #if ! JUCE_WINDOWS
        struct stat info;
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        // The mask keeps the permission bits and drops the file type bits. 0600 means that the
        // owner can read and write and nobody else has access.
        EXPECT_EQ (info.st_mode & 0777, 0600u) << kind.name;
       #endif
    }
}

TEST (PanelDevices, CompilingUnmappedOrMappedToAnotherClassSucceedsWithCodeOne)
{
    for (const auto& kind : kinds())
    {
        for (const bool otherClass : { false, true })
        {
            PanelDeviceBench bench;
            // Picks a unit class that differs from the device's own. That is the wall's class for
            // every kind but the wall, which gets the rack control's.
            const auto other = kind.unit == Unit::pelma ? Unit::dravikControl : Unit::pelma;
            auto unit = makeUnit (77, other);
            // The unit is online, so an online state of 0 below comes from the missing mapping and
            // not from an unreachable unit.
            unit->proxyOnline = 1;
            auto* device = addDevice (bench, kind, otherClass ? unit.get() : nullptr);
            ASSERT_NE (device, nullptr);

            const auto outcome = PanelDeviceBench::compile (*device);
            const auto label = juce::String (kind.name) + (otherClass ? " on another class" : " unmapped");
            // A missing or unsuitable unit is not a compile error. The result stays true with no
            // message, and error code 1 tells the caller.
            EXPECT_TRUE (outcome.result) << label;
            EXPECT_FALSE (outcome.mapped) << label;
            EXPECT_EQ (outcome.errorCode, 1) << label;
            EXPECT_TRUE (outcome.message.isEmpty()) << label;

            if (kind.remapsWhenUnmapped)
            {
                EXPECT_EQ (outcome.syncState, 0) << label;
                EXPECT_EQ (outcome.onlineState, 0) << label;
                // addDevice puts one control on the panel, so a count of 1 means that it was
                // remapped exactly once.
                EXPECT_EQ (countRemaps (*device), 1) << label;
            }
            else
            {
                EXPECT_EQ (outcome.syncState, 9) << label << ": returns at once";
                EXPECT_EQ (countRemaps (*device), 0) << label;
            }
        }
    }
}

TEST (PanelDevices, APushHandsTheUnitItsCommandAndLeavesNoWorkFiles)
{
    for (const auto& kind : kinds())
    {
        PanelDeviceBench bench;
        // This ID needs more than 32 bits, so cutting it down to an int on the way to the
        // configuration would show in the ID check below.
        auto unit = makeUnit (0x0102030405ull, kind.unit);
        unit->proxyOnline = 1;
        XTestPanelControl* control = nullptr;
        auto* device = addDevice (bench, kind, unit.get(), &control);
        ASSERT_NE (device, nullptr);

        // Gives the rack control and the wall a protocol to carry, so their pushes are tested with
        // more than a bare device file.
        if (kind.unit == Unit::dravikControl || kind.unit == Unit::pelma)
            control->useProtocol (PanelDeviceTypes::protocolA);

        // The touch, PC and mini devices refuse a push that has no compile before it, so this step
        // cannot be dropped for the shared loop.
        const auto compiled = PanelDeviceBench::compile (*device);
        ASSERT_TRUE (compiled.result) << kind.name << compiled.message;
        EXPECT_TRUE (compiled.mapped) << kind.name;
        EXPECT_EQ (compiled.mappedName, "Unit") << kind.name;
        EXPECT_EQ (compiled.onlineState, 1) << kind.name;
        EXPECT_EQ (compiled.syncState, 0) << kind.name;

        const auto pushed = PanelDeviceBench::push (*device);
        EXPECT_TRUE (pushed.result) << kind.name << pushed.message;
        EXPECT_TRUE (pushed.message.isEmpty()) << kind.name << pushed.message;
        ASSERT_EQ (pushed.pushed.size(), 1) << kind.name;
        EXPECT_EQ (pushed.pushed[0], unit.get()) << kind.name;
        ASSERT_EQ (unit->panelLoads.size(), 1u) << kind.name;

        const auto& load = unit->panelLoads[0];
        EXPECT_EQ (load.command, kind.command) << kind.name;
        EXPECT_EQ (load.deviceName, "Hall") << kind.name;
        // True for the mini device's command, 18, and false for 17 and 19.
        EXPECT_EQ (load.fourthValue, kind.command == 18) << kind.name;

        // The device file the unit gets is the one the device writes, hashed.
        const juce::MemoryBlock* sent = nullptr;
        juce::String hash;

        if (kind.command == 18)
        {
            ASSERT_NE (load.panelSchematic, nullptr);
            ASSERT_NE (load.miniImage, nullptr);
            // Points into the load that the unit has recorded, so it is valid as long as unit and
            // its list of loads are left alone.
            sent = &load.panelSchematic->getData();
            hash = load.panelSchematic->XgetHash();
        }
        else
        {
            ASSERT_NE (load.configuration, nullptr);
            EXPECT_EQ (load.configuration->getDeviceID(), 0x0102030405ull) << kind.name;
            sent = &load.configuration->getDeviceFile();
            hash = load.configuration->XgetHash();
            EXPECT_EQ (load.images != nullptr, kind.command == 17) << kind.name;
        }

        // The hash is worked out again from the bytes the unit received, so a hash taken over
        // other content or another length would fail.
        EXPECT_EQ (hash, XUtility::XgetMD5HexString (sent->getData(), sent->getSize())) << kind.name;
        EXPECT_TRUE (sent->toString().contains ("<" + juce::String (kind.element) + " ")) << kind.name;
        EXPECT_EQ (PanelDeviceBench::workFileNames().joinIntoString (","), "") << kind.name << ": work files are gone";
    }
}

TEST (PanelDevices, ARefusedLoadAddsItsRowAfterTheDeviceJoinedThePushedList)
{
    for (const auto& kind : kinds())
    {
        PanelDeviceBench bench;
        auto unit = makeUnit (42, kind.unit);
        unit->acceptsLoads = false;
        auto* device = addDevice (bench, kind, unit.get());
        ASSERT_NE (device, nullptr);
        ASSERT_TRUE (PanelDeviceBench::compile (*device).result);

        const auto pushed = PanelDeviceBench::push (*device);
        EXPECT_FALSE (pushed.result) << kind.name;
        // The device joins the pushed list before the unit answers, so a refused load still leaves
        // one entry. Callers cannot read the list as a record of successes.
        EXPECT_EQ (pushed.pushed.size(), 1) << kind.name << ": listed before the load";
        EXPECT_EQ (unit->panelLoads.size(), 1u) << kind.name;
        // The text is the row's message followed directly by the device name and a line break. For
        // the wall that is "message row 67Hall".
        EXPECT_EQ (pushed.message, "message row " + juce::String (kind.loadRefusedRow) + "Hall\n") << kind.name;
    }
}

TEST (PanelDevices, AnUnmappedPushAddsTheNotMappedMessage)
{
    for (const auto& kind : kinds())
    {
        PanelDeviceBench bench;
        auto* device = addDevice (bench, kind, nullptr);
        ASSERT_NE (device, nullptr);

        const auto pushed = PanelDeviceBench::push (*device);
        EXPECT_FALSE (pushed.result) << kind.name;
        EXPECT_TRUE (pushed.pushed.isEmpty()) << kind.name;
        // Three rows run together with the device name after the first, and a single line break
        // ends the whole text.
        EXPECT_EQ (pushed.message, "message row 12Hallmessage row 15message row 434\n") << kind.name;
    }
}

TEST (PanelDevices, ADeviceFileThatCannotBeSavedAddsTheSaveRow)
{
    for (const auto& kind : kinds())
    {
        PanelDeviceBench bench;
        auto unit = makeUnit (42, kind.unit);
        auto* device = addDevice (bench, kind, unit.get());
        ASSERT_NE (device, nullptr);
        // Compiling first takes the touch, PC and mini pushes past their missing-compile check, so
        // the failure that follows comes from saving the file.
        ASSERT_TRUE (PanelDeviceBench::compile (*device).result);

        // A folder in the work file's place.
        ASSERT_TRUE (PanelDeviceBench::applicationFolder().getChildFile ("42temp_" + juce::String (kind.workFile)).createDirectory());

        XLogCapture log;
        const auto pushed = PanelDeviceBench::push (*device);
        EXPECT_FALSE (pushed.result) << kind.name;
        EXPECT_EQ (pushed.message, "message row " + juce::String (kind.saveFailedRow) + "Hall\n") << kind.name;
        // A failed save stops the push before the unit is given anything.
        EXPECT_TRUE (unit->panelLoads.empty()) << kind.name;
        EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains ("Error creating temp file")) << kind.name;
    }
}

TEST (PanelDevices, TouchPCAndMiniPushesWithoutACompileAddRowSixtyEight)
{
    for (const auto& kind : kinds())
    {
        // The rack control and the wall are left out because this rule is for the three devices
        // whose push relies on what a compile has prepared.
        if (kind.unit == Unit::dravikControl || kind.unit == Unit::pelma)
            continue;

        PanelDeviceBench bench;
        auto unit = makeUnit (42, kind.unit);
        auto* device = addDevice (bench, kind, unit.get());
        ASSERT_NE (device, nullptr);

        const auto pushed = PanelDeviceBench::push (*device);
        EXPECT_FALSE (pushed.result) << kind.name;
        EXPECT_EQ (pushed.message, "message row 68Hall\n") << kind.name;
        EXPECT_TRUE (unit->panelLoads.empty()) << kind.name;
    }
}

TEST (PanelDevices, ANewMiniPanelOpensOnItsWholeLayout)
{
    // Loads the shipped definitions in place of the bench's own, and the devices below are created
    // directly from model numbers with no unit or parent.
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // The mini panel models: four buttons and a knob, and a knob alone.
    for (const int model : { 700110, 700111 })
    {
        auto created = XBaseObject::XcreateObject (model);
        auto* device = dynamic_cast<XHalvoranMiniDevice*> (created.get());
        ASSERT_NE (device, nullptr) << model;

        // Captured so that a panel that fails to appear can be explained: the log goes into the
        // failure message.
        XLogCapture log;
        auto* panel = dynamic_cast<XControlPanelMiniContainer*> (device->XcreateDefaultChild());
        ASSERT_NE (panel, nullptr) << model << ": " << log.getMessages().joinIntoString ("|");

        // The canvas is the panel's picture, 400 x 400.
        EXPECT_EQ (panel->XgetContainerWidth(), 400) << model;
        // Width and height are checked separately, so a canvas that is right in one direction
        // alone still fails.
        EXPECT_EQ (panel->XgetContainerHeight(), 400) << model;
    }
}
