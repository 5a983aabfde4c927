/*
 * Writes two small workbooks through the export writers and checks the finished zip packages from
 * several sides: entry names and compression, cell contents as a check script reads them, and how
 * openpyxl and LibreOffice take them. The fixture's two write functions run a writer's steps in
 * order and hand back the file in the test's own target folder. One test breaks a good package on
 * purpose to prove that the check script reports faults. The tests with openpyxl and LibreOffice
 * skip themselves where that program is absent.
 */
#include "WorkbookTestSupport.h"
#include "XCommandRun.h"
#include "export/XBOMWorkbookRows.h"
#include "export/XMSExcel3rdPartyDocWriter.h"
#include "export/XMSExcelBOMDocWriter.h"
#include "export/XMSExcelDocWriter.h"
#include "export/XWorkbookTemplateSource.h"

namespace
{
    // Debian's openpyxl belongs to the system interpreter, whatever else is on PATH.
    const char* const systemPython = "/usr/bin/python3";

    // The file check comes first, so no process is started where the interpreter is missing; after
    // that, exit code 0 from a bare import proves that the module loads.
    bool openpyxlIsInstalled()
    {
        return juce::File (systemPython).existsAsFile()
            && XrunCommand ({ systemPython, "-c", "import openpyxl" }).exitCode == 0;
    }

    // Loads the workbook, reads every cell of every sheet, and prints each
    // sheet's name and size, then the cells asked for by "sheet!cell".
    const char* const readerScript = R"(
import sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    cells = sum(1 for row in sheet.iter_rows() for cell in row if cell.value is not None)
    print("SHEET", repr(sheet.title), sheet.max_row, sheet.max_column, cells)
for wanted in sys.argv[2:]:
    name, cell = wanted.split("!")
    print("CELL", wanted, repr(book[name][cell].value))
)";

    // Reads a workbook with the standard library alone; see the script's own description.
    XCommandResult checkWorkbook (const juce::File& workbook, const std::vector<std::string>& cells)
    {
        // Each wanted cell is an element of its own after the workbook's path, so a sheet name
        // with a blank, as in "Equipment List!A8", stays in one piece.
        std::vector<std::string> arguments { systemPython, HARBORLINE_WORKBOOK_CHECK, workbook.getFullPathName().toStdString() };
        arguments.insert (arguments.end(), cells.begin(), cells.end());
        return XrunCommand (arguments);
    }

    juce::File findLibreOffice()
    {
        // The first path that exists wins; PATH is not searched.
        for (const auto* path : { "/usr/bin/soffice", "/usr/bin/libreoffice", "/usr/lib/libreoffice/program/soffice" })
            if (juce::File (path).existsAsFile())
                return juce::File (path);

        // A default File means "not found"; the conversion test compares against it to decide
        // whether to skip.
        return {};
    }

    class WorkbookPackage : public WorkbookTest
    {
    protected:
        // A bill of material of two items, the first with two entries, and texts that need escaping.
        juce::File writeBOM()
        {
            // The array owns the entries, so they stay alive until this function returns, which is
            // after the file has been generated.
            juce::OwnedArray<XBOMItem> list;

            // Entries of one item stand next to each other. The second entry of item 1 shows a
            // blank item cell (A9 reads ' '). Three entries go in, yet the cable sheet ends at row
            // 9 with cable 2, because the entry with cable number 0 gets no row there.
            for (const auto& [item, input, cable] : { std::tuple (1, "Mic <1> & 2", 1), std::tuple (1, "_x0041_", 0),
                                                      std::tuple (2, "bell\x07", 2) })
            {
                auto* entry = list.add (new XBOMItem());
                entry->itemNumber = item;
                entry->name.set ("Rack " + juce::String (item));
                entry->inputConnection.set (input);
                entry->cableNumber = cable;
                entry->wireType.set ("CAT6");
            }

            const auto target = getTarget ("bom.xlsx");
            // The steps depend on their order: the prepared document takes the rows, and
            // generating writes it to the target. The checks are EXPECT because gtest's ASSERT
            // macros return without a value, which a function returning a File does not allow.
            EXPECT_TRUE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("Harbour Hall", {}, "Ada"));
            XBOMWorkbookRows::addRows (list);
            EXPECT_TRUE (XMSExcelBOMDocWriter::XgenerateBOMExcelFile (target.getFullPathName()));
            return target;
        }

        juce::File writeControlList()
        {
            const auto target = getTarget ("controls.xlsx");
            // With the last two arguments left empty, the finished sheet reads 'Unknown' in B3,
            // which the cell tests rely on.
            EXPECT_TRUE (XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument ("Harbour Hall", {}, {}));
            // Fifteen texts fill columns A to O of row 8, so the last one, "FALSE", is what the
            // tests look for in O8.
            XMSExcel3rdPartyDocWriter::XaddControlRow ({ "Lumora", "Gain", "In", "1", "-", "Level", "Gain 1", "Float",
                                                         "RW", "10", "-80", "100", "0", "TRUE", "FALSE" });
            EXPECT_TRUE (XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile (target.getFullPathName()));
            return target;
        }
    };

    // Keeps the order of the entries, so comparing two results compares order as well as content.
    std::vector<juce::String> pathsOf (const std::vector<PackageEntry>& entries)
    {
        std::vector<juce::String> paths;

        for (const auto& entry : entries)
            paths.push_back (entry.path);

        return paths;
    }
}

TEST_F (WorkbookPackage, PackageHoldsTheTemplateFilesDeflatedUnderSlashPaths)
{
    struct Case
    {
        const char* resource;
        juce::File workbook;
    };

    // Pairs each template with a workbook made from it; the two files have different names and can
    // lie side by side in the target folder.
    const Case cases[] = { { "BOM_Excel_xlsx", writeBOM() }, { "ThirdParty_Excel_xlsx", writeControlList() } };

    for (const auto& c : cases)
    {
        const auto entries = listPackageEntries (loadPackage (c.workbook));
        // Only the template's paths are sorted. The workbook's entries are compared as they lie in
        // the package, so the equality below also demands that the writer packs them in sorted
        // order.
        auto templatePaths = pathsOf (listPackageEntries (XWorkbookTemplateSource::getInstance().getTemplate (c.resource)));
        std::sort (templatePaths.begin(), templatePaths.end());

        EXPECT_EQ (pathsOf (entries), templatePaths) << c.resource;
        // Has to stop the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE (entries.empty()) << c.resource;
        // Follows from the sorted order too: '[' comes before '_' and before the lower-case
        // letters that the other paths start with.
        EXPECT_EQ (entries.front().path, "[Content_Types].xml") << c.resource;

        for (const auto& entry : entries)
        {
            // Method 8 is deflate; a stored entry would show 0.
            EXPECT_EQ (entry.method, 8) << c.resource << " " << entry.path;
            // A path ending in a slash would be an entry for a folder itself, and the package is
            // to hold files alone.
            EXPECT_FALSE (entry.path.containsChar ('\\') || entry.path.endsWithChar ('/')) << c.resource << " " << entry.path;
        }

        // Guards the comparison above: had the template listing lost its nested files, two equally
        // short lists could still match.
        EXPECT_TRUE (std::find (templatePaths.begin(), templatePaths.end(), "xl/_rels/workbook.xml.rels") != templatePaths.end())
            << c.resource << ": nested parts are entries";
    }
}

TEST_F (WorkbookPackage, ZipFolderRefusesWhatItCannotPack)
{
    const auto folder = targets.getFolder().getChildFile ("parts");
    // Creates "parts" along with "a", since createDirectory also makes missing parents.
    ASSERT_TRUE (folder.getChildFile ("a").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("a/b.xml").replaceWithText ("<b/>"));

    // Four refusals: a source that does not exist, a source that is a file, an empty target path
    // and a relative target path. The last two use the good folder, so the target alone can be the
    // reason.
    EXPECT_FALSE (XMSExcelDocWriter::XzipFolder (getTarget ("x.zip").getFullPathName(), targets.getFolder().getChildFile ("none")));
    EXPECT_FALSE (XMSExcelDocWriter::XzipFolder (getTarget ("x.zip").getFullPathName(), folder.getChildFile ("a/b.xml")));
    EXPECT_FALSE (XMSExcelDocWriter::XzipFolder ({}, folder));
    EXPECT_FALSE (XMSExcelDocWriter::XzipFolder ("relative.zip", folder));
    // A refusal must not leave an empty or half-written archive at the target.
    EXPECT_FALSE (getTarget ("x.zip").exists());

    // The same folder and target succeed once both are valid, and the entry's path is relative to
    // the packed folder: "a/b.xml", without "parts".
    ASSERT_TRUE (XMSExcelDocWriter::XzipFolder (getTarget ("x.zip").getFullPathName(), folder));
    EXPECT_EQ (readPackageEntry (loadPackage (getTarget ("x.zip")), "a/b.xml"), "<b/>");
}

TEST_F (WorkbookPackage, WorkbooksOpenAsValidPackagesWithTheirCells)
{
    // Row 7 holds the headings and row 8 the first entry, so three entries end at row 10. The
    // cells asked for cover the heading block, the escaped texts and the blanked repeat of an item
    // number.
    const auto bom = checkWorkbook (writeBOM(), { "Equipment List!A8", "Equipment List!B2", "Equipment List!B1",
                                                  "Equipment List!G7", "Equipment List!F8", "Equipment List!F9",
                                                  "Equipment List!A9", "Equipment List!F10", "Cable List!A9",
                                                  "Cable List!B9", "Cable List!A5" });
    // Trimming the end drops the last line break, which could otherwise add an empty line to the
    // array and spoil the exact comparison.
    const juce::StringArray bomLines = juce::StringArray::fromLines (juce::String (bom.output).trimEnd());

    EXPECT_EQ (bom.exitCode, 0) << bom.output;
    // The whole output is compared, so an extra line fails as well. The sizes are last row and
    // last column: "10 7" reaches G10. Item number '1' is a text, whereas cable number 2 has no
    // quotes and is a number. F9 must come back as '_x0041_' and not as "A", the character that
    // this escape form would stand for, and F10 must come back with its control character.
    EXPECT_EQ (bomLines, juce::StringArray ({ "SHEET 'Equipment List' 10 7",
                                              "SHEET 'Cable List' 9 5",
                                              "CELL Equipment List!A8 '1'",
                                              "CELL Equipment List!B2 'Harbour Hall'",
                                              "CELL Equipment List!B1 '  '",
                                              "CELL Equipment List!G7 'Related Cable Item'",
                                              "CELL Equipment List!F8 'Mic <1> & 2'",
                                              "CELL Equipment List!F9 '_x0041_'",
                                              "CELL Equipment List!A9 ' '",
                                              "CELL Equipment List!F10 'bell\\x07'",
                                              "CELL Cable List!A9 2",
                                              "CELL Cable List!B9 'CAT6'",
                                              "CELL Cable List!A5 'Cable List'" }));

    const auto controls = checkWorkbook (writeControlList(), { "Control Elements!O7", "Control Elements!B2",
                                                               "Control Elements!B3", "Control Elements!O8" });
    const juce::StringArray controlLines = juce::StringArray::fromLines (juce::String (controls.output).trimEnd());

    EXPECT_EQ (controls.exitCode, 0) << controls.output;
    // One control row below the headings in row 7 gives last row 8, and its fifteen texts give
    // last column 15, which is O.
    EXPECT_EQ (controlLines, juce::StringArray ({ "SHEET 'Control Elements' 8 15",
                                                  "CELL Control Elements!O7 'Support Increment'",
                                                  "CELL Control Elements!B2 'Harbour Hall'",
                                                  "CELL Control Elements!B3 'Unknown'",
                                                  "CELL Control Elements!O8 'FALSE'" }));
}

// The check itself must catch a broken package, or its passing says nothing.
TEST_F (WorkbookPackage, WorkbookCheckFindsBrokenPackages)
{
    // One sound package serves all cases; each case builds its own damaged copy from it.
    const auto bom = loadPackage (writeBOM());
    // Builds a change function for rebuildPackage. If the searched text is missing from the part,
    // the part stays as it was, the package stays whole, and the case fails for want of a fault; a
    // changed writer layout therefore shows up here.
    const auto replace = [] (const juce::String& from, const juce::String& to)
    {
        return [from, to] (const juce::String& text) -> std::optional<juce::String> { return text.replace (from, to); };
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock package;
        const char* fault;
    };

    // The first case turns the writer's escape "_x0007_" back into the raw character, which XML
    // 1.0 forbids. The third shortens the stated range to row 9 while row 10 is still there. The
    // last returns no text, so sheet2.xml is left out although the content types still name it.
    const Case cases[] = {
        { "raw control character", rebuildPackage (bom, "xl/sharedStrings.xml", replace ("bell_x0007_", "bell\x07")),
          "xl/sharedStrings.xml is not well-formed XML" },
        { "raw ampersand", rebuildPackage (bom, "xl/sharedStrings.xml", replace ("&amp;", "&")),
          "xl/sharedStrings.xml is not well-formed XML" },
        { "dimension short of the rows", rebuildPackage (bom, "xl/worksheets/sheet1.xml", replace ("A1:G10", "A1:G9")),
          "Equipment List: dimension ends in row 9, the rows in row 10" },
        { "missing sheet", rebuildPackage (bom, "xl/worksheets/sheet2.xml", [] (const juce::String&) { return std::optional<juce::String>(); }),
          "content type for missing part xl/worksheets/sheet2.xml" },
    };

    for (const auto& c : cases)
    {
        // Each round overwrites the same file, so the write must succeed, or the check would read
        // the previous case's package.
        const auto file = getTarget ("broken.xlsx");
        ASSERT_TRUE (file.replaceWithData (c.package.getData(), c.package.getSize()));
        const auto result = checkWorkbook (file, {});

        EXPECT_EQ (result.exitCode, 1) << c.name;
        // Matching from the start of the output requires the expected fault to be the first one
        // reported, not merely one among several.
        EXPECT_TRUE (juce::String (result.output).startsWith (juce::String ("FAULT ") + c.fault)) << c.name << ": " << result.output;
    }
}

TEST_F (WorkbookPackage, OutsideReaderLoadsEverySheetAndCell)
{
    // Skipping ends the test here and reports it as skipped, so a machine without the module shows
    // neither a pass nor a failure.
    if (! openpyxlIsInstalled())
    {
        GTEST_SKIP() << "Debian's python3-openpyxl is not installed for " << systemPython
                     << "; the outside workbook reader check cannot run";
    }

    const auto bom = writeBOM();
    // Everything after "-c" and the script reaches it as sys.argv[1] and onwards: first the
    // workbook, then the cells.
    const auto bomResult = XrunCommand ({ systemPython, "-c", readerScript, bom.getFullPathName().toStdString(),
                                          "Equipment List!A8", "Equipment List!B2", "Equipment List!G7",
                                          "Equipment List!F8", "Equipment List!F9", "Cable List!A9", "Cable List!B9" });
    const juce::String bomOutput (bomResult.output);

    EXPECT_EQ (bomResult.exitCode, 0) << bomOutput;
    // The blank after "10 7" belongs to the match: the script prints the number of filled cells
    // next, and without the blank "10 70" would match too. That number itself is left open.
    EXPECT_TRUE (bomOutput.contains ("SHEET 'Equipment List' 10 7 ")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("SHEET 'Cable List' 9 5 ")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("CELL Equipment List!A8 '1'")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("CELL Equipment List!B2 'Harbour Hall'")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("CELL Equipment List!G7 'Related Cable Item'")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("CELL Equipment List!F8 'Mic <1> & 2'")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("CELL Equipment List!F9 '_x0041_'")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("CELL Cable List!A9 2")) << bomOutput;
    EXPECT_TRUE (bomOutput.contains ("CELL Cable List!B9 'CAT6'")) << bomOutput;

    const auto controls = writeControlList();
    const auto controlResult = XrunCommand ({ systemPython, "-c", readerScript, controls.getFullPathName().toStdString(),
                                              "Control Elements!O7", "Control Elements!B3", "Control Elements!O8" });
    const juce::String controlOutput (controlResult.output);

    EXPECT_EQ (controlResult.exitCode, 0) << controlOutput;
    EXPECT_TRUE (controlOutput.contains ("SHEET 'Control Elements' 8 15 ")) << controlOutput;
    EXPECT_TRUE (controlOutput.contains ("CELL Control Elements!O7 'Support Increment'")) << controlOutput;
    EXPECT_TRUE (controlOutput.contains ("CELL Control Elements!B3 'Unknown'")) << controlOutput;
    EXPECT_TRUE (controlOutput.contains ("CELL Control Elements!O8 'FALSE'")) << controlOutput;
}

TEST_F (WorkbookPackage, SpreadsheetProgramConvertsTheWorkbook)
{
    const auto officeProgram = findLibreOffice();

    // Asked before any workbook is written, so a skipped run does no work.
    if (officeProgram == juce::File())
    {
        GTEST_SKIP() << "LibreOffice is not installed here; the conversion of the workbook to CSV cannot run";
    }

    const auto bom = writeBOM();
    const auto outFolder = targets.getFolder().getChildFile ("csv");
    // A profile inside the test's folder keeps the run apart from the user's own settings and from
    // an office instance that is already open.
    const auto profile = targets.getFolder().getChildFile ("office-profile");

    // The profile has to be given as a file URL, not as a plain path, hence the detour through
    // juce::URL.
    const juce::StringArray arguments { officeProgram.getFullPathName(), "--headless", "--norestore",
                                        "-env:UserInstallation=" + juce::URL (profile).toString (false),
                                        "--convert-to", "csv", "--outdir", outFolder.getFullPathName(),
                                        bom.getFullPathName() };
    juce::ChildProcess conversion;
    ASSERT_TRUE (conversion.start (arguments));
    const bool finished = conversion.waitForProcessToFinish (120000);

    // Killed before the assertion below, because that one leaves the test, and destroying a
    // ChildProcess does not end the process.
    if (! finished)
        conversion.kill();

    ASSERT_TRUE (finished) << "the conversion did not end within two minutes";
    EXPECT_EQ (conversion.getExitCode(), 0u);
    // The converter names its output after the source, so bom.xlsx becomes bom.csv in the output
    // folder.
    const auto csv = outFolder.getChildFile ("bom.csv").loadFileAsString();
    EXPECT_TRUE (csv.contains ("Equipment List")) << csv;
    EXPECT_TRUE (csv.contains ("Harbour Hall")) << csv;
}
