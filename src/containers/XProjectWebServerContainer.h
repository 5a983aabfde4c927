#pragma once

#include "containers/XNamedContainer.h"

/**
    The web panels that a site-manager device serves to browsers: a named
    container (no undo) of web panel containers, saved as "WEB_SERVER" with
    "WEB_PANEL" children. The device makes it with one web panel in it and
    generates the web files from its panels.

    Each panel's page is one file of the unit's site (XWebPageFileName), so
    the container keeps its panels' names unique by that file: "A B", "A_B",
    "A.B" and "a_b" are one name here, and "index", the home page's, is
    never free; nor is a name whose page file is longer than the unit's
    file-name field (XWebPageFileName::maxFileNameBytes). A panel added under
    such a name (a stored project's page too) gets a free one, shortened to
    fit where it is too long, and a rename to one is refused, as for any
    container with unique names.

    Owned by its device; message thread only. Failures are a null or false
    result with a log line.
*/
class XProjectWebServerContainer : public XNamedContainer
{
public:
    static constexpr int webPanelTypeID = 130015;
    static constexpr int controlPanelEditorTypeID = 220013;

    XProjectWebServerContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** One control panel editor (220013) per web panel, in child order, in a
        multi-page editor panel (kind 1). Always true. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    /** The control panel editor of one of its web panels; for anything else
        "XProjectWebServerContainer->XcreateObjectEditorForChild: Child not
        found!" and null. */
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** Makes a web panel and adds it; null, logged, when the factory makes none. */
    XBaseObject* XcreateDefaultChild() override;

protected:
    std::unique_ptr<XUniqueName> createUniqueNameTable() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectWebServerContainer)
};
