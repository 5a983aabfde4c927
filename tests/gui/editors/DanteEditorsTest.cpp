/*
 * Checks the editors that draw a container of Dante devices: a column of boxes joined by lines, a
 * matrix of transmit columns against receive rows, and the header lists that align with it. Tests
 * add scripted devices to the fixture's container before or after instantiating an editor, then
 * look up each device's component through its model. Requests go straight to the editor's
 * handlers, or as built mouse events for the background, and the outcome is read from bounds,
 * marks, lines and model links. Editors are locals of the test body, so they are gone before the
 * fixture's container is. Expected positions are literal pixels, so a change of spacing in the
 * editors has to be carried over here.
 */
#include "DanteViewTestSupport.h"

#include "gui/canvas/XGUISystemDanteConnectionDetailIO.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteDetailConnectionEditor.h"
#include "gui/editors/XDanteHorTransmitterEditor.h"
#include "gui/editors/XDanteOverviewEditor.h"
#include "gui/editors/XDanteVerReceiverEditor.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XDVDanteDetailGUIComponent.h"
#include "gui/views/XDVDanteIOLabelGUIComponent.h"
#include "gui/views/XDVDanteOverviewGUIComponent.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "model/XIO.h"
#include "model/XLink.h"

#include "XLogCapture.h"

namespace
{
    // Shared by both groups of tests: Overview and Matrix are aliases of this one class and only
    // give the tests separate suite names.
    class DanteEditors : public DanteDetailDevices
    {
    protected:
        // Runs before the base classes are torn down, so the three singletons are deleted while
        // the container, the shared style resources and the JUCE GUI still exist.
        ~DanteEditors() override
        {
            XMouseMoveEventFilter::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
        }

        /** The editor's component showing the model. */
        template <typename ViewType>
        static ViewType& viewOf (XBaseEditor& editor, const XBaseObject& model)
        {
            // The model is matched by address and the view by type, so a child that shows the same
            // model through another class is passed over.
            for (auto* child : editor.getCanvasChildren())
                if (child->XgetDataModel() == &model)
                    if (auto* view = dynamic_cast<ViewType*> (child))
                        return *view;

            // A reference cannot be null, so after recording the failure the function throws,
            // which ends the test instead of letting it go on without a view.
            ADD_FAILURE() << "no view of component " << model.XgetComponentID();
            throw std::runtime_error ("no view");
        }

        // Builds a left-button event with the press position kept apart from the current one. The
        // last argument, JUCE's dragged flag, is true only when the two differ, and both times are
        // equal, so no press duration is simulated.
        static juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> pressedAt, juce::Point<int> now)
        {
            const auto time = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), now.toFloat(), juce::ModifierKeys::leftButtonModifier,
                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, pressedAt.toFloat(), time, 1, now != pressedAt };
        }

        // Calls the three mouse handlers directly, without the desktop's event dispatch. With from
        // equal to to it stands for a click: mouseDrag is still called, but with its dragged flag
        // false.
        static void dragOn (juce::Component& component, juce::Point<int> from, juce::Point<int> to)
        {
            component.mouseDown (eventAt (component, from, from));
            component.mouseDrag (eventAt (component, from, to));
            component.mouseUp (eventAt (component, from, to));
        }
    };

    using Overview = DanteEditors;
    using Matrix = DanteEditors;
}

//==============================================================================
TEST_F (Overview, StacksItsBoxesTwentyApartAndTakesTheHeightOfTheStack)
{
    // The overview is instantiated while the container is still empty, so the boxes checked first
    // can only come from its following later additions.
    XDanteOverviewEditor overview (&container);
    overview.XinstantiateContainerGUIComponent();
    auto& a = addDevice ("Stage", 2, 2);
    auto& b = addDevice ("FOH", 2, 2);
    auto& c = addDevice ("Amp", 2, 0);

    // The height is 10 above the first box, three boxes of 120, two gaps of 20 and 20 below: 10 +
    // 360 + 40 + 20 = 430. With two boxes it is 10 + 240 + 20 + 20 = 290.
    EXPECT_EQ (overview.getBounds(), juce::Rectangle<int> (0, 0, 320, 430));
    EXPECT_EQ (viewOf<XDVDanteOverviewGUIComponent> (overview, a).getBounds(), juce::Rectangle<int> (5, 10, 270, 120));
    EXPECT_EQ (viewOf<XDVDanteOverviewGUIComponent> (overview, b).getBounds(), juce::Rectangle<int> (5, 150, 270, 120));
    EXPECT_EQ (viewOf<XDVDanteOverviewGUIComponent> (overview, c).getBounds(), juce::Rectangle<int> (5, 290, 270, 120));

    // An overview made on devices already there shows them the same way.
    XDanteOverviewEditor later (&container);
    later.XinstantiateContainerGUIComponent();
    EXPECT_EQ (later.getBounds(), juce::Rectangle<int> (0, 0, 320, 430));
    EXPECT_EQ (viewOf<XDVDanteOverviewGUIComponent> (later, c).getPosition(), juce::Point<int> (5, 290));

    container.XremoveChild (&b);
    EXPECT_EQ (overview.getHeight(), 290) << "the stack closes up";
    EXPECT_EQ (viewOf<XDVDanteOverviewGUIComponent> (overview, c).getPosition(), juce::Point<int> (5, 150));
}

TEST_F (Overview, SelectingABoxJoinsItToTheDevicesItReceivesFromAndSendsTo)
{
    XDanteOverviewEditor overview (&container);
    overview.XinstantiateContainerGUIComponent();
    auto& foh = addDevice ("FOH", 0, 4);
    // Two channels subscribe to FOH and one is empty, so joining per channel instead of per device
    // would give an extra line. FOH and Amp cover the two directions, and Spare has no
    // subscription either way.
    auto& stage = addDevice ("Stage", 3, 4, { "Out 1@FOH", "Out 2@FOH", "" });
    auto& spare = addDevice ("Spare", 2, 2);
    auto& amp = addDevice ("Amp", 2, 0, { "", "Out 3@Stage" });

    auto& stageBox = viewOf<XDVDanteOverviewGUIComponent> (overview, stage);
    overview.XguiComponentSelectRequestHandler (&stageBox);

    EXPECT_EQ (overview.getSelectedBox(), &stageBox);
    EXPECT_TRUE (stageBox.XisSelected());
    EXPECT_TRUE (stageBox.isMarkedState());
    EXPECT_TRUE (viewOf<XDVDanteOverviewGUIComponent> (overview, foh).isMarkedState()) << "it receives from FOH, twice";
    EXPECT_TRUE (viewOf<XDVDanteOverviewGUIComponent> (overview, amp).isMarkedState()) << "it sends to Amp";
    EXPECT_FALSE (viewOf<XDVDanteOverviewGUIComponent> (overview, spare).isMarkedState());

    // One green line per device, leaving 4 pixels inside the box's right edge
    // 50 below its top and running 15 pixels right of the column.
    const auto& lines = overview.getConnectionLines();
    ASSERT_EQ (lines.size(), 2);

    // The spans are collected first and then searched, so the test does not depend on the order in
    // which the editor creates its lines.
    juce::Array<juce::Rectangle<int>> spans;

    for (auto* line : lines)
    {
        EXPECT_EQ (line->getStrokeFill().colour, juce::Colour (XDanteOverviewEditor::lineColour));
        EXPECT_EQ (line->getParentComponent(), &overview);
        spans.add (line->getPath().getBounds().toNearestInt());
    }

    // Boxes start at y 10, 150, 290 and 430, so the lines leave at 60 for FOH, 200 for Stage and
    // 480 for Amp. A box's right edge is 275, which gives x from 275 - 4 = 271 to 275 + 15 = 290,
    // a width of 19.
    EXPECT_TRUE (spans.contains ({ 271, 60, 19, 140 })) << "to FOH above";
    EXPECT_TRUE (spans.contains ({ 271, 200, 19, 280 })) << "to Amp below";

    const auto snapshot = overview.createComponentSnapshot (overview.getLocalBounds());
    // Asks only that green exceeds red and blue by more than 40, since antialiasing can blend the
    // stroke with the background and change the exact colour.
    const auto green = [&snapshot] (int x, int y)
    {
        const auto pixel = snapshot.getPixelAt (x, y);
        return pixel.getGreen() > pixel.getRed() + 40 && pixel.getGreen() > pixel.getBlue() + 40;
    };
    // At y 130 the FOH box has just ended and only the line to FOH, from 60 to 200, passes. A
    // stroke centred on the boundary at x 290 may colour the pixel on either side, so both are
    // tried.
    EXPECT_TRUE (green (290, 130) || green (289, 130)) << "the line runs down the right of the column";

    // Selecting it again changes nothing.
    const juce::Array<juce::DrawablePath*> before (lines.begin(), lines.size());
    // lines refers to the editor's own list and changes with it, while before is a copy. Comparing
    // pointers, not just the count, can also reveal lines that were replaced by new ones.
    overview.XguiComponentSelectRequestHandler (&stageBox);
    EXPECT_EQ (juce::Array<juce::DrawablePath*> (lines.begin(), lines.size()), before);
}

TEST_F (Overview, OnlyTheDevicePartOfASubscriptionNamesADevice)
{
    struct Case { const char* subscription; bool joined; };

    // A subscription reads channel@device. Text without an @ is taken whole as the device name,
    // while an empty channel before the @ joins nothing.
    for (const auto& c : { Case { "Out 1@Desk", true }, Case { "Desk", true }, Case { "@Desk", false }, Case { "", false } })
    {
        XDanteOverviewEditor overview (&container);
        addDevice ("Desk", 0, 2);
        auto& stage = addDevice ("Stage", 1, 0, { c.subscription });

        overview.XinstantiateContainerGUIComponent();
        overview.XguiComponentSelectRequestHandler (&viewOf<XDVDanteOverviewGUIComponent> (overview, stage));
        EXPECT_EQ (overview.getConnectionLines().size(), c.joined ? 1 : 0) << "\"" << c.subscription << "\"";

        // The container outlives each round, so it is emptied to keep a second Desk out of the
        // next one. The selection is dropped first, while the selected box and its device are
        // still there.
        overview.XguiComponentDeSelectRequestHandler (overview.getSelectedBox());
        container.XremoveAllChildren();
    }
}

TEST_F (Overview, AClickOnTheBackgroundDropsTheSelectionAndARubberBandSelectsNothing)
{
    XDanteOverviewEditor overview (&container);
    overview.XinstantiateContainerGUIComponent();
    auto& foh = addDevice ("FOH", 0, 2);
    auto& stage = addDevice ("Stage", 1, 0, { "Out 1@FOH" });
    auto& stageBox = viewOf<XDVDanteOverviewGUIComponent> (overview, stage);
    auto& fohBox = viewOf<XDVDanteOverviewGUIComponent> (overview, foh);

    // The boxes span x 5 to 275 and y 10 to 270, so this band starts on the background and
    // encloses both completely.
    dragOn (overview, { 2, 2 }, { 310, 280 });
    EXPECT_EQ (overview.getSelectedBox(), nullptr);
    EXPECT_TRUE (overview.getSelectedComponents().isEmpty()) << "the band encloses both boxes";

    overview.XguiComponentSelectRequestHandler (&stageBox);
    ASSERT_EQ (overview.getConnectionLines().size(), 1);

    // A press and release on one spot. x 300 is right of the boxes, which end at 275, and of the
    // connection line at 290, so it hits the background.
    dragOn (overview, { 300, 200 }, { 300, 200 });
    EXPECT_EQ (overview.getSelectedBox(), nullptr);
    EXPECT_FALSE (stageBox.XisSelected());
    EXPECT_FALSE (stageBox.isMarkedState());
    EXPECT_TRUE (overview.getConnectionLines().isEmpty());
    EXPECT_TRUE (fohBox.isMarkedState()) << "the other highlights stay until the next selection";
}

TEST_F (Overview, ATogglePutsTheSelectionOnAndOffAndADeselectOfAnotherBoxIsLogged)
{
    XDanteOverviewEditor overview (&container);
    overview.XinstantiateContainerGUIComponent();
    auto& foh = addDevice ("FOH", 0, 2);
    auto& stage = addDevice ("Stage", 1, 0, { "Out 1@FOH" });
    auto& stageBox = viewOf<XDVDanteOverviewGUIComponent> (overview, stage);

    overview.XguiComponentToggleSelectRequestHandler (&stageBox);
    EXPECT_EQ (overview.getSelectedBox(), &stageBox);
    EXPECT_EQ (overview.getConnectionLines().size(), 1);

    XLogCapture log (1);
    // FOH's box is not the selected one. The handler refuses to deselect it but still clears the
    // lines, so afterwards a selection exists without any lines.
    overview.XguiComponentDeSelectRequestHandler (&viewOf<XDVDanteOverviewGUIComponent> (overview, foh));
    EXPECT_TRUE (log.hasMessage ("XDanteOverviewEditor::XguiComponentDeSelectRequestHandler: Trying to handle non selected object. Skipped!"));
    EXPECT_EQ (overview.getSelectedBox(), &stageBox) << "the selection stays";
    EXPECT_TRUE (overview.getConnectionLines().isEmpty()) << "only the lines go";

    // Stage is still selected after the refused request, so this second toggle takes the selection
    // off.
    overview.XguiComponentToggleSelectRequestHandler (&stageBox);
    EXPECT_EQ (overview.getSelectedBox(), nullptr);
    EXPECT_FALSE (stageBox.XisSelected());
}

TEST_F (Overview, FindsADeviceByItsDanteName)
{
    XDanteOverviewEditor overview (&container);
    overview.XinstantiateContainerGUIComponent();
    addDevice ("Stage", 1, 1);
    auto& foh = addDevice ("FOH", 1, 1);

    // The match is exact and case-sensitive, and an empty name finds nothing.
    EXPECT_EQ (overview.XfindDeviceByDanteName ("FOH"), &viewOf<XDVDanteOverviewGUIComponent> (overview, foh));
    EXPECT_EQ (overview.XfindDeviceByDanteName ("foh"), nullptr);
    EXPECT_EQ (overview.XfindDeviceByDanteName (""), nullptr);
}

//==============================================================================
TEST_F (Matrix, EachDeviceOwnsABlockOfColumnsAndRowsInDisplayOrder)
{
    XDanteDetailConnectionEditor matrix (&container);
    matrix.XinstantiateContainerGUIComponent();
    auto& a = addDevice ("A", 2, 8);
    auto& none = addDevice ("None", 0, 0);
    auto& b = addDevice ("B", 3, 1);

    // 8 transmit and 2 receive channels take 130 x 50, none 50 x 50, 1 and 3 take 50 x 70.
    struct Case { XDanteConnectionDetailDevice* device; int outputOrigin, inputOrigin; };

    // Each origin is 10 plus the blocks before it: columns at 10, 10 + 130 = 140 and 140 + 50 =
    // 190, rows at 10, 60 and 110. The device without channels still takes its 50 x 50, which
    // pushes B on.
    for (const auto& c : { Case { &a, 10, 10 }, Case { &none, 140, 60 }, Case { &b, 190, 110 } })
    {
        auto& block = viewOf<XDVDanteDetailGUIComponent> (matrix, *c.device);
        EXPECT_EQ (block.getHorizontalMargin(), c.outputOrigin) << c.device->XgetName();
        EXPECT_EQ (block.getVerticalMargin(), c.inputOrigin) << c.device->XgetName();
        EXPECT_EQ (block.getBounds(), juce::Rectangle<int> (0, 0, 230, 170)) << "every block covers the matrix";
    }

    // The blocks added up: 130 + 50 + 50 = 230 wide and 50 + 50 + 70 = 170 high.
    EXPECT_EQ (matrix.getBounds(), juce::Rectangle<int> (0, 0, 230, 170));

    // Columns start 10 into the block and follow every 13 pixels.
    auto& aBlock = viewOf<XDVDanteDetailGUIComponent> (matrix, a);
    struct Column { int x, pin; };

    // Pin -1 stands for no pin. Both edges of a column are tried: 10 to 22 is pin 0 and 23 starts
    // pin 1, pin 7 ends at 10 + 91 + 12 = 113, and 114 is past the last channel.
    for (const auto& c : { Column { 9, -1 }, Column { 10, 0 }, Column { 22, 0 }, Column { 23, 1 }, Column { 10 + 7 * 13 + 12, 7 },
                           Column { 10 + 8 * 13, -1 } })
    {
        auto* pin = aBlock.XgetOutputIOAtPosition (c.x);
        EXPECT_EQ (pin, c.pin < 0 ? nullptr : aBlock.XgetOutputIO (c.pin)) << "x " << c.x;
    }

    // The transmitter and receiver lists line up with the blocks.
    XDanteHorTransmitterEditor transmitters (&container);
    XDanteVerReceiverEditor receivers (&container);
    // The sizes are set before instantiating because the lists keep their breadth, here 150, and
    // work out only their length from the devices.
    transmitters.setSize (230, 150);
    receivers.setSize (150, 170);
    transmitters.XinstantiateContainerGUIComponent();
    receivers.XinstantiateContainerGUIComponent();

    // Headers start at the block's edge, 10 before its first channel: 130 here against the matrix
    // margin of 140, and 180 against 190 for B.
    EXPECT_EQ (viewOf<XDVDanteHorTransmitterGUIComponent> (transmitters, none).getBounds(), juce::Rectangle<int> (130, 0, 50, 150));
    EXPECT_EQ (viewOf<XDVDanteHorTransmitterGUIComponent> (transmitters, b).getBounds(), juce::Rectangle<int> (180, 0, 50, 150));
    EXPECT_EQ (viewOf<XDVDanteVerReceiverGUIComponent> (receivers, b).getBounds(), juce::Rectangle<int> (0, 100, 150, 70));
    EXPECT_EQ (transmitters.getBounds(), juce::Rectangle<int> (0, 0, 250, 150)) << "the row plus 20";
    EXPECT_EQ (receivers.getBounds(), juce::Rectangle<int> (0, 0, 150, 190)) << "the column plus 20";
}

TEST_F (Matrix, AHeaderListTakesItsBreadthFromItsSizeWithinFiftyToSixHundred)
{
    auto& a = addDevice ("A", 2, 2);
    XDanteHorTransmitterEditor transmitters (&container);
    transmitters.XinstantiateContainerGUIComponent();

    struct Case { int height, headerHeight; };

    // One height below the range, one inside it and one above. The header and the list itself must
    // both end at the limited value.
    for (const auto& c : { Case { 20, 50 }, Case { 200, 200 }, Case { 900, 600 } })
    {
        transmitters.XcontainerSizeChanged (300, c.height);
        EXPECT_EQ (viewOf<XDVDanteHorTransmitterGUIComponent> (transmitters, a).getHeight(), c.headerHeight) << c.height;
        EXPECT_EQ (transmitters.getHeight(), c.headerHeight) << c.height;
    }
}

TEST_F (Matrix, AClickLinksTheTransmitChannelOfAnotherDeviceUnderIt)
{
    XDanteDetailConnectionEditor matrix (&container);
    matrix.XinstantiateContainerGUIComponent();
    auto& a = addDevice ("A", 2, 8);
    auto& b = addDevice ("B", 3, 2);
    auto& aBlock = viewOf<XDVDanteDetailGUIComponent> (matrix, a);
    auto& bBlock = viewOf<XDVDanteDetailGUIComponent> (matrix, b);

    // B's receive row 1 against A's transmit column 5.
    auto* bRow = bBlock.XgetInputIO (1);
    ASSERT_NE (bRow, nullptr);
    // For a receive row only x selects the partner: 10 + 65 + 6 = 81 lies in A's column 5, which
    // covers 75 to 87. The y of 0 lies outside the channels and plays no part.
    matrix.XguiComponentDanteConnectionRequestHandler (bRow, 10 + 5 * 13 + 6, 0);

    const auto& links = a.XgetOutputPoint (5)->getOutputLinks();
    ASSERT_EQ (links.size(), 1);
    // The link runs from transmitter to receiver even though the request came from the receiving
    // pin.
    EXPECT_EQ (links[0]->getSourceID(), a.XgetComponentID());
    EXPECT_EQ (links[0]->getDestinationID(), b.XgetComponentID());
    EXPECT_EQ (links[0]->XgetDestinationIO(), b.XgetInputPoint (1));

    // A transmit column finds the receive row of the other device under it.
    auto* bColumn = bBlock.XgetOutputIO (0);
    // For a transmit column y decides instead: 10 + 13 + 2 = 25 falls in A's receive row 1, which
    // covers 23 to 35.
    matrix.XguiComponentDanteConnectionRequestHandler (bColumn, 0, 10 + 13 + 2);
    ASSERT_EQ (b.XgetOutputPoint (0)->getOutputLinks().size(), 1);
    EXPECT_EQ (b.XgetOutputPoint (0)->getOutputLinks()[0]->XgetDestinationIO(), a.XgetInputPoint (1));

    // A's own columns cross A's rows: nothing there.
    auto* aRow = aBlock.XgetInputIO (0);
    matrix.XguiComponentDanteConnectionRequestHandler (aRow, 10 + 13, 0);
    EXPECT_TRUE (a.XgetOutputPoint (1)->getOutputLinks().isEmpty());

    XGUIComponent* found = nullptr;
    // B's columns start at 10 + 130 = 140, so 153 is the first pixel of its column 1. The pin
    // comes back through the last argument.
    matrix.XguiComponentDanteLocateIOObjectRequestHandler (aRow, 140 + 13, 0, found);
    EXPECT_EQ (found, bBlock.XgetOutputIO (1));
    EXPECT_TRUE (b.XgetOutputPoint (1)->getOutputLinks().isEmpty()) << "locating links nothing";
}

TEST_F (Matrix, AWrongPinIsLoggedAndLinksNothing)
{
    XDanteDetailConnectionEditor matrix (&container);
    matrix.XinstantiateContainerGUIComponent();
    auto& a = addDevice ("A", 2, 2);
    auto& aBlock = viewOf<XDVDanteDetailGUIComponent> (matrix, a);

    XLogCapture log (1);
    // The block is a component but not a pin. Position 15, 15 lies within A's first column and
    // row, so the refusal is due to the object and not to the place.
    matrix.XguiComponentDanteConnectionRequestHandler (&aBlock, 15, 15);
    // Starts out non-null so that the last check proves the handler clears the result when it
    // refuses a request.
    XGUIComponent* found = &aBlock;
    matrix.XguiComponentDanteLocateIOObjectRequestHandler (nullptr, 15, 15, found);

    EXPECT_TRUE (log.hasMessage ("XDanteDetailConnectionEditor::XguiComponentDanteConnectionRequestHandler: invalid IO object. Skipped!"));
    EXPECT_TRUE (log.hasMessage ("XDanteDetailConnectionEditor::XguiComponentDanteLocateIOObjectRequestHandler: invalid IO object. Skipped!"));
    EXPECT_EQ (found, nullptr);
}
