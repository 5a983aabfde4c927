/*
 * Tests Dante routing between device blocks: dropping a transmit pin on a receive pin asks for a
 * subscription, and in the matrix view the route is a square that a click clears. Each Unit joins
 * a fake discovered device that records requests, a model device mapped to it by key, and the view
 * that shows the model. Subscriptions are made and cleared at the receiving end, so the tests read
 * the receiver's requests. The last test deletes a pin while its mouse move is still waiting to be
 * delivered.
 */
#include "PinTestObjects.h"
#include "XFakeDiscoveredDevice.h"
#include "XLogCapture.h"

#include "containers/XBaseDevice.h"
#include "containers/XDanteConnectionListener.h"
#include "containers/XSystemIO.h"
#include "containers/XSystemLink.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailIO.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailLink.h"
#include "gui/widgets/XMouseMoveEventFilter.h"

namespace
{
    /** A Dante connection detail device as the view sees it: a project
        device with Dante channel points, mapped to a scripted Dante device. */
    class XDanteDetailDouble final : public XTestConnectable,
                                     public XBaseDevice,
                                     public DanteConnectionDetailDevice
    {
    public:
        // Forwards to the model object's own ID, so that the device reports the same number
        // through its interfaces as the project knows it by.
        juce::uint16 XgetComponentID() const override      { return XBaseObject::XgetComponentID(); }
        // Listeners are not kept, so this double announces no connection changes; a test that
        // needs an up-to-date cable refreshes it by hand.
        void addConnectionListener (XDanteConnectionListener*) override {}
        void removeConnectionListener (XDanteConnectionListener*) override {}
    };

    /** The routing matrix: pins in matrix style. */
    class XMatrixView final : public XGUIConnectivityComponent
    {
    public:
        explicit XMatrixView (XComponent* modelToShow) : XGUIConnectivityComponent (modelToShow)
        {
            setPinSides (ConnectivityPinLayout::matrix, ConnectivityPinLayout::matrix);
            setPinStyle (XGUISystemDanteConnectionDetailIO::matrixStyle);
            setMargins (100, 35);
        }
    };

    class DanteCrosspoints : public XPinFixture
    {
    protected:
        DanteCrosspoints()           { XGUIStyle::XbuildSharedResources(); }
        ~DanteCrosspoints() override
        {
            XGUIStyle::XreleaseSharedResources();
            // The filter is a singleton, so deleting it after each test keeps listeners and
            // waiting moves from reaching the next one.
            XMouseMoveEventFilter::XdeleteInstance();
        }

        struct Unit
        {
            // The fake is held by value, whereas the device belongs to the project and the view to
            // the fixture; the two pointers do not own anything.
            XFakeDiscoveredDevice physical;
            XDanteDetailDouble* device = nullptr;
            XGUIConnectivityComponent* view = nullptr;

            // Index 0 suffices because addDevice gives each device one input and one output. The
            // pin getters return null for another pin type, while receive() and transmit()
            // dereference their cast directly.
            XGUISystemDanteConnectionDetailIO* receivePin() const  { return dynamic_cast<XGUISystemDanteConnectionDetailIO*> (view->XgetInputIO (0)); }
            XGUISystemDanteConnectionDetailIO* transmitPin() const { return dynamic_cast<XGUISystemDanteConnectionDetailIO*> (view->XgetOutputIO (0)); }
            XSystemDanteConnectionDetailIO& receive() const        { return *dynamic_cast<XSystemDanteConnectionDetailIO*> (device->XgetInputPoint (0)); }
            XSystemDanteConnectionDetailIO& transmit() const       { return *dynamic_cast<XSystemDanteConnectionDetailIO*> (device->XgetOutputPoint (0)); }
        };

        /** A mapped Dante device with one receive and one transmit channel, shown as given. */
        template <typename ViewType = XGUIModuleConnectivityComponent>
        Unit& addDevice (const juce::String& name, juce::int64 rate, juce::Point<int> at)
        {
            // Units are allocated one by one, so the address of `physical` stays valid in the
            // registry when the array grows.
            auto& unit = *units.add (new Unit());
            // The size already counts the new unit: the first gets key 501, the next 502, so no
            // two units of a test share a key.
            unit.physical.deviceKey = (juce::uint64) (500 + units.size());
            unit.physical.proxy = true;
            unit.physical.danteCapable = true;
            unit.physical.danteName = name;
            unit.physical.danteSamplingRate = rate;
            // Goes into the registry before the model is mapped, because the mapping below names
            // the fake by its key alone.
            registry.add (unit.physical);

            auto created = createObjectAs<XDanteDetailDouble> (detailTypeID, project.get());
            // The raw pointer is taken before the move, since `created` is empty once the project
            // owns the device.
            unit.device = created.get();
            project->XaddChild (std::move (created));
            // Both points are added before the view is shown, so the view finds them when it
            // builds its pins.
            unit.device->addPoint (XSystemDanteConnectionDetailIO::typeID, XIO::input);
            unit.device->addPoint (XSystemDanteConnectionDetailIO::typeID, XIO::output);
            unit.device->setPosition (at.x, at.y);
            unit.device->setSize (200, 120);
            unit.device->XmapPhysicalDevice (unit.physical.deviceKey);
            project->XclearUndoBuffer();
            unit.view = show<ViewType> (*unit.device);
            return unit;
        }

        static constexpr int detailTypeID = 702000;

        XScopedClassRegistration detailDevices { "XDanteConnectionDetailDevice", makePlainCreator<XDanteDetailDouble>() };
        XFakeDiscoveredDeviceRegistry registry;
        juce::OwnedArray<Unit> units;
    };
}

//==============================================================================
TEST_F (DanteCrosspoints, ATransmitDroppedOnAReceiveSubscribesUnlessTheSamplingRatesDiffer)
{
    struct Case { juce::int64 transmitRate, receiveRate; bool routed; };

    // Two rates that are both non-zero and differ block the route. A 0 on either side does not
    // count as a mismatch, so 0 to 96000 and 96000 to 0 are routed.
    const Case cases[] { { 48000, 96000, false }, { 48000, 48000, true }, { 0, 96000, true }, { 96000, 0, true } };

    for (const auto& c : cases)
    {
        const juce::String name = juce::String (c.transmitRate) + " to " + juce::String (c.receiveRate);
        auto& sender = addDevice ("Stage", c.transmitRate, { 20, 20 });
        auto& receiver = addDevice ("FOH", c.receiveRate, { 300, 20 });
        ASSERT_NE (sender.transmitPin(), nullptr);
        ASSERT_NE (receiver.receivePin(), nullptr);
        // Devices from earlier rounds stay in the project, but the recorded boxes must go, because
        // the checks below expect none or exactly one.
        presenter.shown.clear();

        XLogCapture log;
        receiver.receivePin()->XhandleDropItem (sender.transmitPin());

        if (c.routed)
        {
            // The request names receive channel 0, then the transmit channel "Tx 0" and the
            // sender's Dante name, joined by @.
            EXPECT_EQ (receiver.physical.requests, juce::StringArray ("connect 0 Tx 0@Stage")) << name;
            // The receive point takes the x of the transmit pin, which is its column in the
            // matrix. The value -1, checked in the other branch, means no route.
            EXPECT_EQ (receiver.receive().getCrosspointPosition(), sender.transmitPin()->getPinX()) << name;
            EXPECT_TRUE (presenter.shown.empty()) << name;
        }
        else
        {
            EXPECT_TRUE (receiver.physical.requests.isEmpty()) << name;
            EXPECT_TRUE (log.hasMessage ("XGUISystemDanteConnectionDetailIO::XhandleDropItem: mismatch on sampling rate :48000->96000"));
            ASSERT_EQ (presenter.shown.size(), 1u);
            EXPECT_EQ (presenter.shown[0].message, "Detected mis-match of Dante sampling rate :48000 -- 96000");
            EXPECT_EQ (receiver.receive().getCrosspointPosition(), -1);
            EXPECT_EQ (sender.transmit().getCrosspointPosition(), -1);
        }

        // Holds for both outcomes: a subscription is a matter for the receiver, so the sender's
        // device is not asked for anything.
        EXPECT_TRUE (sender.physical.requests.isEmpty()) << name;
    }
}

TEST_F (DanteCrosspoints, ADropFromAPointOfAnotherKindIsLoggedAndRoutesNothing)
{
    auto& receiver = addDevice ("FOH", 48000, { 300, 20 });
    // An ordinary module's output is not a Dante detail pin, so the drop handler cannot get the
    // channel information it needs from it.
    auto* plain = addModule ({ 20, 20, 60, 60 }, 0, 1);

    XLogCapture log;
    receiver.receivePin()->XhandleDropItem (plain->XgetOutputIO (0));

    EXPECT_TRUE (log.hasMessage ("XGUISystemDanteConnectionDetailIO::XhandleDropItem: Error obtaining IO information. Dante Config Abort!"));
    EXPECT_TRUE (receiver.physical.requests.isEmpty());
    EXPECT_EQ (receiver.receive().getCrosspointPosition(), -1);
}

TEST_F (DanteCrosspoints, TheRouteIsASquareAtTheCrossingThatALeftClickRemoves)
{
    auto& sender = addDevice<XMatrixView> ("Stage", 48000, { 20, 20 });
    auto& receiver = addDevice<XMatrixView> ("FOH", 48000, { 300, 200 });

    // Links the points directly in the model instead of by a drop. No connect request is recorded,
    // so "clear 0" can be the only entry after the click.
    sender.transmit().XcreateNewOutputLink (sender.device->XgetComponentID(), 0, receiver.device->XgetComponentID(), 0);
    auto* cable = dynamic_cast<XGUISystemDanteConnectionDetailLink*> (sender.transmitPin()->getOutputLinks().getLast());
    ASSERT_NE (cable, nullptr);
    // Needed because the device double passes on no connection changes.
    cable->XrefreshFromDataModel();

    // Where the transmit column crosses the receive row.
    const int x = sender.view->getX() + sender.transmitPin()->getPinX();
    const int y = receiver.view->getY() + receiver.receivePin()->getPinY();
    // The top left corner of the 12 by 12 square takes its x from the sender and its y from the
    // receiver. The two views differ in both coordinates, so swapping them would fail here.
    EXPECT_EQ (cable->getPath().getBounds().toNearestInt(), juce::Rectangle<int> (x, y, 12, 12));
    EXPECT_EQ (cable->getFill().colour, juce::Colours::lime);

    const auto time = juce::Time::getCurrentTime();
    // Built by hand as a single left click on the cable that was not a drag.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                  1.0f, 0.0f, 0.0f, 0.0f, 0.0f, cable, cable, time, {}, time, 1, false);
    cable->mouseUp (click);

    EXPECT_EQ (receiver.physical.requests, juce::StringArray ("clear 0"));
    // The click does not delete the link: it is flagged as waiting for removal and its square
    // turns from lime to translucent red.
    EXPECT_TRUE (dynamic_cast<XSystemDanteConnectionDetailLink*> (cable->XgetDataModel())->XisRemoveRequested());
    EXPECT_EQ (cable->getFill().colour, juce::Colours::red.withAlpha (0.4f));

    // Without a Dante device behind the receiver the click only logs.
    receiver.device->XunmapPhysicalDevice();
    // Drops the "clear 0" of the first click, so the empty list at the end speaks for the second
    // click alone.
    receiver.physical.requests.clear();
    XLogCapture log;
    cable->mouseUp (click);
    EXPECT_TRUE (log.hasMessage ("XGUISystemDanteConnectionDetailLink::mouseUp: Cannot obtain dante information to remove link. Abort!"));
    EXPECT_TRUE (receiver.physical.requests.isEmpty());
}

TEST_F (DanteCrosspoints, AMatrixPinDeletedDuringItsDragGetsNoLaterDelivery)
{
    auto& sender = addDevice<XMatrixView> ("Stage", 48000, { 20, 20 });
    auto* pin = sender.transmitPin();
    ASSERT_NE (pin, nullptr);

    // A second listener on the same filter, so a delivery can be counted even though the pin that
    // caused it is gone.
    struct Recorder final : XMouseFilterEventListener
    {
        void XfilteredMouseEvent (int, int, int, int, int) override     { ++deliveries; }
        int deliveries = 0;
    } other;

    auto* filter = XMouseMoveEventFilter::XgetInstance();
    filter->XaddListener (&other);

    pin->mouseDown (eventAt (*pin, { 2, 2 }, { 2, 2 }));
    // The drag leaves a move waiting in the filter, and the message loop has not run yet, so
    // nothing has been delivered.
    pin->mouseDrag (eventAt (*pin, { 2, 2 }, { 30, 40 }));

    // The view goes with its pins while the move is pending.
    sender.view->XhideThumbs();
    // Taken off the canvas before removeObject deletes it, so that the editor keeps no pointer to
    // a dead view. The pins go with the view.
    editor.removeCanvasChild (sender.view);
    views.removeObject (sender.view);

    // Its pending move is dropped: nobody hears it (nor the freed pin, which
    // the address sanitizer would catch).
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    EXPECT_EQ (other.deliveries, 0);
    // `other` is a local, while the filter lives on until the fixture's destructor, so it has to
    // be taken out before the test returns.
    filter->XremoveListener (&other);
}
