/*
 * Builds a meter or lamp widget over a real control model, sets values on the model and checks
 * what the widget reports and paints. Two benches derive from ControlWidgetBench: each binds its
 * model to the level parameter, sets the properties, then creates the widget and makes it read the
 * model. From then on a test changes only the model's value, and the widget has to follow. Colours
 * are read from a snapshot of the widget, at the centre of a segment or lamp.
 */
#include "ControlWidgetTestObjects.h"

#include "gui/views/XGUIControlLedComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
#include "panels/XControlMeterComponent.h"

namespace
{
    enum Row
    {
        ledThresholdRow = 29, lampColourRow = 30, invertRow = 32, ledCountRow = 75, meterKindRow = 87,
        maximumLabelRow = 90, minimumLabelRow = 91, fontSizeRow = 22
    };

    const juce::Colour litColour { 0xFF00A0DC }, unlitColour { 0xFF003232 };

    /** A meter widget over a meter model bound to the level (0..100), on a
        window so that it shows. */
    struct MeterBench : ControlWidgetBench
    {
        MeterBench()
        {
            meter.XobjectInitialize();
            bindWidgetParameter (meter, levelParameter);
        }

        // The canvas leaves the desktop first, then the widget goes while the meter it points to
        // still exists.
        ~MeterBench()
        {
            display.canvas.removeFromDesktop();
            widget.reset();
        }

        // Type, segment count and size go onto the model before the widget exists, because nothing
        // here sets them on the widget itself. Limits and labels that a test needs must likewise
        // be set on the meter before this call. The returned reference is valid until the bench
        // ends or makeMeter runs again, which replaces the widget.
        XGUIControlMeterComponent& makeMeter (int type, int segments = 16, int width = 50, int height = 100)
        {
            meter.XsetPropertyValue (meterKindRow, type);
            meter.XsetPropertyValue (ledCountRow, segments);
            meter.setSize (width, height);

            widget = std::make_unique<XGUIControlMeterComponent> (&meter);
            widget->XsetParentObject (&display);
            widget->XobjectInitialize();
            widget->XsetOperatingMode (1, 1);
            widget->XrefreshFromDataModel();
            widget->XcontrolStatusChanged (&meter, true);

            display.canvas.setBounds (0, 0, 200, 200);
            display.canvas.addAndMakeVisible (*widget);
            display.canvas.addToDesktop (0);
            display.canvas.setVisible (true);
            return *widget;
        }

        void setValue (int v)               { meter.XsetControlValue (v); }

        // Segments count from 1, and their bounds are in the widget's own coordinates, which match
        // the snapshot's pixels. Each call paints afresh, so it shows the state at that moment.
        juce::Colour segmentColour (int i) const
        {
            const auto image = widget->createComponentSnapshot (widget->getLocalBounds());
            return image.getPixelAt (widget->getSegmentBounds (i).getCentreX(), widget->getSegmentBounds (i).getCentreY());
        }

        XControlMeterComponent meter;
        std::unique_ptr<XGUIControlMeterComponent> widget;
    };
}

//==============================================================================
TEST (ControlMeterWidget, TheValueLightsItsShareOfTheSegments)
{
    MeterBench bench;
    auto& widget = bench.makeMeter (1);
    ASSERT_EQ (widget.getSegmentsInUse(), 16);

    // 50 of 100 is half of 16 segments, so 8 light; segments 8 and 9 are checked because the
    // boundary lies between them.
    bench.setValue (50);
    EXPECT_EQ (widget.getLitCount(), 8);
    EXPECT_TRUE (closeColours (bench.segmentColour (1), litColour));
    EXPECT_TRUE (closeColours (bench.segmentColour (8), litColour));
    EXPECT_TRUE (closeColours (bench.segmentColour (9), unlitColour));
    EXPECT_TRUE (closeColours (bench.segmentColour (16), unlitColour));
    EXPECT_LT (widget.getSegmentBounds (2).getY(), widget.getSegmentBounds (1).getY()) << "segment 1 at the bottom";
}

TEST (ControlMeterWidget, BeyondTheLimitsNoneOrAllLightWithTheRangeLabels)
{
    struct Case
    {
        const char* name;
        int value;
        const char* minimumLabel;
        const char* maximumLabel;
        int lit;
        juce::String text;
    };

    MeterBench reference;
    reference.makeMeter (1);
    // Marks a case that expects every segment lit; the real number is taken from the widget once
    // it is laid out.
    constexpr int allLit = -1;

    const Case cases[] {
        { "at the minimum with a label", 0, "Silent", "", 0, "Silent" },
        { "at the minimum without a label", 0, "", "", 0, reference.meter.XgetValueText (0) },
        { "at the maximum with a label", 100, "", "Full", allLit, "Full" },
        { "at the maximum without a label", 100, "", "", allLit, reference.meter.XgetValueText (100) },
    };

    for (const auto& c : cases)
    {
        MeterBench bench;
        bench.meter.XsetPropertyValue (minimumLabelRow, c.minimumLabel);
        bench.meter.XsetPropertyValue (maximumLabelRow, c.maximumLabel);
        auto& widget = bench.makeMeter (2);
        bench.setValue (c.value);

        EXPECT_EQ (widget.getLitCount(), c.lit == allLit ? widget.getSegmentsInUse() : c.lit) << c.name;
        EXPECT_EQ (widget.getShownText(), c.text) << c.name;
    }
}

TEST (ControlMeterWidget, SegmentsTooThinBecomeFewerTwoPixelSegments)
{
    MeterBench bench;
    // 32 segments would get only 1.25 pixels each even from the full height of 40, so the widget
    // must reduce their number to keep them 2 pixels high.
    auto& widget = bench.makeMeter (1, 32, 50, 40);

    EXPECT_EQ (widget.getLabelHeight(), 22);
    EXPECT_EQ (widget.getSegmentHeight(), 2);
    EXPECT_EQ (widget.getSegmentsInUse(), 2);
}

TEST (ControlMeterWidget, EqualLimitsLightNothing)
{
    MeterBench bench;
    // The maximum now equals the minimum, so the range is zero and no share can be computed. The
    // value 0 is at both limits, and the expected result is nothing lit rather than everything.
    bench.meter.XsetMaximumValue (0);
    auto& widget = bench.makeMeter (1);
    bench.setValue (0);
    EXPECT_EQ (widget.getLitCount(), 0);
}

TEST (ControlMeterWidget, APeakMeterHoldsItsHighestSegmentUntilTheTimerLetsGo)
{
    MeterBench bench;
    auto& widget = bench.makeMeter (3);

    // 75 percent of 16 segments is 12, which becomes the peak and starts the hold timer.
    bench.setValue (75);
    EXPECT_EQ (widget.getPeakSegment(), 12);
    EXPECT_TRUE (widget.isTimerRunning());

    // 20 percent is 3.2 segments, so 3 light, while segment 12 stays alone in red above the dark
    // ones. The later 65 gives 10.4, so 10 light, still below the held peak.
    bench.setValue (20);
    EXPECT_EQ (widget.getLitCount(), 3);
    EXPECT_EQ (widget.getPeakSegment(), 12);
    EXPECT_TRUE (closeColours (bench.segmentColour (12), juce::Colours::red));
    EXPECT_TRUE (closeColours (bench.segmentColour (11), unlitColour));

    bench.setValue (65);
    EXPECT_EQ (widget.getLitCount(), 10);
    EXPECT_EQ (widget.getPeakSegment(), 12) << "a lower rise leaves the peak";

    // Called directly so the test need not wait for the hold time; -1 means that no peak is held.
    widget.timerCallback();
    EXPECT_EQ (widget.getPeakSegment(), -1);
    EXPECT_FALSE (widget.isTimerRunning());
    EXPECT_TRUE (closeColours (bench.segmentColour (12), unlitColour));
}

TEST (ControlMeterWidget, APlainMeterHoldsNoPeak)
{
    MeterBench bench;
    auto& widget = bench.makeMeter (1);
    bench.setValue (75);
    EXPECT_EQ (widget.getPeakSegment(), -1);
    EXPECT_FALSE (widget.isTimerRunning());
}

//==============================================================================
namespace
{
    struct LedBench : ControlWidgetBench
    {
        // Call this once per bench: it also initialises and binds the model, which MeterBench does
        // in its constructor. The lamp needs no window, since it is only painted into a snapshot.
        XGUIControlLedComponent& makeLed (int threshold, bool reverse, const juce::String& colour)
        {
            led.XobjectInitialize();
            bindWidgetParameter (led, levelParameter);
            led.XsetPropertyValue (ledThresholdRow, threshold);
            led.XsetPropertyValue (invertRow, reverse);
            led.XsetPropertyValue (lampColourRow, colour);
            led.setSize (70, 30);

            widget = std::make_unique<XGUIControlLedComponent> (&led);
            widget->XobjectInitialize();
            widget->XsetOperatingMode (1, 1);
            widget->XrefreshFromDataModel();
            widget->XcontrolStatusChanged (&led, true);
            return *widget;
        }

        juce::Colour lampColour() const
        {
            const auto lamp = widget->getLampBounds();
            return widget->createComponentSnapshot (widget->getLocalBounds()).getPixelAt (lamp.getCentreX(), lamp.getCentreY());
        }

        XControlLedComponent led;
        std::unique_ptr<XGUIControlLedComponent> widget;
    };
}

TEST (ControlLedWidget, AReversedLampAtThresholdZeroIsOffForEveryValue)
{
    LedBench bench;
    auto& widget = bench.makeLed (0, true, "Blue ");
    EXPECT_EQ (widget.getLampBounds(), juce::Rectangle<int> (5, 5, 15, 20));

    // Every value from 0 up reaches a threshold of 0, so the plain lamp would always be on, and
    // reversing it makes it always off.
    for (int value : { 0, 1, 50, 100 })
    {
        bench.led.XsetControlValue (value);
        EXPECT_FALSE (widget.isLit()) << value;
    }

    // The component colour is black; the lamp at alpha 0.3 over it.
    EXPECT_TRUE (closeColours (bench.lampColour(), juce::Colours::black.interpolatedWith (juce::Colours::blue, 0.3f), 4));
}

TEST (ControlLedWidget, TheLampLightsAtTheThresholdInItsColour)
{
    struct Case
    {
        const char* name;
        const char* colour;
        juce::Colour expected;
    };

    // The colour name is matched despite its capital and trailing blank, and text that names no
    // colour falls back to red.
    for (const auto& c : { Case { "a name with a capital and a blank", "Red ", juce::Colours::red },
                           Case { "blue", "blue", juce::Colours::blue },
                           Case { "no colour name", "not a colour", juce::Colours::red } })
    {
        LedBench bench;
        auto& widget = bench.makeLed (40, false, c.colour);
        EXPECT_EQ (widget.getOnColour(), c.expected) << c.name;

        // 39 and 40 sit on either side of the threshold: the value equal to it already lights the
        // lamp.
        bench.led.XsetControlValue (39);
        EXPECT_FALSE (widget.isLit()) << c.name;
        bench.led.XsetControlValue (40);
        EXPECT_TRUE (widget.isLit()) << c.name;
        EXPECT_TRUE (closeColours (bench.lampColour(), c.expected)) << c.name;
    }
}
