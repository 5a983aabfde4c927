#pragma once

#include "gui/views/ControlGraphThumbOwner.h"
#include "gui/views/GraphPlotGeometry.h"
#include "gui/views/XControlGraphThumb.h"
#include "gui/views/XGUIControlComponent.h"
#include "panels/XControlGraphComponent.h"

#include <array>
#include <memory>
#include <vector>

/**
    The panel widget of a graph control (XControlGraphComponent): the
    frequency response of a DSP module's filters, magnitude in dB and phase,
    over 20 Hz to 20 kHz, one point per pixel of the plot (width - 150),
    computed from the control's parameter values alone (GraphItemResponse).
    Each filter band has a thumb; dragging it sends the band's new gain and
    frequency, its side handles the bandwidth or angle, each through the
    control (XconvertRealToParameterValue, then XupdateNetworkDSPValue).

    Beside the plot two toggles show or hide the magnitude and the phase,
    and two lists set the top and bottom of the dB scale; the view is kept in
    the module's editing attributes. A stored scale the plot cannot draw
    (maximum not above minimum, or beyond ±80 dB) is replaced by 40 / -40;
    a FIR length index outside the table draws no FIR curve, and a stored
    FIR block longer than the filter draws its head; each is logged once.

    Listens to its control for changed values. A model that is not a graph
    leaves it drawing only the base. Message thread only.
*/
class XGUIControlGraphComponent : public XGUIControlComponent,
                                  public XControlGraphComponentListener,
                                  public ControlGraphThumbOwner,
                                  private juce::Button::Listener,
                                  private juce::ComboBox::Listener
{
public:
    static constexpr int numItems = XControlGraphComponent::numCurves;
    static constexpr int maxBands = XControlGraphComponent::maxBands;

    /** Registers with a graph control. */
    explicit XGUIControlGraphComponent (XComponent* dataModel);
    ~XGUIControlGraphComponent() override;

    //==============================================================================
    /** No points, scale 40 / -40, both curves shown, no items; then the base. */
    void XobjectInitialize() override;

    /** The base refresh; the scale lists, the toggles and the curves. */
    void XrefreshFromDataModel() override;

    /** Items, band counts and view from the control; every curve computed,
        the thumbs rebuilt. */
    void XobtainDataFromModel() override;

    /** One item's curve again (allCurves: every item, band counts re-read). */
    void XgraphValuesChanged (XControlGraphComponent* component, int item) override;

    //==============================================================================
    void XgraphThumbAction (int action, int thumbType, int item, int band, double x, double y) override;
    void XgraphThumbValueChanged (int thumbType, int item, int band, double value) override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Left button: every thumb let go; the canvas gestures only with Ctrl. */
    void mouseDown (const juce::MouseEvent& event) override;

    //==============================================================================
    const GraphPlotGeometry& getPlot() const noexcept           { return plot; }
    bool isMagnitudeShown() const noexcept                      { return magnitudeShown; }
    bool isPhaseShown() const noexcept                          { return phaseShown; }

    /** The totals, one value per point (empty without points). */
    const std::vector<double>& getTotalMagnitude() const noexcept   { return totalMagnitude; }
    const std::vector<double>& getTotalPhase() const noexcept       { return totalPhase; }

    /** The thumb of an item's band, or null. */
    XControlGraphThumb* getThumb (int item, int band) const;

    juce::ComboBox& getMaximumList() noexcept                   { return maximumList; }
    juce::ComboBox& getMinimumList() noexcept                   { return minimumList; }
    juce::ToggleButton& getMagnitudeToggle() noexcept           { return magnitudeToggle; }
    juce::ToggleButton& getPhaseToggle() noexcept               { return phaseToggle; }

private:
    // The view modes kept in the module: shown, hidden (anything else: automatic).
    static constexpr int viewShown = 2, viewHidden = 1;

    XControlGraphComponent* getGraph() const;

    void readItems (XControlGraphComponent& graph);
    void readView (XControlGraphComponent& graph);
    void computeItem (XControlGraphComponent& graph, int item);
    void computeTotals();
    void rebuildThumbs();
    void placeThumbs();
    void fillScaleLists();
    void storeView();
    void sendValue (int item, int kind, int band, double real);

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* list) override;

    // Drawing, step by step.
    void paintFrames (juce::Graphics& g);
    void paintGrid (juce::Graphics& g);
    void paintCurves (juce::Graphics& g);

    GraphPlotGeometry plot;
    int zeroLine = 0;
    bool magnitudeShown = true, phaseShown = true;
    std::array<bool, numItems> itemEnabled {};
    std::array<int, numItems> itemBandCounts {};
    std::array<std::vector<double>, numItems> itemMagnitude, itemPhase;
    std::vector<double> totalMagnitude, totalPhase, frequencies;
    double dragOriginX = 0.0, dragOriginY = 0.0;
    std::array<std::array<std::unique_ptr<XControlGraphThumb>, maxBands>, numItems> thumbs;

    std::unique_ptr<juce::LookAndFeel> toggleLook;    // outlives the toggles
    juce::ComboBox maximumList, minimumList;
    juce::ToggleButton magnitudeToggle, phaseToggle;
    bool childrenListening = false;

    // Bad stored input is logged once per widget.
    bool scaleLogged = false, lengthLogged = false, blockLogged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlGraphComponent)
};
