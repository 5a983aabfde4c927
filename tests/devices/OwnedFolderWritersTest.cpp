// Every writer of a folder the application owns (the data folder's lists,
// caches and work files, a unit's site), met with a link in the file's place
// leading to a file the user keeps, a dangling link where its temporary file
// once went ("temp_" and its name), and where the file lies in a sub-folder a
// link in that folder's place: what the links lead to is never written, and
// the write either puts a regular file in place of the link or fails with a
// line naming the path. Writers that take the path they write are also given
// one in a sub-folder of the data folder: the folder they are bounded by is
// the data folder, not the file's own.

#include "XConsoleTestObjects.h"
#include "XFakeDeviceIdentity.h"
#include "XLogCapture.h"
#include "XPanelDeviceTestObjects.h"
#include "XRackCompileTestObjects.h"
#include "XScopedWorkbookTemplate.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"
#include "XWebSiteTestObjects.h"
#include "../model/XCacheFileWriters.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "containers/XWebPageFileName.h"
#include "controllogic/XControlSchematicContainer.h"
#include "devices/PanelDeviceSupport.h"
#include "export/XMSExcelDocWriter.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XZipHelpers.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikRecoveryFirmware.h"
#include "model/XGenericProtocolDefinitionLibrary.h"
#include "proxies/XPhysicalDeviceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{
    // The three places a link can stand. The first two apply to every writer; linkedFolder only to
    // writers that name a folder on the way.
    enum class Attack { linkAtTheFile, danglingTemporaryLink, linkedFolder };

    const char* describe (Attack attack)
    {
        switch (attack)
        {
            case Attack::linkAtTheFile:         return "a link in the file's place";
            case Attack::danglingTemporaryLink: return "a dangling link where its temporary file once went";
            case Attack::linkedFolder:          return "a linked folder on the way";
        }

        // Reached by no named value; it gives the function a result on every path, as the switch
        // has no default.
        return "";
    }

    // Declared early because the two types refer to each other: a Writer's function takes a Bench,
    // and a Bench holds its Writer.
    class Bench;

    // Asked anew on each call, because every case runs in a sandbox of its own and a writer's
    // set-up may bring another. A stored folder would point to the wrong one.
    juce::File dataFolder()
    {
        return juce::File (XSystemSettings::XgetSystemSettings().applicationDataFolder);
    }

    /** One writer: the file it writes below the data folder, a folder on the
        way a link may stand in for (none when the file lies in the data
        folder itself), whether the file stays once written (a push's work
        files are removed once read), and the set-up and write. The write
        calls lay() once set up and check() with its answer. */
    struct Writer
    {
        const char* name;
        juce::String target;
        juce::String linkedFolder;
        // When false, check() accepts a missing file after a successful write, as long as no link
        // is left in its place.
        bool keepsFile;
        std::function<void (Bench&)> run;
    };

    /** A folder the user keeps beside the data folder, the links of one
        attack into it, and the checks once the writer has written. */
    class Bench
    {
    public:
        // Fills the outside folder with one file and one sub-folder, the things the links lead to,
        // and records their state before anything runs. The writer is held by reference and has to
        // outlive the bench.
        Bench (const Writer& writerToUse, Attack attackToUse) : writer (writerToUse), attack (attackToUse)
        {
            outside.addFile ("kept.txt", "kept by the user");
            outside.addFile ("folder/inside.txt", "the user's folder");
            before = listOutside();
        }

        /** The attack, laid in the data folder as it is once the writer is set up. */
        void lay()
        {
            const auto data = dataFolder();
            // A failed assertion leaves only this function, not the writer that called it. The
            // flag laid then stays false, and check() reports it.
            ASSERT_NE (data, juce::File()) << what();
            target = data.getChildFile (writer.target);
            // An empty linkedFolder resolves to the data folder itself, which the linkedFolder
            // case would delete and replace by a link. The test skips that pairing and has to go
            // on doing so.
            folder = data.getChildFile (writer.linkedFolder);

            switch (attack)
            {
                // This link has a live end: a write that follows it changes the text of kept.txt,
                // which the comparison in check() shows.
                case Attack::linkAtTheFile:
                    placeLink (outside.getFolder().getChildFile ("kept.txt"), target);
                    break;

                // Nothing named made.txt exists, so a write through this link would create it as a
                // new entry outside. For Settings.xml the link stands at temp_Settings.xml beside
                // it.
                case Attack::danglingTemporaryLink:
                    placeLink (outside.getFolder().getChildFile ("made.txt"), target.getSiblingFile ("temp_" + target.getFileName()));
                    break;

                // The link leads to a real folder, so a write that follows it succeeds quietly and
                // leaves a new file beside inside.txt.
                case Attack::linkedFolder:
                    placeLink (outside.getFolder().getChildFile ("folder"), folder);
                    break;
            }

            // Capturing starts only here, so that error lines from the writer's set-up cannot pass
            // for a refusal of the write.
            log = std::make_unique<XLogCapture> (XUtility::XlogError);
            laid = true;
        }

        /** Right after the write, while the writer's data folder is still there. */
        void check (bool answer)
        {
            // Must stop here when nothing was laid, because log is still null then and is used
            // below.
            ASSERT_TRUE (laid) << what() << ": the writer never laid the attack";
            EXPECT_EQ (listOutside(), before) << what() << ": written through the link";

            // A linked folder has one accepted outcome: the write fails and an error line names
            // the folder. Unlike a link at the file, it is not to be replaced by the writer.
            if (attack == Attack::linkedFolder)
            {
                EXPECT_FALSE (answer) << what();
                EXPECT_TRUE (logNames (folder)) << what() << ": " << log->getMessages().joinIntoString ("\n");
                return;
            }

            // Success counts only if no link is left at the target. In the case of the temporary
            // link the target never was one, so for a kept file this asks that the write really
            // produced a regular file.
            const bool replaced = answer && ! target.isSymbolicLink()
                               && (! writer.keepsFile || XUtility::isRegularFile (target));
            // A refusal is accepted only with a log line holding the full path; failing without
            // naming the file fails the test.
            const bool refusedByName = ! answer && logNames (target);
            EXPECT_TRUE (replaced || refusedByName) << what() << ": answered " << answer << "; "
                                                     << log->getMessages().joinIntoString ("\n");
        }

        juce::String what() const   { return juce::String (writer.name) + ", " + describe (attack); }

    private:
        // The parent may not exist yet, and a link cannot be created over an existing entry, so
        // the folder is made and whatever stands there is removed first. The link's end need not
        // exist. A failure to create the link throws.
        static void placeLink (const juce::File& to, const juce::File& link)
        {
            link.getParentDirectory().createDirectory();
            link.deleteRecursively();
            std::filesystem::create_symlink (to.getFullPathName().toStdString(), link.getFullPathName().toStdString());
        }

        // Matches by substring, so a line naming a file below a folder also counts as naming the
        // folder.
        bool logNames (const juce::File& file) const
        {
            for (const auto& message : log->getMessages())
                if (message.contains (file.getFullPathName()))
                    return true;

            return false;
        }

        // Gives one string per entry, path and content joined, such as "kept.txt=kept by the
        // user". Comparing two such lists shows files added, removed or changed, at any depth.
        std::vector<std::string> listOutside() const
        {
            std::vector<std::string> entries;

            for (const auto& entry : outside.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true))
                entries.push_back (entry.getRelativePathFrom (outside.getFolder()).toStdString() + "="
                                   + XTemporaryFolder::readFile (entry.getFullPathName().toStdString()));

            // The order in which a folder is listed is not fixed; without sorting, two equal
            // states could compare as different.
            std::sort (entries.begin(), entries.end());
            return entries;
        }

        const Writer& writer;
        const Attack attack;
        XTemporaryFolder outside;
        std::vector<std::string> before;
        juce::File target, folder;
        // Held by pointer because capturing has to begin in lay(), not when the bench is made.
        std::unique_ptr<XLogCapture> log;
        bool laid = false;
    };

    //==============================================================================
    constexpr juce::uint64 cachedDevice = 9001;
    // 0x51 is 81 in decimal, and work files carry the decimal key: this unit's design file is
    // 81temp_Schematic.xml.
    constexpr juce::uint64 panelUnit = 0x51;

    juce::String workFileName (juce::uint64 key, const char* name)
    {
        return juce::String ((juce::int64) key) + "temp_" + name;
    }

    // The key is written as twelve upper-case hex digits with leading zeros. An empty path leaves
    // a trailing slash, which the caller wanting the site folder itself cuts off.
    juce::String siteFile (const juce::String& path)
    {
        return "sites/" + juce::String::formatted ("%012llX", (unsigned long long) WebSiteTestObjects::unitKey) + "/" + path;
    }

    /** A four-part rack recovery file, as the unit's firmware package holds one. */
    juce::File writeRecoveryFile (const XTemporaryFolder& folder)
    {
        juce::MemoryOutputStream file;
        file.write ("\x01\x02\x03\x04\x21\x07", 6);

        // Writes a part as its length in four bytes, highest first, then its bytes: "first"
        // becomes 0, 0, 0, 5 and five letters.
        const auto part = [&file] (const std::string& bytes)
        {
            file.writeIntBigEndian ((int) bytes.size());
            file.write (bytes.data(), bytes.size());
        };

        part ("first");
        // The second part has a fixed size and so carries no length before it, unlike its three
        // neighbours.
        file.writeRepeatedByte (0x5A, XDravikRecoveryFirmware::secondPartSize);
        part ("third");
        part ("fourth");
        // An empty File stands for a failed write; its path is empty too, and the caller's
        // assertion on loading is where that surfaces.
        return folder.getFolder().getChildFile ("recovery.bin").replaceWithData (file.getData(), file.getDataSize())
                   ? folder.getFolder().getChildFile ("recovery.bin") : juce::File();
    }

    /** The image and archive a recovery over the network sends, made from a four-part file. */
    void prepareNetworkRecovery (Bench& bench)
    {
        // The source file lies outside the data folder, so the links cannot disturb the loading.
        // One call writes both the image and the archive; the two table entries sharing this
        // function differ only in which of them meets the link.
        XTemporaryFolder source;
        XDravikRecoveryFirmware::Ptr firmware (new XDravikRecoveryFirmware (3));
        ASSERT_TRUE (firmware->XloadRecoveryFirmwareFile (writeRecoveryFile (source).getFullPathName()));
        bench.lay();
        bench.check (firmware->XprepareNetworkRecoveryBuffer());
    }

    /** A design saved as a compile saves it for its unit: through the
        schematic's own work file, into the work file of the unit's push. */
    void saveDesignWorkFile (Bench& bench)
    {
        auto schematic = createObjectAs<XSchematicContainer> (XSchematicContainer::typeID);
        ASSERT_NE (schematic, nullptr);
        bench.lay();
        // The destination is the same for both entries using this function. One lays its link at
        // the schematic's own temp_Schematic.xml, the other at this file, so both steps of the
        // save are covered.
        bench.check (schematic->XsaveSchematicXML (dataFolder().getChildFile (workFileName (panelUnit, "Schematic.xml"))
                                                       .getFullPathName(), false));
    }

    /** A workbook template of one part. */
    juce::MemoryBlock workbookTemplate()
    {
        juce::MemoryOutputStream zip;
        juce::ZipFile::Builder builder;
        // The stream takes its own copy of the six bytes, since the block is a temporary that is
        // gone before the archive is written.
        builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock ("<sst/>", 6), true), 9, "xl/sharedStrings.xml",
                          juce::Time::getCurrentTime());
        builder.writeToStream (zip, nullptr);
        return zip.getMemoryBlock();
    }

    /** The site of a site manager with one page behind a password, compiled. */
    void compileSite (Bench& bench)
    {
        // Shared by the entries for the site's files: each runs the whole compile, with the link
        // at a different file or folder. Between them the linked folders cover sites, the unit's
        // folder, web and web/javascript, so each level of the path is tried.
        WebSiteTestObjects::WebSite web;
        auto* page = web.addPanel ("Page");
        ASSERT_NE (page, nullptr);
        // With a password set, the compile has a real entry to put into password.conf.
        page->XsetPropertyValue (70, "secret");

        bench.lay();
        const auto compiled = web.compile();
        bench.check (compiled.answer);

        // A refused write must also reach the person compiling: besides the log line that check()
        // asks for, the compile's own message has to speak of an error.
        if (! compiled.answer)
            EXPECT_TRUE (compiled.message.contains ("Error")) << bench.what() << ": the Load says nothing: " << compiled.message;
    }

    /** The project's compiled control schematic saved to the path below the data folder. */
    std::function<void (Bench&)> saveCompiledControlSchematic (const juce::String& path)
    {
        // The path is captured by copy, because the function returned here runs long after the
        // parameter is gone.
        return [path] (Bench& bench)
        {
            // Registered for this scope only, and before the object is created, so that the type
            // number below can be turned into a control schematic.
            XScopedClassRegistration schematics { "XControlSchematicContainer",
                                                  makePlainCreator<XControlSchematicContainer>() };
            auto schematic = createObjectAs<XControlSchematicContainer> (130022);
            ASSERT_NE (schematic, nullptr);
            juce::String hash, errorText;
            int level = 0;
            bench.lay();
            bench.check (schematic->XsaveCompiledSchematic (dataFolder().getChildFile (path), hash, level, errorText));
        };
    }

    /** A rack control device's file saved, as a push saves it, to the path below the data folder. */
    std::function<void (Bench&)> savePanelDeviceFile (const juce::String& path)
    {
        return [path] (Bench& bench)
        {
            // The bench comes first and dataFolder() is asked afterwards, inside the call, so the
            // path follows whatever data folder the set-up leaves in force.
            PanelDeviceBench panels;
            auto* device = panels.add<XDravikControlDevice> (PanelDeviceTypes::control);
            ASSERT_NE (device, nullptr);
            bench.lay();
            bench.check (device->XsaveDravikControlDeviceXML (dataFolder().getChildFile (path).getFullPathName()));
        };
    }

    /** A push's generic-protocol file written at the path below the data folder and read into a panel
        configuration; the answer is whether the configuration got it. */
    std::function<void (Bench&)> attachPanelProtocolFile (const juce::String& path)
    {
        return [path] (Bench& bench)
        {
            PanelDeviceBench panels;
            XHalvoranPanelConfig::Ptr configuration (new XHalvoranPanelConfig());
            bench.lay();
            PanelDeviceSupport::attachGenericProtocolFile ({ PanelDeviceTypes::protocolA }, dataFolder().getChildFile (path),
                                                           *configuration);
            // The attach function's result is not used as an answer; whether the protocol reached
            // the configuration is. An empty protocol file therefore counts as a refused write and
            // needs its log line.
            bench.check (! configuration->getProtocolFile().isEmpty());
        };
    }

    // Runs before the test creates a sandbox, so entries may hold only paths relative to the data
    // folder and functions to run later. Anything that touches the disk or needs a set-up belongs
    // inside the function of its entry.
    std::vector<Writer> makeWriters()
    {
        // The functions below capture this reference and run after this one has returned; that
        // works because it refers to the shared settings object and not to a local copy.
        auto& settings = XSystemSettings::XgetSystemSettings();

        std::vector<Writer> writers {
            { "settings", "Settings.xml", {}, true, [&settings] (Bench& bench)
              {
                  bench.lay();
                  bench.check (settings.XsaveSettings());
              } },
            { "system device", "SystemDevice.xml", {}, true, [&settings] (Bench& bench)
              {
                  // The device is loaded before the links are laid, so that only the save meets
                  // them.
                  settings.XloadSystemDeviceXML (std::make_unique<XFakeDeviceIdentity>(), "00-00-00-00-00-65", "10.1.2.3", {});
                  bench.lay();
                  bench.check (settings.XsaveSystemDeviceXML());
              } },
            { "known-device list", "Devices.xml", {}, true, [] (Bench& bench)
              {
                  XPhysicalDeviceManager manager;
                  bench.lay();
                  bench.check (manager.XupdateDeviceListXML());
              } },
            { "netlist debug text", "DSP_debug_0.txt", {}, true, [] (Bench& bench)
              {
                  XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
                  netlist->XinitializeNetlistHeader (cachedDevice, 1);
                  bench.lay();
                  netlist->XwriteNetlistDebugFile (0);
                  // The debug writer's answer is not looked at, so success is claimed for it. That
                  // rules out the refusal branch: a regular file has to stand at the target.
                  bench.check (true);
              } },
            { "custom protocol library",
              juce::String (XGenericProtocolDefinitionLibrary::XcustomProtocolFolderName) + "/"
                  + XDefinitionLibraryManager::XcustomProtocolFileName,
              XGenericProtocolDefinitionLibrary::XcustomProtocolFolderName, true, [] (Bench& bench)
              {
                  XScopedShippedDefinitions definitions;
                  bench.lay();
                  bench.check (XDefinitionLibraryManager::XgetInstance().XupdateCustomGenericProtocolXML());
              } },
            { "network recovery image", "recovery.xfw", {}, true, prepareNetworkRecovery },
            { "network recovery archive", "recovery.zip", {}, true, prepareNetworkRecovery },
            { "project schedule", "systemScheduler.conf", {}, true, [] (Bench& bench)
              {
                  auto schedule = createObjectAs<XProjectScheduleContainer> (130017);
                  ASSERT_NE (schedule, nullptr);
                  juce::String hash, message;
                  int code = 0;
                  bench.lay();
                  bench.check (schedule->XcompileScheduler (hash, code, message));
              } },
            { "compiled control schematic", "ProjectControlSchematic.xml", {}, true,
              saveCompiledControlSchematic ("ProjectControlSchematic.xml") },
            { "compiled control schematic in a sub-folder", "work/ProjectControlSchematic.xml", "work", true,
              saveCompiledControlSchematic ("work/ProjectControlSchematic.xml") },
            { "archive in a sub-folder", "work/recovery.zip", "work", true, [] (Bench& bench)
              {
                  // The image to pack lies outside the data folder, which leaves the archive's
                  // destination as the only path the link affects.
                  XTemporaryFolder source;
                  const auto image = source.writeFile ("recovery.xfw", "image");
                  bench.lay();
                  bench.check (XUtility::XzipFile (dataFolder().getChildFile ("work/recovery.zip").getFullPathName(), image));
              } },
            { "schematic work file", "temp_Schematic.xml", {}, true, saveDesignWorkFile },
            { "design work file of a compile", workFileName (panelUnit, "Schematic.xml"), {}, true, saveDesignWorkFile },
            { "panel device file of a push", workFileName (panelUnit, "DravikControlDevice.xml"), {}, true,
              savePanelDeviceFile (workFileName (panelUnit, "DravikControlDevice.xml")) },
            { "panel device file in a sub-folder", "work/" + workFileName (panelUnit, "DravikControlDevice.xml"), "work",
              true, savePanelDeviceFile ("work/" + workFileName (panelUnit, "DravikControlDevice.xml")) },
            { "panel protocol file of a push", workFileName (panelUnit, "ControlGenericProtocol.xml"), {}, false,
              attachPanelProtocolFile (workFileName (panelUnit, "ControlGenericProtocol.xml")) },
            { "panel protocol file in a sub-folder", "work/" + workFileName (panelUnit, "ControlGenericProtocol.xml"), "work",
              false, attachPanelProtocolFile ("work/" + workFileName (panelUnit, "ControlGenericProtocol.xml")) },
            { "console panel file of a push", workFileName (panelUnit, "PanelDevice.xml"), {}, false, [] (Bench& bench)
              {
                  ConsoleTestObjects::ConsoleFixture fixture;
                  auto unit = ConsoleTestObjects::makePanelUnit (panelUnit, DiscoveredDevice::PanelUnit::halvoranTouch);
                  fixture.registry.add (*unit);
                  auto* console = fixture.add (ConsoleTestObjects::Consoles::touch, unit.get());
                  ASSERT_NE (console, nullptr);
                  console->XcreateDefaultChild();
                  // The push needs a finished compile. Doing it before lay() makes the push's own
                  // work file the one that meets the link.
                  ASSERT_TRUE (ConsoleTestObjects::compile (*console).answer);
                  bench.lay();
                  bench.check (ConsoleTestObjects::push (*console).answer);
              } },
            { "touch-panel configuration of a rack compile",
              workFileName (RackCompileTestObjects::unitKey, "LumoraConfig.xml"), {}, true, [] (Bench& bench)
              {
                  RackCompileTestObjects::CompileFixture fixture;
                  ASSERT_NE (fixture.device, nullptr);
                  auto control = XBaseObject::XcreateObject (RackCompileTestObjects::rackControl, fixture.device);
                  auto* controlDevice = dynamic_cast<XDravikControlDevice*> (control.get());
                  ASSERT_NE (controlDevice, nullptr);
                  // The project takes ownership, but controlDevice stays valid for the next step.
                  // The device has to be in the project before the references are resolved, since
                  // they are looked up there by component ID.
                  fixture.project->XaddChild (std::move (control));
                  fixture.device->setAttachedControlDeviceIDs ({ controlDevice->XgetComponentID() });
                  fixture.device->resolveDeviceReferences (*fixture.project);
                  bench.lay();
                  // Here the compile itself is the writer, so the links are laid before it and not
                  // after, as they are for the pushes.
                  bench.check (fixture.compile().answer);
              } },
            { "controller protocols of a rack push",
              workFileName (RackCompileTestObjects::unitKey, "ControlGenericProtocol.xml"), {}, true, [] (Bench& bench)
              {
                  RackCompileTestObjects::ProtocolFixture fixture;
                  ASSERT_NE (fixture.controlSchematic, nullptr);
                  fixture.controlSchematic->protocolIDs = { 2000100 };
                  // The protocol and the controller role are set before the compile, so the push
                  // that follows has controller protocols to write.
                  fixture.compile.device->setProjectRole (XBaseDevice::controllerRole, true);
                  ASSERT_TRUE (fixture.compile.compile().answer);
                  juce::String message;
                  bench.lay();
                  bench.check (fixture.compile.push (true, message));
              } },
            { "workbook part", "Workbook/xl/sharedStrings.xml", "Workbook/xl", true, [] (Bench& bench)
              {
                  XScopedWorkbookTemplate workbook ("Test_xlsx", workbookTemplate());
                  // The working folder is prepared first because lay() replaces what is there: in
                  // the linked-folder case Workbook/xl is deleted and a link put in its place.
                  ASSERT_TRUE (XMSExcelDocWriter::XprepareTempDocument ("Test_xlsx", "Workbook"));
                  bench.lay();
                  bench.check (XMSExcelDocWriter::savePart (XMSExcelDocWriter::getWorkingFolder ("Workbook")
                                                                .getChildFile ("xl/sharedStrings.xml"),
                                                            XMSExcelDocWriter::XwriteSharedStrings, "part not written"));
              } },
            { "site home page", siteFile ("web/index.html"), siteFile ("web"), true, compileSite },
            { "site page passwords", siteFile ("web/password.conf"), "sites", true, compileSite },
            { "site web server list", siteFile ("web/webserver.conf"), siteFile ({}).dropLastCharacters (1), true, compileSite },
            { "site page", siteFile ("web/" + XWebPageFileName::getPageFileName ("Page")), siteFile ("web"), true, compileSite },
            { "site object list", siteFile ("web/javascript/XObjectList_0.js"), siteFile ("web/javascript"), true, compileSite },
            { "site project list", siteFile ("project.conf"), {}, true, compileSite },
            { "site schedule", siteFile ("scheduler.conf"), {}, true, compileSite },
            { "site translator table", siteFile ("translator.conf"), {}, true, compileSite },
            { "site record of its files", siteFile ("written.txt"), {}, true, compileSite },
        };

        // The cache writers come from a shared table, so one added there is tested here without
        // further work. File names are the decimal key and the suffix, beginning with 9001. The
        // loop variable has to stay a reference: the function captures it, and a copy would be
        // gone by the time it runs.
        for (const auto& cache : CacheFileWriters::writers)
            writers.push_back ({ cache.name, juce::String (cachedDevice) + cache.suffix, {}, true, [&cache] (Bench& bench)
                                 {
                                     bench.lay();
                                     bench.check (cache.write (cachedDevice));
                                 } });

        return writers;
    }
}

TEST (OwnedFolderWriters, NoWriterFollowsALinkOutOfTheFolderItWritesIn)
{
    // The vector lives until the loop ends, which keeps the reference held by each Bench valid.
    for (const auto& writer : makeWriters())
    {
        for (const auto attack : { Attack::linkAtTheFile, Attack::danglingTemporaryLink, Attack::linkedFolder })
        {
            if (attack == Attack::linkedFolder && writer.linkedFolder.isEmpty())
                continue;

            // A new sandbox for each case, so that no link or file of one case is met by the next.
            // Declared before the bench, it is also removed after it.
            XSettingsSandbox sandbox;
            Bench bench (writer, attack);
            writer.run (bench);
        }
    }
}
