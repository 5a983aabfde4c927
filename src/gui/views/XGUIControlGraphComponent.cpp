#include "gui/views/XGUIControlGraphComponent.h"

#include "foundation/XLog.h"
#include "gui/canvas/XGUIConstantTables.h"
#include "gui/views/GraphItemResponse.h"
#include "text/XTextTables.h"

namespace
{
    enum TextRow { magnitudeRow = 318, phaseRow = 319 };
    enum CellKind { gainKind = 0, frequencyKind = 1, bandwidthKind = 2, angleKind = 4 };
    enum Action { pressAction = 0, releaseAction = 1, dragAction = 2 };
    enum ViewMode { hidden = 1, shown = 2 };

    const juce::Colour pink { 0xffffc0cb };
    const juce::Colour yellow { 0xffffff00 };

    constexpr int sideWidth = 150;
    constexpr int plotMargin = 50;
    constexpr double scaleLimit = 80.0;
    constexpr double phaseLimit = 3.1416;

    // The list entries' values: ids 1..9 from +80 dB down, ids 1..8 from -10 dB down.
    double maximumOfId (int id)     { return 80.0 - 10.0 * (id - 1); }
    double minimumOfId (int id)     { return -10.0 * id; }

    // The entry whose value is the smallest one at or above the scale's end.
    int idAtOrAbove (double end, int count, double (*valueOf) (int), int fallback)
    {
        for (int id = count; id >= 1; --id)
            if (valueOf (id) >= end)
                return id;

        return fallback;
    }

    /** Toggles whose captions fit their 70-pixel column: a small tick and
        caption font. */
    class CompactToggleLook final : public juce::LookAndFeel_V3
    {
    public:
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override
        {
            constexpr float tick = 12.0f;
            drawTickBox (g, button, 2.0f, ((float) button.getHeight() - tick) * 0.5f, tick, tick,
                         button.getToggleState(), button.isEnabled(), highlighted, down);

            g.setColour (button.findColour (juce::ToggleButton::textColourId));
            g.setFont (12.0f);
            g.drawFittedText (button.getButtonText(), button.getLocalBounds().withTrimmedLeft ((int) tick + 6),
                              juce::Justification::centredLeft, 1, 0.9f);
        }
    };

    bool drawsGain (int thumbType)          { return thumbType == 0 || thumbType == 2 || thumbType == 3; }
    bool drawsFrequency (int thumbType)     { return thumbType >= 1 && thumbType <= 5; }
    bool standsOnZeroLine (int thumbType)   { return thumbType == 1 || thumbType == 4 || thumbType == 5; }
}

//==============================================================================
XGUIControlGraphComponent::XGUIControlGraphComponent (XComponent* dataModel)
    : XGUIControlComponent (dataModel), toggleLook (std::make_unique<CompactToggleLook>())
{
    minimumWidth = 200;
    minimumHeight = 150;
    magnitudeToggle.setLookAndFeel (toggleLook.get());
    phaseToggle.setLookAndFeel (toggleLook.get());

    if (auto* graph = getGraph())
        graph->XaddGraphListener (this);
}

XGUIControlGraphComponent::~XGUIControlGraphComponent()
{
    magnitudeToggle.setLookAndFeel (nullptr);
    phaseToggle.setLookAndFeel (nullptr);

    if (auto* graph = getGraph())
        graph->XremoveGraphListener (this);

    for (auto& item : thumbs)
        for (auto& thumb : item)
            thumb.reset();
}

XControlGraphComponent* XGUIControlGraphComponent::getGraph() const
{
    return dynamic_cast<XControlGraphComponent*> (XgetDataModel());
}

XControlGraphThumb* XGUIControlGraphComponent::getThumb (int item, int band) const
{
    if (item < 0 || item >= numItems || band < 0 || band >= maxBands)
        return nullptr;

    return thumbs[(size_t) item][(size_t) band].get();
}

//==============================================================================
void XGUIControlGraphComponent::XobjectInitialize()
{
    plot = {};
    magnitudeShown = phaseShown = true;
    itemEnabled.fill (false);
    itemBandCounts.fill (0);

    for (int item = 0; item < numItems; ++item)
    {
        itemMagnitude[(size_t) item].clear();
        itemPhase[(size_t) item].clear();
    }

    totalMagnitude.clear();
    totalPhase.clear();
    frequencies.clear();

    XGUIControlComponent::XobjectInitialize();
}

void XGUIControlGraphComponent::readItems (XControlGraphComponent& graph)
{
    std::array<bool, numItems> flags {};
    graph.XgetGraphItemFlags (flags);

    for (int item = 0; item < numItems; ++item)
    {
        itemEnabled[(size_t) item] = flags[(size_t) item];
        itemBandCounts[(size_t) item] = graph.getBandCount (item);
    }
}

void XGUIControlGraphComponent::readView (XControlGraphComponent& graph)
{
    double maximum = plot.maximum, minimum = plot.minimum;
    int magnitudeMode = 0, phaseMode = 0;
    graph.XgetGraphEditingAttributes (maximum, minimum, magnitudeMode, phaseMode);

    // A scale the grid cannot be drawn on gives the default one.
    if (! (maximum > minimum) || maximum > scaleLimit || minimum < -scaleLimit)
    {
        if (! scaleLogged)
            XUtility::XlogMessageString (XUtility::XlogWarning,
                                         "XGUIControlGraphComponent::XobtainDataFromModel: invalid graph scale "
                                             + juce::String (maximum) + " / " + juce::String (minimum) + ", using 40 / -40");

        scaleLogged = true;
        maximum = 40.0;
        minimum = -40.0;
    }

    plot.maximum = maximum;
    plot.minimum = minimum;

    const auto anyOf = [this] (std::initializer_list<int> items)
    {
        for (const int item : items)
            if (itemEnabled[(size_t) item])
                return true;

        return false;
    };

    magnitudeShown = magnitudeMode == shown || (magnitudeMode != hidden && anyOf ({ 0, 1, 2, 5, 6, 7, 8, 9 }));
    phaseShown = phaseMode == shown || (phaseMode != hidden && anyOf ({ 3, 4, 5, 6 }));
}

void XGUIControlGraphComponent::XobtainDataFromModel()
{
    auto* graph = getGraph();

    if (graph != nullptr)
    {
        readItems (*graph);
        readView (*graph);
    }

    XGUIControlComponent::XobtainDataFromModel();

    if (graph == nullptr)
        return;

    for (int item = 0; item < numItems; ++item)
        computeItem (*graph, item);

    computeTotals();
    rebuildThumbs();
    placeThumbs();
    repaint();
}

void XGUIControlGraphComponent::XrefreshFromDataModel()
{
    XGUIControlComponent::XrefreshFromDataModel();

    if (getGraph() == nullptr)
        return;

    fillScaleLists();

    magnitudeToggle.setButtonText (XUtility::XgetGUIText (magnitudeRow));
    phaseToggle.setButtonText (XUtility::XgetGUIText (phaseRow));
    magnitudeToggle.setColour (juce::ToggleButton::textColourId, pink);
    phaseToggle.setColour (juce::ToggleButton::textColourId, yellow);
    magnitudeToggle.setToggleState (magnitudeShown, juce::dontSendNotification);
    phaseToggle.setToggleState (phaseShown, juce::dontSendNotification);

    if (! childrenListening)
    {
        magnitudeToggle.addListener (this);
        phaseToggle.addListener (this);
        maximumList.addListener (this);
        minimumList.addListener (this);
        childrenListening = true;
    }

    for (juce::Component* child : { (juce::Component*) &magnitudeToggle, (juce::Component*) &maximumList,
                                    (juce::Component*) &minimumList, (juce::Component*) &phaseToggle })
        addAndMakeVisible (*child);

    XrebuildControlChildren();
    placeThumbs();
    repaint();
}

void XGUIControlGraphComponent::fillScaleLists()
{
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

    maximumList.setSelectedId (idAtOrAbove (plot.maximum, upper.size(), maximumOfId, 4), juce::sendNotificationAsync);
    minimumList.setSelectedId (idAtOrAbove (plot.minimum, lower.size(), minimumOfId, 3), juce::sendNotificationAsync);
}

//==============================================================================
void XGUIControlGraphComponent::computeItem (XControlGraphComponent& graph, int item)
{
    if (! itemEnabled[(size_t) item] || plot.points <= 0)
        return;

    const auto outcome = GraphItemResponse::compute (graph, item, itemBandCounts[(size_t) item], frequencies,
                                                     itemMagnitude[(size_t) item], itemPhase[(size_t) item]);

    if (outcome == GraphItemResponse::Outcome::noLength && ! lengthLogged)
    {
        lengthLogged = true;
        XUtility::XlogMessageString (XUtility::XlogWarning,
                                     "XGUIControlGraphComponent::computeItem: FIR length index out of range: "
                                         + juce::String (itemBandCounts[(size_t) item]));
    }
    else if (outcome == GraphItemResponse::Outcome::blockCutShort && ! blockLogged)
    {
        blockLogged = true;
        XUtility::XlogMessage (XUtility::XlogWarning,
                               "XGUIControlGraphComponent::computeItem: FIR coefficient block longer than the filter, cut short");
    }
}

void XGUIControlGraphComponent::computeTotals()
{
    if (plot.points <= 0)
        return;

    totalMagnitude.assign ((size_t) plot.points, 0.0);
    totalPhase.assign ((size_t) plot.points, 0.0);

    for (int item = 0; item < numItems; ++item)
    {
        const auto& magnitude = itemMagnitude[(size_t) item];
        const auto& phase = itemPhase[(size_t) item];

        if (! itemEnabled[(size_t) item] || magnitude.size() != totalMagnitude.size())
            continue;

        for (size_t i = 0; i < magnitude.size(); ++i)
        {
            totalMagnitude[i] += magnitude[i];
            totalPhase[i] += phase[i];
        }
    }

    for (size_t i = 0; i < totalMagnitude.size(); ++i)
    {
        totalMagnitude[i] = juce::jlimit (plot.minimum, plot.maximum, totalMagnitude[i]);
        totalPhase[i] = juce::jlimit (-phaseLimit, phaseLimit, totalPhase[i]);
    }
}

void XGUIControlGraphComponent::XgraphValuesChanged (XControlGraphComponent* component, int item)
{
    auto* graph = getGraph();

    if (graph == nullptr || component != graph)
        return;

    if (item == XControlGraphComponent::allCurves)
    {
        readItems (*graph);

        for (int i = 0; i < numItems; ++i)
            computeItem (*graph, i);

        rebuildThumbs();
    }
    else if (item >= 0 && item < numItems)
    {
        computeItem (*graph, item);
    }

    computeTotals();
    placeThumbs();
    repaint();
}

//==============================================================================
void XGUIControlGraphComponent::resized()
{
    XGUIControlComponent::resized();

    auto* graph = getGraph();

    if (graph == nullptr)
        return;

    const int points = getWidth() - sideWidth;

    if (points != plot.points)
    {
        plot.points = points;
        frequencies.clear();
        totalMagnitude.clear();
        totalPhase.clear();

        for (int item = 0; item < numItems; ++item)
        {
            itemMagnitude[(size_t) item].clear();
            itemPhase[(size_t) item].clear();
        }

        for (int i = 0; i < points; ++i)
            frequencies.push_back (plot.frequencyOfPoint (i));

        // The curves are drawn again for the new width, not left empty.
        for (int item = 0; item < numItems; ++item)
            computeItem (*graph, item);

        computeTotals();
        rebuildThumbs();
    }

    plot.height = getHeight() - plotMargin;

    const int x = plot.points + 70;
    magnitudeToggle.setBounds (x, 30, 70, 20);
    maximumList.setBounds (x, 70, 70, 20);
    minimumList.setBounds (x, 110, 70, 20);
    phaseToggle.setBounds (x, 145, 70, 20);

    placeThumbs();
    repaint();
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
            const double frequency = juce::jmax (GraphPlotGeometry::lowestFrequency,
                                                 graph->getCellRealValue (item, frequencyKind, band));

            const int x = juce::jmax (GraphPlotGeometry::left, (int) plot.xOfFrequency (frequency));
            const int y = standsOnZeroLine (thumbType) ? zeroLine + GraphPlotGeometry::top
                                                       : juce::jmax (GraphPlotGeometry::top, (int) plot.yOfGain (parameters.gain));
            thumb->setCentre (x, y);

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

void XGUIControlGraphComponent::XgraphThumbAction (int action, int thumbType, int item, int band, double x, double y)
{
    auto* graph = getGraph();

    if (graph == nullptr)
        return;

    if (action == pressAction)
    {
        for (int i = 0; i < numItems; ++i)
            for (int b = 0; b < maxBands; ++b)
                if (auto* thumb = thumbs[(size_t) i][(size_t) b].get())
                    if (const bool pressed = i == item && b == band; pressed || thumb->isEnlarged())
                        thumb->setEnlarged (pressed);

        dragOriginX = x;
        dragOriginY = y;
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
        const double offset = juce::jlimit (0.0, (double) plot.height, y + dragOriginY - GraphPlotGeometry::top);
        sendValue (item, gainKind, band, plot.maximum - offset * (plot.maximum - plot.minimum) / plot.height);
    }

    if (drawsFrequency (thumbType))
    {
        const double offset = juce::jlimit (0.0, (double) plot.points, x + dragOriginX - GraphPlotGeometry::left);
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
    if (auto* graph = getGraph())
        graph->XupdateGraphEditingAttributes (plot.maximum, plot.minimum, magnitudeShown ? shown : hidden,
                                              phaseShown ? shown : hidden);
}

void XGUIControlGraphComponent::comboBoxChanged (juce::ComboBox* list)
{
    const int id = list->getSelectedId();

    if (list == &maximumList && id >= 1 && id <= 9)
        plot.maximum = maximumOfId (id);
    else if (list == &minimumList && id >= 1 && id <= 8)
        plot.minimum = minimumOfId (id);

    storeView();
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
    placeThumbs();
    repaint();
}
