#pragma once

#include "containers/XNamedContainer.h"

class XControlPanelCANContainer;

/**
    The part of a device that drives up to 16 small panels on a CAN bus: a
    named container (no undo) of CAN panels, saved as "CAN_CONTROLLER" with
    "CAN_PANEL" children. Each panel is built from an embedded layout and
    given a bus ID that no other panel of the controller uses.

    Owned by its device; message thread only. Failures are a null result with
    a log line.
*/
class XCANControllerContainer : public XNamedContainer
{
public:
    static constexpr int canPanelTypeID = 130024;
    static constexpr int canPanelEditorTypeID = 220019;

    /** The bus IDs run from 0 to this; XgetNextFreeBusID answers noFreeBusID
        when all are taken. */
    static constexpr int highestBusID = 15;
    static constexpr int noFreeBusID = 99;

    XCANControllerContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** One CAN panel editor (220019) per CAN panel, in child order, in a
        multi-page editor panel (kind 1). Always true. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    /** The CAN panel editor of one of its CAN panels; for anything else
        "XCANControllerContainer->XcreateObjectEditorForChild: Child not found!"
        and null. */
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** A CAN panel needs a layout and a bus ID: logged, null. */
    XBaseObject* XcreateDefaultChild() override;

    /** Builds a CAN panel from the layout resource, names it (with its bus ID
        appended), gives it the bus ID and the resource name and adds it.
        A bus ID above 15, a panel the factory cannot make or a layout that
        does not load: "XCANControllerContainer::XcreateSpecificChild: Error
        creating child web panel :" resource " ID :" bus ID, null, nothing
        added. The bus ID is not checked for being free; the dialog does that. */
    XControlPanelCANContainer* XcreateSpecificChild (const juce::String& resourceName, const juce::String& panelName,
                                                     int busID);

    /** The lowest bus ID that no CAN panel uses, or noFreeBusID. */
    int XgetNextFreeBusID() const;

    /** False when a CAN panel already uses the bus ID. */
    bool XisBusIDFree (int busID) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCANControllerContainer)
};
