/*
 * Checks that a panel item keeps at least the size it needs to be drawn, whether a size comes from
 * stored XML or from the property sheet. A table pairs the kinds with their smallest sizes, and
 * for each row the first test builds one page with an item stored too small and another with a
 * large item that is then shrunk by edits. The second test follows one dial whose minimum grows as
 * its font and kind change. A small helper type creates the page, loads the item into it and
 * reports its size as text.
 */
#include "containers/XControlPanelWebContainer.h"
#include "model/XObjectPropertyTable.h"

#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    // These keys address the same rows for editing and for reading back from a filled table.
    constexpr int widthRow = 5, heightRow = 6, fontSizeRow = 22, dialKindRow = 86;

    /** A kind of panel item and the smallest size it is drawn at, at the font size 15 of a dial's value. */
    struct Kind
    {
        const char* name;
        int typeID;
        const char* attributes;
        juce::Point<int> smallest;
    };

    // The dials share one type number and differ by DIAL_TYPE alone, so the attributes are part of
    // what identifies a kind. The second test takes the round dial as kinds[0], so that row has to
    // stay first.
    const Kind kinds[] = {
        { "round dial", 112000, "DIAL_TYPE=\"1\"", { 40, 49 } },
        { "vertical slider", 112000, "DIAL_TYPE=\"2\"", { 40, 61 } },
        { "horizontal slider", 112000, "DIAL_TYPE=\"3\"", { 98, 30 } },
        { "text dial", 112000, "DIAL_TYPE=\"4\"", { 60, 30 } },
        { "up/down dial", 112000, "DIAL_TYPE=\"5\"", { 78, 30 } },
        { "up/down dial with scale", 112000, "DIAL_TYPE=\"6\"", { 78, 34 } },
        { "option box", 112000, "DIAL_TYPE=\"7\"", { 80, 30 } },
        { "compact dial", 112000, "DIAL_TYPE=\"8\"", { 50, 30 } },
        { "plain vertical slider", 112000, "DIAL_TYPE=\"9\"", { 40, 61 } },
        { "plain horizontal slider", 112000, "DIAL_TYPE=\"10\"", { 98, 30 } },
        { "plain round dial", 112000, "DIAL_TYPE=\"11\"", { 40, 49 } },
        { "radio buttons", 112000, "DIAL_TYPE=\"12\"", { 40, 30 } },
        { "push button", 112017, "BUTTON_TYPE=\"1\"", { 10, 10 } },
        { "toggle button", 112005, "BUTTON_TYPE=\"4\"", { 10, 10 } },
        { "vertical meter", 112003, "METER_TYPE=\"1\"", { 20, 40 } },
        { "horizontal peak meter", 112008, "METER_TYPE=\"4\"", { 20, 40 } },
        { "LED", 112006, "", { 10, 10 } },
        { "graph", 112010, "", { 200, 150 } },
        { "preset button", 112012, "", { 30, 20 } },
        { "preset update button", 112015, "", { 10, 10 } },
        { "text box", 116004, "", { 40, 20 } },
        { "control text box", 116005, "", { 10, 10 } },
        { "control text editor", 116006, "", { 200, 200 } },
        { "mini-panel button", 113000, "", { 10, 10 } },
        { "mini-panel dial", 113001, "", { 10, 10 } },
        { "mini-panel meter", 113002, "", { 20, 40 } },
        { "wall-panel control", 113003, "", { 10, 10 } },
        { "CAN button", 113004, "", { 10, 10 } },
        { "CAN dial", 113005, "", { 10, 10 } },
        { "label", 112100, "LABEL_TEXT=\"Hall\"", { 10, 10 } },
        { "rectangle", 112102, "", { 10, 10 } },
        { "line", 112103, "", { 10, 10 } },
        { "ellipse", 112104, "", { 10, 10 } },
        { "page button", 112016, "", { 10, 10 } },
    };

    /** A web page of room enough, holding the item as a project file gives it (the shipped
        definitions loaded). */
    struct PageWithItem
    {
        // The result is reported through the members: item stays null when the type cannot be
        // created or is not sizable, and loaded keeps the outcome of XloadXML. Check item before
        // calling size() or shownSize(), which use it without a test.
        PageWithItem (const Kind& kind, int width, int height)
        {
            page->XsetContainerSize (3000, 2000);
            auto created = XBaseObject::XcreateObject (kind.typeID, page.get());
            // A borrowed pointer to the same object. Moving the owner into the page later
            // transfers ownership without moving the object, so it stays valid.
            item = dynamic_cast<XSizableComponent*> (created.get());

            if (item == nullptr)
                return;

            const auto element = componentElement (" DEF_ID=\"" + juce::String (kind.typeID) + "\" COMP_ID=\"5\" X=\"100\""
                                                    " Y=\"100\" WIDTH=\"" + juce::String (width) + "\" HEIGHT=\""
                                                    + juce::String (height) + "\" " + kind.attributes);
            // The item got the page as its parent on creation, but it becomes a child only after
            // its attributes are read.
            loaded = created->XloadXML (*element);
            page->XaddChild (std::move (created));
        }

        /** The item's size as text ("40, 49"), read in a failure. */
        juce::String size() const   { return juce::Point<int> (item->getWidth(), item->getHeight()).toString(); }

        /** The size rows as the property sheet shows them after it refilled them, as text. */
        juce::String shownSize()
        {
            // The table is filled from the item after the edit, so it holds the size the item kept
            // and not the number that was typed.
            XObjectPropertyTable table;
            item->XfillPropertyList (table, true, true);
            return juce::Point<int> ((int) table.XgetEntry (widthRow)->XgetValue(),
                                     (int) table.XgetEntry (heightRow)->XgetValue()).toString();
        }

        // This initializer runs before the constructor's body, which already needs the page. The
        // page also owns the item, so the pointer below is good as long as this object lives.
        std::unique_ptr<XControlPanelWebContainer> page { createObjectAs<XControlPanelWebContainer> (130015) };
        XSizableComponent* item = nullptr;
        bool loaded = false;
    };
}

TEST (ItemSmallestSize, EveryKindIsReadAndSizedInTheSheetAtLeastAtTheSizeItIsDrawnAt)
{
    XScopedShippedDefinitions definitions;

    for (const auto& kind : kinds)
    {
        // 5 by 5 is below every smallest size in the table, the least being 10 by 10, so both
        // dimensions have to be raised on loading.
        PageWithItem stored (kind, 5, 5);
        ASSERT_NE (stored.item, nullptr) << kind.name;
        ASSERT_TRUE (stored.loaded) << kind.name;
        EXPECT_EQ (stored.size(), kind.smallest.toString()) << kind.name << ": read from a file";

        // 300 by 300 is above every row's size and must come through unchanged, which shows that
        // the minimum only raises a size and does not cap it.
        PageWithItem typed (kind, 300, 300);
        ASSERT_NE (typed.item, nullptr) << kind.name;
        ASSERT_EQ (typed.size(), juce::String ("300, 300")) << kind.name;

        // The edit counts as a change even where the typed 10 is raised, because the width still
        // moves away from 300. For a round dial it ends at 40, for an LED at the typed 10.
        EXPECT_TRUE (typed.item->XsetPropertyValue (widthRow, 10)) << kind.name;
        EXPECT_TRUE (typed.item->XsetPropertyValue (heightRow, 10)) << kind.name;
        EXPECT_EQ (typed.size(), kind.smallest.toString()) << kind.name << ": typed into the sheet";
        EXPECT_EQ (typed.shownSize(), kind.smallest.toString()) << kind.name << ": the sheet shows the size kept";
        // The item's own answer has to agree with the limit that loading and editing applied.
        EXPECT_EQ (typed.item->getSmallestSize().toString(), kind.smallest.toString()) << kind.name;
    }
}

TEST (ItemSmallestSize, ADialsFontAndKindEditsLeaveItAtTheSmallestSizeOfItsNewLook)
{
    XScopedShippedDefinitions definitions;
    // The dial starts exactly at its smallest size, so any growth that follows comes from the
    // edits.
    PageWithItem dial (kinds[0], 40, 49);
    ASSERT_NE (dial.item, nullptr);

    // A value row of 45 pixels: the round dial's 24 above it.
    EXPECT_TRUE (dial.item->XsetPropertyValue (fontSizeRow, 30));
    // Doubling the font from 15 to 30 raises the height from 49 to 72, which is 23 pixels; the
    // width of 40 is not affected.
    EXPECT_EQ (dial.size(), juce::String ("40, 72"));

    // A vertical slider's two knobs above it.
    EXPECT_TRUE (dial.item->XsetPropertyValue (dialKindRow, 2));
    // The slider needs 12 pixels more than the round dial, 61 against 49 at the smaller font and
    // 84 against 72 here, so the kind edit keeps the larger font.
    EXPECT_EQ (dial.size(), juce::String ("40, 84"));
    EXPECT_EQ (dial.shownSize(), juce::String ("40, 84"));
}
