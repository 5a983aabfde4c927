/*
 * Registers a picture of a library-like tree and one of a table whose cells are text, combo and
 * button components. The tree is built from items on the heap under a root that is a member, then
 * opened branch by branch and given time on the message loop. The table is its own model: the list
 * box asks it for the row count and for each cell's component, and it sits in a scroll window
 * inside a dialog-like background. Both the view and the list box keep plain pointers to what they
 * show, which the destructors clear.
 */
#include "ScreenshotRegistry.h"
#include "gui/widgets/XBaseTableScreen.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XComboBoxTableComponent.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XScrollWindow.h"
#include "gui/widgets/XTextEditorTableComponent.h"
#include "gui/widgets/XTreeBranchItem.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "gui/widgets/XWorkAreaWindow.h"

namespace
{
    const juce::Colour libraryText { 0xff323232 };
    const juce::Colour dialogBackground { 0xffbfc6cd };

    /** A library-like tree: branches of three levels, leaves with one selected and one disabled. */
    class LibraryTree final : public juce::Component
    {
    public:
        LibraryTree()
        {
            root.XsetText ("DSP Modules");

            auto* filters = addBranch (root, "Filters", 1);
            addLeaf (*filters, "Parametric EQ");
            // The second argument deselects everything else first, so this is the one selected
            // leaf.
            addLeaf (*filters, "High Pass Filter").setSelected (true, true);
            addLeaf (*filters, "Low Pass Filter");

            auto* dynamics = addBranch (root, "Dynamics", 1);
            auto* gates = addBranch (*dynamics, "Gates", 2);
            addLeaf (*gates, "Noise Gate");
            addLeaf (*dynamics, "Compressor").setEnabled (false);
            addLeaf (*dynamics, "Limiter");

            auto& none = addLeaf (root, "No Preset Defined");
            none.XsetTextColour (juce::Colours::red);

            tree.setRootItem (&root);
            // A row shows only when all branches above it are open: "Noise Gate" needs the root,
            // "Dynamics" and "Gates". With all four open, the eleven items are all on view.
            root.setOpen (true);
            filters->setOpen (true);
            dynamics->setOpen (true);
            gates->setOpen (true);
            tree.setColour (juce::TreeView::backgroundColourId, juce::Colour (0xffe8e8e8));
            addAndMakeVisible (tree);
            setSize (260, 240);
        }

        // The view does not own its root item, so it lets go of it while both still exist.
        ~LibraryTree() override { tree.setRootItem (nullptr); }

        void resized() override { tree.setBounds (getLocalBounds()); }

    private:
        static XTreeBranchItem* addBranch (XTreeBranchItem& parent, const juce::String& text, int level)
        {
            // Adding the branch below passes ownership to the parent; the pointer returned stays
            // good as long as the tree of items does.
            auto* branch = new XTreeBranchItem();
            branch->XsetText (text);
            branch->XsetLevel (level);
            parent.addSubItem (branch);
            return branch;
        }

        static XTreeLeafItem& addLeaf (XTreeBranchItem& parent, const juce::String& text)
        {
            auto* leaf = new XTreeLeafItem (4, 9);
            leaf->XsetText (text);
            leaf->XsetTextColour (libraryText);
            parent.addSubItem (leaf);
            return *leaf;
        }

        XTreeBranchItem root;
        juce::TreeView tree;
    };

    const ScreenshotRegistration treeItems ("widgets_tree_items", []
    {
        auto tree = std::make_unique<LibraryTree>();

        // A tree lays its rows out on the message loop, which does not run before the picture otherwise.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return tree;
    });

    /** A table screen with a text, a combo and a button cell in every row. */
    class DeviceTable final : public XBaseTableScreen
    {
    public:
        DeviceTable()
        {
            // The list box calls back into this object for rows and cells, so it is the model and
            // the owner at once.
            table.setModel (this);
            table.getHeader().addColumn ("Device", 1, 150);
            table.getHeader().addColumn ("Mode", 2, 130);
            table.getHeader().addColumn ("Settings", 3, 90);
            table.setRowHeight (26);
            addAndMakeVisible (table);
            // The height is a 28 pixel header and four rows of 26, together 132; the width is the
            // three columns, 370, and 2 more. Row count, row height and column widths have to be
            // kept in step with it.
            setSize (372, 28 + 4 * 26);
            table.updateContent();
        }

        // The list box outlives this body, while the overrides it would call do not, so the model
        // is cleared first.
        ~DeviceTable() override { table.setModel (nullptr); }

        void resized() override { table.setBounds (getLocalBounds()); }
        int getNumRows() override { return 4; }

        // The list box owns whatever is returned here and offers it again on later refreshes. A
        // cell takes its row and contents when it is made and is handed back unchanged, which
        // suits a table whose four rows all fit without scrolling.
        juce::Component* refreshComponentForCell (int row, int column, bool, juce::Component* existing) override
        {
            if (existing != nullptr)
                return existing;

            if (column == 1)
            {
                auto* cell = new XTextEditorTableComponent (row, column, this);
                // One name for each row, so this list grows with getNumRows.
                cell->XsetCellText (juce::StringArray { "Dravik DSP 1", "Halvoran 0808", "Plexpad Touch 7", "Lumora Panel" }[row]);
                return cell;
            }

            if (column == 2)
            {
                const juce::String texts[] = { "-- Mode --", "Design", "Online", "Offline" };
                // Parallel to the texts above; the count passed to XsetItems must match both
                // arrays.
                const int ids[] = { XComboBoxTableComponent::unselectableId, 1, 2, 3 };
                auto* cell = new XComboBoxTableComponent (row, column, this);
                cell->XsetItems (texts, ids, 4);
                // Rows 0 to 3 get IDs 1, 2, 3 and 1, so they show Design, Online, Offline and
                // Design, and the heading is not picked.
                cell->XsetSelectedId (1 + row % 3);
                return cell;
            }

            auto* cell = new XButtonTableComponent (row, column, this, "Set Up", row);

            // Just the second row is coloured, to show a tinted button beside plain ones.
            if (row == 1)
                cell->XsetButtonColour (juce::Colour (0xffadd8e6));

            return cell;
        }

    private:
        juce::TableListBox table;
    };

    /** A dialog screen: a filled work-area window holding a table in a scroll window. */
    class TableDialogScreen final : public XWorkAreaWindow
    {
    public:
        TableDialogScreen()
        {
            fillBackground = true;
            backgroundColour = dialogBackground;

            scrollWindow.XfillBackground();
            scrollWindow.XshowVerticalScrollBarOnly();
            // False leaves ownership here: the table is a member, declared before the scroll
            // window so that it is destroyed after it.
            scrollWindow.setViewedComponent (&table, false);
            addAndMakeVisible (scrollWindow);
            setSize (420, 200);
        }

        // From 420 by 200 this leaves 390 by 150, so the table of 372 by 132 fits whole, with 18
        // pixels to spare both ways.
        void resized() override { scrollWindow.setBounds (getLocalBounds().reduced (15).withTrimmedBottom (20)); }

    private:
        DeviceTable table;
        XScrollWindow scrollWindow;
    };

    const ScreenshotRegistration tableCells ("widgets_table_cells", []
    {
        return std::make_unique<TableDialogScreen>();
    });
}
