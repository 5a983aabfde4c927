#pragma once

#include "panels/XControlBaseComponent.h"

/**
    A control of a CAN-bus panel: a panel control that stands for one
    physical element of the panel, numbered by CONTROL_ID. The button (113004)
    and the dial (113005) differ only in their type identifiers; both are made
    from device panel templates.

    Saved after the control's attributes: CONTROL_ID when not 0. The sheet
    does not offer "Show Value Unit".

    Owned by its panel container; message thread only. A clone into another
    class is logged.
*/
class XControlCANControlComponent : public XControlBaseComponent
{
public:
    XControlCANControlComponent() = default;

    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    juce::uint8 getControlNumber() const noexcept           { return controlNumber; }
    void setControlNumber (juce::uint8 number) noexcept     { controlNumber = number; }

private:
    juce::uint8 controlNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlCANControlComponent)
};

/** The button of a CAN panel (113004). */
class XControlCANButtonComponent final : public XControlCANControlComponent
{
public:
    XControlCANButtonComponent() = default;
};

/** The dial of a CAN panel (113005). */
class XControlCANDialComponent final : public XControlCANControlComponent
{
public:
    XControlCANDialComponent() = default;
};
