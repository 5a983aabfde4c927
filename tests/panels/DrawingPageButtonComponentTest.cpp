/*
 * Checks a button that leads to another panel page, shown either as text or as an image. The
 * button type decides which property row has a value and what the web entry contains, while the
 * page name is turned into a file name that is fit for a link. The tests load a button from
 * attributes, change it by row ID or export it, then compare fields and text. Image bytes and
 * their usable state are tracked apart, so that a new image name can call for fresh data.
 */
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    // These IDs address the same rows both when the property table is filled and when a value is
    // set.
    enum Row
    {
        pageNameRow = 21,
        buttonLabelRow = 83,
        imageNameRow = 84,
        buttonTypeRow = 85
    };

    std::unique_ptr<XDrawingPageButtonComponent> loadButton (const juce::String& attributes)
    {
        return loadItem<XDrawingPageButtonComponent> (112016, attributes);
    }
}

TEST (DrawingPageButtonComponent, LinksToThePageFileByItsSafeName)
{
    XScopedShippedDefinitions definitions;

    struct Case
    {
        const char* name;
        const char* pageName;
        const char* link;
    };

    // Blanks, dots, slashes, quotes and ampersands each become one underscore, and ".html" is
    // added afterwards. "../../etc/passwd" starts with six such characters, hence the six
    // underscores before "etc"; no path or query separator from the name is left in the link.
    const Case cases[] =
    {
        { "blanks", "My Page", "page:\"cgi/XLogin.php?PAGE=My_Page.html\"\n" },
        { "a path", "../../etc/passwd", "page:\"cgi/XLogin.php?PAGE=______etc_passwd.html\"\n" },
        { "quotes and query characters", "a\"b&c", "page:\"cgi/XLogin.php?PAGE=a_b_c.html\"\n" },
    };

    for (const auto& c : cases)
    {
        // The page name is XML-encoded first, since a raw quote or ampersand would break the
        // attribute string before the button could read it.
        auto button = loadButton (" COMP_ID=\"5\" NAME=\"Go &quot;on&quot;\" PAGE_NAME=\"" + XUtility::XencodeXMLEntities (c.pageName) + "\"");
        const auto entry = webEntryOf (*button);

        ASSERT_TRUE (entry.result) << c.name;
        // The label isn't reduced like the page name: its quotes survive and are only escaped for
        // the script.
        EXPECT_TRUE (entry.script.endsWith (",\nobjLabel:\"Go \\\"on\\\"\", " + juce::String (c.link) + "\n};\n")) << c.name << entry.script;
    }
}

TEST (DrawingPageButtonComponent, WritesItsWebEntryByButtonType)
{
    XScopedShippedDefinitions definitions;

    struct Case
    {
        const char* name;
        int buttonType;
        const char* head;
        const char* fields;
    };

    // The image name is written for type 2 alone, although all cases load one. An unknown type
    // still gets a complete entry, with an empty objType, so the numbering of the list goes on.
    // The line break in the label becomes a blank, because a script string can't span lines.
    const Case cases[] =
    {
        { "text label", 1, "objType:\"PageButton\", objName:\"X_5\", \n",
          "objLabel:\"Line one Line two\", page:\"cgi/XLogin.php?PAGE=Next_Page.html\"\n" },
        { "image", 2, "objType:\"PageImageButton\", objName:\"X_5\", \n",
          "image:\"PanelImage_2\", objLabel:\"Line one Line two\", page:\"cgi/XLogin.php?PAGE=Next_Page.html\"\n" },
        { "unknown type", 3, "objType:\"\", objName:\"X_5\", \n",
          "objLabel:\"Line one Line two\", page:\"cgi/XLogin.php?PAGE=Next_Page.html\"\n" },
    };

    for (const auto& c : cases)
    {
        auto button = loadButton (" COMP_ID=\"5\" BUTTON_TYPE=\"" + juce::String (c.buttonType)
                                  + "\" PAGE_NAME=\"Next Page\" NAME=\"Line one&#10;Line two\" IMAGE=\"PanelImage_2\"");
        const auto entry = webEntryOf (*button, 2);

        ASSERT_TRUE (entry.result) << c.name;
        EXPECT_EQ (entry.objectCounter, 3) << c.name;
        EXPECT_TRUE (entry.script.startsWith ("G_objectList[2] =\n{\n" + juce::String (c.head))) << c.name;
        EXPECT_TRUE (entry.script.endsWith (",\n" + juce::String (c.fields) + "\n};\n")) << c.name << entry.script;
        // The page part is the same for each type; the difference lies in the script alone.
        EXPECT_EQ (entry.page, "   <!-- Page Button -->\n"
                               "   <div class=\"XButtonObject\" id=\"X_5_Obj\" >\n"
                               "   <div class=\"XButtonName\" id=\"X_5_Name\"></div>\n"
                               "   <div class=\"XButtonAction\" id=\"X_5_Action\"></div>\n   </div>\n") << c.name;
    }
}

TEST (DrawingPageButtonComponent, SavesItsAttributesInOrderAndReadsTypeOneWhenAbsent)
{
    auto button = loadButton (" PAGE_NAME=\"P &amp; Q\" NAME=\"Go\" IMAGE=\"pic.png\" IMAGE_DATA=\"3.AHv.\" SYS=\"TRUE\"");

    EXPECT_EQ (button->getButtonType(), 1);
    EXPECT_EQ (button->getPageName(), "P & Q");
    EXPECT_EQ (button->getButtonLabel(), "Go");
    EXPECT_EQ (button->getImageData().getSize(), 3u);
    EXPECT_TRUE (savedAttributes (*button).endsWith (" BUTTON_TYPE=\"1\" PAGE_NAME=\"P &amp; Q\" NAME=\"Go\" IMAGE=\"pic.png\""
                                                     " IMAGE_DATA=\"3.AHv.\" SYS=\"TRUE\""));

    // Type 0 is left out when saving, while type 1 is written even if it was never given.
    EXPECT_FALSE (savedAttributes (*loadButton (" BUTTON_TYPE=\"0\"")).contains ("BUTTON_TYPE"));

    // A new button already has type 1 and the SYS mark. Its empty page name, label and image leave
    // no attributes between the two.
    auto fresh = createObjectAs<XDrawingPageButtonComponent> (112016);
    EXPECT_TRUE (savedAttributes (*fresh).endsWith (" BUTTON_TYPE=\"1\" SYS=\"TRUE\""));
}

TEST (DrawingPageButtonComponent, ShowsTheLabelRowForTextButtonsAndTheImageRowForImageButtons)
{
    struct Case
    {
        int buttonType;
        bool labelRow;
        bool imageRow;
    };

    // Type 3 belongs to neither kind, so neither row gets a value.
    const Case cases[] = { { 1, true, false }, { 2, false, true }, { 3, false, false } };

    for (const auto& c : cases)
    {
        auto button = loadButton (" BUTTON_TYPE=\"" + juce::String (c.buttonType) + "\" PAGE_NAME=\"P\" NAME=\"L\" IMAGE=\"I\"");
        XObjectPropertyTable table;
        ASSERT_TRUE (button->XfillPropertyList (table, true, true));

        EXPECT_EQ ((int) table.XgetEntry (buttonTypeRow)->XgetValue(), c.buttonType);
        EXPECT_EQ (table.XgetEntry (pageNameRow)->XgetValue().toString(), "P");
        // A row that doesn't apply still has an entry in the table, so the test asks whether it
        // holds a value, not whether it exists.
        EXPECT_EQ (table.XgetEntry (buttonLabelRow)->XhasValue(), c.labelRow) << c.buttonType;
        EXPECT_EQ (table.XgetEntry (imageNameRow)->XhasValue(), c.imageRow) << c.buttonType;
    }
}

// Setting the name makes the image data unusable, even when the new name is empty. The three old
// bytes remain in place, so code that needs the picture must ask hasUsableImageData and not go by
// the size of the data.
TEST (DrawingPageButtonComponent, SettingTheImageNameAlwaysAsksForTheDataAgain)
{
    for (const juce::String name : { "new.png", "" })
    {
        auto button = loadButton (" BUTTON_TYPE=\"2\" IMAGE=\"old.png\" IMAGE_DATA=\"3.AHv.\"");
        ASSERT_TRUE (button->hasUsableImageData());

        EXPECT_TRUE (button->XsetPropertyValue (imageNameRow, name)) << name;
        EXPECT_EQ (button->getImageName(), name);
        EXPECT_FALSE (button->hasUsableImageData()) << name;
        EXPECT_EQ (button->getImageData().getSize(), 3u) << name;
        EXPECT_TRUE (button->XisModified()) << name;
    }
}

TEST (DrawingPageButtonComponent, ItsRowsEditTheButtonAndTheSameTypeIsNoChange)
{
    auto button = loadButton ("");

    // A new button already has type 1, so this sets nothing and reports false. The modified flag
    // has to be checked before the next edits, which do set it.
    EXPECT_FALSE (button->XsetPropertyValue (buttonTypeRow, 1));
    EXPECT_FALSE (button->XisModified());

    EXPECT_TRUE (button->XsetPropertyValue (buttonTypeRow, 2));
    EXPECT_TRUE (button->XsetPropertyValue (pageNameRow, "Second"));
    EXPECT_TRUE (button->XsetPropertyValue (buttonLabelRow, "Next"));
    EXPECT_EQ (button->getButtonType(), 2);
    EXPECT_EQ (button->getPageName(), "Second");
    EXPECT_EQ (button->getButtonLabel(), "Next");
    EXPECT_TRUE (button->XisModified());
    EXPECT_FALSE (button->XsetPropertyValue (31, "x"));
}

TEST (DrawingPageButtonComponent, DrawsNothing)
{
    auto button = loadButton (" BUTTON_TYPE=\"2\" IMAGE=\"pic.png\" IMAGE_DATA=\"3.AHv.\"");
    const auto drawn = drawItem (*button);

    EXPECT_TRUE (drawn.result);
    EXPECT_TRUE (drawn.entities.empty());
    // Image definitions are collected in the export state and not among the entities, so they need
    // a check of their own to show that the button's picture wasn't registered.
    EXPECT_EQ (XUtility::XgetDXFExportState().imageDefinitions.size(), 0);
}

TEST (DrawingPageButtonComponent, ClonesItsButtonAndImageOnlyIntoAPageButton)
{
    auto button = loadButton (" BUTTON_TYPE=\"2\" PAGE_NAME=\"P\" NAME=\"L\" IMAGE=\"pic.png\" IMAGE_DATA=\"3.AHv.\" SYS=\"TRUE\"");
    auto copy = createObjectAs<XDrawingPageButtonComponent> (112016);
    button->XobjectClone (*copy, true);

    EXPECT_EQ (copy->getButtonType(), 2);
    EXPECT_EQ (copy->getPageName(), "P");
    EXPECT_EQ (copy->getButtonLabel(), "L");
    EXPECT_EQ (copy->getImageName(), "pic.png");
    EXPECT_EQ (copy->getImageData().getSize(), 3u);
    EXPECT_TRUE (copy->hasSysMark());

    XLogCapture log (1);
    auto image = createObjectAs<XDrawingImageComponent> (112101);
    button->XobjectClone (*image, true);
    EXPECT_TRUE (log.hasMessage ("XDrawingPageButtonComponent::XobjectClone: Invalid object type!"));
    // An image component has an image name as well, yet it stays empty: a target of another type
    // gets none of the button's own values.
    EXPECT_TRUE (image->getImageName().isEmpty());
}
