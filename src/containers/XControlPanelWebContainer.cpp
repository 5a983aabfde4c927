#include "containers/XControlPanelWebContainer.h"

#include "containers/XWebPageFileName.h"
#include "foundation/XEditions.h"
#include "foundation/LogEscaping.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlText.h"
#include "model/XDataHolderFiles.h"
#include "model/XNamedComponent.h"

#include <algorithm>
#include <exception>

namespace
{
    constexpr const char* webFolderName = "web";
    constexpr const char* scriptFolderName = "javascript";

    constexpr const char* pageStyleSheets[] = { "XHome.css", "XSlider.css", "XLabel.css", "XButton.css", "XMeter.css",
                                                "XImage.css", "XOption.css", "XTextDial.css", "XPresetButton.css",
                                                "XRectangle.css", "XLed.css" };

    constexpr const char* pageScripts[] = { "XSlider.js", "XLabel.js", "XButton.js", "XMeter.js", "XImage.js",
                                            "XOption.js", "XTextDial.js", "XPresetButton.js", "XRectangle.js",
                                            "XLed.js" };

    juce::String getObjectListFileName (int pageIndex)
    {
        return "XObjectList_" + juce::String (pageIndex) + ".js";
    }

    void logLine (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    /** How the log names a control of a page: its name when it has one, its definition when it has one,
        and its component identifier. */
    juce::String describeControl (XSizableComponent& control)
    {
        juce::StringArray parts;

        if (auto* named = dynamic_cast<XNamedComponent*> (&control); named != nullptr && named->XgetName().isNotEmpty())
            parts.add ("\"" + XUtility::escapeForLog (named->XgetName()) + "\"");

        if (const auto definition = control.XgetDefinitionName(); definition.isNotEmpty())
            parts.add (XUtility::escapeForLog (definition));

        parts.add ("(id " + juce::String (control.XgetComponentID()) + ")");
        return parts.joinIntoString (" ");
    }

    constexpr const char* cannotCreateFiles
        = "XControlPanelWebContainer::XgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!";

    /** The page up to the first control: head, title, header, home button. */
    void writePageStart (juce::OutputStream& page, const juce::String& panelName, int pageIndex)
    {
        // The name is the user's free text: as markup it could end the title or open a script.
        const auto shownName = XUtility::XencodeXMLEntities (panelName);

        page << "<!DOCTYPE html>\n<html lang=\"en\">\n"
             << "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; "
                "initial-scale=1.0; maximum-scale=1.0;\">\n"
             << "<title>" << XUtility::XgetCurrentEditionKey() << " Web Control - " << shownName << "</title>\n";

        for (const auto* styleSheet : pageStyleSheets)
            page << "<link rel=\"stylesheet\" href=\"styles/" << styleSheet << "\" type=\"text/css\" />\n";

        page << "<script src=\"javascript/XBaseCore.js\"> </script>\n"
             << "<script src=\"javascript/" << getObjectListFileName (pageIndex) << "\"> </script>\n";

        for (const auto* script : pageScripts)
            page << "<script src=\"javascript/" << script << "\"> </script>\n";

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

    bool saveWebFile (const juce::File& file, const juce::MemoryOutputStream& content)
    {
        return XUtility::XsaveFileAtomically (file, [&content] (juce::OutputStream& out)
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

juce::File XControlPanelWebContainer::getWebFolder()
{
    const auto dataFolder = DataHolderFiles::fileFromPath (XSystemSettings::XgetSystemSettings().applicationDataFolder);
    return dataFolder == juce::File() ? juce::File() : dataFolder.getChildFile (webFolderName);
}

//==============================================================================
bool XControlPanelWebContainer::XgenerateContainerWebFiles (ParameterPageMap& pages, int& pageIndex)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (XgetName().isEmpty())
    {
        logLine ("XControlPanelWebContainer::XgenerateContainerWebFiles: Web page name is null or empty string. "
                 "Web Panel NOT saved!");
        return false;
    }

    const auto webFolder = getWebFolder();

    if (webFolder == juce::File() || ! webFolder.getChildFile (scriptFolderName).createDirectory().wasOk())
    {
        logLine (cannotCreateFiles);
        return false;
    }

    juce::MemoryOutputStream page, objectList;

    try
    {
        if (! writeWebFiles (pages, pageIndex, page, objectList))
            return false;
    }
    catch (const std::exception&)
    {
        logLine ("XControlPanelWebContainer::XgenerateContainerWebFiles: Exception detected");
        return false;
    }

    // The page name comes from the project file: only the safe file name may reach the disk.
    const auto pageFile = webFolder.getChildFile (XWebPageFileName::getPageFileName (XgetName()));
    const auto objectListFile = webFolder.getChildFile (scriptFolderName).getChildFile (getObjectListFileName (pageIndex));

    if (! saveWebFile (pageFile, page) || ! saveWebFile (objectListFile, objectList))
    {
        logLine (cannotCreateFiles);
        return false;
    }

    ++pageIndex;
    return true;
}

bool XControlPanelWebContainer::writeWebFiles (ParameterPageMap& pages, int pageIndex, juce::MemoryOutputStream& page,
                                               juce::MemoryOutputStream& objectList)
{
    writePageStart (page, XgetName(), pageIndex);

    objectList << "var G_pageIndex = " << juce::String (pageIndex) << ";\n"
               << "var G_objectList = new Array(" << juce::String (XgetChildCount()) << ");\n"
               << "function XscreenInit()\n{\n";

    int objectCounter = 0;

    for (auto* child : getSizableChildrenInDisplayOrder())
    {
        if (! child->XgenerateWebFiles (&page, &objectList, pages, pageIndex, objectCounter))
        {
            // The control has logged why; this line says where it stands.
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XControlPanelWebContainer::XgenerateContainerWebFiles: Web page \""
                                             + XUtility::escapeForLog (XgetName()) + "\": control " + describeControl (*child)
                                             + " cannot be written. Web Panel NOT saved!");
            return false;
        }
    }

    objectList << "XobjectListInit();\n}\n";

    if (objectCounter < 1)
        writeNoControlHints (page);

    page << "</div>\n</body>\n" << "</html>\n";
    return true;
}

bool XControlPanelWebContainer::XgenerateContainerWebServerConfig (juce::OutputStream& stream, ParameterPageMap& pages)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (auto* child : getSizableChildrenInDisplayOrder())
        if (! child->XgenerateWebServerConfig (stream, pages))
            return false;

    return true;
}

juce::Array<XSizableComponent*> XControlPanelWebContainer::getSizableChildrenInDisplayOrder()
{
    XnormalizeDisplayOrder();

    juce::Array<XSizableComponent*> ordered;
    const auto& panelChildren = getChildren();

    for (int order = 0;; ++order)
    {
        auto* const* found = std::find_if (panelChildren.begin(), panelChildren.end(),
                                           [order] (XBaseObject* child) { return child->XgetDisplayOrder() == order; });

        if (found == panelChildren.end())
            return ordered;

        if (auto* sizable = dynamic_cast<XSizableComponent*> (*found))
            ordered.add (sizable);
    }
}
