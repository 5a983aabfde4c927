#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    The third-party control list: one "Control Elements" sheet of fifteen
    columns (Device Name, Items, Module, In Ch., Ch./Band, Parameter, Control
    Name, Data Type, Capability, Control Max, Control Min, Max (Raw), Min (Raw),
    Support Toggle, Support Increment) below the template's header rows 1 to 7,
    filled in from the template "ThirdParty_Excel_xlsx" in the working folder
    "ThirdParty_Excel_temp". The caller supplies the texts of every row.

    Sequence: Xprepare3rdPartyTempDocument, XaddControlRow per control element,
    Xgenerate3rdPartyExcelFile. The header texts take shared-string positions 0
    to 21, the project's name (as it is), company ("N/A" when empty) and
    author ("Unknown" when empty) among them, in the current GUI language.

    Static operations over process-wide state: message thread only. Every
    failure is logged at the error level and returned as false.
*/
class XMSExcel3rdPartyDocWriter
{
public:
    XMSExcel3rdPartyDocWriter() = delete;

    /** Unpacks the template, splits the sheet and registers the twenty-two header texts. */
    static bool Xprepare3rdPartyTempDocument (const juce::String& projectName, const juce::String& companyName,
                                              const juce::String& author);

    /** Adds a row: fifteen shared-string cells, columns A to O. */
    static void XaddControlRow (const std::array<juce::String, 15>& texts);

    /** Writes the sheet file; false when the stream refuses a write. */
    static bool XwriteControlSheet (juce::OutputStream& out);

    /** Writes the shared-string part and the sheet into the working folder,
        then packs it into the target. An existing target is replaced only by
        a complete new workbook. */
    static bool Xgenerate3rdPartyExcelFile (const juce::String& targetPath);
};
