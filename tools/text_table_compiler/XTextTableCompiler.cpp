// Build-time compiler of a text table: turns the committed data file of one
// table into a C++ array of its cells.
//
//   text_table_compiler <table.txt> <output.cpp> <array name> <row count> <cells.txt>
//
// A data line is a row number followed by seven quoted cells (one per
// language). Rows must come in order and number exactly <row count>; any slip
// stops the build with the file and line, so a row can never shift silently.
// The cell list then says which cells stay empty, and every translation is
// held against its English text (XTextCellChecks.h); a breach stops the build
// naming the row and the language.

#include "XCppLiteral.h"
#include "XTextCellChecks.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    constexpr int languagesPerRow = XTextCellChecks::numLanguages;

    struct ParseError
    {
        std::string message;
    };

    bool isValidUTF8 (const std::string& text)
    {
        size_t i = 0;

        while (i < text.size())
        {
            const auto c = static_cast<unsigned char> (text[i]);
            int extra = 0;
            unsigned minimum = 0, value = 0;

            if (c < 0x80)       { ++i; continue; }
            if ((c >> 5) == 6)  { extra = 1; value = c & 0x1Fu; minimum = 0x80; }
            else if ((c >> 4) == 14) { extra = 2; value = c & 0x0Fu; minimum = 0x800; }
            else if ((c >> 3) == 30) { extra = 3; value = c & 0x07u; minimum = 0x10000; }
            else return false;

            if (i + static_cast<size_t> (extra) >= text.size())
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                const auto next = static_cast<unsigned char> (text[i + static_cast<size_t> (k)]);

                if ((next >> 6) != 2)
                    return false;

                value = (value << 6) | (next & 0x3Fu);
            }

            if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return false;

            i += static_cast<size_t> (extra) + 1;
        }

        return true;
    }

    // Reads one quoted cell starting at pos, which must point at its opening quote.
    std::string readCell (const std::string& line, size_t& pos)
    {
        if (pos >= line.size() || line[pos] != '"')
            throw ParseError { "expected a quoted cell at column " + std::to_string (pos + 1) };

        std::string cell;

        for (++pos; pos < line.size(); ++pos)
        {
            const char c = line[pos];

            if (c == '"')
            {
                ++pos;

                if (! isValidUTF8 (cell))
                    throw ParseError { "a cell is not valid UTF-8" };

                return cell;
            }

            if (c != '\\')
            {
                cell += c;
                continue;
            }

            if (++pos >= line.size())
                break;

            switch (line[pos])
            {
                case 'n':  cell += '\n'; break;
                case 't':  cell += '\t'; break;
                case '"':  cell += '"';  break;
                case '\\': cell += '\\'; break;
                default:   throw ParseError { std::string ("unknown escape \\") + line[pos] };
            }
        }

        throw ParseError { "a cell has no closing quote" };
    }

    void skipBlanks (const std::string& line, size_t& pos)
    {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
    }

    std::vector<std::string> parseRow (const std::string& line, int expectedRow)
    {
        if (line.find ('\r') != std::string::npos)
            throw ParseError { "carriage return in the line (the file must use line feeds only)" };

        size_t pos = 0;

        while (pos < line.size() && std::isdigit (static_cast<unsigned char> (line[pos])))
            ++pos;

        if (pos == 0 || pos > 9)
            throw ParseError { "a line must start with its row number" };

        const int row = std::atoi (line.substr (0, pos).c_str());

        if (row != expectedRow)
            throw ParseError { "expected row " + std::to_string (expectedRow) + ", found row " + std::to_string (row) };

        std::vector<std::string> cells;

        for (int i = 0; i < languagesPerRow; ++i)
        {
            if (pos >= line.size() || line[pos] != ' ')
                throw ParseError { "expected " + std::to_string (languagesPerRow) + " cells, found " + std::to_string (i) };

            skipBlanks (line, pos);
            cells.push_back (readCell (line, pos));
        }

        skipBlanks (line, pos);

        if (pos != line.size())
            throw ParseError { "more than " + std::to_string (languagesPerRow) + " cells, or text after the last cell" };

        return cells;
    }

    std::string generateSource (const std::string& inputName, const std::string& arrayName,
                                const std::vector<std::vector<std::string>>& rows)
    {
        std::ostringstream out;
        out << "// Generated by text_table_compiler from " << inputName << ". Do not edit.\n\n"
               "#include \"text/XTextTableData.h\"\n\n"
               "namespace XTextTableData\n{\n"
               "const char* const " << arrayName << "[" << rows.size() * languagesPerRow << "] =\n{\n";

        for (size_t r = 0; r < rows.size(); ++r)
        {
            out << "    /* " << r << " */";

            for (const auto& cell : rows[r])
                out << ' ' << XCppLiteral::quoted (cell) << ',';

            out << '\n';
        }

        out << "};\n}\n";
        return out.str();
    }
}

int main (int argc, char* argv[])
{
    if (argc != 6)
    {
        std::cerr << "usage: text_table_compiler <table.txt> <output.cpp> <array name> <row count> <cells.txt>\n";
        return 2;
    }

    const std::string inputPath = argv[1], outputPath = argv[2], arrayName = argv[3], cellListPath = argv[5];
    const int expectedRows = std::atoi (argv[4]);
    std::ifstream in (inputPath, std::ios::binary);

    if (! in)
    {
        std::cerr << inputPath << ": cannot read the file\n";
        return 1;
    }

    std::vector<std::vector<std::string>> rows;
    std::string line;
    int lineNumber = 0;

    while (std::getline (in, line))
    {
        ++lineNumber;

        if (line.empty() || line[0] == '#')
            continue;

        try
        {
            rows.push_back (parseRow (line, static_cast<int> (rows.size())));
        }
        catch (const ParseError& error)
        {
            std::cerr << inputPath << ":" << lineNumber << ": " << error.message << "\n";
            return 1;
        }
    }

    if (static_cast<int> (rows.size()) != expectedRows)
    {
        std::cerr << inputPath << ": the table must have " << expectedRows << " rows, it has " << rows.size() << "\n";
        return 1;
    }

    std::ifstream cellListFile (cellListPath, std::ios::binary);

    if (! cellListFile)
    {
        std::cerr << cellListPath << ": cannot read the file\n";
        return 1;
    }

    const std::string cellListText { std::istreambuf_iterator<char> (cellListFile), std::istreambuf_iterator<char>() };
    XTextCellChecks::CellList cellList;
    std::string cellListError;

    if (! XTextCellChecks::parseCellList (cellListText, expectedRows, cellList, cellListError))
    {
        std::cerr << cellListPath << ": " << cellListError << "\n";
        return 1;
    }

    const auto breaches = XTextCellChecks::checkCells (rows, cellList);

    for (const auto& breach : breaches)
        std::cerr << inputPath << ": " << breach << "\n";

    if (! breaches.empty())
        return 1;

    const auto slash = inputPath.find_last_of ('/');
    const auto source = generateSource (slash == std::string::npos ? inputPath : inputPath.substr (slash + 1),
                                        arrayName, rows);
    const auto temp = outputPath + ".tmp";

    {
        std::ofstream out (temp, std::ios::binary | std::ios::trunc);
        out << source;

        if (! out.flush())
        {
            std::cerr << outputPath << ": cannot write the file\n";
            return 1;
        }
    }

    if (std::rename (temp.c_str(), outputPath.c_str()) != 0)
    {
        std::cerr << outputPath << ": cannot write the file\n";
        return 1;
    }

    return 0;
}
