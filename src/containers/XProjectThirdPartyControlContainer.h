#pragma once

#include "containers/XNamedContainer.h"

class XDSPParameterID;
class XProjectThirdPartyControlComponent;

/**
    The site manager's 3rd party control list: the DSP parameters of the
    installation that outside control systems may operate, each an entry
    (XProjectThirdPartyControlComponent) with a unique name. A named
    container without undo, saved as "THIRD_PARTY_CONTROL" with
    "THIRD_PARTY_CONTROL_OBJECT" children.

    The list has no order of its own beyond child order; sorted views are
    made on demand (XcollectControls).

    Owned by its device; message thread only. Its operations answer false
    with a message text (message table) for the caller to show, and log
    nothing.
*/
class XProjectThirdPartyControlContainer : public XNamedContainer
{
public:
    static constexpr int listEditorTypeID = 220014;

    XProjectThirdPartyControlContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The list editor (220014) for this list; the kind is 0 whatever
        happens. False when the factory makes none. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    //==============================================================================
    /** Whether the parameter may join the list: not without an identity or
        with module type 1 (message 270), not twice (message 271). */
    bool XcanAddControl (const XDSPParameterID* identity, juce::String& message) const;

    /** Removes and deletes the first entry of an equal identity; none gives
        message 272 and false. */
    bool XremoveControl (const XDSPParameterID& identity, juce::String& message);

    /** Renames the first entry of an equal identity: none gives message 273,
        an empty name message 274, its own name true with no change, a name
        another entry has message 275; each refusal is false. */
    bool XrenameControl (const XDSPParameterID& identity, const juce::String& newName, juce::String& message);

    /** Inserts every entry, in child order, at its sorted place in the list:
        by name, or by permanent device identifier. An entry equal to the one
        at the search's lower bound goes directly after it
        (findListInsertionIndex). */
    void XcollectControls (juce::Array<XProjectThirdPartyControlComponent*>& list, bool sortByName) const;

private:
    XProjectThirdPartyControlComponent* findEntry (const XDSPParameterID& identity) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectThirdPartyControlContainer)
};
