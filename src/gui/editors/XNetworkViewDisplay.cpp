/*
 * Turns the registry's device callbacks into wrapped rows of tiles and keeps a selection over
 * them. An added device becomes a tile through XphysicalDeviceAdded and XaddChild, a removed one
 * leaves through XremoveChild, and both paths lay the canvas out again. The user's removal
 * requests go to the registry, not to the tile list; the tile is dropped when
 * XphysicalDeviceRemoved comes back. The selection holds raw pointers to the owned tiles, so a
 * tile has to leave it before it is deleted. Listeners learn through announceSelection only
 * whether anything is selected.
 */
#include "gui/editors/XNetworkViewDisplay.h"

#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XVersionAndClock.h"
#include "gui/editors/XNetworkViewDisplayListener.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

#include <algorithm>

namespace
{
    constexpr int titleRow = 176;
    constexpr int titleHeight = 30;   // two lines, above the first row of tiles at y 35
    constexpr int removeErrorRow = 30;
    constexpr int removeAllQuestionRow = 115;
    constexpr int clockQuestionRow = 259;
    constexpr int proceedQuestionRow = 36;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // Layout of the rows of tiles.
    constexpr int leftMargin = 20, firstRowTop = 35, firstRowBottom = 20;
    constexpr int columnGap = 15, rowGap = 10, scrollBarRoom = 25, canvasInset = 5;
}

XNetworkViewDisplay::XNetworkViewDisplay()
{
    // The addresses are read once here, so the title keeps the list it was built with.
    titleLabel.setText (titleText (XSystemSettings::XgetSystemSettings().localAddresses), juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (titleColour));
    titleLabel.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
    titleLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (titleLabel);

    auto* registry = XPhysicalDeviceManager::XgetInstance();
    registry->XaddListener (this);
    registry->XaddRemovedListener (this);
}

XNetworkViewDisplay::~XNetworkViewDisplay()
{
    // Asks for an existing registry only, so that destroying the canvas doesn't create a new one.
    if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists())
        registry->removeListener (this);

    stopTimer();

    // The tiles are still alive here, as the member vector goes after this body, so each can be
    // told to forget the canvas first.
    for (auto& tile : tiles)
    {
        tile->XremoveGUIComponentListener (this);
        tile->XremoveListener (this);
    }
}

juce::String XNetworkViewDisplay::titleText (const juce::StringArray& interfaces)
{
    // Two entries A and B give "  [A]  [B]" after the title text.
    juce::String list;

    for (auto& address : interfaces)
        list << "  [" << address << "]";

    return guiText (titleRow) + (interfaces.isEmpty() ? juce::String ("No interface detected!") : list);
}

//==============================================================================
void XNetworkViewDisplay::XaddListener (XNetworkViewDisplayListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XNetworkViewDisplay::XremoveListener (XNetworkViewDisplayListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void XNetworkViewDisplay::XsetViewSize (int width, int height)
{
    viewWidth = width;
    viewHeight = height;
    XarrangeComponents();
}

void XNetworkViewDisplay::XarrangeComponents()
{
    // rowBottom already includes the row gap, so it is the y of the next row. Its start value of
    // 20 counts only when the very first tile is too wide for the view: that tile wraps at once
    // and lands at y 20 instead of 35.
    int x = leftMargin, y = firstRowTop, rowBottom = firstRowBottom;

    for (auto& tile : tiles)
    {
        const int w = tile->XgetComponentWidth();
        const int h = tile->XgetComponentHeight();

        // A tile must fit the canvas even when the scroll bar narrows it.
        if (x + w > viewWidth - scrollBarRoom)
        {
            x = leftMargin;
            y = rowBottom;
            // Reset so that the new row's height comes from its own tiles alone.
            rowBottom = 0;
        }

        tile->XsetComponentPosition (x, y);
        x += w + columnGap;
        rowBottom = std::max (rowBottom, y + h + rowGap);
    }

    // Two rows of 160 reach down to 375: in a view of 1000 x 300 the canvas becomes 975 x 375, in
    // one of 1000 x 600 it becomes 995 x 595.
    if (rowBottom > viewHeight)
        setBounds (0, 0, viewWidth - scrollBarRoom, rowBottom);
    else
        setBounds (0, 0, viewWidth - canvasInset, viewHeight - canvasInset);
}

//==============================================================================
XNVDeviceGUIComponent* XNetworkViewDisplay::getTile (int index) const
{
    return juce::isPositiveAndBelow (index, getNumTiles()) ? tiles[(size_t) index].get() : nullptr;
}

void XNetworkViewDisplay::XclearSelection()
{
    for (auto* tile : selection)
        tile->XsetSelected (false);

    // The flags are reset first, while the list still names the tiles; listeners are told even if
    // nothing was selected.
    selection.clear();
    announceSelection();
}

void XNetworkViewDisplay::XgetSelectedDeviceKeys (juce::Array<juce::uint64>& keys) const
{
    // Earlier contents of the caller's array are discarded, not appended to.
    keys.clearQuick();

    for (auto* tile : selection)
        keys.add (tile->XgetPhysicalDeviceKey());
}

void XNetworkViewDisplay::XremoveAllOfflineDevices()
{
    if (! XshowQuestionOkCancelBox (messageText (removeAllQuestionRow)))
        return;

    // Removals delete tiles: walk a copy that notices them going.
    std::vector<juce::Component::SafePointer<XNVDeviceGUIComponent>> copy;

    for (auto& tile : tiles)
        copy.emplace_back (tile.get());

    // A pointer turns null when its tile is deleted during the walk, so the null test has to come
    // before the online test.
    for (auto& tile : copy)
        if (tile != nullptr && ! tile->XisDeviceOnline())
            removeOfflineDevice (*tile);
}

void XNetworkViewDisplay::XsyncClockOfAllDevices()
{
    if (! XshowQuestionOkCancelBox (messageText (clockQuestionRow) + "All Devices" + " -> "
                                    + XUtility::XgetCurrentDateTimeString() + messageText (proceedQuestionRow)))
        return;

    // The same guarded copy as for removal: a tile that goes while an earlier one is being handled
    // is skipped.
    std::vector<juce::Component::SafePointer<XNVDeviceGUIComponent>> copy;

    for (auto& tile : tiles)
        copy.emplace_back (tile.get());

    for (auto& tile : copy)
        if (tile != nullptr)
            tile->XcheckDeviceClock();
}

void XNetworkViewDisplay::removeOfflineDevice (XNVDeviceGUIComponent& tile)
{
    // The name is taken beforehand because a successful removal may delete the tile; the reference
    // must not be used after the registry call.
    const auto name = tile.XgetComponentName();

    if (! XPhysicalDeviceManager::XgetInstance()->XremoveOfflineDevice (tile.XgetPhysicalDeviceKey()))
        XshowWarningOkCancelBox (messageText (removeErrorRow) + name);
}

//==============================================================================
void XNetworkViewDisplay::XaddChild (std::unique_ptr<XBaseObject> child)
{
    auto* tile = dynamic_cast<XNVDeviceGUIComponent*> (child.get());

    // A null or foreign object is destroyed here with the unique_ptr that brought it.
    if (tile == nullptr)
        return;

    // Ownership moves from the base-class pointer to the tile vector; the raw pointer stays valid
    // for the calls below.
    child.release();
    tiles.emplace_back (tile);
    tile->XaddGUIComponentListener (this);
    tile->XaddListener (this);
    addAndMakeVisible (tile);
    XarrangeComponents();
    repaint();
}

void XNetworkViewDisplay::XremoveChild (XBaseObject* child)
{
    auto* tile = dynamic_cast<XNVDeviceGUIComponent*> (child);
    const auto found = std::find_if (tiles.begin(), tiles.end(), [tile] (auto& t) { return t.get() == tile; });

    if (tile == nullptr || found == tiles.end())
        return;

    // Remembered now, since the tile is gone by the time the listeners are told.
    const bool wasSelected = tile->XisSelected();
    tile->XsetSelected (false);
    removeFromSelection (tile);
    tile->XremoveGUIComponentListener (this);
    tile->XremoveListener (this);
    removeChildComponent (tile);
    // Deletes the tile, so everything that refers to it has to be undone above; neither tile nor
    // child may be used from here on.
    tiles.erase (found);
    XarrangeComponents();
    repaint();

    // The new-project button follows a selection that lost a tile.
    if (wasSelected)
        announceSelection();
}

//==============================================================================
void XNetworkViewDisplay::XphysicalDeviceAdded (XPhysicalDevice* device)
{
    if (device == nullptr)
        return;

    auto object = XBaseObject::XcreateObject (device->XgetNetworkViewObjectID(), nullptr,
                                              static_cast<XBaseObject*> (device));

    if (auto* tile = dynamic_cast<XNVDeviceGUIComponent*> (object.get()))
    {
        // Content and size are set before XaddChild, because the layout made there reads the
        // tile's width and height.
        tile->XrefreshFromDataModel();
        tile->XsetComponentSize (tileWidth, tileHeight);
    }

    XaddChild (std::move (object));
}

void XNetworkViewDisplay::XphysicalDeviceRemoved (XPhysicalDevice* device)
{
    for (size_t i = 0; i < tiles.size();)
    {
        auto* tile = tiles[i].get();

        // Erasing moves the next tile into this index, so i advances only when nothing was
        // removed.
        if (tile->XgetDataModel() == static_cast<XComponent*> (device))
            XremoveChild (tile);
        else
            ++i;
    }
}

void XNetworkViewDisplay::XphysicalDeviceUpdated (XPhysicalDevice*)
{
    // Each call restarts the one-millisecond timer, so a burst of updates tends to end in a single
    // refresh of the tiles.
    startTimer (1);
}

void XNetworkViewDisplay::timerCallback()
{
    // Makes the timer one-shot; otherwise the refresh would repeat every millisecond.
    stopTimer();

    for (auto& tile : tiles)
        tile->XrefreshDisplay();
}

void XNetworkViewDisplay::XnvDeviceRemoveRequestHandler (XNVDeviceGUIComponent* tile)
{
    if (tile != nullptr && ! tile->XisDeviceOnline())
        removeOfflineDevice (*tile);

    // The tile may have been deleted by the removal, so it isn't touched here.
    announceSelection();
}

void XNetworkViewDisplay::XnvDeviceOpenRequestHandler (XPhysicalDevice* device, int x, int y)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->XopenDeviceControlRequest (static_cast<XBaseObject*> (device), x, y);
}

//==============================================================================
void XNetworkViewDisplay::XguiComponentSelectRequestHandler (XGUIComponent* object)
{
    // Selecting a tile that is already selected keeps the others: with A and B selected, a request
    // for A leaves both, while one for C leaves only C. In the second case listeners hear false
    // from XclearSelection and then true.
    if (auto* tile = dynamic_cast<XNVDeviceGUIComponent*> (object); tile != nullptr && ! tile->XisSelected())
    {
        XclearSelection();
        tile->XsetSelected (true);
        selection.push_back (tile);
    }

    announceSelection();
}

void XNetworkViewDisplay::XguiComponentToggleSelectRequestHandler (XGUIComponent* object)
{
    auto* tile = dynamic_cast<XNVDeviceGUIComponent*> (object);

    if (tile == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XNetworkViewDisplay::XguiComponentToggleSelectRequestHandler: "
                                                          "Trying to handle non-GUI object. Skipped!");
        return;
    }

    if (tile->XisSelected())
    {
        tile->XsetSelected (false);
        removeFromSelection (tile);
    }
    else
    {
        tile->XsetSelected (true);
        // Appending keeps the order of selection: with A and B selected, toggling A twice gives B,
        // A.
        selection.push_back (tile);
    }

    announceSelection();
}

void XNetworkViewDisplay::XguiComponentDeSelectRequestHandler (XGUIComponent* object)
{
    auto* tile = dynamic_cast<XNVDeviceGUIComponent*> (object);

    if (tile == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XNetworkViewDisplay::XguiComponentDeSelectRequestHandler: "
                                                          "Trying to handle non-GUI object. Skipped!");
        return;
    }

    if (tile->XisSelected())
    {
        tile->XsetSelected (false);
        removeFromSelection (tile);
    }

    announceSelection();
}

void XNetworkViewDisplay::XguiComponentRemovedHandler (XGUIComponent*)
{
    announceSelection();
}

void XNetworkViewDisplay::XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent*, int, int,
                                                                         XGUIComponent*& counterpart)
{
    // The null result tells the caller that this canvas has no counterpart to offer.
    counterpart = nullptr;
}

void XNetworkViewDisplay::removeFromSelection (XNVDeviceGUIComponent* tile)
{
    // The vector doesn't own its tiles, so this drops the pointer only; the tile's selected flag
    // is the caller's job.
    selection.erase (std::remove (selection.begin(), selection.end(), tile), selection.end());
}

void XNetworkViewDisplay::announceSelection()
{
    const bool hasSelection = XhasSelection();

    // Walks backwards and checks the index again each time, so a listener may remove itself or
    // others during its callback. The state is read once before the loop, so all get the same
    // value.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->XnetworkViewSelectionChanged (hasSelection);
}

//==============================================================================
void XNetworkViewDisplay::setTitleReserve (int pixelsAtTheRight)
{
    // Smaller values are raised to 100. The title is placed again at once, as the canvas size
    // itself hasn't changed.
    titleReserve = juce::jmax (100, pixelsAtTheRight);
    resized();
}

void XNetworkViewDisplay::resized()
{
    // A canvas 975 wide with a reserve of 100 gives a title 855 wide; the lower bound of 0 covers
    // a canvas narrower than the margins.
    titleLabel.setBounds (20, 2, juce::jmax (0, getWidth() - 20 - titleReserve), titleHeight);
}

void XNetworkViewDisplay::mouseDown (const juce::MouseEvent& event)
{
    // Other buttons leave the selection as it is.
    if (event.mods.isLeftButtonDown())
        XclearSelection();
}
