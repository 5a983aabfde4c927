/*
 * Checks the container of a project's web panels: opening their editors, making a first panel,
 * saving and loading, and the naming rules that give each page a file of its own. A panel name
 * becomes a file name, so names that differ only in blanks, dots, underscores or case collide, and
 * the home page's name is taken from the start. The container reacts in two ways: a rename to a
 * colliding or overlong name is refused, while a panel added under such a name is accepted and
 * given a free one. Callers therefore have to read the name back after adding.
 */
#include "containers/XControlPanelWebContainer.h"
#include "containers/XProjectWebServerContainer.h"
#include "containers/XWebPageFileName.h"
#include "foundation/XLog.h"

#include "XContainerTestObjects.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"

namespace
{
    using WebServerPtr = std::unique_ptr<XProjectWebServerContainer>;

    WebServerPtr makeWebServer()
    {
        return createObjectAs<XProjectWebServerContainer> (PanelTypes::webServer);
    }

    // The name is set before the panel joins the server, so a collision is settled during
    // XaddChild and the panel may come out with another name. The server owns the panel; the
    // returned pointer is borrowed.
    XControlPanelWebContainer* addWebPanel (PanelFixture& fixture, XProjectWebServerContainer& server, const juce::String& name)
    {
        auto panel = fixture.makePanel<XControlPanelWebContainer> (PanelTypes::webPanel, &server);
        panel->XsetName (name);
        auto* added = panel.get();
        server.XaddChild (std::move (panel));
        return added;
    }

    constexpr const char* childNotFound = "XProjectWebServerContainer->XcreateObjectEditorForChild: Child not found!";
}

TEST (ProjectWebServerContainer, OpensOneControlPanelEditorPerWebPanelInChildOrder)
{
    PanelFixture fixture;
    auto server = makeWebServer();
    auto* first = addWebPanel (fixture, *server, "Page 1");
    auto* second = addWebPanel (fixture, *server, "Page 2");
    auto* third = addWebPanel (fixture, *server, "Page 3");

    int kind = -1;
    juce::OwnedArray<XBaseObject> editors;
    EXPECT_TRUE (server->XcreateObjectEditor (nullptr, kind, editors));

    EXPECT_EQ (kind, 1);
    ASSERT_EQ (editors.size(), 3);
    // Held as base pointers so that they can be compared directly with the subject an editor
    // double remembers. The order matches the order of adding.
    const XBaseObject* panels[] = { first, second, third };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (editors[i]->XgetObjectTypeID(), 220013) << i;
        EXPECT_EQ (dynamic_cast<XEditorDouble*> (editors[i])->subject, panels[i]) << i;
    }
}

TEST (ProjectWebServerContainer, OpensNoEditorsWhenTheFactoryMakesNone)
{
    PanelFixture fixture;
    auto server = makeWebServer();
    addWebPanel (fixture, *server, "Page 1");
    // With no class to build from, the call still returns true and reports kind 1. A caller has to
    // look at the array itself to learn whether any editor was opened.
    XObjectClassRegistry::XunregisterClass ("XControlPanelEditor");

    int kind = -1;
    juce::OwnedArray<XBaseObject> editors;
    EXPECT_TRUE (server->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 1);
    EXPECT_TRUE (editors.isEmpty());
}

TEST (ProjectWebServerContainer, OpensTheEditorOfItsOwnWebPanelsOnly)
{
    PanelFixture fixture;
    auto server = makeWebServer();
    auto* own = addWebPanel (fixture, *server, "Page 1");

    // The panel of the second server has the right type but the wrong parent, so it shows that
    // membership decides and not the kind of object.
    auto otherServer = makeWebServer();
    auto* foreign = addWebPanel (fixture, *otherServer, "Page 9");
    auto loosePanel = fixture.makePanel (PanelTypes::pcPanel);

    auto editor = server->XcreateObjectEditorForChild (nullptr, own);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->XgetObjectTypeID(), 220013);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (editor.get())->subject, static_cast<XBaseObject*> (own));

    for (XBaseObject* stranger : { static_cast<XBaseObject*> (foreign), static_cast<XBaseObject*> (loosePanel.get()),
                                   static_cast<XBaseObject*> (nullptr) })
    {
        // A new capture in each round lets the check demand exactly one message per rejected
        // object, the null pointer included.
        XLogCapture log;
        EXPECT_EQ (server->XcreateObjectEditorForChild (nullptr, stranger), nullptr);
        EXPECT_EQ (log.getMessages(), juce::StringArray (childNotFound));
    }
}

TEST (ProjectWebServerContainer, MakesItsFirstWebPanelAsItsDefaultChild)
{
    PanelFixture fixture;
    auto server = makeWebServer();

    // The panel is created, attached and named by the server itself; the pointer returned is not
    // owned by the caller. The lookup by component ID confirms that it is the registered child and
    // not a loose object.
    auto* child = server->XcreateDefaultChild();

    ASSERT_NE (dynamic_cast<XControlPanelWebContainer*> (child), nullptr);
    EXPECT_EQ (child->XgetObjectTypeID(), 130015);
    EXPECT_EQ (child->XgetParentObject(), static_cast<XBaseObject*> (server.get()));
    EXPECT_EQ (server->XgetChildCount(), 1);
    EXPECT_EQ (server->XgetChildByComponentID (child->XgetComponentID()), child);
}

TEST (ProjectWebServerContainer, LogsAWebPanelTheFactoryCannotMake)
{
    PanelFixture fixture;
    auto server = makeWebServer();
    // For the length of this test the class is registered with a creator that returns nothing.
    // This leads to the failure path, which must answer null, leave no empty child behind and
    // write a log line.
    XScopedClassRegistration unbuildable { "XControlPanelWebContainer",
                                           [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return {}; } };
    XLogCapture log;

    EXPECT_EQ (server->XcreateDefaultChild(), nullptr);
    EXPECT_EQ (server->XgetChildCount(), 0);
    EXPECT_TRUE (log.hasMessage ("XProjectWebServerContainer::XcreateDefaultChild: Error creating child web panel"));
}

TEST (ProjectWebServerContainer, SavesAndLoadsItsWebPanels)
{
    PanelFixture fixture;
    auto server = makeWebServer();
    server->XsetName ("Web");
    // Property 70 is the panel's password, as the last check reads it back through getPassword().
    // It shows that panel properties travel with the server's file.
    addWebPanel (fixture, *server, "Page 1")->XsetPropertyValue (70, "pw");
    addWebPanel (fixture, *server, "Page 2");

    const auto text = savedElement (*server);
    EXPECT_TRUE (text.startsWith ("\n<WEB_SERVER DEF_ID=\"130014\"")) << text;
    EXPECT_TRUE (text.endsWith ("\n</WEB_PANEL>\n</WEB_SERVER>")) << text;

    // A PC panel is slipped in before the closing tag. Loading must pass over it without failing,
    // so two children are expected from three elements.
    auto element = juce::parseXML (text.replace ("</WEB_SERVER>", "<PC_PANEL DEF_ID=\"130003\"/></WEB_SERVER>"));
    ASSERT_NE (element, nullptr);

    auto reloaded = makeWebServer();
    ASSERT_TRUE (reloaded->XloadXML (*element));
    EXPECT_EQ (reloaded->XgetName(), "Web");
    ASSERT_EQ (reloaded->XgetChildCount(), 2) << "only web panels are read";

    int index = 0;
    auto* first = dynamic_cast<XControlPanelWebContainer*> (reloaded->XgetNextChild (index));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->XgetName(), "Page 1");
    EXPECT_EQ (first->getPassword(), "pw");
}

TEST (ProjectWebServerContainer, StopsSavingAtTheFirstRefusedWrite)
{
    PanelFixture fixture;
    auto server = makeWebServer();
    addWebPanel (fixture, *server, "Page 1");

    juce::MemoryOutputStream whole;
    // The same save succeeds on a stream that takes everything, so the failures below are caused
    // by the refusals alone.
    ASSERT_TRUE (server->XsaveXML (whole, true, false, false));

    // With n writes accepted, exactly n + 1 attempts are expected: the refused one is the last,
    // whichever of the first four writes it is. One further attempt would mean that a failed write
    // was ignored.
    for (int accepted = 0; accepted < 4; ++accepted)
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (server->XsaveXML (stream, true, false, false)) << accepted;
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted;
    }
}

TEST (ProjectWebServerContainer, NamesWhosePagesShareAFileAreOneNameAndTheHomePagesIsNeverFree)
{
    struct Case { const char* name; const char* held; const char* wanted; bool oneFile; };
    // A null held name means that no other page exists, so a clash in those cases can come only
    // from the home page's reserved file.
    const Case cases[] = {
        { "the home page's name", nullptr, "index", true },
        { "the home page's name in capitals", nullptr, "Index", true },
        { "a blank and an underscore", "A B", "A_B", true },
        { "a blank and a dot", "A B", "A.B", true },
        { "an underscore and a dot", "A_B", "A.B", true },
        { "names that differ only in case", "Lobby", "LOBBY", true },
        { "a dash stays a dash", "A B", "A-B", false },
        { "a name that begins as the home page's", nullptr, "index2", false },
    };

    for (const auto& c : cases)
    {
        PanelFixture fixture;
        auto server = makeWebServer();
        const juce::StringArray heldNames = c.held != nullptr ? juce::StringArray (c.held) : juce::StringArray();

        for (const auto& held : heldNames)
            addWebPanel (fixture, *server, held);

        // Renamed as the page list and the property sheet rename a page.
        auto* renamed = addWebPanel (fixture, *server, "Spare");
        // A refused rename leaves the panel under its old name, Spare; nothing is adjusted on the
        // caller's behalf.
        EXPECT_EQ (renamed->XreplaceName (c.wanted), ! c.oneFile) << c.name;
        EXPECT_EQ (renamed->XgetName(), c.oneFile ? juce::String ("Spare") : juce::String (c.wanted)) << c.name;
        // In the cases without a clash the panel now carries the wanted name, so it has to go
        // before a second one can be added under that same name.
        server->XremoveChild (renamed);

        // Added under the name, as a stored project's page is read.
        auto* added = addWebPanel (fixture, *server, c.wanted);
        // Adding does not refuse a clash. The panel comes in under a different name, which is why
        // its name is read back here.
        EXPECT_EQ (added->XgetName() == c.wanted, ! c.oneFile) << c.name << ": " << added->XgetName();

        // File names are compared in capitals, so two that differ only in case count as the same
        // file. The home page's file is in the list from the beginning.
        juce::StringArray files { XWebPageFileName::getPageFileName (XWebPageFileName::homePageName).toUpperCase() };

        for (const auto& name : heldNames)
            files.add (XWebPageFileName::getPageFileName (name).toUpperCase());

        EXPECT_FALSE (files.contains (XWebPageFileName::getPageFileName (added->XgetName()).toUpperCase()))
            << c.name << ": " << added->XgetName();
    }
}

TEST (ProjectWebServerContainer, APageWhoseFileWouldNotFitTheUnitsFileNameFieldGetsAFreeNameThatFits)
{
    // Two names of 130 characters that differ only at their end, as a stored project had them.
    const auto stem = juce::String::repeatedString ("Lobby ", 21);
    const juce::String east = stem + "East", west = stem + "West";
    // This letter takes two bytes in UTF-8, so counting characters and counting bytes give
    // different lengths. The limit on file names applies to bytes.
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const auto accented = juce::String::repeatedString (eAcute, 60);   // 120 bytes, 125 with ".html"

    PanelFixture fixture;
    auto server = makeWebServer();
    XLogCapture log (XUtility::XlogError);
    const auto* first = addWebPanel (fixture, *server, east);
    const auto* second = addWebPanel (fixture, *server, west);
    const auto* third = addWebPanel (fixture, *server, accented);

    juce::StringArray files;

    for (const auto* page : { first, second, third })
    {
        const auto file = XWebPageFileName::getPageFileName (page->XgetName());
        EXPECT_LE (file.getNumBytesAsUTF8(), (size_t) XWebPageFileName::maxFileNameBytes) << file;
        EXPECT_TRUE (file.endsWith (".html")) << file;
        // The comparison ignores case. It matters most for the first two pages, whose names agree
        // in their first 126 characters and would be equal after a plain cut.
        EXPECT_FALSE (files.contains (file, true)) << file << ": each page a file of its own";
        files.add (file);
    }

    EXPECT_TRUE (first->XgetName().startsWith ("Lobby Lobby")) << "shortened, not replaced";
    // 57 letters take 114 bytes, 119 with the ending. One more would make 121 and exceed the
    // field, and half a letter would not be valid UTF-8.
    EXPECT_EQ (third->XgetName(), juce::String::repeatedString (eAcute, 57)) << "cut between its characters";

    // The log quotes the full original name, so the stored name can still be identified after the
    // page has been shortened.
    for (const auto& stored : { east, west })
        EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains ("name \"" + stored + "\" is too long")) << stored;

    // Renamed as the page list and the property sheet rename a page.
    auto* spare = addWebPanel (fixture, *server, "Spare");
    // The same long name that was shortened when added is refused as a rename, and the panel keeps
    // the name it had.
    EXPECT_FALSE (spare->XreplaceName (east));
    EXPECT_EQ (spare->XgetName(), "Spare");

    // The 5 leaves room for the ending .html, so the file name meets the limit exactly and must
    // still be accepted.
    const auto filling = juce::String::repeatedString ("a", XWebPageFileName::maxFileNameBytes - 5);
    EXPECT_TRUE (spare->XreplaceName (filling)) << "a file name that fills the field is taken";
    EXPECT_EQ (XWebPageFileName::getPageFileName (filling).getNumBytesAsUTF8(), (size_t) XWebPageFileName::maxFileNameBytes);
}
