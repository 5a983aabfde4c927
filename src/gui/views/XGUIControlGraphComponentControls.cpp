/*
 * Turns user input on the graph into parameter values and places the thumbs that show them. A
 * thumb reports presses, drags and handle changes; these become real values, go to the control
 * through sendValue, and are read back from it when the curve is computed and placeThumbs runs.
 * The scale lists and toggles change the plot's own view instead, which storeView writes to the
 * control. Both ways end in placeThumbs and a repaint, so thumbs and curves stay together.
 */
#include "gui/views/XGUIControlGraphComponent.h"

#include "gui/canvas/XGUIConstantTables.h"
#include "gui/views/GraphItemResponse.h"

namespace
{
    enum CellKind { gainKind = 0, frequencyKind = 1, bandwidthKind = 2, angleKind = 4 };
    enum Action { pressAction = 0, releaseAction = 1, dragAction = 2 };

    // The list entries' values: ids 1..9 from +80 dB down, ids 1..8 from -10 dB down.
    double maximumOfId (int id)     { return 80.0 - 10.0 * (id - 1); }
    double minimumOfId (int id)     { return -10.0 * id; }

    // The entry whose value is the smallest one at or above the scale's end.
    int idAtOrAbove (double end, int count, double (*valueOf) (int), int fallback)
    {
        // Goes from the lowest value upwards, so the first hit is the smallest one that fits. A
        // maximum of 35 gives id 5 (40 dB) and a minimum of -35 gives id 3 (-30 dB). A minimum of
        // -5 lies above every entry and takes the fallback.
        for (int id = count; id >= 1; --id)
            if (valueOf (id) >= end)
                return id;

        return fallback;
    }

    // What a thumb type controls: 0 gain; 1 frequency; 2 gain and frequency; 3 those two and
    // bandwidth; 4 frequency and angle; 5 frequency and bandwidth.
    bool drawsGain (int thumbType)          { return thumbType == 0 || thumbType == 2 || thumbType == 3; }
    bool drawsFrequency (int thumbType)     { return thumbType >= 1 && thumbType <= 5; }
    bool standsOnZeroLine (int thumbType)   { return thumbType == 1 || thumbType == 4 || thumbType == 5; }
}

//==============================================================================
void XGUIControlGraphComponent::fillScaleLists()
{
    // The id is the label's row plus one even when empty labels are skipped, because maximumOfId
    // and minimumOfId compute the value from the id.
    const auto fill = [] (juce::ComboBox& list, const juce::StringArray& labels)
    {
        list.clear (juce::dontSendNotification);

        for (int i = 0; i < labels.size(); ++i)
            if (labels[i].isNotEmpty())
                list.addItem (labels[i], i + 1);
    };

    const auto& upper = XGUIConstantTables::getGraphUpperScaleLabels();
    const auto& lower = XGUIConstantTables::getGraphLowerScaleLabels();
    fill (maximumList, upper);
    fill (minimumList, lower);

    // The notification arrives later through comboBoxChanged, which sets the scale to the selected
    // entry's value and stores it. A stored maximum of 35 therefore becomes 40.
    maximumList.setSelectedId (idAtOrAbove (plot.maximum, upper.size(), maximumOfId, 4), juce::sendNotificationAsync);
    minimumList.setSelectedId (idAtOrAbove (plot.minimum, lower.size(), minimumOfId, 3), juce::sendNotificationAsync);
}

//==============================================================================
void XGUIControlGraphComponent::rebuildThumbs()
{
    for (int item = 0; item < numItems; ++item)
    {
        const int thumbType = GraphItemResponse::thumbTypeOf (item);
        const bool hasThumbs = itemEnabled[(size_t) item] && thumbType >= 0;
        const int bands = hasThumbs ? GraphItemResponse::bandCountOf (item, itemBandCounts[(size_t) item]) : 0;

        for (int band = 0; band < maxBands; ++band)
        {
            // A thumb that is still needed is kept, not made anew, so its enlarged state survives
            // and a drag in progress is not cut off.
            auto& thumb = thumbs[(size_t) item][(size_t) band];

            if (band >= bands)
            {
                thumb.reset();
            }
            else if (thumb == nullptr)
            {
                thumb = std::make_unique<XControlGraphThumb> (thumbType, this, isReadOnly(), item, (juce::uint8) band);
                addAndMakeVisible (*thumb);
            }
        }
    }

    XrebuildControlChildren();
}

void XGUIControlGraphComponent::placeThumbs()
{
    auto* graph = getGraph();

    if (graph == nullptr || plot.points <= 0 || plot.height <= 0)
        return;

    zeroLine = plot.zeroLine (magnitudeShown, phaseShown);

    for (int item = 0; item < numItems; ++item)
    {
        for (int band = 0; band < maxBands; ++band)
        {
            auto* thumb = thumbs[(size_t) item][(size_t) band].get();

            if (thumb == nullptr)
                continue;

            const int thumbType = thumb->getThumbType();
            const auto parameters = GraphItemResponse::readBand (*graph, item, band, itemBandCounts[(size_t) item]);
            // The axis is logarithmic, so a frequency of zero has no position; anything below the
            // lowest frequency is placed as if it were that one.
            const double frequency = juce::jmax (GraphPlotGeometry::lowestFrequency,
                                                 graph->getCellRealValue (item, frequencyKind, band));

            const int pointX = juce::jmax (GraphPlotGeometry::left, (int) plot.xOfFrequency (frequency));
            // Types without a gain have no height of their own and stand on the zero line.
            const int pointY = standsOnZeroLine (thumbType) ? zeroLine + GraphPlotGeometry::top
                                                       : juce::jmax (GraphPlotGeometry::top, (int) plot.yOfGain (parameters.gain));
            thumb->setCentre (pointX, pointY);

            // The handles work from 0 to 1: bandwidth 0.01 to 4 and angle 0 to 179.9 are scaled to
            // that range. A bandwidth of 2.005 gives 0.5. XgraphThumbValueChanged holds the
            // inverse, and the two must change together.
            if (thumbType == 3 || thumbType == 5)
                thumb->setBandwidthValue ((parameters.bandwidth - 0.01) / 3.99);
            else if (thumbType == 4)
                thumb->setBandwidthValue (parameters.angle / 179.9);
        }
    }
}

//==============================================================================
void XGUIControlGraphComponent::sendValue (int item, int kind, int band, double real)
{
    if (auto* graph = getGraph())
        graph->XupdateNetworkDSPValue (item, kind, band, graph->XconvertRealToParameterValue (real, item, kind));
}

void XGUIControlGraphComponent::XgraphThumbAction (int action, int thumbType, int item, int band, double pointX, double pointY)
{
    auto* graph = getGraph();

    if (graph == nullptr)
        return;

    if (action == pressAction)
    {
        // Leaves only the pressed thumb enlarged; the others are touched only if they were
        // enlarged before.
        for (int i = 0; i < numItems; ++i)
            for (int b = 0; b < maxBands; ++b)
                if (auto* thumb = thumbs[(size_t) i][(size_t) b].get())
                    if (const bool pressed = i == item && b == band; pressed || thumb->isEnlarged())
                        thumb->setEnlarged (pressed);

        // The drag branch adds this origin to its own coordinates, so a press passes a position
        // and the drags that follow pass the distance from it.
        dragOriginX = pointX;
        dragOriginY = pointY;
        return;
    }

    if (action == releaseAction)
    {
        dragOriginX = dragOriginY = 0.0;
        return;
    }

    if (action != dragAction || plot.points <= 0 || plot.height <= 0)
        return;

    if (drawsGain (thumbType))
    {
        // Held inside the plot, so the gain cannot leave the scale. With a height of 250 and a
        // scale of 40 / -40, an offset of 125 gives 40 - 125 * 80 / 250 = 0 dB.
        const double offset = juce::jlimit (0.0, (double) plot.height, pointY + dragOriginY - GraphPlotGeometry::top);
        sendValue (item, gainKind, band, plot.maximum - offset * (plot.maximum - plot.minimum) / plot.height);
    }

    if (drawsFrequency (thumbType))
    {
        // Equal distances are equal ratios: on 600 points from 20 Hz to 20 kHz, an offset of 200
        // is one decade and gives 200 Hz.
        const double offset = juce::jlimit (0.0, (double) plot.points, pointX + dragOriginX - GraphPlotGeometry::left);
        sendValue (item, frequencyKind, band,
                   std::pow (10.0, offset * GraphPlotGeometry::decades() / plot.points + std::log10 (GraphPlotGeometry::lowestFrequency)));
    }

    // The control keeps the value sent; the curve follows the thumb at once.
    if (item >= 0 && item < numItems)
        computeItem (*graph, item);

    computeTotals();
    placeThumbs();
    repaint();
}

void XGUIControlGraphComponent::XgraphThumbValueChanged (int thumbType, int item, int band, double value)
{
    auto* graph = getGraph();

    if (graph == nullptr)
        return;

    if (thumbType == 3 || thumbType == 5)
        sendValue (item, bandwidthKind, band, value * 3.99 + 0.01);
    else if (thumbType == 4)
        sendValue (item, angleKind, band, value * 179.9);

    if (item >= 0 && item < numItems)
        computeItem (*graph, item);

    computeTotals();
    placeThumbs();
    repaint();
}

void XGUIControlGraphComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        for (auto& item : thumbs)
            for (auto& thumb : item)
                if (thumb != nullptr && thumb->isEnlarged())
                    thumb->setEnlarged (false);

    if (event.mods.isCtrlDown())
        XGUIControlComponent::mouseDown (event);
}

//==============================================================================
void XGUIControlGraphComponent::storeView()
{
    // Writes shown or hidden, never the automatic mode, so after the first store the enabled items
    // no longer decide the view.
    if (auto* graph = getGraph())
        graph->XupdateGraphEditingAttributes (plot.maximum, plot.minimum, magnitudeShown ? viewShown : viewHidden,
                                              phaseShown ? viewShown : viewHidden);
}

void XGUIControlGraphComponent::comboBoxChanged (juce::ComboBox* list)
{
    // The id is 0 when nothing is selected; the range checks then leave the scale as it is. The
    // lowest maximum is 0 dB and the highest minimum -10 dB, so two listed values cannot cross.
    const int id = list->getSelectedId();

    if (list == &maximumList && id >= 1 && id <= 9)
        plot.maximum = maximumOfId (id);
    else if (list == &minimumList && id >= 1 && id <= 8)
        plot.minimum = minimumOfId (id);

    storeView();
    // The totals are clamped to the scale, so a new scale needs them summed again from the
    // unclamped item curves.
    computeTotals();
    placeThumbs();
    repaint();
}

void XGUIControlGraphComponent::buttonClicked (juce::Button* button)
{
    if (button == &magnitudeToggle)
        magnitudeShown = magnitudeToggle.getToggleState();
    else if (button == &phaseToggle)
        phaseShown = phaseToggle.getToggleState();

    storeView();
    // The totals do not depend on what is shown, but the zero line does, and with it the thumbs
    // that stand on it.
    placeThumbs();
    repaint();
}
