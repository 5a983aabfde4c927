/*
 * Loads, saves, clones, renames and exports a component through its public calls and compares the
 * exact text or log line that comes out. A test builds the fixture first, which registers the two
 * classes, then takes a component from it by type ID. Loading goes through XML attributes written
 * in the test, and saving returns them as one string, so attribute order is checked too. Refused
 * calls are seen through a log capture, which has to exist before the call it watches.
 */
#include "model/XNamedComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XComponentTestObjects.h"
#include "XDXFEntities.h"
#include "XLogCapture.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

namespace
{
    /** A system component: named, registered for the test as the named base. */
    constexpr int systemComponentTypeID = 70000;

    using XTestNamed = XWholeElement<XNamedComponent>;
    using XTestSizable = XWholeElement<XSizableComponent>;

    // Declare it before the components in a test. Locals are destroyed in reverse order, so the
    // registrations then outlast the objects created through them.
    struct NamedFixture
    {
        XScopedClassRegistration systemComponents { "XSystemComponent", makePlainCreator<XTestNamed>() };
        XScopedClassRegistration labels { "XDrawingLabelComponent", makePlainCreator<XTestSizable>() };

        std::unique_ptr<XTestNamed> make (XBaseObject* parent = nullptr)
        {
            return createObjectAs<XTestNamed> (systemComponentTypeID, parent);
        }

        // A refused load is only recorded as a failed expectation. The component is still
        // returned, so the test runs on with whatever was loaded.
        std::unique_ptr<XTestNamed> load (const juce::String& attributes)
        {
            auto component = make();
            EXPECT_TRUE (component->XloadXML (*componentElement (attributes)));
            return component;
        }
    };
}

TEST (NamedComponent, AFreshComponentSavesItsSizeColoursAndTheInitialName)
{
    NamedFixture fixture;
    auto component = fixture.make();

    // The whole string is compared, so a new, missing or moved attribute fails here. No position
    // is written for a fresh component.
    EXPECT_EQ (savedAttributes (*component), " DEF_ID=\"70000\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\""
                                             " BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\" NAME=\"Name\"");
}

TEST (NamedComponent, TheNameIsEntityEncodedAndAnAbsentNameLoadsEmpty)
{
    NamedFixture fixture;

    // Loading replaces the initial "Name" even when the attribute is absent. The empty name is
    // then left out on saving, so an unnamed component stays unnamed after a round trip.
    auto unnamed = fixture.load ("");
    EXPECT_EQ (unnamed->XgetName(), "");
    EXPECT_FALSE (savedAttributes (*unnamed).contains ("NAME"));

    auto named = fixture.load (" NAME=\"Amp &amp; &quot;Mixer&quot; &lt;1&gt;\"");
    EXPECT_EQ (named->XgetName(), "Amp & \"Mixer\" <1>");
    EXPECT_TRUE (savedAttributes (*named).endsWith (" NAME=\"Amp &amp; &quot;Mixer&quot; &lt;1&gt;\""));
}

TEST (NamedComponent, CloningCopiesTheNameUnchanged)
{
    NamedFixture fixture;
    auto source = fixture.load (" NAME=\"Amp\" X=\"30\"");
    auto target = fixture.make();

    source->XobjectClone (*target, false);
    EXPECT_EQ (target->XgetName(), "Amp");
    EXPECT_EQ (target->getX(), 30);

    // This target has a size and position but no name. The clone logs the wrong type, yet X still
    // arrives as 30, so the inherited fields are copied in spite of the message.
    auto sizable = createObjectAs<XTestSizable> (70010);
    XLogCapture log (1);
    source->XobjectClone (*sizable, false);
    EXPECT_TRUE (log.hasMessage ("XNamedComponent::XobjectClone: Invalid object type!"));
    EXPECT_EQ (sizable->getX(), 30);
}

TEST (NamedComponent, TheNameRowFollowsThePermissions)
{
    NamedFixture fixture;
    auto component = fixture.load (" NAME=\"Amp\"");

    // Both tables are filled from one component and differ only in the last argument, so the
    // read-only state must come from that flag. Entry 1 is the name row.
    XObjectPropertyTable editable, locked;
    component->XfillPropertyList (editable, true, true);
    component->XfillPropertyList (locked, true, false);

    EXPECT_EQ (editable.XgetEntry (1)->XgetValue().toString(), "Amp");
    EXPECT_FALSE (editable.XgetEntry (1)->XisReadOnly());
    EXPECT_TRUE (locked.XgetEntry (1)->XisReadOnly());
}

TEST (NamedComponent, RenamingOutsideAContainerIsRefused)
{
    NamedFixture fixture;
    auto component = fixture.load (" NAME=\"Amp\"");
    XLogCapture log (1);

    // Asking for the current name succeeds without a container. A different name needs one, so
    // "Mixer" is refused and "Amp" stays.
    EXPECT_TRUE (component->XreplaceName ("Amp"));
    EXPECT_FALSE (component->XreplaceName ("Mixer"));
    EXPECT_TRUE (log.hasMessage ("XNamedComponent::XreplaceName: Error container is null"));
    EXPECT_EQ (component->XgetName(), "Amp");

    // The plain setter takes the text as it is, outer spaces included, needs no container and
    // leaves the modified state false.
    component->XsetName ("  any text  ");
    EXPECT_EQ (component->XgetName(), "  any text  ");
    EXPECT_FALSE (component->XisModified());
}

TEST (NamedComponent, TheBillOfMaterialEntryKeepsACopyOfTheName)
{
    NamedFixture fixture;
    auto component = fixture.load (" NAME=\"Amp 1\"");
    juce::OwnedArray<XBOMItem> list;
    int equipment = 0, cables = 0;
    bool added = false;

    auto item = std::make_unique<XBOMItem>();
    EXPECT_FALSE (item->name.isPresent());
    component->XfillBOMList (item, true, added, list, true, equipment, cables);

    ASSERT_EQ (list.size(), 1);
    EXPECT_TRUE (added);
    EXPECT_EQ (list[0]->itemNumber, 1);

    // Renaming and then destroying the component proves that the entry owns its text: a shared
    // string would read "Renamed" or refer to freed memory.
    component->XsetName ("Renamed");
    component.reset();

    EXPECT_TRUE (list[0]->name.isPresent());
    EXPECT_EQ (list[0]->name.get(), "Amp 1");
    EXPECT_FALSE (list[0]->manufacturer.isPresent());
    EXPECT_EQ (list[0]->cableNumber, 0);
}

TEST (NamedComponent, ANullEntryIsLoggedAndTheAddedFlagLeftAlone)
{
    NamedFixture fixture;
    auto component = fixture.make();
    juce::OwnedArray<XBOMItem> list;
    int equipment = 0, cables = 0;
    // Starts as true so that a call which cleared the flag would be noticed. With false, an
    // untouched flag and a cleared one would look alike.
    bool added = true;
    std::unique_ptr<XBOMItem> item;
    XLogCapture log (1);

    component->XfillBOMList (item, true, added, list, true, equipment, cables);

    EXPECT_TRUE (log.hasMessage ("XNamedComponent::XfillBOMList: null bomData"));
    // The null entry is caught in the named class, before the base class can log its own line for
    // it.
    EXPECT_FALSE (log.hasMessage ("XComponent::XfillBOMList: null bomData"));
    EXPECT_TRUE (added);
    EXPECT_EQ (equipment, 0);
}

TEST (NamedComponent, TheWebLabelIsOneEscapedLine)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml",
                                          "<DEFINITION ID=\"70000\" NAME=\"Speaker\" DESC=\"Speaker\"></DEFINITION>");
    NamedFixture fixture;
    auto component = fixture.make();
    component->XsetName ("Zone \"A\"\nfront");

    juce::MemoryOutputStream page, script;
    XSizableComponent::ParameterPageMap pages;
    int counter = 0;
    EXPECT_TRUE (component->XgenerateWebFiles (&page, &script, pages, 1, counter));

    // A raw quote or line break would end or break the script's string literal. The quotes
    // therefore gain a backslash and the line break becomes a space, giving one line. The label
    // comes last in the script.
    EXPECT_TRUE (script.toString().endsWith ("textColor:\"white\",\nobjLabel:\"Zone \\\"A\\\" front\",\n")) << script.toString();
}

TEST (NamedComponent, TheDrawingAddsANameBarAtTheTopOfTheBox)
{
    NamedFixture fixture;
    auto component = fixture.load (" NAME=\"Amp\" X=\"20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"60\" COMP_COLOR=\"red\""
                                   " TEXT_COLOR=\"yellow\" BORDER_COLOR=\"blue\" F_SIZE=\"15\"");
    juce::MemoryOutputStream dxf;
    int handles = 1000;

    ASSERT_TRUE (component->XexportDXF (dxf, { 50, 1000 }, { 0, 0 }, handles));
    const auto entities = readDXFEntities (dxf.toString());

    ASSERT_EQ (entities.size(), 4u);
    EXPECT_EQ (entities[0].type, "HATCH");
    EXPECT_EQ (entities[0].getInt (420), 0x808080);
    EXPECT_EQ (entities[1].type, "LWPOLYLINE");
    EXPECT_EQ (entities[1].getInt (420), 0x0000FF);
    const auto box = entities[1].getVertices();
    ASSERT_EQ (box.size(), 8u);
    // Y is flipped: the top edge is 1000 - 30 = 970 and the left edge 50 + 20 = 70. The outline
    // has eight points because each corner is cut by 5, so it starts at (70, 965) and goes on to
    // (75, 970).
    EXPECT_EQ (box[0], juce::Point<int> (70, 965));
    EXPECT_EQ (box[1], juce::Point<int> (75, 970));

    EXPECT_EQ (entities[2].type, "HATCH");
    EXPECT_EQ (entities[2].getInt (420), 0xFF0000);
    EXPECT_EQ (entities[3].type, "MTEXT");
    EXPECT_EQ (entities[3].getText(), "Amp");
    // The bar is inset by 3 on the left and right, so it starts at 73 and is 100 - 6 = 94 wide.
    // The text is anchored at its middle, hence 73 + 47 = 120.
    EXPECT_EQ (entities[3].getInt (10), 73 + 47);
    EXPECT_EQ (entities[3].getInt (20), 968 - 7);
    EXPECT_EQ (entities[3].getInt (41), 94);
    // The font size of 15 is halved in whole numbers, which gives 7.
    EXPECT_EQ (entities[3].get (40), "7");
    EXPECT_EQ (entities[3].getInt (71), 5);
    EXPECT_EQ (entities[3].getInt (420), 0xFFFF00);
    // One handle is used per entity: 1000 + 4.
    EXPECT_EQ (handles, 1004);
}
