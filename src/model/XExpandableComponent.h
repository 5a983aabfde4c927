#pragma once

#include "model/XSizableComponent.h"

/**
    A sizable component that, placed once on a multi-channel control panel,
    stands for a whole row or column of copies: one per input channel, output
    channel or frequency band of the DSP module it is bound to. It holds the
    settings the panel's expansion reads (what the control is repeated for,
    how the number of copies is adjusted, where the copies' names come from,
    how they are laid out) and the per-copy display names that the expansion
    writes into each copy.

    Saved (after the sizable attributes), each only when set: DYN_MAX_OFFSET,
    DYN_INPUT_MAX, DYN_OUTPUT_MAX, DYN_FREQ_MAX, DYN_INPUT_LABEL,
    DYN_OUTPUT_LABEL, HAS_DYN_NAME, PER_INPUT, PER_OUTPUT, PER_FREQUENCY,
    CHANNEL_DIRECTION ("Vertical" or "Horizontal", only with a per flag),
    MULTI_X_OFFSET, MULTI_Y_OFFSET, and with display names DYN_NAME_0 to
    DYN_NAME_256 for the names that are not empty (entity-encoded). The
    expanded-copy mark is not saved.

    Loading a component with HAS_DYN_NAME always gives it 257 display names,
    an absent DYN_NAME_n reading as empty; without HAS_DYN_NAME the names are
    not read.

    Owned by its panel container. Message thread only. Cloning into, or
    copying names into, an object that is not expandable is logged at
    XlogError and leaves the target's own fields alone.
*/
class XExpandableComponent : public XSizableComponent
{
public:
    /** The highest DYN_NAME_ index that is read and written. */
    static constexpr int maxDisplayNameIndex = 256;

    XExpandableComponent();

    //==============================================================================
    /** Every field false, 0 or empty; then the sizable initialisation. */
    void XobjectInitialize() override;

    /** The sizable copy; then every field but the expanded-copy mark. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** Copies the has-display-names flag and the display names into the
        target (component slot 31). */
    virtual void XcloneDynamicDisplayNames (XBaseObject& target) const;

    /** No display names any more (component slot 32). */
    virtual void XclearDynamicDisplayNames();

    //==============================================================================
    /** Gives the component display names: the list's entries in order, and
        posts its change message. A null list leaves the names empty and posts
        nothing; either way the component has display names afterwards. */
    void XsetDynamicDisplayNames (const juce::StringArray* names);

    /** Marks the component as a copy the expansion made, which is not
        expanded again. */
    void XsetExpandedCopy() noexcept                       { expandedCopy = true; }
    bool XisExpandedCopy() const noexcept                  { return expandedCopy; }

    bool hasDynamicDisplayNames() const noexcept           { return hasDisplayNames; }
    const juce::StringArray& getDynamicDisplayNames() const noexcept { return displayNames; }

    bool isPerInput() const noexcept                       { return perInput; }
    bool isPerOutput() const noexcept                      { return perOutput; }
    bool isPerFrequency() const noexcept                   { return perFrequency; }
    int getMaximumOffset() const noexcept                  { return maximumOffset; }
    bool isVertical() const noexcept                       { return vertical; }
    int getCopyOffsetX() const noexcept                    { return copyOffsetX; }
    int getCopyOffsetY() const noexcept                    { return copyOffsetY; }

    bool isInputMaximum() const noexcept                   { return inputMaximum; }
    bool isOutputMaximum() const noexcept                  { return outputMaximum; }
    bool isFrequencyMaximum() const noexcept               { return frequencyMaximum; }
    bool isInputLabel() const noexcept                     { return inputLabel; }
    bool isOutputLabel() const noexcept                    { return outputLabel; }

private:
    void resetFields();

    bool hasDisplayNames = false;
    juce::StringArray displayNames;
    bool perInput = false;
    bool perOutput = false;
    bool perFrequency = false;
    bool expandedCopy = false;
    int maximumOffset = 0;
    bool inputMaximum = false;
    bool outputMaximum = false;
    bool frequencyMaximum = false;
    bool inputLabel = false;
    bool outputLabel = false;
    bool vertical = false;
    int copyOffsetX = 0;
    int copyOffsetY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XExpandableComponent)
};
