/*
 * Manages a list of controls that callers address by parameter identity rather than by entry.
 * Removal, renaming and the check for duplicates share one search through the children, so they
 * agree on which entry an identity means. Asking whether a control may be added changes nothing;
 * the caller adds the entry itself. Message texts are filled in on the refusals decided here and
 * left alone on success.
 */
#include "containers/XProjectThirdPartyControlContainer.h"

#include "containers/ContainerEditors.h"
#include "containers/SortedChildren.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"

namespace
{
    // The values are rows of the message table and must match it. The schedule container uses 273
    // and 274 for the same two cases, but another row for a name in use.
    enum MessageRow
    {
        notSupportedRow = 270,
        alreadyListedRow = 271,
        notFoundForDeleteRow = 272,
        notFoundForRenameRow = 273,
        emptyNameRow = 274,
        nameUsedRow = 275
    };

    juce::String messageText (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }
}

XProjectThirdPartyControlContainer::XProjectThirdPartyControlContainer()
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::thirdPartyControlObject });
    setAllowedChildFamilies ({ XObjectFamily::projectRecord });
}

bool XProjectThirdPartyControlContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::thirdPartyControl)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::thirdPartyControl, Framing::endTagEnd);
}

bool XProjectThirdPartyControlContainer::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                              juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 0;
    auto editor = ContainerEditors::create (listEditorTypeID, parentComponent, *this);

    if (editor == nullptr)
        return false;

    // Ownership passes to the array, so the smart pointer must release the editor first.
    editors.add (editor.release());
    return true;
}

//==============================================================================
XProjectThirdPartyControlComponent* XProjectThirdPartyControlContainer::findEntry (const XDSPParameterID& identity) const
{
    // Searches in child order and skips children of another class. The entry returned still
    // belongs to the list, and a null result means no match.
    for (auto* child : getChildren())
        if (auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (child))
            if (entry->XgetParameterID().XisEqual (identity))
                return entry;

    return nullptr;
}

bool XProjectThirdPartyControlContainer::XcanAddControl (const XDSPParameterID* identity, juce::String& message) const
{
    // The null test has to come first, since the module type check and the search below both
    // follow the pointer.
    if (identity == nullptr || identity->XisModuleTypeOne())
    {
        message = messageText (notSupportedRow);
        return false;
    }

    if (findEntry (*identity) != nullptr)
    {
        message = messageText (alreadyListedRow);
        return false;
    }

    return true;
}

bool XProjectThirdPartyControlContainer::XremoveControl (const XDSPParameterID& identity, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* entry = findEntry (identity);

    if (entry == nullptr)
    {
        message = messageText (notFoundForDeleteRow);
        return false;
    }

    // The entry is deleted here. Lists filled earlier by XcollectControls still hold its pointer
    // and must be collected again before use.
    XremoveChild (entry);
    return true;
}

bool XProjectThirdPartyControlContainer::XrenameControl (const XDSPParameterID& identity, const juce::String& newName,
                                                         juce::String& message)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* entry = findEntry (identity);

    if (entry == nullptr)
    {
        message = messageText (notFoundForRenameRow);
        return false;
    }

    // Checked after the search, so an unknown identity with an empty name reports row 273, not
    // 274.
    if (newName.isEmpty())
    {
        message = messageText (emptyNameRow);
        return false;
    }

    if (newName == entry->XgetName())
        return true;

    // A name that comes back changed is already taken. It is refused rather than replaced by the
    // altered one, so the user never gets a name they did not type.
    if (xmakeUniqueName (newName) != newName)
    {
        message = messageText (nameUsedRow);
        return false;
    }

    return entry->XreplaceName (newName);
}

void XProjectThirdPartyControlContainer::XcollectControls (juce::Array<XProjectThirdPartyControlComponent*>& list,
                                                           bool sortByName) const
{
    // Two parameters of one device have the same permanent identifier and compare as 0, so in that
    // order their places depend on how the insertion treats equals, not on their names.
    const auto compare = [sortByName] (const XProjectThirdPartyControlComponent& a,
                                       const XProjectThirdPartyControlComponent* b)
    {
        return sortByName ? a.XcompareByName (b) : a.XcompareByDevicePermID (b);
    };

    insertChildrenAtListPlaces (getChildren(), list, compare);
}
