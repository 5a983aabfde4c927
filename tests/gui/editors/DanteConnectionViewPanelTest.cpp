/*
 * Tests the Dante connection panel over the program's own device registry, with fakes for the
 * proxy requests, the ConMon processor and the message boxes. Devices entered in the registry or
 * reported online reach the panel because it listens to them; the tests then read its labels, its
 * hints and its four editors: overview, transmitters, receivers and matrix. Clicks on the matrix
 * and drops on the overview go the other way and change links or order. The registry and several
 * helpers are singletons, so the fixture deletes them after a test, the panel before them.
 */
#include "DanteViewTestSupport.h"

#include "containers/XSystemLink.h"
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteConnectionViewPanel.h"
#include "gui/editors/XDanteDetailConnectionEditor.h"
#include "gui/editors/XDanteHorTransmitterEditor.h"
#include "gui/editors/XDanteOverviewEditor.h"
#include "gui/editors/XDanteVerReceiverEditor.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XDVDanteDetailGUIComponent.h"
#include "gui/views/XDVDanteIOLabelGUIComponent.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

#include "FakeDanteProcessors.h"
#include "XFakeDanteProxyRequests.h"
#include "XFakeMessageBoxPresenter.h"
#include "XMessageLoop.h"

namespace
{
    /** The panel over the real device registry, its devices over proxies the
        test owns, answered message boxes and a recording ConMon processor. */
    class DanteViewPanel : public DanteViewWorld
    {
    protected:
        DanteViewPanel() : registry (XPhysicalDeviceManager::XgetInstance()) {}

        // Deletes the panel while the registry and the devices it listens to still exist, then the
        // singletons, so that the next test does not inherit their state. The proxies are members
        // and go only after this body, so they outlast the registry whose devices point to them.
        ~DanteViewPanel() override
        {
            panel.reset();
            XPhysicalDeviceManager::XdeleteInstance();
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            XMouseMoveEventFilter::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
        }

        // The default size of 1000 by 600 is what the expected layout figures in the tests are
        // worked out from.
        XDanteConnectionViewPanel& makePanel (int width = 1000, int height = 600)
        {
            panel = std::make_unique<XDanteConnectionViewPanel>();
            panel->setSize (width, height);
            return *panel;
        }

        // Builds the identity record first, because the proxy takes it over on construction. The
        // caller has to store the returned proxy for as long as a device points to it.
        static std::unique_ptr<XDeviceProxy> danteProxy (juce::uint64 key, const juce::String& danteName, int receive,
                                                         int transmit, bool online)
        {
            auto record = std::make_unique<XDanteDeviceID>();
            record->XsetID (key);
            record->XsetName (danteName);
            record->XsetDanteNumIn (receive);
            record->XsetDanteNumOut (transmit);
            auto proxy = std::make_unique<XDeviceProxy> (std::move (record));
            proxy->XsetOnlineFlag (online);
            return proxy;
        }

        /** A plain Dante device entered in the registry. */
        XPhysicalDevice& addDanteDevice (juce::uint64 key, const juce::String& danteName, bool online,
                                         int receive = 2, int transmit = 2)
        {
            // The reference is to the proxy itself, not to the vector's slot, so it stays good
            // when later additions make the vector reallocate.
            auto& proxy = *proxies.emplace_back (danteProxy (key, danteName, receive, transmit, online));
            auto device = std::make_unique<XDantePhysicalDevice> (&proxy);
            auto* raw = device.get();
            // The registry takes over the released pointer; raw was kept so that the test can go
            // on referring to the device.
            EXPECT_TRUE (registry->XaddDevice (key, device.release()));
            return *raw;
        }

        /** A compact box, with a Dante part unless told otherwise, entered in the registry. */
        XPhysicalDevice& addBox (juce::uint64 key, const juce::String& name, bool online, const juce::String& danteName = {})
        {
            // The Dante part, if a name for it is given, is attached before the device enters the
            // registry, so the panel meets the box complete.
            auto identity = std::make_unique<XHalvoranDeviceID>();
            identity->XsetID (key);
            identity->XsetName (name);
            auto& proxy = *proxies.emplace_back (std::make_unique<XHalvoranDeviceProxy> (std::move (identity)));
            proxy.XsetOnlineFlag (online);
            auto device = std::make_unique<XHalvoranPhysicalDevice> (&proxy);

            // The part gets a key of its own, 1000 above that of the box (0x40 is 64, so 1064),
            // four channels each way and the same online state as the box.
            if (danteName.isNotEmpty())
                device->XsetDanteProxy (proxies.emplace_back (danteProxy (key + 1000, danteName, 4, 4, online)).get());

            auto* raw = device.get();
            EXPECT_TRUE (registry->XaddDevice (key, device.release()));
            return *raw;
        }

        /** The proxy of the device says it is online or offline, and the device tells its listeners. */
        static void setOnline (XPhysicalDevice& device, bool online)
        {
            // The flag has to change before the callback, so that a listener asking for the state
            // finds the new one. The text handed to the callback depends on the device's family.
            device.getDeviceProxy()->XsetOnlineFlag (online);
            device.actionListenerCallback (device.getFamily() == DiscoveredDevice::Family::dante ? "p" : "c");
        }

        /** The registry drops the device, as when its proxy goes. */
        void remove (XPhysicalDevice& device)
        {
            registry->XproxyRemovedHandler (device.getDeviceProxy());
        }

        // Reads the labels in the order of the detail container's children, leaving out children
        // of other types. A panel must have been made first.
        juce::StringArray shownLabels() const
        {
            juce::StringArray labels;

            for (int index = 0; auto* child = panel->getDetailContainer().XgetNextChild (index);)
                if (auto* detail = dynamic_cast<XDanteConnectionDetailDevice*> (child))
                    labels.add (detail->getDetailLabel());

            return labels;
        }

        /** The editor's component showing the device of that Dante name. */
        template <typename ViewType>
        static ViewType& viewOf (XBaseEditor& editor, const juce::String& danteName)
        {
            // Children of another view type are passed over, so the same name can be looked up in
            // each of the four editors by naming that editor's view type.
            for (auto* child : editor.getCanvasChildren())
                if (auto* view = dynamic_cast<ViewType*> (child); view != nullptr && view->getDanteBoxName() == danteName)
                    return *view;

            ADD_FAILURE() << "no view of " << danteName;
            // The function returns a reference and so has no null to give back; the exception ends
            // the test after the failure is recorded.
            throw std::runtime_error ("no view");
        }

        // Makes a left-button event for calling a component's mouse handlers directly. Both points
        // are in the component's own coordinates, and the event counts as dragged as soon as they
        // differ.
        static juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> pressedAt, juce::Point<int> now)
        {
            const auto time = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), now.toFloat(), juce::ModifierKeys::leftButtonModifier,
                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, pressedAt.toFloat(), time, 1, now != pressedAt };
        }

        /** A left click at a point of the matrix, through the panel's window
            as a user's click arrives. */
        void clickMatrixAt (juce::Point<int> point)
        {
            // Only a component on the desktop has a peer to receive events. The first click puts
            // the panel there, and later clicks in the same test reuse the window.
            if (panel->getPeer() == nullptr)
            {
                panel->addToDesktop (0);
                panel->setVisible (true);
            }

            auto* peer = panel->getPeer();
            // A failed assertion leaves only this helper, so the calling test goes on to its own
            // checks.
            ASSERT_NE (peer, nullptr);
            // The peer expects coordinates of its own component, so the matrix point is converted;
            // this also takes in how far the matrix is scrolled.
            const auto inPeer = peer->getComponent().getLocalPoint (&panel->getMatrixEditor(), point).toFloat();
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
            // A full second between clicks keeps two of them in one test from being taken as a
            // double click.
            clickTime += 1000;
            // The first event has no button down and only brings the mouse to the point; the press
            // and the release follow at 10 ms steps.
            peer->handleMouseEvent (mouse, inPeer, juce::ModifierKeys(), 1.0f, 0.0f, clickTime);
            peer->handleMouseEvent (mouse, inPeer, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, clickTime + 10);
            peer->handleMouseEvent (mouse, inPeer, juce::ModifierKeys(), 1.0f, 0.0f, clickTime + 20);
        }

        /** The detail device shown under that Dante name. */
        XConnectivityComponent& detailOf (const juce::String& danteName) const
        {
            // The model behind the matrix view, on which the tests read the input and output
            // points and their links.
            return *viewOf<XDVDanteDetailGUIComponent> (panel->getMatrixEditor(), danteName).getConnectivityModel();
        }

        /** Where the transmit column and the receive row cross, in the matrix. */
        static juce::Point<int> crossing (const XDVDanteDetailGUIComponent& transmitter, int column,
                                          const XDVDanteDetailGUIComponent& receiver, int row)
        {
            // Channels lie 13 pixels apart and the click goes 6 pixels in, near the middle of a
            // cell. With a margin of 10, column 1 gives x = 10 + 13 + 6 = 29.
            constexpr int pitch = 13, middle = 6;
            return { transmitter.getHorizontalMargin() + pitch * column + middle, receiver.getVerticalMargin() + pitch * row + middle };
        }

        juce::int64 clickTime = juce::Time::currentTimeMillis();
        XFakeMessageBoxPresenter boxes;
        XFakeDanteProxyRequests danteRequests;
        FakeDanteConmonProcessor conmon;
        // Not owned through this pointer; the destructor deletes the registry by its static
        // method.
        XPhysicalDeviceManager* registry;
        // Declared after the fakes, so the proxies are destroyed before them.
        std::vector<std::unique_ptr<XDeviceProxy>> proxies;
        std::unique_ptr<XDanteConnectionViewPanel> panel;
    };

    // Expected wording is looked up by row number, so the tests compare with the text table and do
    // not repeat its contents.
    juce::String guiRow (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    juce::String messageRow (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }
}

//==============================================================================
TEST_F (DanteViewPanel, LaysItsColumnsOutAndCollapsesTheOverviewToTwentyPixels)
{
    auto& view = makePanel();

    struct Case { const char* name; juce::Component* component; juce::Rectangle<int> bounds; };

    // Across, the overview takes 320, the receiver title 15 and the receivers 150, which puts the
    // matrix at 485 with 1000 - 485 = 515 left. Down, the top strip takes 20, the transmitter
    // title 15 and the transmitters 150, which puts the matrix at 185. The corner hint fills the
    // square of 15 + 150 = 165 between the two titles.
    for (const auto& c : { Case { "overview", &view.getOverviewWindow(), { 0, 30, 320, 580 } },
                           Case { "transmitters", &view.getTransmitterWindow(), { 485, 35, 515, 150 } },
                           Case { "transmitter resizer", &view.getTransmitterResizer(), { 485, 35, 515, 150 } },
                           Case { "transmitter title", &view.getTransmitterTitle(), { 485, 20, 515, 15 } },
                           Case { "receivers", &view.getReceiverWindow(), { 335, 185, 150, 435 } },
                           Case { "matrix", &view.getMatrixWindow(), { 485, 185, 515, 435 } },
                           Case { "corner hint", &view.getMatrixHint(), { 320, 20, 165, 165 } },
                           Case { "selector", &view.getInterfaceSelector(), { 847, 0, 150, 18 } },
                           Case { "caption", &view.getInterfaceCaption(), { 485, 0, 355, 20 } },
                           Case { "overview hint", &view.getOverviewHint(), { 10, 2, 310, 30 } },
                           Case { "minimise", &view.getMinimiseButton(), { 300, 0, 20, 20 } } })
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;

    // Turned a quarter, the receiver title stands along the receivers' left.
    EXPECT_EQ (view.getReceiverTitle().getBoundsInParent(), juce::Rectangle<int> (320, 185, 15, 435));
    // This title is not turned, so its bounds in the parent equal the plain bounds in the table.
    // For a turned component only getBoundsInParent takes the transform into account.
    EXPECT_EQ (view.getTransmitterTitle().getBoundsInParent(), juce::Rectangle<int> (485, 20, 515, 15));
    EXPECT_EQ (view.getOverviewHint().getText(), "No Dante Device Detected!");
    EXPECT_EQ (view.getInterfaceCaption().getText(), messageRow (420));
    EXPECT_FALSE (view.getOverviewTitle().isVisible());
    EXPECT_FALSE (view.getResumeButton().isVisible());

    // A wider overview keeps its width, and the columns beside it follow.
    view.getOverviewWindow().setSize (360, 580);
    // 360 + 15 + 150 = 525, which is 40 more than before.
    EXPECT_EQ (view.getMatrixWindow().getX(), 525);

    // triggerClick only posts the click, so the message queue must be run before the result can be
    // checked.
    view.getMinimiseButton().triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE (view.isOverviewMinimised());
    EXPECT_EQ (view.getOverviewWindow().getWidth(), 20);
    // The 20 pixel strip replaces the 320 of the overview: 20 + 15 + 150 = 185, and the matrix
    // gains the rest, 1000 - 185 = 815.
    EXPECT_EQ (view.getMatrixWindow().getBounds(), juce::Rectangle<int> (185, 185, 815, 435));
    EXPECT_TRUE (view.getResumeButton().isVisible());
    EXPECT_FALSE (view.getMinimiseButton().isVisible());
    EXPECT_FALSE (view.getOverviewHint().isVisible());
    EXPECT_TRUE (view.getOverviewTitle().isVisible());
    EXPECT_EQ (view.getOverviewTitle().getBoundsInParent(), juce::Rectangle<int> (0, 20, 20, 600));

    // While collapsed, a resize of the overview window keeps the stored width.
    view.getOverviewWindow().setSize (100, 580);
    view.getResumeButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (view.isOverviewMinimised());
    // The width from before the collapse comes back: neither the 100 set meanwhile nor the initial
    // 320.
    EXPECT_EQ (view.getOverviewWindow().getWidth(), 360);
    EXPECT_EQ (view.getMatrixWindow().getX(), 525);
}

TEST_F (DanteViewPanel, TheResizersKeepTheReceiversAndTransmittersWithinFiftyToSixHundred)
{
    // Larger than the default, so that a column of 600 has room beside the overview.
    auto& view = makePanel (1400, 1000);

    // edge is the point where the drag starts and move its distance; width and height are the
    // receivers' width and the transmitters' height expected afterwards.
    struct Case { const char* name; juce::Component* resizer; juce::Point<int> edge, move; int width, height; };

    // The cases build on one another and must stay in this order. The first leaves the receivers
    // 600 wide, so the second grips them at 599; the third still expects the width of 50 that the
    // second left. A drag of 1000 either way goes well past both limits.
    for (const auto& c : { Case { "receivers wider", &view.getReceiverResizer(), { 149, 100 }, { 1000, 0 }, 600, 150 },
                           Case { "receivers narrower", &view.getReceiverResizer(), { 599, 100 }, { -1000, 0 }, 50, 150 },
                           Case { "transmitters higher", &view.getTransmitterResizer(), { 100, 149 }, { 0, 1000 }, 50, 600 },
                           Case { "transmitters lower", &view.getTransmitterResizer(), { 100, 599 }, { 0, -1000 }, 50, 50 } })
    {
        c.resizer->mouseDown (eventAt (*c.resizer, c.edge, c.edge));
        c.resizer->mouseDrag (eventAt (*c.resizer, c.edge, c.edge + c.move));
        c.resizer->mouseUp (eventAt (*c.resizer, c.edge, c.edge + c.move));

        // Both sizes are checked after each drag, which also shows that a resizer leaves the other
        // direction alone. In the first case the matrix then starts at 320 + 600 + 15 = 935.
        EXPECT_EQ (view.getReceiverWindow().getWidth(), c.width) << c.name;
        EXPECT_EQ (view.getTransmitterWindow().getHeight(), c.height) << c.name;

        // The matrix and the other columns follow.
        EXPECT_EQ (view.getMatrixWindow().getPosition(), juce::Point<int> (320 + c.width + 15, c.height + 35)) << c.name;
        EXPECT_EQ (view.getTransmitterWindow().getX(), 320 + c.width + 15) << c.name;
        EXPECT_EQ (view.getReceiverWindow().getY(), c.height + 35) << c.name;
    }
}

TEST_F (DanteViewPanel, TheHintsSayWhetherAnyDanteDeviceIsShown)
{
    auto& view = makePanel();
    const juce::String none ("No Dante Device Detected!");
    ASSERT_EQ (view.getMatrixHint().getText(), none);

    auto& stage = addDanteDevice (0x10, "Stage", true);
    auto& foh = addDanteDevice (0x11, "FOH", true);
    // Labels come in the order in which the devices were added.
    EXPECT_EQ (shownLabels(), juce::StringArray ("Stage", "FOH"));
    EXPECT_EQ (view.getOverviewHint().getText(), guiRow (177));
    EXPECT_EQ (view.getMatrixHint().getText(), guiRow (184));

    // One device is left, so the hints must not fall back yet; that happens only when the second
    // goes too.
    remove (stage);
    EXPECT_EQ (shownLabels(), juce::StringArray ("FOH"));
    EXPECT_EQ (view.getOverviewHint().getText(), guiRow (177));

    remove (foh);
    EXPECT_TRUE (shownLabels().isEmpty());
    EXPECT_EQ (view.getOverviewHint().getText(), none);
    EXPECT_EQ (view.getMatrixHint().getText(), none);
}

TEST_F (DanteViewPanel, ADanteDeviceIsShownWhileOnlineAndStaysInTheRegistryOffline)
{
    auto& view = makePanel();
    // The device is entered offline: the panel shows nothing for it but has to listen to it
    // already, or the next step would go unnoticed.
    auto& stage = addDanteDevice (0x20, "Stage", false, 3, 5);
    EXPECT_TRUE (shownLabels().isEmpty()) << "first seen offline";

    setOnline (stage, true);
    ASSERT_EQ (shownLabels(), juce::StringArray ("Stage"));
    auto& matrixBlock = viewOf<XDVDanteDetailGUIComponent> (view.getMatrixEditor(), "Stage");
    EXPECT_EQ (matrixBlock.getInputCount(), 3) << "its receive channels";
    EXPECT_EQ (matrixBlock.getOutputCount(), 5) << "its transmit channels";
    // Transmit channels run across and receive channels down, so five against three make the area
    // wider than it is high.
    EXPECT_EQ (view.getMatrixEditor().getBounds(), juce::Rectangle<int> (0, 0, 90, 70));

    setOnline (stage, true);
    EXPECT_EQ (shownLabels().size(), 1) << "online again shows it once";

    // Going offline takes the views away, so matrixBlock must not be used from here on.
    setOnline (stage, false);
    EXPECT_TRUE (shownLabels().isEmpty());
    EXPECT_TRUE (view.getMatrixEditor().getCanvasChildren().isEmpty());
    // The same object is still registered, which is what lets it come back below without being
    // added again.
    EXPECT_EQ (registry->findDevice (0x20), &stage);
    // Unlike a removal, going offline does not bring back the text that says no device was
    // detected.
    EXPECT_EQ (view.getOverviewHint().getText(), guiRow (177)) << "the hints keep their texts";

    setOnline (stage, true);
    EXPECT_EQ (shownLabels(), juce::StringArray ("Stage")) << "still listened to";
}

TEST_F (DanteViewPanel, ABoxWithADantePartIsLabelledWithBothNamesAndOneWithoutAddsNothing)
{
    auto& view = makePanel();
    // Without a Dante name the box gets no Dante part, so being online is not enough to show it.
    addBox (0x30, "Plain", true);
    EXPECT_TRUE (shownLabels().isEmpty());
    EXPECT_EQ (view.getOverviewHint().getText(), "No Dante Device Detected!");

    auto& rack = addBox (0x40, "Rack-1", true, "Rack-Dante");
    // The label has the Dante name first and the name of the box in brackets on a second line.
    EXPECT_EQ (shownLabels(), juce::StringArray ("Rack-Dante\n(Rack-1)"));

    // The registry also reports a Dante part that came with the device: shown once.
    view.XphysicalDeviceUpdated (&rack);
    EXPECT_EQ (shownLabels().size(), 1);

    setOnline (rack, false);
    EXPECT_TRUE (shownLabels().isEmpty());

    // An offline box given its Dante part is shown at once.
    auto& later = addBox (0x50, "Rack-2", false);
    // Both the box and its new part are offline here, yet the label is expected. The test calls
    // the panel's handler itself after attaching the part.
    later.XsetDanteProxy (proxies.emplace_back (danteProxy (0x51, "Later-Dante", 2, 2, false)).get());
    view.XphysicalDeviceUpdated (&later);
    EXPECT_EQ (shownLabels(), juce::StringArray ("Later-Dante\n(Rack-2)"));

    // Removing the box takes its label away even though it was never online.
    remove (later);
    EXPECT_TRUE (shownLabels().isEmpty());
}

TEST_F (DanteViewPanel, ScrollingTheMatrixScrollsTheReceiversDownAndTheTransmittersAcross)
{
    auto& view = makePanel();

    // Three devices with 40 channels each way fill 550 pixels apiece, 1650 in total. That is far
    // more than the matrix window shows, so there is room to scroll both ways.
    for (int i = 0; i < 3; ++i)
        addDanteDevice (0x60 + (juce::uint64) i, "Box " + juce::String (i), true, 40, 40);

    ASSERT_EQ (view.getMatrixEditor().getBounds(), juce::Rectangle<int> (0, 0, 1650, 1650));

    view.getMatrixWindow().setViewPosition (200, 300);
    // The receivers follow only the y of the matrix and the transmitters only its x; the other
    // coordinate stays 0.
    EXPECT_EQ (view.getReceiverWindow().getViewPosition(), juce::Point<int> (0, 300));
    EXPECT_EQ (view.getTransmitterWindow().getViewPosition(), juce::Point<int> (200, 0));

    // The header lists keep following it through a new layout.
    view.setSize (1100, 700);
    // Compared with the matrix's position at this moment, not with 200 and 300, so the check holds
    // even if the new size shifts the view.
    EXPECT_EQ (view.getReceiverWindow().getViewPosition().y, view.getMatrixWindow().getViewPosition().y);
    EXPECT_EQ (view.getTransmitterWindow().getViewPosition().x, view.getMatrixWindow().getViewPosition().x);
}

TEST_F (DanteViewPanel, TheInterfaceSelectorListsTheNamedInterfacesAndSwitchesOnlyAfterYes)
{
    auto& view = makePanel();
    auto& selector = view.getInterfaceSelector();

    // The empty name gets no item, but the ids still count its place: "c" is third in the list and
    // gets id 3 although it is the second item. Ids start at 1 because 0 stands for no selection
    // in a juce::ComboBox.
    view.XdanteCMMInterfaceListChangedHandler ({ "eth0", "", "c" });
    ASSERT_EQ (selector.getNumItems(), 2);
    EXPECT_EQ (selector.getItemText (0), "eth0");
    EXPECT_EQ (selector.getItemId (0), 1);
    EXPECT_EQ (selector.getItemText (1), "c");
    EXPECT_EQ (selector.getItemId (1), 3);
    EXPECT_EQ (selector.getSelectedId(), 0);

    // The interface in use is reported by name. A known name selects its item, an unknown one
    // leaves the selection as it was, and neither asks the user.
    view.XdanteCMMActiveInterfaceChangedHandler ("eth0");
    EXPECT_EQ (selector.getSelectedId(), 1);
    view.XdanteCMMActiveInterfaceChangedHandler ("wlan9");
    EXPECT_EQ (selector.getSelectedId(), 1) << "no such item";
    EXPECT_TRUE (boxes.shown.empty()) << "selected silently";

    // No: back to the interface in use.
    boxes.answers.push_back (false);
    // The synchronous notification runs the panel's handler inside this call, so the box has been
    // shown and answered by the next line.
    selector.setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, messageRow (421) + "c" + messageRow (422));
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    EXPECT_EQ (selector.getSelectedId(), 1);
    // After a refusal the ConMon processor must not have been told anything.
    EXPECT_EQ (conmon.count ("interface"), 0);

    // Nothing chosen: back too, without a question.
    selector.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (selector.getSelectedId(), 1);
    EXPECT_EQ (boxes.shown.size(), 1u);

    // Yes: the ConMon client is told the interface's place in its own list.
    boxes.answers.push_back (true);
    selector.setSelectedId (3, juce::sendNotificationSync);
    // The id less one is the place in the full list, with the empty name counted: 3 - 1 = 2. The
    // position in the selector, 1, would name the wrong interface.
    EXPECT_EQ (conmon.calls(), juce::StringArray ("interface 2"));
    // The refused question, the accepted question and then the information box; the choice of
    // nothing added none.
    ASSERT_EQ (boxes.shown.size(), 3u);
    EXPECT_EQ (boxes.shown[2].message, messageRow (423));
    EXPECT_EQ (boxes.shown[2].icon, XMessageBoxPresenter::Icon::information);
}

TEST_F (DanteViewPanel, ABoxDroppedOnAnotherReordersAllFourEditors)
{
    auto& view = makePanel();
    // The channel counts differ so that the blocks differ in size, and a block's position shows
    // which one stands before it.
    addDanteDevice (0x70, "A", true, 2, 2);
    addDanteDevice (0x71, "B", true, 4, 4);
    addDanteDevice (0x72, "C", true, 6, 6);

    auto& overview = view.getOverviewEditor();
    auto& a = viewOf<XDVDanteOverviewGUIComponent> (overview, "A");
    auto& c = viewOf<XDVDanteOverviewGUIComponent> (overview, "C");

    // C dropped on the upper half of A goes first.
    auto data = juce::ReferenceCountedObjectPtr<XDragAndDropData> (new XDragAndDropData (XDVDanteOverviewGUIComponent::tileDragKind));
    // The drag data carries the dragged tile itself, which the drop target reads back to learn
    // what is being moved.
    data->XsetObject (&c);
    // The drop is delivered by a direct call with a point in A's own coordinates; a y of 10 lies
    // in the upper half of the tile.
    a.itemDropped ({ juce::var (data.get()), &c, { 20, 10 } });

    // Overview tiles stand 140 apart whatever their channel count: 10, 150 and 290.
    EXPECT_EQ (c.getY(), 10);
    EXPECT_EQ (a.getY(), 150);
    EXPECT_EQ (viewOf<XDVDanteOverviewGUIComponent> (overview, "B").getY(), 290);

    // C's block (6 channels: 110 pixels) comes first everywhere else too.
    EXPECT_EQ (viewOf<XDVDanteHorTransmitterGUIComponent> (view.getTransmitterEditor(), "C").getX(), 0);
    EXPECT_EQ (viewOf<XDVDanteHorTransmitterGUIComponent> (view.getTransmitterEditor(), "A").getX(), 110);
    EXPECT_EQ (viewOf<XDVDanteVerReceiverGUIComponent> (view.getReceiverEditor(), "C").getY(), 0);
    EXPECT_EQ (viewOf<XDVDanteVerReceiverGUIComponent> (view.getReceiverEditor(), "A").getY(), 110);
    EXPECT_EQ (viewOf<XDVDanteDetailGUIComponent> (view.getMatrixEditor(), "C").getHorizontalMargin(), 10);
    EXPECT_EQ (viewOf<XDVDanteDetailGUIComponent> (view.getMatrixEditor(), "A").getHorizontalMargin(), 120);
    // The margin lies 10 inside a block. C takes 110 and A, with two channels, 50, so B's margin
    // is 110 + 50 + 10 = 170.
    EXPECT_EQ (viewOf<XDVDanteDetailGUIComponent> (view.getMatrixEditor(), "B").getVerticalMargin(), 170);
}

TEST_F (DanteViewPanel, APanelThatGoesFirstLeavesTheRegistryAndItsDevices)
{
    // The panel is made before the devices, so that it starts listening to both of them before it
    // is deleted.
    makePanel();
    auto& stage = addDanteDevice (0x80, "Stage", false);
    auto& rack = addBox (0x90, "Rack", false, "Rack-Dante");
    panel.reset();

    // Nothing reaches the deleted panel any more (the address sanitizer
    // fails the test on any call into it).
    setOnline (stage, true);
    setOnline (rack, true);
    // A new device covers the registry's own notice of additions, apart from the listeners on
    // single devices.
    addDanteDevice (0x81, "Late", true);
    remove (stage);
    EXPECT_EQ (registry->findDevice (0x80), nullptr);
    EXPECT_NE (registry->findDevice (0x81), nullptr);
}

//==============================================================================
TEST_F (DanteViewPanel, AClickOnAMatrixPointLinksTheTransmitColumnToTheReceiveRow)
{
    auto& view = makePanel();
    addDanteDevice (0xA0, "A", true, 2, 2);
    addDanteDevice (0xA1, "B", true, 2, 2);
    addDanteDevice (0xA2, "C", true, 2, 2);
    auto& matrix = view.getMatrixEditor();
    auto& a = viewOf<XDVDanteDetailGUIComponent> (matrix, "A");
    auto& b = viewOf<XDVDanteDetailGUIComponent> (matrix, "B");

    // B's receive row 1 against A's transmit column 0, and A's receive row 0
    // against B's transmit column 1: C's block lies over both and has no
    // channel there.
    clickMatrixAt (crossing (a, 0, b, 1));
    // The first argument pair names the transmitter and its column, the second the receiver and
    // its row. This click runs opposite to the one before, so both halves of the matrix beside the
    // diagonal are covered.
    clickMatrixAt (crossing (b, 1, a, 0));

    const auto& fromA = detailOf ("A").XgetOutputPoint (0)->getOutputLinks();
    ASSERT_EQ (fromA.size(), 1);
    // The identifier shows that the right device was reached, and the next check that the right
    // receive row on it was.
    EXPECT_EQ (fromA[0]->getDestinationID(), detailOf ("B").XgetComponentID());
    EXPECT_EQ (fromA[0]->XgetDestinationIO(), detailOf ("B").XgetInputPoint (1));

    const auto& fromB = detailOf ("B").XgetOutputPoint (1)->getOutputLinks();
    ASSERT_EQ (fromB.size(), 1);
    EXPECT_EQ (fromB[0]->XgetDestinationIO(), detailOf ("A").XgetInputPoint (0));

    // Where A's own columns cross A's own rows nothing is linked.
    clickMatrixAt (crossing (a, 1, a, 1));
    // A device is not linked to itself, so A's second output stays without a link.
    EXPECT_TRUE (detailOf ("A").XgetOutputPoint (1)->getOutputLinks().isEmpty());
}

TEST_F (DanteViewPanel, AClickOnALinkedMatrixPointClearsTheSubscriptionOfItsReceiveRow)
{
    auto& view = makePanel();
    addDanteDevice (0xB1, "B", true, 2, 2);
    // proxies.back() is B's proxy because B was added last. The subscription names A before A
    // exists, so the link can only come about when A is added on the next line.
    danteRequests.receiveConnections[proxies.back().get()][0] = "tx1@A";
    addDanteDevice (0xB0, "A", true, 2, 2);
    auto& matrix = view.getMatrixEditor();
    const auto& links = detailOf ("A").XgetOutputPoint (1)->getOutputLinks();
    ASSERT_EQ (links.size(), 1) << "B's row 0 receives A's channel 1";
    auto* link = dynamic_cast<XSystemDanteConnectionDetailLink*> (links[0]);
    ASSERT_NE (link, nullptr);
    // Drops whatever was requested while the devices were set up, so that only what the click
    // causes is compared below.
    danteRequests.requests.clear();

    clickMatrixAt (crossing (viewOf<XDVDanteDetailGUIComponent> (matrix, "A"), 1,
                             viewOf<XDVDanteDetailGUIComponent> (matrix, "B"), 0));

    // The request names the receive row alone, since the subscription belongs to the receiver.
    EXPECT_EQ (danteRequests.requests, juce::StringArray { "clear 0" });
    EXPECT_TRUE (link->XisRemoveRequested());
    // The click only marks the link as to be removed; it stays in the list for now.
    EXPECT_EQ (links.size(), 1) << "no second link over the first";
}

TEST_F (DanteViewPanel, ABoxDroppedAfterAnotherDeviceLeftGoesWhereItWasDropped)
{
    auto& view = makePanel();
    addDanteDevice (0xC0, "A", true);
    auto& leaving = addDanteDevice (0xC1, "B", true);
    addDanteDevice (0xC2, "C", true);
    addDanteDevice (0xC3, "D", true);
    // B leaves from between A and C. If its place were still counted, the drop below would be
    // worked out from positions that no longer match the tiles.
    remove (leaving);

    // D dropped on the upper half of C goes between A and C.
    auto& overview = view.getOverviewEditor();
    auto& c = viewOf<XDVDanteOverviewGUIComponent> (overview, "C");
    auto& d = viewOf<XDVDanteOverviewGUIComponent> (overview, "D");
    auto data = juce::ReferenceCountedObjectPtr<XDragAndDropData> (new XDragAndDropData (XDVDanteOverviewGUIComponent::tileDragKind));
    data->XsetObject (&d);
    c.itemDropped ({ juce::var (data.get()), &d, { 20, 10 } });

    // The tiles close up over the gap left by B: A at 10, D at 150 and C at 290.
    EXPECT_EQ (viewOf<XDVDanteOverviewGUIComponent> (overview, "A").getY(), 10);
    EXPECT_EQ (d.getY(), 150);
    EXPECT_EQ (c.getY(), 290);
}
