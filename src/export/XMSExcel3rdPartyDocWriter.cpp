/*
 * Fills the control list workbook from its unpacked template. Preparation splits the template
 * sheet into a process-wide XSheetSlot and registers the header texts; rows then gather in that
 * slot, and generation writes the shared strings and the sheet over their template parts before
 * the folder is packed. Slot and strings outlive a single call, so each workbook has to begin with
 * preparation.
 */
#include "export/XMSExcel3rdPartyDocWriter.h"
#include "export/XMSExcelDocWriter.h"
#include "export/XSheetSlot.h"
#include "foundation/XLog.h"
#include "text/XTextTables.h"

namespace
{
    const char* const resourceName = "ThirdParty_Excel_xlsx";
    const char* const folderName = "ThirdParty_Excel_temp";
    const char* const sharedStringsPath = "xl/sharedStrings.xml";
    const char* const controlSheetPath = "xl/worksheets/sheet1.xml";

    constexpr int projectLabelRow = 298;    // "Project: ", position 0
    constexpr int companyLabelRow = 569;    // "Company :", position 1
    constexpr int authorLabelRow = 401;     // "Author :", position 4

    // GUI rows of header positions 6 to 21: "Control Element List:", then the
    // column headings "Device Name" to "Support Increment".
    constexpr std::array<int, 16> listHeaderRows { 564, 131, 506, 547, 548, 549, 550, 493,
                                                   494, 159, 474, 475, 495, 496, 497, 498 };

    // Column O is the fifteenth, which matches the span 1:15 and the fifteen texts of
    // XaddControlRow; a change in the number of columns has to touch all three.
    XSheetSlot& controlSheet()
    {
        static XSheetSlot slot ("<dimension ref=\"A1:O", "1:15");
        return slot;
    }

    juce::String orFiller (const juce::String& text, const char* filler)
    {
        return text.isEmpty() ? juce::String (filler) : text;
    }

    // The order of the calls fixes the shared-string positions: labels at 0 and 1, project name 2,
    // company 3, author label 4, author 5, then the sixteen list headings at 6 to 21. A text
    // added, dropped or moved here shifts all that follow, and the header cells would show the
    // wrong texts.
    void registerHeaderTexts (const juce::String& projectName, const juce::String& companyName,
                              const juce::String& author)
    {
        XMSExcelDocWriter::addHeaderString (XUtility::XgetGUIText (projectLabelRow));
        XMSExcelDocWriter::addHeaderString (XUtility::XgetGUIText (companyLabelRow));
        XMSExcelDocWriter::addHeaderString (projectName);
        XMSExcelDocWriter::addHeaderString (orFiller (companyName, "N/A"));
        XMSExcelDocWriter::addHeaderString (XUtility::XgetGUIText (authorLabelRow));
        XMSExcelDocWriter::addHeaderString (orFiller (author, "Unknown"));

        for (const int row : listHeaderRows)
            XMSExcelDocWriter::addHeaderString (XUtility::XgetGUIText (row));
    }
}

bool XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument (const juce::String& projectName,
                                                              const juce::String& companyName,
                                                              const juce::String& author)
{
    if (! XMSExcelDocWriter::XprepareTempDocument (resourceName, folderName))
        return false;

    // The slot is static, so without this it would still hold what an earlier workbook left in it.
    controlSheet().reset();

    const auto sheetFile = XMSExcelDocWriter::getWorkingFolder (folderName).getChildFile (controlSheetPath);

    if (! sheetFile.existsAsFile())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument: Cannot locate sheet file");
        return false;
    }

    // Has to read the sheet file now, because generation later writes the finished sheet to the
    // same path.
    if (! XMSExcelDocWriter::splitSheet (controlSheet(), sheetFile,
                                         "XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument: Cannot locate sheet dimension",
                                         "XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument: Cannot locate sheet data"))
        return false;

    // Comes before any row is added, since row texts go into the same string table and would
    // otherwise take the header positions.
    registerHeaderTexts (projectName, companyName, author);
    return true;
}

void XMSExcel3rdPartyDocWriter::XaddControlRow (const std::array<juce::String, 15>& texts)
{
    std::vector<XSheetCell> cells;

    // Every text gets a cell, even an empty one, so later texts stay in their own columns.
    for (const auto& text : texts)
        cells.push_back (XMSExcelDocWriter::textCell (text));

    controlSheet().addRow (cells);
}

bool XMSExcel3rdPartyDocWriter::XwriteControlSheet (juce::OutputStream& out)
{
    return controlSheet().write (out);
}

bool XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile (const juce::String& targetPath)
{
    const auto workingFolder = XMSExcelDocWriter::getWorkingFolder (folderName);

    // Without the unpacked template folder there is nothing to write into or to pack, so
    // generation stops before touching the target.
    if (workingFolder == juce::File() || ! workingFolder.isDirectory())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile: directory does not exists: "
                                         + juce::String (folderName));
        return false;
    }

    // Each step runs only when the one before succeeded. Packing comes last, so a part that could
    // not be written never leads to a new target file.
    return XMSExcelDocWriter::savePart (workingFolder.getChildFile (sharedStringsPath), XMSExcelDocWriter::XwriteSharedStrings,
                                        "XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile: cannot create share string file")
        && XMSExcelDocWriter::savePart (workingFolder.getChildFile (controlSheetPath), XwriteControlSheet,
                                        "XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile: cannot create equipment file")
        && XMSExcelDocWriter::XgenerateExcelFile (targetPath, folderName);
}
