/*
 * Compiles and loads sites without a browser and checks the answer, the message, the log and the
 * files that come out. The first tests cover which controls stop a page from being written and how
 * the failure names them. Another loads one site repeatedly to see which old files are removed and
 * which stay. The last two go through loadStored(), which edits page names directly in a saved
 * project, reads it back, pushes it to a fake unit and returns what the unit received for
 * comparison with the page names after loading.
 */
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
    // The row of the property sheet in which the action value is chosen by name, such as "On".
    constexpr int actionValueChoiceRow = 27;
    constexpr int pushButton = 112017, roundColourPushButton = 112020, toggleButton = 112005;
    constexpr int presetButton = 112012, pageButton = 112016;

    const juce::String pageFailure = "\nError compiling web control page!\n";

    /** How a failure names a control: its definition and its component identifier. */
    juce::String controlOf (const XControlBaseComponent& control)
    {
        // The identifier is read from the control itself, because the tests do not choose it and
        // can only repeat it.
        return "control " + control.XgetDefinitionName() + " (id " + juce::String (control.XgetComponentID()) + ")";
    }
}

TEST (WebSiteCompile, APushButtonWhoseActionValueLiesOutsideItsParameterIsRefusedByPageControlAndReason)
{
    struct Case { const char* name; int definition; int actionValue; };
    // In the first two cases -1 stands for a button left as the library made it, so the value is
    // not set. The third sets 2, one above the range 0 to 1.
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

        // Confirms the starting point of each case, above all that the library's own value really
        // is -1.
        ASSERT_EQ (button->XgetValueField(), c.actionValue) << c.name;

        // Has to exist before the compile, or the message it looks for would already be gone.
        XLogCapture log (1);
        const auto refused = site.compile();
        // The value follows the row number without a space, so -1 gives "message row 450-1 [0, 1]"
        // and 2 gives "message row 4502 [0, 1]".
        const auto failure = "Web page \"Main\": " + controlOf (*button) + ": message row 450"
                           + juce::String (c.actionValue) + " [0, 1]";
        EXPECT_FALSE (refused.answer) << c.name;
        EXPECT_EQ (refused.code, 2) << c.name;
        EXPECT_EQ (refused.message, pageFailure + failure) << c.name;
        EXPECT_TRUE (log.hasMessage ("XControlPanelWebContainer::XgenerateContainerWebFiles: " + failure
                                     + ". Web Panel NOT saved!"))
            << c.name << ": " << log.getMessages().joinIntoString (" | ");
        // The page must be missing here even when an earlier case has just written a Main.html of
        // its own.
        EXPECT_FALSE (WebSite::writtenSite().getChildFile ("Main.html").exists()) << c.name;

        // Chosen in the property sheet, the value is one of the parameter's.
        EXPECT_TRUE (button->XsetPropertyValue (actionValueChoiceRow, "On")) << c.name;
        // The same site is compiled again, which shows that a refusal leaves nothing behind that
        // blocks the next attempt.
        const auto loaded = site.compile();
        ASSERT_TRUE (loaded.answer) << c.name << ": " << loaded.message;
        const auto objectList = WebSite::writtenSite().getChildFile ("javascript/XObjectList_0.js").loadFileAsString();
        // The line break belongs to the search: without it a value such as 10 would match as well.
        EXPECT_TRUE (objectList.contains ("actionValue:1\n")) << c.name << ": " << objectList;
    }
}

// The push button keeps the library's action value, but with no parameter there is no range for it
// to miss. The toggle button is bound, and must pass without an action value being chosen for it.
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
    // Here the reason is the bare row, with no value or range after it, since there is no
    // parameter to take them from.
    EXPECT_EQ (refused.message, pageFailure + "Web page \"Evening Scenes\": " + controlOf (*preset) + ": message row 451");
}

TEST (WebSiteCompile, ItemsWithoutPicturesReportNoLostPictureOnLaterLoads)
{
    WebSite site;
    auto* panel = site.addPanel ("Main");
    ASSERT_NE (panel, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        // The step of 70 leaves ten pixels between buttons 60 wide, at x = 10, 80 and 150, so no
        // two of them overlap.
        auto* push = site.addLibraryItem<XControlButtonComponent> (*panel, pushButton, { 10 + 70 * i, 10, 60, 40 });
        auto* toggle = site.addLibraryItem<XControlButtonComponent> (*panel, toggleButton, { 10 + 70 * i, 60, 60, 40 });
        ASSERT_NE (push, nullptr);
        ASSERT_NE (toggle, nullptr);
        ASSERT_TRUE (bind (*push, mute, 4));
        ASSERT_TRUE (bind (*toggle, mute, 5));
        // Without a value inside the range, the page would be refused for that reason and the
        // check for picture messages would prove nothing.
        push->XsetValueField (1);
    }

    auto* next = site.addLibraryItem<XDrawingPageButtonComponent> (*panel, pageButton, { 10, 110, 80, 40 });
    ASSERT_NE (next, nullptr);

    // One load is not enough: if it stored a picture name in an item that has none, the loss would
    // be reported by the next one. For that reason the image name is checked after each load too.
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
    // The comparison stops before the identifier, because the new button's pointer is not kept and
    // its number is not known here.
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
    // Old Page is the second panel, so its object list has the number 1. Both files must exist
    // first, or their absence later would mean nothing.
    ASSERT_TRUE (written.getChildFile ("Old_Page.html").existsAsFile());
    ASSERT_TRUE (written.getChildFile ("javascript/XObjectList_1.js").existsAsFile());

    // What the user keeps in the site: a page, a picture, a script, a style
    // sheet, a sub-folder, and a script named as the object lists are.
    const char* const usersFiles[] = { "own.html", "own.png", "notes.txt", "javascript/own.js", "styles/own.css",
                                       "javascript/XObjectList_7.js", "gallery/index.html", "gallery/photo.jpg" };

    // These files are added after the first load, into a folder that already holds generated ones.
    // XObjectList_7.js fits the naming pattern but belongs to no page, so a clean-up that went by
    // the pattern would delete it.
    for (const auto* path : usersFiles)
    {
        ASSERT_TRUE (written.getChildFile (path).getParentDirectory().createDirectory()) << path;
        // Each file contains its own path, so the final comparison notices a file that was
        // overwritten or swapped as well as one that was deleted.
        ASSERT_TRUE (written.getChildFile (path).replaceWithText (juce::String ("the user's ") + path)) << path;
    }

    // The name changes but the panel keeps its place, so only the page file gets a new name and
    // the object list stays number 1.
    old->XsetName ("New Page");
    ASSERT_TRUE (site.compile().answer);
    EXPECT_FALSE (written.getChildFile ("Old_Page.html").exists()) << "a renamed page leaves its old file";
    EXPECT_TRUE (written.getChildFile ("New_Page.html").existsAsFile());

    site.removePanel (*old);
    ASSERT_TRUE (site.compile().answer);
    EXPECT_FALSE (written.getChildFile ("New_Page.html").exists()) << "a deleted page leaves its file";
    // With one page left, the number 1 is no longer in use. Main keeps number 0, which the next
    // check looks for.
    EXPECT_FALSE (written.getChildFile ("javascript/XObjectList_1.js").exists()) << "a deleted page leaves its object list";

    for (const auto* kept : { "index.html", "Main.html", "javascript/XObjectList_0.js", "webserver.conf", "password.conf" })
        EXPECT_TRUE (written.getChildFile (kept).existsAsFile()) << kept;

    for (const auto* path : usersFiles)
        EXPECT_EQ (written.getChildFile (path).loadFileAsString(), juce::String ("the user's ") + path) << path;
}

namespace
{
    /** A project of the site's unit whose pages were stored under the given
        names, read back, compiled and loaded as the user does; what the unit
        received, and the pages by name and file. */
    struct StoredSiteLoad
    {
        // The two lists run in parallel: entry i of pageFiles is the file that belongs to entry i
        // of pageNames.
        juce::StringArray pageNames, pageFiles;
        std::map<juce::String, juce::MemoryBlock> received;
        juce::String log;      ///< what reading, compiling and loading logged at XlogError

        juce::String found (const juce::String& path) const
        {
            // A path that never arrived gives a readable text instead of an exception, so the
            // callers' searches fail and print the reason.
            const auto entry = received.find (path);
            return entry != received.end() ? entry->second.toString() : juce::String ("(not received)");
        }

        int receivedPages() const
        {
            int count = 0;

            // Counts pages in the top folder only, leaving out paths with a slash. The home page
            // is one of them, so callers expect one more than the number of panels.
            for (const auto& [path, bytes] : received)
                if (path.endsWith (".html") && ! path.containsChar ('/'))
                    ++count;

            return count;
        }
    };

    // The function returns a value, so ASSERT macros cannot be used in it. Failures are added by
    // hand, and where going on makes no sense the load is returned as far as it was filled.
    StoredSiteLoad loadStored (const juce::StringArray& storedNames)
    {
        StoredSiteLoad load;
        WebSite site;

        for (int i = 0; i < storedNames.size(); ++i)
            if (site.addPanel ("Stored " + juce::String (i)) == nullptr)
                ADD_FAILURE() << "page " << i;

        const auto file = site.site.getFolder().getChildFile ("Stored.pjxml");
        EXPECT_TRUE (site.project->XsaveProjectXML (file));
        auto text = file.loadFileAsString();

        // The quotation marks are part of the search, so "Stored 1" cannot match the start of
        // "Stored 10". The new names go into the XML unescaped and must not contain characters
        // such as &, < or quotes.
        for (int i = 0; i < storedNames.size(); ++i)
            text = text.replace ("\"Stored " + juce::String (i) + "\"", "\"" + storedNames[i] + "\"");

        EXPECT_TRUE (file.replaceWithText (text));

        // Starts before the project is read, because names are already changed during loading and
        // the log has to include those messages.
        XLogCapture log (1);
        // Makes the site's unit the one that the project can find. It is declared before the
        // project, so it is also destroyed after it.
        XFakeDiscoveredDeviceRegistry registry;
        registry.add (site.unit);
        auto project = createObjectAs<XProjectContainer> (projectTypeID);

        if (! project->XloadProjectXML (file))
        {
            ADD_FAILURE() << "the stored project is read";
            return load;
        }

        juce::Array<DeviceCompileResult> results;
        juce::Array<DiscoveredDevice*> pushed;
        juce::String message;
        int severity = 0;
        EXPECT_TRUE (project->XcompileDevices (results, message, severity)) << message;
        // Takes the results of the compile just above, so the two calls cannot change places.
        EXPECT_TRUE (project->XpushProjectToDevices (pushed, results, true, message)) << message;

        // Also protects front() below, which must not be called on an empty list.
        if (site.unit.uploads.size() != 1)
        {
            ADD_FAILURE() << "one upload, not " << site.unit.uploads.size();
            return load;
        }

        // Copied out because the unit belongs to the local site and is destroyed when the function
        // returns.
        load.received = site.unit.uploads.front().received;
        load.log = log.getMessages().joinIntoString ("\n");
        int index = 0;

        while (auto* child = project->XgetNextChild (index))
            if (auto* device = dynamic_cast<XHalvoranSMDevice*> (child))
            {
                // Starts again at 0 for each device, so the pages of every one are listed from the
                // first.
                int pageIndex = 0;

                while (auto* page = device->XgetWebServerContainer()->XgetNextChild (pageIndex))
                    if (auto* panel = dynamic_cast<XControlPanelWebContainer*> (page))
                    {
                        // These are the names after loading, which may differ from the stored
                        // ones. Each file name is derived from the new name by the same function
                        // the application offers for it.
                        load.pageNames.add (panel->XgetName());
                        load.pageFiles.add (XWebPageFileName::getPageFileName (panel->XgetName()));
                    }
            }

        return load;
    }
}

TEST (WebSiteCompile, EveryPageOfAStoredProjectReachesTheUnitUnderAFileOfItsOwnBesideTheHomePage)
{
    // Stored before page names were kept apart by their files: one page has
    // the home page's file, the others share theirs.
    const juce::StringArray storedNames { "index", "A B", "A_B", "A.B", "Lobby", "LOBBY" };
    // The six names fall on three files if upper and lower case count as equal: the home page's,
    // the one shared by the three spellings of A and B, and the one of the lobby.
    const auto load = loadStored (storedNames);

    ASSERT_EQ (load.pageNames.size(), storedNames.size()) << load.pageNames.joinIntoString (", ");
    EXPECT_TRUE (load.pageNames.contains ("A B") && load.pageNames.contains ("Lobby")) << "the first of a file keeps its name";
    // Six pages and the home page make seven. Two pages with the same file would overwrite each
    // other in the map and lower the count.
    EXPECT_EQ (load.receivedPages(), storedNames.size() + 1) << "each page and the home page";
    EXPECT_TRUE (load.found ("index.html").contains ("Web Control Home")) << load.found ("index.html");

    for (int i = 0; i < load.pageNames.size(); ++i)
    {
        EXPECT_NE (load.pageFiles[i].toLowerCase(), "index.html") << load.pageNames[i];
        // Looks for the page's own title in its file, so a file that arrived with another page's
        // content does not pass.
        EXPECT_TRUE (load.found (load.pageFiles[i]).contains ("Page - " + load.pageNames[i]))
            << load.pageNames[i] << ": " << load.found (load.pageFiles[i]);
        // The closing quote ends the link, so the whole file name has to match and not just its
        // beginning.
        EXPECT_TRUE (load.found ("index.html").contains ("PAGE=" + load.pageFiles[i] + "'")) << load.pageNames[i];
    }
}

TEST (WebSiteCompile, StoredPagesWhoseFilesWouldNotFitTheUnitsFieldReachItUnderFreeNamesThatFit)
{
    // Two names of 130 characters that differ only at their end: sent cut to
    // 120 bytes they were one file without ".html", and the home page led to neither.
    const auto stem = juce::String::repeatedString ("Reception ", 12) + "Lobby ";
    const juce::StringArray storedNames { stem + "East", stem + "West" };
    // Twelve times ten characters, six for "Lobby " and four for the last word. The first 120 are
    // the same in both names, so the difference lies beyond a cut at that length.
    ASSERT_EQ (storedNames[0].length(), 130);

    const auto load = loadStored (storedNames);

    ASSERT_EQ (load.pageNames.size(), 2) << load.pageNames.joinIntoString (", ");
    EXPECT_EQ (load.receivedPages(), 3) << "each page and the home page";

    for (int i = 0; i < 2; ++i)
    {
        // The log must give the old and the new name together, so that a user can tell which page
        // was renamed to what.
        EXPECT_TRUE (load.log.contains ("name \"" + storedNames[i] + "\" is too long; the child is named \"" + load.pageNames[i] + "\""))
            << "the log names the page: " << storedNames[i];
        // The limit counts bytes in UTF-8, not characters, so a name with accented letters reaches
        // it sooner.
        EXPECT_LE (load.pageFiles[i].getNumBytesAsUTF8(), (size_t) XWebPageFileName::maxFileNameBytes);
        EXPECT_TRUE (load.found (load.pageFiles[i]).contains ("Page - " + load.pageNames[i])) << load.pageFiles[i];
        EXPECT_TRUE (load.found ("index.html").contains ("PAGE=" + load.pageFiles[i] + "'")) << load.pageFiles[i];
    }

    // Shortening alone would give both pages the same file, so the free names have to differ
    // within the part that fits.
    EXPECT_NE (load.pageFiles[0], load.pageFiles[1]);
}
