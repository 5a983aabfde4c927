/*
 * Drives the multi-page editor panel through its page list, dialogs and tabs, first with plain
 * pages, then with CAN panels and last with a site manager device. Each fixture builds a container
 * with its pages, asks for one editor per page and hands both to a panel, so the container must be
 * filled before the editors are made. Requests open a shared dialog instance; helpers type into
 * it, press a button and run the message loop until the result has reached the panel. The tests
 * then compare the container, the panel's editors and the page list, which must agree on order and
 * current page. Message boxes are answered from a prepared list and recorded, so a test sets the
 * answers before the request.
 */
#include "EditorPanelFixture.h"
#include "ThirdPartyEditorsTestSupport.h"
#include "XLogCapture.h"
#include "XScopedTextTables.h"

#include "compile/XCompileClasses.h"
#include "containers/XCANControllerContainer.h"
#include "containers/XControlPanelCANContainer.h"
#include "containers/XControlPanelContainer.h"
#include "containers/XContainerClasses.h"
#include "containers/XWebPageFileName.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "devices/XHalvoranSMDevice.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XMultiPageEditorPanel.h"
#include "gui/editors/XObjectPropertyDisplay.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/editors/XSchedulerEditor.h"
#include "gui/editors/XSiteManagerEditorPanel.h"
#include "gui/widgets/XAsyncCANPanelConfigDialog.h"
#include "gui/widgets/XAsyncControlPageSizeDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserInputDialog.h"
#include "gui/widgets/XTextEditor.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

namespace
{
    /** Pages with unique names; each new page is a plain named container. */
    class XPagesContainer final : public XUndoableContainer
    {
    public:
        XPagesContainer()   { XsetupUniqueTables (true, false); }

        XOpenableContainer* addPage (const juce::String& pageName, int pageWidth = 300, int pageHeight = 200)
        {
            // The container takes ownership below, so the raw pointer is read before the move
            // empties the unique_ptr. It stays usable as long as the page remains in the
            // container.
            auto page = std::make_unique<XOpenableContainer> (0, pageWidth, pageHeight);
            page->XsetName (pageName);
            page->XsetParentObject (this);
            auto* added = page.get();
            XaddChild (std::move (page));
            XnormalizeDisplayOrder();
            return added;
        }

        using XBaseContainer::getChildren;

        XBaseObject* XcreateDefaultChild() override     { return addPage (xmakeUniqueName ("Page")); }

        std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component*, XBaseObject* child) override
        {
            // A child that is no XBaseContainer gives the editor a null container, as the cast is
            // not checked here.
            return std::make_unique<XBaseEditor> (dynamic_cast<XBaseContainer*> (child));
        }

        /** The page names in display order, joined by commas. */
        juce::String pageNames() const
        {
            juce::StringArray names;
            // Children are looked up by their display order, not by their place in the array:
            // orders 1, 0, 2 give the second child, the first, then the third. The orders must run
            // from 0 without gaps, or a name is left out of the result.
            for (int order = 0; order < getChildren().size(); ++order)
                for (auto* child : getChildren())
                    if (child->XgetDisplayOrder() == order)
                        names.add (dynamic_cast<XNamedComponent*> (child)->XgetName());
            return names.joinIntoString (",");
        }
    };

    // Searches the direct children, not deeper ones, and returns the first match in child order,
    // or null. With a button text the child must also be a juce::Button showing exactly that text;
    // without one the type alone decides.
    template <typename T>
    T* findIn (juce::Component& parent, const juce::String& buttonText = {})
    {
        for (auto* child : parent.getChildren())
            if (auto* found = dynamic_cast<T*> (child))
                if (buttonText.isEmpty() || (dynamic_cast<juce::Button*> (child) != nullptr
                                             && dynamic_cast<juce::Button*> (child)->getButtonText() == buttonText))
                    return found;

        return nullptr;
    }

    /** Ends the dialog by its button and lets its result arrive. */
    void press (juce::Component& dialog, const juce::String& buttonText)
    {
        // The dialog must hold a button with this text as a direct child, since the result is used
        // unchecked. triggerClick posts the click as a message, so nothing has happened yet when
        // it returns.
        findIn<juce::TextButton> (dialog, buttonText)->triggerClick();
        // Having left its DialogWindow is the sign that the dialog has ended. The short loop after
        // it gives the result callback time to run; a check made without it could come before the
        // panel has acted.
        pumpUntil ([&] { return dialog.findParentComponentOfClass<juce::DialogWindow>() == nullptr; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::String message (int row)    { return XTextLookup::XgetInstance().XgetMessageText (row); }

    template <typename Dialog>
    void closeDialog()
    {
        // The window is closed before the instance is deleted, and without a result, so that a
        // dialog left open by a failed test does not act on a panel during cleanup.
        if (auto* dialog = Dialog::XgetExistingInstance())
            XcloseDialogWindowWithoutResult (*dialog);

        Dialog::XdeleteInstance();
    }

    /** Closes and frees the dialogs a test left open. */
    void closePageDialogs()
    {
        closeDialog<XAsyncUserInputDialog>();
        closeDialog<XAsyncControlPageSizeDialog>();
        closeDialog<XAsyncCANPanelConfigDialog>();
    }

    /** The factory makes devices, CAN panels, their controls and the page editors. */
    bool registerEngineClassesOnce()
    {
        // The static local runs the lambda on the first call and not again in this process,
        // however many fixtures are built. It yields a value so that a fixture can also call it
        // from a member initialiser.
        static const bool registered = []
        {
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterCompileClasses();
            XregisterControlLogicClasses();
            XregisterPanelClasses();
            XregisterDeviceClasses();
            XregisterEditorClasses();
            return true;
        }();
        return registered;
    }

    /** The page names the list shows, in its order. */
    juce::StringArray listedPages (XPageSelectionDisplay& list)
    {
        juce::StringArray names;

        // Without a tree view among the list's direct children the result is empty. The cast below
        // is to a reference, so an item of another type throws instead of being skipped.
        if (auto* tree = findIn<juce::TreeView> (list))
            for (int i = 0; i < tree->getRootItem()->getNumSubItems(); ++i)
                names.add (dynamic_cast<XTreeLeafItem&> (*tree->getRootItem()->getSubItem (i)).XgetText());

        return names;
    }

    // Fixture with two pages, "Page 1" and "Lobby", shown in an 800 by 600 panel that has no
    // parent panel.
    class MultiPagePanel : public EditorPanelFixture
    {
    protected:
        MultiPagePanel()
        {
            pages.addPage ("Page 1");
            pages.addPage ("Lobby");
            host.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 800, 600);
            setPages();
        }

        // The destructor body runs before the members are destroyed, so an open dialog is gone
        // while the panel it would answer still exists.
        ~MultiPagePanel() override   { closePageDialogs(); }

        void setPages()
        {
            // The array owns the editors until the panel takes them out; any left in it are
            // deleted when this function returns. They are added in child order, which is how
            // editor index and page index come to match.
            juce::OwnedArray<XBaseObject> editors;
            for (auto* page : pages.getChildren())
                editors.add (new XBaseEditor (dynamic_cast<XBaseContainer*> (page)));
            panel.XsetPages (root.XgetEditor(), editors, &pages);
        }

        /** Answers the name dialog the panel launched with the text. */
        void answerName (const juce::String& text, const juce::String& button = "Ok")
        {
            // The request must have been made first, so that its name field is there to fill.
            // Passing "Cancel" still types the text, which lets a test show that it is dropped.
            auto* dialog = XAsyncUserInputDialog::XgetInstance();
            findIn<XTextEditor> (*dialog)->setText (text);
            press (*dialog, button);
        }

        juce::String proposedName()
        {
            return findIn<XTextEditor> (*XAsyncUserInputDialog::XgetInstance())->getText();
        }

        // Members are destroyed in reverse order: the panel goes first, while the pages it points
        // to and the text tables are still there. Keep the panel last.
        XScopedTextTables texts;
        XPagesContainer pages;
        XMultiPageEditorPanel panel { nullptr };
    };
}

TEST_F (MultiPagePanel, ShowsTheFirstPageBesideThePageList)
{
    EXPECT_EQ (panel.XgetPageCount(), 2);
    EXPECT_EQ (panel.XgetCurrentPage(), 0);
    EXPECT_EQ (panel.XgetEditor(), panel.XgetPageEditor (0));
    // The list starts 2 below a bar of 15, at 17, and leaves 2 free at the bottom: 600 - 15 - 4 =
    // 581 high. The scroll window follows directly at 2 + 140 = 142.
    EXPECT_EQ (panel.getPageList().getBounds(), juce::Rectangle<int> (2, 17, 140, 600 - 15 - 4));
    EXPECT_EQ (panel.getScrollWindow()->getX(), 2 + 140);

    panel.getPageList().XselectPage (1);
    EXPECT_EQ (panel.XgetCurrentPage(), 1);
    EXPECT_EQ (panel.XgetEditor(), panel.XgetPageEditor (1));
    // The editor of a page that is not shown is taken out of the component tree but kept by the
    // panel, so it can be shown again.
    EXPECT_EQ (panel.XgetPageEditor (0)->getParentComponent(), nullptr);
}

TEST_F (MultiPagePanel, AChildPanelPlacedAtTheSizeItWasMadeAtListsItsPagesBelowItsTitleBar)
{
    // A design opened for the first time on a small screen: the panel is fitted into its
    // parent when it is made, and placed at that same size, which lays nothing out again.
    root.setBounds (0, 0, 300, 560);
    XMultiPageEditorPanel childPanel (&root);
    root.addAndMakeVisible (childPanel);
    juce::OwnedArray<XBaseObject> editors;
    editors.add (new XBaseEditor (dynamic_cast<XBaseContainer*> (pages.getChildren().getFirst())));
    childPanel.XsetPages (root.XgetEditor(), editors, &pages);
    childPanel.XsetPanelBounds (childPanel.getX(), childPanel.getY(), childPanel.getWidth(), childPanel.getHeight());

    // The bar height must be above 0, or the check below would also pass for a list that ignores
    // the bar.
    const int barHeight = childPanel.XgetTitleBarHeight();
    ASSERT_GT (barHeight, 0);
    EXPECT_EQ (childPanel.getPageList().getBounds(),
               juce::Rectangle<int> (2, barHeight + 2, XMultiPageEditorPanel::pageListWidth, childPanel.getHeight() - barHeight - 4))
        << "in a panel of " << childPanel.getBounds().toString();
    EXPECT_EQ (childPanel.getScrollWindow()->getX(), 2 + XMultiPageEditorPanel::pageListWidth);
    // The child panel is a local object while root belongs to the fixture, so it is taken out
    // before it goes out of scope.
    root.removeChildComponent (&childPanel);
}

TEST_F (MultiPagePanel, AddProposesTheUniqueFormOfPage1AndAppendsThePage)
{
    // Building the pages may already have set the flag; clearing it makes the last check speak for
    // this request alone.
    pages.XsetModified (false);
    panel.XaddPageRequest();

    const auto proposed = proposedName();
    // Asking the container again must give the same name, so a proposal does not use the name up.
    // "Page 1" exists already, hence the proposal has to differ from it.
    EXPECT_EQ (proposed, pages.xmakeUniqueName ("Page 1"));
    EXPECT_NE (proposed, "Page 1");

    answerName ("Stage");

    ASSERT_EQ (panel.XgetPageCount(), 3);
    EXPECT_EQ (pages.pageNames(), "Page 1,Lobby,Stage");
    EXPECT_EQ (panel.XgetCurrentPage(), 2);
    EXPECT_EQ (panel.XgetPageEditor (2)->getShownContainer(), dynamic_cast<XBaseContainer*> (pages.getChildren()[2]));
    EXPECT_TRUE (pages.XisModified());
}

TEST_F (MultiPagePanel, RenameAnswersEachRefusedNameAndKeepsTheOldOne)
{
    // In turn: each refusal keeps "Page 1"; the last two rename it.
    const auto uniqueLobby = pages.xmakeUniqueName ("LOBBY");
    // Each case holds the text typed, the answer to a box if one appears, the name afterwards and
    // the exact message. An empty message means that no box may appear, in which case the answer
    // stays unused.
    struct Case { const char* name; const char* typed; bool yes; juce::String expectedName; juce::String shown; };
    const Case cases[] {
        { "own name", "Page 1", true, "Page 1", message (119) },
        { "empty", "", true, "Page 1", message (118) },
        { "used name, No", "Lobby", false, "Page 1", message (121) + pages.xmakeUniqueName ("Lobby") },
        { "used name in other case, Yes", "LOBBY", true, uniqueLobby, message (121) + uniqueLobby },
        { "free name", "Foyer", true, "Foyer", {} },
    };
    auto* page = dynamic_cast<XNamedComponent*> (pages.getChildren()[0]);

    for (const auto& c : cases)
    {
        // The dialog must propose the name the page has now, which is "Page 1" for the first four
        // cases and the unique form of "LOBBY" for the last.
        const auto before = page->XgetName();
        boxes.shown.clear();
        boxes.answers = { c.yes };

        panel.XrenamePageRequest();
        EXPECT_EQ (proposedName(), before) << c.name;
        answerName (c.typed);

        EXPECT_EQ (page->XgetName(), c.expectedName) << c.name;
        // The text before the first comma is the name at display order 0, so this also shows that
        // a rename leaves the page in its place.
        EXPECT_EQ (pages.pageNames().upToFirstOccurrenceOf (",", false, false), c.expectedName) << c.name;

        if (c.shown.isEmpty())
        {
            EXPECT_TRUE (boxes.shown.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ (boxes.shown.size(), 1u) << c.name;
            EXPECT_EQ (boxes.shown[0].message, c.shown) << c.name;
        }
    }

    // Names are compared without regard to case: "LOBBY" clashes with "Lobby". Were this not so,
    // the fourth case would be a plain rename and test nothing about clashes.
    EXPECT_NE (uniqueLobby, "LOBBY");
}

TEST_F (MultiPagePanel, CancelledDialogsChangeNothing)
{
    panel.XaddPageRequest();
    answerName ("Stage", "Cancel");
    panel.XrenamePageRequest();
    answerName ("Foyer", "Cancel");

    EXPECT_EQ (pages.pageNames(), "Page 1,Lobby");
    EXPECT_EQ (panel.XgetPageCount(), 2);
}

// One answer in the dialog applies to both pages, although a single one is shown.
TEST_F (MultiPagePanel, ResizeChangesEveryPage)
{
    panel.XresizePanelRequest();
    auto* dialog = XAsyncControlPageSizeDialog::XgetInstance();

    int i = 0;
    for (auto* component : dialog->getChildren())
        if (auto* editor = dynamic_cast<XTextEditor*> (component))
        {
            // The fields are told apart by child order: the first gets the width, 900, and the
            // next the height, 700. The return key then commits each field, and the short loop
            // lets that arrive before the next one is filled.
            editor->setText (i++ == 0 ? "900" : "700");
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

    press (*dialog, "Ok");

    for (auto* pageObject : pages.getChildren())
    {
        auto* page = dynamic_cast<XBaseContainer*> (pageObject);
        EXPECT_EQ (page->XgetContainerWidth(), 900);
        EXPECT_EQ (page->XgetContainerHeight(), 700);
    }
}

TEST_F (MultiPagePanel, DeleteAsksAndLeavesNoCurrentPageAfterTheLast)
{
    // Answered No first: the question names the current page and the count stays at 2.
    boxes.answers = { false };
    panel.XdeletePageRequest();
    EXPECT_EQ (boxes.shown.back().message, message (120) + "Page 1");
    EXPECT_EQ (panel.XgetPageCount(), 2);

    // One Yes for each of the two deletions that follow.
    boxes.answers = { true, true };
    panel.getPageList().XselectPage (1);
    panel.XdeletePageRequest();
    EXPECT_EQ (pages.pageNames(), "Page 1");
    // Deleting the page at index 1, the last in order, moves the selection back to index 0.
    EXPECT_EQ (panel.XgetCurrentPage(), 0);
    EXPECT_EQ (panel.XgetEditor(), panel.XgetPageEditor (0));

    panel.XdeletePageRequest();
    EXPECT_EQ (pages.XgetChildCount(), 0);
    EXPECT_EQ (panel.XgetPageCount(), 0);
    EXPECT_EQ (panel.XgetCurrentPage(), -1);
    EXPECT_EQ (panel.XgetEditor(), nullptr);

    // With no page left there is nothing to delete or rename, and both requests must cope with a
    // current page of -1 and a null editor.
    panel.XdeletePageRequest();
    panel.XrenamePageRequest();
    EXPECT_EQ (panel.XgetPageCount(), 0);
}

TEST_F (MultiPagePanel, MovingTheShownPageKeepsEditorsInPageOrder)
{
    // The panel was given its editors in the constructor, so the page added here needs a second
    // setPages call to get one.
    pages.addPage ("Stage");
    setPages();
    auto* first = panel.XgetPageEditor (0);

    // The target 2 counts positions with the page still in its old place. "Page 1" leaves index 0,
    // the others move up, and it lands at index 1, between "Lobby" and "Stage". Its editor moves
    // along and stays the current one.
    panel.XpageMovedHandler (2, pages.getChildren()[0]);

    EXPECT_EQ (pages.pageNames(), "Lobby,Page 1,Stage");
    EXPECT_EQ (panel.XgetPageEditor (1), first);
    EXPECT_EQ (panel.XgetCurrentPage(), 1);
    EXPECT_EQ (panel.XgetEditor(), first);
}

// The dialog instance outlives the panel that opened it, so a panel must withdraw from the dialog
// when it is destroyed. Otherwise Ok would call into a deleted object or add a third page.
TEST_F (MultiPagePanel, APanelDeletedWithItsDialogOpenHearsNoResult)
{
    {
        XMultiPageEditorPanel doomed { nullptr };
        juce::OwnedArray<XBaseObject> none;
        doomed.XsetPages (root.XgetEditor(), none, &pages);
        // The panel is destroyed at the end of this block, with the dialog still waiting for its
        // answer.
        doomed.XaddPageRequest();
    }

    answerName ("Stage");
    EXPECT_EQ (pages.XgetChildCount(), 2);
}

TEST_F (MultiPagePanel, AFullCANControllerRefusesANewPanel)
{
    XCANControllerContainer controller;

    // Sixteen panels take the bus IDs 0 to 15, one each, which leaves the controller no free ID.
    for (int bus = 0; bus < 16; ++bus)
    {
        auto panelPage = std::make_unique<XControlPanelCANContainer>();
        panelPage->XsetName ("P" + juce::String (bus));
        panelPage->XsetBusID ((juce::uint8) bus);
        controller.XaddChild (std::move (panelPage));
    }

    juce::OwnedArray<XBaseObject> none;
    // An empty editor list is enough here, since the refusal depends on the controller's children
    // and not on the pages shown.
    panel.XsetPages (root.XgetEditor(), none, &controller);
    panel.XaddPageRequest();

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, message (427) + "16");
    EXPECT_EQ (controller.XgetChildCount(), 16);
    // The controller is local and is destroyed before the fixture's panel. The panel is pointed
    // back at the fixture's pages so that it does not keep a pointer to it.
    panel.XsetPages (root.XgetEditor(), none, &pages);
}

//==============================================================================
namespace
{
    /** A CAN controller made by the factory, with two CAN panels, in its multi-page panel. */
    class CANControllerPanel : public EditorPanelFixture
    {
    protected:
        static constexpr int canControllerTypeID = 130025;

        CANControllerPanel()
        {
            // The last argument is the bus ID, which also becomes part of the name: this panel is
            // called "Entry (ID:0)". Both panels must exist before the editors are requested
            // below, or the panel would have no pages.
            entry = controller->XcreateSpecificChild ("CAN_S4K1_xml", "Entry", 0);
            controller->XcreateSpecificChild ("CAN_K1_xml", "Exit", 1);
            // Creating the two panels may mark the controller as modified, so the flag is cleared
            // for the tests that check it.
            controller->XsetModified (false);

            host.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 800, 600);

            int kind = -1;
            juce::OwnedArray<XBaseObject> editors;
            controller->XcreateObjectEditor (root.XgetEditor(), kind, editors);
            panel.XsetPages (root.XgetEditor(), editors, controller.get());
        }

        ~CANControllerPanel() override   { closePageDialogs(); }

        /** Clicks a button of the page list as the user does and lets the panel answer. */
        void click (const juce::String& text)
        {
            // A failed ASSERT leaves this function but not the calling test, so tests that depend
            // on the dialog check for themselves that it opened.
            auto* button = findIn<juce::TextButton> (panel.getPageList(), text);
            ASSERT_NE (button, nullptr) << text;
            ASSERT_TRUE (button->isVisible()) << text;
            button->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        XAsyncCANPanelConfigDialog& dialog()    { return *XAsyncCANPanelConfigDialog::XgetInstance(); }

        /** The dialog's type (0) or bus ID (1) choice. */
        juce::ComboBox& choice (int which)
        {
            // The boxes are counted in child order, so the index depends on the type box being
            // added to the dialog before the bus ID box.
            juce::Array<juce::ComboBox*> comboBoxes;
            for (auto* component : dialog().getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (component))
                    comboBoxes.add (box);
            return *comboBoxes[which];
        }

        juce::TextEditor& nameEditor()           { return *findIn<juce::TextEditor> (dialog()); }

        // The return key commits the text as a user would; the loop lets the dialog handle it
        // before the next step.
        void typeName (const juce::String& text)
        {
            nameEditor().setText (text);
            nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        XScopedTextTables texts;
        // Must stay above the controller: members are initialised in order of declaration, and the
        // factory can make the controller once its class is registered. The panel comes last so
        // that it is destroyed before the controller it shows.
        const bool registered = registerEngineClassesOnce();
        std::unique_ptr<XCANControllerContainer> controller
            = createObjectAs<XCANControllerContainer> (canControllerTypeID);
        XControlPanelCANContainer* entry = nullptr;
        XMultiPageEditorPanel panel { nullptr };
    };
}

TEST_F (CANControllerPanel, ThePageListTakesItsCANForm)
{
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (listedPages (panel.getPageList()), (juce::StringArray { "Entry (ID:0)", "Exit (ID:1)" }));

    for (auto* text : { "New Panel", "Delete", "Settings" })
    {
        auto* button = findIn<juce::TextButton> (panel.getPageList(), text);
        ASSERT_NE (button, nullptr) << text;
        EXPECT_TRUE (button->isVisible()) << text;
        EXPECT_EQ (button->getHeight(), 40) << text;
    }

    // The button is still a child of the list in this form, but hidden, so finding it is not
    // enough and its visibility is checked.
    EXPECT_FALSE (findIn<juce::TextButton> (panel.getPageList(), "Resize Panel")->isVisible());
}

TEST_F (CANControllerPanel, NewPanelAddsAPanelOfTheChosenKindNameAndBusID)
{
    click ("New Panel");
    ASSERT_NE (XAsyncCANPanelConfigDialog::XgetExistingInstance(), nullptr);
    EXPECT_EQ (nameEditor().getText(), "Panel 1");
    // IDs 0 and 1 belong to "Entry" and "Exit", so the dialog proposes 2, the lowest one free.
    EXPECT_EQ (choice (1).getText(), "2");

    choice (0).setSelectedId (2, juce::sendNotificationSync);      // "4 Buttons"
    // A JUCE combo box uses item ID 0 for no selection, so items count from 1 and the ID is one
    // above the bus: 6 for bus 5.
    choice (1).setSelectedId (6, juce::sendNotificationSync);      // bus 5
    typeName ("Stage");
    press (dialog(), "Ok");

    ASSERT_EQ (controller->XgetChildCount(), 3);
    ASSERT_EQ (panel.XgetPageCount(), 3);
    EXPECT_EQ (panel.XgetCurrentPage(), 2);

    auto* added = dynamic_cast<XControlPanelCANContainer*> (panel.XgetPageEditor (2)->getShownContainer());
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->XgetName(), "Stage (ID:5)");
    EXPECT_EQ (added->XgetBusID(), 5);
    // The kind chosen decides both the resource and the content: "4 Buttons" leads to this
    // resource and to four child controls.
    EXPECT_EQ (added->XgetResourceName(), "CAN_S4_xml");
    EXPECT_EQ (added->XgetChildCount(), 4);
    EXPECT_EQ (panel.XgetEditor(), panel.XgetPageEditor (2));
    EXPECT_EQ (listedPages (panel.getPageList()), (juce::StringArray { "Entry (ID:0)", "Exit (ID:1)", "Stage (ID:5)" }));
    EXPECT_TRUE (controller->XisModified());
}

TEST_F (CANControllerPanel, SettingsRenamesThePanelAndMovesItToTheChosenBus)
{
    click ("Settings");
    ASSERT_NE (XAsyncCANPanelConfigDialog::XgetExistingInstance(), nullptr);
    // The dialog shows the bare name. The "(ID:0)" part is left off here and built anew from the
    // chosen bus, which is how "Foyer" on bus 7 becomes "Foyer (ID:7)".
    EXPECT_EQ (nameEditor().getText(), "Entry");
    // The kind is fixed once a panel exists, and the resource name checked below stays the same.
    EXPECT_FALSE (choice (0).isEnabled());

    choice (1).setSelectedId (8, juce::sendNotificationSync);      // bus 7
    typeName ("Foyer");
    press (dialog(), "Ok");

    EXPECT_EQ (entry->XgetName(), "Foyer (ID:7)");
    EXPECT_EQ (entry->XgetBusID(), 7);
    EXPECT_EQ (entry->XgetResourceName(), "CAN_S4K1_xml");
    EXPECT_TRUE (entry->XisModified());
    EXPECT_EQ (listedPages (panel.getPageList()), (juce::StringArray { "Foyer (ID:7)", "Exit (ID:1)" }));
    EXPECT_EQ (panel.XgetEditor(), panel.XgetPageEditor (0));
    // Moving to bus 7 must release bus 0, or another panel could not take it.
    EXPECT_TRUE (controller->XisBusIDFree (0));
}

TEST_F (CANControllerPanel, DeleteAsksAndFreesThePanelsBus)
{
    boxes.answers = { true };
    click ("Delete");

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, message (120) + "Entry (ID:0)");
    EXPECT_EQ (controller->XgetChildCount(), 1);
    EXPECT_EQ (panel.XgetPageCount(), 1);
    // The remaining panel keeps its bus ID of 1; deleting a neighbour does not renumber it.
    EXPECT_EQ (listedPages (panel.getPageList()), juce::StringArray { "Exit (ID:1)" });
    EXPECT_TRUE (controller->XisBusIDFree (0));
}

//==============================================================================
namespace
{
    // Fixture with a site manager device, whose web pages appear in a 900 by 600 panel. The device
    // is a member built directly and not through the factory, so the classes can be registered in
    // the constructor body.
    class SiteManagerPanel : public EditorPanelFixture
    {
    protected:
        SiteManagerPanel()
        {
            registerEngineClassesOnce();

            // Comes before the editors are made, so that what it adds to the device is among the
            // things they are made for.
            device.XcreateDefaultChild();
            host.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 900, 600);

            int kind = -1;
            juce::OwnedArray<XBaseObject> editors;
            device.XcreateObjectEditor (root.XgetEditor(), kind, editors);
            panel.XsetSiteManagerEditors (root.XgetEditor(), editors, &device);
        }

        int libraryContext() { return XComponentSelectionPanel::XgetInstance().getDisplay().XgetLibraryContext(); }

        /** Types the text into the open page name dialog and presses Ok. */
        static void typeAndPress (const juce::String& text)
        {
            auto* dialog = XAsyncUserInputDialog::XgetInstance();
            findIn<XTextEditor> (*dialog)->setText (text);
            press (*dialog, "Ok");
        }

        /** The name of the web page at the position. */
        juce::String pageName (int n)
        {
            int index = n;
            // The position must exist, as the child is dereferenced unchecked; a child without a
            // name makes the reference cast throw.
            return dynamic_cast<XNamedComponent&> (*device.XgetWebServerContainer()->XgetNextChild (index)).XgetName();
        }

        XScopedTextTables texts;
        XHalvoranSMDevice device;
        XSiteManagerEditorPanel panel { nullptr };
    };
}

TEST_F (SiteManagerPanel, ShowsThreeTabsAboveTheWebPages)
{
    auto& tabs = panel.getTabBar();
    ASSERT_EQ (tabs.getNumTabs(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tabs.getTabNames()[i], XTextLookup::XgetInstance().XgetGUIText (702 + i));

    // The strip is 25 high and sits 2 below the 15 high bar, 900 - 4 = 896 wide. The page list
    // therefore starts at 15 + 25 + 2 = 42, and the scroll window at 40.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (2, 17, 896, 25));
    EXPECT_EQ (panel.getPageList().getY(), 25 + 15 + 2);
    EXPECT_EQ (panel.getScrollWindow()->getY(), 15 + 25);
    EXPECT_GE (panel.XgetPageCount(), 1);
    EXPECT_EQ (panel.XgetEditor(), panel.XgetPageEditor (0));
}

TEST_F (SiteManagerPanel, EachTabShowsItsEditorAndLibraryCategory)
{
    // Tabs 1 and 2 have no pages to choose from, so the list is hidden and the scroll window moves
    // left into its space, from 142 to 2. Tab 0 comes last so that it is reached by a real change,
    // since JUCE ignores a switch to the tab already current.
    panel.getTabBar().setCurrentTabIndex (1);
    EXPECT_NE (dynamic_cast<XSchedulerEditor*> (panel.XgetEditor()), nullptr);
    EXPECT_FALSE (panel.getPageList().isVisible());
    EXPECT_EQ (panel.getScrollWindow()->getX(), 2);
    EXPECT_EQ (libraryContext(), 5);

    panel.getTabBar().setCurrentTabIndex (2);
    EXPECT_NE (dynamic_cast<XSM3rdPartyControlEditor*> (panel.XgetEditor()), nullptr);
    EXPECT_EQ (libraryContext(), 0);

    panel.getTabBar().setCurrentTabIndex (0);
    EXPECT_EQ (panel.XgetEditor(), panel.XgetPageEditor (0));
    EXPECT_TRUE (panel.getPageList().isVisible());
    EXPECT_EQ (panel.getScrollWindow()->getX(), 2 + 140);
    EXPECT_EQ (libraryContext(), 4);
}

TEST_F (SiteManagerPanel, RefusesAContainerThatIsNoSiteManager)
{
    XLogCapture log (1);
    XSiteManagerEditorPanel refusingPanel { nullptr };
    juce::OwnedArray<XBaseObject> none;
    // The container passed is no site manager, so the panel logs the reason and takes over no
    // pages.
    refusingPanel.XsetSiteManagerEditors (root.XgetEditor(), none, &edited);

    EXPECT_TRUE (log.hasMessage ("XSiteManagerEditorPanel::XsetSiteManagerEditors. Invalid container object! Abort."));
    EXPECT_EQ (refusingPanel.XgetPageCount(), 0);
}

TEST_F (SiteManagerPanel, OpensAsTheChildPanelOfItsDevice)
{
    XHalvoranSMDevice opened;
    opened.XcreateDefaultChild();

    // The 9 is the key under which root keeps the child panel; the same number finds it and
    // removes it below.
    root.XeditContainerRequest (9, 0, &opened, 0);

    EXPECT_NE (dynamic_cast<XSiteManagerEditorPanel*> (root.getChildEditorPanel (9)), nullptr);
    // The device is local while root belongs to the fixture, so its panel must be gone before the
    // device is destroyed.
    root.XremoveChildEditorPanel (9);
}

TEST_F (SiteManagerPanel, ARenameToTheHomePagesNameOrToAnotherPagesFileIsAnsweredWithAFreeName)
{
    panel.XaddPageRequest();
    typeAndPress ("A B");
    ASSERT_EQ (panel.XgetPageCount(), 2);
    ASSERT_EQ (pageName (1), "A B");
    const auto firstName = pageName (0);
    // Adding a page makes it the current one, and a rename acts on the current page, so the first
    // page is selected again.
    panel.getPageList().XselectPage (0);

    struct Case { const char* typed; const char* offered; };

    // Two clashes are covered: "index" with the home page, and "A.B" and "a_b" with the file of
    // the page "A B", which differs in name but not in file. Case makes no difference, and the
    // name offered keeps the typed spelling with "-1" added.
    for (const auto& c : { Case { "index", "index-1" }, Case { "INDEX", "INDEX-1" }, Case { "A.B", "A.B-1" },
                           Case { "a_b", "a_b-1" } })
    {
        boxes.shown.clear();
        // Answering No keeps the first page's name, so each case starts from the same state.
        boxes.answers = { false };

        panel.XrenamePageRequest();
        typeAndPress (c.typed);

        ASSERT_EQ (boxes.shown.size(), 1u) << c.typed;
        EXPECT_EQ (boxes.shown[0].message, message (121) + c.offered) << c.typed;
        EXPECT_EQ (pageName (0), firstName) << c.typed;
    }

    // This fixture's destructor does not close dialogs, so the test does it itself.
    closePageDialogs();
}

TEST_F (SiteManagerPanel, ANameWhosePageFileTheUnitCannotTakeIsAnsweredWithAFreeNameThatFits)
{
    // The stem has 12 x 10 + 6 = 126 characters and "East" makes it 130. The text is plain ASCII,
    // so cutting it by characters below is the same as cutting it by bytes.
    const auto stem = juce::String::repeatedString ("Reception ", 12) + "Lobby ";
    const auto typed = stem + "East";
    const auto offered = typed.substring (0, XWebPageFileName::maxFileNameBytes - 5);

    // Added: the question offers the name that fits, and Yes takes it.
    boxes.answers = { true };
    panel.XaddPageRequest();
    typeAndPress (typed);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, message (457) + offered);
    ASSERT_EQ (panel.XgetPageCount(), 2);
    EXPECT_EQ (pageName (1), offered);

    // Renamed through the list: answered the same way; No keeps the old name.
    const auto firstName = pageName (0);
    panel.getPageList().XselectPage (0);
    boxes.shown.clear();
    boxes.answers = { false };
    panel.XrenamePageRequest();
    typeAndPress (stem + "West");
    ASSERT_EQ (boxes.shown.size(), 1u);
    // The page added above already holds a name cut from the same stem, so just the start of the
    // message is compared and not the name it offers.
    EXPECT_TRUE (boxes.shown[0].message.startsWith (message (457))) << boxes.shown[0].message;
    EXPECT_EQ (pageName (0), firstName);

    // Renamed through the property sheet: refused with its reason.
    boxes.shown.clear();
    int firstIndex = 0;
    auto* first = dynamic_cast<XNamedComponent*> (device.XgetWebServerContainer()->XgetNextChild (firstIndex));
    ASSERT_NE (first, nullptr);
    // The sheet has no question to ask: the call returns false, shows a message of its own and
    // leaves the name as it was.
    EXPECT_FALSE (first->XsetPropertyValue (1, stem + "West"));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, message (458));
    EXPECT_EQ (pageName (0), firstName);

    closePageDialogs();
}

TEST_F (SiteManagerPanel, APasswordTypedInTheSheetGoesToThePageSelectedInTheList)
{
    constexpr int passwordRow = 70;
    auto* webServer = device.XgetWebServerContainer();
    // The second page is made before the panel is opened, so that the list has both pages from the
    // start.
    webServer->XcreateDefaultChild();
    // Returns null when there is no control panel page at that position, which the next assertion
    // relies on.
    const auto pageAt = [webServer] (int n)
    {
        int index = n;
        return dynamic_cast<XControlPanelContainer*> (webServer->XgetNextChild (index));
    };

    ASSERT_NE (pageAt (1), nullptr);

    // Opened as the user opens the device, and brought to the front as the main
    // window does: the sheet shows the first page.
    root.XeditContainerRequest (9, 0, &device, 0);
    auto* opened = dynamic_cast<XSiteManagerEditorPanel*> (root.getChildEditorPanel (9));
    ASSERT_NE (opened, nullptr);
    // A guard instead of a plain call at the end: a failed ASSERT returns early, and the child
    // panel must still be removed while the device it shows exists.
    struct Closing { XEditorPanel& top; ~Closing() { top.XremoveChildEditorPanel (9); } } closing { root };
    root.XactivatePanel (opened);
    auto& sheet = XObjectPropertyPanel::XgetInstance().getSheet();
    ASSERT_EQ (sheet.getShownObject(), pageAt (0));

    // Selecting a page in the list has to change the sheet's object too. If the sheet stayed on
    // the first page, the password typed next would be stored there.
    opened->getPageList().XselectPage (1);
    ASSERT_EQ (opened->XgetCurrentPage(), 1);
    EXPECT_EQ (sheet.getShownObject(), pageAt (1)) << "the sheet shows the page the list selects";

    // Stands for typing into the row: the widget reports the new value, and the sheet passes it to
    // the object it shows.
    sheet.getWidget (passwordRow).XnotifyPropertyDataChanged ("lobby-only");
    EXPECT_EQ (pageAt (1)->getPassword(), "lobby-only");
    EXPECT_EQ (pageAt (0)->getPassword(), "") << "the first page stays open to all";

    opened->getPageList().XselectPage (0);
    EXPECT_EQ (sheet.getShownObject(), pageAt (0)) << "and back";
}
