#pragma once

#include "gui/views/XGUIControlComponent.h"

class XControlMeterComponent;

/**
    The panel widget of a meter (XControlMeterComponent): the bound value as
    a bar of lit and unlit segments (NUM_LED, at most 32), vertical (METER_TYPE
    1, 3) or horizontal (2, 4), with the value text under the bar. The peak
    types (3, 4) hold the highest segment reached in red until two seconds
    pass without a rise above it.

    Lit segments = segments in use × (value - minimum) / (maximum - minimum),
    truncated and kept within 0 .. segments in use; equal limits light none.
    Segments that would be thinner than 2 pixels are fewer instead. The text
    is MAX_LABEL at or above the maximum and MIN_LABEL at or below the
    minimum when they are set, else the model's text.

    It sends nothing. A model that is not a meter leaves only the base
    drawing. Message thread only; the timer stops with the widget.
*/
class XGUIControlMeterComponent : public XGUIControlComponent,
                                  public juce::Timer
{
public:
    explicit XGUIControlMeterComponent (XComponent* dataModel);
    ~XGUIControlMeterComponent() override;

    /** Type 0, no labels, the base initialisation, nothing drawn yet, the
        fallback colours. */
    void XobjectInitialize() override;

    /** Count, colours, type and labels; the layout again when the count or
        type changed; everything redrawn. */
    void XobtainDataFromModel() override;

    /** The model's rows, then the "Detail Config" row (DetailConfigRow). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** Holds a new peak and repaints what changed. */
    void XcontrolValueChanged (XControlBaseComponent* component) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Two seconds after the last rise: the peak is let go. */
    void timerCallback() override;

    //==============================================================================
    int getSegmentsInUse() const noexcept           { return segmentsInUse; }
    int getSegmentWidth() const noexcept            { return segmentWidth; }
    int getSegmentHeight() const noexcept           { return segmentHeight; }
    int getPeakSegment() const noexcept             { return peakSegment; }

    /** Segment i (1 .. segments in use) in the widget. */
    juce::Rectangle<int> getSegmentBounds (int i) const;

    /** How many segments the model's value lights. */
    int getLitCount() const;

    /** The text under the bar: a range label, the text of a limit the value
        passed, or the model's text. */
    juce::String getShownText() const;

private:
    XControlMeterComponent* getMeter() const;
    bool isVertical() const noexcept        { return meterType == 1 || meterType == 3; }
    bool isPeakType() const noexcept        { return meterType == 3 || meterType == 4; }
    bool isDrawnType() const noexcept       { return meterType >= 1 && meterType <= 4; }
    juce::Rectangle<int> getTextStrip() const;
    void paintText (juce::Graphics& g, XControlMeterComponent& meter);

    int segmentCount = 16;
    int meterType = 0;
    juce::String maximumLabel, minimumLabel;
    int lastLitCount = -1;
    int peakSegment = -1;
    int segmentWidth = 0, segmentHeight = 0;
    int barWidth = 0, barHeight = 0;
    int segmentsInUse = 0;
    juce::Colour litColour, unlitColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlMeterComponent)
};
