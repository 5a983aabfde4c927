#pragma once

#include "containers/XControlPanelContainer.h"

/**
    A web panel of the site-manager device: the common control panel, saved
    as "WEB_PANEL" (kind bit 6), that becomes one page of the site manager's
    web control. Its password, when it has one, guards the page.

    Generating writes two files into the web folder of the site it is given:
    the page, the page file name of the panel's name (XWebPageFileName, the
    name the page buttons link to), and the list of the page's control
    objects, "javascript/XObjectList_" + the page index + ".js". The
    panel's name appears in the page's title and header HTML-escaped. Both
    files are built in memory and then each saved whole (atomically), so a
    failure leaves no half-written page.

    Owner and thread as for the common panel. Failures are a false result
    with a log line; the page index is then not advanced, so the next panel
    takes its number.
*/
class XControlPanelWebContainer : public XControlPanelContainer
{
public:
    static constexpr int kindBit = 6;

    XControlPanelWebContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** Writes the page and the object list of this panel with the page index
        and advances the index on success. Each child, in display order, adds
        its element to the page and its entry to the list (a control counts
        itself and records its parameters' pages in the map); without any
        control the page shows two hints instead. False, logged, for a panel
        without a name, no web folder, a child that refuses its export
        (checkWebExport) or fails it, files that cannot be written and an
        exception. The web folder is taken as one the application owns
        (XUtility::saveOwnedFile): a link at a page or object list is
        replaced, and a linked folder inside it fails the page. */
    bool XgenerateContainerWebFiles (const juce::File& webFolder, ParameterPageMap& pages, int& pageIndex);

    /** As XgenerateContainerWebFiles; a failure tells the user what failed:
        the page, the control where one failed, and the reason. */
    juce::Result generateWebFiles (const juce::File& webFolder, ParameterPageMap& pages, int& pageIndex);

    /** Writes the web-server binding lines of the children, in display order;
        false at the first child that fails. */
    bool XgenerateContainerWebServerConfig (juce::OutputStream& stream, ParameterPageMap& pages);

    /** How a failure names a page for the log and the user: "Web page", the
        name in double quotes (escaped for the log). */
    static juce::String describePage (const juce::String& pageName);

    /** The name of the object list of a page: "XObjectList_", the page index
        and ".js"; it lies in the web folder's javascript folder. */
    static juce::String getObjectListFileName (int pageIndex);

private:
    /** The children as their display orders number them: 0, 1, 2, ... up to
        the first number no child has. */
    juce::Array<XSizableComponent*> getSizableChildrenInDisplayOrder();

    juce::Result writeWebFiles (ParameterPageMap& pages, int pageIndex, juce::MemoryOutputStream& page,
                                juce::MemoryOutputStream& objectList);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanelWebContainer)
};
