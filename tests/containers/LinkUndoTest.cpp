/*
 * Tests how changes to links between components are recorded by an undoable container and taken
 * back by it. A fixture registers test classes, builds a container and fills it with components;
 * each test then connects, deletes or alters links and calls undo, comparing the state at both
 * ends of the link. Links are compared by pointer, so a restored link has to be the same object
 * and not an equal one. The container's undo stack is the shared state: adding components and
 * connecting them already leaves entries there, so each undo starts from the newest one. The last
 * tests cover loading, joining links after a load, and the container-wide check of tag names.
 */
#include "XContainerTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // The loading tests write this number out as DEF_ID in their XML, so the two must change
    // together.
    constexpr int componentType = 70000;    // XSystemComponent
    constexpr int undoableType = 130005;    // XSchematicContainer

    /** A test component that, as connectable components do, reads its points
        when it loads: one input, and one output read from the element's first
        child with the links it holds. */
    class XLoadingConnectable : public XTestConnectable
    {
    public:
        // Base loading comes first, and its failure stops the load before any point is added. A
        // loaded component thus has one input and one output, both at index 0, whatever its
        // element holds. Without a child element the output just stays without links and the load
        // still succeeds.
        bool XloadXML (const juce::XmlElement& element) override
        {
            if (! XTestConnectable::XloadXML (element))
                return false;

            addPoint (XIO::plainPointTypeID, XIO::input);
            auto* output = addPoint (XIO::plainPointTypeID, XIO::output);
            // Only the first child is read, so the test XML puts the links of a component in a
            // single P element.
            auto* pointElement = element.getFirstChildElement();
            return output != nullptr && (pointElement == nullptr || output->XloadXML (*pointElement));
        }
    };

    /** An undoable container holding test components joined by plain links. */
    struct LinkUndoFixture
    {
        // Members are initialised in the order they are declared, so both registrations are in
        // place when the container is created by its type number. Destruction runs the other way
        // round, so the container and its children go before the registrations.
        XScopedClassRegistration components { "XSystemComponent", makePlainCreator<XLoadingConnectable>() };
        XScopedClassRegistration containers { "XSchematicContainer", makePlainCreator<XTestUndoable>() };
        std::unique_ptr<XTestUndoable> container = createObjectAs<XTestUndoable> (undoableType);

        // Builds the points directly rather than by loading, and hands the finished component to
        // the container. The returned pointer does not own the component; the container does.
        XTestConnectable* add (int numInputs, int numOutputs, const juce::String& name = "C")
        {
            auto component = createObjectAs<XTestConnectable> (componentType, container.get());

            for (int i = 0; i < numInputs; ++i)
                component->addPoint (XIO::plainPointTypeID, XIO::input);

            for (int i = 0; i < numOutputs; ++i)
                component->addPoint (XIO::plainPointTypeID, XIO::output);

            component->XsetName (name);
            // Taken before the move, because the unique pointer is null afterwards.
            auto* added = component.get();
            container->XaddChild (std::move (component));
            return added;
        }
    };
}

//==============================================================================
TEST (LinkUndo, UndoingALinkDeletionPutsItBackAtBothEndsAndAnnouncesIt)
{
    LinkUndoFixture fixture;
    auto* from = fixture.add (0, 1);
    auto* to = fixture.add (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    auto* output = from->XgetOutputPoint (0);
    XRecordingIOListener listener;
    // The listener joins after the link is made, so the creation by the fixture is not among its
    // calls: it sees only the deletion and the return.
    output->XaddListener (&listener);

    output->XdeleteOutputSourceLink (link);

    // Fatal on purpose, since the lines below go on using the link pointer, which is good only
    // while the undo stack keeps the deleted link alive.
    ASSERT_TRUE (link->XisHeldByUndo()) << "the stack keeps it";
    EXPECT_TRUE (output->getOutputLinks().isEmpty());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);

    fixture.container->XperformUndoAction();

    EXPECT_EQ (output->getOutputLinks()[0], link) << "the same link, not a copy";
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), link);
    EXPECT_FALSE (link->XisHeldByUndo());
    EXPECT_EQ (listener.calls.size(), 2);
    EXPECT_EQ (listener.calls[0], "output deleted");
    EXPECT_TRUE (listener.calls[1].startsWith ("output created"));

    // Putting the link back leaves no new entry on top, so this second undo reaches the older
    // entry that connecting the points made.
    fixture.container->XperformUndoAction();
    EXPECT_TRUE (output->getOutputLinks().isEmpty()) << "the next undo takes the creation back";
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    // The listener is a local declared after the fixture and is destroyed before it, so the point
    // must let go of it first.
    output->XremoveListener (&listener);
}

TEST (LinkUndo, UndoingALinkCreationDeletesTheLink)
{
    LinkUndoFixture fixture;
    auto* from = fixture.add (0, 1);
    auto* to = fixture.add (1, 0);
    XLinkFixture::connect (*from, 0, *to, 0);
    XRecordingIOListener listener;
    from->XgetOutputPoint (0)->XaddListener (&listener);

    const auto* newest = fixture.container->getNewestUndoEntry();
    ASSERT_NE (newest, nullptr);
    EXPECT_EQ (newest->getAction(), XUndoEntry::add);
    // A creation entry only refers to the link, which lives on at its output point. A deletion
    // entry differs: there the stack holds the link itself.
    EXPECT_FALSE (newest->ownsObject());

    fixture.container->XperformUndoAction();

    EXPECT_TRUE (from->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_EQ (listener.calls, juce::StringArray ("output deleted"));
    EXPECT_EQ (fixture.container->XgetChildCount(), 2) << "the components' own group is older";
    from->XgetOutputPoint (0)->XremoveListener (&listener);
}

TEST (LinkUndo, AnInOutLinkIsPutBackAtItsInOutPoints)
{
    LinkUndoFixture fixture;
    auto* from = fixture.add (0, 0);
    auto* source = from->addPoint (XIO::plainPointTypeID, XIO::inOut);
    auto* to = fixture.add (0, 0);
    auto* target = to->addPoint (XIO::plainPointTypeID, XIO::inOut);
    // Each component has just the one point added above, so index 0 names it at both ends.
    auto* link = source->XcreateNewInputAndOutputSourceLink (from->XgetComponentID(), 0, to->XgetComponentID(), 0);
    ASSERT_NE (link, nullptr);

    // Deleting at the source must also clear the destination's list, which the next line checks
    // before undo is tried.
    source->XdeleteInOutSourceLink (link);
    ASSERT_TRUE (target->getInOutDestinationLinks().isEmpty());

    fixture.container->XperformUndoAction();
    EXPECT_EQ (source->getInOutSourceLinks()[0], link);
    EXPECT_EQ (target->getInOutDestinationLinks()[0], link);

    fixture.container->XperformUndoAction();
    EXPECT_TRUE (source->getInOutSourceLinks().isEmpty());
    EXPECT_TRUE (target->getInOutDestinationLinks().isEmpty());
}

TEST (LinkUndo, ARemovedComponentComesBackWithItsLinksInOneStep)
{
    LinkUndoFixture fixture;
    auto* from = fixture.add (0, 1, "From");
    auto* to = fixture.add (1, 1, "To");
    auto* after = fixture.add (1, 0, "After");
    auto* in = XLinkFixture::connect (*from, 0, *to, 0);
    auto* out = XLinkFixture::connect (*to, 0, *after, 0);

    // The group makes the removal of the component and of its two links a single step, so one undo
    // has to bring back all three.
    fixture.container->XstartMultiObjectUndo();
    fixture.container->XremoveChild (to);
    fixture.container->XendMultiObjectUndo();

    ASSERT_EQ (fixture.container->XgetChildCount(), 2);
    EXPECT_TRUE (from->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_EQ (after->XgetInputPoint (0)->getInputLink(), nullptr);

    fixture.container->XperformUndoAction();

    ASSERT_EQ (fixture.container->XgetChildCount(), 3);
    // The pointer from before the removal must be found again under its own ID, which shows the
    // component itself returned.
    EXPECT_EQ (fixture.container->XgetChildByComponentID (to->XgetComponentID()), to);
    EXPECT_EQ (from->XgetOutputPoint (0)->getOutputLinks()[0], in);
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), in);
    EXPECT_EQ (to->XgetOutputPoint (0)->getOutputLinks()[0], out);
    EXPECT_EQ (after->XgetInputPoint (0)->getInputLink(), out);
}

TEST (LinkUndo, UndoingAComponentAddedWithItsLinksRemovesTheLinksFirst)
{
    LinkUndoFixture fixture;
    // Added before the group starts, so the undo below leaves it in place and the child count goes
    // from 2 to 1.
    auto* from = fixture.add (0, 1);

    fixture.container->XstartMultiObjectUndo();
    auto* to = fixture.add (1, 0);
    XLinkFixture::connect (*from, 0, *to, 0);
    fixture.container->XendMultiObjectUndo();

    fixture.container->XperformUndoAction();

    EXPECT_EQ (fixture.container->XgetChildCount(), 1);
    EXPECT_TRUE (from->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_FALSE (from->XgetOutputPoint (0)->isConnected());
}

TEST (LinkUndo, AModifiedLinkGetsTheValuesSavedBeforeItsFirstChange)
{
    LinkUndoFixture fixture;
    auto* from = fixture.add (0, 1);
    auto* to = fixture.add (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    // Gives the link known values before anything is saved; undo must return to (1, 2).
    link->setStart ({ 1, 2 });
    XChangeCounter changes;
    link->addChangeListener (&changes);
    const auto entriesBefore = fixture.container->getNumUndoEntries();

    fixture.container->XstartMultiObjectUndo();
    // The modify entry has to be pushed before the change, as it saves the values the link has at
    // that moment: here (1, 2) and path style 0.
    fixture.container->XpushUndoBuffer (XUndoEntry::modify, link);
    link->setStart ({ 10, 20 });
    // A second push for the same link in the same group adds no entry. Otherwise (10, 20) would be
    // saved as well and the count below would grow by three, not two.
    fixture.container->XpushUndoBuffer (XUndoEntry::modify, link);
    link->setStart ({ 30, 40 });
    link->XsetPathStyle (4);
    fixture.container->XendMultiObjectUndo();

    EXPECT_EQ (fixture.container->getNumUndoEntries(), entriesBefore + 2) << "a group start and one saved copy";

    fixture.container->XperformUndoAction();
    // Change messages arrive through the message queue, so the counter is read only after the
    // queue has been worked off.
    dispatchPendingMessages();

    EXPECT_EQ (link->getStart(), juce::Point<int> (1, 2));
    EXPECT_EQ (link->getPathStyle(), 0);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (from->XgetOutputPoint (0)->getOutputLinks()[0], link) << "still in place";
    link->removeChangeListener (&changes);
}

TEST (LinkUndo, ALinkEntryWhoseSourcePointIsGoneOrWrongIsDroppedWithALine)
{
    using Change = std::function<void (XUndoableContainer&, XIO& output, XLink&)>;

    // One way to spoil a link's source, with the error line that the next undo must log for it.
    struct Case
    {
        const char* name;
        Change change;
        const char* message;
    };

    // The cases rely on 99 matching neither component's ID. In the removed cases the newest entry
    // is the deletion, in the added cases it is the one from connecting, and in the modified case
    // the source ID is changed before the copy is pushed.
    const Case cases[] =
    {
        { "removed, source gone",
          [] (XUndoableContainer&, XIO& output, XLink& link) { output.XdeleteOutputSourceLink (&link); link.setSourceID (99); },
          "XUndoableContainer::XperformUndoAction: Error add link object. Abort undo" },
        { "removed, source no output",
          [] (XUndoableContainer&, XIO& output, XLink& link) { output.XdeleteOutputSourceLink (&link); output.setDirection (XIO::input); },
          "XUndoableContainer::XperformUndoAction: Error add link object. Inavlid IO type. Abort undo" },
        { "added, source gone",
          [] (XUndoableContainer&, XIO&, XLink& link) { link.setSourceID (99); },
          "XUndoableContainer::XperformUndoAction: Error delete link object. Abort undo" },
        { "added, source no output",
          [] (XUndoableContainer&, XIO& output, XLink&) { output.setDirection (XIO::input); },
          "XUndoableContainer::XperformUndoAction: Error deleting link object. Inavlid IO type. Abort undo" },
        { "modified, source gone",
          [] (XUndoableContainer& container, XIO&, XLink& link) { link.setSourceID (99); container.XpushUndoBuffer (XUndoEntry::modify, &link); },
          "XUndoableContainer::XperformUndoAction: Error modify link object. Abort undo" },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case, because every change leaves the link or its point in a
        // state the next case could not start from.
        LinkUndoFixture fixture;
        auto* from = fixture.add (0, 1);
        auto* to = fixture.add (1, 0);
        auto* link = XLinkFixture::connect (*from, 0, *to, 0);
        auto* output = from->XgetOutputPoint (0);
        c.change (*fixture.container, *output, *link);
        XLogCapture log;

        fixture.container->XperformUndoAction();

        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, c.message)) << c.name;
        // The older entries added the two components. A count of 2 shows that the failed undo did
        // not run on into them.
        EXPECT_EQ (fixture.container->XgetChildCount(), 2) << c.name << ": the entry is dropped, no more";

        // Back to a point that owns links, so that the components part cleanly.
        output->setDirection (XIO::output);
    }
}

TEST (LinkUndo, NothingIsRecordedWhileTheContainerLoads)
{
    LinkUndoFixture fixture;
    auto* from = fixture.add (0, 1);
    auto* to = fixture.add (1, 0);
    const auto entriesBefore = fixture.container->getNumUndoEntries();

    // Connecting and deleting would each leave an entry; while undo is suspended neither may.
    fixture.container->XsuspendUndo();
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    from->XgetOutputPoint (0)->XdeleteOutputSourceLink (link);
    fixture.container->XresumeUndo();

    EXPECT_EQ (fixture.container->getNumUndoEntries(), entriesBefore);
}

//==============================================================================
TEST (LinkUndo, LoadingAContainerJoinsTheLinksOfItsChildren)
{
    LinkUndoFixture fixture;
    // The link is written in component 1 but leads to component 2, which comes later in the XML.
    // Its far end can therefore be joined only once both children exist. The indexes are left out
    // and count as 0.
    auto element = juce::parseXML ("<SCHEMATIC>"
                                   "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"1\"><P IO=\"1\"><LNK DEF_ID=\"90000\" SRCID=\"1\" DSTID=\"2\"/></P></COMPONENT>"
                                   "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"2\"/>"
                                   "</SCHEMATIC>");

    ASSERT_TRUE (fixture.container->XloadXML (*element));

    auto* from = dynamic_cast<XTestConnectable*> (fixture.container->XgetChildByComponentID (1));
    auto* to = dynamic_cast<XTestConnectable*> (fixture.container->XgetChildByComponentID (2));
    ASSERT_NE (from, nullptr);
    ASSERT_NE (to, nullptr);

    ASSERT_EQ (from->XgetOutputPoint (0)->getOutputLinks().size(), 1);
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), from->XgetOutputPoint (0)->getOutputLinks()[0]);
    EXPECT_EQ (fixture.container->getNumUndoEntries(), 0) << "nothing recorded while loading";
}

TEST (LinkUndo, ALinkThatCannotBeJoinedIsRefusedAndTheRestLoads)
{
    // The destination index is 3, but a loaded component has a single input at index 0. The link
    // is dropped from its source with an error line, while the load as a whole still returns true.
    LinkUndoFixture fixture;
    auto element = juce::parseXML ("<SCHEMATIC>"
                                   "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"1\" NAME=\"Src\"><P IO=\"1\"><LNK DEF_ID=\"90000\" SRCID=\"1\" DSTID=\"2\" DSTIDX=\"3\"/></P></COMPONENT>"
                                   "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"2\"/>"
                                   "</SCHEMATIC>");
    XLogCapture log;

    EXPECT_TRUE (fixture.container->XloadXML (*element));

    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XBaseContainer->XloadContainerXML: Component ID 1: Link refused, "
                                                     "its destination has no input at its destination index: "
                                                     "SRCID=1 SRCIDX=0 DSTID=2 DSTIDX=3"));
    EXPECT_FALSE (loggedAt (log, XUtility::XlogInfo, "XBaseContainer->XloadContainerXML: Error re-connecting all links"));

    auto* source = dynamic_cast<XConnectivityComponent*> (fixture.container->XgetChildByComponentID (1));
    ASSERT_NE (source, nullptr);
    EXPECT_TRUE (source->XgetOutputPoint (0)->getOutputLinks().isEmpty());
}

TEST (LinkUndo, JoiningAfterwardsReachesEveryConnectableChild)
{
    LinkUndoFixture fixture;
    auto* from = fixture.add (0, 1);
    auto* to = fixture.add (1, 0);

    // Attached at its source only, as a load leaves it.
    auto* output = from->XgetOutputPoint (0);
    auto link = createObjectAs<XLink> (XIO::plainLinkTypeID, output);
    link->setSourceID (from->XgetComponentID());
    link->setDestinationID (to->XgetComponentID());
    fixture.container->XsuspendUndo();
    ASSERT_TRUE (output->XaddOutputLink (link.get()));
    fixture.container->XresumeUndo();
    // The point owns the link once it has accepted it, so the unique pointer must give it up or
    // the link would be deleted twice. Until the assertion above has passed, the unique pointer
    // still cleans up.
    auto* attached = link.release();

    EXPECT_TRUE (fixture.container->XreConnectChildComponentLinks());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), attached);

    // Clears the owner so that the update below has something to restore. The link then finds its
    // source point again through the container.
    from->XsetOwnerComponent (nullptr);
    fixture.container->XupdateChildParentContainer();
    EXPECT_EQ (attached->XreObtainSourceDestintaionIOObject(), output) << "the owner is the container again";
}

TEST (LinkUndo, TheContainerChecksTagNamesOverAllItsChildren)
{
    LinkUndoFixture fixture;
    auto* first = fixture.add (0, 1);
    auto* second = fixture.add (0, 1);
    auto* to = fixture.add (2, 0);
    XLinkFixture::connect (*first, 0, *to, 0)->XsetLinkTag (true, "Mix");
    auto* other = XLinkFixture::connect (*second, 0, *to, 1);

    // With no point given, no links are left out of the search, so the tag set above counts as
    // taken. Given the first output, that point's own links are passed over and the name is free.
    EXPECT_FALSE (fixture.container->XisLinkTagNameFree ("Mix", nullptr));
    EXPECT_TRUE (fixture.container->XisLinkTagNameFree ("Mix", first->XgetOutputPoint (0)));
    // This link starts at another output, so the name is taken for it although both links end at
    // the same component.
    EXPECT_FALSE (other->XisTagNameFree ("Mix"));
    EXPECT_TRUE (other->XisTagNameFree ("Bus"));
}
