/*
 * Holds a site's web panels as children, writes them out as one element and opens editors on them.
 * XcreateDefaultChild makes new panels, and the table from createUniqueNameTable decides which
 * panel names clash. Both editor methods use ContainerEditors::create with the same editor type,
 * one over the whole child list and the other for a single child that it first checks.
 */
#include "containers/XProjectWebServerContainer.h"

#include "containers/ContainerEditors.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XWebPageFileName.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"

XProjectWebServerContainer::XProjectWebServerContainer()
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::webPanel });
    setAllowedChildFamilies ({ XObjectFamily::container });
}

bool XProjectWebServerContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::webServer)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::webServer, Framing::endTagEnd);
}

bool XProjectWebServerContainer::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                      juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 1;

    // Children that are not web panels, and panels for which no editor is made, are skipped
    // without a log line. The editor list can therefore be shorter than the child list, so an
    // index in one need not match the other.
    for (auto* child : getChildren())
        if (auto* webPanel = dynamic_cast<XControlPanelWebContainer*> (child))
            if (auto editor = ContainerEditors::create (controlPanelEditorTypeID, parentComponent, *webPanel))
                editors.add (editor.release());

    return true;
}

std::unique_ptr<XBaseObject> XProjectWebServerContainer::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                       XBaseObject* child)
{
    auto* webPanel = dynamic_cast<XControlPanelWebContainer*> (child);

    // The cast turns a null child into null, so it is refused here too. The membership test also
    // refuses a web panel that belongs to another container.
    if (webPanel == nullptr || ! getChildren().contains (child))
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XProjectWebServerContainer->XcreateObjectEditorForChild: Child not found!");
        return {};
    }

    return ContainerEditors::create (controlPanelEditorTypeID, parentComponent, *webPanel);
}

XBaseObject* XProjectWebServerContainer::XcreateDefaultChild()
{
    auto webPanel = XBaseObject::XcreateObject (webPanelTypeID, this);

    if (webPanel == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XProjectWebServerContainer::XcreateDefaultChild: Error creating child web panel");
        return nullptr;
    }

    // The raw pointer is taken first because webPanel is empty once it has been moved into
    // XaddChild.
    auto* added = webPanel.get();
    XaddChild (std::move (webPanel));
    return added;
}

std::unique_ptr<XUniqueName> XProjectWebServerContainer::createUniqueNameTable() const
{
    // Names are compared by the page file they lead to, not by their own text, so two different
    // names with the same file clash.
    auto table = std::make_unique<XUniqueName> ([] (const juce::String& panelName)
    {
        return XWebPageFileName::getPageFileName (panelName);
    }, XWebPageFileName::doesPageFileNameFit);

    table->XaddName (XWebPageFileName::homePageName);
    return table;
}
