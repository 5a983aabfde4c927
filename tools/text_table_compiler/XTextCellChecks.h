#pragma once

#include <set>
#include <string>
#include <vector>

/**
    Build-time checks of the language cells of one text table against the
    table's committed cell list.

    The cell list names, per language column, the rows whose cell stays empty
    (those rows show English in that language) and the cells that are given
    word for word, which the join-point check leaves alone:

        # a comment
        empty German: 35 51-53 103
        verbatim German: 25-26

    Every column needs exactly one "empty" line, even when it names no row.

    Every other filled translation must keep the points where callers join
    names and numbers to the text: the same leading and trailing runs of
    blanks, tabs, line feeds, double quotes and colons as the English cell,
    the same number of line feeds, tabs and "%", and the product, family and
    network names of the English cell.

    Used only by the text table compiler; failures come back as messages,
    nothing is thrown.
*/
namespace XTextCellChecks
{
    constexpr int numLanguages = 7;

    /** "English", "Simplified Chinese", ... in column order. */
    const char* languageName (int column);

    struct CellList
    {
        std::vector<std::set<int>> emptyRows = std::vector<std::set<int>> (numLanguages);
        std::vector<std::set<int>> verbatimRows = std::vector<std::set<int>> (numLanguages);
    };

    /** Reads a cell list for a table of rowCount rows. On failure returns
        false with "line N: ..." in error. */
    bool parseCellList (const std::string& text, int rowCount, CellList& list, std::string& error);

    /** What is wrong with a translation against its English cell, or the
        empty text when every join point and name is kept. */
    std::string checkTranslation (const std::string& english, const std::string& translation);

    /** One message per breach of the cell list or of the join points, each
        naming the row and the language and, for a translation, quoting both
        texts. Empty when the table is sound. */
    std::vector<std::string> checkCells (const std::vector<std::vector<std::string>>& rows, const CellList& list);
}
