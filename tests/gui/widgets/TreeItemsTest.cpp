/*
 * Exercises tree leaves and branches inside a real juce::TreeView: what they drag, which drops
 * they take, which row they report and what they paint. A fixture builds the same small tree for
 * each test, and the tests then call the items much as the tree view would. Listener calls are
 * recorded and compared as whole lists, so an extra call fails as surely as a missing one.
 * Painting is judged by rendering one item onto a clear image and measuring its pixels. Branch
 * level colours and the font scale are static, so the tests that change them put them back at the
 * end.
 */
#include "WidgetTestHelpers.h"
#include "XLogCapture.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XTreeBranchItem.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "text/XTextTables.h"

#include <gtest/gtest.h>

namespace
{
    // Keeps both kinds of callback in one array in order of arrival; the text tag tells a
    // selection from a drop, and the number is the row or the insert index.
    class RecordingTreeListener final : public XTreeItemListener
    {
    public:
        void XtreeItemSelected (int row, void* object) override     { calls.add ({ "selected", row, object }); }
        void XtreeItemDropped (int insertIndex, void* object) override { calls.add ({ "dropped", insertIndex, object }); }

        // The equality operator lets whole juce::Arrays of calls be compared; the object is
        // compared by address.
        struct Call
        {
            juce::String what;
            int number;
            void* object;

            bool operator== (const Call& other) const { return what == other.what && number == other.number && object == other.object; }
        };

        juce::Array<Call> calls;
    };

    /**
        A real tree: the root branch (row 0) holding a closed group with one
        leaf, then a leaf of DSP modules (kind 4) standing for an object.
    */
    class TreeItems : public ::testing::Test
    {
    protected:
        TreeItems()
        {
            // The sub-items are allocated with new because addSubItem hands them to their parent,
            // which deletes them. The pointers kept here are for access only.
            group = new XTreeBranchItem();
            groupLeaf = new XTreeLeafItem (4, 9);
            leaf = new XTreeLeafItem (4, 9);
            leaf->XsetObject (&module);
            leaf->XsetText ("Gain");

            group->addSubItem (groupLeaf);
            root.addSubItem (group);
            root.addSubItem (leaf);
            tree.setRootItem (&root);
            // Opening the root gives its children rows: root 0, group 1, leaf 2. The group stays
            // closed, so its own leaf has no row yet.
            root.setOpen (true);
            tree.setBounds (0, 0, 200, 200);
        }

        // The tree view borrows its root item and does not delete it, so the two are parted before
        // either member is destroyed.
        ~TreeItems() override { tree.setRootItem (nullptr); }

        // Declared first, so JUCE is running before the items and the view are built and until
        // after they are gone.
        juce::ScopedJuceInitialiser_GUI gui;
        // Stands for the object behind a leaf; only its address matters.
        int module = 0;
        XTreeBranchItem root;
        juce::TreeView tree;
        XTreeBranchItem* group = nullptr;
        XTreeLeafItem* groupLeaf = nullptr;
        XTreeLeafItem* leaf = nullptr;
    };

    juce::DragAndDropTarget::SourceDetails detailsOf (const juce::var& description)
    {
        return { description, nullptr, {} };
    }

    // The returned var holds its own reference, so the data outlives the local pointer.
    juce::var dragData (int kind, void* object)
    {
        const juce::ReferenceCountedObjectPtr<XDragAndDropData> data (new XDragAndDropData (kind));
        data->XsetObject (object);
        return juce::var (data.get());
    }

    /** The colour of the most covered pixel that an item paints onto a clear image. */
    juce::Colour inkOf (juce::TreeViewItem& item, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            // The inner scope ends the Graphics before any pixel is read.
            juce::Graphics g (image);
            item.paintItem (g, width, height);
        }

        // Starts fully transparent, so an item that paints nothing gives alpha 0. Taking the
        // highest alpha skips the blended edges of letters and finds the true text colour.
        juce::Colour best (0x00000000);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);

        return best;
    }

    /** How many pixel rows the item's text covers. */
    int inkHeightOf (juce::TreeViewItem& item, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            item.paintItem (g, width, height);
        }

        int rows = 0;

        for (int y = 0; y < height; ++y)
        {
            bool inked = false;

            // A row counts once, at its first pixel with alpha above 64 of 255, so faint smoothing
            // around the letters adds no height.
            for (int x = 0; x < width && ! inked; ++x)
                inked = image.getPixelAt (x, y).getAlpha() > 64;

            rows += inked ? 1 : 0;
        }

        return rows;
    }

    // Allows two steps per channel, because colours read back from a premultiplied image are
    // rounded. Alpha is ignored: the selection band at 0.3 opacity still matches opaque blue.
    bool sameColour (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    }
}

TEST_F (TreeItems, ALeafDragsItsKindAndObjectAndADisabledOneKindZero)
{
    // The description stays in a local variable because the pointer taken from it refers to an
    // object that the var keeps alive.
    const auto enabledDescription = leaf->getDragSourceDescription();
    auto* enabled = XDragAndDropData::fromDescription (enabledDescription);
    ASSERT_NE (enabled, nullptr);
    EXPECT_EQ (enabled->XgetKind(), 4);
    EXPECT_EQ (enabled->XgetObject(), &module);

    leaf->setEnabled (false);
    const auto description = leaf->getDragSourceDescription();
    auto* disabled = XDragAndDropData::fromDescription (description);
    ASSERT_NE (disabled, nullptr);
    EXPECT_EQ (disabled->XgetKind(), XDragAndDropData::notDroppable);
    EXPECT_EQ (disabled->XgetObject(), &module);

    // The root accepts drops first, so the refusal below comes from the kind and not from a branch
    // that takes no drops at all.
    root.XsetAcceptsDrops();
    EXPECT_FALSE (root.isInterestedInDragSource (detailsOf (description))) << "no branch takes kind 0";
}

TEST_F (TreeItems, ABranchTakesOnlyTreeBranchesWithAnObjectOnceItAcceptsDrops)
{
    RecordingTreeListener listener;
    group->XaddListener (&listener);
    int moved = 0;

    // Interest and reporting are separate answers: a tree branch without an object is of interest,
    // yet dropping it reports nothing.
    struct Case { const char* name; juce::var description; bool interested; bool reported; };

    const auto makeCases = [&moved]
    {
        return std::vector<Case>
        {
            { "a tree branch", dragData (XDragAndDropData::treeBranch, &moved), true, true },
            { "a tree branch without object", dragData (XDragAndDropData::treeBranch, nullptr), true, false },
            { "a DSP module", dragData (4, &moved), false, false },
            { "a text", juce::var ("branch"), false, false },
            { "another object", juce::var (new juce::DynamicObject()), false, false },
        };
    };

    for (const auto& c : makeCases())
    {
        EXPECT_FALSE (group->isInterestedInDragSource (detailsOf (c.description))) << "before accepting: " << c.name;
        // Dropped directly, even where the item showed no interest, so itemDropped has to make its
        // own check.
        group->itemDropped (detailsOf (c.description), 0);
    }

    EXPECT_TRUE (listener.calls.isEmpty()) << "a branch that does not accept drops reports none";

    group->XsetAcceptsDrops();

    for (const auto& c : makeCases())
    {
        listener.calls.clear();
        EXPECT_EQ (group->isInterestedInDragSource (detailsOf (c.description)), c.interested) << c.name;
        // Index 3 is beyond the group's single leaf; it must reach the listener just as it was
        // passed.
        group->itemDropped (detailsOf (c.description), 3);

        if (c.reported)
        {
            EXPECT_EQ (listener.calls, (juce::Array<RecordingTreeListener::Call> { { "dropped", 3, &moved } })) << c.name;
        }
        else
        {
            EXPECT_TRUE (listener.calls.isEmpty()) << c.name;
        }
    }
}

TEST_F (TreeItems, SelectingALeafReportsItsRowAmongTheOpenRowsAndDeselectingNothing)
{
    RecordingTreeListener first, second;
    leaf->XaddListener (&first);
    leaf->XaddListener (&second);
    // Adding a listener twice or adding null must have no effect: one selection gives one call
    // below.
    leaf->XaddListener (&second);
    leaf->XaddListener (nullptr);

    leaf->setSelected (true, true);
    EXPECT_EQ (second.calls, (juce::Array<RecordingTreeListener::Call> { { "selected", 2, &module } }));
    EXPECT_EQ (first.calls, second.calls);

    second.calls.clear();
    leaf->setSelected (false, true);
    EXPECT_TRUE (second.calls.isEmpty()) << "deselection reports nothing";

    // Opening the group puts its leaf at row 2 and pushes this one from row 2 to row 3.
    group->setOpen (true);
    leaf->setSelected (true, true);
    EXPECT_EQ (second.calls, (juce::Array<RecordingTreeListener::Call> { { "selected", 3, &module } }))
        << "the open group's leaf now lies above";
}

TEST_F (TreeItems, ALeafsTooltipIsItsHintRowAndAnUnknownRowSaysSo)
{
    EXPECT_EQ (leaf->getTooltip(), XUtility::XgetHintText (9));
    // Comparing with the table alone would also pass if row 9 were unknown, so the start of the
    // text is checked too.
    EXPECT_TRUE (leaf->getTooltip().startsWith ("Drag and drop")) << leaf->getTooltip();

    XTreeLeafItem unknown (4, 209);
    EXPECT_EQ (unknown.getTooltip(), "*** Unknown Message ***");
}

TEST_F (TreeItems, RowsHaveTheirSizesAndBranchesMightHoldItems)
{
    EXPECT_EQ (leaf->getItemHeight(), 16);
    EXPECT_EQ (group->getItemHeight(), 18);
    // In JUCE a width of -1 lets the row fill the width available.
    EXPECT_EQ (leaf->getItemWidth(), -1);
    EXPECT_EQ (group->getItemWidth(), -1);
    EXPECT_FALSE (leaf->mightContainSubItems());
    EXPECT_TRUE (group->mightContainSubItems());
}

TEST_F (TreeItems, ALeafDrawsItsEnabledOrDisabledColourAndABlueBandWhenSelected)
{
    leaf->XsetText ("Gain");
    EXPECT_TRUE (sameColour (inkOf (*leaf, 120, 16), juce::Colours::white)) << "white until given a colour";

    leaf->XsetTextColour (juce::Colour (0xff00a000));
    EXPECT_TRUE (sameColour (inkOf (*leaf, 120, 16), juce::Colour (0xff00a000)));

    // Disabling overrides the green set above.
    leaf->setEnabled (false);
    EXPECT_TRUE (sameColour (inkOf (*leaf, 120, 16), juce::Colour (0xff121212))) << "the dark tree text colour";

    // With no text left, the selection band is all that is painted.
    leaf->XsetText ({});
    leaf->setSelected (true, true);
    const auto band = inkOf (*leaf, 120, 16);
    EXPECT_TRUE (sameColour (band, juce::Colour (0xff0000ff)));
    // An 8-bit alpha cannot hold 0.3 exactly: 76/255 is 0.298 and 77/255 is 0.302, hence the
    // tolerance.
    EXPECT_NEAR (band.getFloatAlpha(), 0.3f, 0.01f);

    leaf->setSelected (false, true);
    EXPECT_EQ (inkOf (*leaf, 120, 16).getAlpha(), 0) << "an empty unselected row draws nothing";
}

TEST_F (TreeItems, BranchLevelsShareTheirColourAndAnInvalidLevelIsLoggedAndChangesNothing)
{
    group->XsetText ("Filters");
    group->XsetLevel (2);
    EXPECT_TRUE (sameColour (inkOf (*group, 120, 18), juce::Colours::black));

    // A static call: it recolours level 2 for all branches, and the group picks it up without
    // being told.
    XTreeBranchItem::XsetTextColour (2, juce::Colour (0xffc00000));
    EXPECT_TRUE (sameColour (inkOf (*group, 120, 18), juce::Colour (0xffc00000))) << "at the next paint";

    {
        const XLogCapture capture (1);
        XTreeBranchItem::XsetTextColour (4, juce::Colour (0xff00c000));
        EXPECT_TRUE (capture.hasMessage ("XTreeBranchItem::XsetTextColour : invalid level to set color :4"));

        group->XsetLevel (7);
        EXPECT_TRUE (capture.hasMessage ("XTreeBranchItem::XsetLevel : invalid level :7"));
    }

    EXPECT_TRUE (sameColour (inkOf (*group, 120, 18), juce::Colour (0xffc00000))) << "level and colours unchanged";

    // The colour table outlasts this test, so level 2 goes back to the black it started with.
    XTreeBranchItem::XsetTextColour (2, juce::Colours::black);
}

TEST_F (TreeItems, TheFontSizeScaleResizesTextAtTheNextPaint)
{
    // These letters reach both above and below the line, so the ink spans most of the font's
    // height.
    leaf->XsetText ("Gjq");
    group->XsetText ("Gjq");
    const float previousScale = XLookAndFeel::fontSizeScale;

    XLookAndFeel::fontSizeScale = 0.8f;
    const int smallLeaf = inkHeightOf (*leaf, 120, 16);
    const int smallBranch = inkHeightOf (*group, 120, 18);

    XLookAndFeel::fontSizeScale = 1.3f;
    // Only the order of the heights is checked, since exact pixel counts depend on the font.
    EXPECT_GT (inkHeightOf (*leaf, 120, 16), smallLeaf);
    EXPECT_GT (inkHeightOf (*group, 120, 18), smallBranch);

    XLookAndFeel::fontSizeScale = previousScale;
}
