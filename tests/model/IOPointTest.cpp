/*
 * Exercises the connection points of components: which links a point accepts, who owns them, how
 * they are saved, loaded and copied, and how labels, numbers and exports follow them. A point that
 * a link leaves owns it, while the point it arrives at merely refers to it, and most of the
 * removal and copy tests turn on that difference. Small cases build loose points and links by
 * hand; the others take components from a fixture that joins them through real links. Refusals are
 * checked twice, by the returned value and by the logged message. Change messages arrive
 * asynchronously, so they have to be dispatched before they are counted.
 */
#include "model/XIO.h"
#include "model/XLink.h"
#include "model/XObjectPropertyTable.h"

#include "XComponentTestObjects.h"
#include "XDXFEntities.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

namespace
{
    // Short names for the directions, held as int because the tables and makePoint pass them that
    // way. In saved elements they appear as 0, 1 and 2 in the IO attribute.
    constexpr int IN = XIO::input, OUT = XIO::output, INOUT = XIO::inOut;

    /** A plain link made through the factory, owned by the test until a point takes it. */
    std::unique_ptr<XLink> makeLink (XBaseObject* parent = nullptr)
    {
        return createObjectAs<XLink> (XIO::plainLinkTypeID, parent);
    }

    /** A plain point of the direction, not in any component. */
    std::unique_ptr<XIO> makePoint (int direction, int number = 0)
    {
        auto point = createObjectAs<XIO> (XIO::plainPointTypeID);
        point->setDirection (direction);
        point->setNumber (number);
        return point;
    }

    // Malformed text gives null, and several callers dereference the result at once, so the markup
    // they pass has to be well formed.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return juce::parseXML (text);
    }

    // Components that pass labels on (70002), stop them (70003), or have no
    // definition at all (70001).
    const char* const propagationDefinitions =
        "<DEFINITION ID=\"70002\" NAME=\"Pass\" DESC=\"Pass\"><IO SUPPORT_PROPAGATE=\"TRUE\"/></DEFINITION>"
        "<DEFINITION ID=\"70003\" NAME=\"Stop\" DESC=\"Stop\"><IO SUPPORT_PROPAGATE=\"FALSE\"/></DEFINITION>";

    // 70001 is deliberately missing from the definitions above, which makes it the type for
    // components without a definition.
    constexpr int plainType = 70001, passType = 70002, stopType = 70003;
}

//==============================================================================
TEST (IOPoint, AnInputTakesOneLinkAndAcceptsTheSameOneAgain)
{
    // The fixture is declared ahead of the points and links, so it is destroyed after them.
    XLinkFixture fixture;
    auto point = makePoint (IN);
    auto first = makeLink();
    auto second = makeLink();
    XLogCapture log;

    // The link is passed with get and not released, because an input does not take ownership. A
    // second link is refused without displacing the first, whereas offering the first again counts
    // as success.
    EXPECT_TRUE (point->XaddInputLink (first.get()));
    EXPECT_FALSE (point->XaddInputLink (second.get()));
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XaddInputLink: Input alrady connected, cannot add link: 0"));
    EXPECT_TRUE (point->XaddInputLink (first.get()));

    EXPECT_EQ (point->getInputLink(), first.get());
    EXPECT_TRUE (point->isConnected());
}

TEST (IOPoint, AnOutputListsALinkOnce)
{
    XLinkFixture fixture;
    auto point = makePoint (OUT, 3);
    auto link = makeLink (point.get());
    XLogCapture log;

    // The test gives up the link only after the point has accepted it. Were the add to fail, the
    // assertion would leave the test with the unique_ptr still in charge of the link.
    ASSERT_TRUE (point->XaddOutputLink (link.get()));
    auto* attached = link.release();

    // A repeated add succeeds with a warning and leaves one entry. Since the point owns its output
    // links, a second entry for the same one would put its deletion at risk of happening twice.
    EXPECT_TRUE (point->XaddOutputLink (attached));
    EXPECT_EQ (point->getOutputLinks().size(), 1);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogWarning, "XIO::XaddOutputLink: IO point already has the link added to point: 3"));
}

TEST (IOPoint, LinksAreAttachedOnlyWhereTheirDirectionAllows)
{
    XLinkFixture fixture;

    // A member function pointer lets one loop drive the adding and removing calls, which share the
    // same signature.
    struct Case
    {
        const char* name;
        int direction;
        bool (XIO::*attach) (XLink*);
        const char* message;
    };

    // An in/out point refuses a plain output link too, because it keeps separate lists for links
    // that leave and links that arrive. The last two rows show that removal checks the direction
    // as well. The texts are compared as they are logged, including their spelling.
    const Case cases[] =
    {
        { "output link on an input", IN, &XIO::XaddOutputLink, "XIO::XaddOutputLink: Wrong point type cannot add output to input point: 0" },
        { "output link on an in/out point", INOUT, &XIO::XaddOutputLink, "XIO::XaddOutputLink: Wrong point type cannot add output to input point: 0" },
        { "input link on an output", OUT, &XIO::XaddInputLink, "XIO::XaddInputLink: Wrong point type cannot add input link pointer to point: 0" },
        { "in/out source link on an output", OUT, &XIO::XaddInOutSourceLink, "XIO::XaddInOutSourceLink: Wrong point type cannot add INOUT link to point: 0" },
        { "in/out source link on an input", IN, &XIO::XaddInOutSourceLink, "XIO::XaddInOutSourceLink: Wrong point type cannot add INOUT link to point: 0" },
        { "in/out destination link on an input", IN, &XIO::XaddInOutDestLink, "XIO::XaddInOutDestLink: Wrong point type cannot add INOUT link to point: 0" },
        { "removing an output link from an input", IN, &XIO::XremoveOutputLink, "XIO::XremoveOutputLink: Wrong point type cannot remote output to input point: 0" },
        { "removing an input link from an output", OUT, &XIO::XremoveInputLink, "XIO::XremoveInputLink: Wrong point type cannot remove input to output point: 0" },
    };

    for (const auto& c : cases)
    {
        auto point = makePoint (c.direction);
        auto link = makeLink();
        XLogCapture log;

        EXPECT_FALSE (((*point).*c.attach) (link.get())) << c.name;
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, c.message)) << c.name;
        EXPECT_FALSE (point->isConnected()) << c.name;
        // A refused call must leave no trace: neither a stored link nor a connected state.
        EXPECT_TRUE (point->getOutputLinks().isEmpty() && point->getInputLink() == nullptr) << c.name;
    }
}

TEST (IOPoint, AnInOutPointStaysConnectedUntilItsLastLinkGoes)
{
    XLinkFixture fixture;
    auto point = makePoint (INOUT);
    auto arriving = makeLink();
    auto leaving = makeLink (point.get());

    // The arriving link goes into the destination list and the leaving one into the source list.
    // The connected state depends on both, so it may fall only when the second of them has gone.
    ASSERT_TRUE (point->XaddInOutDestLink (arriving.get()));
    ASSERT_TRUE (point->XaddInOutSourceLink (leaving.get()));

    EXPECT_TRUE (point->XremoveInOutDestLink (arriving.get()));
    EXPECT_TRUE (point->isConnected()) << "one link is left";

    EXPECT_TRUE (point->XremoveInOutSourceLink (leaving.get()));
    EXPECT_FALSE (point->isConnected());
    EXPECT_TRUE (point->getInOutSourceLinks().isEmpty()) << "detaching never deletes: the test still owns it";

    XLogCapture log;
    // The link has already been taken out, so the list no longer holds it and the removal is an
    // error.
    EXPECT_FALSE (point->XremoveInOutSourceLink (leaving.get()));
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XremoveInOutSourceLink: Cannot remove output link for point: 0"));
    // An in/out point passes the direction check of XremoveInputLink, unlike an output. The call
    // then fails because the link is not held as an input link, and that is logged as a warning
    // and not as an error.
    EXPECT_FALSE (point->XremoveInputLink (arriving.get()));
    EXPECT_TRUE (loggedAt (log, XUtility::XlogWarning, "XIO::XremoveInputLink: Cannot remove input link for point : 0"));
}

TEST (IOPoint, RemovingAllLinksOfAnInOutPointDetachesEveryArrivingLinkFromItsSource)
{
    XLinkFixture fixture;
    auto* destination = fixture.addComponent();
    auto* target = destination->addPoint (XIO::plainPointTypeID, INOUT);

    juce::Array<XIO*> sources;

    // Three arriving links are used so that a removal which skips entries while the list shrinks
    // would leave at least one behind.
    for (int i = 0; i < 3; ++i)
    {
        auto* component = fixture.addComponent();
        auto* source = component->addPoint (XIO::plainPointTypeID, INOUT);
        // Each link is created at its source, which owns it, and is registered with the
        // destination through the component identifiers and point indexes.
        ASSERT_NE (source->XcreateNewInputAndOutputSourceLink (component->XgetComponentID(), 0,
                                                               destination->XgetComponentID(), 0), nullptr);
        sources.add (source);
    }

    ASSERT_EQ (target->getInOutDestinationLinks().size(), 3);

    // The call is made at the end that owns none of these links, so it has to reach back to each
    // source and let the link go there. Otherwise the sources would still report themselves as
    // connected.
    target->XremoveAllLinks();

    EXPECT_TRUE (target->getInOutDestinationLinks().isEmpty());
    EXPECT_FALSE (target->isConnected());

    for (auto* source : sources)
    {
        EXPECT_TRUE (source->getInOutSourceLinks().isEmpty());
        EXPECT_FALSE (source->isConnected());
    }
}

TEST (IOPoint, AnUnjoinedCopyOfALinkIsDeletedWithItsPointsLinks)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    ASSERT_NE (XLinkFixture::connect (*from, 0, *to, 0), nullptr);

    // A deep copy's links know their ends by identifier only.
    auto copy = makePoint (OUT);
    // The second argument asks for a deep clone, which gives the copy its own link carrying the
    // same identifiers but no pointers to the end points.
    from->XgetOutputPoint (0)->XobjectClone (*copy, true);
    ASSERT_EQ (copy->getOutputLinks().size(), 1);

    // With no joined ends to go through, the point has to dispose of the link itself. Looking the
    // ends up by identifier would find the original's destination and could disturb its
    // connection.
    copy->XremoveAllLinks();

    EXPECT_TRUE (copy->getOutputLinks().isEmpty());
    EXPECT_FALSE (copy->isConnected());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), from->XgetOutputPoint (0)->getOutputLinks()[0])
        << "the original stays joined";
}

TEST (IOPoint, ALinkWhoseEndsNameOtherComponentsStaysWithItsSourcePoint)
{
    XLinkFixture fixture;
    auto* owner = fixture.addComponent (0, 1);
    auto* elsewhere = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);

    // A damaged file: the link sits at the owner's output but names another source.
    auto link = makeLink (owner->XgetOutputPoint (0));
    // The source identifier now disagrees with the point that holds the link, so following it
    // leads to a component that does not have the link in its list.
    link->setSourceID (elsewhere->XgetComponentID());
    link->setDestinationID (to->XgetComponentID());
    ASSERT_TRUE (owner->XgetOutputPoint (0)->XaddOutputLink (link.get()));
    auto* attached = link.release();
    // Reconnecting resolves the destination identifier and puts the link on the input of the
    // destination, which the next assertion confirms before the removal begins.
    ASSERT_TRUE (attached->XreConnectLinks());
    ASSERT_EQ (to->XgetInputPoint (0)->getInputLink(), attached);

    // The removal starts at the destination and finds the named source without this link. It may
    // then do no more than clear the input: deleting the link would leave the real owner with a
    // dangling pointer in its list.
    to->XremoveAllLinks();

    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    ASSERT_EQ (owner->XgetOutputPoint (0)->getOutputLinks().size(), 1) << "not deleted under its owner";
    EXPECT_EQ (owner->XgetOutputPoint (0)->getOutputLinks()[0], attached);
}

//==============================================================================
TEST (IOPoint, AttributesAreWrittenOnlyWhenSetInTheirFixedOrder)
{
    XLinkFixture fixture;
    auto point = makePoint (IN);

    // Values equal to 0 or empty are left out, so a plain input saves nothing but its definition
    // identifier.
    EXPECT_EQ (savedAttributes (*point), " DEF_ID=\"80000\"") << "input, number 0, type 0: nothing more";

    point->xsetLabel ("A&B");
    point->XsetBaseLabel ("Base <1>");
    point->setGroupType (2);
    point->setGroupIndex (3);
    point->setPointType (6);
    point->setDirection (OUT);
    point->setNumber (4);

    // The text is compared as a whole, so the order of the attributes counts along with their
    // values. The ampersand and angle brackets have to come out escaped.
    EXPECT_EQ (savedAttributes (*point),
               " DEF_ID=\"80000\" LBL=\"A&amp;B\" BLBL=\"Base &lt;1&gt;\" GT=\"2\" GI=\"3\" PT=\"6\" IO=\"1\" NU=\"4\"");
}

TEST (IOPoint, LoadingKeepsTheKindsTypeAndDirectionWhenTheFileLeavesThemOut)
{
    XLinkFixture fixture;

    // The type and direction are those expected after loading into a point that starts as an
    // output of type 17.
    struct Case
    {
        const char* name;
        const char* attributes;
        int type;
        int direction;
    };

    // PT 20 and IO 99 are treated as if the attributes were missing, so the point keeps 17 and
    // OUT. Explicit zeros are honoured, which separates them from absent attributes even though
    // saving does not write zeros.
    const Case cases[] =
    {
        { "absent", "", 17, OUT },
        { "the absent marks themselves", " PT=\"20\" IO=\"99\"", 17, OUT },
        { "given", " PT=\"18\" IO=\"2\"", 18, INOUT },
        { "input and type 0", " PT=\"0\" IO=\"0\"", 0, IN },
    };

    for (const auto& c : cases)
    {
        auto point = makePoint (OUT);
        // The starting type and direction both differ from 0, so a value that was kept can be told
        // from one that was reset.
        point->setPointType (17);
        auto element = parse (juce::String ("<LA_OUT DEF_ID=\"80000\" NU=\"3\" GT=\"5\" GI=\"6\" LBL=\"x &amp; y\" BLBL=\"b\"")
                              + c.attributes + "/>");

        ASSERT_TRUE (point->XloadXML (*element)) << c.name;
        EXPECT_EQ (point->getPointType(), c.type) << c.name;
        EXPECT_EQ (point->getDirection(), c.direction) << c.name;
        EXPECT_EQ (point->getNumber(), 3) << c.name;
        EXPECT_EQ (point->getGroupType(), 5) << c.name;
        EXPECT_EQ (point->getGroupIndex(), 6) << c.name;
        EXPECT_EQ (point->getLabel(), "x & y") << c.name;
        EXPECT_EQ (point->getBaseLabel(), "b") << c.name;
    }
}

TEST (IOPoint, OldLinkElementsBecomeLinksWhereTheyLeave)
{
    XLinkFixture fixture;
    const juce::String links ("<LNK DEF_ID=\"90000\" SRCID=\"1\" DSTID=\"2\"/><LNK DEF_ID=\"90000\" SRCID=\"1\" DSTID=\"3\"/>");

    // The point begins as an input and becomes an output through the IO attribute. The direction
    // therefore has to be read before the links are placed, or they would be dropped as they are
    // for an input.
    auto output = makePoint (IN);
    ASSERT_TRUE (output->XloadXML (*parse ("<P IO=\"1\">" + links + "</P>")));
    ASSERT_EQ (output->getOutputLinks().size(), 2);
    EXPECT_EQ (output->getOutputLinks()[1]->getDestinationID(), 3);
    EXPECT_EQ (output->getOutputLinks()[0]->XgetParentObject(), output.get());
    EXPECT_TRUE (output->isConnected());

    auto inOut = makePoint (IN);
    // For an in/out point the same elements go to its source list, because a link is stored at the
    // point it leaves.
    ASSERT_TRUE (inOut->XloadXML (*parse ("<P IO=\"2\">" + links + "</P>")));
    EXPECT_EQ (inOut->getInOutSourceLinks().size(), 2);
    EXPECT_TRUE (inOut->getOutputLinks().isEmpty());

    auto input = makePoint (IN);
    // Without an IO attribute the point stays an input. Its link elements are skipped, and the
    // load still succeeds.
    ASSERT_TRUE (input->XloadXML (*parse ("<P>" + links + "</P>")));
    EXPECT_FALSE (input->isConnected()) << "an input owns no links";
}

TEST (IOPoint, AnOldLinkThatCannotBeMadeFailsTheLoad)
{
    XLinkFixture fixture;
    auto point = makePoint (IN);
    // The factory registered here for XLink returns null, so the LNK element cannot become an
    // object. The point is made beforehand and is not affected.
    XScopedClassRegistration unregistered { "XLink", [] (XBaseObject*, void*) { return std::unique_ptr<XBaseObject>(); } };
    XLogCapture log;

    EXPECT_FALSE (point->XloadXML (*parse ("<P IO=\"1\" NU=\"4\"><LNK/></P>")));
    // The message names point 4, which shows that NU has been read by the time the links are made.
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XloadXML: Error loading OLD Link for point #4"));
    EXPECT_TRUE (point->getOutputLinks().isEmpty());
}

TEST (IOPoint, ASavedPointHoldsTheElementsOfTheLinksItOwns)
{
    XLinkFixture fixture;
    auto point = makePoint (OUT, 1);
    auto link = makeLink (point.get());
    // Only the destination is set, so the saved link shows DSTID and leaves out the source
    // attributes, which keep their defaults.
    link->setDestinationID (7);
    ASSERT_TRUE (point->XaddOutputLink (link.release()));

    // The helper returns the attributes of the point and then those of its link, each closed by an
    // angle bracket, so the nesting order is part of the comparison.
    EXPECT_EQ (savedElement (*point), " DEF_ID=\"80000\" IO=\"1\" NU=\"1\"> DEF_ID=\"90000\" DSTID=\"7\">");
}

//==============================================================================
TEST (IOPoint, ALabelOfBlanksIsStoredEmpty)
{
    XLinkFixture fixture;
    auto point = makePoint (IN);

    // Text made up solely of blanks counts as no label. The next case shows that blanks around
    // other characters are kept, so this is not a general trim.
    point->xsetLabel (" \t ");
    EXPECT_EQ (point->getLabel(), "");

    point->xsetLabel (" a ");
    EXPECT_EQ (point->getLabel(), " a ");

    // With an empty label the point displays its base label. A stored run of blanks would block
    // this fallback.
    point->XsetBaseLabel ("Left");
    point->xsetLabel ("");
    EXPECT_EQ (point->XgetDisplayLabel(), "Left");
}

TEST (IOPoint, TheLabelRowRenamesOnlyThePoint)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    XLinkFixture::connect (*from, 0, *to, 0);
    auto* output = from->XgetOutputPoint (0);

    XObjectPropertyTable table;
    // An output offers two label rows: one for its own name and one that carries the name on to
    // the points downstream.
    ASSERT_TRUE (output->XfillPropertyList (table, true, true));
    EXPECT_TRUE (table.XgetEntry (XIO::labelRow)->XhasValue());
    EXPECT_TRUE (table.XgetEntry (XIO::propagatedLabelRow)->XhasValue());

    XObjectPropertyTable inputTable;
    to->XgetInputPoint (0)->XfillPropertyList (inputTable, true, true);
    EXPECT_FALSE (inputTable.XgetEntry (XIO::propagatedLabelRow)->XhasValue()) << "inputs offer no propagation";

    // Creating the link marked both.
    output->xsetModifiedFlag (false);
    from->xsetModifiedFlag (false);
    // The plain label row writes to this point and nowhere else, so the connected input keeps its
    // empty label. Both modified flags were cleared just before, which means the marks seen below
    // come from this edit.
    EXPECT_TRUE (output->XsetPropertyValue (XIO::labelRow, "Main"));

    EXPECT_EQ (output->getLabel(), "Main");
    EXPECT_EQ (to->XgetInputPoint (0)->getLabel(), "");
    EXPECT_TRUE (output->XisModified());
    EXPECT_TRUE (from->XisModified()) << "the mark reaches the component";
    // The row was not offered for the input, and setting it anyway is refused.
    EXPECT_FALSE (to->XgetInputPoint (0)->XsetPropertyValue (XIO::propagatedLabelRow, "x"));
}

TEST (IOPoint, APropagatedLabelRenamesDownstreamUntilAComponentWithoutPropagation)
{
    // The definitions are declared before the fixture, so they are in place while the components
    // exist.
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;
    auto* source = fixture.addComponent (0, 1, plainType);
    auto* pass = fixture.addComponent (1, 1, passType);
    auto* stop = fixture.addComponent (1, 1, stopType);
    auto* end = fixture.addComponent (1, 0, passType);
    // The chain runs source, pass, stop, end. The last component would pass labels on by its type,
    // so its empty label shows that the walk ended at stop and not for lack of a willing receiver.
    XLinkFixture::connect (*source, 0, *pass, 0);
    XLinkFixture::connect (*pass, 0, *stop, 0);
    XLinkFixture::connect (*stop, 0, *end, 0);

    // The walk crosses a link to its input, then moves from that input to the output of the same
    // number where the component allows it. The source itself has no definition, yet its output
    // can still start the walk.
    EXPECT_TRUE (source->XgetOutputPoint (0)->XsetPropertyValue (XIO::propagatedLabelRow, "Mix"));

    EXPECT_EQ (source->XgetOutputPoint (0)->getLabel(), "Mix");
    EXPECT_EQ (pass->XgetInputPoint (0)->getLabel(), "Mix");
    EXPECT_EQ (pass->XgetOutputPoint (0)->getLabel(), "Mix") << "the paired output of a pass-through module";
    EXPECT_EQ (stop->XgetInputPoint (0)->getLabel(), "Mix") << "an input downstream is renamed";
    EXPECT_EQ (stop->XgetOutputPoint (0)->getLabel(), "") << "SUPPORT_PROPAGATE=\"FALSE\" ends the walk";
    EXPECT_EQ (end->XgetInputPoint (0)->getLabel(), "");
}

TEST (IOPoint, ALabelPropagatedFromAnInputGoesRoundASignalLoopOnce)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;
    auto* first = fixture.addComponent (1, 1, passType);
    auto* second = fixture.addComponent (1, 1, passType);
    auto* link = XLinkFixture::connect (*first, 0, *second, 0);
    // This second link closes the circle: first feeds second, and second feeds first.
    XLinkFixture::connect (*second, 0, *first, 0);

    // From the link's destination on, nothing but the visited points ends the walk.
    EXPECT_TRUE (link->XsetPropertyValue (XLink::propagatedLabelRow, "Loop"));

    for (auto* component : { first, second })
    {
        EXPECT_EQ (component->XgetInputPoint (0)->getLabel(), "Loop");
        EXPECT_EQ (component->XgetOutputPoint (0)->getLabel(), "Loop");
    }

    // The label starts at the input of second and comes back to it after passing through first.
    // Without a record of visited points the walk would go round again, and this count would rise
    // above 1.
    EXPECT_EQ (second->validateRequests, 1) << "each point of the loop is asked once";
}

TEST (IOPoint, ALabelRefusedDownstreamIsShownAndChangesNothing)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;
    XFakeMessageBoxPresenter boxes;
    auto* source = fixture.addComponent (0, 1, plainType);
    auto* pass = fixture.addComponent (1, 1, passType);
    auto* refusing = fixture.addComponent (1, 0, plainType);
    // The component at the end of the chain refuses one particular text and supplies the message
    // to be shown for it.
    refusing->refusedLabel = "Taken";
    refusing->refusalText = "Label Taken is in use";
    XLinkFixture::connect (*source, 0, *pass, 0);
    XLinkFixture::connect (*pass, 0, *refusing, 0);
    // Making the connection marks the point as modified, so the flag is cleared here for the final
    // check to mean something.
    source->XgetOutputPoint (0)->xsetModifiedFlag (false);

    // The refusal comes from the far end, and yet the nearer points of pass are still empty
    // afterwards. The whole path is therefore asked before the first label is written, which
    // spares the code from having to undo a partial rename.
    EXPECT_FALSE (source->XgetOutputPoint (0)->XsetPropertyValue (XIO::propagatedLabelRow, "Taken"));

    // Exactly one box appears for the failed attempt, carrying the text of the component that
    // refused.
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Label Taken is in use");
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (source->XgetOutputPoint (0)->getLabel(), "");
    EXPECT_EQ (pass->XgetInputPoint (0)->getLabel(), "");
    EXPECT_EQ (pass->XgetOutputPoint (0)->getLabel(), "");
    EXPECT_FALSE (source->XgetOutputPoint (0)->XisModified());
}

//==============================================================================
TEST (IOPoint, RenumberingMovesTheEndsOfItsLinksAndTellsOnlyOnChange)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    XChangeCounter changes;
    link->addChangeListener (&changes);

    // Both ends already have index 0, so setting it again must not notify anybody.
    from->XgetOutputPoint (0)->XsetPointIndex (0);
    to->XgetInputPoint (0)->XsetPointIndex (0);
    // Change broadcasts are delivered later through the message loop. Without this call the count
    // would read 0 whether or not a message had been sent.
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);

    // Renumbering an output moves the source index of its link from 0 to 5. The input below moves
    // the destination index in the same way, and each change adds one message.
    from->XgetOutputPoint (0)->XsetPointIndex (5);
    dispatchPendingMessages();
    EXPECT_EQ (link->getSourceIndex(), 5);
    EXPECT_EQ (changes.count, 1);

    to->XgetInputPoint (0)->XsetPointIndex (2);
    dispatchPendingMessages();
    EXPECT_EQ (link->getDestinationIndex(), 2);
    EXPECT_EQ (changes.count, 2);

    // The link belongs to the fixture and outlives the counter, so the listener has to be taken
    // off before the counter is destroyed.
    link->removeChangeListener (&changes);
}

TEST (IOPoint, ACableArrivingAtAnInputIsListedByNumberAndType)
{
    XLinkFixture fixture;

    struct Case
    {
        int type;
        int number;
        const char* text;
    };

    // The text shows the number plus one, so point 2 reads as Input 3. The words in brackets
    // follow the point type: 0, 1 and 19 give the three signal names.
    for (const auto& c : { Case { 0, 2, "Input 3(Audio)" }, Case { 1, 0, "Input 1(Logic)" }, Case { 19, 9, "Input 10(Controller Byte Stream)" } })
    {
        auto point = makePoint (IN, c.number);
        point->setPointType (c.type);
        auto link = makeLink();
        ASSERT_TRUE (point->XaddInputLink (link.get()));

        // An empty entry together with the true flag asks the point to create a new entry and
        // append it to the list.
        std::unique_ptr<XBOMItem> none;
        bool added = false;
        juce::OwnedArray<XBOMItem> list;
        int equipment = 4, cables = 7;
        point->XfillBOMList (none, true, added, list, false, equipment, cables);

        ASSERT_EQ (list.size(), 1) << c.text;
        EXPECT_EQ (list[0]->inputConnection.get(), c.text);
        // The cable counter is raised before it is used, so 7 yields cable 8. The equipment number
        // is taken over unchanged.
        EXPECT_EQ (list[0]->cableNumber, 8) << c.text;
        EXPECT_EQ (list[0]->itemNumber, 4) << c.text;
        EXPECT_TRUE (added);
    }
}

TEST (IOPoint, AGivenBillOfMaterialEntryIsFilledInPlace)
{
    XLinkFixture fixture;
    auto point = makePoint (IN, 0);
    auto link = makeLink();
    ASSERT_TRUE (point->XaddInputLink (link.get()));

    auto item = std::make_unique<XBOMItem>();
    bool added = false;
    juce::OwnedArray<XBOMItem> list;
    int equipment = 0, cables = 0;

    XLogCapture log;
    // Asking for a new list entry while also handing one in is contradictory. The call is refused
    // with an error, and both the list and the added flag stay as they were.
    point->XfillBOMList (item, true, added, list, false, equipment, cables);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XfillBOMList: bomData should be null"));
    EXPECT_TRUE (list.isEmpty());
    EXPECT_FALSE (added);

    // With the flag false, the entry that was passed in is filled and nothing is appended to the
    // list.
    point->XfillBOMList (item, false, added, list, false, equipment, cables);
    ASSERT_NE (item, nullptr) << "the entry stays with the caller";
    EXPECT_EQ (item->inputConnection.get(), "Input 1(Audio)");
    // The counter was still 0 after the refused call, so the first cable gets number 1.
    EXPECT_EQ (item->cableNumber, 1);
    EXPECT_TRUE (list.isEmpty());
    EXPECT_TRUE (added);
}

TEST (IOPoint, TheLabelIsDrawnBesideThePinAndTheLinksOnThePage)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    link->setStart ({ 10, 20 });
    link->setEnd ({ 30, 40 });
    // The output has a base label only, and the exported text uses it as the fallback.
    from->XgetOutputPoint (0)->XsetBaseLabel ("Out");
    to->XgetInputPoint (0)->xsetLabel ("In");

    juce::MemoryOutputStream written;
    int handles = 1000;
    // The output writes its text and then the link it owns, while the input writes its text alone.
    // The link is thus drawn once, which gives three entities in total.
    ASSERT_TRUE (from->XgetOutputPoint (0)->XexportDXF (written, { 300, 500 }, { 60, 40 }, handles));
    ASSERT_TRUE (to->XgetInputPoint (0)->XexportDXF (written, { 100, 200 }, { 60, 40 }, handles));

    const auto entities = readDXFEntities (written.toString());
    ASSERT_EQ (entities.size(), 3u);

    EXPECT_EQ (entities[0].type, "MTEXT");
    EXPECT_EQ (entities[0].getText(), "Out");
    EXPECT_EQ (entities[0].getInt (71), 6) << "right edge at the pin";
    // The text sits 2 to the left of the pin and 4 below it, so a pin at 300, 500 puts it at 298,
    // 496.
    EXPECT_EQ (entities[0].getInt (10), 300 - 2);
    EXPECT_EQ (entities[0].getInt (20), 500 - 1 - 3);
    EXPECT_EQ (entities[0].getInt (41), 60);

    EXPECT_EQ (entities[1].type, "LWPOLYLINE");
    // Horizontal positions are shifted by 50, and vertical ones are subtracted from 50 because the
    // DXF axis points upwards. The start 10, 20 becomes 60, 30, and the end 30, 40 becomes 80, 10.
    EXPECT_EQ (entities[1].getVertices(), (std::vector<juce::Point<int>> { { 50 + 10, 50 - 20 }, { 50 + 30, 50 - 40 } }));

    EXPECT_EQ (entities[2].getText(), "In");
    // In an MTEXT entity, group 71 holds the attachment point: 4 is middle left and 6 is middle
    // right. An input therefore has its text growing away from the pin to the right, starting 15
    // beyond it.
    EXPECT_EQ (entities[2].getInt (71), 4);
    EXPECT_EQ (entities[2].getInt (10), 100 + 15);
}

TEST (IOPoint, ADeepCloneCopiesTheLeavingLinksWithoutJoiningThem)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (2, 0);
    XLinkFixture::connect (*from, 0, *to, 0);
    // One of the two links carries a tag, so the loop below can show that tags are not copied.
    XLinkFixture::connect (*from, 0, *to, 1)->XsetLinkTag (true, "Bus");
    auto* original = from->XgetOutputPoint (0);
    original->xsetLabel ("L");
    original->setGroupType (4);

    // The target starts as an input, so finding OUT afterwards proves that the direction was
    // copied. A shallow clone takes the plain values and leaves the links behind.
    auto shallow = makePoint (IN);
    original->XobjectClone (*shallow, false);
    EXPECT_EQ (shallow->getDirection(), OUT);
    EXPECT_EQ (shallow->getLabel(), "L");
    EXPECT_EQ (shallow->getGroupType(), 4);
    EXPECT_TRUE (shallow->getOutputLinks().isEmpty());

    auto deep = makePoint (IN);
    original->XobjectClone (*deep, true);
    ASSERT_EQ (deep->getOutputLinks().size(), 2);

    for (int i = 0; i < 2; ++i)
    {
        auto* copy = deep->getOutputLinks()[i];
        EXPECT_EQ (copy->XgetParentObject(), deep.get());
        EXPECT_EQ (copy->getDestinationIndex(), i);
        // The copied link keeps the destination by identifier and index but holds no component. If
        // it were joined at once, it would compete for an input that already has the original
        // link.
        EXPECT_EQ (copy->getDestinationComponent(), nullptr);
        EXPECT_FALSE (copy->isTagged());
        EXPECT_EQ (to->XgetInputPoint (i)->getInputLink(), original->getOutputLinks()[i]);
    }

    XLogCapture log;
    // A link is not a point, so cloning into it is reported as an error.
    auto notAPoint = makeLink();
    original->XobjectClone (*notAPoint, true);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XobjectClone: Invalid object type!"));
}

TEST (IOPoint, TheOwnerIsThatOfTheComponentAndReachesTheLinks)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);

    EXPECT_EQ (from->XgetOutputPoint (0)->XgetOwnerComponent(), &fixture.container);
    EXPECT_EQ (link->XgetOwnerComponent(), &fixture.container);

    XFakeLinkedContainer other;
    // The new owner is passed from the component through its points to their links. The link takes
    // it over, while the point goes on answering with the owner of its parent.
    from->XsetOwnerComponent (&other);
    EXPECT_EQ (from->XgetOutputPoint (0)->XgetOwnerComponent(), &fixture.container) << "asked of the parent";

    XLogCapture log;
    // The source component is still in the fixture's container and not in the one now assigned, so
    // looking up its identifier fails. The result is null, with the missing identifier named in
    // the log.
    EXPECT_EQ (link->XreObtainSourceDestintaionIOObject(), nullptr) << "the link looks in the container it was given";
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XLink::XreObtainSourceDestintaionIOObject: Source Component Not found for ID :"
                                                         + juce::String (from->XgetComponentID())));
}
