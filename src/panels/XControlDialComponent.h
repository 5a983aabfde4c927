#pragma once

#include "panels/XControlBaseComponent.h"

/**
    The panel control for every value a user turns or slides: round, text,
    up/down and compact dials, vertical and horizontal sliders and their
    plain ("custom") variants, and the option box and radio button that
    choose one value from a list. One class serves them all; the kind
    (DIAL_TYPE, 1 to 12, 0 for none) decides the look in the editors, the
    property rows and the web markup.

    The dial adds range labels, an option label, knob and rail colours for
    the plain kinds 9 to 11, a switch that forbids typed values, and a
    control remapping: while it is enabled the bound integer is shown and
    entered in the range RMIN..RMAX with its own decimals and unit. Remapping
    is switched on only by a file (CTL_REMAP) or a clone; the sheet edits its
    range, decimals and unit. Equal range ends never fail: a one-value
    definition range shows RMIN and an empty remap range converts to the
    definition minimum. The decimals are kept within 0 to 10.

    Saved after the control's attributes: DIAL_TYPE, the labels and colours,
    NO_TEXT_INPUT, the remap attributes while remapping, and with the
    definition details DEF_NAME. A file without a kind takes it from DEF_NAME.
    The remap text is a cache and not saved.

    Owned by its panel container; message thread only. Refused edits are
    ignored (false); a clone into another class is logged.
*/
class XControlDialComponent : public XControlBaseComponent
{
public:
    /** The largest remap decimals the dial keeps. */
    static constexpr int maxRemapDecimals = 10;

    /** The most choices the radio-button kind offers. */
    static constexpr int maxActionChoices = 1024;

    XControlDialComponent();
    ~XControlDialComponent() override;

    //==============================================================================
    /** The dial's defaults (a vertical slider of 50 x 100, no remapping) and
        the control's; starts unavailable. The definition name is kept. */
    void XobjectInitialize() override;

    /** The control's copy; then, into a dial, every dial field but the
        definition name. Another target is logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;

    /** The kind whose web kind is the definition's name (the library's
        "CompactDial" too, which a file without DIAL_TYPE does not derive);
        a horizontal slider also lies its default size on its side. */
    void takeKindFromDefinition() override;

    /** The control's rows, then the kind, the labels, text input, colours,
        option label and action value as the kind shows them, and the remap
        rows (which withdraw the range and label rows). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Applies an edit; a size, font or kind edit leaves the dial at least
        its smallest size. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** What the kind's look needs for its knob, arrows, scale buttons and
        value at the dial's font (DialLookSizes); a horizontal slider's and an
        up/down dial's depends on the dial's size too. */
    juce::Point<int> getSmallestSize() const override;

    /** The script entry (web kind, the control's fields, the colours of the
        plain kinds) and, for kinds 1 to 12, the markup. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    // Values: while remapping, texts and reals count in the remap range.

    juce::String XgetDisplayText() override;
    juce::String XgetDisplayValueText (int v) override;
    juce::var XconvertRealToValueVar (double real) override;
    int XconvertRealToValue (double real) override;
    int XconvertRealToRawValue (double real) override;
    double XconvertValueToReal (int v) override;

    //==============================================================================
    /** The web kind of a dial kind; empty outside 1 to 12. */
    static juce::String getWebKind (int dialKind);

    int getDialKind() const noexcept                        { return kind; }
    const juce::String& getMaximumLabel() const noexcept    { return maximumLabel; }
    const juce::String& getMinimumLabel() const noexcept    { return minimumLabel; }
    const juce::String& getOptionLabel() const noexcept     { return optionLabel; }
    const juce::String& getKnobColour() const noexcept      { return knobColour; }
    const juce::String& getRailColour() const noexcept      { return railColour; }
    bool isTextInputDisabled() const noexcept               { return noTextInput; }
    const juce::String& getDefinitionName() const noexcept  { return definitionName; }
    bool isRemapEnabled() const noexcept                    { return remapEnabled; }
    double getRemapMaximum() const noexcept                 { return remapMaximum; }
    double getRemapMinimum() const noexcept                 { return remapMinimum; }
    int getRemapDecimals() const noexcept                   { return remapDecimals; }
    const juce::String& getRemapUnit() const noexcept       { return remapUnit; }
    const juce::String& getRemapText() const noexcept       { return remapText; }

private:
    void resetDialFields();
    juce::String formatRemapNumber (double number) const;
    juce::String remappedText (int v);
    int remapToDefinition (double real) const;
    juce::String actionChoiceText (int v);
    void fillRadioButtonRow (XObjectPropertyTable& table, bool locked);
    bool setRadioButtonValue (const juce::String& text);
    bool setColour (juce::String& colour, const juce::String& text);

    int kind = 2;
    juce::String maximumLabel;
    juce::String minimumLabel;
    juce::String optionLabel;
    juce::String knobColour;
    juce::String railColour;
    bool noTextInput = false;
    juce::String definitionName;
    bool remapEnabled = false;
    double remapMaximum = 0.0;
    double remapMinimum = 0.0;
    int remapDecimals = 0;
    juce::String remapUnit;
    juce::String remapText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlDialComponent)
};
