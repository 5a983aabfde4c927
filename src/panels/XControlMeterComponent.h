#pragma once

#include "panels/XControlBaseComponent.h"

/**
    The display-only bar of LED segments that shows a bound level or status
    parameter: vertical or horizontal, each with or without peak hold
    (METER_TYPE 1 to 4; 0 when neither the file nor the definition name
    tells one). The user sets no value through it.

    Saved after the control's attributes, each only when it differs from its
    start value: NUM_LED, METER_TYPE, LED_COLOR, LED_OFF_COLOR, MAX_LABEL,
    MIN_LABEL, and with the definition details DEF_NAME. A file keeps the
    segment count within 0 to 32.

    Owned by its panel container; message thread only. A clone into another
    class is logged; a refused write ends a save or export with false.
*/
class XControlMeterComponent : public XControlBaseComponent
{
public:
    /** The most segments a loaded meter keeps. */
    static constexpr int maxLedCount = 32;
    static constexpr int defaultLedCount = 16;

    XControlMeterComponent();
    ~XControlMeterComponent() override;

    /** The meter's start values and the control's; 50 x 100, unavailable. */
    void XobjectInitialize() override;

    /** The control's copy; then, into a meter, every meter field but the
        definition name. Another target is logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The kind a file without METER_TYPE derives from the name; a
        horizontal kind also lies its default size on its side. */
    void takeKindFromDefinition() override;

    /** The script entry with the segment colours and, for kinds 1 to 4, the
        markup of the vertical or horizontal family. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    /** The web object type of a meter kind; empty outside 1 to 4. */
    static juce::String getWebKind (int meterKind);

    /** Room for a few segments and the value: 20 x 40, of every kind. */
    juce::Point<int> getSmallestSize() const override;

    int getMeterKind() const noexcept                       { return kind; }
    int getLedCount() const noexcept                        { return ledCount; }
    const juce::String& getLedColour() const noexcept       { return ledColour; }
    const juce::String& getLedOffColour() const noexcept    { return ledOffColour; }
    const juce::String& getMaximumLabel() const noexcept    { return maximumLabel; }
    const juce::String& getMinimumLabel() const noexcept    { return minimumLabel; }
    const juce::String& getDefinitionName() const noexcept  { return definitionName; }

private:
    int kind = 1;
    int ledCount = defaultLedCount;
    juce::String ledColour;
    juce::String ledOffColour;
    juce::String maximumLabel;
    juce::String minimumLabel;
    juce::String definitionName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlMeterComponent)
};

//==============================================================================
/**
    The display-only lamp of a panel: lit while the control's integer value is
    at or above the threshold, or below it when reversed.

    Saved after the control's attributes, each only when set: THRESHOLD,
    LED_COLOR, REVERSE="TRUE".

    Owned by its panel container; message thread only. A clone into another
    class is logged; a refused write ends a save or export with false.
*/
class XControlLedComponent : public XControlBaseComponent
{
public:
    XControlLedComponent();
    ~XControlLedComponent() override;

    /** Threshold 0, no colour, not reversed, then the control's; 70 x 30,
        unavailable. */
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The script entry with reverse, threshold and colour, and the markup. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    /** The page markup of a lamp (also that of the text box): the comment,
        the object with its on and off masks, the value box (read-only when
        the control is non-controllable) and the off mask. */
    static juce::String ledMarkup (const juce::String& comment, const juce::String& id, bool nonControllable);

    int getThreshold() const noexcept                       { return threshold; }
    const juce::String& getLedColour() const noexcept       { return ledColour; }
    bool isReversed() const noexcept                        { return reverse; }

private:
    int threshold = 0;
    juce::String ledColour;
    bool reverse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlLedComponent)
};
