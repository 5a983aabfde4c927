/*
 * Draws the graph from values prepared elsewhere: the frames around the side controls, then the
 * grid, then the curves on top. Nothing is computed from the model here; the totals, the scale and
 * the zero line must have been brought up to date by computeTotals and placeThumbs before the
 * repaint. Pink marks what belongs to the magnitude and yellow what belongs to the phase, in
 * frames, grid lines and fills alike.
 */
#include "gui/views/XGUIControlGraphComponent.h"
#include "gui/widgets/TextFitting.h"

#include "text/XTextTables.h"

namespace
{
    enum TextRow { maximumGainRow = 320, minimumGainRow = 321 };

    const juce::Colour pink { 0xffffc0cb };
    const juce::Colour yellow { 0xffffff00 };
    const juce::Colour lightGrey { 0xffd3d3d3 };
    const juce::Colour white { 0xffffffff };
    const juce::Colour red { 0xffff0000 };

    constexpr float scaleFontHeight = 15.0f;
}

void XGUIControlGraphComponent::paint (juce::Graphics& g)
{
    // The plot stands on the widget's own colour, as every panel widget does.
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);

    if (getGraph() == nullptr)
        return;

    paintFrames (g);

    // The frames need no plot area, but the grid and the curves do, so a widget too small for them
    // stops here.
    if (plot.points < 1 || plot.height < 1)
        return;

    paintGrid (g);
    paintCurves (g);
}

void XGUIControlGraphComponent::paintFrames (juce::Graphics& g)
{
    const int n = plot.points;

    // The pink frame encloses the magnitude toggle and both scale lists, the yellow one the phase
    // toggle. Their positions must follow the bounds set in resized.
    g.setColour (pink);
    g.drawRoundedRectangle (juce::Rectangle<int> (n + 65, 25, 80, 110).toFloat(), 5.0f, 1.0f);
    g.setColour (yellow);
    g.drawRoundedRectangle (juce::Rectangle<int> (n + 65, 140, 80, 30).toFloat(), 5.0f, 1.0f);

    g.setColour (lightGrey);
    g.setFont (scaleFontHeight);
    TextFitting::draw (g, XUtility::XgetGUIText (maximumGainRow), { n + 70, 50, 70, 20 }, juce::Justification::centredLeft);
    TextFitting::draw (g, XUtility::XgetGUIText (minimumGainRow), { n + 70, 90, 70, 20 }, juce::Justification::centredLeft);
}

void XGUIControlGraphComponent::paintGrid (juce::Graphics& g)
{
    const int n = plot.points, h = plot.height;
    const int left = GraphPlotGeometry::left, top = GraphPlotGeometry::top;

    g.setColour (white);
    g.drawRect (juce::Rectangle<int> (left, top, n, h).expanded (1), 1);
    g.setFont (scaleFontHeight);

    if (magnitudeShown)
    {
        g.setColour (pink);
        // Pixels per 10 dB, cut to a whole number: a height of 250 on a 40 / -40 scale gives 31,
        // with nine lines from 40 to -40. The scale's maximum must lie above its minimum, or this
        // divides by zero.
        const int stepSize = (int) (h * 10 / (plot.maximum - plot.minimum));
        int k = 0;

        for (int gain = (int) plot.maximum; gain >= plot.minimum; gain -= 10, ++k)
        {
            const int pointY = top + k * stepSize;
            g.fillRect (left, pointY, n, 1);
            TextFitting::draw (g, juce::String (gain), { 5, pointY - 10, 23, 20 }, juce::Justification::centredRight);
        }
    }

    if (phaseShown)
    {
        g.setColour (yellow);
        int k = 0;

        for (int phase = -180; phase <= 180; phase += 90, ++k)
        {
            // Five lines a quarter of the height apart; a height of 250 gives steps of 62 pixels.
            const int pointY = top + k * (h * 90 / 360);
            g.fillRect (left, pointY, n, 1);
            TextFitting::draw (g, juce::String (phase), { n + 35, pointY - 10, 30, 20 }, juce::Justification::centredLeft);
        }
    }

    g.setColour (white);

    // Labelled lines stand at 20, 200, 2000 and 20000 Hz. After each but the last come eight thin
    // ones, for 20 Hz at 30, 40 and so on up to 100 Hz.
    for (double decade = 20.0; decade <= 20000.0; decade *= 10.0)
    {
        const int pointX = (int) plot.xOfFrequency (decade);
        g.fillRect (pointX, top, 1, h);
        TextFitting::draw (g, juce::String ((int) decade), { pointX - 20, h + 20, 40, 20 }, juce::Justification::centred);

        if (decade >= 20000.0)
            continue;

        // The thin lines between the decades.
        for (double f = 1.5 * decade; f <= 5.0 * decade; f += 0.5 * decade)
        {
            const auto thinX = (float) plot.xOfFrequency (f);
            g.drawLine (thinX, (float) top, thinX, (float) (top + h), 1.0f);
        }
    }
}

void XGUIControlGraphComponent::paintCurves (juce::Graphics& g)
{
    const int n = plot.points, h = plot.height;
    const auto left = (float) GraphPlotGeometry::left, top = (float) GraphPlotGeometry::top;

    // The path starts and ends on the baseline, so closing it makes the fill cover the area
    // between the curve and that line.
    const auto curve = [&] (const std::vector<double>& values, float baseline, auto yOf)
    {
        juce::Path path;
        path.startNewSubPath (left, baseline);

        for (size_t i = 0; i < values.size(); ++i)
            path.lineTo (left + (float) i, (float) yOf (values[i]));

        path.lineTo ((float) (n + 29), baseline);
        path.closeSubPath();
        return path;
    };

    // Totals of another length than the plot, such as the empty ones before a curve is computed,
    // are not drawn.
    if (magnitudeShown && (int) totalMagnitude.size() == n)
    {
        const auto path = curve (totalMagnitude, (float) zeroLine + top, [this] (double v) { return plot.yOfGain (v); });
        // Half transparent, so the grid painted before stays visible through the fill.
        g.setColour (pink.withAlpha (0.5f));
        g.fillPath (path);
        g.setColour (red);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }

    if (phaseShown && (int) totalPhase.size() == n)
    {
        // The phase has its baseline at half the height, while the magnitude uses the zero line
        // left by placeThumbs.
        const auto path = curve (totalPhase, (float) (h / 2) + top, [this] (double v) { return plot.yOfPhase (v); });
        g.setColour (yellow.withAlpha (0.5f));
        g.fillPath (path);
        g.setColour (white);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}
