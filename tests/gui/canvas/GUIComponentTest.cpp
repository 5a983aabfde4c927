/*
 * Checks the base behaviour of canvas objects: how they relay requests to listeners, follow the
 * model behind them, show popup menus and make their edits undoable. Objects and listeners write
 * to one journal, and comparing it as a whole fixes both the order and the number of calls. Change
 * messages and menu results arrive through the message loop, so the tests pump it until a
 * condition holds when something must happen, and for a fixed time when nothing may. Several tests
 * differ in whether the model or the object is deleted first, since either may outlive the other.
 */
#include "CanvasTestObjects.h"
#include "XComponentTestObjects.h"
#include "XFakeCanvasEditor.h"
#include "XLogCapture.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XRecordingGUIComponentListener.h"

#include "containers/XProjectContainer.h"
#include "containers/XSystemComponent.h"
#include "containers/XUndoEntry.h"
#include "model/XObjectPropertyTable.h"

#include <gtest/gtest.h>

namespace
{
    using XTestSizable = XWholeElement<XSizableComponent>;

    class GUIComponent : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        // Declared in the fixture, so it outlives the objects and listeners that the tests create
        // locally and that write to it.
        juce::StringArray journal;
    };

    std::unique_ptr<XTestSizable> makeModel (juce::uint16 componentID = 7)
    {
        auto model = std::make_unique<XTestSizable>();
        model->XobjectInitialize();
        model->XsetComponentID (componentID);
        return model;
    }

    constexpr int colourRow = XTestCanvasObject::componentColourRow;

    // The model may be null, which gives an object that stands alone. Ownership of the model stays
    // with the caller, and some tests delete it before the object.
    std::unique_ptr<XTestCanvasObject> makeCanvasObject (XComponent* model, juce::StringArray& journal)
    {
        auto object = std::make_unique<XTestCanvasObject> (model, journal);
        object->XobjectInitialize();
        object->setBounds (0, 0, 80, 20);
        return object;
    }

    constexpr int projectTypeID = 130001;
    constexpr int systemComponentTypeID = 70000;

    bool isSingleLine (const juce::StringArray& lines, const juce::String& line)
    {
        return lines.size() == 1 && lines[0] == line;
    }
}

//==============================================================================
TEST_F (GUIComponent, RelaysReachEveryListenerOnceLastRegisteredFirst)
{
    auto object = makeCanvasObject (nullptr, journal);
    XRecordingGUIComponentListener a ("A", journal), b ("B", journal), c ("C", journal);
    object->XaddGUIComponentListener (&a);
    object->XaddGUIComponentListener (&b);
    // The second registration of B must not earn it a second call, and null is ignored both when
    // adding and when removing.
    object->XaddGUIComponentListener (&b);
    object->XaddGUIComponentListener (nullptr);
    object->XaddGUIComponentListener (&c);
    object->XremoveGUIComponentListener (nullptr);

    object->XtriggerSelectRequest();

    EXPECT_EQ (journal, (juce::StringArray { "C select", "B select", "A select" }));
}

TEST_F (GUIComponent, ListenersRemovedDuringARelayAreNeitherSkippedNorCalledTwice)
{
    struct Case
    {
        const char* name;
        bool bRemovesItself, bRemovesA, bRemovesC;
        juce::StringArray expected;
    };

    const Case cases[] {
        { "B removes itself", true, false, false, { "C select", "B select", "A select" } },
        { "B removes A, not yet called", false, true, false, { "C select", "B select" } },
        { "B removes C, already called", false, false, true, { "C select", "B select", "A select" } },
    };

    for (const auto& c : cases)
    {
        journal.clear();
        auto object = makeCanvasObject (nullptr, journal);
        XRecordingGUIComponentListener a ("A", journal), b ("B", journal), cl ("C", journal);
        object->XaddGUIComponentListener (&a);
        object->XaddGUIComponentListener (&b);
        object->XaddGUIComponentListener (&cl);

        // Runs inside the relay, which goes from the last registered listener to the first. With
        // A, B and C at 0, 1 and 2, the second case removes A during B's call; B then slides to 0,
        // and a plain countdown from 1 to 0 would call B again. Expected are "C select" and "B
        // select", nothing more.
        b.duringCall = [&] (const juce::String&)
        {
            if (c.bRemovesItself) object->XremoveGUIComponentListener (&b);
            if (c.bRemovesA)      object->XremoveGUIComponentListener (&a);
            if (c.bRemovesC)      object->XremoveGUIComponentListener (&cl);
        };

        object->XtriggerSelectRequest();
        EXPECT_EQ (journal, c.expected) << c.name;

        // The removal lasts: the next relay leaves the removed listener out.
        journal.clear();
        // Without this the callback would run again during the second relay. Three listeners less
        // the removed one leave two lines.
        b.duringCall = nullptr;
        object->XtriggerDeSelectRequest();
        EXPECT_EQ (journal.size(), 2) << c.name;
    }
}

TEST_F (GUIComponent, AListenerThatDeletesTheObjectEndsTheRelay)
{
    auto object = makeCanvasObject (nullptr, journal);
    XRecordingGUIComponentListener a ("A", journal), b ("B", journal);
    object->XaddGUIComponentListener (&a);
    object->XaddGUIComponentListener (&b);
    // The object dies inside its own trigger call. The relay has to notice that before it goes on,
    // since its members are gone by then; A, next in line, is therefore not called.
    b.duringCall = [&] (const juce::String&) { object.reset(); };

    object->XtriggerSelectRequest();

    EXPECT_EQ (journal, (juce::StringArray { "B select" }));
}

//==============================================================================
TEST_F (GUIComponent, AModelChangeObtainsThenRefreshesOncePerDelivery)
{
    auto model = makeModel();
    auto object = makeCanvasObject (model.get(), journal);

    model->XsetPropertyValue (colourRow, "red");
    XComponent::xsendChangeMessage (model.get());
    // Two messages sent before the loop runs merge into one delivery, hence a single "obtain" and
    // "refresh".
    XComponent::xsendChangeMessage (model.get());
    ASSERT_TRUE (pumpUntil ([&] { return journal.size() >= 2; }));
    // The wait above ends at the second line; this extra time lets a surplus delivery show up.
    pumpFor (50);

    EXPECT_EQ (journal, (juce::StringArray { "obtain", "refresh" }));
    EXPECT_EQ (object->label.getText(), "red");
}

TEST_F (GUIComponent, AModelDeletedFirstLeavesTheObjectInertAndItsDeletionTouchesNothing)
{
    auto model = makeModel();
    auto object = makeCanvasObject (model.get(), journal);

    // A change still pending when the model goes is never delivered.
    XComponent::xsendChangeMessage (model.get());
    model.reset();
    pumpFor (50);

    EXPECT_EQ (object->XgetDataModel(), nullptr);
    EXPECT_TRUE (journal.isEmpty());
    EXPECT_FALSE (object->XsetPropertyValue (colourRow, "red"));

    object.reset();   // ASan reports any touch of the deleted model here
}

TEST_F (GUIComponent, AnObjectDeletedFirstIsNoLongerToldOfItsModel)
{
    auto model = makeModel();
    auto object = makeCanvasObject (model.get(), journal);
    XComponent::xsendChangeMessage (model.get());
    object.reset();

    pumpFor (50);
    model.reset();

    EXPECT_TRUE (journal.isEmpty());
}

//==============================================================================
TEST_F (GUIComponent, InitialisationTakesTheModelsIdentifierAndResetsTheDisplayStates)
{
    auto model = makeModel (42);
    auto object = makeCanvasObject (model.get(), journal);
    object->XsetSelected (true);
    object->XsetHighlighted (true);
    object->XsetMarked (true);
    object->XsetOperatingMode (1, 0);
    object->XsetDisplayOrder (5);

    // makeCanvasObject() has initialised the object once already. The flags are now on, the mode
    // is 1 and the order 5, so a value this second call failed to reset would show below.
    object->XobjectInitialize();

    EXPECT_EQ (object->XgetComponentID(), 42);
    EXPECT_FALSE (object->XisSelected());
    EXPECT_FALSE (object->isHighlighted());
    EXPECT_FALSE (object->isMarked());
    EXPECT_EQ (object->XgetOperatingMode(), 0);
    EXPECT_TRUE (object->isEditable());
    EXPECT_EQ (object->XgetDisplayOrder(), -1);
    EXPECT_EQ (object->XgetOwningContainer(), nullptr);
}

TEST_F (GUIComponent, PropertyOperationsGoToTheModelAndWithoutOneFillingSucceedsAndSettingFails)
{
    XObjectPropertyTable table;
    auto orphan = makeCanvasObject (nullptr, journal);
    EXPECT_TRUE (orphan->XfillPropertyList (table, true, true));
    EXPECT_FALSE (orphan->XsetPropertyValue (colourRow, "red"));

    auto model = makeModel();
    auto object = makeCanvasObject (model.get(), journal);
    EXPECT_TRUE (object->XsetPropertyValue (colourRow, "red"));
    EXPECT_EQ (model->getComponentColour(), "red");
    EXPECT_FALSE (object->XsetPropertyValue (3, 40));   // the model refuses a position outside a container
    EXPECT_TRUE (object->XfillPropertyList (table, true, true));
}

TEST_F (GUIComponent, CloningIsRefusedWithALogLineAndCopiesNothing)
{
    auto model = makeModel (9);
    auto source = makeCanvasObject (model.get(), journal);
    source->XsetDisplayOrder (3);
    auto target = makeCanvasObject (nullptr, journal);

    XLogCapture log (1);
    // The source has identifier 9 and order 3, while the target must stay at 0 and -1, so either
    // value would show if it were copied.
    source->XobjectClone (*target, true);

    EXPECT_TRUE (isSingleLine (log.getMessages(), "XGUIComponent::XobjectClone: Does NOT support object clone for GUI Component!"))
        << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (target->XgetComponentID(), 0);
    EXPECT_EQ (target->XgetDisplayOrder(), -1);
}

//==============================================================================
TEST_F (GUIComponent, UnknownPopupIdsAreLoggedAndADismissedMenuIsNot)
{
    auto object = makeCanvasObject (nullptr, journal);

    {
        XLogCapture log (4);
        // JUCE reports 0 for a menu closed without a choice, so this is a normal outcome and not
        // an unknown identifier.
        object->XperformPopupAction (0);
        EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
    }

    XLogCapture log (1);
    object->XperformPopupAction (-5);
    EXPECT_TRUE (isSingleLine (log.getMessages(), "XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=-5"))
        << log.getMessages().joinIntoString ("\n");
}

TEST_F (GUIComponent, AMenuWithoutItemsIsNotShown)
{
    auto object = makeCanvasObject (nullptr, journal);

    // Two separate reasons to refuse are tried: an offer with nothing in it, then an entry with
    // the offer withdrawn.
    object->offersPopup = true;
    EXPECT_FALSE (object->showPopupMenu ({}));

    object->offersPopup = false;
    object->popupItems = { { 40, "Delete" } };
    EXPECT_FALSE (object->showPopupMenu ({}));

    // dismissAllActiveMenus() returns true if a menu was open, so false shows that neither call
    // opened one.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (GUIComponent, AClosingMenuReachesItsObjectOnlyWhileTheObjectExists)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    auto kept = makeCanvasObject (nullptr, journal);
    kept->popupItems = { { 40, "Delete" } };
    window.addAndMakeVisible (*kept);
    ASSERT_TRUE (kept->showPopupMenu (juce::PopupMenu::Options().withTargetComponent (kept.get())));
    pumpFor (20);

    // Dismissing gives the result 0, which arrives later through the message loop and is recorded
    // as "popup 0".
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (pumpUntil ([&] { return journal.contains ("popup 0"); }));

    // Another process's window taking the focus closes a menu by itself; only a menu still open
    // when its object goes shows the rule, so such a run is tried again.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        journal.clear();
        auto deleted = makeCanvasObject (nullptr, journal);
        deleted->popupItems = { { 40, "Delete" } };
        window.addAndMakeVisible (*deleted);
        ASSERT_TRUE (deleted->showPopupMenu (juce::PopupMenu::Options().withTargetComponent (deleted.get())));
        pumpFor (20);

        // A line here means the menu closed and reported before the deletion, so this attempt
        // proves nothing.
        if (! journal.isEmpty())
        {
            juce::PopupMenu::dismissAllActiveMenus();
            pumpFor (20);
            continue;
        }

        // The menu may close by itself when its target goes; either way it closes.
        deleted.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        // A result delivered late would still be recorded within this time, because the journal
        // belongs to the fixture and not to the deleted object.
        pumpFor (100);

        EXPECT_TRUE (journal.isEmpty()) << journal.joinIntoString (", ");
        return;
    }

    FAIL() << "the menu never stayed open until its object was deleted";
}

//==============================================================================
TEST_F (GUIComponent, ADesignEditIsOneUndoStepThatTheObjectShowsWhenUndone)
{
    auto project = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_NE (project, nullptr);
    auto created = createObjectAs<XSystemComponent> (systemComponentTypeID, project.get());
    ASSERT_NE (created, nullptr);
    // Set before the child joins the project, so grey is the value the undo has to bring back.
    created->XsetPropertyValue (colourRow, "grey");
    // The raw pointer is taken first, because the move below leaves created empty and hands the
    // ownership to the project.
    auto* model = created.get();
    project->XaddChild (std::move (created));

    auto object = makeCanvasObject (model, journal);
    object->XrefreshFromDataModel();
    // Counted after the child was added, so entries made by the addition do not enter the
    // comparison.
    const auto entriesBefore = project->getNumUndoEntries();

    object->recolourModelInDesignMode ("red");
    ASSERT_TRUE (pumpUntil ([&] { return object->label.getText() == "red"; }));

    // One group: its start and the saved copy of the model.
    ASSERT_EQ (project->getNumUndoEntries(), entriesBefore + 2);
    EXPECT_EQ (project->getNewestUndoEntry()->getAction(), XUndoEntry::modify);

    // Undo restores the colour in the same model: the pointer stays usable, and the project still
    // finds that very object by its identifier.
    project->XperformUndoAction();
    ASSERT_TRUE (pumpUntil ([&] { return object->label.getText() == "grey"; }));
    EXPECT_EQ (model->getComponentColour(), "grey");
    EXPECT_EQ (project->XgetChildByComponentID (model->XgetComponentID()), model);   // the addition was not undone
}

TEST_F (GUIComponent, ADesignEditWithoutAnUndoableContainerJustRuns)
{
    auto model = makeModel();
    auto object = makeCanvasObject (model.get(), journal);

    object->recolourModelInDesignMode ("red");

    // Checked without pumping, so the edit must reach the model within the call itself.
    EXPECT_EQ (model->getComponentColour(), "red");
}

//==============================================================================
TEST_F (GUIComponent, TheEditorIsFoundThroughTheOwningContainerAndRegistersAsListener)
{
    XRecordingGUIComponentListener editorListener ("editor", journal);
    XFakeCanvasEditor editor (&editorListener);
    auto object = makeCanvasObject (nullptr, journal);
    object->cacheOwningContainer (&editor);

    auto* found = dynamic_cast<XCanvasEditor*> (object->XgetOwningContainer());
    ASSERT_EQ (found, &editor);
    // Joining the editor is what registers its listener with the object; the undo request below
    // then arrives as "editor undo open".
    found->addCanvasChild (object.get());
    object->XtriggerContainerMultiObjectUndo (true);

    EXPECT_EQ (journal, (juce::StringArray { "editor undo open" }));
    // Without a container the getter gives null, and a dynamic_cast of null is null again. The
    // temporary object lives until the end of the statement.
    EXPECT_EQ (dynamic_cast<XCanvasEditor*> (makeCanvasObject (nullptr, journal)->XgetOwningContainer()), nullptr);
}
