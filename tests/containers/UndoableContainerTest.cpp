/*
 * Tests the undo stack of XUndoableContainer through what it leaves behind: the children and their
 * names, the number of entries, the log and the components deleted. Adding or removing a child
 * writes a group start followed by an entry for the action, and one undo takes back everything
 * down to the newest group start. XstartMultiObjectUndo and XendMultiObjectUndo put several
 * actions under one group start. A modify entry owns a saved copy of the component, and a removal
 * entry owns the removed child itself, so much of the checking is about who deletes what and when.
 * In each test the logs and the fixture are declared before the container, so they outlive it.
 */
#include "XContainerTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include "model/XSharedConstantTables.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** A component without a place on a canvas: neither sizable nor a link. */
    class XPlainComponent : public XComponent {};

    namespace UndoTypes
    {
        constexpr int component = 70000;        // XSystemComponent
        constexpr int labelComponent = 70010;   // XDrawingLabelComponent: registered only where a test says
        constexpr int plainObject = 70017;      // XDrawingEllipseComponent
        constexpr int uniqueUndoable = 130005;  // XSchematicContainer: unique names and keys
        constexpr int plainUndoable = 130022;   // XControlSchematicContainer: no tables
    }

    // Property rows the tests change to see whether a modify is undone; row 3 sets what getX()
    // returns.
    constexpr int xRow = 3;
    constexpr int componentColourRow = 7;

    /** Registers the undoable containers and their children while it lives. */
    struct UndoFixture
    {
        // Test classes are registered under the class names that belong to the type IDs above, so
        // createObjectAs gives test objects. The registrations must last while modifies are
        // pushed, since the saved copy is made by the factory too.
        XScopedClassRegistration components { "XSystemComponent", makePlainCreator<XTestNamed>() };
        XScopedClassRegistration plainObjects { "XDrawingEllipseComponent", makePlainCreator<XPlainComponent>() };
        XScopedClassRegistration uniqueContainers { "XSchematicContainer", makePlainCreator<XTestUndoable>() };
        XScopedClassRegistration plainContainers { "XControlSchematicContainer", makePlainCreator<XTestUndoable>() };

        std::unique_ptr<XTestUndoable> makeContainer (int typeID = UndoTypes::uniqueUndoable)
        {
            return createObjectAs<XTestUndoable> (typeID);
        }

        // The name is set before the child goes in, so the container checks it on the way and may
        // change it: a second "Amp" becomes "Amp-1". The container owns the child; the returned
        // pointer is valid until the container or its undo stack deletes it.
        XTestNamed* addChild (XUndoableContainer& container, const juce::String& name)
        {
            auto child = createObjectAs<XTestNamed> (UndoTypes::component, &container);
            child->XsetName (name);
            auto* added = child.get();
            container.XaddChild (std::move (child));
            return added;
        }
    };

    /** Notes the component identifiers of the components deleted while it
        watches them; declare it before what it watches. */
    class DeletionLog : public XComponentDestroyedListener
    {
    public:
        void watch (XComponent* component)                      { component->XaddComponentDestroyedListener (this); }
        // The identifier is noted, not the pointer, because the component is gone by the time a
        // test looks at the list.
        void XcomponentDestroyed (XComponent* component) override { deleted.add (component->XgetComponentID()); }

        juce::Array<int> deleted;
    };

    /** Writes the bulk changes and removals it is told of into a journal. */
    class BulkChangeJournal : public XContainerListener
    {
    public:
        // Several listeners can write into the same journal, which shows the order in which they
        // are called. The journal is held by reference and must outlive them.
        BulkChangeJournal (juce::StringArray& journalToUse, juce::String nameToUse)
            : journal (journalToUse), name (std::move (nameToUse)) {}

        void XchildAdded (XBaseObject*) override {}
        void XchildRemoved (XBaseObject* child) override { journal.add (name + " removed " + juce::String (child->XgetComponentID())); }
        void XcontainerSizeChanged (int, int) override {}
        void XbackgroundChanged (const juce::String&, const juce::String&) override {}
        void XbulkChangeBegin() override { journal.add (name + " begin"); }
        void XbulkChangeEnd() override   { journal.add (name + " end"); }
        void XcontainerDeleted (XBaseContainer&) override {}

    private:
        juce::StringArray& journal;
        juce::String name;
    };

    // Gives the names in child order, which also shows where a restored child was put back. Each
    // child must be an XNamedComponent, since the result of the cast is used directly.
    juce::StringArray namesOf (const XBaseContainer& container)
    {
        juce::StringArray names;
        int index = 0;

        // XgetNextChild moves the index on by itself and ends the loop with null.
        while (auto* child = container.XgetNextChild (index))
            names.add (dynamic_cast<XNamedComponent*> (child)->XgetName());

        return names;
    }
}

//==============================================================================
TEST (UndoableContainer, ThreeSeparateAdditionsAreUndoneNewestFirstAndAFourthUndoDoesNothing)
{
    DeletionLog deletions;
    UndoFixture fixture;
    auto container = fixture.makeContainer();

    for (auto* name : { "A", "B", "C" })
        deletions.watch (fixture.addChild (*container, name));

    // Each addition is a group of its own, so one undo takes back just C. The container numbers
    // its children from 1, so C is component 3, and undoing an addition deletes the child.
    container->XperformUndoAction();
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (deletions.deleted, juce::Array<int> ({ 3 }));

    container->XperformUndoAction();
    container->XperformUndoAction();
    EXPECT_EQ (namesOf (*container), juce::StringArray());
    EXPECT_EQ (deletions.deleted, juce::Array<int> ({ 3, 2, 1 }));

    // The stack is already empty here; a further undo must leave it at 0 entries.
    container->XperformUndoAction();
    EXPECT_EQ (container->getNumUndoEntries(), 0);
    EXPECT_TRUE (container->XisUndoBufferEmpty());
}

TEST (UndoableContainer, ConsecutiveModifiesOfOneComponentKeepTheStateBeforeTheFirst)
{
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto* amp = fixture.addChild (*container, "Amp");
    XChangeCounter changes;
    amp->addChangeListener (&changes);

    container->XstartMultiObjectUndo();
    container->XpushUndoBuffer (XUndoEntry::modify, amp);
    amp->XsetPropertyValue (xRow, 100);
    amp->XsetPropertyValue (componentColourRow, "Red");
    // The newest entry is already a modify of amp, so nothing is pushed. A copy taken now would
    // hold x 100 and the colour red, while the one on the stack holds the state before both
    // changes.
    container->XpushUndoBuffer (XUndoEntry::modify, amp);
    amp->XsetPropertyValue (xRow, 200);
    container->XendMultiObjectUndo();

    // Group start, addition, group start, one saved copy held by the stack.
    ASSERT_EQ (container->getNumUndoEntries(), 4);
    // The saved copy is an object apart from the live child, owned by the entry and marked as held
    // by undo.
    const auto* saved = container->getNewestUndoEntry();
    EXPECT_TRUE (saved->ownsObject());
    EXPECT_NE (saved->getObject(), amp);
    EXPECT_TRUE (saved->getObject()->XisHeldByUndo());

    // The edits above have change messages pending. They are delivered and the counter is cleared
    // first, so that it counts only what the undo sends: one message, although position and colour
    // both change back.
    dispatchPendingMessages();
    changes.count = 0;
    container->XperformUndoAction();
    dispatchPendingMessages();

    EXPECT_EQ (amp->getX(), 0);
    EXPECT_EQ (amp->getComponentColour(), XSharedConstants::XdefaultComponentColour);
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Amp" }));
    EXPECT_EQ (changes.count, 1);

    amp->removeChangeListener (&changes);
}

TEST (UndoableContainer, ModifiesOfSeveralComponentsInOneGroupAreUndoneTogether)
{
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto* amp = fixture.addChild (*container, "Amp");
    auto* mixer = fixture.addChild (*container, "Mixer");

    container->XstartMultiObjectUndo();
    container->XpushUndoBuffer (XUndoEntry::modify, amp);
    amp->XsetPropertyValue (xRow, 100);
    container->XpushUndoBuffer (XUndoEntry::modify, mixer);
    mixer->XsetPropertyValue (xRow, 300);
    // Not consecutive: saved again, and the older copy still wins.
    container->XpushUndoBuffer (XUndoEntry::modify, amp);
    // The second copy of amp holds x 100. Entries are undone from the newest to the oldest, so the
    // first copy, with x 0, is applied last and decides the result.
    amp->XsetPropertyValue (xRow, 150);
    container->XendMultiObjectUndo();

    container->XperformUndoAction();

    EXPECT_EQ (amp->getX(), 0);
    EXPECT_EQ (mixer->getX(), 0);
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Amp", "Mixer" }));
}

TEST (UndoableContainer, AModifyOfAChildThatHasGoneIsLoggedWithItsIdentifier)
{
    XLogCapture log;
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "Amp");
    auto* gone = fixture.addChild (*container, "Mixer");

    container->XstartMultiObjectUndo();
    container->XpushUndoBuffer (XUndoEntry::modify, gone);
    // While undo is suspended the removal leaves no entry. If it were recorded, the undo would
    // first put Mixer back and the modify would then find its component.
    container->XsuspendUndo();
    container->XremoveChild (gone);
    container->XresumeUndo();
    container->XendMultiObjectUndo();

    container->XperformUndoAction();

    // The entry finds its component by identifier among the children. When that fails the undo
    // logs the identifier, here 2 for the second child, and leaves the other children alone.
    EXPECT_TRUE (log.hasMessage ("XUndoableContainer::XperformUndoAction: Cannot obtain object to undo. Object ID:2"));
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Amp" }));
}

TEST (UndoableContainer, ARemovedChildComesBackAsTheSameObjectWithItsIdentifier)
{
    DeletionLog deletions;
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto* amp = fixture.addChild (*container, "Amp");
    fixture.addChild (*container, "Mixer");
    deletions.watch (amp);
    const auto identifier = amp->XgetComponentID();

    // The child leaves the container but is not deleted: ownership passes to the removal entry,
    // and the held flag says so until an undo clears it.
    container->XremoveChild (amp);

    EXPECT_EQ (container->XgetChildByComponentID (identifier), nullptr);
    EXPECT_TRUE (amp->XisHeldByUndo());
    EXPECT_TRUE (deletions.deleted.isEmpty());

    container->XperformUndoAction();

    EXPECT_EQ (container->XgetChildByComponentID (identifier), amp);
    EXPECT_FALSE (amp->XisHeldByUndo());
    EXPECT_EQ (amp->XgetName(), "Amp");
    // A restored child is added at the end, not at its former place, so Amp now follows Mixer.
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Mixer", "Amp" }));
    EXPECT_TRUE (deletions.deleted.isEmpty());
}

TEST (UndoableContainer, RemovingAllChildrenForgetsTheStackAndDeletesEveryRemovedChild)
{
    DeletionLog deletions;
    UndoFixture fixture;
    auto container = fixture.makeContainer();

    for (auto* name : { "A", "B", "C" })
        deletions.watch (fixture.addChild (*container, name));

    // Component 2 now lives on the stack alone, while 1 and 3 are still children. Removing all
    // children has to delete both sorts, each of them once.
    container->XremoveChild (container->XgetChildByComponentID (2));
    EXPECT_TRUE (deletions.deleted.isEmpty());

    container->XremoveAllChildren();

    EXPECT_EQ (container->getNumUndoEntries(), 0);
    EXPECT_EQ (container->XgetChildCount(), 0);
    // Only the set of deleted components matters here, not the order in which they went.
    deletions.deleted.sort();
    EXPECT_EQ (deletions.deleted, juce::Array<int> ({ 1, 2, 3 }));
}

TEST (UndoableContainer, DestroyingTheContainerDeletesWhatItsStackHolds)
{
    DeletionLog deletions;
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto* amp = fixture.addChild (*container, "Amp");
    deletions.watch (amp);
    container->XremoveChild (amp);

    // Amp is no longer a child at this point, so its deletion can come only from the stack being
    // destroyed.
    container.reset();

    EXPECT_EQ (deletions.deleted, juce::Array<int> ({ 1 }));
}

TEST (UndoableContainer, AChildAddedAndRemovedInOneGroupIsDeletedOnceByTheUndo)
{
    DeletionLog deletions;
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "Amp");

    // The group leaves two entries for the same object, an addition and a removal. Undone newest
    // first, the removal puts the child back and the addition then deletes it, so it must show up
    // in the log exactly once.
    container->XstartMultiObjectUndo();
    auto* transient = fixture.addChild (*container, "Transient");
    deletions.watch (transient);
    container->XremoveChild (transient);
    container->XendMultiObjectUndo();

    container->XperformUndoAction();

    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Amp" }));
    EXPECT_EQ (deletions.deleted, juce::Array<int> ({ 2 }));
}

TEST (UndoableContainer, PushesThatCannotBeRecordedAreLoggedAndLeaveTheStackAlone)
{
    // Each case runs on a fresh container with one child. XaddChild and XremoveChild write their
    // group start before the push is refused, which leaves 1 entry behind; a direct
    // XpushUndoBuffer writes no group start, so a refused one leaves 0.
    struct Case
    {
        const char* name;
        std::function<void (XTestUndoable&, XTestNamed&, UndoFixture&)> act;
        const char* message;
        int entriesAdded;
    };

    const Case cases[] =
    {
        { "null object",
          [] (XTestUndoable& c, XTestNamed&, UndoFixture&) { c.XpushUndoBuffer (XUndoEntry::add, nullptr); },
          "XUndoableContainer::XpushUndoBuffer: Trying to push in empty object. Ignored!", 0 },
        { "null child added",
          [] (XTestUndoable& c, XTestNamed&, UndoFixture&) { c.XaddChild (nullptr); },
          "XUndoableContainer::XpushUndoBuffer: Trying to push in empty object. Ignored!", 1 },
        { "null child removed",
          [] (XTestUndoable& c, XTestNamed&, UndoFixture&) { c.XremoveChild (nullptr); },
          "XUndoableContainer::XpushUndoBuffer: Trying to push in empty object. Ignored!", 1 },
        { "unknown action",
          [] (XTestUndoable& c, XTestNamed& child, UndoFixture&) { c.XpushUndoBuffer (9, &child); },
          "XUndoableContainer::XpushUndoBuffer: Invalid Type :9", 0 },
        { "group start as an action",
          [] (XTestUndoable& c, XTestNamed& child, UndoFixture&) { c.XpushUndoBuffer (XUndoEntry::groupStart, &child); },
          "XUndoableContainer::XpushUndoBuffer: Invalid Type :4", 0 },
        { "modify of an object with no place after a modify",
          [] (XTestUndoable& c, XTestNamed& child, UndoFixture&)
          {
              // This modify is valid and is the 1 entry counted for the case. With a modify on top
              // of the stack, the next one is refused because its object is neither sizable nor a
              // link.
              c.XpushUndoBuffer (XUndoEntry::modify, &child);
              auto plain = createObjectAs<XPlainComponent> (UndoTypes::plainObject, &c);
              c.XpushUndoBuffer (XUndoEntry::modify, plain.get());
          },
          "XUndoableContainer::XpushUndoBuffer: Unhandled object type! Abort push!", 1 },
        { "modify of an object the factory can no longer make",
          [] (XTestUndoable& c, XTestNamed&, UndoFixture&)
          {
              // The label is declared outside the block so that it outlives the registration. Its
              // type is unknown again when the modify is pushed, so no copy can be made and
              // nothing is recorded.
              std::unique_ptr<XTestNamed> label;

              {
                  XScopedClassRegistration labels ("XDrawingLabelComponent", makePlainCreator<XTestNamed>());
                  label = createObjectAs<XTestNamed> (UndoTypes::labelComponent, &c);
              }

              c.XpushUndoBuffer (XUndoEntry::modify, label.get());
          },
          "XUndoableContainer::XpushUndoBuffer: Error creating a copy of the object! Abort push!", 0 },
    };

    for (const auto& c : cases)
    {
        UndoFixture fixture;
        auto container = fixture.makeContainer();
        auto* child = fixture.addChild (*container, "Amp");
        // Adding the child has left entries of its own, so the cases are measured by the
        // difference.
        const auto before = container->getNumUndoEntries();

        XLogCapture log;
        c.act (*container, *child, fixture);

        EXPECT_TRUE (log.hasMessage (c.message)) << c.name;
        EXPECT_EQ (container->getNumUndoEntries() - before, c.entriesAdded) << c.name;
    }
}

TEST (UndoableContainer, NothingIsRecordedWhileTheContainerLoads)
{
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    const auto element = componentElement (" DEF_ID=\"130005\" NAME=\"Sheet\"",
                                           "<COMPONENT DEF_ID=\"70000\" NAME=\"A\" COMP_ID=\"1\"></COMPONENT>"
                                           "<COMPONENT DEF_ID=\"70000\" NAME=\"B\" COMP_ID=\"2\"></COMPONENT>");

    // Children that come from a file are not edits by the user. If they were recorded, the undo
    // below would take B away again.
    ASSERT_TRUE (container->XloadXML (*element));
    EXPECT_EQ (container->getNumUndoEntries(), 0);

    container->XperformUndoAction();
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "A", "B" }));

    // Recording is back on after loading, also after a load that failed.
    const auto refused = componentElement (" DEF_ID=\"130005\"", "<COMPONENT DEF_ID=\"130022\"></COMPONENT>");
    auto other = fixture.makeContainer();
    EXPECT_FALSE (other->XloadXML (*refused));

    // The second container is the one whose load returned false. If a failed load left recording
    // switched off, adding C would leave its stack empty and the assertion would stop the test.
    for (auto* target : { container.get(), other.get() })
    {
        fixture.addChild (*target, "C");
        ASSERT_FALSE (target->XisUndoBufferEmpty());
        target->XperformUndoAction();
        EXPECT_FALSE (namesOf (*target).contains ("C"));
    }
}

TEST (UndoableContainer, AMultiObjectGroupHasNoInnerGroupStartsAndIsUndoneAtOnce)
{
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto* old = fixture.addChild (*container, "Old");

    // Recorded one by one, the three actions would need a group start each and the total would be
    // 8 entries; grouped, it is 2 for Old and 4 for the group.
    container->XstartMultiObjectUndo();
    fixture.addChild (*container, "A");
    fixture.addChild (*container, "B");
    container->XremoveChild (old);
    container->XendMultiObjectUndo();

    // Group start, Old, then one group start before A, B and the removal.
    EXPECT_EQ (container->getNumUndoEntries(), 6);

    container->XperformUndoAction();
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Old" }));

    // The first undo brought back the same Old that the first entry refers to, so its addition can
    // now be undone as well.
    container->XperformUndoAction();
    EXPECT_EQ (namesOf (*container), juce::StringArray());
}

TEST (UndoableContainer, ALoneGroupStartCountsAsEmptyAndIsDropped)
{
    UndoFixture fixture;
    auto container = fixture.makeContainer();

    // Starting a group on top of an unused group start adds no second one, so two empty groups
    // leave 1 entry.
    container->XstartMultiObjectUndo();
    container->XendMultiObjectUndo();
    container->XstartMultiObjectUndo();
    container->XendMultiObjectUndo();
    ASSERT_EQ (container->getNumUndoEntries(), 1);

    // The query changes the stack: it drops a group start with nothing after it before it answers,
    // which is why the count then falls to 0.
    EXPECT_TRUE (container->XisUndoBufferEmpty());
    EXPECT_EQ (container->getNumUndoEntries(), 0);

    fixture.addChild (*container, "Amp");
    EXPECT_FALSE (container->XisUndoBufferEmpty());
    EXPECT_EQ (container->getNumUndoEntries(), 2);
}

TEST (UndoableContainer, ListenersHearABulkChangeAroundEveryUndoTheLastRegisteredFirst)
{
    juce::StringArray journal;
    BulkChangeJournal first (journal, "first"), second (journal, "second");
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "Amp");
    container->XaddContainerListener (&first);
    container->XaddContainerListener (&second);
    // Removals are reported through a registration of their own. Only the first listener has it,
    // so the second one notes just the beginnings and ends.
    container->XaddRemovalListener (&first);

    container->XperformUndoAction();
    // Nothing is left to undo, yet the listeners still hear a begin and an end, so the two calls
    // stay paired for them.
    container->XperformUndoAction();

    EXPECT_EQ (journal, juce::StringArray ({ "second begin", "first begin", "first removed 1", "second end", "first end",
                                             "second begin", "first begin", "second end", "first end" }));

    container->XremoveContainerListener (&first);
    container->XremoveContainerListener (&second);
    container->XremoveRemovalListener (&first);
}

TEST (UndoableContainer, UndoingARenameKeepsTheUniqueNameTableInStep)
{
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto* amp = fixture.addChild (*container, "Amp");

    container->XstartMultiObjectUndo();
    container->XpushUndoBuffer (XUndoEntry::modify, amp);
    ASSERT_TRUE (amp->XreplaceName ("Mixer"));
    container->XendMultiObjectUndo();

    container->XperformUndoAction();

    // Undoing the rename must both take "Amp" and free "Mixer" in the name table. A new Amp
    // therefore becomes "Amp-1", a new Mixer keeps its name, and after that the first child can no
    // longer be renamed to it.
    EXPECT_EQ (amp->XgetName(), "Amp");
    EXPECT_EQ (fixture.addChild (*container, "Amp")->XgetName(), "Amp-1");
    EXPECT_EQ (fixture.addChild (*container, "Mixer")->XgetName(), "Mixer");
    EXPECT_FALSE (amp->XreplaceName ("Mixer"));
}

TEST (UndoableContainer, ANameHeldByAChildTheSameUndoRemovesIsTakenBackAfterIt)
{
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto* amp = fixture.addChild (*container, "Amp");

    container->XstartMultiObjectUndo();
    container->XpushUndoBuffer (XUndoEntry::modify, amp);
    ASSERT_TRUE (amp->XreplaceName ("Mixer"));
    // The rename has freed "Amp", so this child gets the name unchanged. The undo must remove it
    // before it gives the first child its old name back, or the name would still be taken.
    fixture.addChild (*container, "Amp");
    container->XendMultiObjectUndo();

    container->XperformUndoAction();

    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Amp" }));
    // The suffix shows that the table again counts "Amp" as used by the first child, and "Mixer"
    // as free.
    EXPECT_EQ (fixture.addChild (*container, "Amp")->XgetName(), "Amp-1");
    EXPECT_EQ (fixture.addChild (*container, "Mixer")->XgetName(), "Mixer");
}

TEST (UndoableContainer, AChildOfAnotherContainerIsNeitherRemovedNorRecorded)
{
    DeletionLog deletions;
    UndoFixture fixture;
    auto container = fixture.makeContainer();
    auto owner = fixture.makeContainer();
    auto* foreign = fixture.addChild (*owner, "Foreign");
    deletions.watch (foreign);
    const auto before = container->getNumUndoEntries();

    // The call must do nothing at all for a component with another owner. Unlike the removal of a
    // null child, it does not even write a group start.
    container->XremoveChild (foreign);

    EXPECT_EQ (container->getNumUndoEntries(), before);
    EXPECT_FALSE (foreign->XisHeldByUndo());
    EXPECT_EQ (owner->XgetChildByComponentID (foreign->XgetComponentID()), foreign);

    // Destroying the container also destroys its stack, so an entry that had wrongly taken the
    // foreign component would delete it here.
    container.reset();
    EXPECT_TRUE (deletions.deleted.isEmpty());
}

TEST (UndoableContainer, EntriesOfObjectsWithNoPlaceAreDroppedDeletingOnlyWhatTheyOwned)
{
    XLogCapture log;
    DeletionLog deletions;
    UndoFixture fixture;
    auto container = fixture.makeContainer (UndoTypes::plainUndoable);
    auto live = createObjectAs<XPlainComponent> (UndoTypes::plainObject, container.get());
    auto removed = createObjectAs<XPlainComponent> (UndoTypes::plainObject, container.get());
    // This container has no key table, so the identifiers are set by hand to tell the two objects
    // apart in the deletion log.
    live->XsetComponentID (5);
    removed->XsetComponentID (6);
    deletions.watch (live.get());
    deletions.watch (removed.get());

    container->XstartMultiObjectUndo();
    // An addition entry only refers to its object, so live keeps its owner here in the test.
    container->XpushUndoBuffer (XUndoEntry::add, live.get());
    // Sets up what XremoveChild would leave behind: the object is marked as held by undo and its
    // ownership is handed to the stack.
    removed->XsetHeldByUndo (true);
    container->XpushUndoBuffer (XUndoEntry::removal, removed.release());
    container->XendMultiObjectUndo();

    container->XperformUndoAction();

    // Objects that are neither sizable nor links cannot be undone, so both entries are logged and
    // dropped. Only the removal entry owned its object, so 6 is deleted and 5 lives on.
    EXPECT_TRUE (log.hasMessage ("XUndoableContainer::XperformUndoAction: Undo Pop operation. Unknown object type :70017"));
    EXPECT_EQ (deletions.deleted, juce::Array<int> ({ 6 }));
    EXPECT_TRUE (container->XisUndoBufferEmpty());
}
