/*
 * Turns a panel into an HTML page and a matching JavaScript object list. The public entry points
 * check the name and the folders, then have both texts built in memory by the children in display
 * order, and only then save the two files. The page index ties the two together: it is written
 * into the list, names the list's file and is what the page's script link refers to, so it
 * advances only after both files are saved. The server configuration is a separate walk over the
 * same ordered children.
 */
#include "containers/XControlPanelWebContainer.h"

#include "containers/XWebPageFileName.h"
#include "foundation/XEditions.h"
#include "foundation/LogEscaping.h"
#include "foundation/OwnedFolders.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XNamedComponent.h"
#include "model/XSharedConstantTables.h"

#include <algorithm>
#include <exception>

namespace
{
    constexpr const char* logPrefix = "XControlPanelWebContainer::XgenerateContainerWebFiles: ";

    /** How the log and the user are told which control of a page failed: its name when it has one, its
        definition when it has one, and its component identifier. */
    juce::String describeControl (XSizableComponent& control)
    {
        juce::StringArray parts;

        // A control that is no named component, or has an empty name, is described without one.
        // The identifier is added in every case, so the description is never empty: "Gain" FADER
        // (id 12), or just (id 12).
        if (auto* named = dynamic_cast<XNamedComponent*> (&control); named != nullptr && named->XgetName().isNotEmpty())
            parts.add ("\"" + XUtility::escapeForLog (named->XgetName()) + "\"");

        if (const auto definition = control.XgetDefinitionName(); definition.isNotEmpty())
            parts.add (XUtility::escapeForLog (definition));

        parts.add ("(id " + juce::String (control.XgetComponentID()) + ")");
        return parts.joinIntoString (" ");
    }

    /** Logs the line for a page that cannot be written and gives the failure, which names the page. */
    juce::Result refusePage (const juce::String& pageName, const juce::String& reason)
    {
        // The log line carries only the reason, while the returned failure also names the page,
        // since it is read without the log around it.
        XUtility::XlogMessageString (XUtility::XlogError, logPrefix + reason);
        return juce::Result::fail (XControlPanelWebContainer::describePage (pageName) + ": " + reason);
    }

    constexpr const char* cannotCreateFiles = "Cannot create web files. Web Panel NOT saved!";

    /** The page up to the first control: head, title, header, home button. */
    void writePageStart (juce::OutputStream& page, const juce::String& panelName, int pageIndex)
    {
        // The name is the user's free text: as markup it could end the title or open a script.
        const auto shownName = XUtility::XencodeXMLEntities (panelName);

        page << "<!DOCTYPE html>\n<html lang=\"en\">\n"
             << "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; "
                "initial-scale=1.0; maximum-scale=1.0;\">\n"
             << "<title>" << XUtility::XgetCurrentEditionKey() << " Web Control - " << shownName << "</title>\n";

        // Style sheets and scripts are linked relative to the page, so their folders must lie
        // beside it in the web folder.
        const auto linkStyleSheet = [&page] (const juce::String& name)
        {
            page << "<link rel=\"stylesheet\" href=\"" << XSharedConstants::XwebStylesFolder << "/" << name
                 << "\" type=\"text/css\" />\n";
        };

        const auto loadScript = [&page] (const juce::String& name)
        {
            page << "<script src=\"" << XSharedConstants::XwebJavascriptFolder << "/" << name << "\"> </script>\n";
        };

        linkStyleSheet (XSharedConstants::webHomeStyleSheet);

        for (const auto* kind : XSharedConstants::webItemKinds)
            linkStyleSheet (juce::String (kind) + ".css");

        loadScript (XSharedConstants::webCoreScript);
        // The object list defines XscreenInit, which the body calls on load, so a page without its
        // list would not start. Its name is built from the same index that generateWebFiles uses
        // when saving it.
        loadScript (XControlPanelWebContainer::getObjectListFileName (pageIndex));

        for (const auto* kind : XSharedConstants::webItemKinds)
            loadScript (juce::String (kind) + ".js");

        page << "</head>\n"
             << "<body bgcolor=\"black\" onload=\"XscreenInit()\">\n"
             << "<div class=\"XPageHeader\">\nPage - " << shownName << "\n</div>\n"
             << "<input class=\"XHomeButton\" type=\"button\" value=\"Home\" onClick=\"window.location='index.html'\">\n"
             << "<div>\n";
    }

    void writeNoControlHints (juce::OutputStream& page)
    {
        page << "<div class=\"XMessage\">\n<p>No control object defined!</p></div>\n"
             << "<div class=\"XMessage\">\n<p>Please use \""
             << XUtility::XgetCurrentEditionRecord().productName
             << "\" to setup web control page</p></div>\n";
    }

    // The web folder is one of the application's own: no link in it is written through.
    bool saveWebFile (const juce::File& webFolder, const juce::File& file, const juce::MemoryOutputStream& content)
    {
        // The result of the write is handed back to the saver, so that a short write counts as a
        // failed save.
        return XUtility::saveOwnedFile (webFolder, file, [&content] (juce::OutputStream& out)
        {
            return out.write (content.getData(), content.getDataSize());
        });
    }
}

XControlPanelWebContainer::XControlPanelWebContainer()
    : XControlPanelContainer (kindBit, getDefaultSizeChoices(), defaultCanvasWidth, defaultCanvasHeight)
{
}

bool XControlPanelWebContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::webPanel, flag1, flag2, flag3);
}

juce::String XControlPanelWebContainer::describePage (const juce::String& pageName)
{
    return "Web page \"" + XUtility::escapeForLog (pageName) + "\"";
}

juce::String XControlPanelWebContainer::getObjectListFileName (int pageIndex)
{
    return "XObjectList_" + juce::String (pageIndex) + ".js";
}

//==============================================================================
bool XControlPanelWebContainer::XgenerateContainerWebFiles (const juce::File& webFolder, ParameterPageMap& pages,
                                                            int& pageIndex)
{
    // Drops the reason; a caller that has to tell the user what failed needs generateWebFiles.
    return generateWebFiles (webFolder, pages, pageIndex).wasOk();
}

juce::Result XControlPanelWebContainer::generateWebFiles (const juce::File& webFolder, ParameterPageMap& pages,
                                                          int& pageIndex)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (XgetName().isEmpty())
    {
        // Returned directly and not through refusePage, which would quote an empty page name.
        const juce::String reason ("Web page name is null or empty string. Web Panel NOT saved!");
        XUtility::XlogMessageString (XUtility::XlogError, logPrefix + reason);
        return juce::Result::fail (reason);
    }

    const auto scriptFolder = webFolder.getChildFile (XSharedConstants::XwebJavascriptFolder);

    // A default-constructed File means that no folder was given; it is tested first, so
    // createDirectory is not tried on it.
    if (webFolder == juce::File() || ! webFolder.createDirectory())
        return refusePage (XgetName(), cannotCreateFiles);

    // The object lists' folder is one of the web folder's own, not a link to elsewhere.
    if (const auto made = OwnedFolders::makeFolder (webFolder, scriptFolder); made.failed())
        return refusePage (XgetName(), XUtility::escapeForLog (made.getErrorMessage()) + ". " + cannotCreateFiles);

    // Everything is collected here first, so a control that fails halfway leaves the files on disk
    // as they were.
    juce::MemoryOutputStream page, objectList;

    try
    {
        // A failure from here is already logged and already names the page and control; passing it
        // through refusePage would log it twice.
        if (const auto written = writeWebFiles (pages, pageIndex, page, objectList); written.failed())
            return written;
    }
    catch (const std::exception&)
    {
        // An exception from a child becomes an ordinary failure, and as the index is passed to
        // writeWebFiles by value, it is still unchanged.
        return refusePage (XgetName(), "Exception detected");
    }

    // The page name comes from the project file: only the safe file name may reach the disk.
    const auto pageFile = webFolder.getChildFile (XWebPageFileName::getPageFileName (XgetName()));
    // Uses the index before it is advanced, so the file name agrees with the script link and with
    // G_pageIndex.
    const auto objectListFile = scriptFolder.getChildFile (getObjectListFileName (pageIndex));

    // A failed first save skips the second. Either failure returns before the increment, so the
    // index stays free for the next panel.
    if (! saveWebFile (webFolder, pageFile, page) || ! saveWebFile (webFolder, objectListFile, objectList))
        return refusePage (XgetName(), cannotCreateFiles);

    ++pageIndex;
    return juce::Result::ok();
}

juce::Result XControlPanelWebContainer::writeWebFiles (ParameterPageMap& pages, int pageIndex,
                                                       juce::MemoryOutputStream& page,
                                                       juce::MemoryOutputStream& objectList)
{
    writePageStart (page, XgetName(), pageIndex);

    // The array is sized by the count of all children, which may be more than the number of
    // controls that register. XscreenInit is left open here: what the children write to the list
    // becomes its body, and the brace is closed after the loop.
    objectList << "var G_pageIndex = " << juce::String (pageIndex) << ";\n"
               << "var G_objectList = new Array(" << juce::String (XgetChildCount()) << ");\n"
               << "function XscreenInit()\n{\n";

    // Passed to each child, which counts itself if it is a control. Children that are mere
    // decoration can leave it at 0.
    int objectCounter = 0;

    for (auto* child : getSizableChildrenInDisplayOrder())
    {
        // Asked before the child writes anything, because this check can give a reason, whereas
        // XgenerateWebFiles answers only true or false.
        const auto check = child->checkWebExport();

        if (check.failed() || ! child->XgenerateWebFiles (&page, &objectList, pages, pageIndex, objectCounter))
        {
            const auto failure = describePage (XgetName()) + ": control " + describeControl (*child) + ": "
                               + (check.failed() ? check.getErrorMessage() : juce::String ("cannot be written."));
            // Avoids a doubled full stop in the log: a reason ending in "." or "!" is followed by
            // a space only, and one ending otherwise gets ". " before the closing sentence.
            const auto closed = failure.endsWithChar ('.') || failure.endsWithChar ('!');
            XUtility::XlogMessageString (XUtility::XlogError, logPrefix + failure + (closed ? " " : ". ")
                                                                  + "Web Panel NOT saved!");
            return juce::Result::fail (failure);
        }
    }

    // Runs as the last statement of XscreenInit, after the entries of all children have been set
    // up.
    objectList << "XobjectListInit();\n}\n";

    // Tests the counter and not the number of children, so a panel holding only uncounted children
    // shows the hints as well.
    if (objectCounter < 1)
        writeNoControlHints (page);

    page << "</div>\n</body>\n" << "</html>\n";
    return juce::Result::ok();
}

bool XControlPanelWebContainer::XgenerateContainerWebServerConfig (juce::OutputStream& stream, ParameterPageMap& pages)
{
    // The walk renumbers and reads the children, so it must not run beside edits made on the
    // message thread.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (auto* child : getSizableChildrenInDisplayOrder())
        if (! child->XgenerateWebServerConfig (stream, pages))
            return false;

    return true;
}

juce::Array<XSizableComponent*> XControlPanelWebContainer::getSizableChildrenInDisplayOrder()
{
    // The loop below stops at the first missing number, so the numbering has to be made gapless
    // first: with orders 0, 1, 3 the child at 3 would be left out.
    XnormalizeDisplayOrder();

    juce::Array<XSizableComponent*> ordered;
    const auto& panelChildren = getChildren();

    for (int order = 0;; ++order)
    {
        auto* const* found = std::find_if (panelChildren.begin(), panelChildren.end(),
                                           [order] (XBaseObject* child) { return child->XgetDisplayOrder() == order; });

        if (found == panelChildren.end())
            return ordered;

        // A child of another type is left out but still uses up its number. With orders 0, 1, 2
        // and a child at 1 that is not sizable, the result holds those at 0 and 2.
        if (auto* sizable = dynamic_cast<XSizableComponent*> (*found))
            ordered.add (sizable);
    }
}
