#pragma once

#include "panels/XControlBaseComponent.h"

/**
    A control of a mini panel (the small button-and-knob panels of mini-panel
    devices): a panel control that stands for the physical button or knob
    numbered by its controller number, with the label shown for it and a
    reverse flag. When the mini panel is pushed, each of its controls writes
    64-byte records into the panel's data image, one per bound parameter and
    device (XwriteMiniPanelRecords).

    Saved after the control's attributes: CONTROLLER_ID when not 0 and
    MINI_LABEL (entity-encoded) when not empty; the button adds REVERSE and
    AS_ACTION. The sheet does not offer "Show Value Unit".

    Owned by its panel container; message thread only. A clone into another
    class is logged; an image too small for a bound record answers false.
*/
class XControlMiniControlComponent : public XControlBaseComponent
{
public:
    /** The size of one record in the mini panel's image. */
    static constexpr int recordSize = 64;

    XControlMiniControlComponent() = default;

    /** Reverse 0 (the number and the label stay), then the control's defaults. */
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    bool isMiniPanelControl() const noexcept override      { return true; }

    /** Appends a record per bound identifier at the image's used length, for
        each of the given device keys in turn when the control goes to all
        devices, else with each identifier's own device. Big-endian: device
        key, module, MT, owner name (8 bytes, 0-padded), C, A, P, effective
        maximum, minimum and step, the value field, controller number,
        reverse; the last 24 bytes stay 0xFF. An unbound control writes one
        record of 0xFF while there is room. False when a bound record does
        not fit: the device would lose that control. */
    bool XwriteMiniPanelRecords (const juce::Array<juce::uint64>& dspDeviceKeys, XHalvoranMiniPanelConfig& image) override;

    //==============================================================================
    /** Stores the label unchanged and unmarked (the panel editors use it). */
    void XsetControlLabel (const juce::String& text)        { label = text; }

    const juce::String& getLabel() const noexcept           { return label; }
    juce::uint8 getControllerNumber() const noexcept        { return controllerNumber; }
    void setControllerNumber (juce::uint8 number) noexcept  { controllerNumber = number; }
    juce::uint8 getReverse() const noexcept                 { return reverse; }

protected:
    void setReverse (juce::uint8 newReverse) noexcept       { reverse = newReverse; }

private:
    juce::uint8 reverse = 0;
    juce::uint8 controllerNumber = 0;
    juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlMiniControlComponent)
};

//==============================================================================
/**
    The button of a mini panel (113000): it toggles, or sends the control's
    value field as an action ("Act as action button"). Switching to action
    makes the value field the effective minimum, back to toggle -1.
*/
class XControlMiniButtonComponent final : public XControlMiniControlComponent
{
public:
    XControlMiniButtonComponent() = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;

    /** The mini control's rows without the range rows; invert, the action
        switch and, for an action button, the action value. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    bool isAction() const noexcept                          { return asAction; }

    /** Sets the action switch as a dropped binding decides, leaving the
        value field to the caller; does not mark the control modified. */
    void setAction (bool shouldAct) noexcept                { asAction = shouldAct; }

private:
    bool asAction = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlMiniButtonComponent)
};

/** The knob of a mini panel (113001): a mini control as it stands. */
class XControlMiniDialComponent final : public XControlMiniControlComponent
{
public:
    XControlMiniDialComponent() = default;
};
