#pragma once

#include "gui/canvas/ConnectivityPinLayout.h"
#include "gui/canvas/XGUIIOListener.h"
#include "gui/canvas/XGUINamedComponent.h"
#include "gui/widgets/ShortenedTextTips.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XConnectivityComponent;
class XGUIIO;
class XGUILink;

/**
    A named canvas object that shows the IO points of its model (an
    XConnectivityComponent) as pins along its edges, labels them and keeps
    the pins in step with the model: a rebuild keeps the pin (and its cables)
    of every point still there, in order, deletes those of vanished points
    with their cables and makes new pins for new points.

    Pins stand on one side per direction (ConnectivityPinLayout: 0 none,
    1 top, 2 bottom, 3 left, 4 right, 5 the routing matrix), at most 256 of
    each; the minimum size holds them. The component owns its pins, listens
    to them and passes what they report to its own listeners.

    Cables ask it for their anchors, attach to its pins through it, and ask
    it for free lanes: vertical lanes (x) and horizontal rows (y), 10 pixels
    apart, that no cable of its pins already runs in; a search gives up
    after 32 used lanes and answers its last candidate. The signal-loop check
    asks the model first and walks the cables only to mark the loop.

    Message thread only; missing pins are logged and skipped.
*/
class XGUIConnectivityComponent : public XGUINamedComponent,
                                  public XGUIIOListener
{
public:
    /** At most this many pins of each direction. */
    static constexpr int maxPins = 256;

    explicit XGUIConnectivityComponent (XComponent* dataModel);

    /** Deletes the pins (their cables with them). */
    ~XGUIConnectivityComponent() override;

    //==============================================================================
    /** Builds the pins, the minimum size, then the sizable initialisation and
        the label colour (opaque white). */
    void XobjectInitialize() override;

    /** Every pin a child and refreshed, the model read, the bounds set. */
    void XrefreshFromDataModel() override;

    /** Every pin's cables leave the canvas, then the thumbs go. */
    void XhideThumbs() override;

    void XrefreshDisplay() override;
    void XsetOperatingMode (int mode, int isEditable) override;

    /** Every pin is selected with the component. */
    void XsetSelected (bool shouldBeSelected) override;

    bool XselectByRectangle (int left, int top, int right, int bottom, bool fullyInside) override;

    /** The pins hide for the move and come back after it. */
    void XbeginMove() override;
    void XendMove() override;

    /** Rebuilds the pins when the model's points changed, then the bounds. */
    void XobtainDataFromModel() override;

    /** Every pin deletes its cables. */
    void XdetachLinks() override;

    /** Brings one pin array (direction 0 or 2 inputs, others outputs) in
        step with the model's `count` points; kept pins are appended to
        `keptPins`, `changed` set when anything changed. False, with the pins
        built so far, when the model has fewer points than `count`. */
    virtual bool xreConstructIOPoints (int direction, int count, juce::Array<XGUIIO*>& pins,
                                       juce::Array<XGUIIO*>& keptPins, bool& changed);

    //==============================================================================
    // What the pins report, passed on to the component's listeners.
    void XioSelectionChangeBeginHandler() override;
    void XioSelectionChangeEndHandler() override;
    void XioDeSelectRequestHandler (XGUIComponent* pin) override;
    void XioSelectRequestHandler (XGUIComponent* pin) override;
    void XioMultipleSelectRequestHandler (XGUIComponent* pin) override;
    void XioToggleSelectRequestHandler (XGUIComponent* pin) override;
    void XioLinkRemovedHandler (XGUIComponent* cable) override;
    void XioDanteConnectionRequestHandler (XGUIComponent* pin, int x, int y) override;
    void XioDanteLocateIOObjectRequestHandler (XGUIComponent* pin, int x, int y, XGUIComponent*& counterpart) override;

    //==============================================================================
    /** The pin at an index, null outside the array. */
    XGUIIO* XgetInputIO (int index) const;
    XGUIIO* XgetOutputIO (int index) const;

    /** The pin's corner on the canvas; false, logged, without the pin. */
    bool XgetInputPointContainerStartPosition (int index, int& x, int& y) const;
    bool XgetOutputPointContainerStartPosition (int index, int& x, int& y) const;

    /** Where a cable meets the pin on the canvas; false, logged, without the pin. */
    bool XgetInputPointContainerPosition (int index, int& x, int& y) const;
    bool XgetOutputPointContainerPosition (int index, int& x, int& y) const;

    /** In the matrix: the pin whose 13-pixel column (row) holds the position. */
    XGUIIO* XgetOutputIOAtPosition (int x) const;
    XGUIIO* XgetInputIOAtPosition (int y) const;

    /** The owner's part of a pin drag: the selected pins of that direction
        become the dragged pins, each model point given its offset from the
        first of them. */
    void XgetSelectedIOPointInfo (int direction);

    /** Every pin re-attaches its cables; false when any fails. */
    bool XreConnectGUIComponentLinks();

    /** Every cable that starts here redraws (after components moved). */
    void XupdateGUIComponentLinkPaths();

    //==============================================================================
    // Cables attach to and leave the pins through these.
    bool XconnectInputPoint (int index, XGUILink* cable);
    bool XconnectInOutDestPoint (int index, XGUILink* cable);
    bool XdisconnectInputPoint (int index, XGUILink* cable);
    bool XdisconnectOutputPoint (int index, XGUILink* cable);
    bool XdisconnectInOutSourcePoint (int index, XGUILink* cable);
    bool XdisconnectInOutDestPoint (int index, XGUILink* cable);

    //==============================================================================
    // Free lanes for routing (a = the previous candidate; -1 starts afresh).
    int XnextLaneRightOfOutputs (int a);
    int XfirstLaneRightOfComponent (int a);
    int XlaneBelowComponent (int a);
    int XlaneAboveComponent (int a);
    int XfirstLaneLeftOfInputs();
    int XlastLaneLeftOfInputs();
    int XnextLaneLeftOfInputs (int a);

    /** Whether a cable of the input (output) pins runs vertically at x or
        horizontally at y. */
    bool XisInputLaneUsed (int x) const;
    bool XisInputRowUsed (int y) const;
    bool XisOutputLaneUsed (int x) const;
    bool XisOutputRowUsed (int y) const;

    //==============================================================================
    /** True when no loop closes: the model's check, then (on a loop) the
        cable walk, which marks (or with highlight false unmarks) the cables
        on it. */
    bool XcheckSignalLoop (XGUIConnectivityComponent* other, bool highlight, juce::int64 stamp);

    /** The cable walk: false when the target lies downstream. */
    bool XwalkSignalPath (XGUIConnectivityComponent* target, bool highlight, juce::int64 stamp);

    //==============================================================================
    int getInputCount() const noexcept                  { return inputCount; }
    int getOutputCount() const noexcept                 { return outputCount; }
    int getPinStyle() const noexcept                    { return pinStyle; }
    juce::Colour getLabelColour() const noexcept        { return labelColour; }
    int getInputSide() const noexcept                   { return inputSide; }
    int getOutputSide() const noexcept                  { return outputSide; }
    int getHorizontalMargin() const noexcept            { return horizontalMargin; }
    int getVerticalMargin() const noexcept              { return verticalMargin; }

    /** The model as a connectivity component, or null. */
    XConnectivityComponent* getConnectivityModel() const;

    //==============================================================================
    /** The name plate, the pin labels. */
    void paint (juce::Graphics& g) override;

    /** Lays out the pins. */
    void resized() override;

    /** The whole text of a pin label cut to fit, under the mouse; else the set tooltip. */
    juce::String getTooltip() override;

protected:
    void setPinSides (int inputs, int outputs) noexcept         { inputSide = inputs; outputSide = outputs; }
    void setMargins (int horizontal, int vertical) noexcept     { horizontalMargin = horizontal; verticalMargin = vertical; }
    void setPinStyle (int style) noexcept                       { pinStyle = style; }
    void setLabelledPins (int inputs, int outputs) noexcept     { labelledInputs = inputs; labelledOutputs = outputs; }
    void setLabelColour (juce::Colour colour) noexcept          { labelColour = colour; }

    /** The floor of the computed minimum size (10 x 10 unless a subclass sets it). */
    void setBaseMinimumSize (int floorWidth, int floorHeight) noexcept      { baseMinimum = { floorWidth, floorHeight }; }

    /** Added to the computed minimum height (device blocks set it). */
    int extraHeight = 0;

    const juce::Array<XGUIIO*>& getInputPins() const noexcept   { return inputPins; }
    const juce::Array<XGUIIO*>& getOutputPins() const noexcept  { return outputPins; }

private:
    XGUIIO* createPin (XIO& point);
    void buildPins (bool inputs);
    void computeMinimumSize();
    void removePin (XGUIIO* pin);
    int pitch() const noexcept                                  { return ConnectivityPinLayout::getPitch (pinStyle); }
    ConnectivityPinLayout::Frame frame() const noexcept         { return { pinStyle, horizontalMargin, verticalMargin }; }
    juce::Array<XGUIIO*> allPins() const;
    template <typename Test>
    int searchLane (int start, int step, Test isUsed, int limit, bool hasLimit, bool floorAtZero) const;
    void paintPinLabels (juce::Graphics& g);

    int inputSide = ConnectivityPinLayout::left;
    int outputSide = ConnectivityPinLayout::right;
    int horizontalMargin = 3;
    int verticalMargin = 35;
    int labelledInputs = 0;
    int labelledOutputs = 0;
    int pinStyle = 0;
    int inputCount = 0;
    int outputCount = 0;
    juce::Array<XGUIIO*> inputPins;
    juce::Array<XGUIIO*> outputPins;
    juce::Colour labelColour { juce::Colours::white };
    ShortenedTextTips labelTips;
    juce::Point<int> baseMinimum { 10, 10 };
    juce::int64 walkStamp = 0;
};

/** The base of schematic modules: the connectivity component with its label
    colour set again after initialisation. */
class XGUIModuleConnectivityComponent : public XGUIConnectivityComponent
{
public:
    using XGUIConnectivityComponent::XGUIConnectivityComponent;

    void XobjectInitialize() override;
};
