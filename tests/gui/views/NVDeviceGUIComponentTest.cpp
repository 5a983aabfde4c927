/*
 * Checks the tiles that show network devices: their overlays, badges, icons, popup menu, tooltip
 * and painted text. A test changes the device's identity record or calls its proxy, then looks at
 * the tile's child components or at pixels of a snapshot. What the proxy reports reaches the tile
 * as a posted message, so dispatchPendingMessages has to run before the result is checked.
 * CompactDevice comes from the support header, while PlainDevice and DanteDevice here build the
 * same chain of identity, proxy, physical device and tile for other kinds of device.
 */
#include "NetworkTileTestSupport.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XSystemSettings.h"
#include "model/XNamedComponent.h"
#include "identity/XDanteDeviceID.h"
#include "proxies/XIP232DeviceProxy.h"

#include "XFakeDanteProxyRequests.h"
#include "XLogCapture.h"

using namespace NetworkTileTest;

namespace
{
    using NetworkTile = TileFixture;

    // Paints the whole tile, children included, so a badge drawn by either shows up; x and y are
    // in the tile's own coordinates.
    juce::Colour pixelAt (juce::Component& tile, int x, int y)
    {
        return tile.createComponentSnapshot (tile.getLocalBounds()).getPixelAt (x, y);
    }

    /** A plain device proxy for the plain tile (no family). */
    struct PlainDevice
    {
        PlainDevice()
        {
            // The proxy takes over the identity, so later changes to it go through the proxy.
            auto identity = std::make_unique<XDeviceID>();
            identity->XsetID (0x77);
            proxy = std::make_unique<XIP232DeviceProxy> (std::move (identity));
            device = std::make_unique<XPhysicalDevice> (proxy.get());
            device->XobjectInitialize();
            // The view classes are registered before the factory is asked to create a tile by its
            // type ID.
            XregisterNetworkViewClasses();
            auto created = XBaseObject::XcreateObject (XNVDeviceGUIComponent::typeID, nullptr,
                                                       static_cast<XBaseObject*> (device.get()));
            tile.reset (dynamic_cast<XNVDeviceGUIComponent*> (created.release()));
            tile->XrefreshFromDataModel();
        }

        // The order of these members matters: they are destroyed from the last to the first, so
        // the tile goes before the device it shows, and the device before the proxy it was given
        // as a raw pointer.
        std::unique_ptr<XIP232DeviceProxy> proxy;
        std::unique_ptr<XPhysicalDevice> device;
        std::unique_ptr<XNVDeviceGUIComponent> tile;
    };

    /** An online audio-network device whose addresses and identity only the monitoring server reports. */
    struct DanteDevice
    {
        DanteDevice()
        {
            // Only the ID and name are set; MAC and IP address stay unset, which the address test
            // below relies on.
            auto identity = std::make_unique<XDanteDeviceID>();
            identity->XsetID (0x0001000000000001ULL);
            identity->XsetName ("Amp-1");
            proxy = std::make_unique<XDeviceProxy> (std::move (identity));
            proxy->XsetOnlineFlag (true);
            device = std::make_unique<XDantePhysicalDevice> (proxy.get());
            device->XobjectInitialize();
            XregisterNetworkViewClasses();
            // The device itself names the type of tile that shows it, so the test gets the tile
            // its family uses and not a fixed class.
            auto created = XBaseObject::XcreateObject (device->XgetNetworkViewObjectID(), nullptr,
                                                       static_cast<XBaseObject*> (device.get()));
            tile.reset (dynamic_cast<XNVDeviceGUIComponent*> (created.release()));
            tile->XrefreshFromDataModel();
        }

        /** The rows of the value column where text of the colour is, top and bottom; only
            the detail rows count, found by their captions' light grey in the label column
            (the device's picture above them may hold any colour). */
        juce::Range<int> rowsWithText (bool yellow) const
        {
            // Works in two passes over one snapshot. The first finds the top and bottom rows
            // holding caption grey in the label column, x 3 to 92. The second searches the value
            // column between those rows only. Without any caption firstDetailRow stays -1, the
            // second loop does not run and the result is an empty range.
            const auto image = tile->createComponentSnapshot (tile->getLocalBounds());
            const auto isCaption = [] (juce::Colour p) { return p.getRed() > 150 && p.getGreen() > 150 && p.getBlue() > 150; };
            int firstDetailRow = -1, lastDetailRow = -1;

            for (int y = 20; y < tile->getHeight(); ++y)
                for (int x = 3; x < 93; ++x)
                    if (isCaption (image.getPixelAt (x, y)))
                    {
                        firstDetailRow = firstDetailRow < 0 ? y : firstDetailRow;
                        lastDetailRow = y;
                    }

            int top = -1, bottom = -1;

            for (int y = firstDetailRow; y >= 0 && y <= lastDetailRow; ++y)
                for (int x = 98; x < tile->getWidth() - 6; ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    // Yellow and white are both high in red and green and differ in blue: 255,
                    // 255, 0 counts as yellow and 255, 255, 255 as white. A blue from 120 to 200
                    // counts as neither, which leaves out blended edge pixels.
                    const bool whitish = p.getRed() > 200 && p.getGreen() > 200;

                    if (whitish && (yellow ? p.getBlue() < 120 : p.getBlue() > 200))
                    {
                        top = top < 0 ? y : top;
                        // The end of a juce::Range is exclusive, hence the added 1: text on rows
                        // 40 to 51 gives 40 to 52, a length of 12.
                        bottom = y + 1;
                    }
                }

            return top < 0 ? juce::Range<int>() : juce::Range<int> (top, bottom);
        }

        // Declared first, so the fake is in place before the constructor body builds the proxy and
        // outlives the tile that asks it for the status.
        XFakeDanteProxyRequests requests;
        std::unique_ptr<XDeviceProxy> proxy;
        std::unique_ptr<XDantePhysicalDevice> device;
        std::unique_ptr<XNVDeviceGUIComponent> tile;
    };

    constexpr const char* monitoringUnavailable = "Dante monitoring unavailable: no local control-and-monitoring server";
}

//==============================================================================
TEST_F (NetworkTile, StatusWord0x1806ShowsBothOverlaysTheMutedIconAndTheSamplingRateBadge)
{
    CompactDevice d ("");
    auto& tile = *d.tile;
    const int w = tile.getWidth(), h = tile.getHeight();
    // The sampling rate badge starts at w - 100, so a narrower tile would push it over the left
    // edge.
    ASSERT_GT (w, 100);

    // 0x1806 has bits 1, 2, 11 and 12 set. Bit 1 alone brings Flashing and bit 2 alone the muted
    // icon, as other tests here show; bits 11 and 12 account for the recovery overlay and the
    // sampling rate badge. Bit 0, the busy bit, is clear until the word 0x0001 below.
    d.setWords (0x1806, 0);

    for (const char* text : { "Flashing", "FW Recovery" })
    {
        auto* overlay = findLabel (tile, text);
        ASSERT_NE (overlay, nullptr) << text;
        // Below the name plate, which stays readable; opaque, so the word is not
        // written over the details.
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 18, w, h - 18)) << text;
        EXPECT_EQ (overlay->findColour (juce::Label::textColourId), juce::Colour (0xFF00FF00)) << text;
        EXPECT_TRUE (overlay->findColour (juce::Label::backgroundColourId).isOpaque()) << text;
        bool selfClicks = true, childClicks = true;
        // JUCE writes both answers through the references; only the label's own clicks matter for
        // the tile beneath it.
        overlay->getInterceptsMouseClicks (selfClicks, childClicks);
        EXPECT_FALSE (selfClicks) << text << ": clicks must reach the tile";
    }

    auto* badge = findLabel (tile, "Sampling Rate Error");
    ASSERT_NE (badge, nullptr);
    EXPECT_EQ (badge->getBounds(), juce::Rectangle<int> (w - 100, 19, 96, 13));
    EXPECT_EQ (badge->findColour (juce::Label::backgroundColourId), juce::Colour (0xFFFF0000));
    EXPECT_NE (findIcon (tile, 28), nullptr) << "muted icon";
    EXPECT_EQ (findIcon (tile, 27), nullptr) << "busy bit is clear";

    // A word without those bits takes them all away again.
    d.setWords (0x0001, 0);
    EXPECT_EQ (findLabel (tile, "Flashing"), nullptr);
    EXPECT_EQ (findLabel (tile, "FW Recovery"), nullptr);
    EXPECT_EQ (findLabel (tile, "Sampling Rate Error"), nullptr);
    EXPECT_EQ (findIcon (tile, 28), nullptr);
    auto* busy = findIcon (tile, 27);
    ASSERT_NE (busy, nullptr);
    EXPECT_EQ (busy->getBounds().getCentre(), tile.getLocalBounds().getCentre());
}

TEST_F (NetworkTile, TheSameWordAgainChangesNothingUntilTheTileIsInitialisedAgain)
{
    CompactDevice d ("");
    auto& tile = *d.tile;
    d.setWords (0x0004, 0);
    auto* muted = findIcon (tile, 28);
    ASSERT_NE (muted, nullptr);

    // Take the icon away behind the tile's back: a repeated word must not bring it back.
    tile.removeChildComponent (muted);
    // Both ways in are tried, the direct call and a fresh read from the model. The tile compares
    // the word with the last one it applied and skips its work when they are equal.
    tile.XupdateStatusFlags (0x0004);
    tile.XobtainDataFromModel();
    EXPECT_EQ (findIcon (tile, 28), nullptr);

    // After initialisation every word applies again, 0 included.
    tile.XobjectInitialize();
    tile.XupdateStatusFlags (0x0004);
    EXPECT_NE (findIcon (tile, 28), nullptr);

    tile.XobjectInitialize();
    // Makes sure the icon is showing, so that word 0 has something to remove. If initialisation
    // merely stored 0 as the last word, this 0 would count as a repeat and the icon would stay.
    tile.addAndMakeVisible (*findIcon (tile, 28));
    tile.XupdateStatusFlags (0);
    EXPECT_EQ (findIcon (tile, 28), nullptr) << "word 0 after initialisation applies";
}

TEST_F (NetworkTile, StatusCallsFromTheProxyReachTheTileOnTheMessageThread)
{
    CompactDevice d ("");
    // Gives the tile a known starting word, so that 0x0002 is certain to be a change.
    d.identity().XsetStatusWord (0);
    d.tile->XobtainDataFromModel();

    d.proxy->XsetDeviceStatusFlags (0x0002);
    dispatchPendingMessages();
    EXPECT_NE (findLabel (*d.tile, "Flashing"), nullptr);

    // No status word is set here: the progress report alone has to raise extra bit 0 and bring up
    // the bar.
    d.proxy->XupdateLocalProgress (false, "Uploading", 0.25);
    dispatchPendingMessages();
    auto* bar = findChild<juce::ProgressBar> (*d.tile);
    ASSERT_NE (bar, nullptr) << "extra bit 0 shows the progress bar";
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (37, 2, d.tile->getWidth() - 40, 15));
}

TEST_F (NetworkTile, TheProgressBarFollowsTheRecordsProgressReports)
{
    CompactDevice d ("");
    // The progress is stored before the bit that shows the bar, so a new bar has to start at 0.5
    // and not wait for the next report.
    d.identity().XsetProgress (0.5, "Step 2 of 4");
    d.setWords (0, 0x1);

    auto* bar = findChild<juce::ProgressBar> (*d.tile);
    ASSERT_NE (bar, nullptr);

    // The bar's value is read through its accessibility handler, which needs a window.
    d.tile->addToDesktop (0);
    ASSERT_NE (bar->getAccessibilityHandler(), nullptr);
    const auto value = [bar] { return bar->getAccessibilityHandler()->getValueInterface()->getCurrentValue(); };
    EXPECT_DOUBLE_EQ (value(), 0.5);

    // A later report leaves the word as it is; the bar still moves.
    d.proxy->XupdateLocalProgress (false, "Step 3 of 4", 0.75);
    dispatchPendingMessages();
    EXPECT_DOUBLE_EQ (value(), 0.75);

    // Clearing the extra bit takes the bar off the tile, so neither the bar pointer nor the lambda
    // that holds it is used after this.
    d.setWords (0, 0);
    EXPECT_EQ (findChild<juce::ProgressBar> (*d.tile), nullptr);
    d.tile->removeFromDesktop();
}

TEST_F (NetworkTile, CompactClockAndFirmwareIconsFollowTheExtraWordAndSitSideBySide)
{
    CompactDevice d (allCapabilities);
    auto& tile = *d.tile;

    // In the extra word, bit 1 swaps the clock icon 30 for the warning icon 31, and 0x8 further
    // down brings the firmware error icon 25. With the bit clear, a device that supports a clock
    // shows 30.
    d.setWords (0, 0);
    EXPECT_NE (findIcon (tile, 30), nullptr) << "clock ok";
    EXPECT_EQ (findIcon (tile, 31), nullptr);

    d.setWords (0, 0x2);
    EXPECT_EQ (findIcon (tile, 30), nullptr);
    EXPECT_NE (findIcon (tile, 31), nullptr) << "clock warning";

    // Without clock support only the muted and firmware-error icons show: side by side from x 8.
    CompactDevice plain ("FWUPGRADE=\"TRUE\"");
    plain.setWords (0x0004, 0x8);
    auto* muted = findIcon (*plain.tile, 28);
    auto* error = findIcon (*plain.tile, 25);
    ASSERT_NE (muted, nullptr);
    ASSERT_NE (error, nullptr);
    EXPECT_EQ (findIcon (*plain.tile, 30), nullptr);
    EXPECT_EQ (muted->getX(), 8);
    // The second icon starts where the first one ends, so an icon that is not shown leaves no gap
    // in the row.
    EXPECT_EQ (error->getX(), muted->getRight());
    EXPECT_EQ (error->getY(), muted->getY());
    EXPECT_EQ (muted->getBottom(), plain.tile->getHeight() - 7);
}

TEST_F (NetworkTile, DataStateBadgeTellsATcpErrorInTheComputersSubnetFromAnIPIssue)
{
    juce::StringArray local;
    XUtility::XgetLocalIPAddresses (local);

    if (local.isEmpty())
    {
        GTEST_SKIP() << "the computer has no IPv4 address besides loopback";
    }

    juce::uint8 mine[4] {};
    ASSERT_TRUE (XUtility::XparseIPAddress (local[0], mine));
    const juce::uint8 neighbour[] = { mine[0], mine[1], mine[2], (juce::uint8) (mine[3] ^ 1) };
    const juce::uint8 foreign[] = { (juce::uint8) (mine[0] ^ 0x40), 99, 0, 5 };

    struct Case { const char* name; const juce::uint8* ip; int state; const char* text; juce::Colour background; };
    // State 2 reads as a TCP error or an IP issue depending on the subnet. State 3 says No Data
    // even for the far address, so the address matters for state 2 but does not override state 3.
    const Case cases[] = {
        { "TCP error nearby",   neighbour, 2, "TCP Error", juce::Colour (0xFFFF0000) },
        { "TCP error far away", foreign,   2, "IP Issue",  juce::Colour (0xFFFF0000) },
        { "no data",            foreign,   3, "No Data",   juce::Colour (0xFFFFFF00) },
    };

    for (const auto& c : cases)
    {
        CompactDevice d ("");
        d.identity().XsetIPAddress (c.ip);
        d.proxy->XsetDeviceLoadState (c.state);
        dispatchPendingMessages();

        auto* badge = findLabel (*d.tile, c.text);
        ASSERT_NE (badge, nullptr) << c.name;
        EXPECT_EQ (badge->getBounds(), juce::Rectangle<int> (6, 19, 61, 13)) << c.name;
        EXPECT_EQ (badge->findColour (juce::Label::backgroundColourId), c.background) << c.name;

        // Ready data takes the badge away.
        d.proxy->XsetDeviceLoadState (1);
        dispatchPendingMessages();
        EXPECT_EQ (findLabel (*d.tile, c.text), nullptr) << c.name;
    }
}

TEST_F (NetworkTile, TheOnBadgeIsGreenOnlineAndRedOffline)
{
    CompactDevice d ("");
    // The fixture's device starts online, so green is expected before anything is set. The
    // comparison is exact, so the pixel must lie on the badge's plain fill and not on its
    // lettering.
    EXPECT_EQ (pixelAt (*d.tile, 7, 9), juce::Colour (0xFF008000));

    d.proxy->XsetOnlineFlag (false);
    dispatchPendingMessages();
    EXPECT_EQ (pixelAt (*d.tile, 7, 9), juce::Colour (0xFFFF0000));
}

TEST_F (NetworkTile, AddressRowSaysDHCPOrFixedIPAndDetailsSitOnTheTileColour)
{
    CompactDevice d ("");
    d.identity().XsetDHCP (true);
    // The text is built from the proxy's identity at the time of the call, so a changed DHCP flag
    // shows without refreshing the tile.
    EXPECT_EQ (XNVDeviceGUIComponent::XformatAddressText (*d.proxy), "192.168.1.20 (DHCP)");
    d.identity().XsetDHCP (false);
    EXPECT_EQ (XNVDeviceGUIComponent::XformatAddressText (*d.proxy), "192.168.1.20 (FIXED IP)");

    const auto image = d.tile->createComponentSnapshot (d.tile->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (d.tile->getWidth() / 2, d.tile->getHeight() - 4), juce::Colour (0xFF57578E));
}

TEST_F (NetworkTile, BaseMenuOffersRemovalOnlyForAnOfflineDeviceAndTellsTheListeners)
{
    PlainDevice d;
    RecordingTileListener first, second;
    d.tile->XaddListener (&first);
    d.tile->XaddListener (&second);
    // Added a second time on purpose: the tile must keep each listener once, or one removal would
    // be reported twice.
    d.tile->XaddListener (&second);

    d.proxy->XsetOnlineFlag (true);
    EXPECT_TRUE (menuOf (*d.tile).empty());

    d.proxy->XsetOnlineFlag (false);
    juce::StringArray itemTexts;
    // Each entry is an item ID and whether it is enabled; 14 is the removal item, and its action
    // tells the listeners which tile to remove.
    EXPECT_EQ (menuOf (*d.tile, &itemTexts), (std::vector<MenuEntry> { { 14, true } }));
    EXPECT_EQ (itemTexts[0], "Remove Device From Dorozoro");

    d.tile->XperformPopupAction (14);
    ASSERT_EQ (first.removed.size(), 1u);
    EXPECT_EQ (first.removed[0], d.tile.get());
    EXPECT_EQ (second.removed.size(), 1u) << "a listener added twice is called once";

    // The plain tile knows no item 3: logged by the base.
    XLogCapture log (1);
    d.tile->XperformPopupAction (3);
    EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains ("Invalid Popup menu action ID=3"));
    // Runs whatever was posted while the tile and both listeners still exist.
    dispatchPendingMessages();
}

TEST_F (NetworkTile, ATileWithoutPhysicalDeviceKeepsOnlyItsFrameAndTheRemoveItem)
{
    // A named component is not a physical device, so the tile finds none behind its model. It then
    // reports key 0 and offline, and being offline is what makes the removal item appear.
    XNamedComponent named;
    named.XobjectInitialize();
    named.setSize (200, 100);
    XregisterNetworkViewClasses();
    auto created = XBaseObject::XcreateObject (XNVDeviceGUIComponent::typeID, nullptr, static_cast<XBaseObject*> (&named));
    std::unique_ptr<XNVDeviceGUIComponent> tile (dynamic_cast<XNVDeviceGUIComponent*> (created.release()));
    ASSERT_NE (tile, nullptr);
    tile->XrefreshFromDataModel();

    EXPECT_EQ (menuOf (*tile), (std::vector<MenuEntry> { { 14, true } }));
    EXPECT_EQ (tile->XgetPhysicalDeviceKey(), 0u);
    EXPECT_FALSE (tile->XisDeviceOnline());
    // State 3 puts a No Data badge on a tile with a device; here the call must accept a null
    // device and add no child.
    tile->XphysicalDeviceLoadStateChanged (nullptr, 3);
    EXPECT_EQ (tile->getNumChildComponents(), 0);
}

TEST_F (NetworkTile, ClockCheckAsksAndOnOkSetsTheClockThenResets)
{
    CompactDevice d (allCapabilities);
    d.identity().XsetLocalFlags (0x2);
    // The answers are used in order: the first question is cancelled, the second confirmed. Flag
    // 0x2 is the clock warning that makes the tile ask at all.
    boxes.answers = { false, true };

    d.tile->XcheckDeviceClock();
    EXPECT_TRUE (d.proxy->queued.empty()) << "cancelled";

    d.tile->XcheckDeviceClock();
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_TRUE (boxes.shown[1].message.startsWith (XTextLookup::XgetInstance().XgetMessageText (397) + "Foyer -> "));
    // The order counts: command 25 sets the clock and 0 resets the device afterwards. The
    // cancelled question queued nothing, so these two come from the second call alone.
    EXPECT_EQ (d.queuedCommands(), (std::vector<int> { 25, 0 }));

    // A clock within tolerance asks nothing.
    d.identity().XsetLocalFlags (0);
    d.tile->XcheckDeviceClock();
    EXPECT_EQ (boxes.shown.size(), 2u);
}

TEST_F (NetworkTile, AnAudioNetworkTileWritesTheMonitoringStatusInOneYellowRowAndTellsItWholeAsTooltip)
{
    DanteDevice d;
    d.tile->setSize (250, 154);
    // Only the fake's text changes and the tile is not refreshed, so it has to ask for the status
    // each time it paints or gives its tooltip.
    d.requests.monitoringUnavailableText = monitoringUnavailable;

    const auto yellowRows = d.rowsWithText (true);
    // This has to come before the height check, since an empty range has length 0 and would pass
    // as one row. A wrapped status would span more than 15 pixels.
    ASSERT_FALSE (yellowRows.isEmpty()) << "no status on the tile";
    EXPECT_LE (yellowRows.getLength(), 15) << "one row: " << yellowRows.getStart() << " to " << yellowRows.getEnd();
    EXPECT_TRUE (d.rowsWithText (false).isEmpty()) << "no white values beside the status";
    EXPECT_EQ (d.tile->getTooltip(), monitoringUnavailable);

    // Back, no status and no status tooltip.
    d.requests.monitoringUnavailableText.clear();
    EXPECT_TRUE (d.rowsWithText (true).isEmpty());
    EXPECT_EQ (d.tile->getTooltip(), "");
}

TEST_F (NetworkTile, AnAudioNetworkTileShowsNoAddressNobodyReported)
{
    DanteDevice d;
    d.tile->setSize (250, 154);
    EXPECT_TRUE (d.rowsWithText (false).isEmpty()) << "neither a zero MAC nor an address suffix without an address";

    const juce::uint8 mac[] = { 0x00, 0x1D, 0xC1, 0x22, 0x33, 0x44 };
    const juce::uint8 ip[] = { 192, 168, 1, 20 };
    // The addresses go straight into the identity the proxy owns, and the next snapshot must show
    // them. This half also proves that the scan can find white text, without which the empty
    // result above would mean little.
    d.proxy->getDeviceIdentity()->XsetMACAddress (mac);
    d.proxy->getDeviceIdentity()->XsetIPAddress (ip);
    EXPECT_FALSE (d.rowsWithText (false).isEmpty()) << "what the server reported shows";
}
