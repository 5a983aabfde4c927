/*
 * Stacks the device boxes in one column and shows which devices exchange audio with the selected
 * one. Selection requests change selectedBox, and XupdateConnectionLines then derives the
 * highlights and lines from the devices' receive subscriptions. Each layout redraws the lines too,
 * because their routes are computed from the box positions. A repaint request lays out this editor
 * first and then tells the layout listeners, so that the other lists can follow.
 */
#include "gui/editors/XDanteOverviewEditor.h"

#include "containers/DiscoveredDevice.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "foundation/XLog.h"
#include "foundation/XTextChecks.h"
#include "gui/editors/DanteEditorCanvas.h"
#include "gui/editors/XDanteConnectionPanelListener.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"

namespace
{
    constexpr int firstBoxY = 10, boxGap = 20, boxX = 5;

    // Where a line leaves and enters a box, and how far right of the column it runs.
    constexpr int lineStartX = 266, lineTurnX = 285, lineY = 50;
    constexpr float lineCornerRadius = 10.0f, lineThickness = 1.0f;

    const DiscoveredDevice* physicalDeviceOf (XDVDanteOverviewGUIComponent& box)
    {
        auto* model = dynamic_cast<XDanteConnectionDetailDevice*> (box.XgetDataModel());
        return model != nullptr ? model->getMappedPhysicalDevice() : nullptr;
    }

    /** The device part of each receive channel's subscription ("channel@device";
        a text without '@' is all device); empty where a channel has none. */
    juce::StringArray subscribedDevices (const DiscoveredDevice& device)
    {
        const auto connections = device.getDanteReceiveConnectionNames().value_or (juce::StringArray());
        juce::StringArray devices;

        // Counts receive channels, not names: a StringArray returns an empty string for an index
        // past its end, so the result has one entry per channel even when the list is short or
        // absent.
        for (int i = 0; i < device.getDanteInputCount(); ++i)
        {
            juce::String deviceName, channel;
            XUtility::XsplitAtSign (connections[i], deviceName, channel);
            devices.add (deviceName);
        }

        return devices;
    }
}

//==============================================================================
XDanteOverviewEditor::XDanteOverviewEditor (XBaseContainer* containerToEdit)
    : XDanteDevicePositionEditor (containerToEdit)
{
    setMayModify (false);
    setRubberBandDirectionRule (false);
}

XDanteOverviewEditor::~XDanteOverviewEditor()
{
    XclearConnectionLines();
}

// Null and repeated listeners are ignored. The list holds plain pointers, so a listener must stay
// alive for as long as this editor can call it.
void XDanteOverviewEditor::addLayoutListener (XDanteConnectionPanelListener* listener)
{
    if (listener != nullptr)
        layoutListeners.addIfNotAlreadyThere (listener);
}

bool XDanteOverviewEditor::XinstantiateContainerGUIComponent()
{
    // No links are reconnected here, unlike in the matrix: the lines come from subscription names,
    // not from model links.
    DanteEditorCanvas::showContainerChildren (*this);
    return true;
}

//==============================================================================
void XDanteOverviewEditor::XlayoutDevices()
{
    // Two boxes 100 high, for example, go to y = 10 and y = 130, and the editor becomes 250 high.
    // Without boxes the height is 10.
    int y = firstBoxY;

    DanteEditorCanvas::forEachInDisplayOrder (*this, [&y] (XGUISizableComponent& box)
    {
        box.XsetComponentPosition (boxX, y);
        y += box.XgetComponentHeight() + boxGap;
    });

    // Resizing lays out again, which then finds the height right.
    if (y != getHeight())
        setSize (editorWidth, y);

    XupdateConnectionLines();
}

void XDanteOverviewEditor::XupdateConnectionLines()
{
    // Starting from an empty set lets this run any number of times without lines piling up.
    XclearConnectionLines();

    if (selectedBox == nullptr)
        return;

    // This call also removes the highlight from unconnected boxes, so it has to come before the
    // marking below.
    const auto connected = connectedBoxes();
    selectedBox->XsetMarkedState (true);
    selectedBox->repaint();

    for (auto* box : connected)
    {
        box->XsetMarkedState (true);
        box->repaint();
        drawLine (*selectedBox, *box);
    }
}

// Collects both directions. If A is selected, A subscribes to "1@B" and C subscribes to "2@A", the
// result is B and then C. A device that feeds several channels appears once and so gets one line.
// Needs a selected box, which the caller has checked.
juce::Array<XDVDanteOverviewGUIComponent*> XDanteOverviewEditor::connectedBoxes()
{
    juce::Array<XDVDanteOverviewGUIComponent*> connected;
    const auto* selectedDevice = physicalDeviceOf (*selectedBox);

    // The boxes the selected device receives from.
    if (selectedDevice != nullptr)
        for (const auto& deviceName : subscribedDevices (*selectedDevice))
            if (deviceName.isNotEmpty())
                if (auto* box = dynamic_cast<XDVDanteOverviewGUIComponent*> (XfindDeviceByDanteName (deviceName)))
                    connected.addIfNotAlreadyThere (box);

    // The boxes that receive from it; every other box loses its highlight first.
    const auto selectedName = selectedDevice != nullptr ? selectedDevice->XgetDanteDeviceName() : juce::String();

    for (auto* child : getCanvasChildren())
    {
        auto* box = dynamic_cast<XDVDanteOverviewGUIComponent*> (child);

        if (box == nullptr || box == selectedBox || connected.contains (box))
            continue;

        box->XsetMarkedState (false);
        box->repaint();
        const auto* device = physicalDeviceOf (*box);

        // The test for an empty name is needed because channels without a subscription yield empty
        // strings; an unnamed selection would otherwise match every device with a free channel.
        if (device != nullptr && selectedName.isNotEmpty() && subscribedDevices (*device).contains (selectedName))
            connected.add (box);
    }

    return connected;
}

// Draws a bracket to the right of the column. For boxes at x = 5 and y = 10 and 130 it runs from
// 271, 60 to 290, 60, down to 290, 180 and back to 271, 180.
void XDanteOverviewEditor::drawLine (XDVDanteOverviewGUIComponent& from, XDVDanteOverviewGUIComponent& to)
{
    const auto sx = (float) from.getX(), sy = (float) from.getY() + lineY;
    const auto bx = (float) to.getX(), by = (float) to.getY() + lineY;

    juce::Path route;
    route.startNewSubPath (sx + lineStartX, sy);
    route.lineTo (sx + lineTurnX, sy);
    route.lineTo (bx + lineTurnX, by);
    route.lineTo (bx + lineStartX, by);

    auto* line = connectionLines.add (new juce::DrawablePath());
    line->setPath (route.createPathWithRoundedCorners (lineCornerRadius));
    // A DrawablePath also fills its outline, so the fill is made transparent to leave just the
    // stroke.
    line->setFill (juce::Colours::transparentBlack);
    line->setStrokeFill (juce::Colour (lineColour));
    line->setStrokeType (juce::PathStrokeType (lineThickness));
    // Clicks pass through the line to whatever lies beneath it.
    line->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (line);
}

void XDanteOverviewEditor::XclearConnectionLines()
{
    // The lines are taken out of the child list before the array lets go of them.
    for (auto* line : connectionLines)
        removeChildComponent (line);

    connectionLines.clear();
}

//==============================================================================
void XDanteOverviewEditor::unselect (XDVDanteOverviewGUIComponent& box)
{
    box.XsetSelected (false);
    box.XsetMarkedState (false);
    box.repaint();
}

void XDanteOverviewEditor::dropSelection()
{
    if (selectedBox != nullptr)
        unselect (*selectedBox);

    selectedBox = nullptr;
    XclearConnectionLines();
}

void XDanteOverviewEditor::XguiComponentSelectRequestHandler (XGUIComponent* object)
{
    XDanteDevicePositionEditor::XguiComponentSelectRequestHandler (object);

    // Selecting the same box again changes nothing, nor does null while nothing is selected.
    if (object == selectedBox)
        return;

    if (selectedBox != nullptr)
        unselect (*selectedBox);

    // Null or a component of another kind leaves nothing selected, and the update below then just
    // clears the lines.
    selectedBox = dynamic_cast<XDVDanteOverviewGUIComponent*> (object);

    if (selectedBox != nullptr)
        selectedBox->XsetSelected (true);

    XupdateConnectionLines();
}

void XDanteOverviewEditor::XguiComponentDeSelectRequestHandler (XGUIComponent* object)
{
    XDanteDevicePositionEditor::XguiComponentDeSelectRequestHandler (object);

    if (object != nullptr && object == selectedBox)
    {
        unselect (*selectedBox);
        selectedBox = nullptr;
    }
    else
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteOverviewEditor::XguiComponentDeSelectRequestHandler: "
                                                    "Trying to handle non selected object. Skipped!");
    }

    XclearConnectionLines();
}

// Toggling the selected box drops the selection; any other object takes the normal select path,
// which replaces the old selection.
void XDanteOverviewEditor::XguiComponentToggleSelectRequestHandler (XGUIComponent* object)
{
    XDanteDevicePositionEditor::XguiComponentToggleSelectRequestHandler (object);

    if (object != nullptr && object == selectedBox)
        dropSelection();
    else
        XguiComponentSelectRequestHandler (object);
}

void XDanteOverviewEditor::XguiRepaintRequestHandler()
{
    XlayoutDevices();
    repaint();

    // Runs backwards and checks the size again before each call, so the index stays valid if a
    // callback shortens the list.
    for (int i = layoutListeners.size(); --i >= 0;)
        if (i < layoutListeners.size())
            layoutListeners.getUnchecked (i)->XdanteConnectionLayoutChangedHandler();
}

//==============================================================================
void XDanteOverviewEditor::XchildAdded (XBaseObject* child)
{
    auto* box = DanteEditorCanvas::createComponent (*this, child, XDVDanteOverviewGUIComponent::typeID);

    if (box == nullptr)
        return;

    // The size must be set before the layout, which uses each box's height to place the next one.
    box->XsetComponentSize (boxWidth, boxHeight);
    box->XrefreshFromDataModel();
    XlayoutDevices();
}

void XDanteOverviewEditor::XchildRemoved (XBaseObject* child)
{
    XDanteDevicePositionEditor::XchildRemoved (child);
    XlayoutDevices();
}

void XDanteOverviewEditor::mouseUp (const juce::MouseEvent& event)
{
    XDanteDevicePositionEditor::mouseUp (event);

    // In JUCE a mouse-up event still carries the button that was just released, so this test
    // recognises a left click. A click on the editor itself drops the selection.
    if (event.mods.isLeftButtonDown() && selectedBox != nullptr)
        dropSelection();
}
