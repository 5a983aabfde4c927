#pragma once

#include "export/XSheetSlot.h"

#include <juce_core/juce_core.h>

/**
    The machinery every workbook writer shares. A workbook is never built from
    scratch: its template package is unpacked into a working folder below the
    application data folder, the writer rewrites the shared-string part and
    its data sheets there, and the whole folder is packed into the target.

    One workbook at a time, in one sequence: XprepareTempDocument (then the
    specific writer splits its sheets and registers its header texts), rows,
    then the specific writer writes its parts and calls XgenerateExcelFile.
    The shared-string table lives from one preparation to the next; the
    working folder stays on disk until the next preparation replaces it.

    Static operations over process-wide state, no lock: message thread only
    (the exports run from button handlers). Failures are logged at the error
    level where noted and returned as false; nothing is shown to the user.
*/
class XMSExcelDocWriter
{
public:
    XMSExcelDocWriter() = delete;

    /** Resets the shared-string table, then replaces the working folder
        (application data folder / folderName) with the unpacked template.
        Refuses, logging it, when the application data folder is not set or
        does not exist (the working folder is deleted with everything in it, so
        it must lie where it should); logs "Error unzip resource" when the
        template is missing or cannot be unpacked. The working folder is one
        of the data folder's own: a link in its place is removed (the link
        itself), and one on the way to it fails the preparation, logged. */
    static bool XprepareTempDocument (const juce::String& resourceName, const juce::String& folderName);

    /** Registers one reference to a cell text; returns the position of its
        first entry in the shared-string part. */
    static int XaddSharedString (const juce::String& text);

    /** Registers a text the template's header cells refer to by position: it
        gets an entry of its own, at the next position, whatever the table holds. */
    static int addHeaderString (const juce::String& text);

    /** A shared-string cell for the text, registering it now. */
    static XSheetCell textCell (const juce::String& text);

    /** Reads the template sheet file and splits it into the slot; on failure
        logs dimensionMessage (marker missing) or sheetDataMessage. */
    static bool splitSheet (XSheetSlot& slot, const juce::File& sheetFile,
                            const juce::String& dimensionMessage, const juce::String& sheetDataMessage);

    /** Saves one part of the working folder through the atomic save, written
        by writePart, as a file of the data folder (no link there followed:
        DataHolderFiles::saveDataFolderFile); logs failureMessage when it
        cannot be written whole. */
    static bool savePart (const juce::File& partFile, bool (*writePart) (juce::OutputStream&),
                          const juce::String& failureMessage);

    /** Writes the shared-string part; false when the stream refuses a write. */
    static bool XwriteSharedStrings (juce::OutputStream& out);

    /** Packs the working folder into the target file. A missing working folder
        is logged and gives false. The target is replaced only by a complete
        new package: on any failure an existing target is kept as it was. */
    static bool XgenerateExcelFile (const juce::String& targetPath, const juce::String& folderName);

    /** Packs every file below the folder (folders themselves are not entries)
        under its "/" path relative to the folder, deflated at level 9, into the
        target, through the atomic save. False for a missing folder, a target
        path that is not absolute, or any failed read or write; nothing logged. */
    static bool XzipFolder (const juce::String& targetPath, const juce::File& folder);

    /** The working folder: application data folder / folderName; a default
        File when the application data folder is not set (or not absolute). */
    static juce::File getWorkingFolder (const juce::String& folderName);
};
