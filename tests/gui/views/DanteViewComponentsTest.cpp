/*
 * Checks the components that draw Dante devices: the overview tile, the receiver and transmitter
 * headers and the matrix block. A test adds a detail device mapped to a scripted box, has the
 * factory make a component for it on the fake editor, then changes the box and reads the
 * component's getters, its bounds or a snapshot of its pixels. Repaints reach a shared journal
 * through the editor's listener, and dialogs are recorded by a fake launcher instead of being
 * opened. The fixture's members depend on one another, so the order in which they are declared and
 * torn down matters.
 */
#include "../../devices/XDeviceTestObjects.h"

#include "XFakeCanvasDialogLauncher.h"
#include "XFakeCanvasEditor.h"
#include "XLogCapture.h"
#include "XRecordingGUIComponentListener.h"
#include "XScopedTextTables.h"

#include "devices/XDanteConnectionDetailDevice.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XDVDanteDetailGUIComponent.h"
#include "gui/views/XDVDanteIOLabelGUIComponent.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XRotatableLabel.h"

namespace
{
    constexpr int detailDeviceType = 702000;

    /** Dante connection-detail devices mapped to scripted Dante boxes, and
        their Dante-view components made by the factory on a canvas. */
    class DanteViewComponents : public ::testing::Test
    {
    protected:
        DanteViewComponents()
        {
            // The fixture is built anew for each test, but a function-local static is initialised
            // once per process, so the three registrations run a single time however many tests
            // there are.
            static const bool registered = []
            {
                XregisterDeviceClasses();
                XregisterCanvasClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            // The constructor body runs after all members exist, so the JUCE initialiser is
            // already in place here. The destructor releases these resources again, which keeps
            // build and release paired for each test.
            XGUIStyle::XbuildSharedResources();
            editor.canvas.setBounds (0, 0, 800, 600);
        }

        ~DanteViewComponents() override
        {
            // The editor lets go of each view before the array deletes it; otherwise its list of
            // children would hold dangling pointers while the members are torn down.
            for (auto* view : views)
                editor.removeCanvasChild (view);

            views.clear();
            // Released after the views are deleted. Left to the member destructors, the views
            // would outlive the resources they draw with.
            XGUIStyle::XreleaseSharedResources();
        }

        /** A detail device mapped to a new Dante box of that many channels. */
        XDanteConnectionDetailDevice& addDevice (const juce::String& name, int receive, int transmit)
        {
            // The argument is evaluated before the box is added, so the ids count up from 0x70: a
            // test with four devices gets 0x70 to 0x73, and no two boxes share an id.
            auto& box = *boxes.add (new XFakeDiscoveredDevice ((juce::uint64) (0x70 + boxes.size())));
            box.proxy = true;
            box.proxyOnline = 1;
            box.family = DiscoveredDevice::Family::dante;
            box.danteCapable = true;
            box.danteName = name;
            box.danteInputs = receive;
            box.danteOutputs = transmit;
            box.danteInterfaces = 2;
            juce::StringArray receiveNames, transmitNames, transmitLabels;

            // All 128 names are filled in whatever the channel counts are, so a test can change
            // danteInputs later without touching the names. Just the first transmit channel has a
            // label; the others have an empty one.
            for (int i = 0; i < 128; ++i)
            {
                receiveNames.add ("In " + juce::String (i + 1));
                transmitNames.add ("Out " + juce::String (i + 1));
                transmitLabels.add (i == 0 ? "Lead" : "");
            }

            box.receiveNames = receiveNames;
            box.transmitNames = transmitNames;
            box.transmitLabels = transmitLabels;
            // The device below is mapped by key alone, so the box is put in the registry first.
            // The check after the mapping shows that the key led back to this very box.
            fixture.registry.add (box);

            auto created = XBaseObject::XcreateObject (detailDeviceType, &fixture.project);
            // The plain pointer is taken before the project becomes the owner, because the move
            // leaves created empty.
            auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (created.get());
            EXPECT_NE (device, nullptr);
            fixture.project.XaddChild (std::move (created));
            device->XmapPhysicalDevice (box.XgetDeviceKey());
            EXPECT_EQ (device->getMappedPhysicalDevice(), &box);
            return *device;
        }

        // Needs a device that addDevice has mapped: the result of the cast is dereferenced
        // unchecked, and it holds because addDevice maps fake boxes alone.
        XFakeDiscoveredDevice& boxOf (XDanteConnectionDetailDevice& device)
        {
            return *dynamic_cast<XFakeDiscoveredDevice*> (device.getMappedPhysicalDevice());
        }

        /** The component the factory makes for the model, placed by the view at those bounds. */
        template <typename ViewType>
        ViewType& show (XComponent& model, juce::Rectangle<int> bounds)
        {
            auto created = XBaseObject::XcreateObject (ViewType::typeID, nullptr, static_cast<XBaseObject*> (&model));
            auto* view = dynamic_cast<ViewType*> (created.get());
            EXPECT_NE (view, nullptr) << "the factory makes " << ViewType::typeID;
            // The views array owns the component from the next line on. Without the release it
            // would be deleted twice, by created at the end of this method and by the array.
            created.release();
            views.add (view);
            // The view has its parent before it initialises, and it reads the model once it has
            // its bounds and its place among the canvas children.
            view->XsetParentObject (&editor);
            view->XobjectInitialize();
            view->XsetComponentSizeAndPosition (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
            editor.addCanvasChild (view);
            view->XrefreshFromDataModel();
            return *view;
        }

        static juce::Image snapshotOf (juce::Component& view)
        {
            return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        }

        /** Whether any pixel of the area has the colour. */
        static bool showsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
        {
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (image.getPixelAt (x, y) == colour)
                        return true;

            return false;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        XSettingsSandbox sandbox;
        XFakeCanvasDialogLauncher dialogs;
        // Declared before the fixture, so the boxes are destroyed after the registry they were
        // handed to.
        juce::OwnedArray<XFakeDiscoveredDevice> boxes;
        DeviceFixture fixture;
        // The journal comes before the listener that writes to it, and the listener before the
        // editor that is given its address, so each outlives its user.
        juce::StringArray journal;
        XRecordingGUIComponentListener listener { "editor", journal };
        XFakeCanvasEditor editor { &listener };
        // The views go before the devices.
        juce::OwnedArray<XDanteConnectionDetailDeviceGUIComponent> views;
    };

    // The var takes a reference of its own to the data, which keeps it alive once the local
    // pointer goes out of scope. The default kind is the one tiles accept; another kind serves to
    // test a refusal.
    juce::var tileDrag (XDVDanteOverviewGUIComponent& tile, int kind = XDVDanteOverviewGUIComponent::tileDragKind)
    {
        auto data = juce::ReferenceCountedObjectPtr<XDragAndDropData> (new XDragAndDropData (kind));
        data->XsetObject (&tile);
        return juce::var (data.get());
    }
}

//==============================================================================
TEST_F (DanteViewComponents, TheOverviewShowsEachInterfacesLinkAndTheClockWithItsLamp)
{
    auto& device = addDevice ("Stage", 2, 2);
    auto& box = boxOf (device);
    box.clockStateNames[0] = "Locked";
    box.clockStateNames[1] = "Unknown";
    box.clockStatusName = "Unlocked";
    auto& tile = show<XDVDanteOverviewGUIComponent> (device, { 10, 10, 250, 120 });

    const auto interfaces = tile.getInterfaceStates();
    ASSERT_EQ (interfaces.size(), 2);
    EXPECT_EQ (interfaces[0].title, "Primary");
    EXPECT_TRUE (interfaces[0].linkUp);
    EXPECT_EQ (interfaces[0].speed, "1000Mbps");
    EXPECT_EQ (interfaces[0].address, "127.0.0.1");
    EXPECT_EQ (interfaces[0].clock, "Locked");
    EXPECT_EQ (interfaces[1].title, "Secondary");
    EXPECT_FALSE (interfaces[1].linkUp);
    EXPECT_EQ (interfaces[1].speed, "") << "no speed while the link is down";
    EXPECT_EQ (interfaces[1].address, "127.0.0.2");

    const auto lamp = XDVDanteOverviewGUIComponent::clockLampArea();
    // The cases below sample the lamp at its centre, which is pixel (74, 102): 68 + 6 and 96 + 6.
    EXPECT_EQ (lamp, juce::Rectangle<int> (68, 96, 12, 12));

    // The first case has state 6 on the secondary and reads SYNC with a green lamp although the
    // status is 0. Without a 6 the text is the box's status name, and the status picks the lamp: 0
    // gives yellow and 3 gives green, under the same text.
    struct Case { juce::int32 primary, secondary, status; const char* text; juce::Colour lampColour; };

    for (const auto& c : { Case { 0, 6, 0, "SYNC", juce::Colour (0xFF00FF00) },
                           Case { 0, 0, 0, "Unlocked", juce::Colour (0xFFFFFF00) },
                           Case { 0, 0, 3, "Unlocked", juce::Colour (0xFF00FF00) } })
    {
        // The box changes after the tile was made and nothing refreshes the tile in between, so
        // both the clock text and the painting must read the box each time.
        box.clockStates[0] = c.primary;
        box.clockStates[1] = c.secondary;
        box.clockStatus = c.status;
        EXPECT_EQ (tile.getClockText(), c.text) << c.secondary << " " << c.status;
        EXPECT_EQ (snapshotOf (tile).getPixelAt (lamp.getCentreX(), lamp.getCentreY()), c.lampColour) << c.text;
    }
}

TEST_F (DanteViewComponents, WithoutMonitoringTheOverviewShowsItsStatusInPlaceOfLinksAddressesAndClock)
{
    auto& device = addDevice ("Stage", 2, 2);
    auto& box = boxOf (device);
    // This state would light the lamp green, as the last check of this test shows. It is set so
    // that a lamp drawn from old values would be noticed.
    box.clockStates[0] = 6;
    box.monitoringUnavailableText = "Dante monitoring unavailable: no local control-and-monitoring server";
    auto& tile = show<XDVDanteOverviewGUIComponent> (device, { 10, 10, 250, 120 });

    // The status, in yellow, where the values would be; no stale lamp.
    const auto image = snapshotOf (tile);
    const juce::Colour yellow (0xFFFFFF00), lime (0xFF00FF00);
    // The limits accept strokes that are nearly pure yellow. A pixel half yellow and half tile
    // blue, 57578E, would be about (171, 171, 71) and is turned down for its red and green.
    const auto showsYellowText = [&image] (juce::Rectangle<int> area)
    {
        // Text is drawn smoothed onto the tile: its strokes are yellow at their strongest.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 200 && p.getGreen() > 200 && p.getBlue() < 120)
                    return true;

        return false;
    };

    EXPECT_TRUE (showsYellowText ({ 68, 40, 176, 60 }));
    EXPECT_FALSE (showsYellowText ({ 0, 0, 60, 120 })) << "the labels stay as they are";
    EXPECT_FALSE (showsColour (image, tile.getLocalBounds(), lime)) << "no synchronised lamp from stale states";
    const auto lamp = XDVDanteOverviewGUIComponent::clockLampArea();
    // Yellow is the lamp's other colour. With green ruled out above and yellow here, the lamp is
    // not drawn in either state.
    EXPECT_NE (image.getPixelAt (lamp.getCentreX(), lamp.getCentreY()), yellow);

    // Back, the values and the lamp show again.
    box.monitoringUnavailableText.clear();
    // The clock state was never touched, so clearing the text is enough to bring the green lamp
    // back at the next painting.
    EXPECT_EQ (snapshotOf (tile).getPixelAt (lamp.getCentreX(), lamp.getCentreY()), lime);
}

TEST_F (DanteViewComponents, TheOverviewIsAFixedBlueTileThatItsViewPlacesAndThatIsNeverGreyed)
{
    auto& device = addDevice ("Stage", 2, 2);
    // The model's position differs from the tile's on purpose: the checks below show that the tile
    // does not take it over and that placing the tile does not change it.
    device.setPosition (300, 300);
    auto& tile = show<XDVDanteOverviewGUIComponent> (device, { 10, 20, 250, 120 });

    EXPECT_EQ (tile.getBounds(), juce::Rectangle<int> (10, 20, 250, 120));
    EXPECT_EQ (juce::Point<int> (device.getX(), device.getY()), juce::Point<int> (300, 300)) << "the model keeps its own place";
    // addDevice did map the device, yet the tile does not report itself as shown mapped, and its
    // bottom strip keeps the plain blue.
    EXPECT_FALSE (tile.isShownMapped());
    EXPECT_EQ (snapshotOf (tile).getPixelAt (tile.getWidth() / 2, 116), juce::Colour (0xFF57578E));

    // The model's changes reach the view's listeners as a repaint.
    journal.clear();
    tile.changeListenerCallback (nullptr);
    EXPECT_EQ (journal, juce::StringArray ("editor repaint"));

    // The marked state turns the indicator green.
    const juce::Rectangle<int> indicator (tile.getWidth() - 16, tile.getHeight() - 16, 10, 10);
    EXPECT_FALSE (showsColour (snapshotOf (tile), indicator, juce::Colour (0xFF008000)));
    tile.XsetMarkedState (true);
    EXPECT_TRUE (showsColour (snapshotOf (tile), indicator, juce::Colour (0xFF008000)));
}

TEST_F (DanteViewComponents, TheOverviewMenuOpensTheDanteSetupOfItsDevice)
{
    auto& device = addDevice ("Stage", 2, 2);
    auto& tile = show<XDVDanteOverviewGUIComponent> (device, { 10, 10, 250, 120 });

    juce::PopupMenu menu;
    EXPECT_TRUE (tile.XbuildPopupMenu (menu));
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 30);
    EXPECT_EQ (it.getItem().text, "Dante Device Setup");
    EXPECT_TRUE (it.getItem().isEnabled);
    EXPECT_FALSE (it.next());

    tile.XperformPopupAction (30);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].dialog, XCanvasDialogLauncher::Dialog::danteDeviceSetup);
    EXPECT_EQ (dialogs.requests[0].title, "Dante Device Setup");
    ASSERT_EQ (dialogs.requests[0].subjects.size(), 1);
    EXPECT_EQ (dialogs.requests[0].subjects[0], &device);

    // The capture starts after the first action, so it holds messages of the unknown item alone.
    // The journal was not cleared in this test, so it also shows that placing the tile and opening
    // the dialog caused no repaint entry.
    XLogCapture log;
    tile.XperformPopupAction (41);
    EXPECT_EQ (dialogs.requests.size(), 1u);
    EXPECT_TRUE (journal.isEmpty()) << "no other item, not even the base's";
    EXPECT_FALSE (log.hasMessage ("XGUIComponent"));
}

TEST_F (DanteViewComponents, ATileDroppedOnTheLowerHalfOfAnotherGoesAfterIt)
{
    juce::Array<XDVDanteOverviewGUIComponent*> tiles;

    for (int i = 0; i < 4; ++i)
    {
        auto& tile = show<XDVDanteOverviewGUIComponent> (addDevice ("D" + juce::String (i), 2, 2), { 10, 10 + 130 * i, 250, 120 });
        tile.XsetDisplayOrder (i);
        tiles.add (&tile);
    }

    auto& dragged = *tiles[0];
    auto& target = *tiles[2];
    // The position is local to the target. A tile is 120 high, so its halves meet at 60: y = 10 is
    // a drop above and y = 90 a drop below.
    const auto at = [&] (int y, juce::var description) -> juce::DragAndDropTarget::SourceDetails
    {
        return { std::move (description), &dragged, { 20, y } };
    };

    // Only another tile's drag; each half marks its side.
    EXPECT_FALSE (target.isInterestedInDragSource (at (10, tileDrag (dragged, XDragAndDropData::treeBranch))));
    EXPECT_FALSE (dragged.isInterestedInDragSource (at (10, tileDrag (dragged))));
    // Asking for interest has a side effect: it records the side the drag is over. The later call
    // at 90 replaces the mark that this one at 10 sets.
    EXPECT_TRUE (target.isInterestedInDragSource (at (10, tileDrag (dragged))));
    EXPECT_TRUE (target.isDropAbove());
    EXPECT_TRUE (target.isInterestedInDragSource (at (90, tileDrag (dragged))));
    EXPECT_TRUE (target.isDropBelow());
    EXPECT_FALSE (target.isDropAbove());
    // The marker of a drop below is a red bar, looked for in the strip from y = 108 to 117 at the
    // foot of the tile.
    EXPECT_TRUE (showsColour (snapshotOf (target), { 2, 108, target.getWidth() - 4, 10 }, juce::Colour (0xFFFF0000)));

    target.itemDragExit (at (90, tileDrag (dragged)));
    EXPECT_FALSE (target.isDropAbove() || target.isDropBelow());

    journal.clear();
    target.itemDropped (at (90, tileDrag (dragged)));
    EXPECT_EQ (editor.children.indexOf (&dragged), 3) << "after the tile at display order 2";
    EXPECT_FALSE (target.isDropAbove() || target.isDropBelow());
    EXPECT_EQ (journal, juce::StringArray ("editor repaint"));

    // Dropped on the upper half it goes before it.
    target.XsetDisplayOrder (1);
    target.itemDropped (at (10, tileDrag (dragged)));
    EXPECT_EQ (editor.children.indexOf (&dragged), 1);
}

//==============================================================================
TEST_F (DanteViewComponents, TheHeadersListTheChannelsBesideTheirPinsUnderTheDevicesName)
{
    auto& device = addDevice ("Stage", 16, 8);
    auto& receiver = show<XDVDanteVerReceiverGUIComponent> (device, { 10, 10, 200, 260 });
    auto& transmitter = show<XDVDanteHorTransmitterGUIComponent> (device, { 300, 10, 150, 240 });

    ASSERT_NE (receiver.getChannelList(), nullptr);
    ASSERT_NE (receiver.getTitleLabel(), nullptr);
    // A channel takes 13 pixels: 16 receive channels make 208 here, and the transmitter's 8 make
    // 104. The other dimension is the header's length across the list less 53.
    EXPECT_EQ (receiver.getChannelList()->getBounds(), juce::Rectangle<int> (30, 10, 200 - 53, 208));
    // This title is as long as the header is high, 260 less 2. The transmitter's follows its width
    // instead: 150 less 2 is 148.
    EXPECT_EQ (receiver.getTitleLabel()->getBounds(), juce::Rectangle<int> (-1, 1, 258, 29));
    EXPECT_EQ (receiver.getInputSide(), 4);
    EXPECT_EQ (receiver.getPinStyle(), 2);

    ASSERT_NE (transmitter.getChannelList(), nullptr);
    EXPECT_EQ (transmitter.getChannelList()->getBounds(), juce::Rectangle<int> (-30, 10, 240 - 53, 104));
    EXPECT_EQ (transmitter.getTitleLabel()->getBounds(), juce::Rectangle<int> (1, 1, 148, 29));
    EXPECT_EQ (transmitter.getOutputSide(), 2);
    EXPECT_EQ (transmitter.getPinStyle(), 1);

    // The transmit list is turned to run down the header beside its pins.
    EXPECT_EQ (transmitter.getChannelList()->getBoundsInParent(), juce::Rectangle<int> (10, 30, 104, 240 - 53));

    // Clicks pass through to what lies below, except on the pins.
    bool self = true, children = false;
    receiver.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    // The point lies inside the channel list, so a null answer means that the list lets clicks
    // through as well.
    EXPECT_EQ (receiver.getComponentAt (60, 20), nullptr);

    // The channel counts follow the box.
    boxOf (device).danteInputs = 4;
    // The header takes over the new count when it reads its model: 4 channels of 13 pixels make
    // 52.
    receiver.XobtainDataFromModel();
    EXPECT_EQ (receiver.getChannelList()->getHeight(), 52);

    receiver.XhideThumbs();
    EXPECT_EQ (receiver.getChannelList(), nullptr);
    EXPECT_EQ (receiver.getTitleLabel(), nullptr);
}

TEST_F (DanteViewComponents, AHeaderOfAPlainDanteDeviceHasNoLabels)
{
    auto* plain = fixture.add<XDanteDevice> (701002);
    ASSERT_NE (plain, nullptr);
    // A header can be made for a model that is not a detail device. It then has neither list nor
    // title, so users of the two getters must expect null.
    auto& header = show<XDVDanteVerReceiverGUIComponent> (*plain, { 10, 10, 200, 260 });
    EXPECT_EQ (header.getChannelList(), nullptr);
    EXPECT_EQ (header.getTitleLabel(), nullptr);
}

TEST_F (DanteViewComponents, TheMatrixBlockCoversTheSquareWhereTheDeviceMeetsItself)
{
    // Unequal counts tell the two directions apart: the label must be 5 transmit channels wide and
    // 3 receive channels high, 65 by 39 pixels.
    auto& device = addDevice ("Stage", 3, 5);
    auto& block = show<XDVDanteDetailGUIComponent> (device, { 10, 10, 1000, 800 });
    EXPECT_EQ (block.getBounds(), juce::Rectangle<int> (10, 10, 1000, 800)) << "no upper size limit";

    auto* label = block.getSameDeviceLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Cannot connect to same device.");
    // The image itself is not used; the call makes the block paint before the label's bounds are
    // read.
    snapshotOf (block);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 10, 13 * 5, 13 * 3));
    EXPECT_EQ (block.getComponentAt (label->getBounds().getCentre()), label) << "over the device's own crossing points";
    EXPECT_EQ (block.getInputSide(), 5);
    EXPECT_EQ (block.getOutputSide(), 5);

    block.XhideThumbs();
    EXPECT_EQ (block.getSameDeviceLabel(), nullptr);
}
