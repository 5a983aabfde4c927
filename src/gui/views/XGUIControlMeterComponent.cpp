/*
 * Draws a model's value as a row or column of lit and unlit segments above a text strip, and keeps
 * repaints small. XobtainDataFromModel copies the settings into members, and resized turns them
 * and the widget's size into segment sizes. A value change only compares the new lit count with
 * the one last painted and marks the segments in between, plus the text strip if needed. The later
 * paint draws the marked area and records the new count and text value, so several changes before
 * one paint still compare with what is on screen. For the peak types a one-shot timer lets the
 * held segment go.
 */
#include "gui/views/XGUIControlMeterComponent.h"
#include "gui/widgets/TextFitting.h"

#include "gui/views/DetailConfigRow.h"
#include "panels/XControlMeterComponent.h"

namespace
{
    const juce::Colour litFallback { 0xFF00A0DC };
    const juce::Colour unlitFallback { 0xFF003232 };
    const juce::Colour peakColour { 0xFFFF0000 };

    constexpr int peakHoldMs = 2000;
    constexpr int defaultSegmentCount = 16;
}

XGUIControlMeterComponent::XGUIControlMeterComponent (XComponent* dataModel) : XGUIControlComponent (dataModel)
{
}

XGUIControlMeterComponent::~XGUIControlMeterComponent()
{
    // Stopping here, while the whole widget still exists, keeps timerCallback from running on a
    // partly destroyed object.
    stopTimer();
}

// Null when there is no model or it is of another class, so callers test the result each time
// instead of keeping the pointer.
XControlMeterComponent* XGUIControlMeterComponent::getMeter() const
{
    return dynamic_cast<XControlMeterComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIControlMeterComponent::XobjectInitialize()
{
    // Type 0 is not a drawn type, so resized and paint do no segment work until a model is loaded.
    // It also makes the next load of a type from 1 to 4 count as a layout change.
    meterType = 0;
    maximumLabel = minimumLabel = {};
    XGUIControlComponent::XobjectInitialize();
    lastLitCount = peakSegment = -1;
    litColour = litFallback;
    unlitColour = unlitFallback;
}

void XGUIControlMeterComponent::XobtainDataFromModel()
{
    auto* meter = getMeter();
    bool layoutChanged = false;

    if (meter != nullptr)
    {
        // Compared before the members are overwritten; after the two assignments below the
        // difference would be lost.
        layoutChanged = meter->getLedCount() != segmentCount || meter->getMeterKind() != meterType;
        segmentCount = meter->getLedCount();
        meterType = meter->getMeterKind();
        litColour = juce::Colours::findColourForName (meter->getLedColour(), litFallback);
        unlitColour = juce::Colours::findColourForName (meter->getLedOffColour(), unlitFallback);
        maximumLabel = meter->getMaximumLabel();
        minimumLabel = meter->getMinimumLabel();
    }

    XGUIControlComponent::XobtainDataFromModel();

    if (layoutChanged)
        resized();

    // With -1 as the last count, the next value change marks everything from segment 1 up to the
    // new count. A held peak is dropped as well, since its number may not fit the new layout.
    lastLitCount = peakSegment = -1;
    lastShownValue = nothingShown;
    repaint();
}

bool XGUIControlMeterComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    const bool filled = XGUIControlComponent::XfillPropertyList (table, permission1, permission2);

    if (auto* meter = getMeter(); filled && meter != nullptr)
        DetailConfigRow::fill (table, *meter);

    return filled;
}

bool XGUIControlMeterComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    const bool handled = XGUIControlComponent::XsetPropertyValue (propertyNumber, value);

    // The base has already seen the number at this point; its answer still counts when the detail
    // window is not opened.
    if (auto* meter = getMeter(); propertyNumber == DetailConfigRow::propertyNumber && meter != nullptr)
        return DetailConfigRow::open (*meter, *this, true, false) || handled;

    return handled;
}

//==============================================================================
void XGUIControlMeterComponent::resized()
{
    XGUIControlComponent::resized();

    if (getMeter() == nullptr || ! isDrawnType())
        return;

    barWidth = getWidth() - 10;
    barHeight = getHeight() - getLabelHeight() - 10;
    const int n = segmentCount > 0 ? segmentCount : defaultSegmentCount;

    // Thinner than 2 pixels: 2-pixel segments, as many as fit.
    const int length = isVertical() ? barHeight : barWidth;
    // n segments have n - 1 gaps of 2 pixels, so length - 2 * (n - 1) is left to share. With
    // length 100 and n 16 that is 70 / 16 = 4 pixels each; the division's remainder stays empty at
    // the far end.
    int thickness = (length - 2 * n + 2) / n;
    segmentsInUse = n;

    if (thickness < 2)
    {
        thickness = 2;
        // A 2-pixel segment and its gap take 4 pixels. With length 50 and n 16 the thickness would
        // be 20 / 16 = 1, so 50 / 4 = 12 segments are used instead.
        segmentsInUse = length / 4;
    }

    segmentWidth = isVertical() ? barWidth : thickness;
    segmentHeight = isVertical() ? thickness : barHeight;
}

// Numbering starts at 1, at the bottom of a vertical bar and at the left of a horizontal one. At
// height 130, label height 20 and segment height 4, segment 1 has its top at 101 and segment 2 at
// 95.
juce::Rectangle<int> XGUIControlMeterComponent::getSegmentBounds (int i) const
{
    if (isVertical())
        return { 5, getHeight() - getLabelHeight() - 5 - segmentHeight - (i - 1) * (segmentHeight + 2), segmentWidth, segmentHeight };

    return { 5 + (i - 1) * (segmentWidth + 2), getHeight() - getLabelHeight() - segmentHeight, segmentWidth, segmentHeight };
}

juce::Rectangle<int> XGUIControlMeterComponent::getTextStrip() const
{
    return { 5, getHeight() - getLabelHeight() - 1, getWidth() - 10, getLabelHeight() };
}

// Equal limits light nothing.
int XGUIControlMeterComponent::getLitCount() const
{
    auto* meter = getMeter();
    const juce::int64 minimum = getEffectiveMinimum(), maximum = getEffectiveMaximum();

    if (meter == nullptr || maximum <= minimum)
        return 0;

    // Widened to 64 bits so that neither the difference nor the product overflows an int. For 16
    // segments and a range of 0 to 100, value 50 gives 8 and 99 gives 15; only the maximum lights
    // the last one.
    const auto lit = (juce::int64) segmentsInUse * ((juce::int64) meter->XgetValue() - minimum) / (maximum - minimum);
    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) segmentsInUse, lit);
}

//==============================================================================
void XGUIControlMeterComponent::XcontrolValueChanged (XControlBaseComponent*)
{
    auto* meter = getMeter();

    // A hidden widget tracks no peak; its next paint works out the lit count afresh.
    if (meter == nullptr || ! isShowing())
        return;

    const int lit = getLitCount();

    if (isPeakType() && lit > lastLitCount && lit > peakSegment)
    {
        peakSegment = lit;
        // Starting a running timer begins its interval again, so each higher peak gets the full
        // hold time.
        startTimer (peakHoldMs);
    }

    if (lastShownValue == nothingShown || lastShownValue != meter->XgetScaledValue())
        repaint (getTextStrip());

    if (lit != lastLitCount)
    {
        // Going from 8 to 5 marks segments 5 to 8. The lower end is raised to 1 because counts of
        // 0 and -1 have no segment.
        const int lo = juce::jmax (1, juce::jmin (lit, lastLitCount)), hi = juce::jmax (lit, lastLitCount);

        if (hi >= 1)
            repaint (getSegmentBounds (hi).getUnion (getSegmentBounds (lo)));
    }
}

void XGUIControlMeterComponent::timerCallback()
{
    stopTimer();

    // The area is taken while the number is still known; the paint itself comes later and then
    // finds no peak. A model reload may have dropped the peak already.
    if (peakSegment > 0)
        repaint (getSegmentBounds (peakSegment));

    peakSegment = -1;
}

//==============================================================================
void XGUIControlMeterComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);

    auto* meter = getMeter();

    if (meter == nullptr || ! isDrawnType())
        return;

    const int lit = getLitCount();
    const auto clip = g.getClipBounds();

    for (int i = 1; i <= segmentsInUse; ++i)
    {
        const auto segment = getSegmentBounds (i);

        if (! segment.intersects (clip))
            continue;

        g.setColour (i <= lit ? litColour : unlitColour);
        g.fillRoundedRectangle (segment.toFloat(), 2.0f);
    }

    lastLitCount = lit;

    // Drawn after the bar so that red covers the segment whether it is lit or not.
    if (peakSegment > 0 && isPeakType())
    {
        g.setColour (peakColour);
        g.fillRoundedRectangle (getSegmentBounds (peakSegment).toFloat(), 2.0f);
    }

    paintText (g, *meter);
}

juce::String XGUIControlMeterComponent::getShownText() const
{
    auto* meter = getMeter();

    if (meter == nullptr)
        return {};

    const int value = meter->XgetValue();

    // The labels are tested first and include the limits themselves. With a range of 0 to 100 and
    // no labels, 120 shows the text of 100, while 100 itself falls through to the model's text.
    if (value >= getEffectiveMaximum() && maximumLabel.isNotEmpty())
        return maximumLabel;

    if (value <= getEffectiveMinimum() && minimumLabel.isNotEmpty())
        return minimumLabel;

    if (value > getEffectiveMaximum())
        return meter->XgetValueText (getEffectiveMaximum());

    if (value < getEffectiveMinimum())
        return meter->XgetValueText (getEffectiveMinimum());

    return meter->XgetDisplayText();
}

void XGUIControlMeterComponent::paintText (juce::Graphics& g, XControlMeterComponent& meter)
{
    const int value = meter.XgetValue();
    // The upper bound is raised to the minimum when the limits are reversed, because jlimit needs
    // an ordered pair.
    const int limit = juce::jlimit (getEffectiveMinimum(), juce::jmax (getEffectiveMinimum(), getEffectiveMaximum()), value);
    const double real = limit != value ? meter.XconvertValueToReal (limit) : meter.XgetScaledValue();

    // When only segments need painting and the number is unchanged, the text work is skipped.
    if (! g.getClipBounds().intersects (getTextStrip()) && real == lastShownValue)
        return;

    lastShownValue = real;
    g.setColour (getTextColour());
    g.setFont ((float) meter.getFontSize());
    TextFitting::draw (g, getShownText(), getTextStrip(), juce::Justification::centred);
}
