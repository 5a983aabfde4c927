/*
 * Checks the HTML page and the object list script that a web panel writes, by generating into a
 * sandboxed folder and comparing the files with the expected text. The page index is an in-out
 * counter shared by successive panels: it numbers the object list and moves on by one only when a
 * panel succeeds. The page map collects, for each control's key, the pages that show it. Failure
 * tests spoil the panel or the folder and compare both the logged line and the returned message.
 * The last test covers the server configuration, which goes to a stream instead of to files.
 */
#include "containers/XControlPanelWebContainer.h"
#include "foundation/XEditions.h"

#include "XContainerTestObjects.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <functional>

namespace
{
    /** A web panel in a fresh application data folder, with its stand-ins. */
    struct WebPanel
    {
        // The name decides both the file name and the title shown, so the default "Page 1" ends up
        // in Page_1.html.
        explicit WebPanel (const juce::String& name = "Page 1")
        {
            panel->XsetName (name);
        }

        // The tag becomes the element's id in the page, the name in the object list and part of
        // the key in the page map.
        XControlDouble* addControl (const juce::String& tag)
        {
            return fixture.addChild (*panel, panel.get(), PanelTypes::control, tag);
        }

        // Passes the fixture's own map and index, so what one call leaves in them is the starting
        // point of the next.
        bool generate()
        {
            return panel->XgenerateContainerWebFiles (webFolder(), pages, pageIndex);
        }

        // Only names the folder. Generating has to create it, unless a test has put something
        // there first.
        juce::File webFolder() const
        {
            return sandbox.getApplicationFolder().getChildFile ("web");
        }

        // An empty path gives the web folder itself, which some tests use to block it or to
        // compare against it.
        juce::File webFile (const juce::String& relativePath) const
        {
            return webFolder().getChildFile (relativePath);
        }

        // A missing file reads as an empty string, so it shows up as a failed comparison.
        juce::String readWebFile (const juce::String& relativePath) const
        {
            return webFile (relativePath).loadFileAsString();
        }

        // Comes first so that the sandbox is in place before the panel is made and is taken down
        // after it.
        XSettingsSandbox sandbox;
        PanelFixture fixture;
        std::unique_ptr<XControlPanelWebContainer> panel { fixture.makePanel<XControlPanelWebContainer> (PanelTypes::webPanel) };
        XSizableComponent::ParameterPageMap pages;
        int pageIndex = 0;
    };

    /** The page as it stands around the controls' elements. */
    juce::String expectedPage (const juce::String& shownName, int pageIndex, const juce::String& body)
    {
        // The shown name is inserted as given, so callers pass it already escaped. The page index
        // appears only in the name of the object list script. As the tests compare the whole page,
        // the order of the style sheets and scripts counts too.
        juce::String page;
        page << "<!DOCTYPE html>\n<html lang=\"en\">\n"
             << "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; initial-scale=1.0; maximum-scale=1.0;\">\n"
             << "<title>" << XUtility::XgetCurrentEditionKey() << " Web Control - " << shownName << "</title>\n"
             << "<link rel=\"stylesheet\" href=\"styles/XHome.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XSlider.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XLabel.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XButton.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XMeter.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XImage.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XOption.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XTextDial.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XPresetButton.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XRectangle.css\" type=\"text/css\" />\n"
             << "<link rel=\"stylesheet\" href=\"styles/XLed.css\" type=\"text/css\" />\n"
             << "<script src=\"javascript/XBaseCore.js\"> </script>\n"
             << "<script src=\"javascript/XObjectList_" << pageIndex << ".js\"> </script>\n"
             << "<script src=\"javascript/XSlider.js\"> </script>\n"
             << "<script src=\"javascript/XLabel.js\"> </script>\n"
             << "<script src=\"javascript/XButton.js\"> </script>\n"
             << "<script src=\"javascript/XMeter.js\"> </script>\n"
             << "<script src=\"javascript/XImage.js\"> </script>\n"
             << "<script src=\"javascript/XOption.js\"> </script>\n"
             << "<script src=\"javascript/XTextDial.js\"> </script>\n"
             << "<script src=\"javascript/XPresetButton.js\"> </script>\n"
             << "<script src=\"javascript/XRectangle.js\"> </script>\n"
             << "<script src=\"javascript/XLed.js\"> </script>\n"
             << "</head>\n"
             << "<body bgcolor=\"black\" onload=\"XscreenInit()\">\n"
             << "<div class=\"XPageHeader\">\nPage - " << shownName << "\n</div>\n"
             << "<input class=\"XHomeButton\" type=\"button\" value=\"Home\" onClick=\"window.location='index.html'\">\n"
             << "<div>\n"
             << body
             << "</div>\n</body>\n</html>\n";
        return page;
    }

    juce::String noControlHints()
    {
        // The product name is read from the current edition, so the expected text holds whichever
        // edition is built.
        return "<div class=\"XMessage\">\n<p>No control object defined!</p></div>\n"
               "<div class=\"XMessage\">\n<p>Please use \"" + XUtility::XgetCurrentEditionRecord().productName
             + "\" to setup web control page</p></div>\n";
    }

    // The log line carries the class and method, while the message for the user names the page
    // instead. That message fits only a panel called "Page 1".
    constexpr const char* cannotCreateLine
        = "XControlPanelWebContainer::XgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!";
    constexpr const char* cannotCreateFailure = "Web page \"Page 1\": Cannot create web files. Web Panel NOT saved!";
}

TEST (ControlPanelWebContainer, WritesThePageOfAnEmptyPanelWithBothHints)
{
    WebPanel web;

    ASSERT_TRUE (web.generate());

    // The page uses the number it was given, 0, and the counter moves to 1 for the next panel.
    EXPECT_EQ (web.pageIndex, 1);
    EXPECT_EQ (web.readWebFile ("Page_1.html"), expectedPage ("Page 1", 0, noControlHints()));
    EXPECT_EQ (web.readWebFile ("javascript/XObjectList_0.js"),
               "var G_pageIndex = 0;\nvar G_objectList = new Array(0);\nfunction XscreenInit()\n{\nXobjectListInit();\n}\n");
    EXPECT_TRUE (web.pages.empty());
}

TEST (ControlPanelWebContainer, WritesTheChildrenInDisplayOrderAndCountsOnlyControls)
{
    WebPanel web;
    // Starts away from zero so that the number can be followed into the script's file name,
    // G_pageIndex, the page's script tag and the page map.
    web.pageIndex = 4;
    auto* gain = web.addControl ("gain");
    web.fixture.addChild<XPanelDrawingDouble> (*web.panel, web.panel.get(), PanelTypes::drawing);
    auto* mute = web.addControl ("mute");
    // The children were added as gain, drawing, mute. Moving mute to 0 pushes gain to 1 and the
    // drawing to 2, and the page must follow this order and not the order of adding.
    web.panel->XmoveChildDisplayOrder (mute, 0);
    ASSERT_EQ (gain->XgetDisplayOrder(), 1);

    ASSERT_TRUE (web.generate());

    EXPECT_EQ (web.pageIndex, 5);
    EXPECT_EQ (web.readWebFile ("Page_1.html"),
               expectedPage ("Page 1", 4, "<div id=\"mute\"></div>\n<div id=\"gain\"></div>\n<p>drawing</p>\n"));
    // The array is sized by all three children, but only the two controls get an XaddObject call,
    // numbered 0 and 1.
    EXPECT_EQ (web.readWebFile ("javascript/XObjectList_4.js"),
               "var G_pageIndex = 4;\nvar G_objectList = new Array(3);\nfunction XscreenInit()\n{\n"
               "XaddObject(0, \"mute\");\nXaddObject(1, \"gain\");\nXobjectListInit();\n}\n");
    // Checked before the lookup below, since subscripting with a missing key could add an entry.
    EXPECT_EQ (web.pages.size(), 2u);
    // A key pairs the number 1 with the 64-bit hash of the control's tag. The set holds the index
    // the page was written with, 4, and not the advanced one.
    const std::pair<juce::uint64, juce::uint64> gainKey { 1, (juce::uint64) juce::String ("gain").hashCode64() };
    EXPECT_EQ (web.pages[gainKey], std::set<int> ({ 4 }));
}

TEST (ControlPanelWebContainer, ShowsBothHintsWhenOnlyDrawingsAreOnThePage)
{
    WebPanel web;
    web.fixture.addChild<XPanelDrawingDouble> (*web.panel, web.panel.get(), PanelTypes::drawing);

    ASSERT_TRUE (web.generate());

    // The hints depend on the number of controls and not of children: the drawing is written, and
    // both hints follow it.
    EXPECT_EQ (web.readWebFile ("Page_1.html"), expectedPage ("Page 1", 0, "<p>drawing</p>\n" + noControlHints()));
    EXPECT_TRUE (web.readWebFile ("javascript/XObjectList_0.js").contains ("new Array(1);\n"));
}

TEST (ControlPanelWebContainer, KeepsEveryPageInsideTheWebFolderAndItsNameOutOfTheMarkup)
{
    struct Case
    {
        const char* name;
        juce::String panelName;
        juce::String fileName;
        juce::String shownName;
    };

    // In file names path characters, markup, quotes, spaces and line breaks each become one
    // underscore, so the six characters of "../../" give six underscores before the x. In the page
    // only markup characters and quotes are escaped, so backslashes and line breaks stay as they
    // are.
    const Case cases[] =
    {
        { "a path up and out", "../../x", "______x.html", "../../x" },
        { "a backslash path", "..\\..\\x", "______x.html", "..\\..\\x" },
        { "markup", "<script>alert(1)</script>", "_script_alert_1___script_.html",
          "&lt;script&gt;alert(1)&lt;/script&gt;" },
        { "quotes and ampersands", "Tom's \"A&B\"", "Tom_s__A_B_.html", "Tom&apos;s &quot;A&amp;B&quot;" },
        { "a line break", "Two\nLines", "Two_Lines.html", "Two\nLines" },
    };

    for (const auto& c : cases)
    {
        WebPanel web (c.panelName);
        const auto home = web.sandbox.getHome();
        juce::Array<juce::File> before, after;
        // Lists the sandbox's whole home and not just the web folder, so that a file that lands
        // beside or above the web folder is noticed.
        home.findChildFiles (before, juce::File::findFiles, true);

        ASSERT_TRUE (web.generate()) << c.name;

        home.findChildFiles (after, juce::File::findFiles, true);
        // Leaves only the files that this run created.
        after.removeValuesIn (before);

        for (const auto& file : after)
            EXPECT_TRUE (file.isAChildOf (web.webFile ({}))) << c.name << ": " << file.getFullPathName();

        // The page and its object list, nothing else.
        EXPECT_EQ (after.size(), 2) << c.name;
        EXPECT_EQ (web.readWebFile (c.fileName), expectedPage (c.shownName, 0, noControlHints())) << c.name;
    }
}

TEST (ControlPanelWebContainer, ReplacesThePagesOfAnEarlierRun)
{
    WebPanel web;
    // Also creates the web folder above it, which the old page needs.
    web.webFile ("javascript").createDirectory();
    // If the new page were written over the old one without cutting it off, a tail of x characters
    // would remain and the exact comparison would fail.
    web.webFile ("Page_1.html").replaceWithText ("old page, longer than anything it could leave behind "
                                                 + juce::String::repeatedString ("x", 5000));
    web.webFile ("javascript/XObjectList_0.js").replaceWithText ("old list");

    ASSERT_TRUE (web.generate());
    EXPECT_EQ (web.readWebFile ("Page_1.html"), expectedPage ("Page 1", 0, noControlHints()));
    EXPECT_TRUE (web.readWebFile ("javascript/XObjectList_0.js").startsWith ("var G_pageIndex = 0;\n"));
}

TEST (ControlPanelWebContainer, GivesItsNumberToTheNextPanelWhenItFails)
{
    struct Case
    {
        const char* name;
        // Runs on a fresh panel before anything is generated.
        std::function<void (WebPanel&)> spoil;
        juce::String line;      // what the container logs; empty for nothing
        juce::String failure;   // what the user is told
    };

    // The first four cases fail in the panel or in one of its controls. The last three block a
    // path: a plain file stands where the web folder belongs, or a folder bears the name of the
    // page or of the object list. For a control that fails or refuses, the log line adds "Web
    // Panel NOT saved!" to the user's message.
    const Case cases[] =
    {
        { "a panel without a name", [] (WebPanel& w) { w.panel->XsetName ({}); },
          "XControlPanelWebContainer::XgenerateContainerWebFiles: Web page name is null or empty string. Web Panel NOT saved!",
          "Web page name is null or empty string. Web Panel NOT saved!" },
        { "a control that fails", [] (WebPanel& w) { w.addControl ("bad")->failWeb = true; },
          "XControlPanelWebContainer::XgenerateContainerWebFiles: Web page \"Page 1\": control (id 1): cannot be written. "
          "Web Panel NOT saved!",
          "Web page \"Page 1\": control (id 1): cannot be written." },
        { "a control that refuses", [] (WebPanel& w) { w.addControl ("bad")->refusal = "it is not bound."; },
          "XControlPanelWebContainer::XgenerateContainerWebFiles: Web page \"Page 1\": control (id 1): it is not bound. "
          "Web Panel NOT saved!",
          "Web page \"Page 1\": control (id 1): it is not bound." },
        { "a control that throws", [] (WebPanel& w) { w.addControl ("bad")->throwOnWeb = true; },
          "XControlPanelWebContainer::XgenerateContainerWebFiles: Exception detected",
          "Web page \"Page 1\": Exception detected" },
        { "a web folder that cannot be made", [] (WebPanel& w) { w.webFile ({}).replaceWithText ("a file"); },
          cannotCreateLine, cannotCreateFailure },
        { "a page that cannot be written", [] (WebPanel& w) { w.webFile ("Page_1.html/x").createDirectory(); },
          cannotCreateLine, cannotCreateFailure },
        { "an object list that cannot be written",
          [] (WebPanel& w) { w.webFile ("javascript/XObjectList_0.js/x").createDirectory(); },
          cannotCreateLine, cannotCreateFailure },
    };

    for (const auto& c : cases)
    {
        WebPanel web;
        c.spoil (web);
        // Shares the map and the index with the first panel, as panels of one run do.
        auto second = web.fixture.makePanel<XControlPanelWebContainer> (PanelTypes::webPanel);
        second->XsetName ("Page 2");

        XLogCapture log;
        // Called directly because the result carries the message for the user, which the bool from
        // generate() does not.
        const auto result = web.panel->generateWebFiles (web.webFolder(), web.pages, web.pageIndex);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_EQ (result.getErrorMessage(), c.failure) << c.name;
        // A failed panel leaves the counter alone, so number 0 is free for the next one.
        EXPECT_EQ (web.pageIndex, 0) << c.name;
        EXPECT_EQ (log.getMessages(), c.line.isEmpty() ? juce::StringArray() : juce::StringArray (c.line)) << c.name;

        // The blocked paths stay blocked, and a blocked web folder or object list would stop the
        // second panel too, so those cases end here.
        if (c.line != cannotCreateLine)
        {
            // The second panel takes over number 0 and its own page refers to that list, so the
            // numbering has no gap after a failure.
            EXPECT_TRUE (second->XgenerateContainerWebFiles (web.webFolder(), web.pages, web.pageIndex)) << c.name;
            EXPECT_EQ (web.pageIndex, 1) << c.name;
            EXPECT_TRUE (web.readWebFile ("javascript/XObjectList_0.js").startsWith ("var G_pageIndex = 0;\n")) << c.name;
            EXPECT_TRUE (web.readWebFile ("Page_2.html").contains ("XObjectList_0.js")) << c.name;
            EXPECT_FALSE (web.webFile ("Page_1.html").existsAsFile()) << c.name << ": no half-written page";
        }
    }
}

TEST (ControlPanelWebContainer, NumbersTheObjectListsOfSuccessivePanels)
{
    WebPanel web;
    auto second = web.fixture.makePanel<XControlPanelWebContainer> (PanelTypes::webPanel);
    second->XsetName ("Page 2");

    ASSERT_TRUE (web.generate());
    // Continues with the index the first panel left: the lists get 0 and 1, and the counter ends
    // at 2.
    ASSERT_TRUE (second->XgenerateContainerWebFiles (web.webFolder(), web.pages, web.pageIndex));

    EXPECT_EQ (web.pageIndex, 2);
    EXPECT_TRUE (web.readWebFile ("javascript/XObjectList_0.js").startsWith ("var G_pageIndex = 0;\n"));
    EXPECT_TRUE (web.readWebFile ("javascript/XObjectList_1.js").startsWith ("var G_pageIndex = 1;\n"));
    EXPECT_TRUE (web.readWebFile ("Page_2.html").contains ("<script src=\"javascript/XObjectList_1.js\"> </script>\n"));
}

TEST (ControlPanelWebContainer, WritesNothingWithoutAWebFolder)
{
    WebPanel web;

    XLogCapture log;
    // A default File has no path. This fails like a folder that cannot be made, with the same log
    // line and an unchanged index.
    EXPECT_FALSE (web.panel->XgenerateContainerWebFiles (juce::File(), web.pages, web.pageIndex));
    EXPECT_EQ (web.pageIndex, 0);
    EXPECT_TRUE (log.hasMessage (cannotCreateLine));
}

TEST (ControlPanelWebContainer, WritesTheServerLinesOfItsChildrenInDisplayOrderUntilOneFails)
{
    WebPanel web;
    auto* first = web.addControl ("a");
    auto* second = web.addControl ("b");
    web.addControl ("c");
    // Gives the order b, a, c, which differs from the order of adding.
    web.panel->XmoveChildDisplayOrder (second, 0);
    ASSERT_EQ (first->XgetDisplayOrder(), 1);

    juce::MemoryOutputStream lines;
    EXPECT_TRUE (web.panel->XgenerateContainerWebServerConfig (lines, web.pages));
    EXPECT_EQ (lines.toString(), "<DSP TAG=\"b\"></DSP>\n<DSP TAG=\"a\"></DSP>\n<DSP TAG=\"c\"></DSP>\n");

    // The double for "a" still writes its line before it reports failure. So b and a are in the
    // stream, c is not asked any more, and what was already written is not taken back.
    first->failServerConfig = true;
    juce::MemoryOutputStream stopped;
    EXPECT_FALSE (web.panel->XgenerateContainerWebServerConfig (stopped, web.pages));
    EXPECT_EQ (stopped.toString(), "<DSP TAG=\"b\"></DSP>\n<DSP TAG=\"a\"></DSP>\n");
}
