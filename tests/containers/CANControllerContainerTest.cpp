#include "containers/XCANControllerContainer.h"
#include "containers/XControlPanelCANContainer.h"
#include "model/XObjectPropertyTable.h"

#include "XContainerTestObjects.h"
#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"

namespace
{
    constexpr int canController = 130025;
    constexpr int canPanel = 130024;

    constexpr const char* createFailure = "XCANControllerContainer::XcreateSpecificChild: Error creating child web panel :";

    /** A CAN controller with stand-ins for the CAN panel controls and the editors. */
    struct CANFixture
    {
        PanelFixture panels;
        // The registrations last as long as the fixture. They are declared before the controller,
        // so they are in place when it creates children and are withdrawn after it is gone.
        XScopedClassRegistration buttons { "XControlCANButtonComponent", makePlainCreator<XControlDouble>() };
        XScopedClassRegistration dials { "XControlCANDialComponent", makePlainCreator<XControlDouble>() };
        XScopedClassRegistration canEditors { "XMiniControlPanelEditor", makeEditorCreator() };

        std::unique_ptr<XCANControllerContainer> controller = createObjectAs<XCANControllerContainer> (canController);

        /** A CAN panel on the bus, added without a layout. */
        XControlPanelCANContainer* addPanel (int busID, const juce::String& name = "Panel")
        {
            auto panel = createObjectAs<XControlPanelCANContainer> (canPanel, controller.get());
            // The name comes first, because XsetBusID appends the suffix to the name the panel has
            // at that moment. In the other order XsetName would wipe it out.
            panel->XsetName (name);
            panel->XsetBusID ((juce::uint8) busID);
            // Taken before the move, which empties the local owner. The controller owns the panel
            // from then on, so the returned pointer is valid as long as the fixture's controller
            // keeps it.
            auto* added = panel.get();
            controller->XaddChild (std::move (panel));
            return added;
        }
    };

    juce::String savedPanel (const XBaseObject& object)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (object.XsaveXML (out, true, false, false));
        return out.toString();
    }
}

TEST (CANControllerContainer, GivesTheLowestBusIDThatNoPanelUses)
{
    struct Case { const char* name; std::vector<int> used; int expected; };

    // The lowest unused ID wins, whatever order the panels were added in: 0, 1 and 3 in use give
    // 2, while 3 and 1 give 0. With all sixteen taken the answer is 99, which lies outside the
    // valid range, so callers must check for it.
    std::vector<Case> cases {
        { "empty controller", {}, 0 },
        { "a gap", { 0, 1, 3 }, 2 },
        { "a gap at the start", { 3, 1 }, 0 },
        { "one to fifteen", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, 0 },
        { "all but fifteen", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }, 15 },
        { "all sixteen", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, 99 },
    };

    for (const auto& c : cases)
    {
        // A new controller for each case, since panels left from the case before would occupy bus
        // IDs.
        CANFixture fixture;

        for (int busID : c.used)
            fixture.addPanel (busID);

        EXPECT_EQ (fixture.controller->XgetNextFreeBusID(), c.expected) << c.name;

        // Checks all sixteen IDs, so a bus wrongly reported as taken is found as well as one
        // wrongly reported as free.
        for (int busID = 0; busID <= 15; ++busID)
            EXPECT_EQ (fixture.controller->XisBusIDFree (busID), std::find (c.used.begin(), c.used.end(), busID) == c.used.end())
                << c.name << " bus " << busID;
    }
}

TEST (CANControllerContainer, BuildsEachEmbeddedLayoutAsANamedPanelOnItsBus)
{
    struct Case { const char* resource; int controls; };

    // The control counts tell the layouts apart: five for the first, four and one for the others.
    for (const auto& c : { Case { "CAN_S4K1_xml", 5 }, Case { "CAN_S4_xml", 4 }, Case { "CAN_K1_xml", 1 } })
    {
        // Declared before the fixture, so it is in place before the controller is created and
        // remains until after it is destroyed.
        XScopedShippedDefinitions definitions;
        CANFixture fixture;
        XLogCapture log;

        auto* panel = fixture.controller->XcreateSpecificChild (c.resource, "Lobby", 4);

        ASSERT_NE (panel, nullptr) << c.resource;
        EXPECT_EQ (panel->XgetName(), "Lobby (ID:4)") << c.resource;
        EXPECT_EQ (panel->XgetBusID(), 4) << c.resource;
        EXPECT_EQ (panel->XgetResourceName(), c.resource);
        EXPECT_EQ (panel->XgetChildCount(), c.controls) << c.resource;
        EXPECT_EQ (panel->XgetContainerWidth(), 400) << c.resource << ": a new panel's editor shows the whole layout";
        EXPECT_EQ (panel->XgetContainerHeight(), 400) << c.resource;
        EXPECT_EQ (fixture.controller->XgetChildCount(), 1) << c.resource;
        EXPECT_FALSE (fixture.controller->XisBusIDFree (4)) << c.resource;
        // Even a successful build could log a complaint, so the log has to be empty as well.
        EXPECT_TRUE (log.getLines().isEmpty()) << c.resource << ": " << log.getLines().joinIntoString ("\n");
    }
}

TEST (CANControllerContainer, RefusesABusIDAbove15AndALayoutThatDoesNotLoad)
{
    // A null loaderLine means that no line from the loader is looked for; the bus ID cases use
    // this.
    struct Case { const char* name; const char* resource; int busID; const char* loaderLine; };

    // Valid bus IDs end at 15. The values 255 and -1 are the same in eight bits, so the failure
    // line, which must show the number as passed in, needs the full int.
    const Case cases[] {
        { "bus 16", "CAN_S4_xml", 16, nullptr },
        { "bus 255", "CAN_K1_xml", 255, nullptr },
        { "negative bus", "CAN_K1_xml", -1, nullptr },
        { "missing resource", "CAN_S8_xml", 2,
          "XControlPanelCANContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:CAN_S8_xml" },
        { "layout of another panel kind", "PanelMini_Mini_K1_xml", 2,
          "XControlPanelCANContainer->XloadContainerXMLFromResource: Node NOT found:" },
    };

    for (const auto& c : cases)
    {
        CANFixture fixture;
        XLogCapture log;

        EXPECT_EQ (fixture.controller->XcreateSpecificChild (c.resource, "N", c.busID), nullptr) << c.name;
        // A panel that failed to load must not remain in the controller, where it would hold its
        // bus ID.
        EXPECT_EQ (fixture.controller->XgetChildCount(), 0) << c.name;
        // For the first case the whole line ends in "web panel :CAN_S4_xml ID :16".
        EXPECT_TRUE (log.hasMessage (createFailure + juce::String (c.resource) + " ID :" + juce::String (c.busID)))
            << c.name << ": " << log.getLines().joinIntoString ("\n");

        if (c.loaderLine != nullptr)
        {
            const auto lines = log.getMessages();
            // Compares the start of the line alone, so details the loader adds after it do not
            // matter.
            EXPECT_TRUE (std::any_of (lines.begin(), lines.end(),
                                      [&] (const juce::String& line) { return line.startsWith (c.loaderLine); }))
                << c.name << ": " << lines.joinIntoString ("\n");
        }
    }
}

TEST (CANControllerContainer, MakesNoDefaultChild)
{
    CANFixture fixture;
    XLogCapture log;

    EXPECT_EQ (fixture.controller->XcreateDefaultChild(), nullptr);
    EXPECT_EQ (fixture.controller->XgetChildCount(), 0);
    EXPECT_TRUE (log.hasMessage ("XCANControllerContainer::XcreateDefaultChild: CAN Controller does not support create default child"));
}

TEST (CANControllerContainer, OpensOneCANPanelEditorPerCANPanel)
{
    CANFixture fixture;
    auto* first = fixture.addPanel (0);
    // A plain control placed between the two panels. Editors follow the order of the CAN panels
    // and leave no gap, so editors[1] belongs to the third child.
    fixture.panels.addChild (*fixture.controller, fixture.controller.get(), PanelTypes::control);
    auto* second = fixture.addPanel (1);

    // Starts at a value that differs from the expected 1, so the check proves that the call wrote
    // it.
    int kind = -1;
    juce::OwnedArray<XBaseObject> editors;
    EXPECT_TRUE (fixture.controller->XcreateObjectEditor (nullptr, kind, editors));

    EXPECT_EQ (kind, 1);
    ASSERT_EQ (editors.size(), 2) << "only CAN panels get editors";
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), 220019);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (editors[0])->subject, first);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (editors[1])->subject, second);

    auto single = fixture.controller->XcreateObjectEditorForChild (nullptr, second);
    ASSERT_NE (single, nullptr);
    EXPECT_EQ (single->XgetObjectTypeID(), 220019);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (single.get())->subject, second);
}

TEST (CANControllerContainer, OpensNoEditorForAChildThatIsNoCANPanelOfItsOwn)
{
    CANFixture fixture;
    auto* control = fixture.panels.addChild (*fixture.controller, fixture.controller.get(), PanelTypes::control);
    // A second controller supplies a real CAN panel with the wrong parent. Being of the right kind
    // is not enough; the child has to belong to the controller that is asked.
    CANFixture other;
    auto* foreign = other.addPanel (3);

    // The casts give the list a single element type. Null is treated like any other child that
    // isn't found.
    for (XBaseObject* child : { (XBaseObject*) control, (XBaseObject*) foreign, (XBaseObject*) nullptr })
    {
        // A new capture for each child, so the message of one can't satisfy the check for the
        // next.
        XLogCapture log;
        EXPECT_EQ (fixture.controller->XcreateObjectEditorForChild (nullptr, child), nullptr);
        EXPECT_TRUE (log.hasMessage ("XCANControllerContainer->XcreateObjectEditorForChild: Child not found!"));
    }
}

//==============================================================================
TEST (ControlPanelCANContainer, KeepsOneBusSuffixWhenTheBusIDIsSetAgainOrChanged)
{
    CANFixture fixture;
    auto* panel = fixture.addPanel (4, "Lobby");
    EXPECT_EQ (panel->XgetName(), "Lobby (ID:4)");

    // Appending without first removing the old suffix would give "Lobby (ID:4) (ID:4)".
    panel->XsetBusID (4);
    EXPECT_EQ (panel->XgetName(), "Lobby (ID:4)") << "the same bus keeps one suffix";

    panel->XsetBusID (5);
    EXPECT_EQ (panel->XgetName(), "Lobby (ID:5)") << "a moved panel loses its earlier suffix";
    EXPECT_EQ (panel->XgetBusID(), 5);
}

TEST (ControlPanelCANContainer, ReplacesTheSuffixOfTheLoadedBusIDWhenMovedAfterLoading)
{
    CANFixture fixture;
    auto panel = createObjectAs<XControlPanelCANContainer> (canPanel);
    // The file already holds the name with its suffix, so the loaded bus ID has to be known for
    // the next move to recognise and replace "(ID:4)".
    auto element = juce::parseXML ("<CAN_PANEL NAME=\"Lobby (ID:4)\" BUS_ID=\"4\" RESOURCE=\"CAN_K1_xml\"></CAN_PANEL>");
    ASSERT_TRUE (panel->XloadXML (*element));

    panel->XsetBusID (7);
    EXPECT_EQ (panel->XgetName(), "Lobby (ID:7)");
}

TEST (ControlPanelCANContainer, AlwaysSavesBusIDAndResourceAndReadsThemBack)
{
    struct Case { const char* name; int busID; juce::String resource; const char* written; };

    // Bus 0 and an empty resource are written out too instead of being left out as defaults. The
    // last case needs escaping, or the saved text would not parse again.
    const Case cases[] {
        { "empty resource", 0, {}, " BUS_ID=\"0\" RESOURCE=\"\"" },
        { "a layout", 15, "CAN_S4K1_xml", " BUS_ID=\"15\" RESOURCE=\"CAN_S4K1_xml\"" },
        { "markup in the name", 3, "a\"b<c>&d", " BUS_ID=\"3\" RESOURCE=\"a&quot;b&lt;c&gt;&amp;d\"" },
    };

    for (const auto& c : cases)
    {
        CANFixture fixture;
        auto* panel = fixture.addPanel (c.busID, "P");
        panel->XsetResourceName (c.resource);

        const auto text = savedPanel (*panel);
        EXPECT_TRUE (text.contains (c.written)) << c.name << ": " << text;
        EXPECT_TRUE (text.contains ("<CAN_PANEL ")) << c.name;
        EXPECT_TRUE (text.contains ("</CAN_PANEL>")) << c.name;

        // The saved text goes through a real parser into a new panel, so an error in writing can't
        // be hidden by values the first panel still holds.
        auto element = juce::parseXML (text);
        ASSERT_NE (element, nullptr) << c.name << ": " << text;
        auto loaded = createObjectAs<XControlPanelCANContainer> (canPanel);
        ASSERT_TRUE (loaded->XloadXML (*element)) << c.name;
        EXPECT_EQ (loaded->XgetBusID(), c.busID) << c.name;
        EXPECT_EQ (loaded->XgetResourceName(), c.resource) << c.name;
        // The name was saved with its suffix; loading must not append a second one.
        EXPECT_EQ (loaded->XgetName(), "P (ID:" + juce::String (c.busID) + ")") << c.name;
    }
}

TEST (ControlPanelCANContainer, ReadsAbsentValuesAsBusZeroAndNoResource)
{
    CANFixture fixture;
    auto panel = createObjectAs<XControlPanelCANContainer> (canPanel);
    // Values other than the defaults are set first, so the zero and the empty text below prove
    // that loading resets what the element leaves out.
    panel->XsetBusID (9);
    panel->XsetResourceName ("CAN_S4_xml");

    auto element = juce::parseXML ("<CAN_PANEL NAME=\"P\"></CAN_PANEL>");
    ASSERT_TRUE (panel->XloadXML (*element));
    EXPECT_EQ (panel->XgetBusID(), 0);
    EXPECT_TRUE (panel->XgetResourceName().isEmpty());
}

TEST (ControlPanelCANContainer, OffersNeitherPasswordNorLogoutRows)
{
    CANFixture fixture;
    auto panel = createObjectAs<XControlPanelCANContainer> (canPanel);
    // Password and logout values are present in the element, so the empty rows below can't be
    // explained by missing data.
    auto element = juce::parseXML ("<CAN_PANEL NAME=\"P (ID:1)\" PASSWORD=\"pw\" AUTO_LOGOUT=\"TRUE\"></CAN_PANEL>");
    ASSERT_TRUE (panel->XloadXML (*element));

    XObjectPropertyTable table;
    ASSERT_TRUE (panel->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (1)->XgetValue().toString(), "P (ID:1)");

    // Row 1 holds the name, which shows that the table was filled; these rows must stay without a
    // value all the same.
    for (int row : { 70, 151, 152 })
        EXPECT_FALSE (table.XgetEntry (row)->XhasValue()) << row;
}

TEST (ControlPanelCANContainer, SharesTheMiniPanelKindBit)
{
    CANFixture fixture;
    auto* panel = fixture.addPanel (1);
    // The mask has one bit per kind: 1 << 5 is 32 and matches, while the neighbouring 1 << 4 is 16
    // and does not.
    EXPECT_TRUE (panel->XisContainerKindInMask (1 << 5));
    EXPECT_FALSE (panel->XisContainerKindInMask (1 << 4));
}
