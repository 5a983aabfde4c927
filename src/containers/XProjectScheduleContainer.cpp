/*
 * Turns the schedule's child entries into a configuration file for the devices, and serves a table
 * view that sorts, renames and removes them. A compile resolves the target path, passes a writing
 * callback to the data folder helper, and takes the MD5 text from the finished file only after
 * that helper reports success. Renaming and removing first check that the entry is a current
 * child. Their refusals go back as message texts, whereas compile problems go to the log or into a
 * result code and message.
 */
#include "containers/XProjectScheduleContainer.h"

#include "containers/ContainerEditors.h"
#include "containers/SortedChildren.h"
#include "containers/XContainerXMLNames.h"
#include "containers/XProjectScheduleComponent.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XDataHolderFiles.h"
#include "model/XObjectXMLNames.h"

namespace
{
    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }
}

XProjectScheduleContainer::XProjectScheduleContainer()
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::scheduleObject });
    setAllowedChildFamilies ({ XObjectFamily::projectRecord });
    XsetComponentLibraryKind (5);
}

XProjectScheduleContainer::~XProjectScheduleContainer() = default;

// The chained conditions stop at the first failed write, so no end tag follows a broken body. Both
// tags take the same element name and must be changed together.
bool XProjectScheduleContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::scheduler)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::scheduler, Framing::endTagEnd);
}

bool XProjectScheduleContainer::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                     juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = editorKind;
    auto editor = ContainerEditors::create (schedulerEditorTypeID, parentComponent, *this);

    if (editor == nullptr)
        return false;

    // The array owns the editor from here on, so the smart pointer has to let go of it or it would
    // be deleted twice.
    editors.add (editor.release());
    return true;
}

//==============================================================================
juce::File XProjectScheduleContainer::getConfigFile()
{
    const auto& folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

    // A relative folder counts as unset, because juce::File expects an absolute path. The empty
    // File returned here is what XcompileScheduler tests for.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder).getChildFile (XContainerXMLNames::ScheduleLine::fileName);
}

bool XProjectScheduleContainer::XcompileScheduler (juce::String& md5Text, int& resultCode, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    using namespace XContainerXMLNames;

    // Cleared before the first possible exit, so a failed compile cannot leave an older hash with
    // the caller. The result code and message are touched only when an entry's line fails, so the
    // caller must set their starting values.
    md5Text.clear();
    const auto target = getConfigFile();

    if (target == juce::File() || target.isDirectory())
    {
        logError ("XProjectScheduleContainer::XcompileScheduler: Cannot create config files. Scheduler NOT saved!");
        return false;
    }

    // The callback can answer only true or false. This flag, captured by reference, lets the code
    // after the save tell a failed entry line from any other failure.
    bool lineFailed = false;

    const auto writeFile = [this, &lineFailed] (juce::OutputStream& stream)
    {
        const juce::String opening = juce::String (configDeclaration) + "\n<" + configRoot + ">\n<"
                                       + ScheduleLine::list + ">\n";

        if (! XUtility::XwriteStringToStream (opening, stream))
            return false;

        // Children of another class are passed over. The first failed line ends the loop: if the
        // second of three entries fails, the third is not tried and the closing tags are not
        // written.
        for (auto* child : getChildren())
        {
            if (auto* entry = dynamic_cast<XProjectScheduleComponent*> (child))
            {
                if (! entry->XwriteScheduleConfigLine (stream))
                {
                    lineFailed = true;
                    return false;
                }
            }
        }

        // No line feed follows the last tag. The MD5 text covers the exact bytes, so even a change
        // of white space here gives a different hash.
        const juce::String closing = juce::String ("</") + ScheduleLine::list + ">\n</" + configRoot + ">";
        return XUtility::XwriteStringToStream (closing, stream);
    };

    try
    {
        if (! DataHolderFiles::saveDataFolderFile (target, writeFile))
        {
            if (lineFailed)
            {
                resultCode = lineWriteFailedCode;
                message << "\nError generating config file!";
            }
            else
            {
                logError ("XProjectScheduleContainer::XcompileScheduler: Cannot create config files. Scheduler NOT saved!");
            }

            return false;
        }
    }
    catch (...)
    {
        logError ("XProjectScheduleContainer::XcompileScheduler: Cannot schedule config files. Data NOT saved!");
        return false;
    }

    // Read back from the target itself, so this must follow the successful save; any earlier it
    // would describe the previous file.
    md5Text = XUtility::XgetFileMD5HexString (target);
    return true;
}

void XProjectScheduleContainer::XcollectScheduleComponents (juce::Array<XProjectScheduleComponent*>& list,
                                                            bool sortByName) const
{
    // The left entry comes as a reference and the right one as a pointer, as the entries' compare
    // methods take them. Start times 1000 and 2000 give -1, so the earlier one sorts first.
    const auto compare = [sortByName] (const XProjectScheduleComponent& a, const XProjectScheduleComponent* b)
    {
        return sortByName ? a.XcompareByName (b) : a.XcompareByStartDateTime (b);
    };

    insertChildrenAtListPlaces (getChildren(), list, compare);
}

namespace
{
    // Row numbers of the shared message table; each must stay in step with the text stored at that
    // row.
    constexpr int renameNotFoundRow = 273;
    constexpr int emptyNameRow = 274;
    constexpr int removeNotFoundRow = 278;
    constexpr int nameInUseRow = 279;

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }
}

bool XProjectScheduleContainer::XrenameScheduleComponent (XProjectScheduleComponent* entry,
                                                          const juce::String& newName, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (entry == nullptr || ! getChildren().contains (entry))
    {
        errorText = messageText (renameNotFoundRow);
        return false;
    }

    if (newName.isEmpty())
    {
        errorText = messageText (emptyNameRow);
        return false;
    }

    // Tested before the uniqueness check, so an unchanged name succeeds without reaching it and
    // the entry is left alone.
    if (newName == entry->XgetName())
        return true;

    // Used purely as a test: if the name comes back altered, it cannot be used as typed. The
    // altered proposal is dropped, and the user has to choose another.
    if (xmakeUniqueName (newName) != newName)
    {
        errorText = messageText (nameInUseRow);
        return false;
    }

    return entry->XreplaceName (newName);
}

bool XProjectScheduleContainer::XremoveScheduleComponent (XProjectScheduleComponent* entry, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (entry == nullptr || ! getChildren().contains (entry))
    {
        errorText = messageText (removeNotFoundRow);
        return false;
    }

    XremoveChild (entry);
    return true;
}
