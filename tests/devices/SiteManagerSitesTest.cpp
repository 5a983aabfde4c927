/*
 * Runs a whole load, compile and then push, on projects whose devices are mapped to fake units,
 * and inspects what the units received. A Site describes what a device holds; Sites turns it into
 * a device of the project, and expectOwnSite derives the expected upload from the same
 * description. The compile leaves its output in a folder found by the unit's key, which the later
 * tests tamper with between two loads. The units are declared before the Sites that refer to them,
 * so they are destroyed after the project.
 */
#include "XComponentTestObjects.h"
#include "XFakeHalvoranSMDevice.h"
#include "XFakeTextLookup.h"
#include "XScopedDefinitionLibraries.h"
#include "XSettingsSandbox.h"

#include "containers/DeviceCompileResult.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "devices/XHalvoranSMDevice.h"
#include "foundation/XSystemSettings.h"
#include "model/XDataHolderFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace
{
    constexpr int projectTypeID = 130001;
    constexpr int webPanelTypeID = 130015;
    constexpr int scheduleEntryTypeID = 114001;
    constexpr int rectangleTypeID = 112102;
    constexpr int passwordRow = 70;

    /** The device types that serve a site: the site manager and a console in that role. */
    constexpr int siteManager = 700070;
    // Its definition in Sites carries the COMPILE_TYPE HALVORAN_SITE_MANAGER, which the one of
    // 700070 does not.
    constexpr int siteConsole = 200004;

    /** A page of a site: its name, its password, and whether it holds a drawing. */
    struct Page
    {
        // Also the stem of the page's file: Alpha is received as Alpha.html.
        const char* name;
        // Empty for a page without a password, which then gets no entry in password.conf.
        const char* password;
        bool withRectangle;
    };

    /** One device that serves a site, what it holds, and the unit it is mapped to. */
    struct Site
    {
        const char* deviceName;
        // Shown to the user as twelve hex digits: 0x0000000a0b0c0d01 reads 000A0B0C0D01.
        juce::uint64 unitKey;
        // The position of a page counts: the page at index 1 has the object list XObjectList_1.js,
        // and its script sets G_pageIndex to 1.
        std::vector<Page> pages;
        // Must differ between two sites that are compared, because expectOwnSite requires that the
        // other's preset is absent.
        int scheduledPreset;
    };

    /** A project whose site-serving devices are each mapped to a unit that takes the upload. */
    struct Sites
    {
        // Returns the device, which the project then holds, or null when the device, a page or the
        // schedule entry could not be made. The unit is handed over at creation, and that is what
        // maps the device to it.
        XBaseContainer* add (int typeID, const Site& site, XFakeHalvoranSMDevice& unit)
        {
            auto created = XBaseObject::XcreateObject (typeID, project.get(), &unit);
            auto* device = dynamic_cast<XBaseContainer*> (created.get());

            if (device == nullptr)
                return nullptr;

            // A cast to a reference throws when the type does not fit, so there is no null to test
            // for here.
            dynamic_cast<XNamedComponent&> (*created).XsetName (site.deviceName);
            device->XcreateDefaultChild();
            // The move empties created; from here on the device is reached through the raw pointer
            // taken before.
            project->XaddChild (std::move (created));

            auto* webServer = XHalvoranSMDevice::findWebServerContainer (*device);

            // Clears out what the web server already holds, so that the pages are exactly those of
            // the site. The index starts at 0 in each round because the removal changes the list
            // of children it walks.
            while (webServer->XgetChildCount() > 0)
            {
                int index = 0;
                webServer->XremoveChild (webServer->XgetNextChild (index));
            }

            for (const auto& page : site.pages)
                if (! addPage (*webServer, page))
                    return nullptr;

            return addScheduledPreset (*device, site.scheduledPreset) ? device : nullptr;
        }

        /** Compiles every device, then pushes them, as a Load does; the texts of both passes. */
        juce::String load()
        {
            juce::Array<DeviceCompileResult> results;
            juce::Array<DiscoveredDevice*> pushed;
            juce::String message;
            int level = 0;

            // The word before the message tells the tests which pass failed. A failed compile
            // returns here, so the push is not reached.
            if (! project->XcompileDevices (results, message, level))
                return "compile: " + message;

            // The push works from the results the compile has just filled in, so the two calls
            // cannot change places.
            if (! project->XpushProjectToDevices (pushed, results, true, message))
                return "push: " + message;

            // Empty text means that both passes succeeded.
            return {};
        }

        static bool addPage (XBaseContainer& webServer, const Page& page)
        {
            // The parent is cast across from XBaseContainer to XBaseObject, the type that
            // XcreateObject takes.
            auto created = XBaseObject::XcreateObject (webPanelTypeID, dynamic_cast<XBaseObject*> (&webServer));
            auto* panel = dynamic_cast<XControlPanelWebContainer*> (created.get());

            if (panel == nullptr)
                return false;

            panel->XsetName (page.name);

            if (juce::String (page.password).isNotEmpty())
                panel->XsetPropertyValue (passwordRow, page.password);

            // This one child is what makes the page's object list read new Array(1) instead of new
            // Array(0).
            if (page.withRectangle)
                panel->XaddChild (XBaseObject::XcreateObject (rectangleTypeID, panel));

            webServer.XaddChild (std::move (created));
            return true;
        }

        // The entry goes into the first schedule container among the device's children; false when
        // there is none or the entry cannot be made.
        static bool addScheduledPreset (XBaseContainer& device, int preset)
        {
            int index = 0;

            while (auto* child = device.XgetNextChild (index))
                if (auto* schedule = dynamic_cast<XProjectScheduleContainer*> (child))
                {
                    auto entry = createObjectAs<XProjectScheduleComponent> (scheduleEntryTypeID, schedule);

                    if (entry == nullptr)
                        return false;

                    entry->XsetName ("Morning");
                    entry->XsetPresetID ((juce::uint16) preset);
                    schedule->XaddChild (std::move (entry));
                    return true;
                }

            return false;
        }

        // Declared first so that the definitions of the site manager, the console and the
        // rectangle exist before the project is created and until it is gone.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"700070\" NAME=\"Site Manager\" DESC=\"Site Manager\" MANUFACTURER=\"Tavrin\"/>" },
            { "TavrinHalvoranDeviceComponentConf_xml",
              "<DEFINITION ID=\"200004\" NAME=\"Console Site\" DESC=\"Console Site\" COMPILE_TYPE=\"HALVORAN_SITE_MANAGER\"/>" },
            { "TavrinControlComponentConf_xml", "<DEFINITION ID=\"112102\" NAME=\"Rectangle\" DESC=\"Rectangle\"/>" } } };
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        // Last, so it is created with the libraries, settings and texts in place and destroyed
        // before them.
        std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (projectTypeID);
    };

    // The marker keeps a file that never arrived apart from one that arrived empty, and it shows
    // in the failure messages.
    juce::String textOf (const XFakeHalvoranSMDevice::Upload& upload, const juce::String& path)
    {
        const auto found = upload.received.find (path);
        return found != upload.received.end() ? found->second.toString() : juce::String ("(not received)");
    }

    /** The pages and object lists the unit received, by path. */
    std::set<juce::String> pagesOf (const XFakeHalvoranSMDevice::Upload& upload)
    {
        std::set<juce::String> pages;

        // The home page is left out because it belongs to every site; expectOwnSite checks its
        // content separately.
        for (const auto& [path, bytes] : upload.received)
            if ((path.endsWith (".html") && path != "index.html") || path.startsWith ("javascript/XObjectList_"))
                pages.insert (path);

        return pages;
    }

    /** The unit received its own site whole (pages, object lists, home page,
        passwords, schedule and the other configuration files) and nothing of
        the other device's; of the server pages only the login page is shipped. */
    void expectOwnSite (const XFakeHalvoranSMDevice& unit, const Site& site, const Site& other, const juce::String& caseName)
    {
        const auto context = caseName + ", " + site.deviceName;
        // Exactly one upload, so a test that loads twice has to clear the uploads in between. A
        // failure here ends this function, not the test that called it.
        ASSERT_EQ (unit.uploads.size(), 1u) << context;
        const auto& upload = unit.uploads.front();
        EXPECT_EQ (upload.deviceName, site.deviceName) << context;

        // The one kind of file that may be missing is a cgi/XDSP page ending in .php.
        for (const auto& path : upload.missing)
            EXPECT_TRUE (path.startsWith ("cgi/XDSP") && path.endsWith (".php")) << context << ": " << path << " missing";

        std::set<juce::String> expectedPages;
        // Built up in page order to be compared as a whole. For North it gets one PAGE block, for
        // Alpha with 1111, and none for Beta.
        juce::String passwords ("<TAVRIN>\n");

        for (size_t n = 0; n < site.pages.size(); ++n)
        {
            const auto& page = site.pages[n];
            const auto objectList = "javascript/XObjectList_" + juce::String ((int) n) + ".js";
            expectedPages.insert (juce::String (page.name) + ".html");
            expectedPages.insert (objectList);

            EXPECT_TRUE (textOf (upload, juce::String (page.name) + ".html").contains ("Page - " + juce::String (page.name)))
                << context;
            // For Alpha, page 0 without a drawing, the list must begin with G_pageIndex = 0 and
            // new Array(0); for South's page with its rectangle it is new Array(1).
            EXPECT_TRUE (textOf (upload, objectList).startsWith ("var G_pageIndex = " + juce::String ((int) n) + ";\n"
                                                                 "var G_objectList = new Array("
                                                                 + juce::String (page.withRectangle ? 1 : 0) + ");\n"))
                << context << ": " << objectList << ": " << textOf (upload, objectList);
            EXPECT_TRUE (textOf (upload, "index.html").contains ("PAGE=" + juce::String (page.name) + ".html")) << context;

            if (juce::String (page.password).isNotEmpty())
                passwords << "<PAGE>\n  <PAGE_NAME>" << page.name << ".html</PAGE_NAME>\n  <PASSWORD>" << page.password
                          << "</PASSWORD>\n</PAGE>\n";
        }

        // The sets must be equal, so a page too many, such as one of the other site, fails as
        // surely as a missing one.
        EXPECT_EQ (pagesOf (upload), expectedPages) << context;
        EXPECT_EQ (textOf (upload, "../conf/password.conf"), passwords + "</TAVRIN>") << context;
        EXPECT_TRUE (textOf (upload, "../conf/scheduler.conf").contains ("PRESET=\"" + juce::String (site.scheduledPreset)
                                                                          + "\""))
            << context << ": " << textOf (upload, "../conf/scheduler.conf");

        for (const auto& page : other.pages)
            EXPECT_FALSE (textOf (upload, "index.html").contains (juce::String (page.name) + ".html")) << context;

        // The quotes belong to the search text, so that preset 3 is not found inside a number such
        // as 37.
        EXPECT_FALSE (textOf (upload, "../conf/scheduler.conf").contains ("PRESET=\"" + juce::String (other.scheduledPreset)
                                                                           + "\""))
            << context;

        for (const auto* configuration : { "../conf/webserver.conf", "../conf/translator.conf", "../conf/project.conf" })
            EXPECT_TRUE (upload.received.count (configuration) == 1) << context << ": " << configuration;
    }
}

TEST (SiteManagerSites, EachDeviceThatServesASiteIsSentExactlyWhatItsOwnCompileWroteInOneLoad)
{
    struct Case { const char* name; int firstType, secondType; };
    const Case cases[] = {
        { "two site managers", siteManager, siteManager },
        { "a site manager and a console in that role", siteManager, siteConsole },
        { "two consoles in that role", siteConsole, siteConsole },
    };

    // The two sites differ in unit, page names, number of pages, passwords, drawing and preset, so
    // content that went to the wrong unit is noticed in several places.
    const Site north { "North", 0x0000000a0b0c0d01ull, { { "Alpha", "1111", false }, { "Beta", "", false } }, 3 };
    const Site south { "South", 0x0000000a0b0c0d02ull, { { "Name", "2222", true } }, 7 };

    for (const auto& c : cases)
    {
        // The units outlive the project's devices mapped to them.
        XFakeHalvoranSMDevice northUnit (north.unitKey), southUnit (south.unitKey);
        // A new project and new units for each case, so no upload of an earlier case is counted.
        Sites sites;
        ASSERT_NE (sites.project, nullptr) << c.name;
        ASSERT_NE (sites.add (c.firstType, north, northUnit), nullptr) << c.name;
        ASSERT_NE (sites.add (c.secondType, south, southUnit), nullptr) << c.name;

        const auto failure = sites.load();
        ASSERT_TRUE (failure.isEmpty()) << c.name << ": " << failure;

        // Each unit is checked with the sites in swapped roles, so a mix-up in either direction is
        // found.
        expectOwnSite (northUnit, north, south, c.name);
        expectOwnSite (southUnit, south, north, c.name);
    }
}

TEST (SiteManagerSites, TwoDevicesMappedToOneUnitAreNamedAtTheLoadAndNeitherIsCompiledNorSent)
{
    struct Case { const char* name; int firstType, secondType; };
    const Case cases[] = {
        { "two site managers", siteManager, siteManager },
        { "a site manager and a console in that role", siteManager, siteConsole },
    };

    const Site north { "North", 0x0000000a0b0c0d01ull, { { "Alpha", "", false } }, 3 };
    // The same key as North on purpose; both devices are also given the same unit object below.
    const Site south { "South", 0x0000000a0b0c0d01ull, { { "Beta", "", false } }, 7 };

    for (const auto& c : cases)
    {
        // As a project stored with both mapped to the unit holds them once read.
        XFakeHalvoranSMDevice unit (north.unitKey);
        Sites sites;
        ASSERT_NE (sites.add (c.firstType, north, unit), nullptr) << c.name;
        ASSERT_NE (sites.add (c.secondType, south, unit), nullptr) << c.name;

        // Device "North" and device "South" are both mapped to the physical device 000A0B0C0D01. Map each ...
        EXPECT_EQ (sites.load(), "compile: message row 12Northmessage row 453Southmessage row 454000A0B0C0D01"
                                 "message row 455\n") << c.name;
        EXPECT_TRUE (unit.uploads.empty()) << c.name;
        // A compiled site lies in this web folder, so its absence shows that neither device got as
        // far as writing one.
        EXPECT_FALSE (DataHolderFiles::getSiteFolder (unit.XgetDeviceKey()).getChildFile ("web").exists())
            << c.name << ": nothing is compiled for the unit";
    }
}

namespace
{
    /** Two site managers, each mapped to a unit of its own, loaded once. */
    struct LoadedSites
    {
        const Site north { "North", 0x0000000a0b0c0d01ull, { { "Alpha", "1111", false } }, 3 };
        const Site south { "South", 0x0000000a0b0c0d02ull, { { "Name", "2222", true } }, 7 };
        // Declared after the sites whose keys they take and before the project whose devices refer
        // to them.
        XFakeHalvoranSMDevice northUnit { north.unitKey }, southUnit { south.unitKey };
        Sites sites;
        // Initialised last because it uses all the members above. The second device is added only
        // if the first was; if either fails, the text is not empty and the tests stop at their
        // first assertion.
        const juce::String firstLoad = sites.add (siteManager, north, northUnit) != nullptr
                                           && sites.add (siteManager, south, southUnit) != nullptr
                                       ? sites.load() : juce::String ("the devices were not added");
    };
}

TEST (SiteManagerSites, LinksLeftInASiteAreReplacedAtTheNextLoadAndWhatTheyLeadToStaysAsItWas)
{
    LoadedSites loaded;
    ASSERT_EQ (loaded.firstLoad, juce::String());

    // The second site's home page led to the user's settings, its page
    // passwords to those of the site compiled before it.
    const auto settingsFile = XSystemSettings::XgetSystemSettings().XgetSettingsFile();
    // A known text in the link's target: a home page written through the link would replace it.
    ASSERT_TRUE (settingsFile.replaceWithText ("the user's settings"));
    const auto southWeb = DataHolderFiles::getSiteFolder (loaded.south.unitKey).getChildFile ("web");
    // On disk password.conf lies in the web folder, although the unit receives it as
    // ../conf/password.conf.
    const auto northPasswords = DataHolderFiles::getSiteFolder (loaded.north.unitKey).getChildFile ("web/password.conf");

    for (const auto& [target, link] : { std::pair { settingsFile, southWeb.getChildFile ("index.html") },
                                        std::pair { northPasswords, southWeb.getChildFile ("password.conf") } })
    {
        // The compiled file has to go first, since the link takes its path and is created without
        // leave to overwrite.
        ASSERT_TRUE (link.deleteFile());
        ASSERT_TRUE (target.createSymbolicLink (link, false));
    }

    // The first load left one upload in each unit, and expectOwnSite accepts exactly one.
    loaded.northUnit.uploads.clear();
    loaded.southUnit.uploads.clear();
    ASSERT_EQ (loaded.sites.load(), juce::String());

    EXPECT_EQ (settingsFile.loadFileAsString(), "the user's settings");
    // The load must have put a file of its own in the place of the link, not just left the target
    // alone.
    EXPECT_FALSE (southWeb.getChildFile ("index.html").isSymbolicLink());
    EXPECT_FALSE (southWeb.getChildFile ("password.conf").isSymbolicLink());
    // North's passwords are checked too: had South's been written through the link, North's file
    // would hold 2222 instead of 1111.
    expectOwnSite (loaded.northUnit, loaded.north, loaded.south, "after the links");
    expectOwnSite (loaded.southUnit, loaded.south, loaded.north, "after the links");
}

TEST (SiteManagerSites, ASiteFolderLinkedToAnotherUnitsSiteFailsTheLoadNamingIt)
{
    LoadedSites loaded;
    ASSERT_EQ (loaded.firstLoad, juce::String());

    const auto northWeb = DataHolderFiles::getSiteFolder (loaded.north.unitKey).getChildFile ("web");
    const auto southWeb = DataHolderFiles::getSiteFolder (loaded.south.unitKey).getChildFile ("web");
    // Read before the folders are linked, as the reference for the comparison after the failed
    // load.
    const auto southPasswordText = southWeb.getChildFile ("password.conf").loadFileAsString();
    ASSERT_TRUE (northWeb.deleteRecursively());
    // The object of the call is the target and the argument the link, so North's web folder now
    // leads into South's.
    ASSERT_TRUE (southWeb.createSymbolicLink (northWeb, false));

    loaded.northUnit.uploads.clear();
    loaded.southUnit.uploads.clear();
    const auto failure = loaded.sites.load();

    EXPECT_TRUE (failure.startsWith ("compile:")) << failure;
    // The message must give the path of the link itself, so that the user can find what to remove.
    EXPECT_TRUE (failure.contains (northWeb.getFullPathName())) << failure;
    // Unchanged text shows that North's compile did not write its passwords into South's site
    // through the link.
    EXPECT_EQ (southWeb.getChildFile ("password.conf").loadFileAsString(), southPasswordText);
    // South's own folder was in order, yet it is not sent either: one failed compile stops the
    // load for both units.
    EXPECT_TRUE (loaded.northUnit.uploads.empty() && loaded.southUnit.uploads.empty())
        << "nothing is loaded after a failed compile";
}
