/*
 * Paints a device's tile with its name, network links, addresses and clock state, and lets tiles
 * be reordered by dragging one onto another. Painting reads the model and its Dante box afresh
 * each time, so a change in the details needs no more than a repaint. While a tile is dragged over
 * this one, the drop markers record which half the pointer is in; the drop then turns that half
 * into a display position for the canvas editor. The details are laid out from the top down, with
 * textTop as the shared vertical start, which paint resets on each run.
 */
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "gui/widgets/TextFitting.h"

#include "containers/DiscoveredDevice.h"
#include "foundation/XAddressConversions.h"
#include "gui/canvas/ConnectivityPinLayout.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/widgets/XDragAndDropData.h"
#include "text/XTextTables.h"

namespace
{
    // The two numbers belong to different scales: this one is compared with the clock state of a
    // single interface, lockedClock with the clock status of the whole box.
    constexpr int synchronisedClock = 6;
    constexpr int lockedClock = 3;
    constexpr int columnsLeft = 68;
    // Taken off the tile's width before the rest is shared among the interface columns: the 68 to
    // their left and 3 at the right edge.
    constexpr int columnsRoom = 71;
    constexpr int rowHeight = 15;
    constexpr float labelFontHeight = 15.0f;
    constexpr float valueFontHeight = 12.0f;

    // Row numbers in the GUI text table. The values select the texts, so they must follow the
    // table and cannot be renumbered freely.
    enum GUIRow
    {
        ipAddressRow = 22,
        linkRow = 171,
        danteSetupRow = 185,
        primaryRow = 348,
        secondaryRow = 349,
        clockRow = 350,
        preferredMasterRow = 361
    };

    const juce::Colour tileFill { 0xFF57578E };
    const juce::Colour plateFill { 0xFF404040 };
    const juce::Colour grey { 0xFF808080 };
    const juce::Colour lightGrey { 0xFFD3D3D3 };
    const juce::Colour lime { 0xFF00FF00 };
    const juce::Colour yellow { 0xFFFFFF00 };
    const juce::Colour red { 0xFFFF0000 };
    const juce::Colour markedGreen { 0xFF008000 };

    juce::String guiText (int row)  { return XUtility::XgetGUIText (row); }

    juce::String addressText (const std::optional<std::array<juce::uint8, 4>>& address)
    {
        // An interface without an address gives an empty text, which leaves its place in the
        // column blank.
        if (! address.has_value())
            return {};

        return XUtility::XipBytesToString (address->data());
    }

    void drawImage (juce::Graphics& g, XGUIStyle::SharedImage image, int x, int y)
    {
        const auto& picture = XGUIStyle::getImage (image);

        if (picture.isValid())
            g.drawImageAt (picture, x, y);
    }
}

XDVDanteOverviewGUIComponent::XDVDanteOverviewGUIComponent (XComponent* dataModel)
    : XDanteConnectionDetailDeviceGUIComponent (dataModel)
{
    // The tile shows no channels: the matrix does.
    setPinSides (ConnectivityPinLayout::none, ConnectivityPinLayout::none);

    // The model keeps a pointer to this tile from here on, so the destructor must take it back.
    // Both look the model up through getDetailModel, which relies on the tile holding the same
    // model for its whole life.
    if (auto* detail = getDetailModel())
        detail->addDetailListener (this);
}

XDVDanteOverviewGUIComponent::~XDVDanteOverviewGUIComponent()
{
    if (auto* detail = getDetailModel())
        detail->removeDetailListener (this);
}

XDanteConnectionDetailDevice* XDVDanteOverviewGUIComponent::getDetailModel() const
{
    // Null when there is no model or it is of another class; callers must test for it.
    return dynamic_cast<XDanteConnectionDetailDevice*> (XgetDataModel());
}

void XDVDanteOverviewGUIComponent::XobjectInitialize()
{
    XDanteConnectionDetailDeviceGUIComponent::XobjectInitialize();
    // Set after the base initialisation, so that the tile's own colour is the one that remains.
    setFillColour (tileFill);
}

//==============================================================================
bool XDVDanteOverviewGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    menu.addItem (danteSetupItem, guiText (danteSetupRow));
    return true;
}

void XDVDanteOverviewGUIComponent::XperformPopupAction (int itemID)
{
    auto* dataModel = getDetailModel();

    // The menu can be built without a detail model, so the model is tested only here, when the
    // item is chosen.
    if (itemID != danteSetupItem || dataModel == nullptr)
        return;

    XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::danteDeviceSetup, guiText (danteSetupRow), 0);
    request.subjects.add (dataModel);
    XCanvasDialogLauncher::launch (request);
}

void XDVDanteOverviewGUIComponent::XdanteDetailsChanged()
{
    repaint();
}

void XDVDanteOverviewGUIComponent::XsetMarkedState (bool shouldBeMarked)
{
    marked = shouldBeMarked;
    repaint();
}

//==============================================================================
juce::Array<XDVDanteOverviewGUIComponent::InterfaceState> XDVDanteOverviewGUIComponent::getInterfaceStates() const
{
    juce::Array<InterfaceState> states;
    auto* box = getDanteBox();

    if (box == nullptr)
        return states;

    // Index 0 is the primary and 1 the secondary interface; further ones get a column without a
    // title. A link that is down keeps its address and clock text but has an empty speed, while
    // one that is up shows for example "1000Mbps".
    for (int i = 0; i < box->getDanteInterfaceCount(); ++i)
    {
        InterfaceState state;
        state.title = i == 0 ? guiText (primaryRow) : i == 1 ? guiText (secondaryRow) : juce::String();
        state.linkUp = box->XgetDanteInterfaceOnline (i);
        state.speed = state.linkUp ? juce::String (box->XgetDanteInterfaceSpeed (i)) + "Mbps" : juce::String();
        state.address = addressText (box->XgetDanteDeviceIp (i));
        state.clock = box->XgetDanteDeviceClockStateName (i);
        states.add (state);
    }

    return states;
}

juce::String XDVDanteOverviewGUIComponent::getClockText() const
{
    auto* box = getDanteBox();

    if (box == nullptr)
        return {};

    // One synchronised interface is enough for "SYNC"; only when there is none does the box's own
    // status name appear.
    for (int i = 0; i < box->getDanteInterfaceCount(); ++i)
        if (box->XgetDanteDeviceClockState (i) == synchronisedClock)
            return "SYNC";

    return box->XgetDanteClockStatusName();
}

bool XDVDanteOverviewGUIComponent::isClockLampLime() const
{
    auto* box = getDanteBox();
    // Lime does not always go with the text "SYNC": a locked box clock also lights it, while the
    // text then shows the status name.
    return box != nullptr && (getClockText() == "SYNC" || box->XgetDanteClockStatus() == lockedClock);
}

juce::Rectangle<int> XDVDanteOverviewGUIComponent::clockLampArea()
{
    // Below the name plate (2 + 32) and the three interface rows (60).
    return { columnsLeft, 96, 12, 12 };
}

//==============================================================================
void XDVDanteOverviewGUIComponent::paint (juce::Graphics& g)
{
    // Must come before the background, whose fill starts at textTop. The previous paint left it at
    // 94, and without the reset the fill and all the details would start that far down.
    textTop = 0;
    paintBackground (g);

    // Without a detail model the tile is only its background and border: no selection frame,
    // triangle or drop marker.
    if (getDetailModel() == nullptr)
        return;

    paintDetails (g, getDanteBox());

    const auto bounds = getLocalBounds().toFloat();

    if (XisSelected())
    {
        g.setColour (red);
        g.drawRoundedRectangle (bounds.reduced (2.0f), 5.0f, 4.0f);
    }

    // A copy of the shape, so scaling it here leaves the style's own path as it was. It is fitted
    // into a 10 x 10 square near the bottom right corner, from x 284 to 294 on a tile 300 wide.
    auto indicator = XGUIStyle::getPinShape (XGUIStyle::PinShape::smallTriangle);
    indicator.scaleToFit ((float) getWidth() - 16.0f, (float) getHeight() - 16.0f, 10.0f, 10.0f, true);
    g.setColour (marked ? markedGreen : juce::Colours::black);
    g.fillPath (indicator);

    g.setColour (red);

    // Drawn last so that the bar lies over the details. It marks the edge at which a dropped tile
    // would be inserted.
    if (dropAbove)
        g.fillRoundedRectangle (2.0f, 2.0f, (float) getWidth() - 4.0f, 10.0f, 5.0f);
    else if (dropBelow)
        g.fillRoundedRectangle (2.0f, (float) getHeight() - 12.0f, (float) getWidth() - 4.0f, 10.0f, 5.0f);
}

void XDVDanteOverviewGUIComponent::paintBackground (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (! getFillColour().isTransparent())
    {
        g.setColour (getFillColour());
        g.fillRoundedRectangle (0.0f, (float) textTop, w, h - (float) textTop, 5.0f);
    }

    if (! getBorderColour().isTransparent())
    {
        g.setColour (getBorderColour());
        g.drawRoundedRectangle (1.0f, 1.0f, w - 1.0f, h - 1.0f, 5.0f, 1.0f);
    }
}

// The box may be null: the name plate and row captions are still drawn, no interface columns
// appear, the clock text is empty and the lamp is yellow. With textTop at 0 the plate starts at 2,
// the value rows at 49, 64 and 79, and the clock line at 94.
void XDVDanteOverviewGUIComponent::paintDetails (juce::Graphics& g, DiscoveredDevice* box)
{
    const int w = getWidth();
    int pointY = textTop + 2;

    g.setColour (plateFill);
    g.fillRoundedRectangle (3.0f, (float) pointY, (float) w - 6.0f, 30.0f, 5.0f);
    g.setColour (grey);
    g.drawRoundedRectangle (3.0f, (float) pointY, (float) w - 6.0f, 30.0f, 5.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    TextFitting::draw (g, getDanteBoxName(), { 3, pointY + 2, w - 6, 30 }, juce::Justification::centred, 2);
    pointY += 32;

    g.setColour (lightGrey);
    g.setFont (labelFontHeight);
    // One row lower than pointY, because the interface titles take the line above the link row.
    int row = pointY + rowHeight;

    for (int textRow : { linkRow, ipAddressRow, clockRow })
    {
        TextFitting::draw (g, guiText (textRow), { 3, row, 60, rowHeight }, juce::Justification::centredRight);
        row += rowHeight;
    }

    // The values in a smaller font, so that speeds and clock texts fit their columns.
    g.setFont (valueFontHeight);
    const auto unavailable = box != nullptr ? box->getDanteMonitoringUnavailableText() : juce::String();

    // Link, address and clock come only from Dante monitoring: without it its status stands in their place.
    if (unavailable.isNotEmpty())
    {
        g.setColour (yellow);
        // Up to four lines, squeezed to no less than 0.9 of their width, in the 60 pixels from 49
        // to 109.
        g.drawFittedText (unavailable, columnsLeft, pointY + rowHeight, w - columnsLeft - 6, 4 * rowHeight,
                          juce::Justification::centredLeft, 4, 0.9f);
    }

    const auto interfaces = unavailable.isEmpty() ? getInterfaceStates() : juce::Array<InterfaceState>();
    // At least one column is assumed, which avoids a division by zero when there are no
    // interfaces. A tile 300 wide with two interfaces gives (300 - 71) / 2 = 114 pixels each.
    const int columnWidth = (w - columnsRoom) / juce::jmax (1, interfaces.size());
    int pointX = columnsLeft;

    for (const auto& state : interfaces)
    {
        g.setColour (grey);
        TextFitting::draw (g, state.title, { pointX, pointY - 2, columnWidth, rowHeight }, juce::Justification::centredLeft);
        drawImage (g, state.linkUp ? XGUIStyle::SharedImage::networkPortOn : XGUIStyle::SharedImage::networkPortOff, pointX, pointY + rowHeight);

        g.setColour (juce::Colours::white);

        if (state.linkUp)
            TextFitting::draw (g, state.speed, { pointX + 30, pointY + rowHeight, columnWidth, rowHeight }, juce::Justification::centredLeft);

        TextFitting::draw (g, state.address, { pointX, pointY + 2 * rowHeight, columnWidth, rowHeight }, juce::Justification::centredLeft);
        TextFitting::draw (g, state.clock, { pointX, pointY + 3 * rowHeight, columnWidth, rowHeight }, juce::Justification::centredLeft);
        pointX += columnWidth;
    }

    pointY += 60;

    // The status text reaches down to 109 and so over the clock line at 94, which is why the
    // clock, master mark and lamp are left out.
    if (unavailable.isNotEmpty())
    {
        textTop = pointY;
        return;
    }

    g.setColour (juce::Colours::white);
    TextFitting::draw (g, getClockText(), { 83, pointY, 55, rowHeight }, juce::Justification::centredLeft);

    if (box != nullptr && box->XisDantePreferredMaster())
    {
        drawImage (g, XGUIStyle::SharedImage::readyIcon, 138, pointY);
        // The text starts 5 pixels after the icon: an icon 16 wide at 138 puts it at 159.
        TextFitting::draw (g, guiText (preferredMasterRow), { XGUIStyle::getImageWidth (XGUIStyle::SharedImage::readyIcon) + 143, pointY, 100, rowHeight }, juce::Justification::centredLeft);
    }

    g.setColour (isClockLampLime() ? lime : yellow);
    // Only the column and size come from clockLampArea; the height follows pointY, which gives the
    // same 96 when textTop started at 0.
    g.fillRoundedRectangle (clockLampArea().withY (pointY + 2).toFloat(), 5.0f);

    textTop = pointY;
}

//==============================================================================
void XDVDanteOverviewGUIComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Drag events keep arriving while a drag runs, and without the second test each would start
    // another.
    if (! event.mods.isLeftButtonDown() || isDragAndDropActive())
        return;

    auto data = juce::ReferenceCountedObjectPtr<XDragAndDropData> (new XDragAndDropData (tileDragKind));
    data->XsetObject (this);
    // The var takes its own reference to the data, so the payload can outlive the local pointer.
    startDragging (juce::var (data.get()), this);
}

// Answering also sets the drop marker, so a yes must be followed by itemDragExit or itemDropped to
// clear it. On a tile 120 high, y 59 marks the upper edge and y 60 the lower. A tile refuses
// itself and drags of another kind, and then leaves the markers as they are.
bool XDVDanteOverviewGUIComponent::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::fromDescription (details.description);

    if (data == nullptr || data->XgetKind() != tileDragKind || data->XgetObject() == this)
        return false;

    dropAbove = details.localPosition.y < getHeight() / 2;
    dropBelow = ! dropAbove;
    repaint();
    return true;
}

void XDVDanteOverviewGUIComponent::clearDropMarkers()
{
    dropAbove = dropBelow = false;
    repaint();
}

void XDVDanteOverviewGUIComponent::itemDragExit (const SourceDetails&)
{
    clearDropMarkers();
}

void XDVDanteOverviewGUIComponent::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::fromDescription (details.description);
    auto* editor = dynamic_cast<XCanvasEditor*> (XgetOwningContainer());
    // Must split the tile at the same point as isInterestedInDragSource, or the tile would land on
    // the other side of the bar shown.
    const bool below = details.localPosition.y >= getHeight() / 2;

    if (data == nullptr || data->XgetKind() != tileDragKind || data->XgetObject() == this || editor == nullptr)
    {
        clearDropMarkers();
        return;
    }

    // The cast is unchecked and rests on the kind tested above: drag data of tileDragKind must
    // carry an XDVDanteOverviewGUIComponent, as mouseDrag provides.
    auto* dragged = static_cast<XDVDanteOverviewGUIComponent*> (data->XgetObject());
    // Dropping on a tile at display position 4 asks for position 4 in its upper half and 5 in its
    // lower half.
    editor->moveToDisplayPosition (dragged, XgetDisplayOrder() + (below ? 1 : 0));
    clearDropMarkers();
    // Comes after the move, so that listeners repaint with the new order.
    callListeners ([] (XGUIComponentListener& l) { l.XguiRepaintRequestHandler(); });
}
