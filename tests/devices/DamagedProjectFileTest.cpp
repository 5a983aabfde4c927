/*
 * Loads edited copies of one saved two-device project and checks what is refused, what is logged
 * and what still works. DamageFixture builds and saves the project once, keeps its text, and load
 * applies text edits to a copy before reading it into a fresh project. The tests then count links,
 * save again and compile against two fake units chosen by device identifier. Resource limits have
 * to be given to each loaded schematic before it is compiled. Bad links cost only themselves,
 * whereas bad identifiers fail the whole load.
 */
#include "XDeviceTestObjects.h"
#include "XDSPDeviceTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "model/XIO.h"
#include "model/XLink.h"

/*
    Project files damaged the way a text editor or an older version can damage
    them: each case edits one saved project and loads it again. What loads
    must be consistent (saving and compiling it neither crashes nor reports a
    success built on a wrong netlist); what cannot be made consistent is
    refused with a line naming what is wrong.
*/
namespace
{
    namespace M = SchematicTestModules;

    /** Whether a logged message holds the fragment. */
    bool logHolds (const XLogCapture& log, const juce::String& fragment)
    {
        // A plain, case-sensitive substring search, so a fragment may match in the middle of a
        // longer line.
        for (const auto& message : log.getMessages())
            if (message.contains (fragment))
                return true;

        return false;
    }

    using DSPTestModules::mixer;
    using DSPTestModules::logicOutputModule;

    constexpr int rackDSP = 701001;
    constexpr int projectTypeID = 130001;

    // The identifier 701001 is the same as rackDSP, the type addDevice creates; DeviceFixture
    // receives this text when the members are built.
    const juce::String rackDocument =
        "<DEFINITION ID=\"701001\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"1\"/>"
        + juce::String (DeviceTestDefinitions::rackDevices);

    /** A project of two rack DSP devices, each with the schematic Mix A (10)
        to Mix B (11) to Mix C (12) and a logic output module (13), saved to a
        file; and the loads of edited copies of that file. */
    struct DamageFixture : XSchematicFixture
    {
        // The units are registered before any project exists. The file is then read back as text,
        // so the edits work on exactly what the save wrote.
        DamageFixture()
        {
            devices.registry.add (unitOne);
            devices.registry.add (unitTwo);

            auto original = makeProject();

            for (const char* name : { "Rack A", "Rack B" })
                addDevice (*original, name);

            file = folder.getFolder().getChildFile ("Original.pjxml");
            saved = original->XsaveProjectXML (file);
            text = file.loadFileAsString();
        }

        std::unique_ptr<XProjectContainer> makeProject() const
        {
            return createObjectAs<XProjectContainer> (projectTypeID);
        }

        static void addDevice (XProjectContainer& project, const juce::String& name)
        {
            // The device pointer only borrows from created, which keeps ownership until the
            // project takes it at the end.
            auto created = XBaseObject::XcreateObject (rackDSP, &project, nullptr);
            auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());

            // A device that cannot be made is left out without a message here; tests notice it
            // when they count the devices.
            if (device == nullptr)
                return;

            device->XsetName (name);
            auto schematic = loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix A")
                                                              + M::moduleElement (mixer, 11, "Mix B")
                                                              + M::moduleElement (mixer, 12, "Mix C")
                                                              + M::moduleElement (logicOutputModule, 13, "Logic")));
            giveResources (*schematic);

            // Modules read without channel counts get one channel and its points.
            for (juce::uint16 id = 10; id <= 13; ++id)
                if (auto* module = dynamic_cast<XModuleConnectivityComponent*> (schematic->XgetChildByComponentID (id)))
                    module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);

            // Links join points, so they come after the channel counts above have created these.
            // The result is the chain 10 to 11 to 12, with module 13 left unlinked as a target for
            // the case that joins different kinds.
            link (*schematic, 10, 11);
            link (*schematic, 11, 12);
            // Has to follow the links, as schematic is null after the move.
            device->XaddChild (std::move (schematic));
            project.XaddChild (std::move (created));
        }

        /** What the test device's definition does not give: room to compile the modules in. */
        static void giveResources (XSchematicContainer& schematic)
        {
            // Tests call this again on loaded schematics before they compile them.
            schematic.XsetDSPResourceLimits (100000, { 100000, 100, 0, 0, 0, 0, 0 }, 1, 1, {});
        }

        // Joins output 0 of one module to input 0 of another. The assertions end only this helper,
        // not the calling test, and they are possible because it returns nothing.
        static void link (XSchematicContainer& schematic, juce::uint16 from, juce::uint16 to)
        {
            auto* source = dynamic_cast<XConnectivityComponent*> (schematic.XgetChildByComponentID (from));
            auto* point = source != nullptr ? source->XgetOutputPoint (0) : nullptr;
            ASSERT_NE (point, nullptr);
            ASSERT_NE (point->XcreateNewOutputLink (from, 0, to, 0), nullptr);
        }

        /** The file with the first occurrence of each edit made, loaded into a new project. */
        struct Loaded
        {
            std::unique_ptr<XProjectContainer> project;
            bool answer = false;
        };

        // Edits run one after the other, each on the result of the one before, and each changes
        // only the first match. Since both devices hold the same schematic, a link edit hits Rack
        // A and leaves Rack B as a control. The stored text itself is never altered.
        Loaded load (const std::vector<std::pair<juce::String, juce::String>>& edits, const juce::String& name)
        {
            auto damaged = text;

            for (const auto& [from, to] : edits)
            {
                // A fragment that is not found is reported, since the case would otherwise quietly
                // load an undamaged project.
                EXPECT_TRUE (damaged.contains (from)) << name << ": the saved project has no " << from;
                damaged = damaged.replaceFirstOccurrenceOf (from, to);
            }

            // Keeps lowercase letters only, so "in/out mode on an output" becomes
            // inoutmodeonanoutput.pjxml and the slash cannot act as a folder separator. Names that
            // differ only in other characters share one file within a fixture.
            const auto copy = folder.getFolder().getChildFile (name.retainCharacters ("abcdefghijklmnopqrstuvwxyz") + ".pjxml");
            copy.replaceWithText (damaged);

            Loaded loaded;
            loaded.project = makeProject();
            // A project that could not be created counts as a failed load.
            loaded.answer = loaded.project != nullptr && loaded.project->XloadProjectXML (copy);
            return loaded;
        }

        // Lists the devices in child order, so index 0 is Rack A. The pointers are borrowed and
        // stay valid only while the project lives.
        static juce::Array<XDravikDSPDevice*> devicesOf (const XProjectContainer& project)
        {
            juce::Array<XDravikDSPDevice*> devices;
            int index = 0;

            while (auto* child = project.XgetNextChild (index))
                if (auto* device = dynamic_cast<XDravikDSPDevice*> (child))
                    devices.add (device);

            return devices;
        }

        /** The number of links leaving the module's outputs, -1 without the module. */
        static int linksLeaving (XDravikDSPDevice& device, juce::uint16 moduleID)
        {
            // Returning -1 for a missing module keeps it apart from a module that loaded but has
            // no links, which gives 0.
            auto* schematic = device.getFirstSchematic();
            auto* module = schematic != nullptr ? dynamic_cast<XConnectivityComponent*> (schematic->XgetChildByComponentID (moduleID))
                                                : nullptr;

            if (module == nullptr)
                return -1;

            int links = 0;

            for (auto* point : module->getOutputPoints())
                links += point->getOutputLinks().size();

            return links;
        }

        /** Compiles the device mapped to the unit of its identifier; false also when it cannot be mapped. */
        bool compile (XDravikDSPDevice& device, juce::String& message)
        {
            // The key follows from the identifier: device 1 gets 0x0a0b0c0d0e01 and device 2 gets
            // 0x0a0b0c0d0e02, the keys of unitOne and unitTwo.
            const auto key = unitKey (device.XgetComponentID());

            if (! device.XmapPhysicalDevice (key))
                return false;

            // The compile looks at the remap table as well as the mapping made above, so both are
            // given the same key.
            DeviceRemapTables tables;
            tables.dspDeviceKeys[device.XgetComponentID()] = key;
            bool mapped = false;
            juce::String mappedName;
            juce::uint8 online = 0;
            int sync = 0, code = 0;
            const auto compiled = device.XcompileDevice (tables, mapped, mappedName, online, sync, message, code);
            // A compile that succeeds without finding its unit does not count, so both flags are
            // needed.
            return compiled && mapped;
        }

        // Declaration order matters: the settings, texts and message boxes are in place before
        // devices is built and outlast it, and folder comes before the file placed inside it.
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        DeviceFixture devices { rackDocument };

        // The units the devices with identifiers 1 and 2 are mapped to.
        static juce::uint64 unitKey (juce::uint16 deviceID)    { return 0x0a0b0c0d0e00ull + deviceID; }
        XFakeDravikDSPDevice unitOne { unitKey (1) }, unitTwo { unitKey (2) };
        XTemporaryFolder folder;
        juce::File file;
        juce::String text;
        bool saved = false;
    };
}

TEST (DamagedProjectFile, TheUndamagedProjectLoadsSavesAndCompilesAsItWas)
{
    DamageFixture fixture;
    ASSERT_TRUE (fixture.saved);

    // Set up before the load, so that messages written while reading the file are captured.
    XLogCapture log (XUtility::XlogError);
    auto loaded = fixture.load ({}, "undamaged");
    ASSERT_TRUE (loaded.answer);
    EXPECT_FALSE (logHolds (log, "Link refused"));

    const auto devices = DamageFixture::devicesOf (*loaded.project);
    ASSERT_EQ (devices.size(), 2);

    for (auto* device : devices)
    {
        DamageFixture::giveResources (*device->getFirstSchematic());
        // One link from 10 and one from 11 is the whole chain; the damage cases below are measured
        // against these numbers.
        EXPECT_EQ (DamageFixture::linksLeaving (*device, 10), 1);
        EXPECT_EQ (DamageFixture::linksLeaving (*device, 11), 1);

        // A sound compile logs no error; the boolean values it writes as text
        // under "/DSP/" are its own and draw no warning.
        XLogCapture compileLog (XUtility::XlogError);
        juce::String message;
        EXPECT_TRUE (fixture.compile (*device, message)) << message;
        EXPECT_TRUE (compileLog.getMessages().isEmpty()) << compileLog.getMessages().joinIntoString ("\n");
    }
}

TEST (DamagedProjectFile, ACompileThatMeetsAnInconsistencyFailsInsteadOfReportingSuccess)
{
    DamageFixture fixture;
    auto loaded = fixture.load ({}, "undamaged");
    ASSERT_TRUE (loaded.answer);
    auto* device = DamageFixture::devicesOf (*loaded.project)[0];
    auto* schematic = device->getFirstSchematic();
    DamageFixture::giveResources (*schematic);

    // Only code that bypasses the load can make two modules share an ID now.
    auto twin = createObjectAs<XDSPCompilableComponent> (mixer, schematic);
    ASSERT_NE (twin, nullptr);
    twin->XsetComponentID (11);
    twin->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
    schematic->XaddChild (std::move (twin));

    juce::String message;
    EXPECT_FALSE (fixture.compile (*device, message));
    EXPECT_TRUE (message.contains ("message row 71SCH0009")) << message;

    // Two devices under one identifier: the project compiles none of them.
    DamageFixture::devicesOf (*loaded.project)[1]->XsetComponentID (device->XgetComponentID());
    juce::Array<DeviceCompileResult> results;
    juce::String projectMessage;
    int level = 0;
    // The project must refuse before compiling any device: the result list stays empty, and the
    // message and level 2 carry the reason.
    EXPECT_FALSE (loaded.project->XcompileDevices (results, projectMessage, level));
    EXPECT_EQ (projectMessage, "message row 71COM0002\n");
    EXPECT_EQ (level, 2);
    EXPECT_TRUE (results.isEmpty());
}

TEST (DamagedProjectFile, LinksThatDoNotHoldTogetherAreRefusedAndTheRestLoads)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::String>> edits;
        const char* logged;
    };

    // The attributes of the link from Mix A to Mix B as the save writes them. Cases replace them
    // or put further attributes before or after, so they depend on this exact order and spacing.
    const juce::String firstLink ("SRCID=\"10\" DSTID=\"11\"");

    // Each row breaks one property of the same link and names the log fragment expected for it.
    // Leaving out SRCID reads as component 0, and 99 is no module of the schematic. The logic
    // output module 13 does exist, so that row fails on the kinds of the points and not on a
    // missing destination.
    const Case cases[] = {
        { "source names its own destination", { { firstLink, "SRCID=\"11\" DSTID=\"11\"" } },
          "but names component 11 as its source" },
        { "source names another component",   { { firstLink, "SRCID=\"12\" DSTID=\"11\"" } },
          "but names component 12 as its source" },
        { "source names no component",        { { firstLink, "DSTID=\"11\"" } },
          "but names component 0 as its source" },
        { "destination does not exist",       { { firstLink, "SRCID=\"10\" DSTID=\"99\"" } },
          "no connectable component has its destination identifier" },
        { "source index of another point",    { { firstLink, firstLink + " SRCIDX=\"3\"" } },
          "but names 3 as its source index" },
        { "destination index past the inputs", { { firstLink, firstLink + " DSTIDX=\"40\"" } },
          "its destination has no input at its destination index" },
        { "in/out mode on an output",         { { firstLink, "B=\"1\" " + firstLink } },
          "an in/out link is held by a point that cannot hold it" },
        { "audio output onto a logic input",  { { firstLink, "SRCID=\"10\" DSTID=\"13\"" } },
          "it joins a point of kind Audio (0) to one of kind Logic (1)" },
        { "logic link class on an audio point", { { "<LA_LNK DEF_ID=\"290000\" " + firstLink,
                                                    "<LA_LNK DEF_ID=\"290001\" " + firstLink } },
          "it is a link of class 290001 on a point whose links are of class 290000" },
    };

    for (const auto& c : cases)
    {
        DamageFixture fixture;
        ASSERT_TRUE (fixture.saved);

        XLogCapture log (XUtility::XlogError);
        auto loaded = fixture.load (c.edits, c.name);

        // The load as a whole succeeds even though a link was refused; only the log tells of the
        // loss.
        EXPECT_TRUE (loaded.answer) << c.name;
        EXPECT_TRUE (logHolds (log, "Link refused")) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_TRUE (logHolds (log, c.logged)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");

        const auto devices = DamageFixture::devicesOf (*loaded.project);
        ASSERT_EQ (devices.size(), 2) << c.name;
        // In Rack A the link from 10 is dropped, giving 0, while the one from 11 to 12 remains,
        // giving 1. Rack B still has its link from 10 because only the first match was edited.
        EXPECT_EQ (DamageFixture::linksLeaving (*devices[0], 10), 0) << c.name << ": the refused link is gone";
        EXPECT_EQ (DamageFixture::linksLeaving (*devices[0], 11), 1) << c.name << ": the sound link stays";
        EXPECT_EQ (DamageFixture::linksLeaving (*devices[1], 10), 1) << c.name << ": the other device is untouched";

        // What loaded holds together: it saves and compiles.
        for (auto* device : devices)
            DamageFixture::giveResources (*device->getFirstSchematic());

        // Saving comes first, then the compile, so both are tried on the project just as the load
        // left it.
        EXPECT_TRUE (loaded.project->XsaveProjectXML (fixture.folder.getFolder().getChildFile ("Resaved.pjxml"))) << c.name;

        for (auto* device : devices)
        {
            juce::String message;
            EXPECT_TRUE (fixture.compile (*device, message)) << c.name << ": " << message;
        }
    }
}

TEST (DamagedProjectFile, IdentifiersThatCannotBeTrustedRefuseTheLoad)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::String>> edits;
        const char* logged;
    };

    // Identifiers are 16 bits wide. Narrowed without a check, -1 would turn into 65535 and 65536
    // into 0, both looking like ordinary numbers. The last row includes DEF_ID in its fragment so
    // that it hits the device and not some module with identifier 2.
    const Case cases[] = {
        { "module identifier -1",       { { "COMP_ID=\"12\"", "COMP_ID=\"-1\"" } },      "COMP_ID" },
        { "module identifier too large", { { "COMP_ID=\"12\"", "COMP_ID=\"65536\"" } },  "COMP_ID" },
        { "two modules share an ID",    { { "COMP_ID=\"12\"", "COMP_ID=\"11\"" } },
          "Duplicate component ID 11, held by \"Mix B\" and by \"Mix C\"" },
        { "two devices share an ID",    { { "DEF_ID=\"701001\" COMP_ID=\"2\"", "DEF_ID=\"701001\" COMP_ID=\"1\"" } },
          "Duplicate component ID 1, held by \"Rack A\" and by \"Rack B\"" },
    };

    for (const auto& c : cases)
    {
        DamageFixture fixture;
        ASSERT_TRUE (fixture.saved);

        XLogCapture log (XUtility::XlogError);
        auto loaded = fixture.load (c.edits, c.name);

        // After a refusal only the answer and the log are examined, not the partly read project.
        EXPECT_FALSE (loaded.answer) << c.name;
        EXPECT_TRUE (logHolds (log, c.logged)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
    }
}

TEST (DamagedProjectFile, ADesignImportThatLeavesOutLinksSaysSoInItsAnswer)
{
    DamageFixture fixture;
    ASSERT_TRUE (fixture.saved);
    auto loaded = fixture.load ({}, "undamaged");
    ASSERT_TRUE (loaded.answer);
    const auto devices = DamageFixture::devicesOf (*loaded.project);
    ASSERT_EQ (devices.size(), 2);

    const auto design = fixture.folder.getFolder().getChildFile ("design.sxml");
    // The design is exported from Rack A and later imported into Rack B, so it is read by a device
    // other than the one that wrote it.
    ASSERT_TRUE (devices[0]->XexportSchematic (design));
    // Kept as the clean copy; the file is overwritten for each case, so damage does not add up.
    const auto text = design.loadFileAsString();

    struct Case { const char* name; std::vector<std::pair<juce::String, juce::String>> edits; juce::String answer; };

    // One refused link and two refused links give different message rows, 4391 and 4392. The two
    // edits of the last row do not disturb each other: the first produces SRCID 12 with DSTID 11,
    // which the second, looking for 11 to 12, does not match.
    const Case cases[] = {
        { "every link stands",        {}, {} },
        { "a forged source",          { { "SRCID=\"10\" DSTID=\"11\"", "SRCID=\"12\" DSTID=\"11\"" } }, "message row 4391" },
        { "a forged and a dangling link", { { "SRCID=\"10\" DSTID=\"11\"", "SRCID=\"12\" DSTID=\"11\"" },
                                            { "SRCID=\"11\" DSTID=\"12\"", "SRCID=\"11\" DSTID=\"99\"" } }, "message row 4392" },
    };

    for (const auto& c : cases)
    {
        auto damaged = text;

        for (const auto& [from, to] : c.edits)
        {
            ASSERT_TRUE (damaged.contains (from)) << c.name << ": the design has no " << from;
            damaged = damaged.replaceFirstOccurrenceOf (from, to);
        }

        ASSERT_TRUE (design.replaceWithText (damaged));
        // The first case expects an empty message, so an import without losses has to clear this
        // text.
        juce::String message = "earlier text";
        // Leaving out links is not a failure: the answer is true in all three cases, and a caller
        // learns of the loss only through the message. The same device takes each import on top of
        // the one before.
        EXPECT_TRUE (devices[1]->XimportSchematic (design, message)) << c.name;
        EXPECT_EQ (message, c.answer) << c.name;
    }
}
