/*
 * Keeps the data behind a frequency response plot and lays out the controls beside it. Flags, band
 * counts, scale and view modes are read from the control into members; computeItem turns them into
 * one curve per item, computeTotals sums the enabled curves, and placeThumbs and a repaint follow.
 * resized sets plot.points, and until there are points the curve steps return early, so a model
 * read before the first layout gets its curves there. A change reported by the control runs
 * through the same steps, but redoes one curve or all of them without reading the view again.
 */
#include "gui/views/XGUIControlGraphComponent.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XLog.h"
#include "gui/views/GraphItemResponse.h"
#include "text/XTextTables.h"

namespace
{
    enum TextRow { magnitudeRow = 318, phaseRow = 319 };

    const juce::Colour pink { 0xffffc0cb };
    const juce::Colour yellow { 0xffffff00 };

    // Width kept free beside the plot: a widget 650 pixels wide leaves 500 curve points.
    constexpr int sideWidth = 150;
    constexpr int plotMargin = 50;
    constexpr double scaleLimit = 80.0;
    // Pi in radians, rounded up, so a phase of exactly pi is not cut by the clamp in
    // computeTotals.
    constexpr double phaseLimit = 3.1416;

    /** Toggles whose captions fit their 70-pixel column: a small tick and
        caption font. */
    class CompactToggleLook final : public juce::LookAndFeel_V3
    {
    public:
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override
        {
            constexpr float tick = 12.0f;
            // The tick is centred in the height, at y = 4 in a 20-pixel button. The caption starts
            // at x = 18, which leaves it 52 of the 70 pixels.
            drawTickBox (g, button, 2.0f, ((float) button.getHeight() - tick) * 0.5f, tick, tick,
                         button.getToggleState(), button.isEnabled(), highlighted, down);

            g.setColour (button.findColour (juce::ToggleButton::textColourId));
            g.setFont (12.0f);
            TextFitting::draw (g, button.getButtonText(), button.getLocalBounds().withTrimmedLeft ((int) tick + 6), juce::Justification::centredLeft, 1);
        }
    };
}

//==============================================================================
XGUIControlGraphComponent::XGUIControlGraphComponent (XComponent* dataModel)
    : XGUIControlComponent (dataModel), toggleLook (std::make_unique<CompactToggleLook>())
{
    magnitudeToggle.setLookAndFeel (toggleLook.get());
    phaseToggle.setLookAndFeel (toggleLook.get());

    if (auto* graph = getGraph())
        graph->XaddGraphListener (this);
}

XGUIControlGraphComponent::~XGUIControlGraphComponent()
{
    // A LookAndFeel must not be destroyed while a component still uses it, so both toggles let go
    // of it first.
    magnitudeToggle.setLookAndFeel (nullptr);
    phaseToggle.setLookAndFeel (nullptr);

    if (auto* graph = getGraph())
        graph->XremoveGraphListener (this);

    // The thumbs were given this widget as their owner, so they go while all its members still
    // exist.
    for (auto& item : thumbs)
        for (auto& thumb : item)
            thumb.reset();
}

XControlGraphComponent* XGUIControlGraphComponent::getGraph() const
{
    // Null for a missing model as well as for one of another type; callers test the result before
    // using it.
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
    // Starts as all false, so a flag the control does not write counts as disabled.
    std::array<bool, numItems> newFlags {};
    graph.XgetGraphItemFlags (newFlags);

    for (int item = 0; item < numItems; ++item)
    {
        itemEnabled[(size_t) item] = newFlags[(size_t) item];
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
        // Also reached when either end is NaN, because the comparison is negated. Ends of exactly
        // 80 and -80 pass.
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

    // A stored mode of shown or hidden wins; otherwise the enabled items decide. With only item 3
    // enabled the phase alone is shown, while item 5 or 6 brings up both curves.
    magnitudeShown = magnitudeMode == viewShown || (magnitudeMode != viewHidden && anyOf ({ 0, 1, 2, 5, 6, 7, 8, 9 }));
    phaseShown = phaseMode == viewShown || (phaseMode != viewHidden && anyOf ({ 3, 4, 5, 6 }));
}

void XGUIControlGraphComponent::XobtainDataFromModel()
{
    auto* graph = getGraph();

    if (graph != nullptr)
    {
        // The flags must be read before the view, since the automatic modes in readView look at
        // itemEnabled.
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

    // Picks the entries from plot.maximum and plot.minimum, so the scale must have been obtained
    // from the model before this runs.
    fillScaleLists();

    magnitudeToggle.setButtonText (XUtility::XgetGUIText (magnitudeRow));
    phaseToggle.setButtonText (XUtility::XgetGUIText (phaseRow));
    magnitudeToggle.setColour (juce::ToggleButton::textColourId, pink);
    phaseToggle.setColour (juce::ToggleButton::textColourId, yellow);
    // Set silently, so that buttonClicked does not run for a state that came from the model and
    // not from the user.
    magnitudeToggle.setToggleState (magnitudeShown, juce::dontSendNotification);
    phaseToggle.setToggleState (phaseShown, juce::dontSendNotification);

    // A refresh can run many times, but the listeners are attached on the first one only.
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

//==============================================================================
void XGUIControlGraphComponent::computeItem (XControlGraphComponent& graph, int item)
{
    // A disabled item keeps its old curve; computeTotals skips it by its flag, so the stale values
    // are not added.
    if (! itemEnabled[(size_t) item] || plot.points <= 0)
        return;

    const auto outcome = GraphItemResponse::compute (graph, item, itemBandCounts[(size_t) item], frequencies,
                                                     itemMagnitude[(size_t) item], itemPhase[(size_t) item]);

    // For a FIR item the band count holds the length index, hence its use in the message. The
    // flags matter because a drag computes the curve again at each step and would otherwise repeat
    // the warning.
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

        // A curve that was not computed for the present width has another size and is left out of
        // the sum. Only the magnitude is measured, so an item's two vectors must be filled to the
        // same length.
        if (! itemEnabled[(size_t) item] || magnitude.size() != totalMagnitude.size())
            continue;

        for (size_t i = 0; i < magnitude.size(); ++i)
        {
            // Adding dB values multiplies the gains, so the sum is the response of the filters in
            // series: +6 dB and -2 dB give +4 dB.
            totalMagnitude[i] += magnitude[i];
            totalPhase[i] += phase[i];
        }
    }

    for (size_t i = 0; i < totalMagnitude.size(); ++i)
    {
        // Clamped after the sum, not per item: on a 40 / -40 scale, +50 and -30 give 20, where
        // clamping first would give 10. The item curves stay unclamped, so a wider scale can be
        // applied later without computing them again.
        totalMagnitude[i] = juce::jlimit (plot.minimum, plot.maximum, totalMagnitude[i]);
        totalPhase[i] = juce::jlimit (-phaseLimit, phaseLimit, totalPhase[i]);
    }
}

void XGUIControlGraphComponent::XgraphValuesChanged (XControlGraphComponent* component, int item)
{
    auto* graph = getGraph();

    if (graph == nullptr || component != graph)
        return;

    // Enabled items and band counts may have changed here, so the thumbs are rebuilt too. For a
    // single item the thumbs stay and are only placed again.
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

    // The curves hold one value per horizontal pixel, so a change of height alone keeps them and
    // only moves the thumbs.
    if (points != plot.points)
    {
        // The new point count and the frequencies must be in place before computeItem, which
        // returns without points and evaluates the filters at these frequencies.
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

    // The controls follow the plot's right edge: with 500 points they span x = 570 to 640 in a
    // 650-pixel widget.
    const int pointX = plot.points + 70;
    magnitudeToggle.setBounds (pointX, 30, 70, 20);
    maximumList.setBounds (pointX, 70, 70, 20);
    minimumList.setBounds (pointX, 110, 70, 20);
    phaseToggle.setBounds (pointX, 145, 70, 20);

    placeThumbs();
    repaint();
}
