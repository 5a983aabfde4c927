/*
 * Builds the three text tables from their UTF-8 cells and answers lookups by row and current
 * language. All lookups share lookUp, and all setters pass through validLanguage, which is what
 * lets lookUp index without checking the language.
 */
#include "text/XTextTables.h"
#include "text/XTextTableData.h"

namespace
{
    // The cell count is deduced from the array, so a table and its data must agree in size to
    // compile. CharPointer_UTF8 is needed because a plain char pointer would be taken as ASCII.
    // Empty cells keep the default empty string.
    template <size_t numCells>
    std::array<juce::String, numCells> makeTable (const char* const (&cells)[numCells])
    {
        std::array<juce::String, numCells> table;

        for (size_t i = 0; i < numCells; ++i)
            if (cells[i][0] != 0)
                table[i] = juce::String (juce::CharPointer_UTF8 (cells[i]));

        return table;
    }

    std::atomic<int> guiLanguage { 0 };
    std::atomic<int> messageLanguage { 0 };
    std::atomic<int> hintLanguage { 0 };

    template <size_t numCells>
    const juce::String& lookUp (const std::array<juce::String, numCells>& table, int row,
                                const std::atomic<int>& language, const juce::String& unknown) noexcept
    {
        // The cell count divided by the seven languages gives the rows.
        constexpr int numRows = static_cast<int> (numCells) / XUtility::XnumLanguages;

        if (row < 0 || row >= numRows)
            return unknown;

        // Row 2 in language 3 starts at 14 and reads element 17; if that is empty, element 14, the
        // English cell, is returned.
        const auto first = static_cast<size_t> (row) * XUtility::XnumLanguages;
        // Relaxed order is enough, since the language guards no other data. It is loaded once, so
        // one lookup uses one language.
        const auto& cell = table[first + static_cast<size_t> (language.load (std::memory_order_relaxed))];
        return cell.isNotEmpty() ? cell : table[first];
    }

    // Both -1 and 7 become 0.
    int validLanguage (int language) noexcept
    {
        return language >= 0 && language < XUtility::XnumLanguages ? language : 0;
    }
}

namespace XUtility
{
// Built in this order at start-up: each table, then its unknown-row text.
const std::array<juce::String, XnumLanguages * XnumGUITextRows> XGUITexts = makeTable (XTextTableData::guiTextCells);
// A named object, because lookups return references that must outlive the call.
const juce::String XUnknownGUIText ("*** Unknown ***");
const std::array<juce::String, XnumLanguages * XnumMessageTextRows> XMessageTexts = makeTable (XTextTableData::messageTextCells);
const juce::String XUnknownMessageText ("*** Unknown Message ***");
const std::array<juce::String, XnumLanguages * XnumHintTextRows> XHintTexts = makeTable (XTextTableData::hintTextCells);
const juce::String XUnknownHintText ("*** Unknown Message ***");

// Read-only views of the same atomics the setters write, not copies.
const std::atomic<int>& XGUITextLanguage = guiLanguage;
const std::atomic<int>& XMessageTextLanguage = messageLanguage;
const std::atomic<int>& XHintTextLanguage = hintLanguage;

const juce::String& XgetGUIText (int row) noexcept     { return lookUp (XGUITexts, row, guiLanguage, XUnknownGUIText); }
const juce::String& XgetMessageText (int row) noexcept { return lookUp (XMessageTexts, row, messageLanguage, XUnknownMessageText); }
const juce::String& XgetHintText (int row) noexcept    { return lookUp (XHintTexts, row, hintLanguage, XUnknownHintText); }

void XsetGUITextLanguage (int language) noexcept     { guiLanguage.store (validLanguage (language)); }
void XsetMessageTextLanguage (int language) noexcept { messageLanguage.store (validLanguage (language)); }
void XsetHintTextLanguage (int language) noexcept    { hintLanguage.store (validLanguage (language)); }
}
