/*
 * Checks what the drawing items have in common: creation by type ID, saving, property rows, and
 * export to DXF and to the web page. Much of it concerns failing output, for which a stream
 * accepts a set number of writes and then refuses. An item must stop at the first refusal and
 * return false, so that a cut-off file is not taken for a complete one. Rectangles, lines,
 * ellipses, labels and images are run through the same steps because each has its own drawing
 * code.
 */
#include "panels/XDrawingEllipseComponent.h"
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingLabelComponent.h"
#include "panels/XDrawingLineComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "panels/XDrawingRectangleComponent.h"
#include "panels/XDrawingWebBrowserComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XPanelsTestObjects.h"
#include "XRefusingOutputStream.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

#include <typeinfo>

TEST (DrawingComponent, TheFactoryMakesEachKindWithItsSizeAndContainerKinds)
{
    // The expected class is held by reference because std::type_info cannot be copied.
    struct Case
    {
        int typeID;
        const std::type_info& type;
        const char* libraryName;
        int width;
        int height;
        int containerKinds;
    };

    // Several classes are reached through two type IDs, and both must give the same size and mask.
    // The mask 0xD9 is 0x1DB without the bits 0x100 and 0x002, so those items fit into fewer kinds
    // of container.
    const Case cases[] =
    {
        { 112100, typeid (XDrawingLabelComponent), "Label", 60, 20, 0x1DB },
        { 70010, typeid (XDrawingLabelComponent), "Label", 60, 20, 0x1DB },
        { 112102, typeid (XDrawingRectangleComponent), "Rectangle", 60, 60, 0x1DB },
        { 70011, typeid (XDrawingRectangleComponent), "Rectangle", 60, 60, 0x1DB },
        { 112103, typeid (XDrawingLineComponent), "Line", 60, 20, 0x1DB },
        { 70016, typeid (XDrawingLineComponent), "Line", 60, 20, 0x1DB },
        { 112104, typeid (XDrawingEllipseComponent), "Ellispe", 60, 40, 0x1DB },
        { 70017, typeid (XDrawingEllipseComponent), "Ellispe", 60, 40, 0x1DB },
        { 112105, typeid (XDrawingWebBrowserComponent), "WebBrowser", 300, 200, 0xD9 },
        { 112101, typeid (XDrawingImageComponent), "Image", 60, 60, 0xD9 },
        { 70015, typeid (XDrawingImageComponent), "Image", 60, 60, 0xD9 },
        { 112016, typeid (XDrawingPageButtonComponent), "PageButton", 80, 40, 0xD9 },
    };

    // The definitions must be loaded before the items are made, since the names compared below
    // come from them.
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    for (const auto& c : cases)
    {
        auto item = createObjectAs<XDrawingComponent> (c.typeID);
        ASSERT_NE (item, nullptr) << c.typeID;

        // Applied to a reference to a polymorphic object, typeid gives the class the object was
        // really made as. The cast to XDrawingComponent alone would also accept a wrong drawing
        // class.
        const XDrawingComponent& made = *item;
        EXPECT_EQ (typeid (made), c.type) << c.typeID;
        EXPECT_EQ (item->XgetDefinitionName(), c.libraryName) << c.typeID;
        EXPECT_EQ (item->getWidth(), c.width) << c.typeID;
        EXPECT_EQ (item->getHeight(), c.height) << c.typeID;
        EXPECT_EQ (item->getContainerKindMask(), c.containerKinds) << c.typeID;
    }
}

TEST (DrawingComponent, WritesItsWholeElementAndStopsAtTheFirstRefusedWrite)
{
    auto rectangle = createObjectAs<XDrawingRectangleComponent> (112102);

    // The text is compared as a whole, so a new attribute or a changed order shows up here. It
    // also changes the number of writes that the loop below relies on.
    EXPECT_EQ (savedElement (*rectangle),
               "\n<COMPONENT DEF_ID=\"112102\" WIDTH=\"60\" HEIGHT=\"60\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
               " TEXT_COLOR=\"white\" LINE_THICKNESS=\"1\">\n</COMPONENT>");

    // The element takes ten writes. With n accepted, write n + 1 is refused and must be the last
    // one tried: accepting 3 means exactly 4 attempts.
    for (int accepted = 0; accepted < 10; ++accepted)
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (rectangle->XsaveXML (stream, true, false, false)) << accepted;
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted;
    }

    // With all ten writes accepted the save succeeds, which proves that the loop above covered
    // each write and that no eleventh follows.
    XRefusingOutputStream stream (10);
    EXPECT_TRUE (rectangle->XsaveXML (stream, true, false, false));
}

TEST (DrawingComponent, OwnRowsAreReadOnlyWithoutBothPermissionsOrWhenLocked)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        bool permission1;
        bool permission2;
        bool readOnly;
    };

    // Both permissions are needed together. The locked case grants both, so that NON_EDITABLE
    // alone accounts for the read-only rows.
    const Case cases[] =
    {
        { "editable with both permissions", "", true, true, false },
        { "first permission missing", "", false, true, true },
        { "second permission missing", "", true, false, true },
        { "locked", " NON_EDITABLE=\"TRUE\"", true, true, true },
    };

    for (const auto& c : cases)
    {
        auto line = loadItem<XDrawingLineComponent> (112103, c.attributes);
        // A fresh table for each case keeps rows of an earlier case from being found by XgetEntry.
        XObjectPropertyTable table;

        ASSERT_TRUE (line->XfillPropertyList (table, c.permission1, c.permission2)) << c.name;
        EXPECT_EQ (table.XgetEntry (71)->XisReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ (table.XgetEntry (89)->XisReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ (table.XgetEntry (3)->XisReadOnly(), c.readOnly) << c.name;
    }
}

TEST (DrawingComponent, WebEntryWithoutAStreamIsRefusedBeforeAnythingIsCounted)
{
    XScopedShippedDefinitions definitions;
    auto label = createObjectAs<XDrawingLabelComponent> (112100);
    juce::MemoryOutputStream page;
    XSizableComponent::ParameterPageMap pages;
    // The counter starts at 2 so that an unchanged value can be told from one reset to 0.
    int counter = 2;
    XLogCapture log (1);

    EXPECT_FALSE (label->XgenerateWebFiles (&page, nullptr, pages, 0, counter));
    EXPECT_EQ (counter, 2);
    EXPECT_EQ (page.getDataSize(), 0u);
    EXPECT_TRUE (log.hasMessage ("XSizableComponent::XgenerateWebFiles: null file stream! Abort!"));
}

TEST (DrawingComponent, ARefusedWriteEndsTheDrawingWithFalse)
{
    // Drawing an image adds an entry to an export state shared by the whole process, which must
    // not carry over into other tests.
    ImageDefinitionsCleaner cleaner;

    struct Case
    {
        const char* name;
        int typeID;
        const char* attributes;
    };

    // The attributes choose variants that draw more than a bare outline, such as fills and arrows,
    // so that refusals also reach those extra writes.
    const Case cases[] =
    {
        { "label", 112100, " WIDTH=\"60\" HEIGHT=\"20\" LABEL_TEXT=\"A\"" },
        { "filled rectangle", 112102, " FILL_AREA=\"TRUE\"" },
        { "line with arrows", 112103, " LINE_TYPE=\"4\"" },
        { "diagonal line", 112103, " LINE_TYPE=\"9\"" },
        { "filled ellipse", 112104, " FILL_AREA=\"TRUE\"" },
        { "image", 112101, " IMAGE=\"a.png\" IMAGE_DATA=\"3.AHv.\"" },
    };

    for (const auto& c : cases)
    {
        auto item = loadItem<XDrawingComponent> (c.typeID, c.attributes);
        // A limit of -1 refuses nothing. This first run counts the writes of the item, and the
        // count then places the refusal on the very last one.
        XRefusingOutputStream counting (-1);
        int handles = 1000;
        ASSERT_TRUE (item->XexportDXF (counting, { 0, 0 }, { 0, 0 }, handles)) << c.name;

        // Refused from the first write on, and only the very last write.
        for (const int accepted : { 0, counting.getAttempts() - 1 })
        {
            XRefusingOutputStream stream (accepted);
            // Handles start again at 1000, so each run begins from the same counter as the
            // counting run.
            int refusedHandles = 1000;
            EXPECT_FALSE (item->XexportDXF (stream, { 0, 0 }, { 0, 0 }, refusedHandles)) << c.name << " after " << accepted;
        }
    }
}

TEST (DrawingComponent, ARefusedWriteEndsTheWebEntryWithFalse)
{
    XScopedShippedDefinitions definitions;
    auto label = loadItem<XDrawingLabelComponent> (112100, " LABEL_TEXT=\"A\"");
    XSizableComponent::ParameterPageMap pages;

    {
        // The script is refused at once and the page stays empty, so the script has to be written
        // before the page.
        XRefusingOutputStream page (-1), script (0);
        int counter = 0;
        EXPECT_FALSE (label->XgenerateWebFiles (&page, &script, pages, 0, counter));
        EXPECT_EQ (page.getDataSize(), 0u);
    }

    {
        // Here the script is complete before the page fails. A false result therefore does not
        // mean that nothing was written.
        XRefusingOutputStream page (0), script (-1);
        int counter = 0;
        EXPECT_FALSE (label->XgenerateWebFiles (&page, &script, pages, 0, counter));
        EXPECT_TRUE (script.toString().endsWith ("labelText:\"A\"\n};\n"));
    }
}
