/*
 * Tests the component library display and the panel that hosts it, by driving the components
 * without a window on screen. A first fixture builds a display over fixture documents, types into
 * its search box, clicks its buttons and attaches preset containers; a second puts the single
 * panel instance into a plain parent and drags, collapses and deletes it. Text changes and clicks
 * arrive through the message queue, so pending messages are dispatched before the result is looked
 * at. Display, presets and panel are linked by plain pointers, which makes the order of detaching
 * and deleting matter.
 */
#include "LibraryFixtures.h"
#include "LibraryTreeReading.h"
#include "XMessageLoop.h"

#include "containers/XContainerClasses.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XSystemSettings.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/widgets/XDragAndDropData.h"

#include <gtest/gtest.h>

using namespace LibraryTreeReading;

namespace
{
    // Looks at direct children only and returns the first match or null. A text is compared with
    // button texts alone, so asking for another component type with a text finds nothing.
    template <typename ComponentType>
    ComponentType* findChild (juce::Component& parent, const juce::String& text = {})
    {
        for (auto* child : parent.getChildren())
            if (auto* found = dynamic_cast<ComponentType*> (child))
            {
                if (text.isEmpty())
                    return found;

                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                    return found;
            }

        return nullptr;
    }

    /** A library display over the fixture documents, laid out. */
    struct LibraryDisplay : public ::testing::Test
    {
        // Declared first, so JUCE is initialised before the documents and the display are made and
        // is shut down after both are gone.
        juce::ScopedJuceInitialiser_GUI gui;
        LibraryFixtures::Documents documents;
        std::unique_ptr<XComponentSelectionDisplay> display;

        // May be called again within a test. The old display is destroyed once the new one exists,
        // so references to its buttons, trees or editor must be fetched anew.
        void make (int edition)
        {
            display = std::make_unique<XComponentSelectionDisplay> (XLibraryScope { edition, 0, false });
            display->setBounds (0, 0, 240, 400);
        }

        juce::TextEditor& editor()             { return *findChild<juce::TextEditor> (*display); }
        juce::TextButton& button (const char* text) { return *findChild<juce::TextButton> (*display, text); }
        juce::TreeViewItem* shownRoot()        { return display->getTreeView().getRootItem(); }

        void type (const juce::String& text)
        {
            // The editor reports a changed text by a posted message, so the search has not reacted
            // until the queue is dispatched.
            editor().setText (text, true);
            dispatchPendingMessages();
        }

        void pressReturn()
        {
            editor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            dispatchPendingMessages();
        }
    };

    std::unique_ptr<XProjectPresetContainer> makePresets()
    {
        // The container is created by its type number alone, so the classes are registered first.
        // Ownership moves to the returned pointer, which is null if the object is not of the
        // expected class.
        XregisterContainerClasses();
        auto object = XBaseObject::XcreateObject (78100);
        return std::unique_ptr<XProjectPresetContainer> (dynamic_cast<XProjectPresetContainer*> (object.release()));
    }

    juce::Colour colourOf (XTreeLeafItem& leaf)
    {
        juce::Image image (juce::Image::ARGB, 120, 16, true);
        juce::Graphics g (image);
        leaf.paintItem (g, 120, 16);

        // Scans column by column for the first fully opaque pixel. Smoothed glyph edges are partly
        // transparent and would give a diluted colour, so they are passed over; a leaf that paints
        // nothing opaque gives transparent black.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    return image.getPixelAt (x, y);

        return {};
    }

    XDragAndDropData* dragOf (juce::TreeViewItem& item, juce::var& holder)
    {
        // The caller keeps the description in holder, because the returned pointer is used after
        // this function has ended and the data must live that long.
        holder = item.getDragSourceDescription();
        return XDragAndDropData::fromDescription (holder);
    }
}

//==============================================================================
TEST_F (LibraryDisplay, ReturnInAnEmptyBoxShowsAnEmptySearchResult)
{
    make (1);
    display->XsetLibraryContext (1);
    pressReturn();

    EXPECT_TRUE (display->XisSearchActive());
    ASSERT_NE (shownRoot(), nullptr);
    EXPECT_EQ (textOf (*shownRoot()), "Component Search Result");
    EXPECT_EQ (shownRoot()->getNumSubItems(), 0);
    EXPECT_TRUE (button ("Done").isEnabled());
}

TEST_F (LibraryDisplay, SearchFindsTheContextsCopiesInAnyCaseByDisplayOrder)
{
    make (1);
    display->XsetLibraryContext (1);
    type ("AMP");
    // Edition 1: the OEM amplifier is not offered; the brand amplifier sorts by its display order.
    EXPECT_EQ (childTexts (*shownRoot()), (juce::StringArray { "Euro Amp", "Brenn Amp" }));

    // Going to another context ends the search that is running, so the next text is looked up in
    // the new context's list.
    display->XsetLibraryContext (2);
    EXPECT_FALSE (display->XisSearchActive());
    type ("FILTER");
    EXPECT_EQ (childTexts (*shownRoot()), (juce::StringArray { "Filter One", "filter two", "Filter Three" }));
}

TEST_F (LibraryDisplay, DeletingTheTextEndsTheSearchAndShowsTheTreeAgain)
{
    make (1);
    display->XsetLibraryContext (2);
    type ("tie");
    ASSERT_EQ (shownRoot()->getNumSubItems(), 3);

    type ({});
    EXPECT_FALSE (display->XisSearchActive());
    EXPECT_EQ (shownRoot(), &display->getTrees().getDSPTree());
    EXPECT_FALSE (button ("Done").isEnabled());
}

TEST_F (LibraryDisplay, TheSameContextAgainKeepsARunningSearch)
{
    make (1);
    display->XsetLibraryContext (2);
    type ("tie");
    display->XsetLibraryContext (2);

    EXPECT_TRUE (display->XisSearchActive());
    EXPECT_EQ (editor().getText(), "tie");
    EXPECT_EQ (shownRoot()->getNumSubItems(), 3);
}

TEST_F (LibraryDisplay, ThePresetsContextFindsNothing)
{
    make (1);
    display->XsetLibraryContext (5);
    type ("a");
    EXPECT_TRUE (display->XisSearchActive());
    EXPECT_EQ (shownRoot()->getNumSubItems(), 0);
}

TEST_F (LibraryDisplay, OrganiseButtonsOnlyInTheMakersEditionsAndOnlyForTheSystemTree)
{
    make (1);
    display->XsetLibraryContext (1);
    EXPECT_FALSE (button ("Organize by Manufacturer").isVisible());
    // The tree starts at 25 without the organise buttons and at 45 with them, so their row takes
    // 20 pixels.
    EXPECT_EQ (display->getTreeView().getY(), 25);
    EXPECT_FALSE (display->getTreeView().isRootItemVisible());

    make (0);
    display->XsetLibraryContext (1);
    auto& byType = button ("Organize by Component Type");
    EXPECT_TRUE (byType.isVisible());
    EXPECT_EQ (display->getTreeView().getY(), 45);
    EXPECT_EQ (button ("Organize by Manufacturer").findColour (juce::TextButton::buttonColourId), juce::Colour (0xffbfc6cd));

    // triggerClick posts the click, so the tree changes during the dispatch and not in this call.
    byType.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (shownRoot(), display->getTrees().getSystemTreeByType());
    EXPECT_TRUE (display->getTreeView().isRootItemVisible());
    EXPECT_EQ (byType.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffbfc6cd));
    EXPECT_EQ (byType.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff000000));

    // The organisation shown already: nothing happens, not even ending a search.
    type ("amp");
    byType.triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (display->XisSearchActive());

    display->XsetLibraryContext (2);
    EXPECT_FALSE (byType.isVisible());
}

//==============================================================================
TEST_F (LibraryDisplay, WithoutNamedPresetsBothPlacesShowARedNoPresetDefined)
{
    make (1);
    auto presets = makePresets();
    ASSERT_NE (presets, nullptr);
    display->XsetPresetContainer (presets.get());

    auto& trees = display->getTrees();

    for (auto* branch : { &trees.getProjectPresetsBranch(), &trees.getPresetsTree() })
    {
        ASSERT_EQ (branch->getNumSubItems(), 1);
        auto& leaf = dynamic_cast<XTreeLeafItem&> (*branch->getSubItem (0));
        EXPECT_EQ (leaf.XgetText(), "No Preset Defined");
        // Red is used while a container is attached but has no named preset; once detached, the
        // same text is painted grey, as the next test checks.
        EXPECT_EQ (colourOf (leaf), juce::Colour (0xffff0000));
        juce::var holder;
        EXPECT_EQ (dragOf (leaf, holder)->XgetKind(), 0);
        EXPECT_TRUE (branch->isOpen());
    }

    // The display belongs to the fixture and outlives the local container, so it is detached
    // before the container is destroyed at the end of the test.
    display->XsetPresetContainer (nullptr);
}

TEST_F (LibraryDisplay, NamedPresetsAreDraggedAsPresetsAndFollowTheContainer)
{
    make (1);
    auto presets = makePresets();
    ASSERT_NE (presets, nullptr);
    ASSERT_TRUE (presets->XaddProjectPresetData (7, "Evening", true));
    display->XsetPresetContainer (presets.get());

    auto& trees = display->getTrees();
    EXPECT_EQ (childTexts (trees.getProjectPresetsBranch()), (juce::StringArray { "Preset Button : Evening" }));
    EXPECT_EQ (childTexts (trees.getPresetsTree()), (juce::StringArray { "Evening" }));

    juce::var holder;
    auto* data = dragOf (*trees.getPresetsTree().getSubItem (0), holder);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->XgetKind(), 13);
    EXPECT_EQ (data->XgetObject(), presets->XgetProjectPreset (7));

    // The container tells the display of new presets, in number order.
    ASSERT_TRUE (presets->XaddProjectPresetData (2, "Morning", true));
    EXPECT_EQ (childTexts (trees.getPresetsTree()), (juce::StringArray { "Morning", "Evening" }));

    // Detached, no entry points into the presets any more.
    display->XsetPresetContainer (nullptr);
    EXPECT_EQ (childTexts (trees.getPresetsTree()), (juce::StringArray { "No Preset Defined" }));
    auto& none = dynamic_cast<XTreeLeafItem&> (*trees.getProjectPresetsBranch().getSubItem (0));
    EXPECT_EQ (none.XgetObject(), nullptr);
    EXPECT_EQ (colourOf (none), juce::Colour (0xff323232));

    ASSERT_TRUE (presets->XaddProjectPresetData (3, "Night", true));
    EXPECT_EQ (childTexts (trees.getPresetsTree()), (juce::StringArray { "No Preset Defined" }));
}

TEST_F (LibraryDisplay, ADisplayThatGoesLeavesTheContainersListeners)
{
    make (1);
    auto presets = makePresets();
    ASSERT_NE (presets, nullptr);
    display->XsetPresetContainer (presets.get());
    display.reset();

    // Telling a display that is gone would use freed memory (the sanitizer's build stops here).
    EXPECT_TRUE (presets->XaddProjectPresetData (1, "Noon", true));
}

//==============================================================================
namespace
{
    struct RecordingResize final : public XTopLevelPanelResizeListener
    {
        void XtopLevelPanelResized (int reason) override  { reasons.add (reason); }
        juce::Array<int> reasons;
    };

    struct LibraryPanel : public ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI gui;
        LibraryFixtures::Documents documents;
        juce::Component parent;
        XComponentSelectionPanel* panel = nullptr;
        RecordingResize listener;

        LibraryPanel()
        {
            parent.setBounds (0, 0, 1000, 600);
            panel = &XComponentSelectionPanel::XgetInstance();
            parent.addAndMakeVisible (panel);
            panel->setBounds (0, 0, 200, 600);
            panel->XaddResizeListener (&listener);
        }

        // The body runs before the members are destroyed, so the panel goes while the listener,
        // the documents and JUCE itself still exist.
        ~LibraryPanel() override
        {
            parent.removeChildComponent (panel);
            XComponentSelectionPanel::XdeleteInstance();
        }

        juce::Label* notice()
        {
            // The notice is told from other labels by the start of its text; null means that it
            // does not exist, which the tests keep apart from being invisible.
            for (auto* child : panel->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith ("Under ONLINE"))
                    return label;

            return nullptr;
        }

        /** Drags the right border by dx pixels. */
        void dragBorder (int dx)
        {
            auto* border = findChild<juce::ResizableBorderComponent> (*panel);
            ASSERT_NE (border, nullptr);
            // One pixel inside the right edge and halfway down the 600 pixels of height, so that
            // the press takes hold of the right border and not a corner.
            const juce::Point<float> start ((float) border->getWidth() - 1.0f, 300.0f);
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            // Both events share the press position, and JUCE takes the drag distance from it, so
            // the border sees an offset of exactly dx.
            const juce::MouseEvent down (source, start, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, border, border, now, start, now, 1, false);
            const juce::MouseEvent drag (source, start.translated ((float) dx, 0.0f), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         border, border, now, start, now, 1, true);
            // The handlers are public in juce::Component, so the calls go through the base class
            // and still reach the border's overrides.
            static_cast<juce::Component*> (border)->mouseDown (down);
            static_cast<juce::Component*> (border)->mouseDrag (drag);
            static_cast<juce::Component*> (border)->mouseUp (drag);
        }
    };
}

TEST_F (LibraryPanel, TheBorderKeepsTheWidthBetween100And350)
{
    // The width starts at 200, so this asks for -300 and gets the lower limit. The next drag asks
    // for 100 + 800 = 900 and gets 350, and the last one ends within the limits at 350 - 50 = 300.
    dragBorder (-500);
    EXPECT_EQ (panel->getWidth(), 100);
    dragBorder (800);
    EXPECT_EQ (panel->getWidth(), 350);
    dragBorder (-50);
    EXPECT_EQ (panel->getWidth(), 300);
}

TEST_F (LibraryPanel, CollapsingTellsTheWindowWithReasonZero)
{
    listener.reasons.clear();
    panel->XsetCollapsed (true);
    EXPECT_TRUE (panel->XisCollapsed());
    EXPECT_EQ (listener.reasons, (juce::Array<int> { 0 }));

    panel->XsetCollapsed (true);
    EXPECT_EQ (listener.reasons.size(), 1);

    auto* strip = findChild<XClickableLabel> (*panel);
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (strip->isVisible());
    panel->Xexpand();
    EXPECT_FALSE (strip->isVisible());
    EXPECT_EQ (listener.reasons, (juce::Array<int> { 0, 0 }));
}

TEST_F (LibraryPanel, TheOnlineNoticeShowsOnlyWhileExpanded)
{
    EXPECT_EQ (notice(), nullptr);
    panel->XsetOnlineMode (1);
    ASSERT_NE (notice(), nullptr);
    EXPECT_TRUE (notice()->isVisible());
    EXPECT_FALSE (panel->getDisplay().getTreeView().isVisible());

    panel->XsetCollapsed (true);
    EXPECT_FALSE (notice()->isVisible());
    panel->XsetCollapsed (false);
    EXPECT_TRUE (notice()->isVisible());
    // Expanding must not bring the tree back while the online mode is still on; that happens with
    // mode 0 below.
    EXPECT_FALSE (panel->getDisplay().getTreeView().isVisible());

    panel->XsetOnlineMode (0);
    EXPECT_EQ (notice(), nullptr);
    EXPECT_TRUE (panel->getDisplay().getTreeView().isVisible());
}

TEST_F (LibraryPanel, DeletingTheInstanceStoresTheOpenStates)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.dspTree = "stale";
    parent.removeChildComponent (panel);
    XComponentSelectionPanel::XdeleteInstance();

    EXPECT_TRUE (settings.dspTree.contains ("(Filters)"));
    // The fixture's destructor uses the pointer again, so it has to name a live instance. The new
    // panel is not a child of the parent, and removing it there does nothing.
    panel = &XComponentSelectionPanel::XgetInstance();
}
