/*
 * Runs one Dante channel pin: drops, clicks, drags, tooltip text and painting, with inMatrix()
 * choosing between matrix behaviour and the inherited one. In a matrix drag, mouseDown registers
 * with the shared mouse filter, mouseDrag posts positions to it, and XfilteredMouseEvent turns a
 * position into a hovered pin through setHover. mouseUp ends the drag and hands this pin to the
 * hovered pin's XhandleDropItem, which sorts out transmitter and receiver and configures the
 * receiving device. The highlight and the filter registration live outside the pin, so mouseUp and
 * the destructor both undo them. tooltipText doubles as the record of a receive pin's
 * subscription.
 */
#include "gui/canvas/XGUISystemDanteConnectionDetailIO.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XBaseDevice.h"
#include "containers/XSystemIO.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/DanteCrosspoint.h"
#include "gui/canvas/XGUIConnectivityComponent.h"

namespace
{
    constexpr int rateMismatchRow = 220;
    const juce::Colour matrixWash = juce::Colour (0xFF84A0E8).withAlpha (0.4f);
    const juce::Colour dantePinBlue (0xFF1187D4);
    const juce::Colour danteConnected (0xFF4AB436);

    void logError (const juce::String& text)      { XUtility::XlogMessageString (XUtility::XlogError, text); }
}

XGUISystemDanteConnectionDetailIO::XGUISystemDanteConnectionDetailIO (XComponent* dataModel)
    : XGUISystemIO (dataModel)
{
    XsetSize (15, 10);
}

// Clears the highlight first, because it is set on another pin's model point and would outlast
// this pin. stopFilter then takes this pin off the process-wide filter, which would otherwise keep
// a pointer to a deleted listener.
XGUISystemDanteConnectionDetailIO::~XGUISystemDanteConnectionDetailIO()
{
    setHover (nullptr);
    stopFilter();
}

//==============================================================================
void XGUISystemDanteConnectionDetailIO::XobtainDataFromModel()
{
    XGUISystemIO::XobtainDataFromModel();

    const auto* point = DanteCrosspoint::channelOf (getModelIO());
    // Only a receive channel can have a marker. A transmit channel or a missing point yields -1,
    // which the test below handles like an unset position.
    const int position = point != nullptr && point->getDirection() == XIO::input ? point->getCrosspointPosition() : -1;

    if (position <= 0)
    {
        marker.reset();
        return;
    }

    if (marker == nullptr)
    {
        marker = std::make_unique<juce::DrawablePath>();
        marker->setFill (XGUIStyle::getColours().danteCrosspointActive);
        // The marker is a child lying over the pin, so it lets the mouse through; otherwise clicks
        // and drags on it would not reach the pin.
        marker->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*marker);
    }

    // The position is an x offset within the row: 24 puts the square at (24, 0) in this pin's own
    // coordinates.
    marker->setPath (DanteCrosspoint::square ({ (float) position, 0.0f }));
}

bool XGUISystemDanteConnectionDetailIO::XacceptsConnection (const PinConnectionRule::Pin& other)
{
    // A non-empty tooltipText means the receive channel has a subscription.
    // connectionTextCleared() empties it and so opens the pin to drops again.
    return XGUISystemIO::XacceptsConnection (other) && (XgetBehaviour() != XIO::input || tooltipText.isEmpty());
}

// Runs on the pin that was dropped on. Both points and both devices are resolved before anything
// is written, so a failed lookup leaves the crosspoint positions and the device untouched.
void XGUISystemDanteConnectionDetailIO::XhandleDropItem (XGUIIO* dragged)
{
    auto* targetPoint = DanteCrosspoint::channelOf (getModelIO());

    if (targetPoint == nullptr)
    {
        logError ("XGUISystemDanteConnectionDetailIO::XhandleDropItem: Invalid IO point");
        return;
    }

    auto* draggedPoint = DanteCrosspoint::channelOf (dragged != nullptr ? dragged->getModelIO() : nullptr);
    auto* targetDevice = DanteCrosspoint::deviceOf (*targetPoint);
    auto* draggedDevice = draggedPoint != nullptr ? DanteCrosspoint::deviceOf (*draggedPoint) : nullptr;

    if (draggedPoint == nullptr || targetDevice == nullptr || draggedDevice == nullptr)
    {
        logError ("XGUISystemDanteConnectionDetailIO::XhandleDropItem: Error obtaining IO information. Dante Config Abort!");
        return;
    }

    const int direction = targetPoint->getDirection();

    if (direction != XIO::input && direction != XIO::output)
        return;

    // The target's direction alone assigns the roles. With a receive target, the dragged pin is
    // taken as the transmitter; with a transmit target, this pin is, and the dragged one receives.
    const bool targetTransmits = direction == XIO::output;
    auto& transmitPin = targetTransmits ? static_cast<XGUIIO&> (*this) : *dragged;
    auto& transmitPoint = targetTransmits ? *targetPoint : *draggedPoint;
    auto& receivePoint = targetTransmits ? *draggedPoint : *targetPoint;
    auto& transmitDevice = targetTransmits ? *targetDevice : *draggedDevice;
    auto& receiveDevice = targetTransmits ? *draggedDevice : *targetDevice;

    // The transmit pin's x becomes the receiver's position along its row. It is stored ahead of
    // the rate test, which is why the mismatch branch has to reset it.
    receivePoint.setCrosspointPosition (transmitPin.getPinX());

    const auto transmitRate = transmitDevice.XgetDanteDeviceSamplingRate();
    const auto receiveRate = receiveDevice.XgetDanteDeviceSamplingRate();

    // A rate of 0 on either side skips the comparison. 48000 against 44100 is refused, while 0
    // against 48000 goes on to the device.
    if (transmitRate != 0 && receiveRate != 0 && transmitRate != receiveRate)
    {
        logError ("XGUISystemDanteConnectionDetailIO::XhandleDropItem: mismatch on sampling rate :"
                  + juce::String (transmitRate) + "->" + juce::String (receiveRate));
        XshowWarningOkCancelBox (XTextLookup::XgetInstance().XgetMessageText (rateMismatchRow)
                                 + juce::String (transmitRate) + " -- " + juce::String (receiveRate));
        // -1 is below the range XobtainDataFromModel draws, so neither channel keeps a marker for
        // the refused route.
        targetPoint->setCrosspointPosition (-1);
        draggedPoint->setCrosspointPosition (-1);
        return;
    }

    // The subscription is set on the receiving side only: its channel goes by number, the
    // transmitter by channel name and device name.
    if (auto* dante = DanteCrosspoint::danteTargetOf (receiveDevice))
        dante->XconfigConnectDeviceReceiveChannel (receivePoint.getNumber(),
                                                   transmitDevice.XgetDanteTransmitChannelName (transmitPoint.getNumber()),
                                                   transmitDevice.XgetDanteDeviceName());
}

//==============================================================================
void XGUISystemDanteConnectionDetailIO::XIONewInputAndOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID,
                                                                                      int sourceIndex, juce::uint16 destinationID,
                                                                                      int destinationIndex)
{
    if (inMatrix())
        XGUISystemIO::XIONewInputAndOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
}

void XGUISystemDanteConnectionDetailIO::XIONewOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                                                              juce::uint16 destinationID, int destinationIndex)
{
    if (inMatrix())
        XGUISystemIO::XIONewOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
}

void XGUISystemDanteConnectionDetailIO::XIOInputAndOutputSourceLinkDeletedHandler (XLink* link)
{
    if (inMatrix())
        XGUISystemIO::XIOInputAndOutputSourceLinkDeletedHandler (link);
}

void XGUISystemDanteConnectionDetailIO::XIOOutputSourceLinkDeletedHandler (XLink* link)
{
    if (inMatrix())
        XGUISystemIO::XIOOutputSourceLinkDeletedHandler (link);
}

void XGUISystemDanteConnectionDetailIO::connectionTextCleared()
{
    tooltipText.clear();
    // On a receive pin, paint() draws an extra line while there is text, so clearing the text
    // changes the picture.
    repaint();
}

void XGUISystemDanteConnectionDetailIO::connectionTextAdded (const juce::String& text)
{
    // The newline goes in front of each text, so even an empty entry leaves tooltipText non-empty
    // and counts as a subscription in XacceptsConnection and paint().
    tooltipText << "\n" << text;
}

juce::String XGUISystemDanteConnectionDetailIO::getTooltip()
{
    return XgetBehaviour() == XIO::inOut ? tooltipText : juce::String();
}

//==============================================================================
void XGUISystemDanteConnectionDetailIO::mouseDown (const juce::MouseEvent& event)
{
    if (! inMatrix())
    {
        XGUISystemIO::mouseDown (event);
        return;
    }

    auto* filter = XMouseMoveEventFilter::XgetInstance();
    filter->XaddListener (this);
    // Remembers that this pin is on the filter. mouseDrag posts nothing without it, and stopFilter
    // uses it to avoid removing a pin that was never added.
    filterRegistered = true;
}

void XGUISystemDanteConnectionDetailIO::mouseDrag (const juce::MouseEvent& event)
{
    if (! inMatrix())
    {
        XGUISystemIO::mouseDrag (event);
        return;
    }

    if (filterRegistered)
    {
        const auto onCanvas = matrixPositionOf (event);
        // Only x and y carry information; XfilteredMouseEvent ignores the other three arguments.
        XMouseMoveEventFilter::XgetInstance()->XpostMouseEvent (0, onCanvas.x, onCanvas.y, 0, 0);
    }
}

void XGUISystemDanteConnectionDetailIO::mouseUp (const juce::MouseEvent& event)
{
    if (! inMatrix())
    {
        XGUISystemIO::mouseUp (event);
        return;
    }

    // Taken before setHover (nullptr), which clears hover; read afterwards, the drop target would
    // be lost.
    auto* dropTarget = hover.getComponent();
    setHover (nullptr);
    // Cancels a position still waiting in the filter, so that no late event can light a channel
    // after the release.
    stopFilter();

    // JUCE reports a click when the pointer hardly moved between press and release. Such a release
    // goes to the owner and never becomes a drop, even if a pin was hovered.
    if (event.mouseWasClicked())
    {
        if (auto* owner = getOwner(); owner != nullptr && event.mods.isLeftButtonDown())
        {
            const auto point = matrixPositionOf (event);
            owner->XioDanteConnectionRequestHandler (this, point.x, point.y);
        }

        return;
    }

    if (dropTarget != nullptr && dropTarget != this)
        dropTarget->XhandleDropItem (this);
}

void XGUISystemDanteConnectionDetailIO::XfilteredMouseEvent (int, int x, int y, int, int)
{
    auto* owner = getOwner();

    if (owner == nullptr)
        return;

    // Stays null when the owner finds no component at the position. The cast then gives null too,
    // and setHover turns the previous highlight off. A component of another type has the same
    // effect.
    XGUIComponent* found = nullptr;
    owner->XioDanteLocateIOObjectRequestHandler (this, x, y, found);
    setHover (dynamic_cast<XGUISystemDanteConnectionDetailIO*> (found));
}

void XGUISystemDanteConnectionDetailIO::paint (juce::Graphics& g)
{
    if (inMatrix())
    {
        // Only the wash is painted here; JUCE paints child components afterwards, so the
        // crosspoint marker appears on top of it.
        g.fillAll (matrixWash);
        return;
    }

    auto* point = DanteCrosspoint::channelOf (getModelIO());
    // -1 stands for a missing point and leads to the plain pin below. The code after that return
    // relies on this when it uses point without a null test.
    const int direction = point != nullptr ? point->getDirection() : -1;

    if (direction != XIO::input && direction != XIO::output)
    {
        XGUISystemIO::paint (g);
        return;
    }

    juce::Colour colour = juce::Colours::orange.withAlpha (0.4f);

    // The order is the priority: drop target, highlight, selection, connection. A selected channel
    // lit from the matrix therefore shows red, and a pin with none of these states keeps the
    // translucent orange.
    if (XisDropHighlighted())
        colour = dantePinBlue;
    else if (point->isHighlighted())
        colour = juce::Colours::red;
    else if (XisSelected())
        colour = dantePinBlue;
    else if (point->isConnected())
        colour = danteConnected;

    g.setColour (colour);
    g.fillPath (XGUIStyle::getPinShape (direction == XIO::input ? XGUIStyle::PinShape::danteReceive
                                                                : XGUIStyle::PinShape::danteTransmit));

    if (direction == XIO::input && tooltipText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xFFD3D3D3));
        // Runs at mid height from the right edge back to a third of the width: on a 15 x 10 pin,
        // from (15, 5) to (5, 5).
        g.drawLine ((float) getWidth(), getHeight() / 2.0f, getWidth() / 3.0f, getHeight() / 2.0f, 1.0f);
    }
}

//==============================================================================
bool XGUISystemDanteConnectionDetailIO::inMatrix() const
{
    const auto* owner = getOwner();
    // A pin without an owner counts as outside the matrix, so its mouse events take the inherited
    // path.
    return owner != nullptr && owner->getPinStyle() == matrixStyle;
}

juce::Point<int> XGUISystemDanteConnectionDetailIO::matrixPositionOf (const juce::MouseEvent& event) const
{
    // The matrix components all sit at the matrix's origin, so the matrix is
    // the owner's parent.
    auto* owner = getParentComponent();
    // Falls back to the owner when that has no parent, and to the pin's own coordinates when there
    // is no owner either.
    auto* matrix = owner != nullptr && owner->getParentComponent() != nullptr ? owner->getParentComponent() : owner;
    return matrix != nullptr ? event.getEventRelativeTo (matrix).getPosition() : event.getPosition();
}

// May be called repeatedly, since mouseUp and the destructor both do so. The early return also
// keeps a pin that is not dragging from cancelling an event another pin has pending in the shared
// filter.
void XGUISystemDanteConnectionDetailIO::stopFilter()
{
    if (! filterRegistered)
        return;

    auto* filter = XMouseMoveEventFilter::XgetInstance();
    filter->XcancelPendingEvent();
    filter->XremoveListener (this);
    filterRegistered = false;
}

// Keeps at most one channel lit by this pin: the old one is switched off before the new one is
// switched on. hover is a SafePointer and turns null if the hovered pin is deleted in mid-drag, so
// the old pin is never reached through a dangling pointer.
void XGUISystemDanteConnectionDetailIO::setHover (XGUISystemDanteConnectionDetailIO* pin)
{
    if (pin == hover)
        return;

    if (hover != nullptr)
        if (auto* point = DanteCrosspoint::channelOf (hover->getModelIO()))
            point->setHighlighted (false);

    hover = pin;

    if (hover != nullptr)
        if (auto* point = DanteCrosspoint::channelOf (hover->getModelIO()))
            point->setHighlighted (true);
}
