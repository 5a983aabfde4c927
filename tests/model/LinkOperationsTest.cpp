/*
 * Checks how links between connection points are made, found, deleted, restored, loaded, pasted
 * and tagged. Each test builds components with a fixture, drives a point or component directly or
 * through the fixture's connect helper, then reads the link back from both the source and the
 * destination, since a link that is joined at one end alone is a failure. Refusals are checked
 * through the return value together with the logged error text, so rewording a message breaks
 * tests here. Recording listeners and the container's journal show what was announced and what
 * reached the undo side. Log captures are opened after the setup calls, and listeners are taken
 * off again before a test ends.
 */
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Directions handed to addPoint. An in/out point is counted on the input side: the refusal
    // test below adds one OUT and one INOUT point and fetches the second with XgetInputPoint (0).
    constexpr int OUT = XIO::output, INOUT = XIO::inOut;

    // The caller passes ready-made attribute text, so a test can leave an end out or append an
    // extra attribute. An attribute that is left out stays absent from the element instead of
    // being written as zero.
    juce::String linkElement (const juce::String& ends)
    {
        return "<LNK DEF_ID=\"90000\" " + ends + "/>";
    }
}

//==============================================================================
TEST (LinkOperations, ACreatedLinkIsJoinedAttachedAnnouncedAndMarksThePoint)
{
    XLinkFixture fixture;
    // The component gets two outputs and no inputs, so index 1 below is its second output. A
    // creation that ignored the index and used the first point would be caught.
    auto* from = fixture.addComponent (0, 2);
    auto* to = fixture.addComponent (1, 0);
    auto* output = from->XgetOutputPoint (1);
    XRecordingIOListener older, newer;
    output->XaddListener (&older);
    output->XaddListener (&newer);
    // The second registration of the same listener must have no effect. If it were stored twice,
    // newer.calls would hold two entries after one link is created.
    output->XaddListener (&newer);

    // The arguments are the source component ID and point index, then the destination component ID
    // and point index. The source is named although the call is made on that very point, because
    // the point checks the ID against its own component.
    auto* link = output->XcreateNewOutputLink (from->XgetComponentID(), 1, to->XgetComponentID(), 0);

    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->XgetObjectTypeID(), XIO::plainLinkTypeID);
    EXPECT_EQ (link->XgetParentObject(), output);
    // Mode 0 marks an output link; the in/out test below expects 1 from its own creation call.
    EXPECT_EQ (link->getMode(), 0);
    EXPECT_EQ (link->getPathStyle(), 0);
    EXPECT_EQ (output->getOutputLinks()[0], link);
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), link);
    EXPECT_TRUE (output->isConnected() && to->XgetInputPoint (0)->isConnected());
    EXPECT_TRUE (output->XisModified());

    const juce::String expected ("output created " + juce::String (from->XgetComponentID()) + ":1 -> "
                                 + juce::String (to->XgetComponentID()) + ":0");
    EXPECT_EQ (newer.calls, juce::StringArray (expected)) << "registered once";
    EXPECT_EQ (older.calls, juce::StringArray (expected));
    EXPECT_EQ (newer.links[0], link);

    // The listeners are locals declared after the fixture, so they are destroyed before it. Left
    // registered, the output would keep addresses of dead objects. Removing a null listener must
    // be harmless.
    output->XremoveListener (&older);
    output->XremoveListener (&newer);
    output->XremoveListener (nullptr);
}

TEST (LinkOperations, AnInOutLinkLeavesAnInOutPointForAnother)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent();
    auto* source = from->addPoint (XIO::plainPointTypeID, INOUT);
    auto* to = fixture.addComponent();
    auto* target = to->addPoint (XIO::plainPointTypeID, INOUT);
    XRecordingIOListener listener;
    source->XaddListener (&listener);

    auto* link = source->XcreateNewInputAndOutputSourceLink (from->XgetComponentID(), 0, to->XgetComponentID(), 0);

    // The source and destination lists of an in/out point are separate, so the same link has to
    // show up in the source list at one end and in the destination list at the other.
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getMode(), 1);
    EXPECT_EQ (source->getInOutSourceLinks()[0], link);
    EXPECT_EQ (target->getInOutDestinationLinks()[0], link);
    EXPECT_TRUE (listener.calls[0].startsWith ("in/out created"));
    // The lookup on a point needs just the destination ID and index, as the point is itself the
    // source. The lookup on a component takes both ends and yields null when the source ID belongs
    // to another component, even if the destination matches.
    EXPECT_EQ (source->XfindInOutSourceLink (to->XgetComponentID(), 0), link);
    EXPECT_EQ (from->XfindInOutSourceLink (from->XgetComponentID(), 0, to->XgetComponentID(), 0), link);
    EXPECT_EQ (from->XfindInOutSourceLink (to->XgetComponentID(), 0, to->XgetComponentID(), 0), nullptr);

    // Deleting through the source has to clear the destination's list too. The link pointer is not
    // used after this call.
    source->XdeleteInOutSourceLink (link);
    EXPECT_TRUE (source->getInOutSourceLinks().isEmpty());
    EXPECT_TRUE (target->getInOutDestinationLinks().isEmpty());
    EXPECT_EQ (listener.calls[1], "in/out deleted");
    source->XremoveListener (&listener);
}

TEST (LinkOperations, ALinkFromAnotherComponentIsRefusedBeforeAnythingIsMade)
{
    XLinkFixture fixture;
    // The component is built by hand to give it the fixed ID 12, which lets the expected messages
    // below be written as literals. The ID is set before ownership moves to the container, and add
    // hands back the plain pointer used from then on.
    auto twelfth = createObjectAs<XTestConnectable> (XLinkFixture::componentTypeID, &fixture.container);
    twelfth->XsetComponentID (12);
    auto* from = fixture.container.add (std::move (twelfth));
    from->addPoint (XIO::plainPointTypeID, OUT);
    from->addPoint (XIO::plainPointTypeID, INOUT);
    auto* to = fixture.addComponent (1, 0);

    // Each row gets both source points and uses the one its call belongs to, so a single loop can
    // drive output and in/out creation alike.
    struct Case
    {
        const char* name;
        std::function<XLink* (XIO&, XIO&)> create;
        const char* message;
    };

    // The first three rows pass ID 13 to points of component 12, so the ID check refuses them. The
    // last two pass the matching ID 12 but a null link to copy the path from. The number in the
    // message is the ID that was passed in: a null template on an output is reported with the same
    // wording and 12, while the in/out call has a message of its own.
    const Case cases[] =
    {
        { "output", [&] (XIO& out, XIO&) { return out.XcreateNewOutputLink (13, 0, to->XgetComponentID(), 0); },
          "XIO::XcreateNewOutputLink: Cannot Add link. Expected Comp ID : 13" },
        { "in/out", [&] (XIO&, XIO& inOut) { return inOut.XcreateNewInputAndOutputSourceLink (13, 0, to->XgetComponentID(), 0); },
          "XIO::XcreateNewInputAndOutputSourceLink: Cannot Add link. Expected Comp ID : 13" },
        { "output along a path", [&] (XIO& out, XIO&) { return out.XcreateNewOutputLinkWithExistingPosition (13, 0, to->XgetComponentID(), 0, nullptr, 0, 0); },
          "XIO::XcreateNewOutputLinkWithExistingPosition: Cannot Add link. Expected Comp ID : 13" },
        { "output without its template", [&] (XIO& out, XIO&) { return out.XcreateNewOutputLinkWithExistingPosition (12, 0, to->XgetComponentID(), 0, nullptr, 0, 0); },
          "XIO::XcreateNewOutputLinkWithExistingPosition: Cannot Add link. Expected Comp ID : 12" },
        { "in/out without its template", [&] (XIO&, XIO& inOut) { return inOut.XcreateNewInputAndOutputSourceLinkWithExistingPosition (12, 0, to->XgetComponentID(), 0, nullptr, 0, 0); },
          "XIO::XcreateNewInputAndOutputSourceLinkWithExistingPosition: Cannot create link object" },
    };

    for (const auto& c : cases)
    {
        // A fresh capture for each row keeps a message logged by an earlier row from satisfying a
        // later one.
        XLogCapture log;
        EXPECT_EQ (c.create (*from->XgetOutputPoint (0), *from->XgetInputPoint (0)), nullptr) << c.name;
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, c.message)) << c.name;
    }

    // Checked once after the loop, because a half-made link from any row would still be visible
    // here at one of the three points.
    EXPECT_FALSE (from->XgetOutputPoint (0)->isConnected());
    EXPECT_FALSE (from->XgetInputPoint (0)->isConnected());
    EXPECT_FALSE (to->XgetInputPoint (0)->isConnected());
}

TEST (LinkOperations, ALinkToATakenInputLeavesNothingAtTheSource)
{
    XLinkFixture fixture;
    auto* first = fixture.addComponent (0, 1);
    auto* second = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    // This link occupies the destination's single input, which accepts one link at a time.
    auto* holder = XLinkFixture::connect (*first, 0, *to, 0);
    XRecordingIOListener listener;
    second->XgetOutputPoint (0)->XaddListener (&listener);
    XLogCapture log;

    EXPECT_EQ (XLinkFixture::connect (*second, 0, *to, 0), nullptr);

    // The source must end up with neither the link nor the connected state, and its listener hears
    // nothing: a link is not announced unless the join succeeds. The earlier link keeps its place
    // at the input.
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XLink::XinitializeNewLink: Error connecting link! Abourt link add"));
    EXPECT_TRUE (second->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_FALSE (second->XgetOutputPoint (0)->isConnected());
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), holder);
    second->XgetOutputPoint (0)->XremoveListener (&listener);
}

TEST (LinkOperations, ALinkTheSourceRefusesIsTakenOffItsDestinationAgain)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (1, 0);
    auto* to = fixture.addComponent (1, 0);

    // An input cannot own a link: the link was joined at its destination first.
    EXPECT_EQ (from->XgetInputPoint (0)->XcreateNewOutputLink (from->XgetComponentID(), 0, to->XgetComponentID(), 0), nullptr);
    // The null return alone would not show a leftover. Without the undoing of the first join, the
    // destination would still point to a link that no source holds.
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_FALSE (to->XgetInputPoint (0)->isConnected());
}

TEST (LinkOperations, AnExistingLinkIsFoundByItsFourEnds)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (2, 0);
    XLinkFixture::connect (*from, 0, *to, 1);
    auto* output = from->XgetOutputPoint (0);
    const auto fromID = from->XgetComponentID(), toID = to->XgetComponentID();

    // The link runs from output 0 to input 1. Changing just the destination index, or just the
    // source index, must turn the answer to false, so both indexes take part in the comparison.
    EXPECT_TRUE (output->XcheckLinkAlreadyExists (fromID, 0, toID, 1));
    EXPECT_FALSE (output->XcheckLinkAlreadyExists (fromID, 0, toID, 0));
    EXPECT_FALSE (output->XcheckLinkAlreadyExists (fromID, 1, toID, 1));

    XLogCapture log;
    // A source ID of another component also gives false, but with an error logged. Callers that
    // read false as "free to add" get the same value for a misdirected question.
    EXPECT_FALSE (output->XcheckLinkAlreadyExists (toID, 0, toID, 1));
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XcheckLinkAlreadyExists: Cannot Add link. Expected Comp ID : "
                                                         + juce::String (toID)));

    // The same link is reached by destination ID and index, by the destination point itself, and
    // from the component by its four ends. An index past the last output, here 3 with one output,
    // gives null instead of an out-of-range access.
    EXPECT_EQ (output->XfindOutputLink (toID, 1), output->getOutputLinks()[0]);
    EXPECT_EQ (output->XgetOutputLinkToPoint (to->XgetInputPoint (1)), output->getOutputLinks()[0]);
    EXPECT_EQ (output->XgetOutputLinkToPoint (to->XgetInputPoint (0)), nullptr);
    EXPECT_EQ (from->XfindOutputLink (fromID, 0, toID, 1), output->getOutputLinks()[0]);
    EXPECT_EQ (from->XfindOutputLink (fromID, 3, toID, 1), nullptr);
}

//==============================================================================
TEST (LinkOperations, DeletingALinkDetachesItAndTellsTheListeners)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    XRecordingIOListener listener;
    from->XgetOutputPoint (0)->XaddListener (&listener);

    // The parameter accepts other objects than links, so a component can be passed. Had this call
    // announced anything, the listener would hold two entries below instead of one.
    from->XgetOutputPoint (0)->XdeleteOutputSourceLink (to);   // not a link: nothing
    from->XgetOutputPoint (0)->XdeleteOutputSourceLink (link);

    EXPECT_TRUE (from->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_EQ (listener.calls, juce::StringArray ("output deleted"));
    // The container is not recording in this test, so the deleted link is not kept for undo.
    EXPECT_TRUE (fixture.container.heldLinks.isEmpty());
    from->XgetOutputPoint (0)->XremoveListener (&listener);
}

TEST (LinkOperations, AttachingAndDetachingRecordUndoEntriesWhileTheContainerRecords)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);

    auto* unrecorded = XLinkFixture::connect (*from, 0, *to, 0);
    // An undo group is opened even while recording is off; the entry for the link itself is what
    // depends on the recording flag.
    EXPECT_EQ (fixture.container.journal, juce::StringArray ("group"));
    from->XgetOutputPoint (0)->XdeleteOutputSourceLink (unrecorded);

    fixture.container.journal.clear();
    // Recording starts after the first link is gone and the journal is cleared, so the entries
    // below come from the second link alone.
    fixture.container.recording = true;

    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    EXPECT_EQ (fixture.container.journal, juce::StringArray ({ "group", "added" }));
    EXPECT_EQ (fixture.container.addedLinks.getLast(), link);

    // With recording on, deletion detaches the link from both ends but hands it to the undo side
    // instead of destroying it. That is why the link pointer may still be read in the checks
    // below.
    from->XgetOutputPoint (0)->XdeleteOutputSourceLink (link);
    EXPECT_EQ (fixture.container.journal, juce::StringArray ({ "group", "added", "group", "removed" }));
    ASSERT_EQ (fixture.container.heldLinks.size(), 1);
    EXPECT_EQ (fixture.container.heldLinks[0], link) << "the undo stack keeps the removed link";
    EXPECT_TRUE (link->XisHeldByUndo());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
}

TEST (LinkOperations, ARemovedLinkIsPutBackAtBothEnds)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    // The test takes ownership, which is sound only because XremoveAllLinks on the next line
    // detaches the link from both ends. While still joined, the link would also be held by its
    // output.
    std::unique_ptr<XLink> link (XLinkFixture::connect (*from, 0, *to, 0));
    link->XremoveAllLinks();
    XRecordingIOListener listener;
    auto* output = from->XgetOutputPoint (0);
    output->XaddListener (&listener);

    // A detached link can still find the point it came from, and the reconnection has to be made
    // on that point.
    auto* source = link->XreObtainSourceDestintaionIOObject();
    ASSERT_EQ (source, output);
    ASSERT_EQ (source->XreConnectRemovedOutputLink (link.get()), link.get());
    // The link is back in the output's list, so the test must give up ownership or it would be
    // deleted twice. Releasing after the assertion means that a failed reconnection still leaves
    // the pointer in charge of the link.
    auto* restored = link.release();

    EXPECT_EQ (output->getOutputLinks()[0], restored);
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), restored);
    // Putting a link back is announced in the same way as creating one, so listeners need no
    // separate case for undo.
    EXPECT_EQ (listener.calls.size(), 1);
    EXPECT_TRUE (listener.calls[0].startsWith ("output created"));

    XLogCapture log;
    // This point belongs to the destination component, whose ID differs from the link's source ID,
    // so the call is refused on the ID before any joining is tried.
    EXPECT_EQ (to->XgetInputPoint (0)->XreConnectRemovedOutputLink (restored), nullptr);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XreConnectRemovedOutputLink: Cannot Add link. Unexpected Comp ID "));
    output->XremoveListener (&listener);
}

TEST (LinkOperations, ALinkThatCannotBePutBackIsLeftAttachedNowhere)
{
    XLinkFixture fixture;
    // The source component needs an input as well as an output: calling on that input passes the
    // component ID check and gets as far as the refusal by the point itself.
    auto* from = fixture.addComponent (1, 1);
    auto* to = fixture.addComponent (1, 0);
    std::unique_ptr<XLink> link (XLinkFixture::connect (*from, 0, *to, 0));
    link->XremoveAllLinks();
    XLogCapture log;

    // The input of the source's component: the destination joins, the source refuses.
    EXPECT_EQ (from->XgetInputPoint (0)->XreConnectRemovedOutputLink (link.get()), nullptr);

    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XreConnectRemovedOutputLink: Cannot Add link."));
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr) << "the caller deletes the link";
    // Both ends must be clear here, because the unique_ptr still owns the link and deletes it when
    // the test ends. An input still referring to it would be left with a dangling pointer.
    EXPECT_EQ (link->getDestinationComponent(), nullptr);
}

//==============================================================================
TEST (LinkOperations, LoadedLinksAreJoinedByTheirComponent)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 2);
    auto* to = fixture.addComponent (2, 0);
    // Builds the four end attributes from the real component IDs, since the reconnection looks the
    // destination up by ID. The arguments are the output index and the input index.
    const auto ends = [&] (int out, int in)
    {
        return "SRCID=\"" + juce::String (from->XgetComponentID()) + "\" SRCIDX=\"" + juce::String (out)
             + "\" DSTID=\"" + juce::String (to->XgetComponentID()) + "\" DSTIDX=\"" + juce::String (in) + "\"";
    };

    // Loading creates the links at their output without joining the destination; that takes the
    // separate reconnect call below. The second output gets one good link, to input 1, and one to
    // input 5, which does not exist on a component with two inputs.
    ASSERT_TRUE (from->XgetOutputPoint (0)->XloadXML (*juce::parseXML ("<P IO=\"1\">" + linkElement (ends (0, 0)) + "</P>")));
    ASSERT_TRUE (from->XgetOutputPoint (1)->XloadXML (*juce::parseXML ("<P IO=\"1\" NU=\"1\">" + linkElement (ends (1, 1))
                                                                       + linkElement (ends (1, 5)) + "</P>")));
    XLogCapture log;

    // One bad link makes the result false but does not stop the others from being joined, so false
    // does not mean that nothing happened.
    EXPECT_FALSE (from->XreConnectComponentLinks());

    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), from->XgetOutputPoint (0)->getOutputLinks()[0]);
    EXPECT_EQ (to->XgetInputPoint (1)->getInputLink(), from->XgetOutputPoint (1)->getOutputLinks()[0]);
    // Both numbers count from zero: the failing link is the second one of the second output. The
    // point reports the link and the component then reports the point.
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XreConnectIOLinks: Error reconnecting output link number:1"));
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XConnectivityComponent::XreConnectComponentLinks: Error conencting Output Point index:1"));
    EXPECT_TRUE (to->XreConnectComponentLinks()) << "inputs own nothing to join";
}

TEST (LinkOperations, DuplicateLinksOfAnOutputAreRemovedKeepingTheFirst)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* output = from->XgetOutputPoint (0);
    // The links are loaded but not joined, so these IDs need not belong to any component.
    const juce::String same ("SRCID=\"1\" DSTID=\"2\" DSTIDX=\"3\"");
    // The four links are: the original, one without DSTIDX, one with the same ends but an extra T
    // attribute, and a plain repeat. The second differs from the first by its destination index
    // and stays; the third and fourth count as duplicates, so the extra attribute does not take
    // part in the comparison.
    ASSERT_TRUE (output->XloadXML (*juce::parseXML ("<P IO=\"1\">" + linkElement (same) + linkElement ("SRCID=\"1\" DSTID=\"2\"")
                                                     + linkElement (same + " T=\"2\"") + linkElement (same) + "</P>")));
    // The pointers are taken before the removal, so the check below proves which objects survived
    // and in which order, not merely how many.
    auto* first = output->getOutputLinks()[0];
    auto* other = output->getOutputLinks()[1];
    XLogCapture log;

    // The result is false when something had to be removed and true when the list was already free
    // of duplicates.
    EXPECT_FALSE (output->XremoveDuplicateOutputLinks());

    const auto& remaining = output->getOutputLinks();
    EXPECT_EQ (juce::Array<XLink*> (remaining.begin(), remaining.size()), (juce::Array<XLink*> { first, other }));
    // One message is logged for each removed link, here two.
    EXPECT_EQ (log.getMessages().size(), 2);
    EXPECT_EQ (log.getMessages().joinIntoString ("|"),
               "XIO::XremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates|"
               "XIO::XremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates");
    EXPECT_TRUE (output->XremoveDuplicateOutputLinks()) << "nothing left to remove";
}

//==============================================================================
TEST (LinkOperations, APastedGroupKeepsOnlyTheLinksAmongItsMembersAlongTheirShiftedPaths)
{
    XLinkFixture fixture;
    auto* a = fixture.addComponent (0, 1);
    auto* b = fixture.addComponent (1, 0);
    auto* c = fixture.addComponent (1, 0);
    // The one output feeds both b and c, but c is left out of the copied group below. Its link is
    // the one that must not be pasted.
    auto* toB = XLinkFixture::connect (*a, 0, *b, 0);
    XLinkFixture::connect (*a, 0, *c, 0);
    toB->setStart ({ 10, 10 });
    toB->setEnd ({ 50, 30 });
    // With path style 2 the first two bend points are shifted by the paste, as the loop at the end
    // checks.
    toB->XsetPathStyle (2);

    for (int i = 0; i < XLink::maxBendPoints; ++i)
        toB->setBendPoint (i, { 20 + i, 30 + i });

    // The paste's copies, fresh and added to the container.
    auto* copyA = fixture.addComponent (0, 1);
    auto* copyB = fixture.addComponent (1, 0);
    // The two arrays run in parallel: the new ID at a position replaces the old ID at the same
    // position. A link whose destination ID is missing from the old list leads out of the group.
    const juce::Array<juce::uint16> oldIDs { a->XgetComponentID(), b->XgetComponentID() };
    const juce::Array<juce::uint16> newIDs { copyA->XgetComponentID(), copyB->XgetComponentID() };

    // Each copy is given its own original and takes over the links of that original's outputs.
    // Dropping the link to c is not an error, so the result is true; b has no outputs, so there is
    // nothing to do for its copy.
    EXPECT_TRUE (copyA->XreConnectComponentLinksFromPastedObjects (a, oldIDs, newIDs, 100, 200));
    EXPECT_TRUE (copyB->XreConnectComponentLinksFromPastedObjects (b, oldIDs, newIDs, 100, 200));

    const auto& links = copyA->XgetOutputPoint (0)->getOutputLinks();
    ASSERT_EQ (links.size(), 1);
    auto* pasted = links[0];
    EXPECT_EQ (pasted->getSourceID(), copyA->XgetComponentID());
    EXPECT_EQ (pasted->getDestinationID(), copyB->XgetComponentID());
    EXPECT_EQ (copyB->XgetInputPoint (0)->getInputLink(), pasted);
    EXPECT_TRUE (copyB->XgetInputPoint (0)->isConnected());
    // The start moves from (10, 10) by (100, 200) to (110, 210), and the end from (50, 30) to
    // (150, 230).
    EXPECT_EQ (pasted->getStart(), juce::Point<int> (110, 210));
    EXPECT_EQ (pasted->getEnd(), juce::Point<int> (150, 230));

    for (int i = 0; i < XLink::maxBendPoints; ++i)
    {
        const juce::Point<int> original (20 + i, 30 + i);
        // Bend 0 goes from (20, 30) to (120, 230) and bend 1 from (21, 31) to (121, 231). Bends
        // from index 2 on are copied without the shift, so bend 2 would stay at (22, 32).
        EXPECT_EQ (pasted->getBendPoint (i), i < 2 ? original + juce::Point<int> (100, 200) : original) << "bend " << i;
    }

    EXPECT_EQ (a->XgetOutputPoint (0)->getOutputLinks().size(), 2) << "the originals keep theirs";
    EXPECT_FALSE (copyA->XreConnectComponentLinksFromPastedObjects (nullptr, oldIDs, newIDs, 0, 0));
}

TEST (LinkOperations, ALinkThatCannotBePastedIsReportedAndTheRestArePasted)
{
    XLinkFixture fixture;
    auto* a = fixture.addComponent (0, 1);
    auto* b = fixture.addComponent (1, 0);
    auto* c = fixture.addComponent (1, 0);
    XLinkFixture::connect (*a, 0, *b, 0);
    XLinkFixture::connect (*a, 0, *c, 0);

    auto* copyA = fixture.addComponent (0, 1);
    auto* copyB = fixture.addComponent (1, 0);
    auto* copyC = fixture.addComponent (1, 0);
    // A helper component takes the copied input first, so the paste of the first link fails at its
    // destination while the second still has a free input.
    XLinkFixture::connect (*fixture.addComponent (0, 1), 0, *copyB, 0);   // already taken
    XLogCapture log;

    // As with loaded links, a failure is remembered in the result and the loop goes on to the next
    // link.
    EXPECT_FALSE (copyA->XreConnectComponentLinksFromPastedObjects (a, { a->XgetComponentID(), b->XgetComponentID(), c->XgetComponentID() },
                                                                    { copyA->XgetComponentID(), copyB->XgetComponentID(), copyC->XgetComponentID() },
                                                                    0, 0));

    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XIO::XreConnectIOLinksFromPastedObjects: Error reconnecting output link number:0"));
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError,
                           "XConnectivityComponent::XreConnectComponentLinksFromPastedObjects: Error conencting Output Point index:0"));
    // The failed link leaves no entry behind, so the link to copyC sits at index 0 although it was
    // number 1 at the original.
    ASSERT_EQ (copyA->XgetOutputPoint (0)->getOutputLinks().size(), 1);
    EXPECT_EQ (copyC->XgetInputPoint (0)->getInputLink(), copyA->XgetOutputPoint (0)->getOutputLinks()[0]);
}

//==============================================================================
TEST (LinkOperations, TagNamesAreComparedExactly)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (2, 0);
    auto* output = from->XgetOutputPoint (0);
    auto* plain = XLinkFixture::connect (*from, 0, *to, 0);
    auto* tagged = XLinkFixture::connect (*from, 0, *to, 1);

    // The string starts with a known text to show that a negative answer leaves the caller's
    // variable untouched.
    juce::String name ("unchanged");
    EXPECT_FALSE (output->XhasLinkTag (name));
    EXPECT_EQ (name, "unchanged");

    tagged->XsetLinkTag (true, "mix");
    EXPECT_TRUE (output->XhasLinkTag (name));
    EXPECT_EQ (name, "mix");
    // True means that no link of this output carries the name. The comparison is case sensitive,
    // so "Mix" is unused while "mix" is taken.
    EXPECT_TRUE (output->XcheckLinkTagName ("Mix"));
    EXPECT_FALSE (output->XcheckLinkTagName ("mix"));

    // The call is made on the untagged link but works through its source point, renaming the
    // tagged links there. XhasLinkTag on a link likewise answers for the whole point, which is why
    // the untagged link reports "Bus".
    EXPECT_TRUE (plain->XapplyLinkTagName ("Bus"));
    EXPECT_EQ (tagged->getTagName(), "Bus");
    EXPECT_FALSE (plain->isTagged()) << "only tagged links take the name";
    EXPECT_TRUE (plain->XhasLinkTag (name));
    EXPECT_EQ (name, "Bus");
}

TEST (LinkOperations, TagRequestsOnAnInputAreRefused)
{
    XLinkFixture fixture;
    auto* component = fixture.addComponent (1, 0);
    auto* input = component->XgetInputPoint (0);
    juce::String name;
    XLogCapture log;

    EXPECT_FALSE (input->XhasLinkTag (name));
    EXPECT_FALSE (input->XapplyLinkTagName ("x"));
    EXPECT_FALSE (input->XcheckLinkTagName ("x"));

    // Comparing the whole list proves that each refusal logs exactly one message. False from
    // XcheckLinkTagName therefore has two meanings: the name is taken, or the question went to an
    // input.
    EXPECT_EQ (log.getMessages(), juce::StringArray ({ "XIO::XhasLinkTag: Trying to check name tag for an input point",
                                                       "XIO::XapplyLinkTagName: Trying to modify name tag for an input point",
                                                       "XIO::XcheckLinkTagName: Trying to check name tag for an input point" }));

    // This link was made without a parent, so there is no source point to pass the requests on to.
    // Each one must return false instead of following a null pointer.
    auto loose = createObjectAs<XLink> (XIO::plainLinkTypeID);
    EXPECT_FALSE (loose->XhasLinkTag (name)) << "no source point";
    EXPECT_FALSE (loose->XapplyLinkTagName ("x"));
    EXPECT_FALSE (loose->XisTagNameFree ("x"));
}

TEST (LinkOperations, ATagNameIsFreeWhenNoOtherOutputOfTheContainerCarriesIt)
{
    XLinkFixture fixture;
    auto* first = fixture.addComponent (0, 1);
    auto* second = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (2, 0);
    auto* mine = XLinkFixture::connect (*first, 0, *to, 0);
    auto* theirs = XLinkFixture::connect (*second, 0, *to, 1);
    mine->XsetLinkTag (true, "Mix");

    // A link leaves its own source output out of the search, so keeping its present name is not a
    // clash. The untagged link at the other component searches the first one and finds the name
    // there.
    EXPECT_TRUE (mine->XisTagNameFree ("Mix")) << "its own output is skipped";
    EXPECT_FALSE (theirs->XisTagNameFree ("Mix"));
    EXPECT_TRUE (theirs->XisTagNameFree ("mix"));
    // The second argument is the output to skip, and null skips none. The same name is thus taken
    // in the first call and free in the second.
    EXPECT_FALSE (first->XisTagNameFree ("Mix", nullptr));
    EXPECT_TRUE (first->XisTagNameFree ("Mix", first->XgetOutputPoint (0)));
}

TEST (LinkOperations, OnlyTheFirst256OutputsAreCheckedForTagNames)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 300);
    auto* to = fixture.addComponent (2, 0);
    ASSERT_EQ (from->getOutputCount(), 300);

    // Index 299 lies beyond the checked range of 0 to 255, so the name is reported as free
    // although this link carries it. The container's search has the same limit.
    auto* late = XLinkFixture::connect (*from, 299, *to, 0);
    late->XsetLinkTag (true, "Late");
    EXPECT_TRUE (from->XisTagNameFree ("Late", nullptr));
    EXPECT_TRUE (fixture.container.XisLinkTagNameFree ("Late", nullptr));

    // Index 255 is the 256th output and the last one examined. Together with index 299 it would
    // expose a limit set too low.
    auto* last = XLinkFixture::connect (*from, 255, *to, 1);
    last->XsetLinkTag (true, "Last");
    EXPECT_FALSE (from->XisTagNameFree ("Last", nullptr));

    // Lowering the declared count to 255 makes 254 the last index visited, so the link at 255
    // drops out of the search. The range ends at the declared count or at 256, whichever is
    // smaller.
    from->setPointCounts (0, 255);
    EXPECT_TRUE (from->XisTagNameFree ("Last", nullptr)) << "nor beyond the declared count";
}
