#pragma once

#include "panels/XDrawingComponent.h"

/**
    An embedded web-browser frame on a panel (type identifier 112105; 300 x
    200 by default; panels only): its home URL and whether the frame shows a
    navigation bar with reload, back and forward buttons. Switching the bar
    off clears the three buttons; they can be chosen only while it is on.

    Saved: WEB_URL when not empty (entity-encoded); WEB_MENU, WEB_RELOAD,
    WEB_BACK, WEB_FORWARD as "TRUE" when set. Property rows 146 (home URL),
    147 (menu bar), 150 (reload), 148 (back), 149 (forward).

    It draws nothing into the system drawing and writes nothing into the web
    panel: a web page has no browser frame object to describe it.

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the frame's own.
*/
class XDrawingWebBrowserComponent : public XDrawingComponent
{
public:
    XDrawingWebBrowserComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The three button rows carry their values only while the bar is
        shown; otherwise false and read-only. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The home URL is always taken (true). A flag set to the value it has
        gives false. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** Writes nothing and returns true. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    const juce::String& getHomeURL() const noexcept   { return homeURL; }
    bool showsMenuBar() const noexcept                { return showMenuBar; }
    bool hasReloadButton() const noexcept             { return reloadButton; }
    bool hasBackButton() const noexcept               { return backButton; }
    bool hasForwardButton() const noexcept            { return forwardButton; }

private:
    juce::String homeURL;
    bool showMenuBar = false;
    bool reloadButton = false;
    bool backButton = false;
    bool forwardButton = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingWebBrowserComponent)
};
