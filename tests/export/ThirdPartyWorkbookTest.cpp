/*
 * Produces control list workbooks and reads the sheet and the shared strings back out of the
 * finished package. The writer is driven by static calls that build on each other: prepare loads
 * the template and sets the fixed texts, each added row extends the list, and generate writes the
 * file. Between these calls the unpacked template lies in a working folder, which the last test
 * damages on purpose.
 */
#include "WorkbookTestSupport.h"
#include "XScopedWorkbookTemplate.h"
#include "export/XMSExcel3rdPartyDocWriter.h"
#include "export/XWorkbookTemplateSource.h"

namespace
{
    // The path is valid inside the package and also below the working folder, where the last test
    // uses it.
    const char* const controlSheet = "xl/worksheets/sheet1.xml";
    const char* const sharedStringsPart = "xl/sharedStrings.xml";

    // Fifteen texts fill the columns A to O. Only the device name changes, so it tells the rows
    // apart.
    std::array<juce::String, 15> controlRow (const juce::String& device)
    {
        return { device, "Gain", "Input", "1", "-", "Level", "Hall gain", "Float 32 bit", "Read/Write",
                 "10", "-80", "100", "0", "TRUE", "FALSE" };
    }

    class ThirdPartyWorkbook : public WorkbookTest
    {
    protected:
        // Returns the whole package as bytes. A failed export is reported here, before a test
        // looks at its parts.
        juce::MemoryBlock generate()
        {
            EXPECT_TRUE (XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile (getTarget ("list.xlsx").getFullPathName()));
            return loadPackage (getTarget ("list.xlsx"));
        }
    };
}

TEST_F (ThirdPartyWorkbook, EmptyListHasTheTemplateSheetAndTheTwentyTwoHeaderTexts)
{
    // The template is fetched unchanged, as the generated sheet is compared with its sheet further
    // down.
    const auto shipped = XWorkbookTemplateSource::getInstance().getTemplate ("ThirdParty_Excel_xlsx");

    ASSERT_TRUE (XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument ({}, {}, {}));
    const auto package = generate();
    const auto part = readPackageEntry (package, sharedStringsPart);

    // The empty project texts show their defaults: position 2 stays empty, 3 becomes "N/A" and 5
    // becomes "Unknown". The remaining entries are fixed labels and headings.
    EXPECT_EQ (parseSharedStrings (part),
               juce::StringArray ({ "Project: ", "Company :", "", "N/A", "Author :", "Unknown", "Control Element List:",
                                    "Device Name", "Items", "Module", "In Ch.", "Ch./Band", "Parameter", "Control Name",
                                    "Data Type", "Capability", "Control Max", "Control Min", "Max (Raw)", "Min (Raw)",
                                    "Support Toggle", "Support Increment" }));
    EXPECT_TRUE (part.contains ("count=\"22\" uniqueCount=\"22\"><si><t>Project: </t></si><si><t>Company :</t></si>"
                                "<si><t></t></si><si><t>N/A</t></si>"))
        << part;
    // Without rows the sheet has to equal the one in the template, including its dimension that
    // ends at row 7.
    EXPECT_EQ (readPackageEntry (package, controlSheet), readPackageEntry (shipped, controlSheet));
    EXPECT_TRUE (readPackageEntry (package, controlSheet).contains ("<dimension ref=\"A1:O7\"/>"));
}

TEST_F (ThirdPartyWorkbook, ProjectTextsTakePositionsTwoThreeAndFive)
{
    // The author has the same text as the heading at position 9 and as the device name below. Both
    // fixed entries must stay, or every later heading would move and the template's cells would
    // show wrong texts.
    ASSERT_TRUE (XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument ("Harbour Hall", "Brenn", "Module"));
    XMSExcel3rdPartyDocWriter::XaddControlRow (controlRow ("Module"));
    const auto package = generate();
    const auto texts = parseSharedStrings (readPackageEntry (package, sharedStringsPart));

    EXPECT_EQ (texts[2], "Harbour Hall");
    EXPECT_EQ (texts[3], "Brenn");
    EXPECT_EQ (texts[5], "Module");
    EXPECT_EQ (texts[9], "Module");
    // A cell finds the text's first position.
    EXPECT_TRUE (readPackageEntry (package, controlSheet).contains ("<c r=\"A8\" t=\"s\"><v>5</v></c>"));
}

TEST_F (ThirdPartyWorkbook, ThreeRowsEndTheDimensionAtRowTen)
{
    ASSERT_TRUE (XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument ("P", "C", "A"));

    // Three rows after the template's row 7 end at row 10.
    for (const auto* device : { "Lumora 1", "Lumora 2", "Pelma" })
        XMSExcel3rdPartyDocWriter::XaddControlRow (controlRow (device));

    const auto package = generate();
    const auto sheet = readPackageEntry (package, controlSheet);
    const auto rows = parseGeneratedRows (sheet, parseSharedStrings (readPackageEntry (package, sharedStringsPart)));

    EXPECT_TRUE (sheet.contains ("<dimension ref=\"A1:O10\"/>"));

    for (int r = 8; r <= 10; ++r)
        EXPECT_TRUE (sheet.contains ("<row r=\"" + juce::String (r) + "\" spans=\"1:15\" x14ac:dyDescent=\"0.45\"><c r=\"A"
                                     + juce::String (r) + "\" t=\"s\">"))
            << r;

    ASSERT_EQ (rows.size(), 3u);
    // The cells hold positions, so they are turned back into texts through the shared strings
    // before the comparison. Index 2 is the third row, the one of "Pelma".
    EXPECT_EQ (rows[2], juce::StringArray (controlRow ("Pelma").data(), 15));
    EXPECT_TRUE (sheet.contains ("<c r=\"O10\" t=\"s\">"));
}

TEST_F (ThirdPartyWorkbook, DamagedTemplateOrWorkingFolderFailsWithItsMessage)
{
    const auto shipped = XWorkbookTemplateSource::getInstance().getTemplate ("ThirdParty_Excel_xlsx");
    // The edit gets the text of the sheet and returns the changed one. Returning no value leaves
    // the sheet out of the package.
    const auto change = [&shipped] (std::function<std::optional<juce::String> (const juce::String&)> edit)
    {
        return rebuildPackage (shipped, controlSheet, edit);
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock package;
        juce::String message;
    };

    // Each case damages something that is needed one step later than in the case before: the
    // package, the sheet file, its dimension, and the end of its data. The last case keeps the end
    // tag but moves it to the front, where it must not be accepted.
    const Case cases[] = {
        { "no template", {}, "XMSExcelDocWriter::XprepareTempDocument: Error unzip resource: ThirdParty_Excel_xlsx" },
        { "no sheet", change ([] (const juce::String&) { return std::optional<juce::String>(); }),
          "XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument: Cannot locate sheet file" },
        { "no O marker", change ([] (const juce::String& t) { return std::optional<juce::String> (t.replace ("A1:O7", "A1:P7")); }),
          "XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument: Cannot locate sheet dimension" },
        { "sheet data ends before the sheet views",
          change ([] (const juce::String& t) { return std::optional<juce::String> (t.replace ("</sheetData>", "")
                                                                                   .replace ("<sheetPr>", "<sheetPr></sheetData>")); }),
          "XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument: Cannot locate sheet data" },
    };

    for (const auto& c : cases)
    {
        // The log is new for each case, so the comparison below also proves that exactly one
        // message was written.
        XLogCapture caseLog;
        XScopedWorkbookTemplate damaged ("ThirdParty_Excel_xlsx", c.package);

        EXPECT_FALSE (XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument ("P", "C", "A")) << c.name;
        EXPECT_EQ (caseLog.getMessages(), juce::StringArray (c.message)) << c.name;
    }

    const auto workingFolder = sandbox.getApplicationFolder().getChildFile ("ThirdParty_Excel_temp");
    // Preparing has to succeed first, because the next two failures belong to generating.
    ASSERT_TRUE (XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument ("P", "C", "A"));
    // The sheet file is replaced by a folder of the same name with a file in it, so the sheet
    // cannot be written there.
    workingFolder.getChildFile (controlSheet).deleteFile();
    workingFolder.getChildFile (juce::String (controlSheet) + "/x").create();

    XLogCapture sheetLog;
    EXPECT_FALSE (XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile (getTarget ("list.xlsx").getFullPathName()));
    EXPECT_EQ (sheetLog.getMessages(),
               juce::StringArray ("XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile: cannot create equipment file"));

    // Now the working folder is missing altogether, which has to be reported with a message of its
    // own.
    workingFolder.deleteRecursively();
    XLogCapture folderLog;
    EXPECT_FALSE (XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile (getTarget ("list.xlsx").getFullPathName()));
    EXPECT_EQ (folderLog.getMessages(),
               juce::StringArray ("XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile: directory does not exists: ThirdParty_Excel_temp"));
    // Neither failed attempt may leave a workbook at the target.
    EXPECT_FALSE (getTarget ("list.xlsx").exists());
}
