#pragma once

#include "containers/XControlPanelContainer.h"

/**
    One small button-and-knob panel on a device's CAN bus: the common control
    panel without a password row, saved as "CAN_PANEL" (kind bit 5, shared with
    the mini panel), built from one of the embedded CAN panel layouts.

    It carries its bus address (0 to 15) and the name of the layout it came
    from, and shows its address at the end of its name as " (ID:n)".

    Saved after the panel's attributes: BUS_ID (decimal) and RESOURCE
    (entity-encoded), both always, RESOURCE="" when there is none. Absent on
    load: bus 0, no resource. The name suffix is not saved: the saved name
    already holds it, and loading takes the suffix of the loaded bus ID as the
    one to replace on the next move.

    Owned by its CAN controller; message thread only. Failures are a false
    result with a log line.
*/
class XControlPanelCANContainer : public XControlPanelContainer
{
public:
    static constexpr int kindBit = 5;

    XControlPanelCANContainer();

    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The common panel's rows without row 70 (password) and the logout
        rows 151 and 152. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Loads the panel from the "CAN_PANEL" element of the resource's
        document; false, logged, when the resource is no XML or lacks it. */
    bool XloadContainerXMLFromResource (const juce::String& resourceName) override;

    /** CAN panels build no image of their own; always true. */
    bool XcompileMiniPanelData() const noexcept                 { return true; }

    //==============================================================================
    /** Stores the bus ID and puts " (ID:" bus ")" once at the end of the name;
        the suffix of the bus ID set before goes first, so a moved panel does
        not collect suffixes. */
    void XsetBusID (juce::uint8 busID);

    /** Stores the name of the layout resource the panel was built from. */
    void XsetResourceName (const juce::String& resourceName)    { layoutResourceName = resourceName; }

    juce::uint8 XgetBusID() const noexcept                      { return busID; }
    const juce::String& XgetResourceName() const noexcept       { return layoutResourceName; }
    const juce::String& getIDSuffix() const noexcept            { return idSuffix; }

private:
    juce::uint8 busID = 0;
    juce::String layoutResourceName;
    juce::String idSuffix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanelCANContainer)
};
