/*
 * Tests how a sizable component loads, saves, clones, edits and exports its rectangle, colours and
 * font size. SizableFixture registers the classes and makes the components, either fresh or loaded
 * from an attribute string, and many tests then compare the saved text with a literal. Edits go
 * through numbered property rows, and the web export goes through scriptOf, which succeeds only
 * while a definition for the type is available. The fixture is declared before the components in
 * each test, so its registrations are destroyed after them.
 */
#include "model/XSizableComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XComponentTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XRefusingOutputStream.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

namespace
{
    /** A drawing label: sizable, registered for the test as the sizable base. */
    constexpr int labelTypeID = 70010;

    using XTestSizable = XWholeElement<XSizableComponent>;
    using XTestComponent = XWholeElement<XComponent>;

    // Keeps both class registrations for as long as it lives. The pointers it returns own their
    // component, while a parent is passed as a raw pointer and stays owned by the test, which
    // declares it first so that it is destroyed last.
    struct SizableFixture
    {
        XScopedClassRegistration labels { "XDrawingLabelComponent", makePlainCreator<XTestSizable>() };
        // This creator gives a component that is not sizable, which the test of cloning into a
        // plain component needs as its kind of target.
        XScopedClassRegistration presets { "XProjectPreset", makePlainCreator<XTestComponent>() };

        std::unique_ptr<XTestSizable> make (XBaseObject* parent = nullptr)
        {
            return createObjectAs<XTestSizable> (labelTypeID, parent);
        }

        std::unique_ptr<XTestSizable> load (const juce::String& attributes)
        {
            // Loading starts from a fresh component, so attributes missing from the text show what
            // the loader itself puts in place of the initial values.
            auto component = make();
            // A fatal ASSERT_TRUE would not compile in a function that returns a value. After a
            // failed load the component is still returned and the test goes on.
            EXPECT_TRUE (component->XloadXML (*componentElement (attributes)));
            return component;
        }
    };

    // Returns the script text, or "(failed)" when generation reports failure. A flag set to false
    // passes a null pointer for that stream.
    juce::String scriptOf (XSizableComponent& component, bool withPage = true, bool withScript = true)
    {
        juce::MemoryOutputStream page, script;
        XSizableComponent::ParameterPageMap pages;
        int counter = 0;

        if (! component.XgenerateWebFiles (withPage ? &page : nullptr, withScript ? &script : nullptr, pages, 0, counter))
            return "(failed)";

        // On success the page stream must stay empty and the counter untouched, since a sizable
        // component adds lines to the script only.
        EXPECT_EQ (page.getDataSize(), 0u);
        EXPECT_EQ (counter, 0);
        return script.toString();
    }
}

TEST (SizableComponent, AFreshComponentSavesItsSizeAndColoursButNotItsOriginOrFontSize)
{
    SizableFixture fixture;
    auto component = fixture.make();

    // The origin is 0 and is left out, while the size of 10 is written. Colours are written even
    // when they hold their defaults.
    EXPECT_EQ (savedAttributes (*component), " DEF_ID=\"70010\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\""
                                             " BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\"");
    EXPECT_EQ (savedElement (*component), "\n<COMPONENT DEF_ID=\"70010\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\""
                                          " BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\">\n</COMPONENT>");
}

TEST (SizableComponent, AbsentAttributesLoadAsZeroTheDefaultColoursAndFontSize)
{
    SizableFixture fixture;
    auto component = fixture.load ("");

    EXPECT_EQ (component->getX(), 0);
    // A fresh component is 10 wide and 10 high, but a missing attribute loads as 0. Zero sizes and
    // a font size of 15 are in turn left out on saving, so leaving them out loses nothing at the
    // next load.
    EXPECT_EQ (component->getWidth(), 0);
    EXPECT_EQ (component->getHeight(), 0);
    EXPECT_EQ (component->getComponentColour(), "black");
    EXPECT_EQ (component->getBorderColour(), "darkslategrey");
    EXPECT_EQ (component->getTextColour(), "white");
    EXPECT_EQ (component->getFontSize(), 15);
    EXPECT_EQ (savedAttributes (*component), " DEF_ID=\"70010\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
                                             " TEXT_COLOR=\"white\"");
}

TEST (SizableComponent, EveryAttributeRoundTrips)
{
    // One string serves as input and as expected output, so the attributes must stand in the order
    // in which they are saved. Every value differs from the one that would be left out; a font
    // size of 15, for example, would not come back.
    const juce::String attributes (" DEF_ID=\"70010\" COMP_ID=\"3\" X=\"-20\" Y=\"40\" WIDTH=\"300\" HEIGHT=\"200\""
                                   " COMP_COLOR=\"red\" BORDER_COLOR=\"blue\" TEXT_COLOR=\"gold\" F_SIZE=\"9\"");
    SizableFixture fixture;
    auto component = fixture.load (attributes);

    EXPECT_EQ (component->getX(), -20);
    EXPECT_EQ (component->getY(), 40);
    EXPECT_EQ (savedAttributes (*component), attributes);
}

TEST (SizableComponent, ColourNamesAreEntityEncodedSoTheyCannotEndTheirAttribute)
{
    SizableFixture fixture;
    auto component = fixture.make();
    // Rows 7 and 8 are the component and border colours. Written as it stands, the quote in the
    // first value would close COMP_COLOR and add an X of 900.
    component->XsetPropertyValue (7, "red\" X=\"900");
    component->XsetPropertyValue (8, "a<b&c");

    const auto attributes = savedAttributes (*component);
    EXPECT_TRUE (attributes.contains ("COMP_COLOR=\"red&quot; X=&quot;900\"")) << attributes;
    EXPECT_TRUE (attributes.contains ("BORDER_COLOR=\"a&lt;b&amp;c\"")) << attributes;

    // Keeps only the text after the DEF_ID value, including the space before the next attribute. X
    // must still load as 0, which shows that the 900 stayed inside the colour name.
    auto reloaded = fixture.load (attributes.fromFirstOccurrenceOf ("\"70010\"", false, false));
    EXPECT_EQ (reloaded->getX(), 0);
    EXPECT_EQ (reloaded->getComponentColour(), "red\" X=\"900");
    EXPECT_EQ (reloaded->getBorderColour(), "a<b&c");
}

TEST (SizableComponent, AttributeWritingStopsAtTheFirstRefusal)
{
    SizableFixture fixture;
    auto component = fixture.make();

    // With a limit of 2 the count ends at 3: two writes pass, the third is refused, and no further
    // one is tried. The same used-up stream then makes saving the whole element fail as well.
    XRefusingOutputStream stream (2);
    EXPECT_FALSE (component->XsaveXMLAttribute (stream, false, false));
    EXPECT_EQ (stream.getAttempts(), 3);
    EXPECT_FALSE (component->XsaveXML (stream, true, false, false));
}

TEST (SizableComponent, CloningCopiesTheRectangleColoursAndFontSize)
{
    SizableFixture fixture;
    auto source = fixture.load (" X=\"20\" Y=\"40\" WIDTH=\"300\" HEIGHT=\"200\" COMP_COLOR=\"red\" F_SIZE=\"9\"");
    auto target = fixture.make();

    source->XobjectClone (*target, false);

    // Comparing the saved text covers the rectangle, the colours and the font size together. The
    // target began at 10 by 10 with default colours, so equal text means that they were
    // overwritten.
    EXPECT_EQ (savedAttributes (*target), savedAttributes (*source));
}

TEST (SizableComponent, CloningIntoAPlainComponentIsLogged)
{
    SizableFixture fixture;
    auto source = fixture.load (" COMP_ID=\"4\" X=\"20\"");
    auto target = createObjectAs<XTestComponent> (78101);
    XLogCapture log (1);

    source->XobjectClone (*target, false);

    // Only the sizable part is refused. The base class logs nothing and still copies its own
    // share, so the target ends up with component ID 4; a mismatch is not all or nothing.
    EXPECT_TRUE (log.hasMessage ("XSizableComponent::XobjectClone: Invalid object type!"));
    EXPECT_FALSE (log.hasMessage ("XComponent::XobjectClone: Invalid object type!"));
    EXPECT_EQ (target->XgetComponentID(), 4);
}

TEST (SizableComponent, ThePropertyRowsAreReadOnlyUnlessBothPermissionsAndTheComponentAllowEditing)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        bool permission1;
        bool permission2;
        bool readOnly;
    };

    // Editing needs both permissions and a component that is not marked NON_EDITABLE; the last row
    // shows that the mark wins even when both permissions are given.
    const Case cases[] =
    {
        { "both permissions", "", true, true, false },
        { "first permission missing", "", false, true, true },
        { "second permission missing", "", true, false, true },
        { "non-editable", " NON_EDITABLE=\"TRUE\"", true, true, true },
    };

    SizableFixture fixture;

    for (const auto& c : cases)
    {
        auto component = fixture.load (juce::String (c.attributes) + " X=\"20\" Y=\"30\" WIDTH=\"40\" HEIGHT=\"50\""
                                       " COMP_COLOR=\"red\" BORDER_COLOR=\"blue\" TEXT_COLOR=\"gold\" F_SIZE=\"9\"");
        XObjectPropertyTable table;
        EXPECT_TRUE (component->XfillPropertyList (table, c.permission1, c.permission2)) << c.name;

        // Rows 3 to 6 are X, Y, width and height, 7 to 9 the component, border and text colours,
        // and 22 the font size. The values must be filled in even where the rows are read-only.
        const std::pair<int, juce::var> rows[] = { { 3, 20 }, { 4, 30 }, { 5, 40 }, { 6, 50 },
                                                   { 7, "red" }, { 8, "blue" }, { 9, "gold" }, { 22, 9 } };

        for (const auto& [row, value] : rows)
        {
            EXPECT_EQ (table.XgetEntry (row)->XgetValue(), value) << c.name << " row " << row;
            EXPECT_EQ (table.XgetEntry (row)->XisReadOnly(), c.readOnly) << c.name << " row " << row;
        }

        // Rows 0 and 2 stay read-only in all four cases, including the one that opens the other
        // rows for editing.
        EXPECT_TRUE (table.XgetEntry (0)->XisReadOnly()) << c.name;
        EXPECT_TRUE (table.XgetEntry (2)->XisReadOnly()) << c.name;
    }
}

TEST (SizableComponent, ColourAndFontRowsStoreTheirValueAndAlwaysMarkTheComponent)
{
    struct Case
    {
        int row;
        juce::var value;
        const char* expected;
    };

    // "DEFAULT" in capitals is replaced by the default of the row's own colour, while "default" is
    // stored as an ordinary name. The font size is stored without a range check, so 0 and -5 are
    // kept.
    const Case cases[] =
    {
        { 7, "DEFAULT", "black" }, { 8, "DEFAULT", "darkslategrey" }, { 9, "DEFAULT", "white" },
        { 7, "red", "red" }, { 8, "default", "default" }, { 22, 0, "0" }, { 22, -5, "-5" },
    };

    SizableFixture fixture;

    for (const auto& c : cases)
    {
        // Starting from teal, which is no default, makes the replacement visible in all three
        // colour rows.
        auto component = fixture.load (" COMP_COLOR=\"teal\" BORDER_COLOR=\"teal\" TEXT_COLOR=\"teal\"");
        EXPECT_TRUE (component->XsetPropertyValue (c.row, c.value)) << "row " << c.row;
        EXPECT_TRUE (component->XisModified()) << "row " << c.row;

        const auto stored = c.row == 7 ? component->getComponentColour()
                          : c.row == 8 ? component->getBorderColour()
                          : c.row == 9 ? component->getTextColour()
                                       : juce::String (component->getFontSize());
        EXPECT_EQ (stored, c.expected) << "row " << c.row << " value " << c.value.toString();

        // Storing the same value again must set the modified flag again, so the setter may not
        // skip a write because nothing changed.
        component->XsetModifiedState (false);
        EXPECT_TRUE (component->XsetPropertyValue (c.row, c.value)) << "row " << c.row << " again";
        EXPECT_TRUE (component->XisModified()) << "row " << c.row << " again";
    }
}

TEST (SizableComponent, PositionRowsNeedAContainerAsOwner)
{
    SizableFixture fixture;
    // The owner is itself a sizable component and not a container, so the four position rows are
    // refused. A refusal must leave the rectangle and the modified flag as they were.
    auto owner = fixture.make();
    auto component = fixture.make (owner.get());

    for (int row : { 3, 4, 5, 6 })
        EXPECT_FALSE (component->XsetPropertyValue (row, 100)) << "row " << row;

    EXPECT_EQ (component->getX(), 0);
    EXPECT_EQ (component->getWidth(), 10);
    EXPECT_FALSE (component->XisModified());
    // Rows 10 and 21 lie next to the handled rows 9 and 22 and are refused too.
    EXPECT_FALSE (component->XsetPropertyValue (10, 1));
    EXPECT_FALSE (component->XsetPropertyValue (21, 1));
}

TEST (SizableComponent, TheOwnerIsTheParent)
{
    SizableFixture fixture;
    auto parent = fixture.make();
    auto component = fixture.make (parent.get());

    // The parent given to make comes back as the owner; a component made without one has none.
    EXPECT_EQ (component->XgetOwnerComponent(), parent.get());
    EXPECT_EQ (fixture.make()->XgetOwnerComponent(), nullptr);
}

TEST (SizableComponent, ABroadcastPostsTheComponentsOwnMessageOnly)
{
    SizableFixture fixture;
    auto parent = fixture.make();
    auto component = fixture.make (parent.get());
    XChangeCounter own, above;
    component->addChangeListener (&own);
    parent->addChangeListener (&above);

    component->XbroadcastChange();
    // Change messages are posted rather than delivered at once, so the counters stay at 0 until
    // the queue has been run.
    dispatchPendingMessages();

    // The message does not climb to the parent, and broadcasting alone does not mark the component
    // as modified.
    EXPECT_EQ (own.count, 1);
    EXPECT_EQ (above.count, 0);
    EXPECT_FALSE (component->XisModified());
}

//==============================================================================
TEST (SizableComponent, TheWebScriptLinesGiveTheBoxBelowThePageHeader)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml",
                                          "<DEFINITION ID=\"70010\" NAME=\"Label\" DESC=\"Label\"></DEFINITION>");
    SizableFixture fixture;
    auto component = fixture.load (" X=\"-5\" Y=\"50\" WIDTH=\"120\" HEIGHT=\"40\" COMP_COLOR=\"red\" F_SIZE=\"12\"");

    // Y is moved down by 30 for the page header, so 50 becomes 80, while X is written unchanged,
    // even when negative. The border and text colours were not given and appear with their
    // defaults.
    EXPECT_EQ (scriptOf (*component), "x:-5, y:80, width:120, height:40,\n"
                                      "fontSize:12, objColor:\"red\", borderColor:\"darkslategrey\", textColor:\"white\",\n");

    // The largest 32-bit Y plus 30 is 2147483677, which no longer fits in a signed 32-bit integer,
    // so the sum has to be made in a wider type.
    auto lowest = fixture.load (" Y=\"2147483647\"");
    EXPECT_TRUE (scriptOf (*lowest).startsWith ("x:0, y:2147483677, ")) << "the shift does not wrap";
}

TEST (SizableComponent, ColoursAreEscapedInTheWebScript)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml",
                                          "<DEFINITION ID=\"70010\" NAME=\"Label\" DESC=\"Label\"></DEFINITION>");
    SizableFixture fixture;
    auto component = fixture.make();
    // Unescaped, the quote would end the script's string literal and the rest would run as code.
    component->XsetPropertyValue (7, "red\"});alert(1);//");
    component->XsetPropertyValue (9, "</script>");

    const auto script = scriptOf (*component);

    EXPECT_TRUE (script.contains ("objColor:\"red\\\"});alert(1);//\"")) << script;
    // An HTML parser ends a script block at the closing tag even inside a string. Writing the
    // slash as \/ hides the tag and leaves the string's value the same.
    EXPECT_TRUE (script.contains ("textColor:\"<\\/script>\"")) << script;
}

TEST (SizableComponent, WebScriptNeedsBothStreamsAndADefinition)
{
    SizableFixture fixture;
    auto component = fixture.make();
    XLogCapture log (1);

    // Both streams are given here and only the definition is missing, yet the logged message
    // speaks of a null stream. The text alone therefore does not tell which of the two causes
    // applies.
    EXPECT_EQ (scriptOf (*component), "(failed)");
    EXPECT_TRUE (log.hasMessage ("XSizableComponent::XgenerateWebFiles: null file stream! Abort!"));

    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml",
                                          "<DEFINITION ID=\"70010\" NAME=\"Label\" DESC=\"Label\"></DEFINITION>");
    // Uses a component made while the definition is present, then leaves out one stream at a time.
    // Only the call with both streams succeeds.
    auto defined = fixture.make();
    EXPECT_EQ (scriptOf (*defined, false, true), "(failed)");
    EXPECT_EQ (scriptOf (*defined, true, false), "(failed)");
    EXPECT_NE (scriptOf (*defined), "(failed)");

    juce::MemoryOutputStream stream;
    XSizableComponent::ParameterPageMap pages;
    // The server configuration needs nothing from a sizable component: the call succeeds and
    // writes no bytes.
    EXPECT_TRUE (defined->XgenerateWebServerConfig (stream, pages));
    EXPECT_EQ (stream.getDataSize(), 0u);
}
