/*
 * Exercises links between the points of components: saving and loading their XML, cloning,
 * joining, detaching, editing through property rows, DXF drawing, tagging and filing in a cable
 * list. A link names its ends by component ID and point index; XreConnectLinks turns those into
 * component pointers and attaches the link at the destination input. The tests therefore check the
 * stored IDs and the resolved pointers separately, as a link may hold the first without the
 * second. Tests that need ends take components from an XLinkFixture, build links with the helpers
 * below or with the fixture's connect, and compare saved text, points or logged messages.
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
    // The caller owns the result. Without a parent the link is loose, so it has no way to a
    // container in which to look up its ends.
    std::unique_ptr<XLink> makeLink (XBaseObject* parent = nullptr)
    {
        return createObjectAs<XLink> (XIO::plainLinkTypeID, parent);
    }

    // The attributes are pasted straight after the element name, so a non-empty string must start
    // with a space. The text must also parse, because the parsed element is dereferenced at once.
    // A refused load fails the test but still returns the link.
    std::unique_ptr<XLink> loadLink (const juce::String& attributes)
    {
        auto link = makeLink();
        EXPECT_TRUE (link->XloadXML (*juce::parseXML ("<LA_LNK" + attributes + "/>")));
        return link;
    }

    /** A link attached at the output of `from` but not joined yet. */
    XLink* attachUnjoined (XTestConnectable& from, juce::uint16 destinationID, int destinationIndex)
    {
        auto* output = from.XgetOutputPoint (0);
        auto link = makeLink (output);
        // The ends are given as numbers alone and the source index keeps its default. No component
        // pointer is looked up until XreConnectLinks runs.
        link->setSourceID (from.XgetComponentID());
        link->setDestinationID (destinationID);
        link->XsetDestinationIndex (destinationIndex);
        // The output takes the raw pointer before the unique_ptr lets go of it, so the link stays
        // reachable through the output's list when the caller ignores the result.
        output->XaddOutputLink (link.get());
        return link.release();
    }
}

//==============================================================================
TEST (Link, AttributesAreWrittenOnlyWhenSetInTheirFixedOrder)
{
    XLinkFixture fixture;
    auto link = makeLink();

    // A fresh link writes its definition ID and nothing else: zero numbers, an empty path and a
    // missing tag leave no attribute.
    EXPECT_EQ (savedAttributes (*link), " DEF_ID=\"90000\"");

    link->setMode (1);
    link->setSourceID (3);
    // The largest value that fits in sixteen bits must come through unchanged.
    link->setDestinationID (65535);
    link->XsetSourceIndex (2);
    link->XsetDestinationIndex (5);
    link->setStart ({ 10, -20 });
    link->setEnd ({ 30, 40 });
    link->XsetPathStyle (3);
    link->XsetLinkTag (true, "A&B");
    // Zero coordinates are left out one by one: bend 0 at (5, 0) gives P0X alone and bend 1 at (0,
    // 7) gives P1Y alone. Bend 5 is written although style 3 uses four bends, 0 to 3, so saving
    // does not stop at the bends in use.
    link->setBendPoint (0, { 5, 0 });
    link->setBendPoint (1, { 0, 7 });
    link->setBendPoint (5, { 8, 9 });

    EXPECT_EQ (savedAttributes (*link),
               " DEF_ID=\"90000\" B=\"1\" SRCID=\"3\" DSTID=\"65535\" SRCIDX=\"2\" DSTIDX=\"5\" SX=\"10\" SY=\"-20\""
               " EX=\"30\" EY=\"40\" T=\"3\" TAG=\"TRUE\" TAG_N=\"A&amp;B\" P0X=\"5\" P1Y=\"7\" P5X=\"8\" P5Y=\"9\"");

    EXPECT_EQ (savedElement (*link), savedAttributes (*link) + ">") << "the plain link writes no element name";
}

TEST (Link, LoadingReadsTheEndsThePathAndTheTag)
{
    XLinkFixture fixture;

    struct Case
    {
        // The bend count follows the style and not the stored coordinates: a link with P3Y set but
        // no style still counts 0 bends.
        const char* name;
        const char* attributes;
        int bendCount;
        bool tagged;
        bool customPath;
    };

    // Styles 2, 3 and 4 use 2, 4 and 6 bends, and the other styles tried use none. The tag flag is
    // matched with its case, so "true" does not tag. A bend coordinate other than zero marks the
    // path as custom, while bends written as zero do not.
    const Case cases[] =
    {
        { "style 2", " T=\"2\"", 2, false, false },
        { "style 3", " T=\"3\"", 4, false, false },
        { "style 4", " T=\"4\"", 6, false, false },
        { "style 1", " T=\"1\"", 0, false, false },
        { "style 7", " T=\"7\"", 0, false, false },
        { "tag in capitals", " TAG=\"TRUE\" TAG_N=\"Mix\"", 0, true, false },
        { "tag in lower case", " TAG=\"true\" TAG_N=\"Mix\"", 0, false, false },
        { "a bend coordinate", " P3Y=\"-1\"", 0, false, true },
        { "bends of zero", " P0X=\"0\" P0Y=\"0\"", 0, false, false },
    };

    for (const auto& c : cases)
    {
        auto link = loadLink (c.attributes);
        EXPECT_EQ (link->getBendCount(), c.bendCount) << c.name;
        EXPECT_EQ (link->isTagged(), c.tagged) << c.name;
        EXPECT_EQ (link->hasCustomPath(), c.customPath) << c.name;
    }

    // Half of a point may be absent and then reads as 0: SX without SY gives a start of (-5, 0),
    // and EY without EX an end of (0, 12).
    auto link = loadLink (" COMP_ID=\"9\" B=\"2\" SRCID=\"1\" DSTID=\"4\" SRCIDX=\"3\" DSTIDX=\"6\" SX=\"-5\" EY=\"12\" P2X=\"7\"");
    EXPECT_EQ (link->XgetComponentID(), 9);
    EXPECT_EQ (link->getMode(), 2);
    EXPECT_EQ (link->getSourceID(), 1);
    EXPECT_EQ (link->getDestinationID(), 4);
    EXPECT_EQ (link->getSourceIndex(), 3);
    EXPECT_EQ (link->getDestinationIndex(), 6);
    EXPECT_EQ (link->getStart(), juce::Point<int> (-5, 0));
    EXPECT_EQ (link->getEnd(), juce::Point<int> (0, 12));
    EXPECT_EQ (link->getBendPoint (2), juce::Point<int> (7, 0));
    // Asking for a bend past the last one gives the point (0, 0) instead of reading outside the
    // stored bends.
    EXPECT_EQ (link->getBendPoint (6), juce::Point<int>()) << "no bend 6";

    // The saved attributes begin with a space, so they can go back into loadLink as they are.
    // Saving the second link must give the same text.
    auto again = loadLink (savedAttributes (*link));
    EXPECT_EQ (savedAttributes (*again), savedAttributes (*link));
}

TEST (Link, EndsOutsideTheirSixteenBitsAreRefusedNotWrapped)
{
    // Cut to sixteen bits, 65537 would become 1 and -1 would become 65535, both of which look like
    // proper IDs and could join the link to the wrong component. In each string the other end is
    // valid, so the refusal comes from the one bad value.
    for (const char* attributes : { " SRCID=\"65537\" DSTID=\"4\"", " SRCID=\"1\" DSTID=\"-1\"" })
    {
        auto link = makeLink();
        XLogCapture log (XUtility::XlogError);

        EXPECT_FALSE (link->XloadXML (*juce::parseXML (juce::String ("<LA_LNK") + attributes + "/>"))) << attributes;
        // One bad attribute must give one error message, and the check on the size also guards the
        // indexing that follows.
        ASSERT_EQ (log.getMessages().size(), 1) << attributes;
        EXPECT_TRUE (log.getMessages()[0].startsWith ("XLink::XloadXMLAttribute: ")) << log.getMessages()[0];
        EXPECT_TRUE (log.getMessages()[0].contains ("ID out of range: ")) << log.getMessages()[0];
    }
}

TEST (Link, ACloneTakesTheEndsAndThePathButNotTheTag)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    link->XsetPathStyle (2);
    link->setBendPoint (1, { 4, 5 });
    link->setCustomPath (true);
    link->XsetLinkTag (true, "Mix");

    auto copy = makeLink();
    // The copy gets the numbers of both ends but no component pointers. It counts as the same
    // connection, yet it has to be joined by itself before it has components.
    link->XobjectClone (*copy, false);

    EXPECT_TRUE (copy->XisSameConnection (link));
    EXPECT_EQ (copy->getBendCount(), 2);
    EXPECT_EQ (copy->getBendPoint (1), juce::Point<int> (4, 5));
    EXPECT_TRUE (copy->hasCustomPath());
    EXPECT_FALSE (copy->isTagged());
    EXPECT_EQ (copy->getTagName(), "");
    EXPECT_EQ (copy->getDestinationComponent(), nullptr);
    EXPECT_EQ (copy->getSourceComponent(), nullptr);

    XLogCapture log;
    // Any object can be passed as the target, so cloning onto a point has to end in a logged error
    // and not in a wrong cast.
    auto notALink = createObjectAs<XIO> (XIO::plainPointTypeID);
    link->XobjectClone (*notALink, false);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XLink::XobjectClone: Invalid object type!"));
}

TEST (Link, CopyingThePathMovesOnlyTheBendsInUse)
{
    XLinkFixture fixture;
    auto link = makeLink();
    link->setStart ({ 1, 2 });
    link->setEnd ({ 3, 4 });
    link->XsetPathStyle (2);

    // Fills all the slots, giving (0, 100), (10, 101), (20, 102) and so on, although style 2 uses
    // just the first two. This lets the loop below tell moved bends from bends copied unmoved.
    for (int i = 0; i < XLink::maxBendPoints; ++i)
        link->setBendPoint (i, { 10 * i, 100 + i });

    auto target = makeLink();
    link->XcopyPathWithOffset (target.get(), 5, -7);
    // A null target must be tolerated: the call does nothing that the checks below could notice.
    link->XcopyPathWithOffset (nullptr, 5, -7);

    EXPECT_EQ (target->getStart(), juce::Point<int> (6, -5));
    EXPECT_EQ (target->getEnd(), juce::Point<int> (8, -3));

    for (int i = 0; i < XLink::maxBendPoints; ++i)
    {
        const juce::Point<int> original (10 * i, 100 + i);
        // With the offset (5, -7), bend 1 goes from (10, 101) to (15, 94), while bend 2 arrives as
        // (20, 102) because it is not in use.
        EXPECT_EQ (target->getBendPoint (i), i < 2 ? original + juce::Point<int> (5, -7) : original) << "bend " << i;
    }

    EXPECT_EQ (target->getPathStyle(), 2);
    EXPECT_EQ (target->getBendCount(), 2);
}

//==============================================================================
TEST (Link, JoiningFindsItsComponentsAndAttachesItsDestination)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = attachUnjoined (*from, to->XgetComponentID(), 0);

    // Joining finds both components by ID and also enters the link at the input, so the checks
    // look at it from both sides.
    EXPECT_TRUE (link->XreConnectLinks());
    EXPECT_EQ (link->getSourceComponent(), from);
    EXPECT_EQ (link->getDestinationComponent(), to);
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), link);
    EXPECT_EQ (link->XgetSourceIO(), from->XgetOutputPoint (0));
    EXPECT_EQ (link->XgetDestinationIO(), to->XgetInputPoint (0));
    EXPECT_TRUE (link->XisOutputToInput());

    // The input is already taken here, but by this same link, which counts as success. A different
    // link at a taken input is refused.
    EXPECT_TRUE (link->XreConnectLinks()) << "joining again is harmless";
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), link);
}

TEST (Link, ALinkWithoutDestinationOrContainerJoinsWithoutTouchingAnyPoint)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);

    // A destination ID of 0 means the link has no destination. Joining still succeeds and still
    // finds the source component.
    auto* unaddressed = attachUnjoined (*from, 0, 0);
    EXPECT_TRUE (unaddressed->XreConnectLinks());
    EXPECT_EQ (unaddressed->getDestinationComponent(), nullptr);
    EXPECT_EQ (unaddressed->getSourceComponent(), from);

    // No component has ID 99. That is not a failure, since components can be joined before all of
    // them exist; the destination just stays null.
    auto* waiting = attachUnjoined (*from, 99, 0);
    EXPECT_TRUE (waiting->XreConnectLinks()) << "its destination may come later";
    EXPECT_EQ (waiting->getDestinationComponent(), nullptr);

    // This link names a real destination but has no parent, so the lookup cannot start and the
    // input must stay free.
    auto loose = makeLink();
    loose->setDestinationID (to->XgetComponentID());
    EXPECT_TRUE (loose->XreConnectLinks()) << "no container to look in";

    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_EQ (unaddressed->XgetSourceDirection(), XIO::output);
    // Here 99 is the direction reported when there is no destination point. It has nothing to do
    // with the ID 99 used above.
    EXPECT_EQ (unaddressed->XgetDestinationDirection(), 99);
    EXPECT_FALSE (unaddressed->XisOutputToInput());
}

TEST (Link, JoiningFailsWhereTheDestinationPointIsMissingOrRefuses)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    // Built by hand and not through addComponent, so that its ID is surely 7, the number with
    // which the expected messages end.
    auto seventh = createObjectAs<XTestConnectable> (XLinkFixture::componentTypeID, &fixture.container);
    seventh->XsetComponentID (7);
    auto* to = fixture.container.add (std::move (seventh));
    to->addPoint (XIO::plainPointTypeID, XIO::input);
    // The second point is turned into an output after it was added as an input. It keeps index 1
    // in the input list, which gives the case with the wrong direction.
    to->addPoint (XIO::plainPointTypeID, XIO::input)->setDirection (XIO::output);

    struct Case
    {
        const char* name;
        int destinationIndex;
        const char* message;
    };

    // The component has inputs 0 and 1, so index 2 is the first one missing. The messages repeat
    // the logged text as it is spelled there, and a change of wording has to be made in both
    // places.
    const Case cases[] =
    {
        { "index past the inputs", 2, "XLink::XreConnectLinks: Cannot get point. Error connecting inputs for destination object :7" },
        { "an input already taken", 0, "XLink::XreConnectLinks: Error connecting inputs for destination object :7" },
        { "an output in the input list", 1, "XLink::XreConnectLinks: Invlid type. Error connecting inputs for destination object :7" },
    };

    // This link has to be joined before the loop, as it is what makes input 0 taken for the second
    // case.
    auto* holder = attachUnjoined (*from, 7, 0);
    ASSERT_TRUE (holder->XreConnectLinks());

    for (const auto& c : cases)
    {
        auto* link = attachUnjoined (*from, 7, c.destinationIndex);
        XLogCapture log;

        EXPECT_FALSE (link->XreConnectLinks()) << c.name;
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, c.message)) << c.name;
        // A failed join must not leave a destination component behind, or the link would look
        // joined.
        EXPECT_EQ (link->getDestinationComponent(), nullptr) << c.name;
    }

    // The refused links must not have pushed out the one that was there first.
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), holder);
}

TEST (Link, RemovingAllLinksDetachesBothEndsButKeepsTheLink)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    // Detaching takes the link out of both points without deleting it, so the test has to own it
    // from here on.
    std::unique_ptr<XLink> link (XLinkFixture::connect (*from, 0, *to, 0));

    link->XremoveAllLinks();

    EXPECT_TRUE (from->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_EQ (link->getSourceComponent(), nullptr);
    EXPECT_EQ (link->getDestinationComponent(), nullptr);
    // The pointers are cleared but the IDs remain, which is what allows a detached link to be
    // joined again later.
    EXPECT_EQ (link->getDestinationID(), to->XgetComponentID()) << "its ends stay named";
}

TEST (Link, TheSourcePointIsFoundAgainByIdentifier)
{
    XLinkFixture fixture;
    // The link starts at the second output, so a lookup that ignored the source index and took the
    // first one would be noticed.
    auto* from = fixture.addComponent (0, 2);
    auto* to = fixture.addComponent (1, 0);
    std::unique_ptr<XLink> link (from->XgetOutputPoint (1)->XcreateNewOutputLink (from->XgetComponentID(), 1,
                                                                                  to->XgetComponentID(), 0));
    // Detaching and clearing the parent leave the source ID and index as the way back. The lookup
    // has to restore the parent and the source component as well as return the point.
    link->XremoveAllLinks();
    link->XsetParentObject (nullptr);

    EXPECT_EQ (link->XreObtainSourceDestintaionIOObject(), from->XgetOutputPoint (1));
    EXPECT_EQ (link->XgetParentObject(), from->XgetOutputPoint (1));
    EXPECT_EQ (link->getSourceComponent(), from);

    // No component has ID 42, so the lookup must return null and log the ID it looked for.
    link->setSourceID (42);
    XLogCapture log;
    EXPECT_EQ (link->XreObtainSourceDestintaionIOObject(), nullptr);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XLink::XreObtainSourceDestintaionIOObject: Source Component Not found for ID :42"));
}

//==============================================================================
TEST (Link, ThePropertyRowsShowTheLabelsOfBothEndsAndTheTag)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    // The source is given a base label and the destination a label of its own. The source row must
    // show the base label, as that point has no other.
    from->XgetOutputPoint (0)->XsetBaseLabel ("Out 1");
    to->XgetInputPoint (0)->xsetLabel ("Desk");

    // A link without ends can still fill the table; its label and tag rows are present but hold no
    // value.
    auto unjoined = makeLink();
    XObjectPropertyTable empty;
    ASSERT_TRUE (unjoined->XfillPropertyList (empty, true, true));

    for (int row : { XLink::sourceLabelRow, XLink::destinationLabelRow, XLink::propagatedLabelRow, XLink::tagNameRow })
        EXPECT_FALSE (empty.XgetEntry (row)->XhasValue()) << row;

    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    link->XsetLinkTag (true, "Mix");
    XObjectPropertyTable table;
    ASSERT_TRUE (link->XfillPropertyList (table, true, true));

    EXPECT_EQ (table.XgetEntry (XLink::sourceLabelRow)->XgetValue().toString(), "Out 1");
    EXPECT_EQ (table.XgetEntry (XLink::destinationLabelRow)->XgetValue().toString(), "Desk");
    // The propagated row stays empty even when both ends have labels, since it is there for
    // entering a label and not for showing one.
    EXPECT_EQ (table.XgetEntry (XLink::propagatedLabelRow)->XgetValue().toString(), "");
    EXPECT_FALSE (table.XgetEntry (XLink::sourceLabelRow)->XisReadOnly());
    EXPECT_EQ (table.XgetEntry (XLink::tagNameRow)->XgetValue().toString(), "Mix");
    EXPECT_TRUE (table.XgetEntry (XLink::tagNameRow)->XisReadOnly());

    // The row is marked read-only for display, and setting it is refused as well, so a caller that
    // ignores the mark cannot change the tag.
    EXPECT_FALSE (link->XsetPropertyValue (XLink::tagNameRow, "Other")) << "tags are not edited here";
}

TEST (Link, TheLabelRowsRenameOneEndOrBothAndDownstream)
{
    // Declared before the fixture and so destroyed after it, which keeps definition 70002
    // available for as long as the components exist.
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml",
                                          "<DEFINITION ID=\"70002\" NAME=\"Pass\" DESC=\"Pass\"></DEFINITION>");
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* pass = fixture.addComponent (1, 1, 70002);
    auto* end = fixture.addComponent (1, 0);
    // Builds the chain from, pass, end. The edited link is the first of the two, so the input of
    // the last component can be reached through the middle one alone.
    auto* link = XLinkFixture::connect (*from, 0, *pass, 0);
    XLinkFixture::connect (*pass, 0, *end, 0);

    EXPECT_TRUE (link->XsetPropertyValue (XLink::sourceLabelRow, "S"));
    EXPECT_EQ (from->XgetOutputPoint (0)->getLabel(), "S");
    EXPECT_EQ (pass->XgetInputPoint (0)->getLabel(), "");

    EXPECT_TRUE (link->XsetPropertyValue (XLink::destinationLabelRow, "D"));
    EXPECT_EQ (pass->XgetInputPoint (0)->getLabel(), "D");
    EXPECT_EQ (pass->XgetOutputPoint (0)->getLabel(), "") << "one end only";

    // The label goes to both ends of this link, on through the middle component to its output, and
    // along the second link to the last input.
    EXPECT_TRUE (link->XsetPropertyValue (XLink::propagatedLabelRow, "Both"));
    EXPECT_EQ (from->XgetOutputPoint (0)->getLabel(), "Both");
    EXPECT_EQ (pass->XgetInputPoint (0)->getLabel(), "Both");
    EXPECT_EQ (pass->XgetOutputPoint (0)->getLabel(), "Both");
    EXPECT_EQ (end->XgetInputPoint (0)->getLabel(), "Both");
    EXPECT_TRUE (link->XisModified());
}

TEST (Link, ALabelRefusedDownstreamChangesNeitherEnd)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml",
                                          "<DEFINITION ID=\"70002\" NAME=\"Pass\" DESC=\"Pass\"></DEFINITION>");
    XLinkFixture fixture;
    XFakeMessageBoxPresenter boxes;
    auto* from = fixture.addComponent (0, 1);
    auto* pass = fixture.addComponent (1, 1, 70002);
    auto* refusing = fixture.addComponent (1, 0);
    // The refusal sits one link beyond the edited one, so it is found only if the whole way
    // downstream is asked.
    refusing->refusedLabel = "Dup";
    refusing->refusalText = "Duplicate label";
    auto* link = XLinkFixture::connect (*from, 0, *pass, 0);
    XLinkFixture::connect (*pass, 0, *refusing, 0);
    // A label that is not empty shows the difference between a source left alone and one that was
    // cleared.
    from->XgetOutputPoint (0)->xsetLabel ("Before");

    // One refusal stops the whole edit: the message appears once and all four points along the
    // chain keep what they had.
    EXPECT_FALSE (link->XsetPropertyValue (XLink::propagatedLabelRow, "Dup"));

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Duplicate label");
    EXPECT_EQ (from->XgetOutputPoint (0)->getLabel(), "Before");
    EXPECT_EQ (pass->XgetInputPoint (0)->getLabel(), "");
    EXPECT_EQ (pass->XgetOutputPoint (0)->getLabel(), "");
    EXPECT_EQ (refusing->XgetInputPoint (0)->getLabel(), "");

    // The source row changes one point and asks nobody downstream, so the same text is accepted
    // here.
    EXPECT_TRUE (link->XsetPropertyValue (XLink::sourceLabelRow, "Dup")) << "the source alone accepts it";
}

//==============================================================================
TEST (Link, ThePathIsDrawnThroughTheBendsInUseWithYMirrored)
{
    XLinkFixture fixture;
    auto link = makeLink();
    link->setStart ({ 10, 20 });
    link->setEnd ({ 90, 80 });
    link->XsetPathStyle (2);
    link->setBendPoint (0, { 40, 20 });
    link->setBendPoint (1, { 40, 80 });
    // Style 2 uses two bends, so this third one is stored but must not show up among the vertices.
    link->setBendPoint (2, { 1, 1 });

    juce::MemoryOutputStream written;
    int handles = 1000;
    ASSERT_TRUE (link->XexportDXFWithColour (written, { 100, 500 }, {}, handles, 0x123456));

    const auto entities = readDXFEntities (written.toString());
    ASSERT_EQ (entities.size(), 1u);
    EXPECT_EQ (entities[0].type, "LWPOLYLINE");
    EXPECT_EQ (entities[0].getInt (420), 0x123456);
    // The x of the offset is added and y is subtracted from it: with (100, 500) the start (10, 20)
    // becomes (110, 480) and the end (90, 80) becomes (190, 420).
    EXPECT_EQ (entities[0].getVertices(),
               (std::vector<juce::Point<int>> { { 110, 480 }, { 140, 480 }, { 140, 420 }, { 190, 420 } }));
}

TEST (Link, TaggingPostsAChangeAndUntaggingForgetsTheName)
{
    XLinkFixture fixture;
    auto link = makeLink();
    XChangeCounter changes;
    link->addChangeListener (&changes);

    link->XsetLinkTag (true, "Mix");
    // Change messages are delivered later by the message loop, so it has to run before counting.
    // Running it after each call also keeps the two changes from merging into one.
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (link->getTagName(), "Mix");

    // The name passed along with false is dropped, and the old one is cleared too.
    link->XsetLinkTag (false, "Ignored");
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 2);
    EXPECT_FALSE (link->isTagged());
    EXPECT_EQ (link->getTagName(), "");

    // The counter was declared after the link and is destroyed first, so it must be removed before
    // the link could still refer to it.
    link->removeChangeListener (&changes);
}

TEST (Link, ACableEntryIsNumberedAndFiledByTheLink)
{
    XLinkFixture fixture;
    auto link = makeLink();
    juce::OwnedArray<XBOMItem> list;
    int equipment = 0, cables = 0;
    bool added = false;

    std::unique_ptr<XBOMItem> none;
    XLogCapture log;
    // A null entry is logged and leaves the added flag false, so the caller can tell that nothing
    // was filed.
    link->XfillBOMList (none, true, added, list, false, equipment, cables);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XLink::XfillBOMList: null bomData"));
    EXPECT_FALSE (added);

    auto item = std::make_unique<XBOMItem>();
    // The cable counter goes from 0 to 1 and the entry takes the new value, so numbering starts at
    // 1. The list is an OwnedArray and owns what is filed in it.
    link->XfillBOMList (item, true, added, list, false, equipment, cables);
    EXPECT_TRUE (added);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0]->cableNumber, 1);
    EXPECT_EQ (cables, 1);
}
