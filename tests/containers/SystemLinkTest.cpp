/*
 * Tests how XSystemLink and its kinds carry five cable texts through saving, loading, drawing, the
 * property sheet, the bill of material and cloning. A test makes its own link through
 * createObjectAs, fills it through the property rows and then looks at what comes out: the saved
 * XML text, the DXF entities that are exported and parsed back, or the texts read from another
 * link. Calls that must be refused are checked through the logged error, so the log capture has to
 * exist before the call is made.
 */
#include "XContainerTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include "foundation/XTextChecks.h"
#include "model/XObjectPropertyTable.h"

#include <gtest/gtest.h>

namespace
{
    // The caller owns the link. The default kind is the one whose saved attributes the tests below
    // load back under the SA_LNK tag.
    std::unique_ptr<XSystemLink> makeCable (int typeID = XSystemAudioLink::typeID)
    {
        return createObjectAs<XSystemLink> (typeID);
    }

    // Goes through the property rows, so the link counts as modified afterwards and the colour
    // gets the conversion that turns DEFAULT into an empty text. A text left out is set to empty,
    // not left as it was.
    void setTexts (XSystemLink& cable, const juce::String& id, const juce::String& type, const juce::String& length = {},
                   const juce::String& description = {}, const juce::String& colour = {})
    {
        cable.XsetPropertyValue (XSystemLink::cableIDRow, id);
        cable.XsetPropertyValue (XSystemLink::cableTypeRow, type);
        cable.XsetPropertyValue (XSystemLink::cableLengthRow, length);
        cable.XsetPropertyValue (XSystemLink::cableDescriptionRow, description);
        cable.XsetPropertyValue (XSystemLink::cableColourRow, colour);
    }

    // With the offset { 50, 900 } a start point x, y lands at 50 + x, 900 - y, because y runs
    // upwards in the drawing; the label test computes its boxes from this. A failed export is
    // reported but does not stop the test, so callers assert the number of entities before they
    // index into them.
    std::vector<XDXFEntity> drawCable (XSystemLink& cable)
    {
        juce::MemoryOutputStream dxf;
        int handles = 1000;
        EXPECT_TRUE (cable.XexportDXF (dxf, { 50, 900 }, { 0, 0 }, handles));
        return readDXFEntities (dxf.toString());
    }

    // The equals sign makes the first key match its own attribute alone; a bare CABLE would also
    // be found in the other four.
    const char* const cableKeys[] = { "CABLE=", "CABLE_TYPE", "CABLE_LENGTH", "CABLE_DESC", "CABLE_COLOR" };
}

//==============================================================================
TEST (SystemLink, EachKindWritesItsOwnElement)
{
    // The type ID is both what the link is made from and what it must save as DEF_ID.
    struct Case
    {
        int typeID;
        const char* element;
        int guiTypeID;
    };

    const Case cases[] =
    {
        { 290002, "NA_LNK", 501205 }, { 290003, "NL_LNK", 501206 }, { 290004, "SA_LNK", 501202 },
        { 290005, "SL_LNK", 501203 }, { 290007, "NC_LNK", 501207 }, { 290008, "SC_LNK", 501204 },
        { 290009, "SE_LNK", 501211 }, { 290010, "S232_LNK", 501208 }, { 290011, "S485_LNK", 501209 },
        { 290012, "SPOT_LNK", 501210 }, { 290013, "DD_LNK", 501212 },
    };

    for (const auto& c : cases)
    {
        auto cable = makeCable (c.typeID);
        ASSERT_NE (cable, nullptr) << c.element;
        EXPECT_EQ (cable->XgetGUITypeID(), c.guiTypeID) << c.element;

        // DEF_ID must follow the tag name directly, and the closing tag must stand on a line of
        // its own.
        const auto saved = savedElement (*cable);
        const juce::String name (c.element);
        EXPECT_TRUE (saved.startsWith ("\n<" + name + " DEF_ID=\"" + juce::String (c.typeID) + "\"")) << saved;
        EXPECT_TRUE (saved.endsWith (">\n</" + name + ">")) << saved;
    }

    // The base type writes no tag, so its text begins with the blank that otherwise separates the
    // tag name from DEF_ID.
    auto plain = makeCable (XSystemLink::typeID);
    EXPECT_TRUE (savedElement (*plain).startsWith (" DEF_ID=\"90002\"")) << "no element of its own";
}

TEST (SystemLink, CableTextsAreSavedOnlyWhenGivenAndReadBackAsWritten)
{
    auto cable = makeCable();
    const auto empty = savedAttributes (*cable);

    for (auto* key : cableKeys)
        EXPECT_FALSE (empty.contains (key)) << key;

    auto plain = makeCable();
    // The saved attributes begin with a blank, so they can follow the tag name directly. A missing
    // attribute must load as an empty text and not make the load fail.
    ASSERT_TRUE (plain->XloadXMLAttribute (*juce::parseXML ("<SA_LNK" + empty + "/>")));
    EXPECT_TRUE (plain->getCableID().isEmpty() && plain->getCableType().isEmpty() && plain->getCableLength().isEmpty()
                 && plain->getCableDescription().isEmpty() && plain->getCableColour().isEmpty());

    setTexts (*cable, "7", "XLR", "10 m", "Under \"stage\" <left> & right", "red");
    const auto saved = savedAttributes (*cable);
    // The five attributes come last and in this order. Quotes, angle brackets and the ampersand
    // have to be escaped, or the text could not be parsed again below.
    EXPECT_TRUE (saved.endsWith (" CABLE=\"7\" CABLE_TYPE=\"XLR\" CABLE_LENGTH=\"10 m\""
                                 " CABLE_DESC=\"Under &quot;stage&quot; &lt;left&gt; &amp; right\" CABLE_COLOR=\"red\""))
        << saved;

    auto loaded = makeCable();
    ASSERT_TRUE (loaded->XloadXMLAttribute (*juce::parseXML ("<SA_LNK" + saved + "/>")));
    EXPECT_EQ (loaded->getCableID(), "7");
    EXPECT_EQ (loaded->getCableType(), "XLR");
    EXPECT_EQ (loaded->getCableLength(), "10 m");
    EXPECT_EQ (loaded->getCableDescription(), "Under \"stage\" <left> & right");
    EXPECT_EQ (loaded->getCableColour(), "red");
}

TEST (SystemLink, TheDefaultColourIsStoredEmptyAndDrawnInBlue)
{
    struct Case
    {
        const char* given;
        const char* stored;
    };

    // Two names stand for the default colour and both are stored as an empty text, which in turn
    // keeps CABLE_COLOR out of the saved file.
    const Case cases[] = { { "DEFAULT", "" }, { "TransparentBlack", "" }, { "red", "red" }, { "", "" } };

    for (const auto& c : cases)
    {
        auto cable = makeCable();
        cable->setEnd ({ 100, 0 });
        EXPECT_TRUE (cable->XsetPropertyValue (XSystemLink::cableColourRow, c.given)) << c.given;
        // Holds for the last case too, where an empty text replaces an empty one: setting the row
        // marks the link without comparing.
        EXPECT_TRUE (cable->XisModified()) << c.given;
        EXPECT_EQ (cable->getCableColour(), c.stored) << c.given;
        EXPECT_EQ (savedAttributes (*cable).contains ("CABLE_COLOR"), juce::String (c.stored).isNotEmpty()) << c.given;

        const auto path = drawCable (*cable);
        ASSERT_EQ (path.size(), 1u) << c.given << ": no texts, no label";
        EXPECT_EQ (path[0].type, "LWPOLYLINE");
        // Nothing is stored for the default, so the drawing has to supply the colour itself. DXF
        // group 420 holds a true colour as one integer.
        const auto expected = juce::String (c.stored).isEmpty() ? XSystemLink::defaultCableColour
                                                                : (juce::uint32) XUtility::XgetColourFromName (c.stored);
        EXPECT_EQ (path[0].getInt (420), (int) expected) << c.given;
    }
}

TEST (SystemLink, TheDrawingLabelsTheCableAtItsStart)
{
    struct Case
    {
        const char* name;
        const char* id;
        const char* type;
        juce::Point<int> start, end;
        const char* label;
    };

    // The third cable runs from right to left, so its label has to move to the other side of the
    // start.
    const Case cases[] =
    {
        { "identifier only", "7", "", { 10, 20 }, { 200, 20 }, "ID:7" },
        { "type only", "", "Type", { 10, 20 }, { 200, 20 }, "Type" },
        { "both", "7", "Type", { 300, 40 }, { 200, 20 }, "Type ID:7" },
        { "neither", "", "", { 10, 20 }, { 200, 20 }, nullptr },
    };

    for (const auto& c : cases)
    {
        auto cable = makeCable();
        setTexts (*cable, c.id, c.type);
        cable->setStart (c.start);
        cable->setEnd (c.end);

        const auto entities = drawCable (*cable);

        if (c.label == nullptr)
        {
            EXPECT_EQ (entities.size(), 1u) << c.name;
            continue;
        }

        // The path comes first, then the filled background of the label, then its text, whose
        // height is in group 40.
        ASSERT_EQ (entities.size(), 3u) << c.name;
        EXPECT_EQ (entities[1].type, "HATCH") << c.name;
        EXPECT_EQ (entities[1].getInt (420), 0xFFFF00) << c.name;
        EXPECT_EQ (entities[2].type, "MTEXT") << c.name;
        EXPECT_EQ (entities[2].getText(), c.label) << c.name;
        EXPECT_EQ (entities[2].get (40), "5") << c.name;

        // 4.7 units a character plus one, 6 high, at the start's height, 2
        // units off the start on the side the cable leaves to.
        const int width = (int) (juce::String (c.label).length() * 4.7 + 1);
        // "Type ID:7" has 9 characters: 9 * 4.7 + 1 = 43.3, cut to 43. Its start x of 300 is drawn
        // at 350 and the cable leaves to the left, so the box begins at 350 - 2 - 43 = 305, at
        // height 900 - 40 = 860. "ID:7" gives a width of 19 and leaves to the right, so its box
        // begins at 60 + 2 = 62.
        const auto box = hatchBounds (entities[1]);
        const int startX = 50 + c.start.x;
        EXPECT_EQ (box, juce::Rectangle<int> (c.start.x < c.end.x ? startX + 2 : startX - 2 - width, 900 - c.start.y,
                                              width, 6)) << c.name;
    }
}

//==============================================================================
TEST (SystemLink, ThePropertySheetShowsAndSetsTheCableTexts)
{
    auto cable = makeCable();
    setTexts (*cable, "7", "XLR", "10 m", "Stage", "red");
    // Filling in the texts has marked the link as modified; without this reset the last check on
    // XisModified would pass whatever row 39 did.
    cable->XsetModifiedState (false);

    XObjectPropertyTable table;
    EXPECT_TRUE (cable->XfillPropertyList (table, true, true));

    const std::pair<int, const char*> rows[] = { { 34, "7" }, { 38, "XLR" }, { 39, "10 m" }, { 40, "Stage" }, { 41, "red" } };

    for (const auto& [row, text] : rows)
    {
        EXPECT_EQ (table.XgetEntry (row)->XgetValue().toString(), text) << row;
        EXPECT_FALSE (table.XgetEntry (row)->XisReadOnly()) << row;
    }

    // The first flag decides whether the rows can be edited: with false the same row comes out
    // read-only.
    XObjectPropertyTable readOnly;
    cable->XfillPropertyList (readOnly, false, true);
    EXPECT_TRUE (readOnly.XgetEntry (34)->XisReadOnly());

    EXPECT_TRUE (cable->XsetPropertyValue (39, "12 m"));
    EXPECT_EQ (cable->getCableLength(), "12 m");
    EXPECT_TRUE (cable->XisModified());

    EXPECT_FALSE (cable->XsetPropertyValue (35, "Label")) << "no source point to relabel";
    EXPECT_FALSE (cable->XsetPropertyValue (33, "x"));
}

TEST (SystemLink, TheBillOfMaterialLineTakesTheCableTexts)
{
    auto cable = makeCable();
    setTexts (*cable, "7", "XLR", "10 m", "Stage");

    juce::OwnedArray<XBOMItem> list;
    auto item = std::make_unique<XBOMItem>();
    bool added = false;
    // The cable counter is raised before it is used, so 5 gives the item number 6 and leaves 6
    // behind. The equipment counter goes into itemNumber as it stands.
    int equipment = 3, cables = 5;
    cable->XfillBOMList (item, false, added, list, false, equipment, cables);

    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (added);
    EXPECT_EQ (item->cableID.get(), "7");
    EXPECT_EQ (item->wireType.get(), "XLR");
    EXPECT_EQ (item->cableLength.get(), "10 m");
    EXPECT_EQ (item->cableDescription.get(), "Stage");
    EXPECT_EQ (item->cableNumber, 6);
    EXPECT_EQ (item->itemNumber, 3);

    XLogCapture log;
    // With no item to fill, the call must return before it counts; otherwise the counter would now
    // be 7.
    std::unique_ptr<XBOMItem> none;
    added = false;
    cable->XfillBOMList (none, true, added, list, false, equipment, cables);
    EXPECT_FALSE (added);
    EXPECT_EQ (cables, 6) << "nothing counted";
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XSystemLink::XfillBOMList: null bomData"));
}

TEST (SystemLink, ACopyTakesTheCableTexts)
{
    auto cable = makeCable();
    setTexts (*cable, "7", "XLR", "10 m", "Stage", "red");
    cable->setSourceID (4);

    // The copy is of a different kind on purpose: the target has to be a system link, but not of
    // the same kind as the source.
    auto copy = makeCable (XSystemLogicLink::typeID);
    cable->XobjectClone (*copy, false);
    EXPECT_EQ (copy->getCableID(), "7");
    EXPECT_EQ (copy->getCableColour(), "red");
    EXPECT_EQ (copy->getSourceID(), 4) << "the link's own copy first";

    XLogCapture log;
    auto plainLink = createObjectAs<XLink> (XIO::plainLinkTypeID);
    cable->XobjectClone (*plainLink, false);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XSystemLink::XobjectClone: Invalid object type!"));
}

// Cloning a route is refused even into a target of the same type, and the target keeps its source
// ID of 0 instead of taking the 3.
TEST (SystemLink, ADanteRouteIsNonEditableNeverClonedAndAsksToBeRemoved)
{
    auto route = createObjectAs<XSystemDanteConnectionDetailLink> (XSystemDanteConnectionDetailLink::typeID);
    ASSERT_NE (route, nullptr);
    EXPECT_FALSE (route->XisEditable());
    EXPECT_FALSE (route->XisRemoveRequested());

    route->setSourceID (3);
    auto target = createObjectAs<XSystemDanteConnectionDetailLink> (XSystemDanteConnectionDetailLink::typeID);

    {
        XLogCapture log;
        route->XobjectClone (*target, true);
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XSystemDanteConnectionDetailLink::XobjectClone: Does NOT support "
                                                         "object clone for Dante Connection Detail Link!"));
        EXPECT_EQ (target->getSourceID(), 0) << "nothing copied";
    }

    XChangeCounter changes;
    route->addChangeListener (&changes);
    route->XrequestRemove();
    // Change messages arrive through the message loop, so the counter stays at 0 until they are
    // dispatched.
    dispatchPendingMessages();
    EXPECT_TRUE (route->XisRemoveRequested());
    EXPECT_EQ (changes.count, 1);
    // The counter is declared after the route and so is destroyed before it; the route must not
    // keep a pointer to it.
    route->removeChangeListener (&changes);
}
