/*
 * Drives a network view display against the real device registry and checks the tiles, selection,
 * message boxes and listener calls that result. A device added to the registry while a display
 * exists gets a tile at the next index, so tests address tiles by order of adding. Clicks and menu
 * actions are direct method calls on tiles, so no window or real mouse is involved. The fixture's
 * recorder and box presenter append throughout a test, which makes the expected counts running
 * totals rather than counts per step.
 */
#include "NetworkViewFixture.h"

#include "foundation/XVersionAndClock.h"

#include "XLogCapture.h"
#include "../widgets/WidgetTestHelpers.h"

namespace
{
    using NetworkView = NetworkViewFixture;

    constexpr juce::uint32 selectedFrame = 0xffffa500;

    // The default point lies inside a 320 by 160 tile, well away from its edges. Press and release
    // both go straight to the tile, so nothing here tests which component lies under the mouse.
    void click (XNVDeviceGUIComponent& tile, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        tile.mouseDown (mouseEventAt (tile, { 100.0f, 80.0f }, modifiers));
        tile.mouseUp (mouseEventAt (tile, { 100.0f, 80.0f }, modifiers));
    }

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    // The keys come back in the order of selection, so comparing arrays checks that order as well
    // as the contents.
    juce::Array<juce::uint64> selectedKeys (const XNetworkViewDisplay& display)
    {
        juce::Array<juce::uint64> keys;
        display.XgetSelectedDeviceKeys (keys);
        return keys;
    }

    /** Whether the display shows the tile's selection frame on its left edge. */
    bool showsFrame (XNetworkViewDisplay& display, int index)
    {
        // The bounds are relative to the tile's parent and are used as pixel positions in the
        // display's picture, which holds only while tiles are direct children of the display and
        // the snapshot is unscaled.
        const auto bounds = display.getTile (index)->getBounds();
        const auto picture = display.createComponentSnapshot (display.getLocalBounds());
        return picture.getPixelAt (bounds.getX() + 1, bounds.getCentreY()) == juce::Colour (selectedFrame);
    }
}

//==============================================================================
TEST_F (NetworkView, TheTitleNamesEveryInterfaceOrSaysThereIsNone)
{
    const auto heading = XTextLookup::XgetInstance().XgetGUIText (176);
    ASSERT_EQ (heading, "Network View: Devices detected on all network interfaces: ");

    // The heading ends in one space and each address brings two more before its bracket, hence
    // three spaces before the first address and two before the second.
    const struct { juce::StringArray interfaces; const char* expected; } cases[] = {
        { { "10.0.0.2" }, "Network View: Devices detected on all network interfaces:   [10.0.0.2]" },
        { { "10.0.0.2", "127.0.0.9" }, "Network View: Devices detected on all network interfaces:   [10.0.0.2]  [127.0.0.9]" },
        { {}, "Network View: Devices detected on all network interfaces: No interface detected!" },
    };

    for (auto& c : cases)
    {
        // The addresses must be set before the display is made, because the title is read straight
        // after construction.
        XSystemSettings::XgetSystemSettings().localAddresses = c.interfaces;
        auto& view = makeDisplay();
        EXPECT_EQ (view.getTitleLabel().getText(), c.expected);
    }

    EXPECT_EQ (display->getTitleLabel().findColour (juce::Label::textColourId), juce::Colour (0xff808080));
    // The 120 are the 20 pixels left of the title plus the 100 kept free at the right, so it spans
    // x 20 to 595. It ends at y 32, above the first row at 35.
    EXPECT_EQ (display->getTitleLabel().getBounds(), juce::Rectangle<int> (20, 2, 695 - 120, 30))
        << "alone, the title keeps 100 pixels at the right; two lines fit above the tiles";
    EXPECT_TRUE (display->getTitleLabel().isVisible());
    XSystemSettings::XgetSystemSettings().localAddresses.clear();
}

// Tiles step 335 across (320 plus 15) and 170 down (160 plus 10). In a 700 wide view a third tile
// would start at 690 and overrun 695, so it wraps to y 205. If the rows fit, the canvas is the
// view less 5 each way. Otherwise it is the view width less 25, and its height ends 10 below the
// last row: 205 + 160 + 10 = 375.
TEST_F (NetworkView, TilesFillRowsLikeWordsAndTheCanvasFollowsTheRows)
{
    const struct
    {
        const char* name;
        int viewWidth, viewHeight, devices;
        std::vector<juce::Point<int>> places;
        juce::Rectangle<int> canvas;
    } cases[] = {
        { "empty", 700, 400, 0, {}, { 0, 0, 695, 395 } },
        { "three in two rows", 700, 400, 3, { { 20, 35 }, { 355, 35 }, { 20, 205 } }, { 0, 0, 695, 395 } },
        { "rows below the view", 700, 300, 3, { { 20, 35 }, { 355, 35 }, { 20, 205 } }, { 0, 0, 675, 375 } },
        { "a tile wider than the view", 300, 100, 2, { { 20, 20 }, { 20, 190 } }, { 0, 0, 275, 360 } },
    };

    // Keys run on across the cases because the registry outlives each display and still holds the
    // earlier devices. Each new display nevertheless starts without tiles.
    juce::uint64 nextKey = 1;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& view = makeDisplay (c.viewWidth, c.viewHeight);

        for (int i = 0; i < c.devices; ++i, ++nextKey)
            addPlainDevice (nextKey, "Device " + juce::String (nextKey), true);

        ASSERT_EQ (view.getNumTiles(), (int) c.places.size());

        for (size_t i = 0; i < c.places.size(); ++i)
            EXPECT_EQ (view.getTile ((int) i)->getBounds(), juce::Rectangle<int> (320, 160).withPosition (c.places[i]));

        EXPECT_EQ (view.getBounds(), c.canvas);
    }
}

TEST_F (NetworkView, DevicesAlreadyKnownGetTilesOnlyWithTheirNextAnnouncement)
{
    auto* device = addPlainDevice (1, "Early", true);
    auto& view = makeDisplay();
    EXPECT_EQ (view.getNumTiles(), 0);

    // The announcement is made by hand here, since the registry already made its own before this
    // display existed.
    view.XphysicalDeviceAdded (device);
    ASSERT_EQ (view.getNumTiles(), 1);
    EXPECT_EQ (view.getTile (0)->XgetDataModel(), static_cast<XComponent*> (device));
}

TEST_F (NetworkView, AClickSelectsOneTileAndCtrlClicksBuildASelectionInClickOrder)
{
    auto& view = makeDisplay();

    for (juce::uint64 key : { 11u, 12u, 13u })
        addPlainDevice (key, "Device " + juce::String (key), true);

    click (*view.getTile (0));
    click (*view.getTile (1));
    EXPECT_EQ (selectedKeys (view), juce::Array<juce::uint64> ({ 12 }));
    EXPECT_FALSE (showsFrame (view, 0));
    EXPECT_TRUE (showsFrame (view, 1));

    // With Ctrl the click toggles: 13 and then 11 join behind 12, and the second Ctrl click on
    // tile 2 takes 13 out without disturbing the others.
    click (*view.getTile (2), ctrl);
    click (*view.getTile (0), ctrl);
    EXPECT_EQ (selectedKeys (view), juce::Array<juce::uint64> ({ 12, 13, 11 }));

    click (*view.getTile (2), ctrl);
    EXPECT_EQ (selectedKeys (view), juce::Array<juce::uint64> ({ 12, 11 }));
    EXPECT_FALSE (showsFrame (view, 2));
    EXPECT_TRUE (showsFrame (view, 0));

    // A plain click on a tile of the selection keeps it; one on another tile selects only that tile.
    click (*view.getTile (0));
    EXPECT_EQ (selectedKeys (view), juce::Array<juce::uint64> ({ 12, 11 }));
    click (*view.getTile (2));
    EXPECT_EQ (selectedKeys (view), juce::Array<juce::uint64> ({ 13 }));
    EXPECT_TRUE (recorder.announcements.back());

    // A click on the empty canvas clears it.
    view.mouseDown (mouseEventAt (view, { 680.0f, 380.0f }));
    EXPECT_TRUE (selectedKeys (view).isEmpty());
    EXPECT_FALSE (recorder.announcements.back());
    EXPECT_FALSE (showsFrame (view, 2));
}

TEST_F (NetworkView, SelectionRequestsOfOtherObjectsChangeNothing)
{
    auto& view = makeDisplay();
    addPlainDevice (1, "One", true);
    click (*view.getTile (0));
    // Taken after the click, so that only announcements caused by the null requests count below.
    const auto announced = recorder.announcements.size();

    XLogCapture log;
    view.XguiComponentToggleSelectRequestHandler (nullptr);
    EXPECT_TRUE (log.hasMessage ("XNetworkViewDisplay::XguiComponentToggleSelectRequestHandler: "
                                 "Trying to handle non-GUI object. Skipped!"));
    view.XguiComponentDeSelectRequestHandler (nullptr);
    EXPECT_TRUE (log.hasMessage ("XNetworkViewDisplay::XguiComponentDeSelectRequestHandler: "
                                 "Trying to handle non-GUI object. Skipped!"));
    EXPECT_EQ (recorder.announcements.size(), announced);

    // Unlike the other two requests, a null select request still announces once, though the
    // selection stays as it was.
    view.XguiComponentSelectRequestHandler (nullptr);
    EXPECT_EQ (selectedKeys (view), juce::Array<juce::uint64> ({ 1 }));
    EXPECT_EQ (recorder.announcements.size(), announced + 1);
}

TEST_F (NetworkView, RemovingAllOfflineDevicesAsksKeepsOnlineOnesAndWarnsOfEachFailure)
{
    auto& view = makeDisplay();
    addPlainDevice (1, "Online", true);
    // The last argument keeps this proxy out of the manager, which is what makes its removal fail.
    addPlainDevice (2, "Stray", false, false);
    addPlainDevice (3, "Gone", false);
    addPlainDevice (4, "Also gone", false);
    click (*view.getTile (2));

    boxes.answers = { false };
    view.XremoveAllOfflineDevices();
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Remove all Offline Devices from Network View!\nAre you sure you want to proceed?");
    EXPECT_EQ (view.getNumTiles(), 4);
    EXPECT_EQ (registry->getNumDevices(), 4);

    boxes.answers = { true };
    view.XremoveAllOfflineDevices();

    // The total is the refused question, the accepted question and one warning. Stray's failure
    // does not keep the two known offline devices from being removed.
    ASSERT_EQ (boxes.shown.size(), 3u);
    EXPECT_EQ (boxes.shown[2].message, "Error removing device : Stray");
    EXPECT_EQ (boxes.shown[2].icon, XMessageBoxPresenter::Icon::warning);
    ASSERT_EQ (view.getNumTiles(), 2);
    EXPECT_EQ (view.getTile (0)->XgetPhysicalDeviceKey(), 1u);
    EXPECT_EQ (view.getTile (1)->XgetPhysicalDeviceKey(), 2u);
    EXPECT_EQ (registry->findDevice (3), nullptr);
    EXPECT_EQ (registry->findDevice (4), nullptr);

    // The selected device went, and with it the selection.
    EXPECT_FALSE (view.XhasSelection());
    EXPECT_FALSE (recorder.announcements.back());
    EXPECT_EQ (view.getTile (1)->getPosition(), juce::Point<int> (355, 35));
}

TEST_F (NetworkView, ATileAsksToForgetItsOfflineDevice)
{
    auto& view = makeDisplay();
    addPlainDevice (1, "Online", true);
    addPlainDevice (2, "Stray", false, false);
    addPlainDevice (3, "Gone", false);

    // From the tiles' own menus.
    for (int index : { 2, 1, 0 })
        view.getTile (index)->XperformPopupAction (XNVDeviceGUIComponent::removeDeviceItem);

    // Tiles are asked from last to first, so removing index 2 leaves indexes 1 and 0 valid. The
    // single box is Stray's warning: this way asks no question first, and the online device stays
    // without any message.
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Error removing device : Stray");
    ASSERT_EQ (view.getNumTiles(), 2);
    EXPECT_NE (registry->findDevice (1), nullptr);
    EXPECT_EQ (registry->findDevice (3), nullptr);
    EXPECT_EQ (recorder.announcements.size(), 3u);
}

TEST_F (NetworkView, SyncingTheClockAsksOnceThenLetsEveryTileAskInTurn)
{
    auto& view = makeDisplay();

    for (auto [key, name] : { std::pair<juce::uint64, const char*> { 1, "First" }, { 2, "Second" }, { 3, "Third" } })
    {
        addCompactDSP (key, name, "CHECK_CLOCK=\"TRUE\"");
        // The proxy just added is the last one in the list, so each pass flags its own device.
        compactProxies.back()->getDeviceIdentity()->XsetLocalFlags (0x2);
    }

    boxes.answers = { false };
    const auto before = XUtility::XgetCurrentDateTimeString();
    view.XsyncClockOfAllDevices();
    ASSERT_EQ (boxes.shown.size(), 1u);
    // The time string was taken before the call, so only its first ten characters are compared;
    // the rest may have moved on.
    EXPECT_TRUE (boxes.shown[0].message.startsWith (message (259) + "All Devices -> " + before.substring (0, 10)))
        << boxes.shown[0].message;
    EXPECT_TRUE (boxes.shown[0].message.endsWith (message (36)));

    // The first answer accepts the general question and the other three decline each tile's own.
    // With the box from the refused round that makes five, so the tiles' boxes start at index 2.
    boxes.answers = { true, false, false, false };
    view.XsyncClockOfAllDevices();
    ASSERT_EQ (boxes.shown.size(), 5u);

    const char* names[] = { "First", "Second", "Third" };

    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE (boxes.shown[2 + i].message.startsWith (message (397) + names[i] + " -> ")) << boxes.shown[2 + i].message;
}

TEST_F (NetworkView, AnOpenRequestOfATileGoesToTheListenersWithItsPosition)
{
    auto& view = makeDisplay();
    auto* device = addPlainDevice (1, "One", true);
    addPlainDevice (2, "Two", true);

    // The second tile passes on the first tile's device, which shows that listeners receive the
    // object given in the call and not the tile's own.
    view.getTile (1)->xnotifyListenersAtPosition (device, 355, 35);
    ASSERT_EQ (recorder.opened.size(), 1u);
    EXPECT_EQ (recorder.opened[0].device, static_cast<XBaseObject*> (device));
    EXPECT_EQ (recorder.opened[0].x, 355);
    EXPECT_EQ (recorder.opened[0].y, 35);
}

TEST_F (NetworkView, AnAttachedDantePartPutsTheTilesBackInPlaceFromTheMessageLoop)
{
    auto& view = makeDisplay();
    auto* device = addPlainDevice (1, "One", true);
    view.getTile (0)->setTopLeftPosition (200, 300);

    view.XphysicalDeviceUpdated (device);
    EXPECT_EQ (view.getTile (0)->getPosition(), juce::Point<int> (200, 300)) << "not before the message loop runs";

    // Queued messages run only when dispatched, so the loop alternates short sleeps with
    // dispatching. It stops once x is 20 and gives up after 100 tries, leaving the check below to
    // report a failure.
    for (int tries = 0; tries < 100 && view.getTile (0)->getX() != 20; ++tries)
    {
        juce::Thread::sleep (2);
        dispatchPendingMessages();
    }

    EXPECT_EQ (view.getTile (0)->getPosition(), juce::Point<int> (20, 35));
}

// Adding a device makes the registry notify its listeners, so a display still registered after its
// deletion would be called through a dangling pointer.
TEST_F (NetworkView, ADeletedDisplayHearsNothingMoreFromTheRegistry)
{
    makeDisplay();
    display.reset();
    addPlainDevice (1, "After", true);
    EXPECT_EQ (registry->getNumDevices(), 1);
}
