/*
 * Drives a site manager through its two steps, compile and push, against a fake unit. The fixture
 * builds a project with the device in it and takes panels from each test. A compile writes pages,
 * passwords and lists into the folder of the mapped unit, and a push hands the unit a list of
 * those files plus the embedded web assets. The push needs a compile before it, since the compile
 * builds that list. Tests therefore read either the written files, the compile's answer, code and
 * message, or the upload the fake unit recorded.
 */
#include "XDeviceCompileResult.h"
#include "XDeviceTestObjects.h"
#include "XFakeTextLookup.h"
#include "XFakeHalvoranSMDevice.h"
#include "XHalvoranDSPTestObjects.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include "containers/XControlPanelWebContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "devices/XHalvoranSMDevice.h"
#include "foundation/LogEscaping.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextChecks.h"
#include "model/XDataHolderFiles.h"
#include "model/XSharedConstantTables.h"

#include <sys/stat.h>

#include <juce_graphics/juce_graphics.h>

namespace
{
    constexpr int siteManager = 700070;
    constexpr int projectTypeID = 130001;
    constexpr int webPanelTypeID = 130015;
    constexpr int passwordRow = 70;
    // Written as twelve hex digits this is 000A0B0C0D10, the folder name under sites that the push
    // test expects, so changing the key means changing that path too.
    constexpr juce::uint64 unitKey = 0x0000000a0b0c0d10ull;

    // The ID must stay equal to siteManager, the number the fixture passes to XcreateObject. The
    // rack definitions follow for the other devices.
    const juce::String definitions =
        "<DEFINITION ID=\"700070\" NAME=\"Site Manager\" DESC=\"Site Manager\" MANUFACTURER=\"Tavrin\"/>"
        + juce::String (DeviceTestDefinitions::rackDevices);

    /** A project holding a site manager with its three containers, mapped to a site-manager unit. */
    struct SiteFixture
    {
        // A null physicalDevice maps the site manager to the fixture's own unit; withDefaults
        // false leaves it without its containers. Failure to build the project or the device
        // leaves device null, so each test asserts on it before going on.
        explicit SiteFixture (DiscoveredDevice* physicalDevice = nullptr, bool withDefaults = true)
        {
            project = createObjectAs<XProjectContainer> (projectTypeID);

            if (project == nullptr)
                return;

            auto created = XBaseObject::XcreateObject (siteManager, project.get(),
                                                       physicalDevice != nullptr ? physicalDevice : &unit);
            // A borrowed pointer: the project becomes the owner at XaddChild below, and device
            // stays usable for as long as the project lives.
            device = dynamic_cast<XHalvoranSMDevice*> (created.get());

            if (device == nullptr)
                return;

            device->XsetName ("Site");

            if (withDefaults)
                device->XcreateDefaultChild();

            project->XaddChild (std::move (created));

            // The web server's own default panel is not what the tests look at.
            if (auto* webServer = device->XgetWebServerContainer())
                while (webServer->XgetChildCount() > 0)
                {
                    // Starting from 0 on each turn asks for the first child still there, which
                    // keeps the lookup right while the list shrinks under the loop.
                    int index = 0;
                    webServer->XremoveChild (webServer->XgetNextChild (index));
                }
        }

        // Needs a device with its default containers, because the web server is dereferenced
        // without a check. The returned panel belongs to the web server. An empty password leaves
        // the password row untouched, which is how a test gets a page without an entry in
        // password.conf.
        XControlPanelWebContainer* addPanel (const juce::String& name, const juce::String& password = {})
        {
            auto* webServer = device->XgetWebServerContainer();
            auto created = XBaseObject::XcreateObject (webPanelTypeID, dynamic_cast<XBaseObject*> (webServer));
            auto* panel = dynamic_cast<XControlPanelWebContainer*> (created.get());

            if (panel == nullptr)
                return nullptr;

            panel->XsetName (name);

            if (password.isNotEmpty())
                panel->XsetPropertyValue (passwordRow, password);

            webServer->XaddChild (std::move (created));
            return panel;
        }

        using Result = XDeviceCompileResult;

        Result compile()        { return Result::of (*device); }

        // The device list starts empty and is dropped afterwards; tests judge a push by its
        // answer, the message and what the unit recorded.
        bool push (juce::String& message)
        {
            juce::Array<DiscoveredDevice*> pushed;
            return device->XpushProjectToPhysicalDevice (pushed, true, true, message);
        }

        /** The folder the settings name (the device fixture brings its own sandbox). */
        static juce::File dataFolder()
        {
            // Read from the settings on each call, so it gives the sandboxed folder only while a
            // fixture is alive.
            return juce::File (XSystemSettings::XgetSystemSettings().applicationDataFolder);
        }

        /** A file of the site of the unit the device is mapped to. */
        static juce::File siteFile (const juce::String& path)
        {
            return DataHolderFiles::getSiteFolder (unitKey).getChildFile (path);
        }

        // Order matters, as members are destroyed from last to first: the project and its device
        // go before the unit they are mapped to, and the sandbox goes last, after everything that
        // may still use the data folder.
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        DeviceFixture devices { definitions };
        XFakeHalvoranSMDevice unit { unitKey };
        std::unique_ptr<XProjectContainer> project;
        XHalvoranSMDevice* device = nullptr;
    };
}

TEST (HalvoranSMDevice, PanelsBecomePageButtonsAndEscapedOwnerOnlyPasswords)
{
    SiteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    ASSERT_NE (fixture.device->XgetScheduleContainer(), nullptr);
    ASSERT_NE (fixture.device->XgetThirdPartyControlContainer(), nullptr);
    ASSERT_NE (fixture.addPanel ("Main Page", "12&3"), nullptr);
    ASSERT_NE (fixture.addPanel ("Aux"), nullptr);

    const auto result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    EXPECT_TRUE (result.mapped);
    EXPECT_EQ (result.sync, 0);
    EXPECT_EQ (result.online, 1);

    // The button shows the panel's name unchanged, while the link uses the page file name, where
    // the space has become an underscore: "Main Page" leads to Main_Page.html.
    const auto index = fixture.siteFile ("web/index.html").loadFileAsString();
    EXPECT_TRUE (index.contains ("<div><input class=\"XPageButton\" type=\"button\" value=\"Main Page\" "
                                 "onClick=\"window.location='cgi/XLogin.php?PAGE=Main_Page.html'\"></div>\n"))
        << index;
    EXPECT_TRUE (index.contains ("PAGE=Aux.html")) << index;
    EXPECT_FALSE (index.contains ("No control page defined!"));

    // The exact text also proves that Aux, which has no password, gets no entry, and that the
    // ampersand of 12&3 is escaped so the file stays well-formed XML.
    const auto passwordFile = fixture.siteFile ("web/password.conf");
    EXPECT_EQ (passwordFile.loadFileAsString(),
               "<TAVRIN>\n<PAGE>\n  <PAGE_NAME>Main_Page.html</PAGE_NAME>\n  <PASSWORD>12&amp;3</PASSWORD>\n</PAGE>\n</TAVRIN>");

    // The mask keeps the nine permission bits; 0600 lets the owner read and write and gives group
    // and others nothing, as the file holds passwords in plain text.
    struct stat info {};
    ASSERT_EQ (::stat (passwordFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    const auto serverConfig = fixture.siteFile ("web/webserver.conf").loadFileAsString();
    EXPECT_TRUE (serverConfig.startsWith ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<DSP_DATA>\n"));
    EXPECT_TRUE (serverConfig.endsWith ("</DSP_DATA>\n</TAVRIN>"));
    EXPECT_TRUE (fixture.siteFile ("web/Main_Page.html").existsAsFile());
    // Object lists are numbered from 0 in panel order, so number 1 belongs to the second panel,
    // Aux.
    EXPECT_TRUE (fixture.siteFile ("web/javascript/XObjectList_1.js").existsAsFile());
    // With nothing scheduled and no translators the two lists are still written, each as a
    // complete document around an empty element.
    EXPECT_EQ (fixture.siteFile ("scheduler.conf").loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<SCHEDULE_LIST>\n</SCHEDULE_LIST>\n</TAVRIN>");
    EXPECT_EQ (fixture.siteFile ("translator.conf").loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<TRANSLATOR_TABLE>\n</TRANSLATOR_TABLE>\n</TAVRIN>");
}

TEST (HalvoranSMDevice, WithoutPanelsTheHomePageSaysSo)
{
    SiteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    ASSERT_TRUE (fixture.compile().answer);
    const auto index = fixture.siteFile ("web/index.html").loadFileAsString();
    EXPECT_TRUE (index.contains ("<div class=\"XMessage\">\n<p>No control page defined!</p></div>\n"
                                 "<div class=\"XMessage\">\n<p>Please use \""
                                 + XSystemSettings::XgetSystemSettings().productName + "\" to setup web control page</p></div>\n"))
        << index;
    // Without panels the password file is still written, holding only its outer element.
    EXPECT_EQ (fixture.siteFile ("web/password.conf").loadFileAsString(), "<TAVRIN>\n</TAVRIN>");
}

TEST (HalvoranSMDevice, PanelNamesThatCouldEscapeThePageOrFolderAreRefused)
{
    // Each name has a character with a meaning of its own in a path, in HTML or in the quoted
    // script of a page button, or, in the last one, a control character.
    const char* const names[] = { "../up", "a/b", "back\\slash", "quote\"d", "it's", "<script>", "a&b", "tab\there" };

    for (auto* name : names)
    {
        // A new fixture for each name, so that a refused panel cannot also fail the compile of the
        // next name.
        SiteFixture fixture;
        ASSERT_NE (fixture.device, nullptr);
        // Adding such a panel succeeds; the refusal comes from the compile.
        ASSERT_NE (fixture.addPanel (name), nullptr) << name;

        XLogCapture log (1);
        const auto result = fixture.compile();
        EXPECT_FALSE (result.answer) << name;
        EXPECT_EQ (result.code, 2) << name;
        // The name is quoted in its escaped form, so the expectation passes it through the same
        // escaping; the tab in the last name would otherwise not match.
        EXPECT_EQ (result.message, "\nError compiling web control page!\nWeb page \"" + XUtility::escapeForLog (name)
                                   + "\": the name holds characters no page file may have") << name;
        EXPECT_TRUE (log.hasMessage ("XHalvoranSMDevice::XgenericCompileWebPanels: Web page \"" + XUtility::escapeForLog (name)
                                     + "\": the name holds characters no page file may have. Web Panel NOT saved!"))
            << name << ": " << log.getMessages().joinIntoString (" | ");
    }

    // The counterpart to the refusals: letters, digits, space, hyphen and underscore are accepted,
    // so the check has not become too strict for ordinary names.
    EXPECT_TRUE (XHalvoranSMDevice::isUsablePanelName ("Main Page 2-b_c"));
}

TEST (HalvoranSMDevice, AnUnmappedSiteManagerCompilesWithCode1AndWritesNothing)
{
    // A DSP unit in place of a site-manager unit leaves the device unmapped. It is declared before
    // the fixture so that it outlives the device that was given it.
    XFakeHalvoranDSPDevice other (0x99);
    SiteFixture fixture (&other);
    ASSERT_NE (fixture.device, nullptr);

    const auto result = fixture.compile();
    // Being unmapped is no failure: the answer stays true, and only code 1 and the mapped flag
    // tell it apart from a full compile. No site folder appears, as there is no unit to name it
    // after.
    EXPECT_TRUE (result.answer);
    EXPECT_FALSE (result.mapped);
    EXPECT_EQ (result.code, 1);
    EXPECT_FALSE (SiteFixture::dataFolder().getChildFile ("sites").exists());
}

TEST (HalvoranSMDevice, AForeignChildOfTheThirdPartyContainerFailsTheCompile)
{
    SiteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // A web panel is a valid object but the wrong kind for this container; the compile has to stop
    // with code 2 instead of leaving the child out of the table.
    fixture.device->XgetThirdPartyControlContainer()->XaddChild (XBaseObject::XcreateObject (webPanelTypeID));

    const auto result = fixture.compile();
    EXPECT_FALSE (result.answer);
    EXPECT_EQ (result.code, 2);
    EXPECT_EQ (result.message, "\nError generating config file!");
}

TEST (HalvoranSMDevice, ThePushUploadsTheFilesInOrder)
{
    SiteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    fixture.addPanel ("Main Page", "12&3");
    fixture.addPanel ("Aux");

    juce::String message;
    EXPECT_FALSE (fixture.push (message)) << "no compile: no list";

    ASSERT_TRUE (fixture.compile().answer);
    message.clear();
    ASSERT_TRUE (fixture.push (message)) << message;
    // One upload after two pushes: the first, made before any compile, never reached the unit.
    ASSERT_EQ (fixture.unit.uploads.size(), 1u);
    const auto& upload = fixture.unit.uploads[0];
    EXPECT_EQ (upload.command, 20);
    EXPECT_EQ (upload.deviceName, "Site");

    // The unit's own site, named after its MAC address.
    const auto site = SiteFixture::dataFolder().getChildFile ("sites/000A0B0C0D10").getFullPathName();
    // Order is part of the check: configuration files first, then the home page and passwords,
    // then each page followed by its object list. Device paths do not mirror the local folders:
    // webserver.conf and password.conf lie in web here but go to ../conf on the unit.
    const std::vector<std::pair<juce::String, juce::String>> expectedFiles {
        { site + "/project.conf", "../conf/project.conf" },
        { site + "/web/webserver.conf", "../conf/webserver.conf" },
        { site + "/translator.conf", "../conf/translator.conf" },
        { site + "/scheduler.conf", "../conf/scheduler.conf" },
        { site + "/web/index.html", "index.html" },
        { site + "/web/password.conf", "../conf/password.conf" },
        { site + "/web/Main_Page.html", "Main_Page.html" },
        { site + "/web/javascript/XObjectList_0.js", "javascript/XObjectList_0.js" },
        { site + "/web/Aux.html", "Aux.html" },
        { site + "/web/javascript/XObjectList_1.js", "javascript/XObjectList_1.js" } };

    const auto& local = upload.webFiles->getLocalFiles();
    // Must stop the test on a mismatch, because the loop indexes expectedFiles by the position in
    // local and would run past its end.
    ASSERT_EQ (local.size(), (int) expectedFiles.size());

    for (int i = 0; i < local.size(); ++i)
    {
        EXPECT_EQ (local[i].source, expectedFiles[(size_t) i].first) << i;
        EXPECT_EQ (local[i].devicePath, expectedFiles[(size_t) i].second) << i;
    }

    const auto& resources = upload.webFiles->getWebResources();
    // The indexes checked below are the ends of three runs: styles 0 to 23, scripts 24 to 34 and
    // server pages 35 to 39, which makes 24 + 11 + 5 = 40. Adding an asset shifts the later runs.
    ASSERT_EQ (resources.size(), 40);
    EXPECT_EQ (resources[0].devicePath, "styles/Dial10X.png");
    EXPECT_EQ (resources[23].devicePath, "styles/XLed.css");
    EXPECT_EQ (resources[24].devicePath, "javascript/XBaseCore.js");
    EXPECT_EQ (resources[34].devicePath, "javascript/XLed.js");
    EXPECT_EQ (resources[35].devicePath, "cgi/XDSPRead.php");
    EXPECT_EQ (resources[39].devicePath, "cgi/XLogin.php");

    // Compiled again so that the failure below comes from the unit's refusal and not from a
    // missing file list.
    ASSERT_TRUE (fixture.compile().answer);
    fixture.unit.refuse = true;
    message.clear();
    EXPECT_FALSE (fixture.push (message));
    EXPECT_EQ (message, "message row 75Site\n");
}

TEST (HalvoranSMDevice, APushWithoutAWebServerContainerSaysSo)
{
    // Built without default children, so there is no web server container; the push has to answer
    // false with a message before anything is sent.
    SiteFixture fixture (nullptr, false);
    ASSERT_NE (fixture.device, nullptr);

    juce::String message;
    EXPECT_FALSE (fixture.push (message));
    EXPECT_EQ (message, "Error getting web server config container");
}

TEST (HalvoranSMDevice, ASiteManagerHostsTheProjectSchedule)
{
    SiteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    EXPECT_EQ (fixture.device->getDeviceKind(), XBaseDevice::DeviceKind::siteManager);
    EXPECT_TRUE (fixture.project->XhasSchedulerHost());
}

TEST (HalvoranSMDevice, PanelBackgroundsAreRegisteredAsPanelImagesAndUploaded)
{
    SiteFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    auto* pictured = fixture.addPanel ("Pictured");
    auto* plain = fixture.addPanel ("Plain");
    ASSERT_NE (pictured, nullptr);
    ASSERT_NE (plain, nullptr);

    // The picture is encoded in memory so that its exact bytes are at hand for the comparison
    // after the compile.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 2, 2, true), png);
    const auto file = SiteFixture::dataFolder().getChildFile ("back.png");
    ASSERT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));

    juce::String error;
    auto element = juce::parseXML ("<WEB_PANEL NAME=\"Pictured\" BG_IMAGE=\"back.png\"/>");
    pictured->XloadXMLAttribute (*element);
    ASSERT_TRUE (pictured->XloadBackgroundImageFile (file.getFullPathName(), error)) << error;
    ASSERT_TRUE (pictured->hasBackgroundImage());

    const auto result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    // Names count from 1 while the list counts from 0: PanelImage_1 is image 0. The panel without
    // a picture takes neither a name nor a place in the list.
    EXPECT_EQ (pictured->getBackgroundImageName(), "PanelImage_1");
    EXPECT_TRUE (plain->getBackgroundImageName().isEmpty());
    ASSERT_NE (fixture.device->getPanelImageList(), nullptr);
    EXPECT_EQ (fixture.device->getPanelImageList()->getNumImages(), 1);
    EXPECT_EQ (fixture.device->getPanelImageList()->getDeviceID(), unitKey);
    ASSERT_NE (fixture.device->getPanelImageList()->getImage (0), nullptr);
    // Byte equality shows that the file's own data is kept, not a picture decoded and encoded
    // again.
    EXPECT_EQ (*fixture.device->getPanelImageList()->getImage (0), png.getMemoryBlock());

    juce::String message;
    ASSERT_TRUE (fixture.push (message)) << message;
    ASSERT_EQ (fixture.unit.uploads.size(), 1u);
    ASSERT_NE (fixture.unit.uploads[0].panelImages, nullptr);
    EXPECT_EQ (fixture.unit.uploads[0].panelImages->getNumImages(), 1);
}

TEST (HalvoranSMDevice, TheScriptsStylesImagesAndLoginPageItUploadsAreEmbedded)
{
    struct Picture { const char* name; int width, height; };
    const Picture pictures[] = {
        { "Dial10X.png", 200, 100 }, { "Dial1X.png", 200, 100 }, { "Dial5X.png", 200, 100 },
        { "DialDown.png", 100, 100 }, { "DialUp.png", 100, 100 }, { "HMeterMask.png", 223, 101 },
        { "HorizontalThumb.png", 30, 30 }, { "Image.png", 35, 34 }, { "RotateThumb.png", 200, 200 },
        { "ToggleButtonOff.png", 60, 40 }, { "ToggleButtonOn.png", 60, 40 }, { "VerticalThumb.png", 30, 30 },
        { "VMeterMask.png", 101, 225 } };

    // Resources are looked up by file name with dashes and dots turned into underscores, so
    // XLogin.php is asked for as XLogin_php. A missing resource gives an empty block, which the
    // size checks report under its name.
    const auto embedded = [] (const juce::String& fileName)
    {
        std::int32_t size = 0;
        const char* data = XEmbeddedResources::XgetNamedResource (
            XUtility::XreplaceDashesAndDotsWithUnderscores (fileName).toRawUTF8(), size);
        return juce::MemoryBlock (data, data != nullptr ? (size_t) size : 0);
    };

    // Of the server pages only the login page is shipped.
    for (const auto& asset : XSharedConstants::getWebAssetFiles())
        if (asset.folder != XSharedConstants::XwebCgiFolder || asset.name == "XLogin.php")
            EXPECT_GT (embedded (asset.name).getSize(), 0u) << asset.getSitePath();

    // Decoding catches what the size check cannot, such as damaged data or a swapped picture. A
    // picture that cannot be decoded has width and height 0 and so fails here as well.
    for (const auto& picture : pictures)
    {
        const auto bytes = embedded (picture.name);
        const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        EXPECT_EQ (image.getWidth(), picture.width) << picture.name;
        EXPECT_EQ (image.getHeight(), picture.height) << picture.name;
    }
}
