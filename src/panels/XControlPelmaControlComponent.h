#pragma once

#include "panels/XControlBaseComponent.h"

/**
    An item of a Pelma wall panel (113003): a panel control with the item's
    number and label, a reverse flag, an item kind (0 none, 1 toggle, 2
    action, 3 slider, 4 list, 5 momentary), on and off texts, the value texts
    of a list item and whether the item shows only in the panel's advanced
    mode. Action items always send.

    A control bound through a generic protocol names its values by the
    options: the value v shows option (v - minimum) / step.

    Saved after the control's attributes, each only when it differs from its
    start value: CONTROLLER_ID, PELMA_LABEL, REVERSE="1", ACTION_TYPE,
    TOGGLE_ON_TEXT, TOGGLE_OFF_TEXT, ADVANCE="TRUE" and OPT_STR (the options
    joined by ","; a comma inside single quotes belongs to its option).

    Owned by its panel container; message thread only. A clone into another
    class is logged; a list kind over more than 64 values is refused with a
    warning box.
*/
class XControlPelmaControlComponent final : public XControlBaseComponent
{
public:
    enum ItemKind
    {
        noItem,
        toggleItem,
        actionItem,
        sliderItem,
        listItem,
        momentaryItem
    };

    /** The most values a list item offers. */
    static constexpr int maxListItems = 64;

    XControlPelmaControlComponent() = default;

    /** Every field and the options back to their start values, then the control's. */
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** Generic binding: the options; otherwise the definition's value names. */
    juce::StringArray XgetMapStringList() override;

    /** Generic binding: the option of the value inside the range overrides;
        otherwise (or without a usable step) the control's text. */
    juce::String XgetValueText (int v) override;
    juce::String XgetDisplayValueText (int v) override;

    //==============================================================================
    /** The panel editors' setters: none marks the control modified. The
        item kind is taken as it is (a binding cleared or dropped sets it). */
    void XsetControlLabel (const juce::String& text)        { label = text; }
    void XsetOptionText (const juce::String& text);
    void setItemKind (int kind) noexcept                    { itemKind = kind; }

    /** Splits at commas outside single quotes; the quotes stay in the option. */
    static juce::StringArray splitOptions (const juce::String& text);

    int getItemKind() const noexcept                        { return itemKind; }
    const juce::StringArray& getOptions() const noexcept    { return options; }
    const juce::String& getLabel() const noexcept           { return label; }
    juce::uint8 getControllerNumber() const noexcept        { return controllerNumber; }
    juce::uint8 getReverse() const noexcept                 { return reverse; }
    bool isAdvanceOnly() const noexcept                     { return advanceOnly; }

private:
    void resetPelmaFields();
    bool changeItemKind (int newKind);
    bool fitsListKind() const;

    juce::uint8 controllerNumber = 0;
    juce::String label;
    juce::uint8 reverse = 0;
    int itemKind = noItem;
    juce::String onText;
    juce::String offText;
    juce::StringArray options;
    bool advanceOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPelmaControlComponent)
};
