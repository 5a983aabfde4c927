#pragma once

#include "gui/widgets/XBaseTableScreen.h"

#include <functional>
#include <memory>

class XEditorListResizedListener;

/**
    The frame the site manager's list tables share (the 3rd party control
    elements, the scheduler): a help text along the top, the "Sort by Name"
    button and a second sort button at its lower edge, and below them the
    table, one row per listed entry, 22 pixels each.

    The subclass owns the entries and the columns; it collects its entries
    in collectEntries, in name order while sort by name is on, and calls
    refreshList after every change that may alter the list or its order.
    The screen then sizes itself and the table to the rows and tells its
    list-resized listeners (not owned), the last registered first, so that
    the editor around it grows with it.

    Also shared: the row colours, the cell grid, the checks every entry name
    passes before the container is asked, and the question before a delete.
    Message thread only.
*/
class ListTableScreen : public XBaseTableScreen,
                        private juce::Button::Listener
{
public:
    static constexpr int tableTop = 80;

    /** The screen's height with no rows: the help text, the table's header and outline. */
    static constexpr int emptyHeight = 110;

    static constexpr int rowHeight = 22;

    static constexpr juce::uint32 activeSortColour = 0xFF808080;
    static constexpr juce::uint32 inactiveSortColour = 0xFFD3D3D3;
    static constexpr juce::uint32 selectedRowColour = 0xFFADD8E6;
    static constexpr juce::uint32 oddRowColour = 0xFFEEEEEE;
    static constexpr juce::uint32 gridColour = 0xFF808080;
    static constexpr juce::uint32 helpColour = 0xFFEAEAEA;

    ~ListTableScreen() override;

    //==============================================================================
    /** Ignored when null or already registered. */
    void XaddListResizedListener (XEditorListResizedListener* listener);
    void XremoveListResizedListener (XEditorListResizedListener* listener);

    bool isSortedByName() const noexcept                { return sortByName; }
    int getScreenWidth() const noexcept                 { return screenWidth; }

    juce::TableListBox& getTable() noexcept             { return table; }
    juce::Label& getHelpLabel() noexcept                { return helpLabel; }
    juce::TextButton& getSortByNameButton() noexcept    { return sortByNameButton; }
    juce::TextButton& getOtherSortButton() noexcept     { return otherSortButton; }

    //==============================================================================
    /** A selected row light blue, odd rows light grey, even rows left clear. */
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;

    /** The children are placed by refreshList, not here. */
    void resized() override {}

protected:
    /** Places the help text (width x helpHeight), the sort buttons and the
        table with the screen as its model; "Sort by Name" is active. */
    ListTableScreen (int width, int helpHeight, int helpMessageRow, int otherSortTextRow);

    /** Empties the entries and fills them again from the container (none without one). */
    virtual void collectEntries() = 0;

    /** Collects the entries, sizes the screen and the table to them and
        makes the table read them again; then, unless quietly, repaints and
        tells the listeners. */
    void refreshList (bool quietly = false);

    /** The cell's right and bottom grid lines, then the text in the cell with ellipsis. */
    static void paintCellText (juce::Graphics& g, const juce::String& text, int width, int height, bool centred);
    static void paintGridLines (juce::Graphics& g, int width, int height);

    /** How a new entry name fares with the checks that come before the container's. */
    enum class NameCheck { refused, unchanged, passed };

    /** Empty: warning message 90. The current name: unchanged, silently. A
        blank, "=" or '"': warning message 154 with the characters found. */
    static NameCheck checkNewName (const juce::String& text, const juce::String& currentName);

    /** Shows the container's refusal in a warning box and answers false. */
    static bool refuse (const juce::String& errorText);

    /** Asks the question; on Yes runs the removal, refreshes the list on
        success and shows the error text on failure. True when removed. */
    bool confirmAndRemove (const juce::String& question, const std::function<bool (juce::String& errorText)>& remove);

    template <typename CellType>
    struct Cell
    {
        CellType* cell;
        bool isNew;
    };

    /** The existing component when it is a cell of this class made for the
        row and column (a cell reports the place it was made for); otherwise
        a new one, and the existing one is deleted. */
    template <typename CellType, typename... Extra>
    Cell<CellType> cellFor (std::unique_ptr<juce::Component>& existing, int row, int column, Extra&&... extra)
    {
        if (auto* cell = dynamic_cast<CellType*> (existing.get()))
            if (cell->getRow() == row && cell->getColumn() == column)
                return { cell, false };

        existing = std::make_unique<CellType> (row, column, this, std::forward<Extra> (extra)...);
        return { static_cast<CellType*> (existing.get()), true };
    }

private:
    void buttonClicked (juce::Button* button) override;
    void showSortOrder();

    const int screenWidth;
    juce::Label helpLabel;
    juce::TableListBox table;
    juce::TextButton otherSortButton;
    juce::TextButton sortByNameButton;
    bool sortByName = true;
    juce::Array<XEditorListResizedListener*> listResizedListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListTableScreen)
};
