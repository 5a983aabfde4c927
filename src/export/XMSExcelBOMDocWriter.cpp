/*
 * Fills a workbook of two sheets, equipment and cables, from its unpacked template. Each sheet has
 * its own process-wide XSheetSlot, while the texts of both go into one shared-string table.
 * Preparation resets the slots, splits both template sheets into them and registers the header
 * texts; the row methods then add cells, and generation writes the three parts back and packs the
 * folder. Rows of the two sheets may be added in any mix, as each slot keeps its own.
 */
#include "export/XMSExcelBOMDocWriter.h"
#include "export/XMSExcelDocWriter.h"
#include "export/XSheetSlot.h"
#include "foundation/XLog.h"
#include "text/XTextTables.h"

namespace
{
    const char* const resourceName = "BOM_Excel_xlsx";
    const char* const folderName = "BOM_Excel_temp";
    const char* const sharedStringsPath = "xl/sharedStrings.xml";
    const char* const equipmentSheetPath = "xl/worksheets/sheet1.xml";
    const char* const cableSheetPath = "xl/worksheets/sheet2.xml";
    const char* const sheetDataMessage = "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate sheet data";

    // GUI rows of header positions 0 to 14: "Equipment List", "Items", "Device Name",
    // "Manufacturer", "Model/Part", "Input Connections", "Related Cable Item",
    // "Cable List", "Cable #", "Wire Type", "Cable ID", "Cable Length",
    // "Description", "Project: ", "Company :".
    constexpr std::array<int, 15> leadingHeaderRows { 566, 506, 131, 111, 152, 555, 567, 568, 556, 557, 147, 558, 559, 298, 569 };
    constexpr int authorLabelRow = 401;     // "Author :", position 17
    constexpr int deviceOptionsRow = 831;   // "Device Options", position 19

    // Built on first use and kept until the process ends, so rows added by one call are still
    // there when XwriteEquipmentSheet runs.
    XSheetSlot& equipmentSheet()
    {
        static XSheetSlot slot ("<dimension ref=\"A1:G", "1:6");
        return slot;
    }

    // Five columns, A to E: the cable number and the four texts of XaddCableRow.
    XSheetSlot& cableSheet()
    {
        static XSheetSlot slot ("<dimension ref=\"A1:E", "1:5");
        return slot;
    }

    juce::String orFiller (const juce::String& text, const char* filler)
    {
        return text.isEmpty() ? juce::String (filler) : text;
    }

    // Registration order gives the positions: the leading rows take 0 to 14, project name 15,
    // company 16, author label 17, author 18 and the device options heading 19. Moving that last
    // heading in among the leading rows would shift every position after it.
    void registerHeaderTexts (const juce::String& projectName, const juce::String& companyName,
                              const juce::String& author)
    {
        for (const int row : leadingHeaderRows)
            XMSExcelDocWriter::addHeaderString (XUtility::XgetGUIText (row));

        // The fillers are one, two and three spaces, so three empty values still give three
        // different texts.
        XMSExcelDocWriter::addHeaderString (orFiller (projectName, " "));
        XMSExcelDocWriter::addHeaderString (orFiller (companyName, "  "));
        XMSExcelDocWriter::addHeaderString (XUtility::XgetGUIText (authorLabelRow));
        XMSExcelDocWriter::addHeaderString (orFiller (author, "   "));
        XMSExcelDocWriter::addHeaderString (XUtility::XgetGUIText (deviceOptionsRow));
    }
}

bool XMSExcelBOMDocWriter::XprepareBOMTempDocument (const juce::String& projectName, const juce::String& companyName,
                                                    const juce::String& author)
{
    if (! XMSExcelDocWriter::XprepareTempDocument (resourceName, folderName))
        return false;

    // Both slots are reset before the checks below, so a preparation that fails there leaves no
    // rows of an earlier workbook behind.
    equipmentSheet().reset();
    cableSheet().reset();

    const auto workingFolder = XMSExcelDocWriter::getWorkingFolder (folderName);
    const auto equipmentFile = workingFolder.getChildFile (equipmentSheetPath);
    const auto cableFile = workingFolder.getChildFile (cableSheetPath);

    // Both files are checked before either is split, so a missing cable sheet is noticed before
    // the equipment slot is filled.
    if (! equipmentFile.existsAsFile() || ! cableFile.existsAsFile())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate sheet file");
        return false;
    }

    // The cable sheet is split only when the equipment sheet was. If either fails, no header text
    // is registered.
    if (! XMSExcelDocWriter::splitSheet (equipmentSheet(), equipmentFile,
                                         "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate equipment dimension",
                                         sheetDataMessage)
        || ! XMSExcelDocWriter::splitSheet (cableSheet(), cableFile,
                                            "XMSExcelBOMDocWriter::XprepareBOMTempDocument: Cannot locate cable dimension",
                                            sheetDataMessage))
        return false;

    // Must stay ahead of the first row: cell texts are registered in the same table, and a row
    // added earlier would take the positions meant for the headers.
    registerHeaderTexts (projectName, companyName, author);
    return true;
}

void XMSExcelBOMDocWriter::XaddEquipmentRow (const std::array<juce::String, 7>& texts)
{
    std::vector<XSheetCell> cells;

    // One cell per text in array order, A to G, so a column that should look empty still needs its
    // entry; XBOMWorkbookRows passes a single space for it.
    for (const auto& text : texts)
        cells.push_back (XMSExcelDocWriter::textCell (text));

    equipmentSheet().addRow (cells);
}

void XMSExcelBOMDocWriter::XaddCableRow (int cableNumber, const std::array<juce::String, 4>& texts)
{
    // The number goes in as a numeric cell and not as a text, so it takes no place among the
    // shared strings. Cable 3 with four texts gives five cells: 3 in column A, the texts in B to
    // E.
    std::vector<XSheetCell> cells { XSheetCell::number (cableNumber) };

    for (const auto& text : texts)
        cells.push_back (XMSExcelDocWriter::textCell (text));

    cableSheet().addRow (cells);
}

bool XMSExcelBOMDocWriter::XwriteEquipmentSheet (juce::OutputStream& out)
{
    return equipmentSheet().write (out);
}

// Handed to savePart as the writer of the second sheet, like XwriteEquipmentSheet for the first;
// both write whatever their slot holds at that moment.
bool XMSExcelBOMDocWriter::XwriteCableSheet (juce::OutputStream& out)
{
    return cableSheet().write (out);
}

// Writes over the template sheets that preparation has split, so the next workbook needs them
// unpacked again, which XprepareBOMTempDocument does as its first step. The chain ends at the
// first part that fails, and the target is only reached once all three parts are in place.
bool XMSExcelBOMDocWriter::XgenerateBOMExcelFile (const juce::String& targetPath)
{
    const auto workingFolder = XMSExcelDocWriter::getWorkingFolder (folderName);

    if (workingFolder == juce::File() || ! workingFolder.isDirectory())
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: directory does not exists: "
                                                              + juce::String (folderName));
        return false;
    }

    // The shared strings can go first: every text was registered with its row.
    return XMSExcelDocWriter::savePart (workingFolder.getChildFile (sharedStringsPath), XMSExcelDocWriter::XwriteSharedStrings,
                                        "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: cannot create share string file")
        && XMSExcelDocWriter::savePart (workingFolder.getChildFile (equipmentSheetPath), XwriteEquipmentSheet,
                                        "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: cannot create equipment file")
        && XMSExcelDocWriter::savePart (workingFolder.getChildFile (cableSheetPath), XwriteCableSheet,
                                        "XMSExcelBOMDocWriter::XgenerateBOMExcelFile: cannot create cable file")
        && XMSExcelDocWriter::XgenerateExcelFile (targetPath, folderName);
}
