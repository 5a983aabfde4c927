/*
 * Builds a workbook by unpacking a template package into a folder on disk, letting parts of it be
 * rewritten there and zipping the folder into the target. Two things carry data between the calls:
 * the one shared-string table, which collects texts while rows are made, and the working folder,
 * which holds the parts. Preparation empties the first and replaces the second, so it has to
 * precede every row, and the parts must be saved before packing, which takes the files as they lie
 * on disk.
 */
#include "export/XMSExcelDocWriter.h"
#include "export/XSharedStringTable.h"
#include "export/XWorkbookTemplateSource.h"
#include "foundation/LogEscaping.h"
#include "foundation/OwnedFolders.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XZipHelpers.h"
#include "model/XDataHolderFiles.h"

#include <algorithm>

namespace
{
    constexpr int packageCompressionLevel = 9;

    // The table is constructed at the first call and then lives as long as the process, so its
    // content passes from one call to the next until reset.
    XSharedStringTable& sharedStrings()
    {
        static XSharedStringTable table;
        return table;
    }

    // Every entry carries the same stamp, as spreadsheet programs write
    // theirs, so a package depends on its content alone.
    juce::Time getEntryTime()
    {
        // juce::Time counts months from 0, so this is 1 January 1980, the earliest date a zip
        // entry can hold.
        return juce::Time (1980, 0, 1, 0, 0, 0);
    }

    juce::Array<juce::File> getFilesToPack (const juce::File& folder)
    {
        // Linked folders are not descended into, so the search stays within the folder's own tree.
        auto files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);

        // Path order puts "[Content_Types].xml" first, where readers look for it.
        std::sort (files.begin(), files.end(), [&folder] (const juce::File& a, const juce::File& b)
        {
            // The search returns files in no promised order; sorting fixes it. "[" sorts before
            // "_" and the lower-case letters, hence before names such as "_rels" and "xl".
            return a.getRelativePathFrom (folder) < b.getRelativePathFrom (folder);
        });

        return files;
    }
}

bool XMSExcelDocWriter::XprepareTempDocument (const juce::String& resourceName, const juce::String& folderName)
{
    // This comes before any check, so even a refused preparation drops the old texts, and
    // positions handed out earlier no longer hold.
    sharedStrings().reset();

    const auto workingFolder = getWorkingFolder (folderName);

    if (workingFolder == juce::File() || ! workingFolder.getParentDirectory().isDirectory())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XMSExcelDocWriter::XprepareTempDocument: Application data folder not found: "
                                         + XSystemSettings::XgetSystemSettings().applicationDataFolder);
        return false;
    }

    // A link in the folder's place goes, never what it leads to; the folder is
    // then made anew as one of the data folder's own.
    if (workingFolder.exists() || workingFolder.isSymbolicLink())
        workingFolder.deleteRecursively();

    // An unknown template arrives as an empty block, not as an error. The block stays alive in
    // this scope because the unpacking below reads its bytes directly.
    const auto packageData = XWorkbookTemplateSource::getInstance().getTemplate (resourceName);

    // A folder that cannot be made logs its own reason and then falls through to the general
    // message below, so that case leaves two log entries.
    if (const auto made = OwnedFolders::makeFolder (DataHolderFiles::getDataFolder(), workingFolder); made.failed())
        XUtility::XlogMessageString (XUtility::XlogError, "XMSExcelDocWriter::XprepareTempDocument: "
                                                              + XUtility::escapeForLog (made.getErrorMessage()));
    else if (XUtility::XunzipDataToFolder (packageData.getData(), packageData.getSize(), workingFolder))
        return true;

    XUtility::XlogMessageString (XUtility::XlogError,
                                 "XMSExcelDocWriter::XprepareTempDocument: Error unzip resource: " + resourceName);
    return false;
}

int XMSExcelDocWriter::XaddSharedString (const juce::String& text)
{
    return sharedStrings().add (text);
}

int XMSExcelDocWriter::addHeaderString (const juce::String& text)
{
    return sharedStrings().addFixed (text);
}

XSheetCell XMSExcelDocWriter::textCell (const juce::String& text)
{
    // Each call counts one more reference, so call it once for each cell that is really written.
    return XSheetCell::sharedString (XaddSharedString (text));
}

bool XMSExcelDocWriter::splitSheet (XSheetSlot& slot, const juce::File& sheetFile,
                                    const juce::String& dimensionMessage, const juce::String& sheetDataMessage)
{
    // A file that cannot be read loads as an empty text, in which the marker is not found, so it
    // is reported with dimensionMessage.
    switch (slot.split (sheetFile.loadFileAsString()))
    {
        case XSheetSlot::SplitResult::ok:
            return true;
        case XSheetSlot::SplitResult::dimensionMissing:
            XUtility::XlogMessageString (XUtility::XlogError, dimensionMessage);
            return false;
        case XSheetSlot::SplitResult::sheetDataMissing:
            XUtility::XlogMessageString (XUtility::XlogError, sheetDataMessage);
            return false;
    }

    return false;
}

bool XMSExcelDocWriter::savePart (const juce::File& partFile, bool (*writePart) (juce::OutputStream&),
                                  const juce::String& failureMessage)
{
    // writePart is a plain function pointer and can capture nothing: the writer it names has to
    // find its data in static state.
    if (DataHolderFiles::saveDataFolderFile (partFile, writePart))
        return true;

    XUtility::XlogMessageString (XUtility::XlogError, failureMessage);
    return false;
}

bool XMSExcelDocWriter::XwriteSharedStrings (juce::OutputStream& out)
{
    return sharedStrings().write (out);
}

bool XMSExcelDocWriter::XgenerateExcelFile (const juce::String& targetPath, const juce::String& folderName)
{
    const auto workingFolder = getWorkingFolder (folderName);

    // Only the folder's presence is checked here. Whether its parts were saved is known from the
    // results of savePart, which the caller has to heed first.
    if (workingFolder != juce::File() && workingFolder.isDirectory())
        return XzipFolder (targetPath, workingFolder);

    XUtility::XlogMessageString (XUtility::XlogError,
                                 "XMSExcelDocWriter::XgenerateExcelFile: directory does not exists: " + folderName);
    return false;
}

bool XMSExcelDocWriter::XzipFolder (const juce::String& targetPath, const juce::File& folder)
{
    // The target path is tested before a juce::File is made from it, since that constructor
    // expects an absolute path.
    if (folder == juce::File() || ! folder.isDirectory() || ! juce::File::isAbsolutePath (targetPath))
        return false;

    juce::ZipFile::Builder builder;

    for (const auto& file : getFilesToPack (folder))
    {
        auto source = file.createInputStream();

        if (source == nullptr)
            return false;

        // The builder takes ownership of the stream, hence release(). Zip entry names use forward
        // slashes, so a Windows path "xl\worksheets\sheet1.xml" is stored as
        // "xl/worksheets/sheet1.xml".
        builder.addEntry (source.release(), packageCompressionLevel,
                          file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), getEntryTime());
    }

    // The builder ignores refused writes: it writes to memory, and the
    // checked save takes the finished package.
    juce::MemoryOutputStream package;

    // The sources are read here, before the target is touched, so an unreadable part ends the
    // export with the old target still in place. The null argument means no progress is reported.
    if (! builder.writeToStream (package, nullptr))
        return false;

    return XUtility::XsaveFileAtomically (juce::File (targetPath), [&package] (juce::OutputStream& out)
    {
        return out.write (package.getData(), package.getDataSize());
    });
}

juce::File XMSExcelDocWriter::getWorkingFolder (const juce::String& folderName)
{
    const auto& applicationFolder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

    if (applicationFolder.isEmpty() || ! juce::File::isAbsolutePath (applicationFolder))
        return {};

    // folderName should be a plain name: getChildFile returns an absolute path as it is, which
    // would lead out of the data folder.
    return juce::File (applicationFolder).getChildFile (folderName);
}
