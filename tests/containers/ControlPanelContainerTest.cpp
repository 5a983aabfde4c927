/*
 * Tests control panels from loading and saving through property rows, copying, editors and device
 * tables to background images and layout resources. Attribute text goes in through loadPanel and
 * comes back through savedAttributes or savedElement, so a test can follow a value both ways.
 * Background images chosen by name take two steps: property row 154 stores the name and marks the
 * image pending, then XloadBackgroundImage finds the bytes and clears the mark. Tests that compare
 * messages set up XFakeTextLookup or XLogCapture before the call that produces the text.
 */
#include "containers/XControlPanelMiniContainer.h"
#include "containers/XPelmaPanelContainer.h"
#include "containers/XProjectContainer.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XTextChecks.h"
#include "model/XObjectPropertyTable.h"

#include "XContainerTestObjects.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A panel element with the given attribute text, loaded into a new PC panel. */
    std::unique_ptr<XControlPanelContainer> loadPanel (PanelFixture& fixture, const juce::String& attributes,
                                                       int typeID = PanelTypes::pcPanel)
    {
        // The attribute text is joined straight to the tag name, so it must be empty or begin with
        // a space, and it must be well formed because the parsed element is used at once. The tag
        // stays PC_PANEL whatever typeID says. A failed load is reported with EXPECT, since ASSERT
        // cannot be used in a function that returns a value.
        auto panel = fixture.makePanel (typeID);
        auto element = juce::parseXML ("<PC_PANEL" + attributes + "></PC_PANEL>");
        EXPECT_TRUE (panel->XloadXML (*element)) << attributes;
        return panel;
    }

    /** A real picture: a small PNG, padded with zero bytes to the size asked for. */
    juce::MemoryBlock imageBytes (size_t paddedSize = 0)
    {
        juce::Image image (juce::Image::RGB, 4, 4, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);

        auto bytes = out.getMemoryBlock();

        // Padding only ever lengthens the data: a size below that of the encoded picture, such as
        // the default 0, leaves it as it is. The added bytes follow the complete PNG, so the
        // result still decodes as a picture while having an exact size.
        if (paddedSize > bytes.getSize())
            bytes.setSize (paddedSize, true);

        return bytes;
    }

    juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // The old file has to go first. For an empty block create() is used, and that succeeds on
        // an existing file without touching its content, so a test that reuses one path would
        // otherwise see the bytes of its previous case.
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        // The framework deletes a file it is asked to fill with nothing.
        EXPECT_TRUE (bytes.isEmpty() ? file.create().wasOk() : file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // A row counts as offered when its entry holds a value. The entry is dereferenced without a
    // check, so this relies on the table giving an entry for rows that were not filled too.
    bool hasRow (XObjectPropertyTable& table, int row)
    {
        return table.XgetEntry (row)->XhasValue();
    }

    // An image resource the build carries.
    constexpr const char* imageResource = "BlankImage_png";
}

//==============================================================================
TEST (ControlPanelContainer, LoadsTheLogoutsOnlyWithAPasswordAndTheColourWithItsDefault)
{
    struct Case
    {
        const char* name;
        juce::String attributes;
        bool autoLogout;
        bool timeoutLogout;
        juce::String colour;
        juce::String savedPanelAttributes;
    };

    // Each row pairs what is loaded with what must be written back. A missing BG_COLOR becomes
    // transparentBlack and is saved as such, but an empty one stays empty and is not saved.
    // Logouts that are off leave no attribute, and SYS is saved only in the case that loaded it.
    const Case cases[] =
    {
        { "logouts without a password are off", " AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\"", false, false,
          "transparentBlack", " BG_COLOR=\"transparentBlack\"" },
        { "logouts with a password stay", " PASSWORD=\"pw\" AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\"", true, true,
          "transparentBlack", " PASSWORD=\"pw\" AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\" BG_COLOR=\"transparentBlack\"" },
        { "only the exact TRUE counts", " PASSWORD=\"pw\" AUTO_LOGOUT=\"true\"", false, false,
          "transparentBlack", " PASSWORD=\"pw\" BG_COLOR=\"transparentBlack\"" },
        { "a present empty colour stays empty", " BG_COLOR=\"\"", false, false, "", "" },
        { "a colour is kept", " BG_COLOR=\"red\" SYS=\"TRUE\"", false, false, "red", " BG_COLOR=\"red\" SYS=\"TRUE\"" },
    };

    PanelFixture fixture;

    for (const auto& c : cases)
    {
        auto panel = loadPanel (fixture, " DEF_ID=\"130003\" NAME=\"P\"" + c.attributes);

        EXPECT_EQ (panel->isAutoLogoutEnabled(), c.autoLogout) << c.name;
        EXPECT_EQ (panel->isTimeoutLogoutEnabled(), c.timeoutLogout) << c.name;
        EXPECT_EQ (panel->getBackgroundColour(), c.colour) << c.name;
        // Only the text after the name is compared, which skips the identifier and the name and
        // pins the order of the panel's own attributes. In the first case both logouts were loaded
        // as TRUE, yet what remains is just the colour.
        EXPECT_EQ (savedAttributes (*panel).fromFirstOccurrenceOf (" NAME=\"P\"", false, false), c.savedPanelAttributes)
            << c.name;
        EXPECT_FALSE (panel->XisModified()) << c.name;
    }
}

TEST (ControlPanelContainer, StartsWithTheDefaultColourTheSystemMarkAndTheScreenOfItsKind)
{
    struct Case
    {
        const char* name;
        int typeID;
        const char* element;
        int kindMask;
        int width;
        int height;
        int numChoices;
        juce::String firstChoice;
    };

    // The mask is a single bit for each kind, and two identifiers of one kind share it, as 130019
    // does with the PC panel and 210003 with the mini panel. Width and height are the starting
    // canvas, which need not be among several equal choices: the rack control panel starts at 656
    // by 369 and offers 14 sizes by device name.
    const Case cases[] =
    {
        { "touch", PanelTypes::touchPanel, "TOUCH_PANEL", 8, 800, 430, 1, "800 x 430" },
        { "PC", PanelTypes::pcPanel, "PC_PANEL", 16, 800, 600, 3, "800 x 600" },
        { "PC (other identifier)", 130019, "PC_PANEL", 16, 800, 600, 3, "800 x 600" },
        { "mini", PanelTypes::miniPanel, "MINI_PANEL", 32, 800, 600, 3, "800 x 600" },
        { "mini (device range)", 210003, "MINI_PANEL", 32, 800, 600, 3, "800 x 600" },
        { "web", PanelTypes::webPanel, "WEB_PANEL", 64, 800, 600, 3, "800 x 600" },
        { "rack control", PanelTypes::dravikPanel, "DRAVIK_PANEL", 128, 656, 369, 14, "Lumora50 Landscape" },
        { "wall", PanelTypes::pelmaPanel, "PELMA_PANEL", 512, 800, 600, 3, "800 x 600" },
    };

    PanelFixture fixture;

    for (const auto& c : cases)
    {
        auto panel = fixture.makePanel (c.typeID);
        ASSERT_NE (panel, nullptr) << c.name;

        EXPECT_EQ (panel->XgetName(), "Name") << c.name;
        EXPECT_EQ (panel->getBackgroundColour(), "transparentBlack") << c.name;
        EXPECT_TRUE (panel->isSystemPanel()) << c.name;
        EXPECT_FALSE (panel->isImagePending()) << c.name;
        EXPECT_EQ (panel->XgetContainerWidth(), c.width) << c.name;
        EXPECT_EQ (panel->XgetContainerHeight(), c.height) << c.name;
        EXPECT_EQ (panel->getCanvasSizeChoices().size(), c.numChoices) << c.name;
        EXPECT_EQ (panel->getCanvasSizeChoices()[0], c.firstChoice) << c.name;

        // Twelve single-bit masks from 1 to 2048 are tried, and just the panel's own may answer
        // true. For the touch panel, 8 is 1 << 3, so bit 3 is the one match; for the wall panel,
        // 512 is 1 << 9.
        for (int bit = 0; bit < 12; ++bit)
            EXPECT_EQ (panel->XisContainerKindInMask (1 << bit), (1 << bit) == c.kindMask) << c.name << " bit " << bit;

        const auto element = savedElement (*panel);
        EXPECT_TRUE (element.startsWith (juce::String ("\n<") + c.element + " DEF_ID=\"")) << c.name;
        EXPECT_TRUE (element.endsWith (juce::String ("\n</") + c.element + ">")) << c.name;
    }
}

TEST (ControlPanelContainer, SavesAndReloadsItsChildrenAndAttributes)
{
    PanelFixture fixture;
    XSettingsSandbox sandbox;

    auto panel = fixture.makePanel (PanelTypes::webPanel);
    fixture.addChild (*panel, panel.get(), PanelTypes::control, "dial");
    fixture.addChild<XPanelDrawingDouble> (*panel, panel.get(), PanelTypes::drawing);
    // The angle brackets in the password are markup characters, so the text parsed below is only
    // well formed if saving escapes them. The password is set before the logout because a logout
    // loaded without a password is dropped, and the reload at the end expects the automatic logout
    // to be on.
    ASSERT_TRUE (panel->XsetPropertyValue (70, "se<cr>et"));
    ASSERT_TRUE (panel->XsetPropertyValue (151, true));

    const auto text = savedElement (*panel);
    auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr) << text;
    EXPECT_EQ (element->getTagName(), "WEB_PANEL");

    auto reloaded = fixture.makePanel (PanelTypes::webPanel);
    ASSERT_TRUE (reloaded->XloadXML (*element));
    EXPECT_EQ (reloaded->XgetChildCount(), 2);
    EXPECT_EQ (reloaded->getPassword(), "se<cr>et");
    EXPECT_TRUE (reloaded->isAutoLogoutEnabled());
    EXPECT_FALSE (reloaded->isTimeoutLogoutEnabled());
    // Loading goes through the same object that records edits, so a reload that left undo entries
    // would let a user undo the panel back to its state before loading.
    EXPECT_EQ (reloaded->getNumUndoEntries(), 0) << "loading records nothing to undo";
}

TEST (ControlPanelContainer, EncodesTheColourSoAQuoteCannotEndTheAttribute)
{
    PanelFixture fixture;
    // The parser turns each &quot; into a quote, so the colour in memory holds text that looks
    // like the end of one attribute and the start of another. Written back unescaped, its first
    // quote would close BG_COLOR early and the rest would be read as markup.
    auto panel = loadPanel (fixture, " BG_COLOR=\"&quot;red&quot; SYS=&quot;x\"");

    ASSERT_EQ (panel->getBackgroundColour(), "\"red\" SYS=\"x");
    EXPECT_TRUE (savedAttributes (*panel).contains (" BG_COLOR=\"&quot;red&quot; SYS=&quot;x\""));

    auto element = juce::parseXML (savedElement (*panel));
    ASSERT_NE (element, nullptr);
    auto reloaded = fixture.makePanel (PanelTypes::pcPanel);
    ASSERT_TRUE (reloaded->XloadXML (*element));
    EXPECT_EQ (reloaded->getBackgroundColour(), "\"red\" SYS=\"x");
    // A new panel starts with the system mark on. It is off here because the saved element has no
    // SYS attribute of its own; the letters SYS are only part of the colour's text.
    EXPECT_FALSE (reloaded->isSystemPanel());
}

TEST (ControlPanelContainer, WritesImageBytesOnlyForImagesThatNoResourceHolds)
{
    // The first case depends on this resource being in the build. Without it the name would be
    // like that of any file, and the bytes would have to be written.
    ASSERT_TRUE (XUtility::XhasNamedResource (imageResource));

    struct Case
    {
        const char* name;
        juce::String imageName;
        bool dataWritten;
    };

    const Case cases[] =
    {
        { "a resource's image is found there again", imageResource, false },
        { "a file's image travels with the project", "logo.png", true },
        { "bytes without a name travel too", "", true },
    };

    PanelFixture fixture;
    juce::MemoryBlock bytes ("\x01\x02\x03", 3);

    for (const auto& c : cases)
    {
        // An empty name leaves BG_IMAGE out altogether instead of writing it empty, which gives
        // the case of bytes without a name. The bytes are encoded with JUCE's own
        // toBase64Encoding, which puts the byte count in front and so differs from plain Base64.
        const auto nameAttribute = c.imageName.isEmpty() ? juce::String() : " BG_IMAGE=\"" + c.imageName + "\"";
        auto panel = loadPanel (fixture, nameAttribute + " BG_IMAGE_DATA=\"" + bytes.toBase64Encoding() + "\"");

        EXPECT_EQ (panel->getBackgroundImageData(), bytes) << c.name;
        EXPECT_EQ (panel->getBackgroundImageName(), c.imageName) << c.name;
        EXPECT_EQ (savedAttributes (*panel).contains ("BG_IMAGE_DATA=\"" + bytes.toBase64Encoding() + "\""),
                   c.dataWritten) << c.name;
    }
}

TEST (ControlPanelContainer, NeverLogsThePassword)
{
    PanelFixture fixture;
    // The capture has to exist before the panel is loaded, so that lines written while the
    // password is read are searched too.
    XLogCapture log;
    const juce::String password ("Pw-7fq9");

    auto panel = loadPanel (fixture, " PASSWORD=\"" + password + "\" AUTO_LOGOUT=\"TRUE\"");
    XObjectPropertyTable table;
    panel->XfillPropertyList (table, true, true);
    // The second password contains the first, so the single search below finds either of them in a
    // line.
    panel->XsetPropertyValue (70, password + "2");
    savedElement (*panel);

    // A target that is not a panel makes the copy fail and log a line. This gives the search at
    // least one line to look at; with an empty log the loop would pass without having checked
    // anything.
    XSizableComponent notAPanel;
    panel->XobjectClone (notAPanel, true);

    ASSERT_FALSE (log.getLines().isEmpty()) << "the refused copy logs";

    for (const auto& line : log.getLines())
        EXPECT_FALSE (line.contains (password)) << line;
}

//==============================================================================
TEST (ControlPanelContainer, OffersThePasswordRowAndTheLogoutRowsOnlyWithAPassword)
{
    PanelFixture fixture;
    auto panel = loadPanel (fixture, " NAME=\"P\" X=\"20\" PASSWORD=\"pw\" AUTO_LOGOUT=\"TRUE\"");

    XObjectPropertyTable table;
    ASSERT_TRUE (panel->XfillPropertyList (table, true, true));

    EXPECT_EQ (table.XgetEntry (1)->XgetValue().toString(), "P") << "the name stays";

    // These rows of the base class stay empty although the panel has a position, X=20, that was
    // loaded. A control panel takes them out of the list and keeps the name in row 1.
    for (int row : { 0, 3, 4, 5, 6, 7, 8, 9, 22 })
        EXPECT_FALSE (hasRow (table, row)) << "base row " << row;

    EXPECT_EQ (table.XgetEntry (70)->XgetValue().toString(), "pw");
    EXPECT_TRUE ((bool) table.XgetEntry (151)->XgetValue());
    EXPECT_FALSE ((bool) table.XgetEntry (152)->XgetValue());
    EXPECT_FALSE (table.XgetEntry (70)->XisReadOnly());

    // Clearing the password ends both logouts, and their rows go.
    panel->XsetModifiedState (false);
    ASSERT_TRUE (panel->XsetPropertyValue (70, juce::String()));
    EXPECT_TRUE (panel->XisModified());
    EXPECT_FALSE (panel->isAutoLogoutEnabled());
    EXPECT_FALSE (panel->isTimeoutLogoutEnabled());

    // A second table is used so that the values filled in before the password was cleared cannot
    // be mistaken for rows offered now.
    XObjectPropertyTable next;
    ASSERT_TRUE (panel->XfillPropertyList (next, true, true));
    EXPECT_TRUE (hasRow (next, 70));
    EXPECT_FALSE (hasRow (next, 151));
    EXPECT_FALSE (hasRow (next, 152));
    // LOGOUT is part of both AUTO_LOGOUT and TIMEOUT_LOGOUT, so one search shows that neither is
    // saved.
    EXPECT_FALSE (savedAttributes (*panel).contains ("LOGOUT"));
}

TEST (ControlPanelContainer, LeavesOutTheRowsAPanelKindDoesNotOffer)
{
    struct Case
    {
        const char* name;
        int typeID;
        bool passwordRow;
        bool logoutRows;
    };

    // The two columns vary independently: a mini panel offers the logout rows without a password
    // row, and a wall panel offers neither.
    const Case cases[] =
    {
        { "PC panel", PanelTypes::pcPanel, true, true },
        { "web panel", PanelTypes::webPanel, true, true },
        { "mini panel", PanelTypes::miniPanel, false, true },
        { "wall panel", PanelTypes::pelmaPanel, false, false },
    };

    PanelFixture fixture;

    for (const auto& c : cases)
    {
        // Each panel gets a password, since without one the logout rows would be missing for any
        // kind. A row that is absent here is therefore left out by the kind itself.
        auto panel = loadPanel (fixture, " PASSWORD=\"pw\"", c.typeID);
        XObjectPropertyTable table;
        ASSERT_TRUE (panel->XfillPropertyList (table, true, true)) << c.name;

        EXPECT_EQ (hasRow (table, 70), c.passwordRow) << c.name;
        EXPECT_EQ (hasRow (table, 151), c.logoutRows) << c.name;
        EXPECT_EQ (hasRow (table, 152), c.logoutRows) << c.name;
        EXPECT_TRUE (hasRow (table, 1)) << c.name;
    }
}

TEST (ControlPanelContainer, MakesItsRowsReadOnlyWithoutBothPermissionsOrWhenNotEditable)
{
    PanelFixture fixture;

    struct Case
    {
        const char* name;
        bool permission1;
        bool permission2;
        const char* attributes;
        bool readOnly;
    };

    // Either missing permission is enough to lock the rows, and NON_EDITABLE locks them even with
    // both permissions given. The password in the loaded text is needed for row 151 to be there at
    // all.
    const Case cases[] =
    {
        { "both permissions", true, true, "", false },
        { "without the first", false, true, "", true },
        { "without the second", true, false, "", true },
        { "not editable", true, true, " NON_EDITABLE=\"TRUE\"", true },
    };

    for (const auto& c : cases)
    {
        auto panel = loadPanel (fixture, juce::String (" PASSWORD=\"pw\"") + c.attributes);
        XObjectPropertyTable table;
        panel->XfillPropertyList (table, c.permission1, c.permission2);

        EXPECT_EQ (table.XgetEntry (70)->XisReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ (table.XgetEntry (151)->XisReadOnly(), c.readOnly) << c.name;
    }
}

TEST (ControlPanelContainer, TakesTheLogoutRowsAndRefusesOthers)
{
    PanelFixture fixture;
    auto panel = loadPanel (fixture, " PASSWORD=\"pw\"");
    // With the mark cleared first, the test can tell the two outcomes apart: the refused row must
    // leave the panel unmodified, and the accepted one must set the mark.
    panel->XsetModifiedState (false);

    EXPECT_FALSE (panel->XsetPropertyValue (153, "red")) << "the rack control panel's row";
    EXPECT_FALSE (panel->XisModified());

    EXPECT_TRUE (panel->XsetPropertyValue (152, true));
    EXPECT_TRUE (panel->isTimeoutLogoutEnabled());
    EXPECT_TRUE (panel->XisModified());
}

//==============================================================================
TEST (ControlPanelContainer, CopiesItsPanelFieldsIntoAnotherPanelOnly)
{
    PanelFixture fixture;
    XLogCapture log;

    auto panel = loadPanel (fixture, " PASSWORD=\"pw\" TIMEOUT_LOGOUT=\"TRUE\" BG_COLOR=\"red\" BG_IMAGE=\"a.png\""
                                     " BG_IMAGE_DATA=\"" + juce::MemoryBlock ("xy", 2).toBase64Encoding() + "\"");
    auto copy = fixture.makePanel (PanelTypes::pcPanel);
    panel->XobjectClone (*copy, true);

    EXPECT_EQ (copy->getPassword(), "pw");
    EXPECT_TRUE (copy->isTimeoutLogoutEnabled());
    EXPECT_EQ (copy->getBackgroundColour(), "red");
    EXPECT_EQ (copy->getBackgroundImageName(), "a.png");
    EXPECT_EQ (copy->getBackgroundImageData(), juce::MemoryBlock ("xy", 2));
    // The new panel started with the system mark on and the source was loaded without SYS, so the
    // mark being off shows that the copy overwrites it as well.
    EXPECT_FALSE (copy->isSystemPanel());

    ContainerFixture containers;
    // A plain container has none of the panel fields, so the copy is refused with a log line
    // instead of being done in part.
    auto other = containers.makeContainer (TestTypes::plainContainer);
    panel->XobjectClone (*other, true);
    EXPECT_TRUE (log.hasMessage ("XControlPanelContainer::XobjectClone: Invalid object type!"));
}

TEST (ControlPanelContainer, MakesItsEditorAndDisplayWithItselfAsSubject)
{
    PanelFixture fixture;
    XLogCapture log;
    auto panel = fixture.makePanel (PanelTypes::miniPanel);
    auto* control = fixture.addChild (*panel, panel.get());

    // The kind starts at -1, so the 0 checked below must have been set by the call.
    int kind = -1;
    juce::OwnedArray<XBaseObject> editors;
    ASSERT_TRUE (panel->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 0);
    ASSERT_EQ (editors.size(), 1);
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), 220008);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (editors[0])->subject, static_cast<XBaseObject*> (panel.get()));

    // An editor asked for on behalf of a child still gets the panel as its subject, not the child.
    // The child only has to belong to the panel.
    auto childEditor = panel->XcreateObjectEditorForChild (nullptr, control);
    ASSERT_NE (childEditor, nullptr);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (childEditor.get())->subject, static_cast<XBaseObject*> (panel.get()));

    // This control is made but never added to the panel, so the lookup among the children fails:
    // the result is null and the reason is logged.
    auto stranger = createObjectAs<XControlDouble> (PanelTypes::control);
    EXPECT_EQ (panel->XcreateObjectEditorForChild (nullptr, stranger.get()), nullptr);
    EXPECT_TRUE (log.hasMessage ("XControlPanelContainer->XcreateObjectEditorForChild: Child not found!"));

    auto display = panel->XcreateControlDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->XgetObjectTypeID(), 215000);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (display.get())->subject, static_cast<XBaseObject*> (panel.get()));
}

TEST (ControlPanelContainer, ReportsAnEditorTheFactoryCannotMake)
{
    PanelFixture fixture;
    auto panel = fixture.makePanel (PanelTypes::pcPanel);
    // The panel is made first and the editor class removed afterwards, so only the creation of the
    // editor can fail.
    XObjectClassRegistry::XunregisterClass ("XControlPanelEditor");

    int kind = -1;
    juce::OwnedArray<XBaseObject> editors;
    EXPECT_FALSE (panel->XcreateObjectEditor (nullptr, kind, editors));
    // The kind is reported even when no editor could be made, so a caller has to go by the return
    // value and not by the kind.
    EXPECT_EQ (kind, 0);
    EXPECT_TRUE (editors.isEmpty());
}

TEST (ControlPanelContainer, HandsTheDeviceTablesToEveryControl)
{
    PanelFixture fixture;
    auto panel = fixture.makePanel (PanelTypes::touchPanel);
    auto* first = fixture.addChild (*panel, panel.get());
    auto* second = fixture.addChild (*panel, panel.get());
    // The drawing takes no part in the checks on remapping, but it has to be there: a child that
    // is not a control must not make the whole call fail.
    fixture.addChild<XPanelDrawingDouble> (*panel, panel.get(), PanelTypes::drawing);

    DeviceRemapTables tables;
    tables.deviceKeys = { { 3, 0xAB }, { 4, 0xCD } };

    EXPECT_TRUE (panel->XremapDSPParameterIDs (tables));

    for (auto* control : { first, second })
    {
        // A count of one shows that each control was reached exactly once; a second pass could
        // remap identifiers that were already changed.
        EXPECT_EQ (control->remapCount, 1);
        EXPECT_EQ (control->remappedDeviceKeys, tables.deviceKeys);
    }
}

//==============================================================================
TEST (ControlPanelContainer, TakesAnImageFileUpToTwoMegabytesThatIsAPicture)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool taken;
        juce::String error;     // after the path, or the size
    };

    // The limit is 2 * 1024 * 1024 = 2097152 bytes, and that size itself is still accepted. In the
    // second case the two adjacent literals join to "message row 812097153", which is message 81
    // followed by the size of the file.
    const Case cases[] =
    {
        { "exactly 2 MB", imageBytes (2097152), true, {} },
        { "one byte more", imageBytes (2097153), false, "message row 81" "2097153" },
        { "not a picture", juce::MemoryBlock (64, true), false, "message row 82" },
        { "an empty file", juce::MemoryBlock(), false, "message row 82" },
    };

    PanelFixture fixture;
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    const juce::MemoryBlock before ("old", 3);

    for (const auto& c : cases)
    {
        // The panel starts with an image of its own, so a refused file can be shown to leave the
        // earlier bytes in place.
        auto panel = loadPanel (fixture, " BG_IMAGE_DATA=\"" + before.toBase64Encoding() + "\"");
        const auto file = writeBytes (folder.getFolder().getChildFile ("image.png"), c.bytes);

        // The text already in the string must be replaced, not added to; the comparison for
        // refused files would fail if any of it remained.
        juce::String error ("earlier text");
        EXPECT_EQ (panel->XloadBackgroundImageFile (file.getFullPathName(), error), c.taken) << c.name;

        if (c.taken)
        {
            EXPECT_EQ (panel->getBackgroundImageData(), c.bytes) << c.name;
        }
        else
        {
            // The path is known only once the file has been written, so it is appended here for
            // message 82. Message 81 ends in the size and is already complete in the table.
            const auto expected = c.error == "message row 82" ? c.error + file.getFullPathName() : c.error;
            EXPECT_EQ (error, expected) << c.name;
            EXPECT_EQ (panel->getBackgroundImageData(), before) << c.name;
        }
    }
}

TEST (ControlPanelContainer, RefusesMissingImageFilesAndFolders)
{
    PanelFixture fixture;
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    auto panel = fixture.makePanel (PanelTypes::pcPanel);

    // An empty path, a folder and a missing file give the same message with the path as entered,
    // so the empty one ends in nothing after "message row 80".
    for (const auto& path : { juce::String(), folder.getFolder().getFullPathName(),
                              folder.getFolder().getChildFile ("none.png").getFullPathName() })
    {
        juce::String error;
        EXPECT_FALSE (panel->XloadBackgroundImageFile (path, error)) << path;
        EXPECT_EQ (error, "message row 80" + path);
    }
}

TEST (ControlPanelContainer, AnImagePathThatIsAFifoIsRefusedWithoutWaitingForAWriter)
{
    // Chosen on the message thread: opened for reading, a FIFO would hold it until a writer came.
    PanelFixture fixture;
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    auto panel = fixture.makePanel (PanelTypes::pcPanel);
    const auto fifo = folder.getFolder().getChildFile ("image.png");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Should the load wait all the same, a writer comes after five seconds and lets it go.
    std::atomic<bool> loaded { false };
    // The helper looks every 10 ms, up to 5000 ms, whether the load has returned. In the usual run
    // it stops early and never opens the FIFO.
    std::thread rescuer ([&]
    {
        for (int waited = 0; ! loaded && waited < 5000; waited += 10)
            juce::Thread::sleep (10);

        // Opening for writing releases a reader that is blocked in its own open, and closing at
        // once then gives that reader the end of the file. O_NONBLOCK keeps the helper from
        // hanging in turn: with no reader, the open fails at once instead of waiting for one.
        if (! loaded)
            ::close (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
    });

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::String error;
    const bool taken = panel->XloadBackgroundImageFile (fifo.getFullPathName(), error);
    // The time is taken before the join, so the helper's last sleep does not count as part of the
    // load.
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    // The flag must be set before the join; the other way round, the join would wait out the full
    // five seconds. No ASSERT may stand between starting the thread and joining it, because
    // returning early would destroy a running std::thread and end the program.
    loaded = true;
    rescuer.join();

    EXPECT_LT (elapsed, 5000.0) << "the load waited on the FIFO";
    EXPECT_FALSE (taken);
    EXPECT_EQ (error, "message row 82" + fifo.getFullPathName());
}

TEST (ControlPanelContainer, LooksForTheImageInTheProjectsFoldersAndAsAResource)
{
    PanelFixture fixture;
    XFakeTextLookup texts;
    XSettingsSandbox sandbox;
    XTemporaryFolder folder;

    const auto projectFolder = folder.getFolder().getChildFile ("project");
    auto project = createObjectAs<XProjectContainer> (130001);
    ASSERT_NE (project, nullptr);
    // Only the path is set and no project file is written; the folder part of it is what the image
    // search starts from.
    project->XsetProjectFilePath (projectFolder.getChildFile ("Site.pjxml").getFullPathName());

    const auto picture = imageBytes();
    // This picture lies next to the project folder, not in it, so it can be reached by its full
    // path only.
    const auto elsewhere = writeBytes (folder.getFolder().getChildFile ("abs.png"), picture);
    writeBytes (projectFolder.getChildFile ("images/inProject.png"), picture);

    std::int32_t resourceSize = 0;
    const auto* resource = XEmbeddedResources::XgetNamedResource (imageResource, resourceSize);
    ASSERT_NE (resource, nullptr);

    struct Case
    {
        const char* name;
        juce::String entered, kept;
        juce::MemoryBlock expected;
    };

    // The kept name is what the project will save. A file below the project folder keeps its
    // relative path, one chosen elsewhere is reduced from its full path to abs.png, and the
    // resource keeps the dot as entered although it is stored as BlankImage_png.
    const Case cases[] =
    {
        { "a file below the project folder", "images/inProject.png", "images/inProject.png", picture },
        { "a file chosen elsewhere, copied in", elsewhere.getFullPathName(), "abs.png", picture },
        { "a resource, dots read as underscores", "BlankImage.png", "BlankImage.png", juce::MemoryBlock (resource, (size_t) resourceSize) },
    };

    for (const auto& c : cases)
    {
        auto panel = fixture.makePanel<XControlPanelContainer> (PanelTypes::dravikPanel, project.get());
        ASSERT_TRUE (panel->XsetPropertyValue (154, c.entered)) << c.name;
        EXPECT_EQ (panel->getBackgroundImageName(), c.kept) << c.name;
        // Setting the name does not bring in the bytes; it leaves the image pending until
        // XloadBackgroundImage succeeds.
        ASSERT_TRUE (panel->isImagePending()) << c.name;

        juce::String error;
        EXPECT_TRUE (panel->XloadBackgroundImage (error)) << c.name << ": " << error;
        EXPECT_EQ (panel->getBackgroundImageData(), c.expected) << c.name;
        EXPECT_FALSE (panel->isImagePending()) << c.name;
        EXPECT_TRUE (panel->hasBackgroundImage()) << c.name;
    }

    // A name a project file gives is never read outside the project's folders,
    // not even through a link inside them.
    const auto outside = writeBytes (folder.getFolder().getChildFile ("outside.png"), picture);
    // Each forbidden place holds a real picture, so a refusal comes from where the file lies and
    // not from what is in it.
    writeBytes (sandbox.getApplicationFolder().getChildFile ("Devices.xml"), picture);
    // createSymbolicLink is called on the target and takes the link to be made. The first link
    // leads to a single file, the second to the whole outer folder, so "shared/outside.png" looks
    // like a path inside the project but ends outside it.
    ASSERT_TRUE (outside.createSymbolicLink (projectFolder.getChildFile ("linked.png"), true));
    ASSERT_TRUE (folder.getFolder().createSymbolicLink (projectFolder.getChildFile ("shared"), true));

    // The full path of abs.png is refused here although it was accepted above: entered through row
    // 154 it is a choice to copy the file in, while here it arrives as loaded XML. The raw pointer
    // stays valid through the loop because getFullPathName returns a reference to the string that
    // the file object holds.
    for (const juce::String name : { "../outside.png", "Devices.xml", elsewhere.getFullPathName().toRawUTF8(),
                                     "linked.png", "shared/outside.png" })
    {
        auto panel = fixture.makePanel<XControlPanelContainer> (PanelTypes::dravikPanel, project.get());
        ASSERT_TRUE (panel->XloadXMLAttribute (*juce::parseXML ("<P BG_IMAGE=\"" + name + "\"/>"))) << name;

        juce::String error;
        EXPECT_FALSE (panel->XloadBackgroundImage (error)) << name;
        EXPECT_EQ (error, "message row 80" + name);
        EXPECT_TRUE (panel->getBackgroundImageData().isEmpty()) << name;
    }
}

TEST (ControlPanelContainer, NamesTheImageWhenItIsNowhereAndAsksForAName)
{
    PanelFixture fixture;
    XFakeTextLookup texts;
    XSettingsSandbox sandbox;

    auto panel = fixture.makePanel (PanelTypes::dravikPanel);
    juce::String error;
    // With no name set there is nothing to look for, so the message asks for a name and has no
    // path after it.
    EXPECT_FALSE (panel->XloadBackgroundImage (error));
    EXPECT_EQ (error, "message row 83");

    ASSERT_TRUE (panel->XsetPropertyValue (154, "nowhere.png"));
    EXPECT_FALSE (panel->XloadBackgroundImage (error));
    EXPECT_EQ (error, "message row 80nowhere.png");
    // A failed search keeps the image pending, so the name is still waiting for its bytes and is
    // not taken as settled.
    EXPECT_TRUE (panel->isImagePending());
    EXPECT_FALSE (panel->hasBackgroundImage());
}

//==============================================================================
TEST (ControlPanelContainer, LogsWhyALayoutResourceCannotBeUsed)
{
    struct Case
    {
        const char* name;
        int typeID;
        juce::String resource;
        juce::String linePrefix;
    };

    const juce::String mini ("XControlPanelMiniContainer->XloadContainerXMLFromResource: ");
    const juce::String wall ("XPelmaPanelContainer->XloadContainerXMLFromResource: ");

    // Two ways to fail are told apart by the log line: a resource that does not parse, which
    // includes one that does not exist, and one that parses but lacks the panel's element, as
    // SystemDevice_xml does.
    const Case cases[] =
    {
        { "mini, a picture", PanelTypes::miniPanel, imageResource,
          mini + "Cannot Parse XML from resource:" + imageResource + " *** Error : " },
        { "mini, no such resource", PanelTypes::miniPanel, "NoSuchLayout_xml",
          mini + "Cannot Parse XML from resource:NoSuchLayout_xml *** Error : " },
        { "mini, XML without the panel", PanelTypes::miniPanel, "SystemDevice_xml", mini + "Node NOT found:" },
        { "wall, a picture", PanelTypes::pelmaPanel, imageResource,
          wall + "Cannot Parse XML from resource:" + imageResource + " *** Error : " },
        { "wall, XML without the panel", PanelTypes::pelmaPanel, "SystemDevice_xml", wall + "Node NOT found:" },
    };

    PanelFixture fixture;

    for (const auto& c : cases)
    {
        auto panel = fixture.makePanel (c.typeID);
        // The capture begins after the panel is made, so the single message expected below can
        // only come from loading the layout.
        XLogCapture log;

        EXPECT_FALSE (panel->XloadContainerXMLFromResource (c.resource)) << c.name;

        const auto messages = log.getMessages();
        ASSERT_EQ (messages.size(), 1) << c.name << ": " << messages.joinIntoString ("|");
        EXPECT_TRUE (messages[0].startsWith (c.linePrefix)) << c.name << ": " << messages[0];

        // The ending of the prefix selects the check. A parse failure must add the parser's
        // reason, so the line has to be longer than the prefix; for a missing node the prefix is
        // already the complete line.
        if (c.linePrefix.endsWith (" *** Error : "))
        {
            EXPECT_GT (messages[0].length(), c.linePrefix.length()) << c.name << ": the parser's reason follows";
        }
        else
        {
            EXPECT_EQ (messages[0], c.linePrefix) << c.name;
        }

        EXPECT_EQ (panel->XgetChildCount(), 0) << c.name;
    }
}

namespace
{
    /** A panel kind that reads its layout from a text, to show the loader's work. */
    class LayoutPanel : public XControlPanelContainer
    {
    public:
        // The constructor takes the canvas choices and the starting size, here the 800 by 600 that
        // the PC and web panels start with too.
        LayoutPanel() : XControlPanelContainer (-1, getDefaultSizeChoices(), 800, 600) {}

        bool load (const juce::String& text)
        {
            // The braces name the element to look for and the texts for the two failures, so a
            // panel kind supplies its own tag and log wording while the loading itself is shared.
            return loadLayoutText (text, "test layout", { "MINI_PANEL", "parse failed:", "node missing:" });
        }
    };
}

TEST (ControlPanelContainer, LoadsTheKindsElementOfALayoutWithItsChildren)
{
    PanelFixture fixture;
    LayoutPanel panel;
    // This panel is built directly and not by the fixture, so it is initialized by hand before
    // anything is loaded into it.
    panel.XobjectInitialize();

    // MINI_PANEL lies below the root and after a header, so the loader has to search for it
    // instead of taking the root or its first child. Its attributes go to the panel and its two
    // COMPONENT elements become the two children counted below.
    ASSERT_TRUE (panel.load ("<TAVRIN><TAVRIN_HEADER XML_TYPE=\"4\"/>"
                             "<MINI_PANEL NAME=\"Buttons\" BG_COLOR=\"blue\">"
                             "<COMPONENT DEF_ID=\"113000\" X=\"10\"/><COMPONENT DEF_ID=\"113000\" X=\"20\"/>"
                             "</MINI_PANEL></TAVRIN>"));

    EXPECT_EQ (panel.XgetName(), "Buttons");
    EXPECT_EQ (panel.getBackgroundColour(), "blue");
    EXPECT_EQ (panel.XgetChildCount(), 2);
    EXPECT_EQ (panel.getNumUndoEntries(), 0);
}
