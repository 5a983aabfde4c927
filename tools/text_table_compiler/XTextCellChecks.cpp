/*
 * Checks the cells of a text table with one column per language, English being the reference
 * column. A cell list in text form is parsed first into sets of row numbers, per language, that
 * must be empty or that are exempt from comparison. The table is then walked cell by cell against
 * that list, and each filled, non-exempt translation is compared with the English cell of its row.
 * Problems come back as readable messages, with an empty result meaning that none was found. The
 * row numbers of the list and of the table must refer to the same order of rows, counted from 0.
 */
#include "XTextCellChecks.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace XTextCellChecks
{
namespace
{
    // The position here is the table's column number and the index into the cell list's row sets.
    // English must stay at 0, because the parsing and the checks treat column 0 as the reference.
    const char* const languageNames[numLanguages] = {
        "English", "Simplified Chinese", "Traditional Chinese", "German", "Italian", "French", "Spanish"
    };

    // Names a translation must carry over unchanged: products, families, makers,
    // networks, and the web address that the download message points to.
    const char* const keptNames[] = {
        "Tavrin", "Dorozoro", "Harborline", "Halvoran", "Dravik", "Zuv", "Kiv", "Lumora", "Pelma",
        "Dante", "Morvo", "Brenn", "Varnel", "KT", "Lenna", "Rusk", "Vesko", "Fendo", "Plexcon",
        "Audinate", "AutoCAD", "Android", "Lua", "Excel", "www.harborline.example"
    };

    // Where callers append names and numbers: these characters at either end
    // of a text must stay as the English text has them.
    bool isJoinCharacter (char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '"' || c == ':';
    }

    // A text made up of join characters alone is returned whole, here and by trailingRun.
    std::string leadingRun (const std::string& text)
    {
        size_t n = 0;

        while (n < text.size() && isJoinCharacter (text[n]))
            ++n;

        return text.substr (0, n);
    }

    std::string trailingRun (const std::string& text)
    {
        size_t n = 0;

        // The size test comes first, so the index cannot wrap below zero, even for an empty text.
        while (n < text.size() && isJoinCharacter (text[text.size() - 1 - n]))
            ++n;

        return text.substr (text.size() - n);
    }

    bool isWordCharacter (char c)
    {
        // The cast matters because std::isalnum is undefined for negative values, which bytes of
        // UTF-8 text can be where char is signed.
        return std::isalnum (static_cast<unsigned char> (c)) != 0;
    }

    // True when the name stands in the text as a word of its own, so that
    // "KT" is not found inside another word.
    bool containsName (const std::string& text, const std::string& name)
    {
        // The search resumes one character on after a rejected hit: in "KTX KT" the hit at 0 is
        // followed by a word character, and the one at 4 is accepted.
        for (auto pos = text.find (name); pos != std::string::npos; pos = text.find (name, pos + 1))
        {
            const auto end = pos + name.size();

            if ((pos == 0 || ! isWordCharacter (text[pos - 1]))
                && (end == text.size() || ! isWordCharacter (text[end])))
                return true;
        }

        return false;
    }

    // The text as the data files write it, so blanks, tabs and line feeds show.
    std::string quoted (const std::string& text)
    {
        std::string out = "\"";

        for (char c : text)
        {
            switch (c)
            {
                case '\n': out += "\\n";  break;
                case '\t': out += "\\t";  break;
                case '"':  out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                default:   out += c;      break;
            }
        }

        return out + "\"";
    }

    // Compares only how often c occurs, not where; equal counts give the empty text.
    std::string countProblem (const std::string& english, const std::string& translation, char c, const char* what)
    {
        const auto expected = std::count (english.begin(), english.end(), c);
        const auto found = std::count (translation.begin(), translation.end(), c);

        if (expected == found)
            return {};

        return "it holds " + std::to_string (found) + " " + what + " where the English text holds "
                 + std::to_string (expected);
    }

    int languageIndex (const std::string& name)
    {
        for (int i = 0; i < numLanguages; ++i)
            if (name == languageNames[i])
                return i;

        return -1;
    }

    // Strips blanks only, not tabs, and keeps blanks inside the text, which "Simplified Chinese"
    // needs.
    std::string trimmed (const std::string& text)
    {
        const auto first = text.find_first_not_of (' ');

        if (first == std::string::npos)
            return {};

        return text.substr (first, text.find_last_not_of (' ') - first + 1);
    }

    bool isNumber (const std::string& text)
    {
        // At most nine digits, so the value stays within a 32-bit int and std::stoi cannot throw.
        if (text.empty() || text.size() > 9)
            return false;

        for (char c : text)
            if (! std::isdigit (static_cast<unsigned char> (c)))
                return false;

        return true;
    }

    // Adds the rows of "3 5-9 12" to rows; returns a problem or the empty text.
    std::string parseRows (const std::string& text, int rowCount, std::set<int>& rows)
    {
        std::istringstream words (text);
        std::string word;

        while (words >> word)
        {
            // "5-9" splits into "5" and "9", while "12" has no dash and becomes both first and
            // last. "5-" or "3-5-7" leaves a part that isNumber rejects.
            const auto dash = word.find ('-');
            const auto firstText = word.substr (0, dash);
            const auto lastText = dash == std::string::npos ? firstText : word.substr (dash + 1);

            if (! isNumber (firstText) || ! isNumber (lastText))
                return "\"" + word + "\" is not a row or a range of rows";

            const int first = std::stoi (firstText), last = std::stoi (lastText);

            if (last < first)
                return "the range " + word + " runs backwards";

            // Rows count from 0, so a table of 10 rows accepts 0 to 9. Testing last is enough,
            // since first is not above it here.
            if (last >= rowCount)
                return "row " + std::to_string (last) + " is outside the table of " + std::to_string (rowCount) + " rows";

            for (int row = first; row <= last; ++row)
                rows.insert (row);
        }

        return {};
    }
}

const char* languageName (int column)
{
    return column >= 0 && column < numLanguages ? languageNames[column] : "?";
}

// Fills list line by line without clearing it first, so after a false return it can hold part of
// the rows. Every language needs an "empty" line, even one with no rows after the colon;
// "verbatim" lines are optional.
bool parseCellList (const std::string& text, int rowCount, CellList& list, std::string& error)
{
    std::vector<bool> seenEmpty (numLanguages, false), seenVerbatim (numLanguages, false);
    std::istringstream lines (text);
    std::string line;
    int lineNumber = 0;

    // Captures by reference, so the message carries the number of the line being read at the time
    // of the call.
    auto fail = [&] (const std::string& message)
    {
        error = "line " + std::to_string (lineNumber) + ": " + message;
        return false;
    };

    while (std::getline (lines, line))
    {
        ++lineNumber;

        if (trimmed (line).empty() || line[0] == '#')
            continue;

        const auto blank = line.find (' ');
        const auto keyword = line.substr (0, blank);
        const auto colon = line.find (':');

        if (keyword != "empty" && keyword != "verbatim")
            return fail ("expected \"empty\" or \"verbatim\" at the start of the line");

        if (blank == std::string::npos || colon == std::string::npos || colon < blank)
            return fail ("expected a language and a colon after \"" + keyword + "\"");

        // In "verbatim German: 4" the blank is at 8 and the colon at 15, so the 6 characters from
        // 9 on give "German".
        const auto language = trimmed (line.substr (blank + 1, colon - blank - 1));
        const int column = languageIndex (language);

        if (column < 0)
            return fail ("unknown language \"" + language + "\"");

        const bool isEmptyLine = keyword == "empty";
        auto& seen = isEmptyLine ? seenEmpty : seenVerbatim;

        // All rows of a language for one keyword must therefore stand on a single line.
        if (seen[static_cast<size_t> (column)])
            return fail ("a second \"" + keyword + "\" line for " + language);

        if (! isEmptyLine && column == 0)
            return fail ("the English column is the reference and has no verbatim cells");

        seen[static_cast<size_t> (column)] = true;
        auto& rows = (isEmptyLine ? list.emptyRows : list.verbatimRows)[static_cast<size_t> (column)];
        const auto problem = parseRows (line.substr (colon + 1), rowCount, rows);

        if (! problem.empty())
            return fail (problem);
    }

    // These checks wait until all lines are read, because the "empty" and "verbatim" lines may
    // come in any order.
    for (int column = 0; column < numLanguages; ++column)
    {
        const auto c = static_cast<size_t> (column);

        if (! seenEmpty[c])
        {
            error = std::string ("no \"empty\" line for ") + languageNames[column];
            return false;
        }

        for (int row : list.verbatimRows[c])
        {
            if (list.emptyRows[c].count (row) != 0)
            {
                error = "row " + std::to_string (row) + " of " + languageNames[column]
                          + " is listed both as empty and as verbatim";
                return false;
            }
        }
    }

    return true;
}

// Returns every problem found, joined by "; ", or the empty text. For English "Name: " and
// translation "Name:" the trailing runs are ": " and ":", which is reported.
std::string checkTranslation (const std::string& english, const std::string& translation)
{
    std::vector<std::string> problems;

    if (leadingRun (english) != leadingRun (translation))
        problems.push_back ("it starts with " + quoted (leadingRun (translation))
                              + " where the English text starts with " + quoted (leadingRun (english)));

    if (trailingRun (english) != trailingRun (translation))
        problems.push_back ("it ends with " + quoted (trailingRun (translation))
                              + " where the English text ends with " + quoted (trailingRun (english)));

    for (const auto& problem : { countProblem (english, translation, '\n', "line feeds"),
                                 countProblem (english, translation, '\t', "tabs"),
                                 countProblem (english, translation, '%', "\"%\"") })
        if (! problem.empty())
            problems.push_back (problem);

    // Works one way only: a name that appears just in the translation is not reported, nor is a
    // difference in how often it occurs.
    for (const char* name : keptNames)
        if (containsName (english, name) && ! containsName (translation, name))
            problems.push_back (std::string ("it drops the name \"") + name + "\"");

    std::string joined;

    for (const auto& problem : problems)
        joined += (joined.empty() ? "" : "; ") + problem;

    return joined;
}

std::vector<std::string> checkCells (const std::vector<std::vector<std::string>>& rows, const CellList& list)
{
    std::vector<std::string> messages;

    for (size_t row = 0; row < rows.size(); ++row)
    {
        const auto& cells = rows[row];

        // Cells beyond the known languages are ignored, and a row with too few cells gets no
        // message for the absent ones.
        for (size_t column = 0; column < cells.size() && column < static_cast<size_t> (numLanguages); ++column)
        {
            const auto& cell = cells[column];
            const auto where = "row " + std::to_string (row) + ", " + languageNames[column] + ": ";
            const bool listedEmpty = list.emptyRows[column].count (static_cast<int> (row)) != 0;

            // The two emptiness checks cover the English column too, and each ends the work on the
            // cell, so one cell yields at most one message.
            if (listedEmpty && ! cell.empty())
            {
                messages.push_back (where + "the cell list keeps this cell empty, but it holds " + quoted (cell));
                continue;
            }

            if (! listedEmpty && cell.empty())
            {
                messages.push_back (where + "the cell is empty, but the cell list does not name it");
                continue;
            }

            // An empty cell that gets this far is one the list names, so there is nothing to
            // compare. Verbatim cells skip the comparison but have already passed the emptiness
            // checks.
            if (column == 0 || cell.empty() || list.verbatimRows[column].count (static_cast<int> (row)) != 0)
                continue;

            const auto problem = checkTranslation (cells[0], cell);

            if (! problem.empty())
                messages.push_back (where + problem + "\n    English: " + quoted (cells[0])
                                      + "\n    " + languageNames[column] + ": " + quoted (cell));
        }
    }

    return messages;
}
}
