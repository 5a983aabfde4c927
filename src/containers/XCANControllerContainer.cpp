/*
 * Keeps CAN panels as ordinary container children and builds, numbers, edits and saves them. There
 * is no separate table of bus IDs: the numbers live in the panels, and the search for a free one
 * scans the children on each call. A number found that way is then passed to XcreateSpecificChild,
 * which builds the panel completely before adding it.
 */
#include "containers/XCANControllerContainer.h"

#include "containers/ContainerEditors.h"
#include "containers/XControlPanelCANContainer.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"

XCANControllerContainer::XCANControllerContainer()
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::canPanel });
    setAllowedChildFamilies ({ XObjectFamily::container });
}

bool XCANControllerContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    // The chain stops at the first write that fails, so after a false result the stream may hold
    // an unclosed element. The inherited part has to run between the two tags to land inside this
    // element.
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::canController)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::canController, Framing::endTagEnd);
}

bool XCANControllerContainer::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                   juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 1;

    // A panel for which no editor comes back is skipped, so an index into editors need not match
    // the child index. release() passes ownership to the OwnedArray.
    for (auto* child : getChildren())
        if (auto* panel = dynamic_cast<XControlPanelCANContainer*> (child))
            if (auto editor = ContainerEditors::create (canPanelEditorTypeID, parentComponent, *panel))
                editors.add (editor.release());

    return true;
}

std::unique_ptr<XBaseObject> XCANControllerContainer::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                    XBaseObject* child)
{
    auto* panel = dynamic_cast<XControlPanelCANContainer*> (child);

    // The cast alone would accept a panel of another controller; the membership test refuses it. A
    // null child already fails the cast.
    if (panel == nullptr || ! getChildren().contains (child))
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XCANControllerContainer->XcreateObjectEditorForChild: Child not found!");
        return {};
    }

    return ContainerEditors::create (canPanelEditorTypeID, parentComponent, *panel);
}

XBaseObject* XCANControllerContainer::XcreateDefaultChild()
{
    XUtility::XlogMessage (XUtility::XlogError,
                           "XCANControllerContainer::XcreateDefaultChild: CAN Controller does not support create default child");
    return nullptr;
}

XControlPanelCANContainer* XCANControllerContainer::XcreateSpecificChild (const juce::String& resourceName,
                                                                          const juce::String& panelName, int busID)
{
    const auto fail = [&]() -> XControlPanelCANContainer*
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XCANControllerContainer::XcreateSpecificChild: Error creating child web panel :"
                                         + resourceName + " ID :" + juce::String (busID));
        return nullptr;
    };

    // Must come before the narrowing to uint8 below, where 256 would turn into 0. Here 0 and 15
    // pass, -1 and 16 fail.
    if (! juce::isPositiveAndNotGreaterThan (busID, highestBusID))
        return fail();

    auto object = XBaseObject::XcreateObject (canPanelTypeID, this);
    auto* panel = dynamic_cast<XControlPanelCANContainer*> (object.get());

    // On failure object still owns whatever was made and deletes it on return.
    if (panel == nullptr || ! panel->XloadContainerXMLFromResource (resourceName))
        return fail();

    panel->XsetName (panelName);
    panel->XsetBusID ((juce::uint8) busID);
    panel->XsetResourceName (resourceName);
    // Added last, so that listeners told of the new child find its name, bus ID and layout in
    // place. The raw pointer is returned because object has given up ownership.
    XaddChild (std::move (object));
    return panel;
}

int XCANControllerContainer::XgetNextFreeBusID() const
{
    // With 0, 1 and 3 in use the answer is 2. With all sixteen in use it is 99, which
    // XcreateSpecificChild rejects as out of range.
    for (int busID = 0; busID <= highestBusID; ++busID)
        if (XisBusIDFree (busID))
            return busID;

    return noFreeBusID;
}

// Only compares with the panels' numbers and checks no range: 20 counts as free when no panel
// carries it.
bool XCANControllerContainer::XisBusIDFree (int busID) const
{
    for (auto* child : getChildren())
        if (auto* panel = dynamic_cast<XControlPanelCANContainer*> (child))
            if ((int) panel->XgetBusID() == busID)
                return false;

    return true;
}
