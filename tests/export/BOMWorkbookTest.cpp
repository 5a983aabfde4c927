/*
 * Checks the bill of materials workbook by exporting it and reading the parts of the finished
 * package back. The writer is used through static calls in a fixed order: prepare a working folder
 * from the template, add rows, then generate the target file. Some tests add rows directly to pin
 * down the exact sheet XML and shared string positions, others pass a list of entries through the
 * row builder and compare the parsed cells. The last tests break the folder, the template or the
 * output and check the answer, the logged message and the files left behind.
 */
#include "WorkbookTestSupport.h"
#include "XSaveTemporaries.h"
#include "XScopedWorkbookTemplate.h"
#include "export/XBOMWorkbookRows.h"
#include "export/XMSExcelBOMDocWriter.h"
#include "export/XWorkbookTemplateSource.h"
#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"

namespace
{
    const char* const equipmentSheet = "xl/worksheets/sheet1.xml";
    const char* const cableSheet = "xl/worksheets/sheet2.xml";
    const char* const sharedStringsPart = "xl/sharedStrings.xml";

    // Positions 0 to 14 of the shared strings. The tests below show the rest of the header: 15 is
    // the project, 16 the company, 17 "Author :", 18 the author and 19 "Device Options". Cells
    // refer to texts by position, so the order matters here.
    const juce::StringArray headerTexts { "Equipment List", "Items", "Device Name", "Manufacturer", "Model/Part",
                                          "Input Connections", "Related Cable Item", "Cable List", "Cable #",
                                          "Wire Type", "Cable ID", "Cable Length", "Description", "Project: ",
                                          "Company :" };

    juce::MemoryBlock shippedTemplate()
    {
        return XWorkbookTemplateSource::getInstance().getTemplate ("BOM_Excel_xlsx");
    }

    // The list owns the entry; the returned pointer is for setting further fields. An empty name
    // leaves the name, manufacturer, model and options unset, which is how the tests get entries
    // with missing texts.
    XBOMItem* makeEntry (juce::OwnedArray<XBOMItem>& list, int item, const juce::String& name, const juce::String& input,
                         int cable)
    {
        auto* entry = list.add (new XBOMItem());
        entry->itemNumber = item;
        entry->inputConnection.set (input);
        entry->cableNumber = cable;

        if (name.isNotEmpty())
        {
            entry->name.set (name);
            entry->manufacturer.set ("Brenn");
            entry->model.set ("DX-8");
            entry->deviceOptions.set ("Dante card");
        }

        return entry;
    }

    class BOMWorkbook : public WorkbookTest
    {
    protected:
        // Uses EXPECT rather than ASSERT because a gtest ASSERT can only stand in a function
        // returning void. After a failed step it therefore goes on and the caller compares
        // whatever could be loaded.
        juce::MemoryBlock exportList (const juce::OwnedArray<XBOMItem>& list)
        {
            EXPECT_TRUE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("Harbour Hall", "Brenn", "Ada"));
            XBOMWorkbookRows::addRows (list);
            EXPECT_TRUE (XMSExcelBOMDocWriter::XgenerateBOMExcelFile (getTarget ("bom.xlsx").getFullPathName()));
            return loadPackage (getTarget ("bom.xlsx"));
        }

        // Resolves the cells' string positions through the shared strings of the same package. The
        // header rows are not part of the result, so index 0 is the first row added.
        static std::vector<juce::StringArray> rowsOf (const juce::MemoryBlock& package, const char* sheet)
        {
            return parseGeneratedRows (readPackageEntry (package, sheet),
                                       parseSharedStrings (readPackageEntry (package, sharedStringsPart)));
        }
    };
}

TEST_F (BOMWorkbook, FiveEquipmentRowsAreSharedStringRowsEightToTwelve)
{
    ASSERT_TRUE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("Harbour Hall", "Brenn", "Ada"));

    // Only the number and the input differ between the rows, so the later rows repeat texts that
    // the first one has already added.
    for (int i = 1; i <= 5; ++i)
        XMSExcelBOMDocWriter::XaddEquipmentRow ({ juce::String (i), "Amp", "Brenn", "DX-8", " ", "In " + juce::String (i), " " });

    XMSExcelBOMDocWriter::XaddCableRow (1, { "CAT6", "C-1", "10 m", "Stage" });
    ASSERT_TRUE (XMSExcelBOMDocWriter::XgenerateBOMExcelFile (getTarget ("bom.xlsx").getFullPathName()));

    const auto package = loadPackage (getTarget ("bom.xlsx"));
    const auto equipment = readPackageEntry (package, equipmentSheet);

    // The header takes rows 1 to 7, so five added rows end at 12.
    EXPECT_TRUE (equipment.contains ("<dimension ref=\"A1:G12\"/>"));
    // Texts 0 to 19 are the header's; the first row's new texts follow in column order.
    EXPECT_TRUE (equipment.contains ("<row r=\"8\" spans=\"1:6\" x14ac:dyDescent=\"0.45\"><c r=\"A8\" t=\"s\"><v>20</v></c>"
                                     "<c r=\"B8\" t=\"s\"><v>21</v></c><c r=\"C8\" t=\"s\"><v>16</v></c>"
                                     "<c r=\"D8\" t=\"s\"><v>22</v></c><c r=\"E8\" t=\"s\"><v>23</v></c>"
                                     "<c r=\"F8\" t=\"s\"><v>24</v></c><c r=\"G8\" t=\"s\"><v>23</v></c></row>"))
        << equipment;

    for (int r = 8; r <= 12; ++r)
    {
        const auto row = equipment.fromFirstOccurrenceOf ("<row r=\"" + juce::String (r) + "\" spans=\"1:6\" x14ac:dyDescent=\"0.45\">", false, false)
                             .upToFirstOccurrenceOf ("</row>", false, false);
        // Counts the string cells by removing their marker: t="s" is 5 characters long, so seven
        // cells shorten the row by 35. A row that is not found gives an empty text and a
        // difference of 0, which fails too.
        EXPECT_EQ (row.length() - row.replace ("t=\"s\"", "").length(), 7 * 5) << "row " << r << ": " << row;
    }

    EXPECT_FALSE (equipment.contains ("<row r=\"13\""));

    const auto cables = readPackageEntry (package, cableSheet);
    EXPECT_TRUE (cables.contains ("<dimension ref=\"A1:E8\"/>"));
    // The cable number is a plain number cell: it has no string marker, and its 1 is the value
    // itself, not a position. The texts after it are shared strings.
    EXPECT_TRUE (cables.contains ("<row r=\"8\" spans=\"1:5\" x14ac:dyDescent=\"0.45\"><c r=\"A8\"><v>1</v></c><c r=\"B8\" t=\"s\">"))
        << cables;
}

TEST_F (BOMWorkbook, EmptyBillKeepsTheTemplateSheetsAndTheTwentyHeaderTexts)
{
    const auto shipped = shippedTemplate();
    const juce::OwnedArray<XBOMItem> nothing;

    ASSERT_TRUE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ({}, {}, {}));
    // An empty list must add no row at all, not even a blank one, or the sheets would differ from
    // the template below.
    XBOMWorkbookRows::addRows (nothing);
    ASSERT_TRUE (XMSExcelBOMDocWriter::XgenerateBOMExcelFile (getTarget ("bom.xlsx").getFullPathName()));
    const auto package = loadPackage (getTarget ("bom.xlsx"));

    // The template's own dimensions already end at row 7.
    EXPECT_EQ (readPackageEntry (package, equipmentSheet), readPackageEntry (shipped, equipmentSheet));
    EXPECT_EQ (readPackageEntry (package, cableSheet), readPackageEntry (shipped, cableSheet));
    EXPECT_TRUE (readPackageEntry (package, equipmentSheet).contains ("<dimension ref=\"A1:G7\"/>"));
    EXPECT_TRUE (readPackageEntry (package, cableSheet).contains ("<dimension ref=\"A1:E7\"/>"));

    auto expected = headerTexts;
    // The empty project, company and author become blanks of one, two and three spaces. Their
    // different lengths keep them distinct, so all 20 texts are unique, as the counts checked
    // below require.
    expected.addArray ({ " ", "  ", "Author :", "   ", "Device Options" });
    const auto part = readPackageEntry (package, sharedStringsPart);

    EXPECT_EQ (parseSharedStrings (part), expected);
    EXPECT_TRUE (part.contains ("count=\"20\" uniqueCount=\"20\">")) << part;
}

TEST_F (BOMWorkbook, ProjectTextsEqualToHeaderTextsKeepTheirPositions)
{
    // The project and author repeat header text 1, and the company repeats header text 7. Merging
    // equal texts here would shift every position after them.
    ASSERT_TRUE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("Items", "Cable List", "Items"));
    XMSExcelBOMDocWriter::XaddEquipmentRow ({ "Items", " ", " ", " ", " ", "Cable List", " " });
    ASSERT_TRUE (XMSExcelBOMDocWriter::XgenerateBOMExcelFile (getTarget ("bom.xlsx").getFullPathName()));

    const auto package = loadPackage (getTarget ("bom.xlsx"));
    const auto texts = parseSharedStrings (readPackageEntry (package, sharedStringsPart));

    // The 20 header texts plus one: of the row's texts only the blank is new, since the header's
    // blanks were replaced by real project texts.
    ASSERT_EQ (texts.size(), 21);
    EXPECT_EQ (texts[1], "Items");
    EXPECT_EQ (texts[7], "Cable List");
    EXPECT_EQ (texts[15], "Items");
    EXPECT_EQ (texts[16], "Cable List");
    EXPECT_EQ (texts[18], "Items");
    EXPECT_EQ (texts[20], " ");
    // A row's text takes the first position that holds it: "Items" is at 1, 15 and 18 and resolves
    // to 1, and "Cable List" resolves to 7 rather than 16.
    EXPECT_TRUE (readPackageEntry (package, equipmentSheet).contains ("<c r=\"A8\" t=\"s\"><v>1</v></c>"));
    EXPECT_TRUE (readPackageEntry (package, equipmentSheet).contains ("<c r=\"F8\" t=\"s\"><v>7</v></c>"));
}

TEST_F (BOMWorkbook, AnItemOfSeveralEntriesShowsItsIdentityOnce)
{
    juce::OwnedArray<XBOMItem> list;
    // Both entries carry item number 3, which makes the second a continuation of the first. Only
    // the first has a cable.
    makeEntry (list, 3, "Stage rack", "Mic 1", 1)->wireType.set ("XLR");
    makeEntry (list, 3, "Stage rack", "Mic 2", 0);

    const auto package = exportList (list);
    const auto equipment = rowsOf (package, equipmentSheet);
    const auto cables = rowsOf (package, cableSheet);

    ASSERT_EQ (equipment.size(), 2u);
    EXPECT_EQ (equipment[0], juce::StringArray ({ "3", "Stage rack", "Brenn", "DX-8", "Dante card", "Mic 1", "Cable 1" }));
    // The continuation row blanks the number and the identity although the entry has them set.
    // Cable number 0 gives a blank cell here and no row in the cable sheet.
    EXPECT_EQ (equipment[1], juce::StringArray ({ " ", " ", " ", " ", " ", "Mic 2", " " }));
    ASSERT_EQ (cables.size(), 1u);
    EXPECT_EQ (cables[0], juce::StringArray ({ "1", "XLR", " ", " ", " " }));
}

TEST_F (BOMWorkbook, EntriesBecomeRowsByTheirItemAndCable)
{
    juce::OwnedArray<XBOMItem> list;
    makeEntry (list, 1, "Amp", "", 2);
    // A null entry has to be passed over without a row: five slots in the list give four equipment
    // rows.
    list.add (nullptr);
    makeEntry (list, 1, {}, "Line 2", 0);
    // The options are set to an empty text while the name, manufacturer and model are never set;
    // both kinds must come out as a blank. The negative cable number counts as no cable, like 0.
    makeEntry (list, 2, {}, "", -1)->deviceOptions.set ("");
    auto* cable = makeEntry (list, 2, {}, "Out 4", 5);
    cable->cableID.set ("C-5");
    cable->cableLength.set ("12 m");
    cable->cableDescription.set ("Amp & <stage> box");

    const auto package = exportList (list);
    const auto equipment = rowsOf (package, equipmentSheet);
    const auto cables = rowsOf (package, cableSheet);

    ASSERT_EQ (equipment.size(), 4u);
    // The input cell keeps an empty text as it is, unlike the identity cells, where a missing text
    // becomes one space.
    EXPECT_EQ (equipment[0], juce::StringArray ({ "1", "Amp", "Brenn", "DX-8", "Dante card", "", "Cable 2" }));
    EXPECT_EQ (equipment[1], juce::StringArray ({ " ", " ", " ", " ", " ", "Line 2", " " }));
    EXPECT_EQ (equipment[2], juce::StringArray ({ "2", " ", " ", " ", " ", "", " " })) << "missing texts are blanks";
    // The second entry of item 2 is a continuation even though the first one had no name, so the
    // item number decides and not the name.
    EXPECT_EQ (equipment[3], juce::StringArray ({ " ", " ", " ", " ", " ", "Out 4", "Cable 5" }));

    ASSERT_EQ (cables.size(), 2u);
    EXPECT_EQ (cables[0], juce::StringArray ({ "2", " ", " ", " ", " " }));
    EXPECT_EQ (cables[1], juce::StringArray ({ "5", " ", "C-5", "12 m", "Amp & <stage> box" }));
    // The parsed cell above shows the text as entered; this looks at the raw XML, where the
    // special characters must be escaped exactly once.
    EXPECT_TRUE (readPackageEntry (package, sharedStringsPart).contains ("<t>Amp &amp; &lt;stage&gt; box</t>"));
}

TEST_F (BOMWorkbook, PreparationRefusesAnApplicationFolderThatIsNotThere)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    const auto missing = sandbox.getHome().getChildFile ("missing");

    // An empty path, a relative one and an absolute one that does not exist. Each message ends
    // with its folder, so a message from an earlier turn cannot satisfy a later one.
    for (const auto& folder : { juce::String(), juce::String ("relative/folder"), missing.getFullPathName() })
    {
        settings.applicationDataFolder = folder;

        EXPECT_FALSE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("P", "C", "A")) << folder;
        EXPECT_TRUE (log.hasMessage ("XMSExcelDocWriter::XprepareTempDocument: Application data folder not found: " + folder))
            << folder;
    }

    // The refusal must not create the folder it was looking for, neither in the sandbox nor below
    // the current directory.
    EXPECT_FALSE (missing.exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
}

TEST_F (BOMWorkbook, PreparationReplacesTheWorkingFolder)
{
    // No sheet of this name comes from the template, so it can only survive if the new files are
    // unpacked over the old folder instead of replacing it.
    const auto stale = sandbox.getApplicationFolder().getChildFile ("BOM_Excel_temp/xl/worksheets/sheet9.xml");
    ASSERT_TRUE (stale.create().wasOk());

    ASSERT_TRUE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("P", "C", "A"));

    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (sandbox.getApplicationFolder().getChildFile ("BOM_Excel_temp/xl/worksheets/sheet1.xml").existsAsFile());
}

TEST_F (BOMWorkbook, DamagedTemplateFailsPreparationWithItsMessage)
{
    const auto shipped = shippedTemplate();
    // Makes an edit for one part of the package. The inner function captures copies because it is
    // called after this one has returned.
    const auto replace = [] (const juce::String& from, const juce::String& to)
    {
        return [from, to] (const juce::String& text) -> std::optional<juce::String> { return text.replace (from, to); };
    };
    // Answers with no text instead of a changed one, which stands for a package without that part.
    const auto drop = [] (const juce::String&) -> std::optional<juce::String> { return std::nullopt; };

    struct Case
    {
        const char* name;
        juce::MemoryBlock package;
        juce::String message;
    };

    // The first two packages cannot be unzipped. The others unzip but lack something the
    // preparation looks for: a sheet, a dimension ending at row 7, or the end of the sheet data.
    // Changing A1:G7 to A1:H7 is enough, since the marker is searched as exact text.
    const Case cases[] = {
        { "no template", {}, "XMSExcelDocWriter::XprepareTempDocument: Error unzip resource: BOM_Excel_xlsx" },
        { "not a zip", juce::MemoryBlock ("PK not really", 13),
          "XMSExcelDocWriter::XprepareTempDocument: Error unzip resource: BOM_Excel_xlsx" },
        { "no cable sheet", rebuildPackage (shipped, cableSheet, drop),
          "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate sheet file" },
        { "no G marker", rebuildPackage (shipped, equipmentSheet, replace ("A1:G7", "A1:H7")),
          "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate equipment dimension" },
        { "no E marker", rebuildPackage (shipped, cableSheet, replace ("A1:E7", "A1:F7")),
          "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate cable dimension" },
        { "no sheet data end", rebuildPackage (shipped, cableSheet, replace ("</sheetData>", "")),
          "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate sheet data" },
    };

    for (const auto& c : cases)
    {
        // A capture of its own for each case, so that the comparison below can demand exactly one
        // message and nothing left from the case before.
        XLogCapture caseLog;
        XScopedWorkbookTemplate damaged ("BOM_Excel_xlsx", c.package);

        EXPECT_FALSE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("P", "C", "A")) << c.name;
        EXPECT_EQ (caseLog.getMessages(), juce::StringArray (c.message)) << c.name;
    }
}

TEST_F (BOMWorkbook, FailedGenerationKeepsTheOldWorkbook)
{
    const auto target = getTarget ("bom.xlsx");
    const auto workingFolder = sandbox.getApplicationFolder().getChildFile ("BOM_Excel_temp");

    struct Case
    {
        const char* name;
        std::function<void()> damage;
        juce::String message;   // empty: the pack fails, which logs nothing
    };

    // To make a part unwritable, its file is deleted and a file "x" is created below the same
    // path. That turns the path into a folder, which cannot be opened for writing as a file.
    const Case cases[] = {
        { "working folder gone", [&] { workingFolder.deleteRecursively(); },
          "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: directory does not exists: BOM_Excel_temp" },
        { "shared strings not writable", [&] { workingFolder.getChildFile ("xl/sharedStrings.xml").deleteFile();
                                               workingFolder.getChildFile ("xl/sharedStrings.xml/x").create(); },
          "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: cannot create share string file" },
        { "equipment sheet not writable", [&] { workingFolder.getChildFile (equipmentSheet).deleteFile();
                                                workingFolder.getChildFile (juce::String (equipmentSheet) + "/x").create(); },
          "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: cannot create equipment file" },
        { "cable sheet not writable", [&] { workingFolder.getChildFile (cableSheet).deleteFile();
                                            workingFolder.getChildFile (juce::String (cableSheet) + "/x").create(); },
          "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: cannot create cable file" },
        { "target not replaceable", [&] { target.setReadOnly (true); }, {} },
    };

    for (const auto& c : cases)
    {
        // Each turn starts from a known old workbook and a freshly prepared working folder,
        // because the damage of the turn before is still in place.
        ASSERT_TRUE (target.replaceWithText ("the previous workbook"));
        ASSERT_TRUE (XMSExcelBOMDocWriter::XprepareBOMTempDocument ("P", "C", "A")) << c.name;
        XMSExcelBOMDocWriter::XaddEquipmentRow ({ "1", "Amp", " ", " ", " ", " ", " " });
        // The damage comes after a successful preparation and an added row, so that only the
        // generation can fail.
        c.damage();
        // Started after the preparation and the damage, so it holds only what the generation logs.
        XLogCapture caseLog;

        EXPECT_FALSE (XMSExcelBOMDocWriter::XgenerateBOMExcelFile (target.getFullPathName())) << c.name;
        EXPECT_EQ (target.loadFileAsString(), "the previous workbook") << c.name;
        EXPECT_EQ (caseLog.getMessages(), c.message.isEmpty() ? juce::StringArray() : juce::StringArray (c.message)) << c.name;
        // Lifts the read-only flag of the last case so the file can be changed and removed again;
        // for the other cases it has no effect.
        target.setReadOnly (false);
        XSaveTemporaries::removeBesides (target);
    }
}
