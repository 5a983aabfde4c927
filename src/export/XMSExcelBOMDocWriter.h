#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    The bill-of-material workbook: an "Equipment List" sheet of seven columns
    (Items, Device Name, Manufacturer, Model/Part, Device Options, Input
    Connections, Related Cable Item) and a "Cable List" sheet of five (Cable #,
    Wire Type, Cable ID, Cable Length, Description), each below the template's
    header rows 1 to 7, filled in from the template "BOM_Excel_xlsx" in the
    working folder "BOM_Excel_temp".

    Sequence: XprepareBOMTempDocument, the rows (XBOMWorkbookRows turns the
    project's list into them), XgenerateBOMExcelFile. The header texts take
    shared-string positions 0 to 19, the project's name, company and author
    among them (" ", "  " and "   " when empty, so each keeps a position of its
    own), in the current GUI language.

    Static operations over process-wide state: message thread only. Every
    failure is logged at the error level and returned as false.
*/
class XMSExcelBOMDocWriter
{
public:
    XMSExcelBOMDocWriter() = delete;

    /** Unpacks the template, splits both sheets and registers the twenty header texts. */
    static bool XprepareBOMTempDocument (const juce::String& projectName, const juce::String& companyName,
                                         const juce::String& author);

    /** Adds an equipment row: seven shared-string cells, columns A to G. */
    static void XaddEquipmentRow (const std::array<juce::String, 7>& texts);

    /** Adds a cable row: the cable number in column A as a number cell, the
        four texts in columns B to E as shared strings. */
    static void XaddCableRow (int cableNumber, const std::array<juce::String, 4>& texts);

    /** Write the sheet files; false when the stream refuses a write. */
    static bool XwriteEquipmentSheet (juce::OutputStream& out);
    static bool XwriteCableSheet (juce::OutputStream& out);

    /** Writes the shared-string part and both sheets into the working folder,
        then packs it into the target. An existing target is replaced only by
        a complete new workbook. */
    static bool XgenerateBOMExcelFile (const juce::String& targetPath);
};
