/*
 * Checks how the network view's panel lays out its buttons, hands the selected devices' keys to
 * its listener, and opens, places and closes schematic panels for DSP devices. The fixture puts
 * the panel in a host component and registers itself as listener, so a project request ends up in
 * the requests vector. Tests act on the tiles, with made-up mouse events or by sending an open
 * request directly, and then read the panel's state. Button clicks travel as posted messages, so
 * the queue must run before a result is read. Answers for message boxes are set before the click
 * that shows the box.
 */
#include "NetworkViewFixture.h"

#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XNetworkViewPanelListener.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "gui/widgets/XTitleBar.h"

#include "text/XTextTables.h"

#include "XLogCapture.h"
#include "XScopedClassRegistration.h"
#include "../widgets/WidgetTestHelpers.h"

namespace
{
    /** The view in a panel of 700 x 700, inside a window area as the application
        holds it, whose listener records the project requests. */
    class NetworkViewPanelTest : public NetworkViewFixture,
                                 public XNetworkViewPanelListener
    {
    protected:
        // The listener, the display and the host are in place before the first sizing, so that
        // setPanelSize lays out the complete component tree.
        NetworkViewPanelTest()
        {
            panel = std::make_unique<XNetworkViewPanel>();
            panel->XaddListener (this);
            panel->XsetNetworkViewDisplay (&makeDisplay());
            host.addAndMakeVisible (*panel);
            setPanelSize (700, 700);
        }

        // The panel goes first, while the singletons its editors use still exist. The queue then
        // runs, so that messages posted during the teardown are handled before those singletons
        // are deleted.
        ~NetworkViewPanelTest() override
        {
            panel.reset();
            dispatchPendingMessages();
            // The schematic editors made the side panels.
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XEditorClipboard::getInstance().XclearClipboard();
            XMouseMoveEventFilter::XdeleteInstance();
        }

        /** A top-level panel takes its room from its parent: 4 narrower. */
        void setPanelSize (int width, int height)
        {
            // The host is 4 wider so that the panel's own limit equals the width asked for. Device
            // panels opened inside it are limited the same way: in a panel of 700 they must end at
            // 696.
            host.setSize (width + 4, height);
            panel->setBounds (0, 0, width, height);
        }

        // Keeps a copy of the keys for each call, so requests.size() counts the requests and their
        // order is kept.
        void XnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& keys) override  { requests.push_back (keys); }

        void press (juce::Button& button)
        {
            // triggerClick only posts the click; without the dispatch the handler would not have
            // run when the caller checks. JUCE drops the click if the button is disabled when the
            // message arrives.
            button.triggerClick();
            dispatchPendingMessages();
        }

        /** A compact DSP device whose proxy read the three-module schematic, and its tile's request to open it. */
        XHalvoranDSPPhysicalDevice* openCompact (juce::uint64 key, int x, int y, const juce::String& attributes = {})
        {
            // The key is printed in decimal, so key 0x51 gives the name "Stage 81".
            auto* device = addCompactDSP (key, "Stage " + juce::String (key), "PROCESSOR=\"Core\" " + attributes, ioSchematic());
            // The newest device has the last tile, so this works however many devices were added
            // before.
            display->getTile (display->getNumTiles() - 1)->xnotifyListenersAtPosition (device, x, y);
            return device;
        }

        juce::Component host;
        std::unique_ptr<XNetworkViewPanel> panel;
        std::vector<juce::Array<juce::uint64>> requests;
    };

    // Presses and releases at the same point, which makes a click and not a drag. With ctrl a tile
    // joins the selection, or leaves it if it was selected already.
    void click (XNVDeviceGUIComponent& tile, bool withCtrl)
    {
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                              | (withCtrl ? juce::ModifierKeys::ctrlModifier : 0));
        tile.mouseDown (mouseEventAt (tile, { 60.0f, 60.0f }, mods));
        tile.mouseUp (mouseEventAt (tile, { 60.0f, 60.0f }, mods));
    }
}

//==============================================================================
TEST_F (NetworkViewPanelTest, FourButtonsSitAlongTheTopRight)
{
    // Two widths show that the buttons are measured from the right edge: at 700 they start at 338,
    // 468, 568 and 668, each where the one before ends, and 2 pixels stay free at the right.
    for (int width : { 700, 1000 })
    {
        setPanelSize (width, 500);
        EXPECT_EQ (panel->getNewProjectButton().getBounds(), juce::Rectangle<int> (width - 362, 2, 130, 30));
        EXPECT_EQ (panel->getClockButton().getBounds(), juce::Rectangle<int> (width - 232, 2, 100, 30));
        EXPECT_EQ (panel->getRemoveOfflineButton().getBounds(), juce::Rectangle<int> (width - 132, 2, 100, 30));
        EXPECT_EQ (panel->getRefreshButton().getBounds(), juce::Rectangle<int> (width - 32, 2, 30, 30));
        EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (0, 0, width - 5, 495)) << "the canvas fills the view";

        // The canvas title ends 10 pixels before the buttons over its row, on two lines.
        const auto title = display->getTitleLabel().getBounds();
        // The 372 is the 362 pixels from the first button to the panel's right edge plus the 10
        // pixel gap. At width 700 the title is 303 wide and ends at 323.
        EXPECT_EQ (title, juce::Rectangle<int> (20, 2, width - 5 - 20 - 372, 30)) << width;
        EXPECT_LE (display->localAreaToGlobal (title).getRight() + 10,
                   panel->getNewProjectButton().getScreenBounds().getX()) << width;
    }

    EXPECT_EQ (panel->getNewProjectButton().getButtonText(), "Create New Project from Selected Device(s)");
    EXPECT_EQ (panel->getRemoveOfflineButton().getButtonText(), "Remove All Offline Devices");
    EXPECT_EQ (panel->getClockButton().getButtonText(), "Sync Clock to All Devices");
    EXPECT_EQ (panel->getRemoveOfflineButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffffc0cb));
    EXPECT_EQ (panel->getRefreshButton().getTooltip(), "Refresh Device Status");
    EXPECT_TRUE (panel->getNewProjectButton().getTooltip().contains ("the  device icon"));
    EXPECT_FALSE (panel->getNewProjectButton().isEnabled());
    EXPECT_TRUE (panel->getClockButton().isEnabled());

    // The casts give the list one element type; the buttons are of different classes, so it could
    // not be deduced otherwise.
    for (juce::Component* button : { (juce::Component*) &panel->getNewProjectButton(), (juce::Component*) &panel->getClockButton(),
                                     (juce::Component*) &panel->getRemoveOfflineButton(), (juce::Component*) &panel->getRefreshButton() })
        EXPECT_TRUE (button->isVisible() && button->getParentComponent() == panel.get());

    EXPECT_EQ (panel->getRefreshButton().getNormalImage().getWidth(), 20) << "the embedded image";
}

TEST_F (NetworkViewPanelTest, TheSelectedDevicesKeysReachTheListenerInClickOrder)
{
    // Tiles 0, 1 and 2 stand for keys 11, 12 and 13, and only 13 is offline.
    for (juce::uint64 key : { 11u, 12u, 13u })
        addPlainDevice (key, "Device " + juce::String (key), key != 13);

    // With no selection the button is disabled, so this click must not reach the listener.
    press (panel->getNewProjectButton());
    EXPECT_TRUE (requests.empty()) << "nothing selected";

    click (*display->getTile (1), false);
    EXPECT_TRUE (panel->getNewProjectButton().isEnabled());
    click (*display->getTile (2), true);
    click (*display->getTile (0), true);

    press (panel->getNewProjectButton());
    ASSERT_EQ (requests.size(), 1u);
    // Tiles 1, 2, 0 were clicked, so the keys come as 12, 13, 11, neither in tile order nor
    // sorted.
    EXPECT_EQ (requests[0], juce::Array<juce::uint64> ({ 12, 13, 11 }));

    // The offline device goes; the rest stay selected.
    boxes.answers = { true };
    press (panel->getRemoveOfflineButton());
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, message (115));
    EXPECT_TRUE (panel->getNewProjectButton().isEnabled());

    // Only 11 and 12 are left, as tiles 0 and 1. A ctrl click on each takes it out of the
    // selection, and the empty selection disables the button again.
    click (*display->getTile (0), true);
    click (*display->getTile (1), true);
    EXPECT_FALSE (panel->getNewProjectButton().isEnabled());
}

TEST_F (NetworkViewPanelTest, TheClockButtonAsksAndRefreshAsksTheDevicesToReportUnlessOffline)
{
    // The question is answered with no, so the test checks its wording without going on to the
    // clock sync.
    boxes.answers = { false };
    press (panel->getClockButton());
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_TRUE (boxes.shown[0].message.startsWith (message (259) + "All Devices -> "));

    // No UDP client runs here, so a request shows itself only by this log line about the aborted
    // send.
    const juce::String attempt = "XHalvoranService->XsendDeviceInfoRequest: UDP Client not available. Send Aborted!";

    // Offline comes first and online last, so the shared setting is left at false when the loop
    // ends.
    for (bool offline : { true, false })
    {
        // A new capture for each pass keeps the messages of one setting from counting for the
        // other.
        XLogCapture log (1);
        XSystemSettings::XgetSystemSettings().offline = offline;
        press (panel->getRefreshButton());
        EXPECT_EQ (log.hasMessage (attempt), ! offline) << (offline ? "offline" : "online");
    }
}

//==============================================================================
TEST_F (NetworkViewPanelTest, ADeviceOpensOnceInAnOnlineReadOnlyPanelAtItsTile)
{
    auto* device = openCompact (0x51, 20, 35, "DSP_D_TYPE=\"1\"");
    ASSERT_EQ (panel->getNumDeviceControlPanels(), 1);
    auto* opened = panel->getDeviceControlPanel (0x51);
    ASSERT_NE (opened, nullptr);

    // Asks again at another position; the bounds checked below must still be those of the first
    // request.
    display->getTile (0)->xnotifyListenersAtPosition (device, 300, 300);
    EXPECT_EQ (panel->getNumDeviceControlPanels(), 1);
    EXPECT_EQ (panel->getDeviceControlPanel (0x51), opened) << "the open panel stays as it is";
    EXPECT_EQ (opened->getBounds(), juce::Rectangle<int> (20, 35, 500, 400));

    EXPECT_EQ (opened->getParentComponent(), panel.get());
    EXPECT_TRUE (opened->isVisible());
    EXPECT_NEAR (opened->XgetZoomValue(), 0.7, 1e-6);
    EXPECT_EQ (opened->getMode(), 1);
    EXPECT_EQ (opened->getDeviceKey(), 0x51u);

    auto* editor = dynamic_cast<XSchematicEditor*> (opened->XgetEditor());
    ASSERT_NE (editor, nullptr);
    // The editor shows the very schematic object that the panel keeps under the device's key.
    EXPECT_EQ (editor->getSchematic(), panel->getDeviceControlSchematic (0x51));
    EXPECT_FALSE (editor->isModifiable());
    EXPECT_FALSE (editor->isTitleBlockShown());
    EXPECT_EQ (editor->getPhysicalModel(), "Model");
    EXPECT_EQ (editor->getProcessorName(), "Core");
    EXPECT_EQ (editor->getOnlineMode(), 1);
}

TEST_F (NetworkViewPanelTest, APanelNearTheRightEdgeMovesLeftAndResizingKeepsItInside)
{
    openCompact (0x51, 355, 205);
    auto* opened = panel->getDeviceControlPanel (0x51);
    ASSERT_NE (opened, nullptr);
    // 355 + 500 would end at 855, beyond 696, so x falls back to 196. The height fits (205 + 400 =
    // 605), so y stays.
    EXPECT_EQ (opened->getBounds(), juce::Rectangle<int> (696 - 500, 205, 500, 400));

    setPanelSize (1200, 700);
    openCompact (0x52, 600, 35);
    auto* second = panel->getDeviceControlPanel (0x52);
    ASSERT_NE (second, nullptr);
    // In 1200 the limit is 1196 and 600 + 500 = 1100 fits, so the position asked for is kept.
    EXPECT_EQ (second->getX(), 600);

    // Shrinking lowers the limit to 796; the second panel ended at 1100 and must move to x = 296
    // without a new request.
    setPanelSize (800, 700);
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (796 - 500, 35, 500, 400));
}

TEST_F (NetworkViewPanelTest, OnlyDSPDevicesWithASchematicOpen)
{
    // One device of each kind: no DSP, a DSP without a schematic, and a rack DSP with one.
    auto* plain = addPlainDevice (0x40, "Plain", true);
    auto* unread = addCompactDSP (0x41, "Unread", {});
    auto* rack = addRackDSP (0x42, "Rack", {}, ioSchematic());

    // Tile 0 serves as the sender for each device; the device to open is the one passed in the
    // call.
    for (auto* device : { (XPhysicalDevice*) plain, (XPhysicalDevice*) unread })
        display->getTile (0)->xnotifyListenersAtPosition (device, 20, 35);

    EXPECT_EQ (panel->getNumDeviceControlPanels(), 0);

    display->getTile (0)->xnotifyListenersAtPosition (rack, 20, 35);
    EXPECT_NE (panel->getDeviceControlPanel (0x42), nullptr) << "the rack family opens too";
}

TEST_F (NetworkViewPanelTest, ASchematicWithoutEditorIsNotKept)
{
    // The creator returns null for the editor class, so opening fails after the device's schematic
    // is available. Neither a panel nor a schematic may stay behind under the key.
    XScopedClassRegistration noEditor { "XSchematicEditor", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return {}; } };
    openCompact (0x51, 20, 35);

    EXPECT_EQ (panel->getNumDeviceControlPanels(), 0);
    EXPECT_EQ (panel->getDeviceControlSchematic (0x51), nullptr);
}

TEST_F (NetworkViewPanelTest, ClosingThePanelFreesTheDeviceForAFreshCopy)
{
    auto* device = openCompact (0x51, 20, 35);
    auto* opened = panel->getDeviceControlPanel (0x51);
    ASSERT_NE (opened, nullptr);
    // Counts the open panel too: closing must give one less, and opening again the same number.
    const auto before = panel->getNumChildComponents();

    // The Close button of the panel's own title bar.
    juce::Button* close = nullptr;

    // The button is known by its tooltip, which is the hint text of row 37.
    for (auto* child : opened->getTitleBar()->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getTooltip() == XUtility::XgetHintText (37))
            close = button;

    ASSERT_NE (close, nullptr);
    // Neither close nor opened is used after this click, since closing takes the panel away.
    close->triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (panel->getNumDeviceControlPanels(), 0);
    EXPECT_EQ (panel->getDeviceControlSchematic (0x51), nullptr);
    EXPECT_EQ (panel->getNumChildComponents(), before - 1);

    // The panel passes itself, which is not one of its device panels, so nothing may be removed.
    panel->XpanelCloseHandler (panel.get());
    EXPECT_EQ (panel->getNumChildComponents(), before - 1) << "panels not its own are ignored";

    display->getTile (0)->xnotifyListenersAtPosition (device, 20, 35);
    ASSERT_NE (panel->getDeviceControlPanel (0x51), nullptr);
    EXPECT_EQ (panel->getNumChildComponents(), before);
}
