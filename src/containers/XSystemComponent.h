#pragma once

#include "model/XModuleConnectivityComponent.h"

/**
    A piece of equipment on the system view that is no networked device of the
    system: an amplifier, a loudspeaker, a microphone, a player, an Ethernet
    switch, a generic source or destination, a Dante transmitter or receiver.
    Its type identifier selects its definition in the system component
    library, which gives its icon and its connectors (system-view IO points),
    repeated per input and output channel; cables connect it to devices and to
    other system components.

    It has a name, a manufacturer and a model (O_MANUFACTURER, O_MODEL, rows 20
    and 42), is listed in the bill of material and drawn in the system drawing
    as its named box with the definition's icon. Saved as a "COMPONENT"
    element with the module attributes and its connectors inside; it adds no
    attributes of its own.

    Owned by the project's system view; message thread only. Failures are
    logged at XlogError and answered with false.
*/
class XSystemComponent : public XModuleConnectivityComponent
{
public:
    XSystemComponent();

    /** The module reset; then the connector element names of system-view components. */
    void XobjectInitialize() override;

    /** "\n<COMPONENT", the attributes, ">", the connectors with their
        cables, "\n</COMPONENT>". */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The module rows; when they succeed, row 20 (manufacturer) and row 42
        (model), read-only without the first permission. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The named box in black, then the definition's icon (its IMAGE) 3 units
        inside the left edge, 19 below the top, 4 narrower than the box; the
        icon's answer. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Gives the entry the manufacturer and the model, then lists the component
        as a connectivity component does. A null entry logs
        "XSystemComponent::XfillBOMList: null bomData". */
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSystemComponent)
};
