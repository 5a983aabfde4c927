/*
 * Checks the behaviour that model components share: definition lookup, XML loading and saving,
 * cloning, the modified flag, destruction listeners, requests passed up the parent chain and
 * numbering of parts list entries. Most tests build a plain component through the factory,
 * optionally under a parent, and look at its state or at what a listener recorded. Change messages
 * are asynchronous, so the pending ones must be dispatched before a listener's count means
 * anything. Two helper classes do the recording: one answers requests that reach it from below,
 * the other notes the order in which destruction is announced.
 */
#include "foundation/XLog.h"
#include "model/XComponent.h"
#include "model/XObjectDefinition.h"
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
    /** The project preset class derives from the component base directly. */
    constexpr int presetTypeID = 78101;

    using XTestComponent = XWholeElement<XComponent>;

    struct ComponentFixture
    {
        // The factory can build the preset type only while this registration is alive, so the
        // fixture has to exist before a component is made.
        XScopedClassRegistration presets { "XProjectPreset", makePlainCreator<XTestComponent>() };

        std::unique_ptr<XTestComponent> make (XBaseObject* parent = nullptr)
        {
            return createObjectAs<XTestComponent> (presetTypeID, parent);
        }
    };

    /** Answers every request that climbs the parent chain, and records it. */
    class XAnsweringComponent : public XComponent
    {
    public:
        // Each recorded call is one line of text with its arguments, so a whole sequence can be
        // compared as a single array.
        bool XisModulePresetNameAvailable (juce::uint16 device, const juce::String& name) override
        {
            calls.add ("available " + juce::String (device) + " " + name);
            return true;
        }

        // Seven differs from the 0 a component gives when nobody above answers, which shows where
        // the result came from.
        int XgetModulePresetCount (juce::uint16 device) override
        {
            calls.add ("count " + juce::String (device));
            return 7;
        }

        bool XaddModulePreset (int key, juce::uint16 device, juce::uint16 module, const juce::String& name) override
        {
            calls.add ("add " + juce::String (key) + " " + juce::String (device) + " " + juce::String (module) + " " + name);
            return true;
        }

        bool XremoveModulePreset (int key, juce::uint16 device, juce::uint16 module) override
        {
            calls.add ("remove " + juce::String (key) + " " + juce::String (device) + " " + juce::String (module));
            return true;
        }

        // Writing to the message proves that the caller's own string travels up the chain by
        // reference, not just the result.
        bool XqueryDevices (const juce::String& address, juce::String& message) override
        {
            calls.add ("query " + address);
            message = "used";
            return true;
        }

        void XbroadcastChange() override
        {
            calls.add ("broadcast");
        }

        // The result is true although the text says refused, so a test can tell that both come
        // back unchanged and independently. The two point arguments are not recorded.
        bool XvalidateIOPointLabel (bool propagate, XIO*, XIO*, const juce::String& label, juce::String& errorText) override
        {
            calls.add ("validate " + juce::String ((int) propagate) + " " + label);
            errorText = "refused";
            return true;
        }

        bool XsetIOPointLabel (bool propagate, XIO*, XIO*, int reserved, const juce::String& label) override
        {
            calls.add ("set " + juce::String ((int) propagate) + " " + juce::String (reserved) + " " + label);
            return true;
        }

        // Answers false on purpose: an unanswered sync request gives true, so true here would not
        // show that this object was reached.
        bool XsyncIOPointLabel (bool propagate, XIO*, XIO*, const juce::String& label) override
        {
            calls.add ("sync " + juce::String ((int) propagate) + " " + label);
            return false;
        }

        // Not recorded as a call; 42 stands apart from the 0 that a component without an owner
        // reports.
        juce::uint16 XgetDeviceComponentID() override
        {
            return 42;
        }

        juce::StringArray calls;
    };

    /** Removes itself, or another listener, while it is told. */
    class XDestroyedRecorder : public XComponentDestroyedListener
    {
    public:
        // The journal is shared by reference between several recorders, which is how their
        // relative order becomes visible. It must outlive them all.
        XDestroyedRecorder (juce::StringArray& journalToUse, juce::String nameToUse)
            : journal (journalToUse), name (std::move (nameToUse)) {}

        // The name is noted before any removal, so a recorder that takes itself out still appears
        // once.
        void XcomponentDestroyed (XComponent* component) override
        {
            journal.add (name);
            seen = component;

            if (toRemove != nullptr)
                component->XremoveComponentDestroyedListener (toRemove);
        }

        juce::StringArray& journal;
        juce::String name;
        XComponentDestroyedListener* toRemove = nullptr;
        // Kept for comparing addresses; by the time a test reads it the component is gone and the
        // pointer must not be followed.
        XComponent* seen = nullptr;
    };
}

//==============================================================================
TEST (Component, InitialisationFindsTheDefinitionByTypeAndShowsItsDescription)
{
    ComponentFixture fixture;
    // The library entry carries the same number as the preset type, which is the link that lets a
    // new component find its definition.
    XScopedDefinitionLibraries libraries ("TavrinContainerConf_xml",
                                          "<DEFINITION ID=\"78101\" NAME=\"Preset\" DESC=\"Project preset\"></DEFINITION>");
    auto component = fixture.make();
    ASSERT_NE (component, nullptr);

    ASSERT_NE (component->XgetDefinition(), nullptr);
    EXPECT_EQ (component->XgetDefinition()->XgetID(), presetTypeID);
    EXPECT_EQ (component->XgetDefinitionName(), "Preset");
    // Taking over a definition is set-up and not an edit, so the component starts unmodified.
    EXPECT_FALSE (component->XisModified());
    EXPECT_TRUE (component->XisEditable());

    XObjectPropertyTable table;
    EXPECT_TRUE (component->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (2)->XgetValue().toString(), "Project preset");
    // The description comes from the definition, so its row stays read-only even when the list is
    // filled with both flags true.
    EXPECT_TRUE (table.XgetEntry (2)->XisReadOnly());
}

TEST (Component, WithoutADefinitionTheDescriptionRowSaysUnknown)
{
    // No definition library is set up here, so the lookup finds nothing; the component must still
    // be usable and fill its rows.
    ComponentFixture fixture;
    auto component = fixture.make();

    EXPECT_EQ (component->XgetDefinition(), nullptr);
    EXPECT_EQ (component->XgetDefinitionName(), "");

    XObjectPropertyTable table;
    EXPECT_TRUE (component->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (2)->XgetValue().toString(), "Unknown");
    EXPECT_TRUE (table.XgetEntry (0)->XhasValue());
}

TEST (Component, LoadingReadsItsAttributesWithTheirDefaults)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        int componentID;
        int displayOrder;
        bool editable;
        const char* model;
    };

    // An absent display order reads -1, but one that is present without digits reads 0. Only the
    // upper-case TRUE makes a component non-editable, and 65535 is the highest identifier
    // accepted.
    const Case cases[] =
    {
        { "nothing given", "", 0, -1, true, "" },
        { "all given", " COMP_ID=\"12\" DISPLAY_ORDER=\"3\" NON_EDITABLE=\"TRUE\" O_MODEL=\"M &amp; N\"", 12, 3, false, "M & N" },
        { "lower-case true", " NON_EDITABLE=\"true\"", 0, -1, true, "" },
        { "largest identifier", " COMP_ID=\"65535\"", 65535, -1, true, "" },
        { "leading digits only", " COMP_ID=\"9abc\" DISPLAY_ORDER=\"x\"", 9, 0, true, "" },
    };

    ComponentFixture fixture;

    for (const auto& c : cases)
    {
        // A fresh component for each case keeps values loaded by an earlier case from hiding a
        // missing default.
        auto component = fixture.make();
        const auto element = componentElement (c.attributes);

        EXPECT_TRUE (component->XloadXML (*element)) << c.name;
        EXPECT_EQ (component->XgetComponentID(), c.componentID) << c.name;
        EXPECT_EQ (component->XgetDisplayOrder(), c.displayOrder) << c.name;
        EXPECT_EQ (component->XisEditable(), c.editable) << c.name;
        EXPECT_EQ (component->getModelText(), c.model) << c.name;
        EXPECT_FALSE (component->XisModified()) << c.name;
    }
}

TEST (Component, AnIdentifierOutsideItsSixteenBitsIsRefusedNotWrapped)
{
    ComponentFixture fixture;

    // Cut to sixteen bits, 70000 would become 4464, 65536 would become 0 and -1 would become
    // 65535, each a plausible identifier. The last value doesn't even fit into 64 bits.
    for (const char* value : { "70000", "65536", "-1", "99999999999999999999" })
    {
        auto component = fixture.make();
        // The capture is renewed for each value, so exactly one message, naming the refused text,
        // must have been logged.
        XLogCapture log (XUtility::XlogError);

        EXPECT_FALSE (component->XloadXML (*componentElement (juce::String (" COMP_ID=\"") + value + "\""))) << value;
        // A refused identifier leaves the component at 0 and not at a wrapped number.
        EXPECT_EQ (component->XgetComponentID(), 0) << value;
        EXPECT_EQ (log.getMessages(), juce::StringArray (juce::String ("XComponent::XloadXMLAttribute: COMP_ID out of range: ") + value))
            << value;
    }
}

TEST (Component, SavingWritesOnlyWhatDiffersFromWhatAnAbsentAttributeReads)
{
    ComponentFixture fixture;
    auto component = fixture.make();

    // A fresh component holds the values that absent attributes would read, so its type number is
    // all that is written.
    EXPECT_EQ (savedAttributes (*component), " DEF_ID=\"78101\"");

    // A display order of 0 has to be written, because leaving it out would read back as -1. The
    // texts are unescaped on loading and must be escaped again on saving.
    const auto element = componentElement (" COMP_ID=\"12\" DISPLAY_ORDER=\"0\" NON_EDITABLE=\"TRUE\""
                                           " O_MODEL=\"a&lt;b\" O_MANUFACTURER=\"&quot;Acme&quot; &amp; Co\"");
    component->XloadXML (*element);

    EXPECT_EQ (savedAttributes (*component), " DEF_ID=\"78101\" COMP_ID=\"12\" DISPLAY_ORDER=\"0\" NON_EDITABLE=\"TRUE\""
                                             " O_MODEL=\"a&lt;b\" O_MANUFACTURER=\"&quot;Acme&quot; &amp; Co\"");
}

TEST (Component, SavingStopsAtTheFirstRefusedWrite)
{
    ComponentFixture fixture;
    auto component = fixture.make();
    component->XloadXML (*componentElement (" COMP_ID=\"12\" DISPLAY_ORDER=\"4\" O_MODEL=\"M\""));

    // Two writes pass, the type number and the component identifier. The third, the display order,
    // is refused, and the model text is not attempted.
    XRefusingOutputStream stream (2);
    EXPECT_FALSE (component->XsaveXMLAttribute (stream, false, false));
    EXPECT_EQ (stream.getAttempts(), 3);
    EXPECT_EQ (stream.toString(), " DEF_ID=\"78101\" COMP_ID=\"12\"");
}

TEST (Component, CloningCopiesTheSavedValuesButNotTheModifiedFlagOrTheOwner)
{
    ComponentFixture fixture;
    auto owner = fixture.make();
    auto source = fixture.make();
    source->XloadXML (*componentElement (" COMP_ID=\"5\" DISPLAY_ORDER=\"2\" NON_EDITABLE=\"TRUE\" O_MODEL=\"M\" O_MANUFACTURER=\"Acme\""));
    source->XsetOwnerComponent (owner.get());
    // The flag is raised on the source so that a clone which copied it would be caught.
    source->XsetModifiedState (true);

    auto target = fixture.make();
    source->XobjectClone (*target, false);

    EXPECT_EQ (target->XgetComponentID(), 5);
    EXPECT_EQ (target->XgetDisplayOrder(), 2);
    EXPECT_FALSE (target->XisEditable());
    EXPECT_EQ (target->getModelText(), "M");
    EXPECT_EQ (target->getManufacturerText(), "Acme");
    // The target is a new object with no edits of its own, so it stays unmodified.
    EXPECT_FALSE (target->XisModified());
    EXPECT_EQ (target->XgetDeviceComponentID(), 0);
}

TEST (Component, CloningIntoAnotherKindOfObjectCopiesOnlyTheBaseValues)
{
    ComponentFixture fixture;
    auto source = fixture.make();
    source->XloadXML (*componentElement (" COMP_ID=\"5\" O_MODEL=\"M\""));

    // The target is a bare base object with no place for the model text or the other component
    // values.
    XBaseObject plain;
    XLogCapture log (1);
    source->XobjectClone (plain, true);

    EXPECT_TRUE (log.hasMessage ("XComponent::XobjectClone: Invalid object type!"));
    // The mismatch is logged, but the identifier belongs to the base and is copied all the same.
    EXPECT_EQ (plain.XgetComponentID(), 5);
}

//==============================================================================
TEST (Component, SettingAFlagThatIsAlreadySetPostsAMessageButDoesNotClimb)
{
    ComponentFixture fixture;
    auto parent = fixture.make();
    auto child = fixture.make (parent.get());
    // Sets the child's flag without telling the parent, which gives the unusual start of a
    // modified child under an unmodified parent.
    child->XsetModifiedState (true);

    XChangeCounter childListener, parentListener;
    child->addChangeListener (&childListener);
    parent->addChangeListener (&parentListener);

    // The flag doesn't change, so the climb is skipped and the parent stays unmodified, yet the
    // child's own listeners still get their message.
    child->XsetModified (true);
    dispatchPendingMessages();

    EXPECT_EQ (childListener.count, 1);
    EXPECT_EQ (childListener.lastSource, child.get());
    EXPECT_FALSE (parent->XisModified());
    EXPECT_EQ (parentListener.count, 0);
}

TEST (Component, AChangeOfTheFlagClimbsToEveryAncestorInBothDirections)
{
    ComponentFixture fixture;
    auto root = fixture.make();
    auto middle = fixture.make (root.get());
    auto leaf = fixture.make (middle.get());

    leaf->XsetModified (true);
    EXPECT_TRUE (leaf->XisModified());
    EXPECT_TRUE (middle->XisModified());
    EXPECT_TRUE (root->XisModified());

    // The listeners join after the flag was raised, so they watch the clearing alone: it reaches
    // the root but sends no change message.
    XChangeCounter leafListener, rootListener;
    leaf->addChangeListener (&leafListener);
    root->addChangeListener (&rootListener);

    leaf->XsetModified (false);
    dispatchPendingMessages();

    EXPECT_FALSE (leaf->XisModified());
    EXPECT_FALSE (middle->XisModified());
    EXPECT_FALSE (root->XisModified());
    EXPECT_EQ (leafListener.count, 0);
    EXPECT_EQ (rootListener.count, 0);
}

TEST (Component, SettingTheStateOnlyTellsNobodyAboveAndReportsTheChange)
{
    ComponentFixture fixture;
    auto parent = fixture.make();
    auto child = fixture.make (parent.get());

    // The result says whether the flag changed: true on the first call, false when the same state
    // is set again.
    EXPECT_TRUE (child->XsetModifiedState (true));
    EXPECT_FALSE (child->XsetModifiedState (true));
    EXPECT_TRUE (child->xsetModifiedFlag (false));
    EXPECT_TRUE (child->xsetModifiedFlag (true));
    // Neither of the two setters used above passes the flag on to the parent.
    EXPECT_FALSE (parent->XisModified());
}

TEST (Component, ManyChangesBeforeTheMessageLoopRunsGiveOneMessage)
{
    ComponentFixture fixture;
    auto component = fixture.make();
    XChangeCounter listener;
    component->addChangeListener (&listener);

    // Four requests from different entry points are made before the loop runs, and they merge into
    // one pending message.
    component->XsetModified (true);
    component->XsetModifiedState (true);
    XComponent::xsendChangeMessage (component.get());
    component->XsetModified (true);
    dispatchPendingMessages();
    EXPECT_EQ (listener.count, 1);

    // Once the first message has been delivered, a further request posts a new one, although the
    // flag was already set.
    component->XsetModified (true);
    dispatchPendingMessages();
    EXPECT_EQ (listener.count, 2);
}

TEST (Component, AMessageStillPendingWhenTheComponentIsDeletedIsNeverDelivered)
{
    ComponentFixture fixture;
    auto component = fixture.make();
    XChangeCounter listener;
    component->addChangeListener (&listener);

    component->XsetModified (true);
    // Deleting the broadcaster cancels its pending message, so the dispatch that follows must not
    // reach the listener or touch the deleted component.
    component.reset();
    dispatchPendingMessages();

    EXPECT_EQ (listener.count, 0);
}

TEST (Component, ABroadcasterItListensToMarksItModifiedButNotItsParent)
{
    ComponentFixture fixture;
    auto parent = fixture.make();
    auto child = fixture.make (parent.get());
    auto source = fixture.make();
    // The child acts as a listener here, while the source is not related to it through the parent
    // chain.
    source->addChangeListener (child.get());
    XChangeCounter childListener;
    child->addChangeListener (&childListener);

    source->XsetModifiedState (true);
    dispatchPendingMessages();

    EXPECT_TRUE (child->XisModified());
    EXPECT_FALSE (parent->XisModified());
    // Being told by the source makes the child post a message of its own, which the same dispatch
    // delivers. A modified mark can so travel along listeners without climbing to the parent.
    EXPECT_EQ (childListener.count, 1);

    source->removeChangeListener (child.get());
}

//==============================================================================
TEST (Component, DestroyedListenersAreToldLastFirstAndMayRemoveListenersMeanwhile)
{
    juce::StringArray journal;
    XDestroyedRecorder first (journal, "first"), second (journal, "second"), third (journal, "third");

    ComponentFixture fixture;
    auto component = fixture.make();
    // The address is taken now because the owning pointer is empty after the reset; it serves only
    // for the comparison at the end.
    auto* address = component.get();

    // Adding a listener twice or adding null has no effect, so the list becomes first, second,
    // third, remover.
    component->XaddComponentDestroyedListener (&first);
    component->XaddComponentDestroyedListener (&second);
    component->XaddComponentDestroyedListener (&second);
    component->XaddComponentDestroyedListener (nullptr);
    component->XaddComponentDestroyedListener (&third);

    // The last one takes the second out, the third itself: the first is still told, once.
    third.toRemove = &third;
    component->XaddComponentDestroyedListener (&third);
    XDestroyedRecorder remover (journal, "remover");
    remover.toRemove = &second;
    component->XaddComponentDestroyedListener (&remover);

    // Telling runs from the end: remover takes out second before its turn, third takes out itself,
    // and first is still reached. A forward walk or a copy of the list would give another journal.
    component.reset();

    EXPECT_EQ (journal, juce::StringArray ({ "remover", "third", "first" }));
    EXPECT_EQ (first.seen, address);
}

TEST (Component, ARemovedDestroyedListenerIsNotTold)
{
    juce::StringArray journal;
    XDestroyedRecorder listener (journal, "listener");

    ComponentFixture fixture;
    auto component = fixture.make();
    component->XaddComponentDestroyedListener (&listener);
    component->XremoveComponentDestroyedListener (&listener);
    // Removing a listener that is no longer in the list changes nothing.
    component->XremoveComponentDestroyedListener (&listener);
    component.reset();

    EXPECT_TRUE (journal.isEmpty());
}

//==============================================================================
TEST (Component, ManufacturerAndModelRowsChangeTheTextsAndMarkTheChainModified)
{
    ComponentFixture fixture;
    auto parent = fixture.make();
    auto component = fixture.make (parent.get());

    EXPECT_TRUE (component->XsetPropertyValue (20, "Acme"));
    EXPECT_EQ (component->getManufacturerText(), "Acme");
    EXPECT_TRUE (parent->XisModified());

    // This clears the parent's flag too, so the next write starts from an unmodified chain.
    component->XsetModified (false);
    // Writing the text already held is reported as no change and leaves the flag down.
    EXPECT_FALSE (component->XsetPropertyValue (20, "Acme"));
    EXPECT_FALSE (component->XisModified());

    EXPECT_TRUE (component->XsetPropertyValue (42, "M-1"));
    EXPECT_EQ (component->getModelText(), "M-1");
    // Rows 3 and 1 are not taken by a plain component, so both writes are refused.
    EXPECT_FALSE (component->XsetPropertyValue (3, 120));
    EXPECT_FALSE (component->XsetPropertyValue (1, "Name"));
}

TEST (Component, RequestsClimbToTheFirstAncestorThatAnswersThem)
{
    ComponentFixture fixture;
    // Declared before the components below it, so it is destroyed after them and their parent
    // pointers stay valid during the whole test.
    XAnsweringComponent top;
    // The middle component answers nothing itself, which shows that a request is passed on through
    // more than one level.
    auto middle = fixture.make (&top);
    auto leaf = fixture.make (middle.get());
    juce::String message;
    juce::String errorText;

    EXPECT_TRUE (leaf->XisModulePresetNameAvailable (3, "Gain"));
    EXPECT_EQ (leaf->XgetModulePresetCount (3), 7);
    // The key is recorded in decimal: 0x01020304 is 16777216 + 131072 + 768 + 4, or 16909060.
    EXPECT_TRUE (leaf->XaddModulePreset (0x01020304, 3, 9, "Gain"));
    // A key of -1 must arrive with its sign.
    EXPECT_TRUE (leaf->XremoveModulePreset (-1, 3, 9));
    EXPECT_TRUE (leaf->XqueryDevices ("10.0.0.7", message));
    leaf->XbroadcastChange();
    EXPECT_TRUE (leaf->XvalidateIOPointLabel (true, nullptr, nullptr, "L", errorText));
    EXPECT_TRUE (leaf->XsetIOPointLabel (false, nullptr, nullptr, 5, "L"));
    EXPECT_FALSE (leaf->XsyncIOPointLabel (true, nullptr, nullptr, "L"));

    // Comparing the whole array also proves that each request arrived exactly once and in the
    // order it was made.
    EXPECT_EQ (top.calls, juce::StringArray ({ "available 3 Gain", "count 3", "add 16909060 3 9 Gain", "remove -1 3 9",
                                               "query 10.0.0.7", "broadcast", "validate 1 L", "set 0 5 L", "sync 1 L" }));
    EXPECT_EQ (message, "used");
    EXPECT_EQ (errorText, "refused");
}

TEST (Component, WithoutAnAnsweringAncestorRequestsGetTheNeutralAnswer)
{
    ComponentFixture fixture;
    auto parent = fixture.make();
    auto component = fixture.make (parent.get());
    juce::String message;
    juce::String errorText;

    // The parent is a plain component as well, so each request runs off the top of the chain and
    // gets the default.
    EXPECT_FALSE (component->XisModulePresetNameAvailable (3, "Gain"));
    EXPECT_EQ (component->XgetModulePresetCount (3), 0);
    EXPECT_FALSE (component->XaddModulePreset (1, 3, 9, "Gain"));
    EXPECT_FALSE (component->XremoveModulePreset (1, 3, 9));
    EXPECT_FALSE (component->XqueryDevices ("10.0.0.7", message));
    EXPECT_FALSE (component->XvalidateIOPointLabel (true, nullptr, nullptr, "L", errorText));
    EXPECT_FALSE (component->XsetIOPointLabel (true, nullptr, nullptr, 0, "L"));
    // Sync is the exception among these requests: with nobody to answer, it counts as done and not
    // as refused.
    EXPECT_TRUE (component->XsyncIOPointLabel (true, nullptr, nullptr, "L"));
    EXPECT_TRUE (component->XisRemovable());
    EXPECT_TRUE (component->XisCopyable());
    EXPECT_EQ (component->XgetOwnerComponent(), nullptr);
}

TEST (Component, TheDeviceIdentifierIsTheOwnersAnswer)
{
    ComponentFixture fixture;
    XAnsweringComponent device;
    auto component = fixture.make();

    EXPECT_EQ (component->XgetDeviceComponentID(), 0);
    // The owner is set separately from the parent; this component has no parent at all, so 42 can
    // have come from the owner alone.
    component->XsetOwnerComponent (&device);
    EXPECT_EQ (component->XgetDeviceComponentID(), 42);
}

//==============================================================================
TEST (Component, AnEquipmentEntryTakesTheNextEquipmentNumberAndBothCounters)
{
    ComponentFixture fixture;
    auto component = fixture.make();
    juce::OwnedArray<XBOMItem> list;
    int equipment = 4, cables = 9;
    bool added = false;

    auto item = std::make_unique<XBOMItem>();
    // The raw pointer is kept because the list takes over ownership and leaves the caller's
    // pointer null.
    auto* entry = item.get();
    component->XfillBOMList (item, true, added, list, true, equipment, cables);

    EXPECT_TRUE (added);
    EXPECT_EQ (item, nullptr);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0], entry);
    EXPECT_EQ (equipment, 5);
    EXPECT_EQ (cables, 9);
    // The equipment counter goes from 4 to 5 before the entry is numbered, so the entry holds the
    // new value. The cable counter stays at 9 and is copied as it stands.
    EXPECT_EQ (entry->itemNumber, 5);
    EXPECT_EQ (entry->cableNumber, 9);
}

TEST (Component, ACableEntryThatIsNotAddedStaysWithTheCaller)
{
    ComponentFixture fixture;
    auto component = fixture.make();
    juce::OwnedArray<XBOMItem> list;
    int equipment = 4, cables = 9;
    // Starts as true to show that the call doesn't write the flag when the entry is not added; the
    // caller can't read it as the result of this call.
    bool added = true;

    auto item = std::make_unique<XBOMItem>();
    component->XfillBOMList (item, false, added, list, false, equipment, cables);

    // Ownership stays with the caller, yet the entry has been numbered: the cable counter moved
    // from 9 to 10 while equipment stayed at 4.
    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (added);
    EXPECT_TRUE (list.isEmpty());
    EXPECT_EQ (equipment, 4);
    EXPECT_EQ (cables, 10);
    EXPECT_EQ (item->itemNumber, 4);
    EXPECT_EQ (item->cableNumber, 10);
}

TEST (Component, ANullEntryIsLoggedAndNotAdded)
{
    ComponentFixture fixture;
    auto component = fixture.make();
    juce::OwnedArray<XBOMItem> list;
    int equipment = 0, cables = 0;
    // Starts as true so that the false checked below must have been written by the call, unlike in
    // the case of an entry that is merely not added.
    bool added = true;
    std::unique_ptr<XBOMItem> item;

    XLogCapture log (1);
    component->XfillBOMList (item, true, added, list, true, equipment, cables);

    EXPECT_TRUE (log.hasMessage ("XComponent::XfillBOMList: null bomData"));
    EXPECT_FALSE (added);
    EXPECT_TRUE (list.isEmpty());
    // A null entry uses up no equipment number, so the numbering of later entries has no gap.
    EXPECT_EQ (equipment, 0);
}

TEST (Component, AnActionMessageIsLoggedAsUnhandled)
{
    ComponentFixture fixture;
    auto component = fixture.make();
    XLogCapture log (1);

    // A plain component has no action of its own to run; the message text is repeated in the log
    // so that a stray one can be traced.
    component->actionListenerCallback ("a42");

    EXPECT_TRUE (log.hasMessage ("XComponent::actionListenerCallback: Unhandled Action:a42"));
}
