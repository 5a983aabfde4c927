#pragma once

#include "gui/canvas/XGUISystemIO.h"
#include "gui/widgets/XMouseMoveEventFilter.h"

#include <memory>

/**
    A receive or transmit channel pin of a Dante device in the Dante routing
    view. Dropping a transmit pin on a receive pin (or the reverse) asks the
    receiving device to subscribe that channel to the transmit channel, unless
    the two devices run at different sampling rates, which is warned about
    and routes nothing.

    In the routing matrix (pin style 3) the pin is a washed row or column. A
    click there asks the owner (XioDanteConnectionRequestHandler, in matrix
    coordinates) to link it to the other device's channel under the pointer;
    a drag goes through the process-wide mouse filter and lights the channel
    under the pointer, and its release drops on that channel. A
    receive row shows its subscription as a crosspoint marker where its
    model puts it. Elsewhere it is a Dante arrow coloured by its state.

    The subscriptions a point reports become the pin's tooltip (one line
    each); a receive pin that has one takes no further drop. Message thread
    only; missing devices or points are logged and the drop is dropped.
*/
class XGUISystemDanteConnectionDetailIO final : public XGUISystemIO,
                                                public XMouseFilterEventListener,
                                                public juce::TooltipClient
{
public:
    /** Pin style of the routing matrix. */
    static constexpr int matrixStyle = 3;

    explicit XGUISystemDanteConnectionDetailIO (XComponent* dataModel);

    /** A pin deleted during a drag leaves the filter with nothing of it pending. */
    ~XGUISystemDanteConnectionDetailIO() override;

    /** The pin's reading, then the crosspoint marker of a receive row. */
    void XobtainDataFromModel() override;

    /** The pin rule, and a receive pin already subscribed takes nothing. */
    bool XacceptsConnection (const PinConnectionRule::Pin& other) override;

    /** Routes the dropped channel to this one (see the class notes). */
    void XhandleDropItem (XGUIIO* dragged) override;

    // Cables follow the model's links only in the matrix.
    void XIONewInputAndOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                                       juce::uint16 destinationID, int destinationIndex) override;
    void XIONewOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                               juce::uint16 destinationID, int destinationIndex) override;
    void XIOInputAndOutputSourceLinkDeletedHandler (XLink* link) override;
    void XIOOutputSourceLinkDeletedHandler (XLink* link) override;

    /** The point's subscription texts, one line each. */
    void connectionTextCleared() override;
    void connectionTextAdded (const juce::String& text) override;

    /** The subscription texts of an in/out pin; nothing for the others. */
    juce::String getTooltip() override;

    /** The pointer's latest canvas position during a matrix drag. */
    void XfilteredMouseEvent (int eventKind, int x, int y, int, int) override;

    const juce::String& getTooltipText() const noexcept     { return tooltipText; }
    bool hasCrosspointMarker() const noexcept               { return marker != nullptr; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    bool inMatrix() const;
    juce::Point<int> matrixPositionOf (const juce::MouseEvent& event) const;
    void stopFilter();
    void setHover (XGUISystemDanteConnectionDetailIO* pin);

    juce::String tooltipText;
    std::unique_ptr<juce::DrawablePath> marker;
    bool filterRegistered = false;
    juce::Component::SafePointer<XGUISystemDanteConnectionDetailIO> hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUISystemDanteConnectionDetailIO)
};
