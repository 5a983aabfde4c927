/*
 * Shows a Dante route as a clickable square and removes the route on request. XupdatePathPosition
 * places the square from the source's output pin and the destination's input pin, while
 * refreshFill colours it from the model link's removal flag. Hovering passes through
 * setChannelsHighlighted to the model points at both ends. A left click clears the receive channel
 * on the device, marks the model link and refreshes the fill, in that order.
 */
#include "gui/canvas/XGUISystemDanteConnectionDetailLink.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XBaseDevice.h"
#include "containers/XSystemIO.h"
#include "containers/XSystemLink.h"
#include "foundation/XLog.h"
#include "gui/canvas/DanteCrosspoint.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XConnectivityComponent.h"

namespace
{
    // Gives the Dante channel behind an owner's input, or null when the owner or its model is
    // missing or the point is no Dante channel. Callers therefore need just one null test.
    XSystemDanteConnectionDetailIO* inputChannelOf (XGUIConnectivityComponent* owner, int index)
    {
        auto* model = owner != nullptr ? owner->getConnectivityModel() : nullptr;
        return model != nullptr ? DanteCrosspoint::channelOf (model->XgetInputPoint (index)) : nullptr;
    }
}

XGUISystemDanteConnectionDetailLink::XGUISystemDanteConnectionDetailLink (XComponent* dataModel)
    : XGUISystemLink (dataModel)
{
}

void XGUISystemDanteConnectionDetailLink::XobjectInitialize()
{
    XGUISystemLink::XobjectInitialize();
    refreshFill();
    setStrokeThickness (1.0f);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void XGUISystemDanteConnectionDetailLink::XrefreshDisplay()
{
    // Re-read here because the removal flag may have changed in the model since the fill was last
    // set.
    refreshFill();
    XGUISystemLink::XrefreshDisplay();
}

void XGUISystemDanteConnectionDetailLink::XsetSelected (bool shouldBeSelected)
{
    // The base call comes first because it sets a stroke of its own when the selection changes;
    // the lines after it replace that stroke with this route's colours.
    XGUISystemLink::XsetSelected (shouldBeSelected);
    setStrokeFill (juce::FillType (shouldBeSelected ? juce::Colours::orange : juce::Colour (0xFF202020)));
    setStrokeThickness (shouldBeSelected ? 4.0f : 1.0f);
    repaint();
}

bool XGUISystemDanteConnectionDetailLink::XreConnectGUILinks()
{
    if (! XGUISystemLink::XreConnectGUILinks())
        return false;

    // The pin draws its own marker from this position and drops it for values of 0 or less.
    // Resetting it leaves this link's square as the one sign of the route.
    if (auto* receive = inputChannelOf (getDestOwner(), getDestIndex()))
        receive->setCrosspointPosition (-1);

    return true;
}

// Replaces the cable routing without calling the base version, so no cable label is updated from
// here either.
void XGUISystemDanteConnectionDetailLink::XupdatePathPosition()
{
    auto* source = getSourceOwner();
    auto* destination = getDestOwner();
    auto* column = source != nullptr ? source->XgetOutputIO (getSourceIndex()) : nullptr;
    auto* row = destination != nullptr ? destination->XgetInputIO (getDestIndex()) : nullptr;

    if (column == nullptr || row == nullptr)
    {
        // An empty path leaves no square from an earlier position on screen while one of the pins
        // is missing.
        setPath (juce::Path());
        return;
    }

    // On the matrix point itself, so that a click there reaches the route;
    // the cable anchors of the pins lie beside them.
    setPath (DanteCrosspoint::square ({ (float) (source->getX() + column->getPinX()),
                                        (float) (destination->getY() + row->getPinY()) }));
}

//==============================================================================
bool XGUISystemDanteConnectionDetailLink::hitTest (int, int)     { return true; }

void XGUISystemDanteConnectionDetailLink::mouseEnter (const juce::MouseEvent&)    { setChannelsHighlighted (true); }
void XGUISystemDanteConnectionDetailLink::mouseExit (const juce::MouseEvent&)     { setChannelsHighlighted (false); }
// Press and drag are overridden as empty, which keeps the inherited handling from running; the
// click acts on release.
void XGUISystemDanteConnectionDetailLink::mouseDown (const juce::MouseEvent&)     {}
void XGUISystemDanteConnectionDetailLink::mouseDrag (const juce::MouseEvent&)     {}

void XGUISystemDanteConnectionDetailLink::mouseUp (const juce::MouseEvent& event)
{
    // JUCE's mods in mouseUp still include the button being released, so this tells a left click
    // from the others.
    if (! event.mods.isLeftButtonDown())
        return;

    auto* link = dynamic_cast<XSystemDanteConnectionDetailLink*> (XgetDataModel());
    auto* receive = inputChannelOf (getDestOwner(), getDestIndex());
    auto* device = receive != nullptr ? DanteCrosspoint::deviceOf (*receive) : nullptr;
    auto* dante = device != nullptr ? DanteCrosspoint::danteTargetOf (*device) : nullptr;

    // Both are required before either is touched, so the device is not cleared for a link that
    // cannot be marked, nor a link marked without a device to clear.
    if (link == nullptr || dante == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XGUISystemDanteConnectionDetailLink::mouseUp: Cannot obtain dante information to remove link. Abort!");
        return;
    }

    dante->XconfigClearDeviceReceiveChannel (getDestIndex());
    // Marks the link and leaves this component in place; refreshFill then picks the removed colour
    // from that mark.
    link->XrequestRemove();
    refreshFill();
}

//==============================================================================
void XGUISystemDanteConnectionDetailLink::refreshFill()
{
    const auto* link = dynamic_cast<const XSystemDanteConnectionDetailLink*> (XgetDataModel());
    const auto& colours = XGUIStyle::getColours();
    // A data model of another type is drawn as an active route.
    setFill (link != nullptr && link->XisRemoveRequested() ? colours.danteCrosspointRemoved : colours.danteCrosspointActive);
}

// Treats the two ends separately: if one channel cannot be found, the other is still switched.
// Enter and exit pass opposite values, so leaving the square undoes what entering it did.
void XGUISystemDanteConnectionDetailLink::setChannelsHighlighted (bool shouldHighlight)
{
    auto* source = getSourceOwner();
    auto* sourceModel = source != nullptr ? source->getConnectivityModel() : nullptr;

    if (auto* transmit = sourceModel != nullptr ? DanteCrosspoint::channelOf (sourceModel->XgetOutputPoint (getSourceIndex())) : nullptr)
        transmit->setHighlighted (shouldHighlight);

    if (auto* receive = inputChannelOf (getDestOwner(), getDestIndex()))
        receive->setHighlighted (shouldHighlight);
}
