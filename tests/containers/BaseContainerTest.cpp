/*
 * Runs XBaseContainer through its handling of child identifiers, display orders, names, listeners,
 * ownership, loading, saving and cloning. Recording listeners append to one shared journal, so a
 * single list comparison checks which callbacks came and in what order, while deletion watchers
 * tell a detached child from a destroyed one. The load tests parse small elements built in memory,
 * then read names, orders or identifiers back from the container; failures are also matched
 * against captured log lines. Listeners and watchers must outlive whatever still reports to them,
 * and this governs the order in which the tests declare their locals or reset the container.
 */
#include "XContainerTestObjects.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

namespace
{
    /** Writes what it is told into a journal, under its name. */
    class XRecordingListener : public XContainerListener
    {
    public:
        // The journal is held by reference and must outlive the listener. Listeners that share one
        // journal interleave their entries in call order.
        XRecordingListener (juce::StringArray& journalToUse, juce::String nameToUse)
            : journal (journalToUse), name (std::move (nameToUse)) {}

        void XchildAdded (XBaseObject* child) override
        {
            journal.add (name + " added " + juce::String (child->XgetComponentID()));
        }

        void XchildRemoved (XBaseObject* child) override
        {
            // The identifier is read from the child during the callback, so the child must still
            // be intact when removal listeners are told.
            journal.add (name + " removed " + juce::String (child->XgetComponentID()));

            // Unregistering from inside the callback changes the listener list while the container
            // is still going through it.
            if (removeFrom != nullptr)
                removeFrom->XremoveRemovalListener (this);
        }

        void XcontainerSizeChanged (int width, int height) override
        {
            journal.add (name + " size " + juce::String (width) + "x" + juce::String (height));
        }

        // These callbacks leave no journal entry, so the expected journals say nothing about them.
        void XbackgroundChanged (const juce::String&, const juce::String&) override {}
        void XbulkChangeBegin() override {}
        void XbulkChangeEnd() override {}

        void XcontainerDeleted (XBaseContainer& container) override
        {
            // The count is taken at the moment of the callback, so the entry shows whether the
            // children were still in the container when it announced its deletion.
            journal.add (name + " deleted with " + juce::String (container.XgetChildCount()) + " children");
        }

        juce::StringArray& journal;
        juce::String name;
        // When set, the listener takes itself off this container's removal list the first time it
        // hears of a removal; null keeps it registered.
        XBaseContainer* removeFrom = nullptr;
    };

    /** Notes whether the component it watches was deleted. */
    class XDeletionWatcher : public XComponentDestroyedListener
    {
    public:
        void XcomponentDestroyed (XComponent*) override { deleted = true; }
        bool deleted = false;
    };

    // Collects the display orders by child position, not sorted by value, so entry 0 belongs to
    // the first child in the container. XgetNextChild moves the index on by itself and returns
    // null after the last child, which ends the loop.
    juce::Array<int> displayOrdersOf (const XBaseContainer& container)
    {
        juce::Array<int> orders;
        int index = 0;

        while (auto* child = container.XgetNextChild (index))
            orders.add (child->XgetDisplayOrder());

        return orders;
    }

    // Collects the names by child position. Each child must be an XNamedComponent, because the
    // result of the cast is used without a check.
    juce::StringArray namesOf (const XBaseContainer& container)
    {
        juce::StringArray names;
        int index = 0;

        while (auto* child = container.XgetNextChild (index))
            names.add (dynamic_cast<XNamedComponent*> (child)->XgetName());

        return names;
    }

    // Wraps the children's markup in an element for a container named "Sheet". The text goes in as
    // it stands, so callers must pass well-formed markup with quotes already in place.
    std::unique_ptr<juce::XmlElement> containerElement (const juce::String& children)
    {
        return componentElement (" DEF_ID=\"130005\" NAME=\"Sheet\"", children);
    }
}

//==============================================================================
TEST (BaseContainer, IdentifiersStartAtOneAndARemovedOneIsHandedOutAgain)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();

    auto* first = fixture.addChild (*container);
    EXPECT_EQ (first->XgetComponentID(), 1);
    EXPECT_EQ (container->XgetChildByComponentID (1), first);

    container->XremoveChild (first);
    EXPECT_EQ (container->XgetChildByComponentID (1), nullptr);

    // The removal emptied the container and freed identifier 1, so this child gets 1 again and the
    // next one gets 2.
    auto* second = fixture.addChild (*container);
    EXPECT_EQ (second->XgetComponentID(), 1);
    EXPECT_EQ (fixture.addChild (*container)->XgetComponentID(), 2);
}

TEST (BaseContainer, TwoChildrenWithOneIdentifierAreBothKeptAndTheFirstIsFound)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    XLogCapture log (1);

    auto* first = fixture.addChild (*container, "A", 7);
    // Checked before the second add, so the duplicate messages below can only come from that add.
    EXPECT_TRUE (log.getMessages().isEmpty());
    auto* second = fixture.addChild (*container, "B", 7);

    EXPECT_TRUE (log.hasMessage ("XBaseContainer::XaddChild: duplicate child compID. Cannot add to ID list :7"));
    EXPECT_TRUE (log.hasMessage ("XBaseContainer::XaddChild: duplicate child compID :7"));
    // The clash concerns the identifier lookup only: the second child stays in the container and
    // keeps 7 as its own identifier, but a lookup of 7 yields the first.
    EXPECT_EQ (container->XgetChildCount(), 2);
    EXPECT_EQ (container->XgetChildByComponentID (7), first);
    EXPECT_EQ (second->XgetComponentID(), 7);
}

// Removal must not clear the lookup entry by number alone. If removing B dropped the entry for 7,
// A could no longer be found by it and 7 could be handed to C while A still carries it.
TEST (BaseContainer, RemovingTheDuplicateLeavesTheFirstChildsIdentifierAlone)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    auto* first = fixture.addChild (*container, "A", 7);
    auto* duplicate = fixture.addChild (*container, "B", 7);

    container->XremoveChild (duplicate);

    EXPECT_EQ (container->XgetChildByComponentID (7), first);
    EXPECT_NE (fixture.addChild (*container, "C")->XgetComponentID(), 7);
}

TEST (BaseContainer, RemovingTheMiddleOfThreeRenumbersTheDisplayOrders)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "A");
    auto* middle = fixture.addChild (*container, "B");
    fixture.addChild (*container, "C");
    EXPECT_EQ (displayOrdersOf (*container), juce::Array<int> ({ 0, 1, 2 }));

    container->XremoveChild (middle);

    // B held 1, so C moves down from 2 to 1 and the orders stay without a gap. The next child then
    // takes 2, one above the highest.
    EXPECT_EQ (displayOrdersOf (*container), juce::Array<int> ({ 0, 1 }));
    EXPECT_EQ (fixture.addChild (*container, "D")->XgetDisplayOrder(), 2);
}

TEST (BaseContainer, DisplayOrdersOfAddedChildrenRaiseTheHighestAndRenumberingKeepsTheirOrder)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();

    auto placed = fixture.makeChild (container.get(), "A");
    // The order is set before the child is added, and XaddChild keeps it. The highest order
    // becomes 5, so B, added without one, gets 6.
    placed->XsetDisplayOrder (5);
    container->XaddChild (std::move (placed));
    auto* next = fixture.addChild (*container, "B");
    EXPECT_EQ (next->XgetDisplayOrder(), 6);

    auto same = fixture.makeChild (container.get(), "C");
    same->XsetDisplayOrder (5);
    container->XaddChild (std::move (same));
    EXPECT_EQ (displayOrdersOf (*container), juce::Array<int> ({ 5, 6, 5 }));

    container->XnormalizeDisplayOrder();
    // By position the orders were A 5, B 6 and C 5. Renumbering goes by order, and the tie between
    // A and C falls to the earlier child, which gives A 0, C 1 and B 2.
    EXPECT_EQ (displayOrdersOf (*container), juce::Array<int> ({ 0, 2, 1 }));

    // The argument 1 picks A. It moves above B, so after renumbering C has 0, B 1 and A 2.
    container->XbringChildToFront (1);
    container->XnormalizeDisplayOrder();
    EXPECT_EQ (displayOrdersOf (*container), juce::Array<int> ({ 2, 1, 0 }));

    // A goes below the others again, which brings back A 0, C 1 and B 2.
    container->XsendChildToBack (1);
    container->XnormalizeDisplayOrder();
    EXPECT_EQ (displayOrdersOf (*container), juce::Array<int> ({ 0, 2, 1 }));

    // B goes from 2 to 1 and C gives way to 2, so the display order now matches the order of
    // adding.
    container->XmoveChildDisplayOrder (next, 1);
    container->XnormalizeDisplayOrder();
    EXPECT_EQ (displayOrdersOf (*container), juce::Array<int> ({ 0, 1, 2 }));
}

TEST (BaseContainer, AUniqueNameTableRenamesASecondEqualName)
{
    ContainerFixture fixture;
    auto unique = fixture.makeContainer (TestTypes::uniqueContainer);
    auto plain = fixture.makeContainer (TestTypes::plainContainer);

    // Both containers get the same three adds, so any difference in the names comes from the
    // container type.
    for (auto* container : { unique.get(), plain.get() })
        for (int i = 0; i < 3; ++i)
            fixture.addChild (*container, "Amp");

    EXPECT_EQ (namesOf (*unique), juce::StringArray ({ "Amp", "Amp-1", "Amp-2" }));
    EXPECT_EQ (namesOf (*plain), juce::StringArray ({ "Amp", "Amp", "Amp" }));
    // With "Amp", "Amp-1" and "Amp-2" taken, the next free suffix is 3. A name not in use comes
    // back unchanged, and the plain container returns even a name in use as it is.
    EXPECT_EQ (unique->xmakeUniqueName ("Amp"), "Amp-3");
    EXPECT_EQ (unique->xmakeUniqueName ("Mixer"), "Mixer");
    EXPECT_EQ (plain->xmakeUniqueName ("Amp"), "Amp");
    // The argument is a component identifier, not a position: 2 is the second child, "Amp-1",
    // while position 2 would be "Amp-2". An identifier without a child gives an empty name.
    EXPECT_EQ (unique->XgetChildName (2), "Amp-1");
    EXPECT_EQ (unique->XgetChildName (9), "");
}

// The container renames equal names, so a name entry left behind by the removed child would turn
// the new one into "Amp-1".
TEST (BaseContainer, ARemovedChildsNameIsFreeAgain)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    auto* amp = fixture.addChild (*container, "Amp");

    container->XremoveChild (amp);
    fixture.addChild (*container, "Amp");

    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Amp" }));
}

TEST (BaseContainer, ListenersAreToldLastRegisteredFirst)
{
    ContainerFixture fixture;
    juce::StringArray journal;
    XRecordingListener first (journal, "first"), second (journal, "second"), removals (journal, "removals");
    // Declared after the journal and the listeners, so it is destroyed before them and its
    // deletion callbacks still find them alive.
    auto container = fixture.makeContainer();
    container->XaddContainerListener (&first);
    container->XaddContainerListener (&second);
    // The repeated registration and the null one must have no effect: the journal shows a single
    // "second" entry per event.
    container->XaddContainerListener (&second);
    container->XaddContainerListener (nullptr);
    container->XaddRemovalListener (&removals);

    auto* child = fixture.addChild (*container);
    container->XsetContainerSize (3000, 2000);
    container->XsetContainerSize (4000, 2000);
    container->XremoveChild (child);

    // The call with 3000 by 2000 leaves no entry; only the one with 4000 does. The removal is
    // reported to the removal listener alone, as "first" and "second" are registered only as
    // container listeners.
    EXPECT_EQ (journal, juce::StringArray ({ "second added 1", "first added 1", "second size 4000x2000",
                                             "first size 4000x2000", "removals removed 1" }));
    EXPECT_EQ (container->XgetContainerWidth(), 4000);

    journal.clear();
    // One removal is enough although the listener was registered twice. The new child has
    // identifier 1 again because the earlier child has gone.
    container->XremoveContainerListener (&second);
    fixture.addChild (*container);
    EXPECT_EQ (journal, juce::StringArray ({ "first added 1" }));
}

TEST (BaseContainer, RemovingAllChildrenRemovesEachOne)
{
    ContainerFixture fixture;
    juce::StringArray journal;
    XRecordingListener removals (journal, "r"), leaving (journal, "leaving");
    auto container = fixture.makeContainer();
    container->XaddRemovalListener (&removals);
    container->XaddRemovalListener (&leaving);
    // Registered last, this listener is told first, and it leaves the list in the middle of the
    // first removal's notification.
    leaving.removeFrom = container.get();

    for (int i = 0; i < 4; ++i)
        fixture.addChild (*container, "C" + juce::String (i));

    container->XremoveAllChildren();

    EXPECT_EQ (container->XgetChildCount(), 0);
    // The entry "r removed 1" after "leaving removed 1" shows that the departure does not make the
    // container skip the listener still waiting its turn, and "r" hears of the remaining three
    // children as well.
    EXPECT_EQ (journal, juce::StringArray ({ "leaving removed 1", "r removed 1", "r removed 2", "r removed 3",
                                             "r removed 4" }));
}

TEST (BaseContainer, AChildHeldByUndoOutlivesItsRemoval)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    XDeletionWatcher heldWatcher, plainWatcher;
    auto* held = fixture.addChild (*container, "Held");
    auto* plain = fixture.addChild (*container, "Plain");
    held->XaddComponentDestroyedListener (&heldWatcher);
    plain->XaddComponentDestroyedListener (&plainWatcher);
    // The flag makes removal detach the child without deleting it, so whoever holds the child has
    // to delete it afterwards.
    held->XsetHeldByUndo (true);

    container->XremoveChild (held);
    // Identifier 2 is "Plain", the second child added. Without the flag, its removal also deletes
    // it.
    container->XremoveChildByComponentID (2);

    EXPECT_FALSE (heldWatcher.deleted);
    EXPECT_TRUE (plainWatcher.deleted);
    // The test now owns the detached child. As the last local it is destroyed first, while the
    // watcher registered on it still exists.
    std::unique_ptr<XBaseObject> keptByTest (held);
}

// Being held by undo spares a child only when it is removed. A child still inside the container is
// deleted with it, flag or not.
TEST (BaseContainer, AContainerDeletesEveryChildItHoldsWithItself)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    XDeletionWatcher watcher;
    auto* held = fixture.addChild (*container, "Held");
    held->XsetHeldByUndo (true);
    held->XaddComponentDestroyedListener (&watcher);

    container.reset();

    EXPECT_TRUE (watcher.deleted);
}

TEST (BaseContainer, ADeletedContainerTellsEachListenerOnceWhileItsChildrenAreWhole)
{
    ContainerFixture fixture;
    juce::StringArray journal;
    XRecordingListener both (journal, "both"), removals (journal, "removals");
    auto container = fixture.makeContainer();
    container->XaddContainerListener (&both);
    // The same listener is now in both lists, and the deletion goes out to both. It must still be
    // told only once.
    container->XaddRemovalListener (&both);
    container->XaddRemovalListener (&removals);
    XDeletionWatcher watcher;
    fixture.addChild (*container, "A")->XaddComponentDestroyedListener (&watcher);
    fixture.addChild (*container, "B");
    // Drops the entries for the two adds, so that only the deletion is compared.
    journal.clear();

    container.reset();

    // The count of 2 shows that the listeners are told before the children are destroyed; the
    // watcher then confirms that they are destroyed afterwards.
    EXPECT_EQ (journal, juce::StringArray ({ "both deleted with 2 children", "removals deleted with 2 children" }));
    EXPECT_TRUE (watcher.deleted);
}

TEST (BaseContainer, NullChildrenAndChildrenOfOtherContainersAreLeftAlone)
{
    // Declared before the containers because the stranger lives until its own container is
    // destroyed at the end of the test, and it notifies the watcher then.
    XDeletionWatcher watcher;
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    auto other = fixture.makeContainer();
    auto* stranger = fixture.addChild (*other, "Stranger");
    stranger->XaddComponentDestroyedListener (&watcher);
    XLogCapture log (1);

    container->XaddChild (nullptr);
    container->XremoveChild (nullptr);
    // Removal has to check membership and not just the pointer: the stranger must be neither
    // deleted nor taken out of the container that owns it.
    container->XremoveChild (stranger);

    EXPECT_TRUE (log.hasMessage ("XBaseContainer::XaddChild: trying to add null child"));
    EXPECT_TRUE (log.hasMessage ("XBaseContainer::XremoveChild: trying to remove null child"));
    EXPECT_TRUE (log.hasMessage ("XBaseContainer::XremoveChild: child not in container"));
    EXPECT_FALSE (watcher.deleted);
    EXPECT_EQ (other->XgetChildByComponentID (1), stranger);
    EXPECT_EQ (container->XgetChildCount(), 0);
}

//==============================================================================
TEST (BaseContainer, LoadingSkipsUnknownTagsAndElementsWithoutAType)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    // The first three children are passed over for lack of a DEF_ID, for an unknown tag and for a
    // tag in lower case, as tags are matched with case. None of them makes the load fail.
    const auto element = containerElement ("<COMPONENT NAME=\"No type\"></COMPONENT>"
                                           "<WIDGET DEF_ID=\"70000\" NAME=\"Unknown tag\"></WIDGET>"
                                           "<component DEF_ID=\"70000\" NAME=\"Lower case\"></component>"
                                           "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"4\" NAME=\"Speaker\"></COMPONENT>");

    EXPECT_TRUE (container->XloadXML (*element));

    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Speaker" }));
    EXPECT_EQ (container->XgetChildByComponentID (4)->XgetParentObject(), container.get());
    EXPECT_EQ (container->XgetName(), "Sheet");
}

TEST (BaseContainer, OlderDanteBlocksAreBuiltAsTheSystemViewsTransmitterAndReceiver)
{
    struct Case
    {
        const char* attributes;
        int typeID;
    };

    // Type 70016 is also the drawing line, so DEF_NAME has to decide: a Dante name turns it into
    // the receiver or transmitter, while another name or none leaves a line. With 70000 the same
    // receiver name changes nothing.
    const Case cases[] =
    {
        { " DEF_ID=\"70016\" DEF_NAME=\"SYSTEM_DANTE_IO_RECEIVER\"", TestTypes::danteReceiver },
        { " DEF_ID=\"70015\" DEF_NAME=\"SYSTEM_DANTE_IO_TRANSMITTER\"", TestTypes::danteTransmitter },
        { " DEF_ID=\"70016\" DEF_NAME=\"SYSTEM_DANTE_IO_TRANSMITTER\"", TestTypes::danteTransmitter },
        { " DEF_ID=\"70016\" DEF_NAME=\"Line\"", TestTypes::drawingLine },
        { " DEF_ID=\"70016\"", TestTypes::drawingLine },
        { " DEF_ID=\"70000\" DEF_NAME=\"SYSTEM_DANTE_IO_RECEIVER\"", TestTypes::systemComponent },
    };

    ContainerFixture fixture;

    for (const auto& c : cases)
    {
        // A fresh container for each case gives the loaded child identifier 1, since its element
        // carries no COMP_ID.
        auto container = fixture.makeContainer();
        ASSERT_TRUE (container->XloadXML (*containerElement ("<COMPONENT" + juce::String (c.attributes) + "></COMPONENT>")))
            << c.attributes;
        EXPECT_EQ (container->XgetChildByComponentID (1)->XgetObjectTypeID(), c.typeID) << c.attributes;
    }
}

TEST (BaseContainer, AChildOfAFamilyTheContainerDoesNotHoldFailsTheLoad)
{
    struct Case
    {
        const char* name;
        int typeID;
        const char* line;
    };

    // The first four types are refused by the container itself. The last is unknown to the object
    // factory, so the message comes from XcreateObject instead.
    const Case cases[] =
    {
        { "device proxy, never saved", TestTypes::deviceProxy, "XBaseContainer->XloadContainerXML: Object type not allowed in container: 300000" },
        { "canvas object", 500000, "XBaseContainer->XloadContainerXML: Object type not allowed in container: 500000" },
        { "editor", 220001, "XBaseContainer->XloadContainerXML: Object type not allowed in container: 220001" },
        { "DSP module, another family", TestTypes::dspModule, "XBaseContainer->XloadContainerXML: Object type not allowed in container: 1" },
        { "unknown identifier", 136, "XBaseObject->XcreateObject: Unknown object ID 136" },
    };

    ContainerFixture fixture;

    for (const auto& c : cases)
    {
        auto container = fixture.makeContainer();
        XLogCapture log (1);
        const auto element = containerElement ("<COMPONENT DEF_ID=\"70000\" NAME=\"Before\"></COMPONENT>"
                                               "<COMPONENT DEF_ID=\"" + juce::String (c.typeID) + "\"></COMPONENT>"
                                               "<COMPONENT DEF_ID=\"70000\" NAME=\"After\"></COMPONENT>");

        EXPECT_FALSE (container->XloadXML (*element)) << c.name;
        EXPECT_TRUE (log.hasMessage (c.line)) << c.name;
        // Unlike an element that is skipped, a refused type ends the load: "Before" stays in the
        // container and "After" is never read.
        EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Before" })) << c.name;
    }
}

TEST (BaseContainer, AChildThatFailsToLoadEndsTheLoad)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    // The middle child has type 70015 but no DEF_NAME and fails to load. It is not kept, and the
    // sibling after it is not reached.
    const auto element = containerElement ("<COMPONENT DEF_ID=\"70000\" NAME=\"Before\"></COMPONENT>"
                                           "<COMPONENT DEF_ID=\"70015\" NAME=\"Broken\"></COMPONENT>"
                                           "<COMPONENT DEF_ID=\"70000\" NAME=\"After\"></COMPONENT>");

    EXPECT_FALSE (container->XloadXML (*element));
    EXPECT_EQ (namesOf (*container), juce::StringArray ({ "Before" }));
}

TEST (BaseContainer, UndoRecordingIsOffWhileTheContainerLoads)
{
    ContainerFixture fixture;

    // One child loads and the other fails. Both runs must end with "resume", otherwise a failed
    // load would leave undo recording switched off.
    for (const auto* children : { "<COMPONENT DEF_ID=\"70000\"></COMPONENT>", "<COMPONENT DEF_ID=\"70015\"></COMPONENT>" })
    {
        auto container = createObjectAs<XUndoRecordingContainer> (TestTypes::undoContainer);
        container->XloadXML (*containerElement (children));

        EXPECT_EQ (container->journal, juce::StringArray ({ "suspend", "children while suspended", "resume" })) << children;
    }
}

TEST (BaseContainer, TheLastEditingAttributesElementWins)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    const auto element = containerElement ("<EDIT_ATTR DEF_ID=\"231001\" X=\"10\" SCALE=\"0.5\"></EDIT_ATTR>"
                                           "<COMPONENT DEF_ID=\"70000\"></COMPONENT>"
                                           "<EDIT_ATTR DEF_ID=\"231001\" X=\"20\" WIDTH=\"640\"></EDIT_ATTR>");

    ASSERT_TRUE (container->XloadXML (*element));

    auto* attributes = container->XgetEditingAttributesObject();
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (attributes->getX(), 20);
    EXPECT_EQ (attributes->getWidth(), 640);
    // The second element sets no scale. The result is 1.0 and not the 0.5 of the first element, so
    // the later element replaces the earlier one as a whole instead of being merged into it.
    EXPECT_EQ (attributes->getScale(), 1.0);
}

TEST (BaseContainer, EditingAttributesAreMadeWhenFirstAskedForAndSavedAfterTheChildren)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "Amp");

    // This getter only reports what exists, whereas XgetEditingAttributes makes the object on the
    // first call and returns the same one from then on.
    EXPECT_EQ (container->XgetEditingAttributesObject(), nullptr);
    auto* attributes = container->XgetEditingAttributes();
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (container->XgetEditingAttributes(), attributes);
    EXPECT_EQ (attributes->XgetObjectTypeID(), 231001);
    EXPECT_EQ (attributes->XgetParentObject(), nullptr);

    juce::MemoryOutputStream stream;
    EXPECT_TRUE (container->XsaveContainerXML (stream, true, false, false));
    // The attributes element follows the last child's closing tag, and no line break comes after
    // it.
    EXPECT_TRUE (stream.toString().endsWith ("\n</COMPONENT>\n<EDIT_ATTR DEF_ID=\"231001\">\n</EDIT_ATTR>")) << stream.toString();
}

TEST (BaseContainer, EditingAttributesThatCannotBeMadeFailTheLoad)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    // Has the class produce null for as long as this object lives, which stands for an attributes
    // object that cannot be made. The load must then fail instead of passing over the element.
    XScopedClassRegistration unbuildable ("XContainerEditingAttributes",
                                          [] (XBaseObject*, void*) { return std::unique_ptr<XBaseObject>(); });
    XLogCapture log (1);

    EXPECT_FALSE (container->XloadXML (*containerElement ("<EDIT_ATTR DEF_ID=\"231001\"></EDIT_ATTR>")));
    EXPECT_TRUE (log.hasMessage ("XBaseContainer->XloadXML: Error loading Editing Attriubte!"));
    EXPECT_EQ (container->XgetEditingAttributesObject(), nullptr);
}

TEST (BaseContainer, SavingAndLoadingAgainGivesTheSameText)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    container->XsetContainerSize (5000, 4000);
    // The ampersand and angle brackets here, and the quotes in the speaker's name below, must be
    // escaped on saving for the text to parse again.
    container->XsetName ("Sheet & <1>");
    fixture.addChild (*container, "Amp");
    // The raw pointer is kept because the next line hands ownership to the container, while the
    // inner container still has to receive a child of its own.
    auto* inner = createObjectAs<XTestContainer> (TestTypes::plainContainer, container.get()).release();
    container->XaddChild (std::unique_ptr<XBaseObject> (inner));
    fixture.addChild (*inner, "Speaker \"L\"");
    container->XgetEditingAttributes()->XsetScale (0.25);

    const auto saved = savedElement (*container);
    EXPECT_TRUE (saved.contains (" TEXT_COLOR=\"white\" CONTAINER_WIDTH=\"5000\" CONTAINER_HEIGHT=\"4000\""
                                 " NAME=\"Sheet &amp; &lt;1&gt;\">")) << saved;

    auto reloaded = fixture.makeContainer();
    ASSERT_TRUE (reloaded->XloadXML (*juce::parseXML (saved)));
    // Comparing the two texts finds whatever loading loses or reorders. It cannot find a value
    // that saving itself leaves out, so the check above looks for the size and name directly.
    EXPECT_EQ (savedElement (*reloaded), saved);
}

TEST (BaseContainer, AbsentExtentAttributesLoadAsZero)
{
    ContainerFixture fixture;
    juce::StringArray journal;
    XRecordingListener listener (journal, "l");
    auto container = fixture.makeContainer();
    container->XaddContainerListener (&listener);

    ASSERT_TRUE (container->XloadXML (*componentElement (" DEF_ID=\"130005\" CONTAINER_WIDTH=\"800\"")));

    // The missing height becomes 0 instead of keeping the value the container had. Loading also
    // sets the extent without telling the listener, unlike XsetContainerSize.
    EXPECT_EQ (container->XgetContainerWidth(), 800);
    EXPECT_EQ (container->XgetContainerHeight(), 0);
    EXPECT_TRUE (journal.isEmpty());
}

TEST (BaseContainer, SavingStopsAtTheFirstChildThatFails)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    fixture.addChild (*container, "A");
    fixture.addChild (*container, "B");

    // The first child's element start, DEF_ID, COMP_ID and DISPLAY_ORDER go through; WIDTH is refused.
    XRefusingOutputStream stream (4);
    EXPECT_FALSE (container->XsaveContainerXML (stream, true, false, false));
    // Four accepted writes and the refused one make five. A sixth attempt would mean that saving
    // went on after the failure, with the rest of A or with B.
    EXPECT_EQ (stream.getAttempts(), 5);
}

TEST (BaseContainer, CloningCopiesTheChildrenAndTheirChildren)
{
    ContainerFixture fixture;
    auto source = fixture.makeContainer();
    fixture.addChild (*source, "Amp", 5);
    auto inner = createObjectAs<XTestContainer> (TestTypes::plainContainer, source.get());
    // Taken before the move, which leaves the unique pointer empty.
    auto* innerSource = inner.get();
    source->XaddChild (std::move (inner));
    fixture.addChild (*innerSource, "Speaker");

    auto target = fixture.makeContainer();
    // This child holds the name "Amp" in the target before cloning, so the copied one has to
    // become "Amp-1".
    fixture.addChild (*target, "Amp");
    ASSERT_TRUE (source->XcloneChildren (target.get()));

    // The copies are appended after the child already there. The inner container was never given a
    // name, so "Name" is what it came with.
    EXPECT_EQ (namesOf (*target), juce::StringArray ({ "Amp", "Amp-1", "Name" }));
    auto* copiedAmp = target->XgetChildByComponentID (5);
    ASSERT_NE (copiedAmp, nullptr);
    EXPECT_EQ (copiedAmp->XgetParentObject(), target.get());

    // The inner container was added after identifier 5 and got 6; its copy keeps that number in
    // the target.
    auto* copiedInner = dynamic_cast<XTestContainer*> (target->XgetChildByComponentID (6));
    ASSERT_NE (copiedInner, nullptr);
    EXPECT_NE (copiedInner, innerSource);
    EXPECT_EQ (namesOf (*copiedInner), juce::StringArray ({ "Speaker" }));
    // The grandchild's parent must be the copied container; a pointer to the source's inner
    // container would tie the copy to an object it does not belong to.
    EXPECT_EQ (copiedInner->XgetChildByComponentID (1)->XgetParentObject(), copiedInner);

    EXPECT_FALSE (source->XcloneChildren (nullptr));
}

TEST (BaseContainer, WhatOnlySomeContainersDoIsRefusedHere)
{
    ContainerFixture fixture;
    auto container = fixture.makeContainer();
    juce::OwnedArray<XBaseObject> editors;
    int kind = -1;
    XLogCapture log (1);

    EXPECT_FALSE (container->XloadContainerXMLFromResource ("CAN_S4_xml"));
    EXPECT_FALSE (container->XloadContainerXMLFromDataBuffer ("x", 1));
    EXPECT_FALSE (container->XcreateObjectEditor (nullptr, kind, editors));
    juce::StringArray panelNames;
    EXPECT_FALSE (container->XcreateObjectControlPanel (nullptr, kind, editors, panelNames));
    EXPECT_EQ (container->XcreateObjectEditorForChild (nullptr, nullptr), nullptr);
    EXPECT_EQ (container->XcreateDefaultChild(), nullptr);
    EXPECT_TRUE (editors.isEmpty());

    // The whole log is compared, so order counts and extra lines fail the test. Six kinds of call
    // give five messages, because XcreateDefaultChild returns null without logging.
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XBaseContainer->XloadContainerXMLFromResource: Not implemented for resource:CAN_S4_xml",
        "XBaseContainer->XloadContainerXMLFromDataBuffer: Not implemented",
        "XBaseContainer->XcreateObjectEditor: No Editor defined for object!",
        "XBaseContainer->XcreateObjectControlPanel: No Control Panel defined for object!",
        "XBaseContainer->XcreateObjectEditorForChild: No Editor defined for object!" }));
}
