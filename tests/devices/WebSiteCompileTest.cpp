#include "XLogCapture.h"
#include "XWebSiteTestObjects.h"

#include "containers/DeviceCompileResult.h"
#include "containers/XWebPageFileName.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XControlPresetButtonComponent.h"
#include "panels/XDrawingPageButtonComponent.h"

using namespace WebSiteTestObjects;

namespace
{
    constexpr int actionValueChoiceRow = 27;
    constexpr int pushButton = 112017, roundColourPushButton = 112020, toggleButton = 112005;
    constexpr int presetButton = 112012, pageButton = 112016;

    const juce::String pageFailure = "\nError compiling web control page!\n";

    /** How a failure names a control: its definition and its component identifier. */
    juce::String controlOf (const XControlBaseComponent& control)
    {
        return "control " + control.XgetDefinitionName() + " (id " + juce::String (control.XgetComponentID()) + ")";
    }
}

TEST (WebSiteCompile, APushButtonWhoseActionValueLiesOutsideItsParameterIsRefusedByPageControlAndReason)
{
    struct Case { const char* name; int definition; int actionValue; };
    const Case cases[] = {
        { "library push button left unset", pushButton, -1 },
        { "library round colour push button left unset", roundColourPushButton, -1 },
        { "push button above the range", pushButton, 2 },
    };

    for (const auto& c : cases)
    {
        WebSite site;
        auto* panel = site.addPanel ("Main");
        ASSERT_NE (panel, nullptr) << c.name;
        auto* button = site.addLibraryItem<XControlButtonComponent> (*panel, c.definition, { 10, 10, 60, 40 });
        ASSERT_NE (button, nullptr) << c.name;
        ASSERT_TRUE (bind (*button, mute, 4)) << c.name;

        if (c.actionValue != -1)
            button->XsetValueField (c.actionValue);

        ASSERT_EQ (button->XgetValueField(), c.actionValue) << c.name;

        XLogCapture log (1);
        const auto refused = site.compile();
        const auto failure = "Web page \"Main\": " + controlOf (*button) + ": message row 450"
                           + juce::String (c.actionValue) + " [0, 1]";
        EXPECT_FALSE (refused.answer) << c.name;
        EXPECT_EQ (refused.code, 2) << c.name;
        EXPECT_EQ (refused.message, pageFailure + failure) << c.name;
        EXPECT_TRUE (log.hasMessage ("XControlPanelWebContainer::XgenerateContainerWebFiles: " + failure
                                     + ". Web Panel NOT saved!"))
            << c.name << ": " << log.getMessages().joinIntoString (" | ");
        EXPECT_FALSE (WebSite::writtenSite().getChildFile ("Main.html").exists()) << c.name;

        // Chosen in the property sheet, the value is one of the parameter's.
        EXPECT_TRUE (button->XsetPropertyValue (actionValueChoiceRow, "On")) << c.name;
        const auto loaded = site.compile();
        ASSERT_TRUE (loaded.answer) << c.name << ": " << loaded.message;
        const auto objectList = WebSite::writtenSite().getChildFile ("javascript/XObjectList_0.js").loadFileAsString();
        EXPECT_TRUE (objectList.contains ("actionValue:1\n")) << c.name << ": " << objectList;
    }
}

TEST (WebSiteCompile, AnUnboundPushButtonAndAToggleButtonAreNotRefused)
{
    WebSite site;
    auto* panel = site.addPanel ("Main");
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (site.addLibraryItem<XControlButtonComponent> (*panel, pushButton, { 10, 10, 60, 40 }), nullptr);
    auto* toggle = site.addLibraryItem<XControlButtonComponent> (*panel, toggleButton, { 80, 10, 60, 40 });
    ASSERT_NE (toggle, nullptr);
    ASSERT_TRUE (bind (*toggle, mute, 4));

    const auto compiled = site.compile();
    EXPECT_TRUE (compiled.answer) << compiled.message;
}

TEST (WebSiteCompile, APresetButtonWithoutAParameterIsNamedWithItsReason)
{
    WebSite site;
    auto* panel = site.addPanel ("Evening Scenes");
    ASSERT_NE (panel, nullptr);
    auto* preset = site.addLibraryItem<XControlPresetButtonComponent> (*panel, presetButton, { 10, 10, 80, 40 });
    ASSERT_NE (preset, nullptr);

    const auto refused = site.compile();
    EXPECT_FALSE (refused.answer);
    EXPECT_EQ (refused.message, pageFailure + "Web page \"Evening Scenes\": " + controlOf (*preset) + ": message row 451");
}

TEST (WebSiteCompile, ItemsWithoutPicturesReportNoLostPictureOnLaterLoads)
{
    WebSite site;
    auto* panel = site.addPanel ("Main");
    ASSERT_NE (panel, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        auto* push = site.addLibraryItem<XControlButtonComponent> (*panel, pushButton, { 10 + 70 * i, 10, 60, 40 });
        auto* toggle = site.addLibraryItem<XControlButtonComponent> (*panel, toggleButton, { 10 + 70 * i, 60, 60, 40 });
        ASSERT_NE (push, nullptr);
        ASSERT_NE (toggle, nullptr);
        ASSERT_TRUE (bind (*push, mute, 4));
        ASSERT_TRUE (bind (*toggle, mute, 5));
        push->XsetValueField (1);
    }

    auto* next = site.addLibraryItem<XDrawingPageButtonComponent> (*panel, pageButton, { 10, 110, 80, 40 });
    ASSERT_NE (next, nullptr);

    for (int load = 1; load <= 2; ++load)
    {
        const auto compiled = site.compile();
        EXPECT_TRUE (compiled.answer) << "load " << load << ": " << compiled.message;
        EXPECT_EQ (compiled.code, 0) << "load " << load;
        EXPECT_FALSE (compiled.message.contains ("message row 84")) << "load " << load << ": " << compiled.message;
        EXPECT_TRUE (next->getImageName().isEmpty()) << "load " << load;
    }

    // A later load that fails says only why.
    ASSERT_NE (site.addLibraryItem<XControlPresetButtonComponent> (*panel, presetButton, { 100, 110, 80, 40 }), nullptr);
    const auto refused = site.compile();
    EXPECT_FALSE (refused.answer);
    EXPECT_TRUE (refused.message.startsWith (pageFailure + "Web page \"Main\": control PresetButton")) << refused.message;
    EXPECT_FALSE (refused.message.contains ("message row 84")) << refused.message;
}

TEST (WebSiteCompile, ALaterLoadRemovesThePagesOfRenamedAndDeletedPanelsAndNothingOfTheUsers)
{
    WebSite site;
    auto* main = site.addPanel ("Main");
    auto* old = site.addPanel ("Old Page");
    ASSERT_NE (main, nullptr);
    ASSERT_NE (old, nullptr);
    ASSERT_TRUE (site.compile().answer);

    const auto written = WebSite::writtenSite();
    ASSERT_TRUE (written.getChildFile ("Old_Page.html").existsAsFile());
    ASSERT_TRUE (written.getChildFile ("javascript/XObjectList_1.js").existsAsFile());

    // What the user keeps in the site: a page, a picture, a script, a style
    // sheet, a sub-folder, and a script named as the object lists are.
    const char* const usersFiles[] = { "own.html", "own.png", "notes.txt", "javascript/own.js", "styles/own.css",
                                       "javascript/XObjectList_7.js", "gallery/index.html", "gallery/photo.jpg" };

    for (const auto* path : usersFiles)
    {
        ASSERT_TRUE (written.getChildFile (path).getParentDirectory().createDirectory()) << path;
        ASSERT_TRUE (written.getChildFile (path).replaceWithText (juce::String ("the user's ") + path)) << path;
    }

    old->XsetName ("New Page");
    ASSERT_TRUE (site.compile().answer);
    EXPECT_FALSE (written.getChildFile ("Old_Page.html").exists()) << "a renamed page leaves its old file";
    EXPECT_TRUE (written.getChildFile ("New_Page.html").existsAsFile());

    site.removePanel (*old);
    ASSERT_TRUE (site.compile().answer);
    EXPECT_FALSE (written.getChildFile ("New_Page.html").exists()) << "a deleted page leaves its file";
    EXPECT_FALSE (written.getChildFile ("javascript/XObjectList_1.js").exists()) << "a deleted page leaves its object list";

    for (const auto* kept : { "index.html", "Main.html", "javascript/XObjectList_0.js", "webserver.conf", "password.conf" })
        EXPECT_TRUE (written.getChildFile (kept).existsAsFile()) << kept;

    for (const auto* path : usersFiles)
        EXPECT_EQ (written.getChildFile (path).loadFileAsString(), juce::String ("the user's ") + path) << path;
}

TEST (WebSiteCompile, EveryPageOfAStoredProjectReachesTheUnitUnderAFileOfItsOwnBesideTheHomePage)
{
    // Stored before page names were kept apart by their files: one page has
    // the home page's file, the others share theirs.
    const juce::StringArray storedNames { "index", "A B", "A_B", "A.B", "Lobby", "LOBBY" };
    WebSite site;

    for (int i = 0; i < storedNames.size(); ++i)
        ASSERT_NE (site.addPanel ("Stored " + juce::String (i)), nullptr);

    const auto file = site.site.getFolder().getChildFile ("Stored.pjxml");
    ASSERT_TRUE (site.project->XsaveProjectXML (file));
    auto text = file.loadFileAsString();

    for (int i = 0; i < storedNames.size(); ++i)
        text = text.replace ("\"Stored " + juce::String (i) + "\"", "\"" + storedNames[i] + "\"");

    ASSERT_TRUE (file.replaceWithText (text));

    XFakeDiscoveredDeviceRegistry registry;
    registry.add (site.unit);
    auto project = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_TRUE (project->XloadProjectXML (file));

    juce::Array<DeviceCompileResult> results;
    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;
    int severity = 0;
    ASSERT_TRUE (project->XcompileDevices (results, message, severity)) << message;
    ASSERT_TRUE (project->XpushProjectToDevices (pushed, results, true, message)) << message;
    ASSERT_EQ (site.unit.uploads.size(), 1u);
    const auto& received = site.unit.uploads.front().received;

    XHalvoranSMDevice* device = nullptr;
    int index = 0;

    while (auto* child = project->XgetNextChild (index))
        if (auto* loaded = dynamic_cast<XHalvoranSMDevice*> (child))
            device = loaded;

    ASSERT_NE (device, nullptr);
    juce::StringArray pageNames, pageFiles;
    index = 0;

    while (auto* child = device->XgetWebServerContainer()->XgetNextChild (index))
        if (auto* panel = dynamic_cast<XControlPanelWebContainer*> (child))
        {
            pageNames.add (panel->XgetName());
            pageFiles.add (XWebPageFileName::getPageFileName (panel->XgetName()));
        }

    ASSERT_EQ (pageNames.size(), storedNames.size()) << pageNames.joinIntoString (", ");
    EXPECT_TRUE (pageNames.contains ("A B") && pageNames.contains ("Lobby")) << "the first of a file keeps its name";

    const auto found = [&received] (const juce::String& path)
    {
        const auto entry = received.find (path);
        return entry != received.end() ? entry->second.toString() : juce::String ("(not received)");
    };

    int receivedPages = 0;

    for (const auto& [path, bytes] : received)
        if (path.endsWith (".html") && ! path.containsChar ('/'))
            ++receivedPages;

    EXPECT_EQ (receivedPages, storedNames.size() + 1) << "each page and the home page";
    EXPECT_TRUE (found ("index.html").contains ("Web Control Home")) << found ("index.html");

    for (int i = 0; i < pageNames.size(); ++i)
    {
        EXPECT_NE (pageFiles[i].toLowerCase(), "index.html") << pageNames[i];
        EXPECT_TRUE (found (pageFiles[i]).contains ("Page - " + pageNames[i])) << pageNames[i] << ": " << found (pageFiles[i]);
        EXPECT_TRUE (found ("index.html").contains ("PAGE=" + pageFiles[i] + "'")) << pageNames[i];
    }
}
