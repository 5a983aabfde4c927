/*
 * Checks the page list beside an editor: the order of its rows, which buttons are enabled, what it
 * reports to its listeners, and how it resizes, collapses and changes to the CAN form. The
 * PageList fixture shows a display 140 wide in a parent component and feeds it from a container
 * that each test fills with pages. RecordingPages listens on both listener interfaces and writes
 * the calls down as text, so a test compares whole sequences at once. Buttons and tree are found
 * among the display's children. Clicks are posted, so the message loop has to run before the
 * record is read.
 */
#include "containers/XNamedContainer.h"
#include "gui/editors/XPageSelectionDisplay.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "model/XNamedComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Each call becomes one string of the request, index and page name, such as "selected 2
    // First". Resizes go to a list of their own, so layout changes do not disturb the comparison
    // of calls.
    struct RecordingPages final : public XPageSelectionDisplayListener, public XTopLevelPanelResizeListener
    {
        void XpageSelectedHandler (int index, XBaseObject* page) override  { calls.add ("selected " + juce::String (index) + nameOf (page)); }
        void XaddPageRequest() override                                   { calls.add ("add"); }
        void XrenamePageRequest() override                                { calls.add ("rename"); }
        void XdeletePageRequest() override                                { calls.add ("delete"); }
        void XresizePanelRequest() override                               { calls.add ("resize"); }
        void XpageMovedHandler (int index, XBaseObject* page) override     { calls.add ("moved " + juce::String (index) + nameOf (page)); }
        void XtopLevelPanelResized (int reason) override                  { resizes.add (reason); }

        // The result starts with a space because it is appended straight to the index. A null
        // page, or one that is not a named component, gives " none".
        static juce::String nameOf (XBaseObject* page)
        {
            auto* named = dynamic_cast<XNamedComponent*> (page);
            return named != nullptr ? " " + named->XgetName() : juce::String (" none");
        }

        juce::StringArray calls;
        juce::Array<int> resizes;
    };

    struct PageList : public ::testing::Test
    {
        // Stays the first member: members are destroyed in reverse order, so JUCE is still running
        // while the components below are made and deleted.
        juce::ScopedJuceInitialiser_GUI gui;
        XNamedContainer container;
        juce::Component parent;
        XPageSelectionDisplay display;
        RecordingPages listener;

        PageList()
        {
            parent.setBounds (0, 0, 800, 600);
            parent.addAndMakeVisible (display);
            // Sized before the listeners are added, so this first layout is not recorded.
            display.setBounds (0, 0, 140, 400);
            display.XaddPageListener (&listener);
            display.XaddResizeListener (&listener);
        }

        // The container takes ownership; the plain pointer is fetched before the move and stays
        // good while the container keeps the page.
        XNamedComponent* addPage (const juce::String& name)
        {
            auto page = std::make_unique<XNamedComponent>();
            page->XsetName (name);
            auto* added = page.get();
            container.XaddChild (std::move (page));
            return added;
        }

        // The visible text is the key, so in the CAN form the buttons must be looked up by their
        // other labels. A missing button throws, which ends the test as failed, since there is no
        // null to return.
        juce::TextButton& button (const char* text)
        {
            for (auto* child : display.getChildren())
                if (auto* found = dynamic_cast<juce::TextButton*> (child); found != nullptr && found->getButtonText() == text)
                    return *found;

            throw std::runtime_error ("no button");
        }

        // The root item is dereferenced unchecked; the tests call this after XsetPageContainer.
        juce::TreeViewItem& root()
        {
            for (auto* child : display.getChildren())
                if (auto* tree = dynamic_cast<juce::TreeView*> (child))
                    return *tree->getRootItem();

            throw std::runtime_error ("no tree");
        }

        // Reads the rows from top to bottom. The cast to a reference throws if a row is not a leaf
        // item.
        juce::StringArray pageTexts()
        {
            juce::StringArray texts;
            for (int i = 0; i < root().getNumSubItems(); ++i)
                texts.add (dynamic_cast<XTreeLeafItem&> (*root().getSubItem (i)).XgetText());
            return texts;
        }

        // Posts the four clicks first and runs the loop once, so the requests arrive in the order
        // of the labels. It needs the normal form, since button() throws for a label it does not
        // find.
        void clickAll()
        {
            for (auto* text : { "Add", "Rename", "Delete", "Resize Panel" })
                button (text).triggerClick();

            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
    };
}

TEST_F (PageList, ListsNamedPagesByDisplayOrder)
{
    auto* first = addPage ("First");
    addPage ("Second");
    auto* third = addPage ("Third");
    // Third goes to the front; after normalizing, the orders are Third 0, First 1, Second 2, which
    // differs from the order of adding.
    container.XmoveChildDisplayOrder (third, 0);
    container.XnormalizeDisplayOrder();
    ASSERT_EQ (first->XgetDisplayOrder(), 1);

    display.XsetPageContainer (&container);
    EXPECT_EQ (pageTexts(), (juce::StringArray { "Third", "First", "Second" }));
    EXPECT_TRUE (root().isOpen());
    EXPECT_TRUE (button ("Rename").isEnabled());

    // The argument counts from 0 and the reported index from 1, so page 1, First, is reported as
    // 2.
    display.XselectPage (1);
    EXPECT_EQ (listener.calls, (juce::StringArray { "selected 2 First" }));
    // Three pages take the indexes 0 to 2, so 3 selects nothing and reports nothing.
    display.XselectPage (3);
    EXPECT_EQ (listener.calls.size(), 1);
}

TEST_F (PageList, WithoutPagesOnlyAddIsEnabled)
{
    display.XsetPageContainer (&container);
    EXPECT_EQ (root().getNumSubItems(), 0);
    EXPECT_TRUE (button ("Add").isEnabled());

    for (auto* text : { "Rename", "Delete", "Resize Panel" })
        EXPECT_FALSE (button (text).isEnabled()) << text;
}

TEST_F (PageList, ButtonsAskTheListenersOnlyWhileNotOnline)
{
    addPage ("Page 1");
    display.XsetPageContainer (&container);
    clickAll();
    EXPECT_EQ (listener.calls, (juce::StringArray { "add", "rename", "delete", "resize" }));

    listener.calls.clear();
    display.XsetOnlineMode (true);

    for (auto* text : { "Add", "Rename", "Delete", "Resize Panel" })
        EXPECT_FALSE (button (text).isEnabled()) << text;

    // Even a click that reaches a button sends nothing.
    for (auto* text : { "Add", "Rename", "Delete", "Resize Panel" })
        button (text).setEnabled (true);

    clickAll();
    EXPECT_TRUE (listener.calls.isEmpty());

    display.XsetOnlineMode (false);
    EXPECT_TRUE (button ("Add").isEnabled());
    EXPECT_TRUE (button ("Delete").isEnabled());
}

TEST_F (PageList, APageDroppedInTheListIsReportedAsMoved)
{
    addPage ("A");
    auto* b = addPage ("B");
    display.XsetPageContainer (&container);

    auto& pageB = *root().getSubItem (1);
    // The var holds a counted reference to the drag data, so the plain pointer taken from it below
    // is good as long as description lives.
    const auto description = pageB.getDragSourceDescription();
    auto* data = XDragAndDropData::fromDescription (description);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->XgetKind(), XDragAndDropData::treeBranch);

    const juce::DragAndDropTarget::SourceDetails details { description, nullptr, {} };
    ASSERT_TRUE (root().isInterestedInDragSource (details));
    // Dropped at insert position 0, before A; unlike a selection, the move is reported with the
    // index counted from 0.
    root().itemDropped (details, 0);
    EXPECT_EQ (listener.calls, (juce::StringArray { "moved 0 B" }));
    EXPECT_EQ (data->XgetObject(), b);

    // A branch of another tree is no page of this list.
    XNamedComponent stranger;
    // The right kind of drag but with an object that is not in the container, so only the page
    // lookup can turn it down. The counted pointer keeps the data alive during the drop.
    const juce::ReferenceCountedObjectPtr<XDragAndDropData> foreign (new XDragAndDropData (XDragAndDropData::treeBranch));
    foreign->XsetObject (&stranger);
    root().itemDropped ({ juce::var (foreign.get()), nullptr, {} }, 1);
    EXPECT_EQ (listener.calls.size(), 1);
}

TEST_F (PageList, CollapsingAndLayoutTellTheWindowWithReasonTwo)
{
    listener.resizes.clear();
    // The width has to differ from the 140 set by the fixture, because JUCE does not call
    // resized() when the size stays the same.
    display.setBounds (0, 0, 150, 400);
    EXPECT_EQ (listener.resizes, (juce::Array<int> { 2 }));

    // Kept in child order: the first arrow collapses the list and the second opens it again. Only
    // one of them is visible at a time.
    juce::ImageButton* arrows[2] {};
    int found = 0;
    for (auto* child : display.getChildren())
        if (auto* arrow = dynamic_cast<juce::ImageButton*> (child))
            arrows[found++] = arrow;

    ASSERT_EQ (found, 2);
    arrows[0]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (display.XisCollapsed());
    EXPECT_EQ (listener.resizes, (juce::Array<int> { 2, 2 }));
    EXPECT_FALSE (button ("Add").isVisible());
    EXPECT_FALSE (arrows[0]->isVisible());
    EXPECT_TRUE (arrows[1]->isVisible());

    arrows[1]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (display.XisCollapsed());
    EXPECT_TRUE (button ("Add").isVisible());
}

TEST_F (PageList, TheBorderKeepsTheWidthBetween100And250)
{
    juce::ResizableBorderComponent* border = nullptr;
    for (auto* child : display.getChildren())
        if (auto* found = dynamic_cast<juce::ResizableBorderComponent*> (child))
            border = found;

    ASSERT_NE (border, nullptr);

    // Each drag starts at the width left by the one before: 140 - 200 is raised to 100, 100 + 400
    // is cut to 250, and 250 - 30 gives 220 with no limit reached.
    for (const auto& [dx, width] : { std::pair { -200, 100 }, std::pair { 400, 250 }, std::pair { -30, 220 } })
    {
        // One pixel inside the right edge and far from the corners, so that the border takes the
        // press as a drag of its right side.
        const juce::Point<float> start ((float) border->getWidth() - 1.0f, 200.0f);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent down (source, start, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, border, border, now, start, now, 1, false);
        const juce::MouseEvent drag (source, start.translated ((float) dx, 0.0f), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     border, border, now, start, now, 1, true);
        // The border class does not make its mouse handlers public, so they are called through
        // Component. The press comes first because it stores the bounds the drag is measured from.
        static_cast<juce::Component*> (border)->mouseDown (down);
        static_cast<juce::Component*> (border)->mouseDrag (drag);
        static_cast<juce::Component*> (border)->mouseUp (drag);
        EXPECT_EQ (display.getWidth(), width) << dx;
    }
}

TEST_F (PageList, TheCANFormHasThreeTallButtonsAndNeitherResizeNorCollapse)
{
    addPage ("Panel 1 (ID:0)");
    display.XsetPageContainer (&container);

    auto arrowsShown = [this]
    {
        int shown = 0;
        for (auto* child : display.getChildren())
            if (dynamic_cast<juce::ImageButton*> (child) != nullptr && child->isVisible())
                ++shown;
        return shown;
    };

    // Collapsed first: the CAN form has no arrow to open the list again.
    for (auto* child : display.getChildren())
        if (auto* arrow = dynamic_cast<juce::ImageButton*> (child); arrow != nullptr && arrow->isVisible())
            arrow->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (display.XisCollapsed());

    display.setCANControllerForm (true);
    // Changing the form also opens the collapsed list, as no arrow is left to do it.
    EXPECT_FALSE (display.XisCollapsed());
    EXPECT_EQ (arrowsShown(), 0);
    EXPECT_FALSE (button ("Resize Panel").isVisible());

    struct Case { const char* text; int x; const char* request; };
    // A third of 140 is 46.67, which gives the starts 0, 46 and 93 and the width 46 after rounding
    // down. Settings sends the same request as Rename.
    for (const auto& c : { Case { "New Panel", 0, "add" }, Case { "Delete", 46, "delete" }, Case { "Settings", 93, "rename" } })
    {
        auto& shown = button (c.text);
        EXPECT_TRUE (shown.isVisible()) << c.text;
        EXPECT_EQ (shown.getBounds(), juce::Rectangle<int> (c.x, 0, 46, 40)) << c.text;

        listener.calls.clear();
        shown.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (listener.calls, juce::StringArray { c.request }) << c.text;
    }

    display.setCANControllerForm (false);
    // Back in the normal form the list is open, so just the collapsing arrow shows. It has the 20
    // pixels right of Resize Panel, which is 120 wide.
    EXPECT_EQ (arrowsShown(), 1);
    EXPECT_EQ (button ("Resize Panel").getBounds(), juce::Rectangle<int> (0, 0, 120, 20));
    EXPECT_EQ (button ("Add").getBounds(), juce::Rectangle<int> (0, 20, 46, 20));
    EXPECT_EQ (button ("Rename").getBounds(), juce::Rectangle<int> (93, 20, 46, 20));
}
