/*
 * Drives pins, cables and their owning components on a canvas double and checks both sides of each
 * action: the links in the model and the pins and cables that show them. Most tests place modules
 * with addModule, then either connect them directly or fill the shared list of dragged pins and
 * call the target's hover and drop methods by hand. The listener writes each call into a journal,
 * which lets a test check the requests made and their order. The last test stands apart, with a
 * card device and its own fixture objects.
 */
#include "PinTestObjects.h"
#include "XLogCapture.h"
#include "../../model/XCardDeviceTestObjects.h"

#include "gui/canvas/XGUICardConnectivityComponent.h"

namespace
{
    class GUIPins : public XPinFixture
    {
    protected:
        /** The journal lines from the first that starts with `from` on. */
        int count (const juce::String& line) const
        {
            // Entries are compared as whole lines, so an entry with any further text is not
            // counted.
            int n = 0;

            for (const auto& entry : journal)
                n += entry == line ? 1 : 0;

            return n;
        }

        // Describes an input's link as "source component ID:output index", or "none" without a
        // link. It reads the model alone, so the canvas side has to be checked separately.
        static juce::String endsOf (const XIO& input)
        {
            auto* link = input.getInputLink();

            if (link == nullptr)
                return "none";

            return juce::String (link->getSourceID()) + ":" + juce::String (link->getSourceIndex());
        }
    };

    /** A connectivity component that stands its pins in the routing matrix. */
    class XMatrixComponent final : public XGUIConnectivityComponent
    {
    public:
        explicit XMatrixComponent (XComponent* modelToShow) : XGUIConnectivityComponent (modelToShow)
        {
            // Sides and margins are set in the constructor because show() initialises and
            // refreshes the view right afterwards, and the pins are to be laid out with them.
            setPinSides (ConnectivityPinLayout::matrix, ConnectivityPinLayout::matrix);
            setMargins (100, 35);
        }
    };
}

//==============================================================================
TEST_F (GUIPins, ThreeSelectedOutputsDroppedOnAnInputMakeThreeLinksInOneUndoStep)
{
    auto* a = addModule ({ 40, 40, 100, 100 }, 0, 3, "A");
    auto* b = addModule ({ 300, 40, 100, 120 }, 7, 0, "B");
    // This selects the pins and has their owner fill the shared drag list. Each selected point
    // gets its distance from the first, and that offset later picks its partner at the target.
    startPinDrag (*a, { a->XgetOutputIO (0), a->XgetOutputIO (1), a->XgetOutputIO (2) }, XIO::output);

    EXPECT_EQ (modelOf (*a).XgetOutputPoint (1)->getSelectionOffset(), 1);
    EXPECT_EQ (modelOf (*a).XgetOutputPoint (2)->getSelectionOffset(), 2);

    // On input 5 the third partner (7) is missing: the hover refuses, nothing lights.
    auto* target5 = b->XgetInputIO (5);
    EXPECT_FALSE (target5->isInterestedInDragSource (dragOf (*a->XgetOutputIO (0))));
    EXPECT_FALSE (b->XgetInputIO (5)->XisDropHighlighted());
    EXPECT_FALSE (b->XgetInputIO (6)->XisDropHighlighted());

    // The offsets 0, 1 and 2 lead from input 4 to inputs 4, 5 and 6. Input 6 is the last of the
    // seven, so this is the highest target that can take all three.
    auto* target = b->XgetInputIO (4);
    const auto drag = dragOf (*a->XgetOutputIO (0));
    ASSERT_TRUE (target->isInterestedInDragSource (drag));

    for (int i : { 4, 5, 6 })
        EXPECT_TRUE (b->XgetInputIO (i)->XisDropHighlighted()) << "partner " << i;

    // Cleared here so that the first and last entries checked below belong to the drop itself.
    journal.clear();
    target->itemDropped (drag);

    for (int i : { 4, 5, 6 })
    {
        EXPECT_EQ (endsOf (*modelOf (*b).XgetInputPoint (i)),
                   juce::String (modelOf (*a).XgetComponentID()) + ":" + juce::String (i - 4));
        EXPECT_FALSE (b->XgetInputIO (i)->XisDropHighlighted());

        auto* pin = a->XgetOutputIO (i - 4);
        ASSERT_EQ (pin->getOutputLinks().size(), 1);
        EXPECT_EQ (pin->getOutputLinks()[0]->getDestOwner(), b);
        EXPECT_EQ (b->XgetInputIO (i)->getInputLink(), pin->getOutputLinks()[0]) << "the cable is registered at its end";
        EXPECT_TRUE (editor.children.contains (pin->getOutputLinks()[0])) << "and drawn on the canvas";
    }

    EXPECT_EQ (count ("editor undo open"), 1) << journal.joinIntoString (", ");
    EXPECT_EQ (count ("editor undo close"), 1);
    // With the opening first and the closing last, everything the drop reported lies inside the
    // one undo group.
    EXPECT_EQ (journal[0], "editor undo open");
    EXPECT_EQ (journal[journal.size() - 1], "editor undo close");

    project->XperformUndoAction();

    for (int i : { 4, 5, 6 })
    {
        EXPECT_EQ (endsOf (*modelOf (*b).XgetInputPoint (i)), "none");
        EXPECT_TRUE (a->XgetOutputIO (i - 4)->getOutputLinks().isEmpty());
        EXPECT_EQ (b->XgetInputIO (i)->getInputLink(), nullptr);
    }

    // addModule clears the undo buffer, so the drop's group was the only entry and a single undo
    // must leave nothing behind.
    EXPECT_TRUE (project->XisUndoBufferEmpty()) << "the three links were one step";
}

TEST_F (GUIPins, TheHoverRefusesPinsOfOneOwnerATargetNotEditableAndComponentDrags)
{
    auto* a = addModule ({ 40, 40, 100, 80 }, 1, 1, "A");
    auto* b = addModule ({ 300, 40, 100, 80 }, 1, 1, "B");
    startPinDrag (*a, { a->XgetOutputIO (0) }, XIO::output);
    const auto drag = dragOf (*a->XgetOutputIO (0));

    EXPECT_FALSE (a->XgetInputIO (0)->isInterestedInDragSource (drag)) << "no cable inside one component";
    // The same pins with payload kind 7 instead of the 8 that dragOf uses by default are refused.
    EXPECT_FALSE (b->XgetInputIO (0)->isInterestedInDragSource (dragOf (*a->XgetOutputIO (0), 7)));
    EXPECT_FALSE (b->XgetOutputIO (0)->isInterestedInDragSource (drag)) << "output to output";

    // The second argument is the one that switches editing: 0 makes the pins refuse, and 1 below
    // makes them accept the same drag again.
    b->XsetOperatingMode (0, 0);
    EXPECT_FALSE (b->XgetInputIO (0)->isInterestedInDragSource (drag));
    // The drop is called although the hover refused, which shows that itemDropped does its own
    // check and does not rely on the hover having run.
    b->XgetInputIO (0)->itemDropped (drag);
    EXPECT_EQ (endsOf (*modelOf (*b).XgetInputPoint (0)), "none") << "a drop on a pin not editable does nothing";

    b->XsetOperatingMode (0, 1);
    EXPECT_TRUE (b->XgetInputIO (0)->isInterestedInDragSource (drag));
    b->XgetInputIO (0)->itemDropped (drag);
    ASSERT_NE (endsOf (*modelOf (*b).XgetInputPoint (0)), "none");

    auto* c = addModule ({ 300, 200, 100, 80 }, 1, 1, "C");
    // The drag list is shared, so starting this drag replaces A's pin with C's. B's input still
    // holds the cable dropped above, which is the reason for the refusal.
    startPinDrag (*c, { c->XgetOutputIO (0) }, XIO::output);
    EXPECT_FALSE (b->XgetInputIO (0)->isInterestedInDragSource (dragOf (*c->XgetOutputIO (0))))
        << "an input takes one cable";
}

TEST_F (GUIPins, APressAsksToSelectThePinAndASelectedPinSelectsItsCablesEnds)
{
    auto* a = addModule ({ 40, 40, 100, 80 }, 0, 1, "A");
    auto* b = addModule ({ 300, 40, 100, 80 }, 1, 0, "B");
    auto* pin = a->XgetOutputIO (0);

    journal.clear();
    pin->mouseDown (eventAt (*pin, { 2, 2 }, { 2, 2 }));
    // The pin only asks; the selection itself is made by the editor double, which selects the pin
    // alone when the request arrives.
    EXPECT_EQ (journal, juce::StringArray ({ "editor begin", "editor pin select", "editor end" }));
    EXPECT_TRUE (pin->XisSelected());

    journal.clear();
    // The pin is still selected from the press above, so this toggle deselects it in the editor
    // double.
    pin->mouseDown (eventAt (*pin, { 2, 2 }, { 2, 2 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (journal, juce::StringArray ({ "editor begin", "editor pin toggle", "editor end" }));

    journal.clear();
    pin->mouseDown (eventAt (*pin, { 2, 2 }, { 2, 2 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (journal.isEmpty()) << "a pin has no menu";

    auto* cable = connect (*a, 0, *b, 0);
    ASSERT_NE (cable, nullptr);
    journal.clear();
    // Selecting the pin at either end of a cable is passed on to the cable's end; here it is the
    // input's end.
    b->XgetInputIO (0)->XsetSelected (true);
    EXPECT_EQ (journal, juce::StringArray ({ "editor cable end select" }));

    journal.clear();
    b->XgetInputIO (0)->XsetSelected (false);
    EXPECT_EQ (journal, juce::StringArray ({ "editor cable end deselect" }));
}

TEST_F (GUIPins, ALoopIsRefusedWithTheWarningAndLeavesNoCableMarkedEvenTwiceWithinAMillisecond)
{
    auto* a = addModule ({ 40, 40, 100, 80 }, 1, 1, "A");
    auto* b = addModule ({ 300, 40, 100, 80 }, 1, 1, "B");
    auto* forward = connect (*a, 0, *b, 0);
    ASSERT_NE (forward, nullptr);
    startPinDrag (*b, { b->XgetOutputIO (0) }, XIO::output);
    const auto drag = dragOf (*b->XgetOutputIO (0));
    auto* target = a->XgetInputIO (0);
    // The hover accepts a pin that would close the loop A to B to A; the loop is found only when
    // the pin is dropped.
    ASSERT_TRUE (target->isInterestedInDragSource (drag));

    target->itemDropped (drag);
    ASSERT_TRUE (target->isInterestedInDragSource (drag));
    // The second drop follows at once and needs a walk mark of its own. XWalkingModule answers
    // true for a mark it has already seen, so a repeated mark would make the walk report no loop
    // and let the link in.
    target->itemDropped (drag);

    ASSERT_EQ (presenter.shown.size(), 2u);

    for (const auto& box : presenter.shown)
    {
        EXPECT_EQ (box.message, "Signal loop has been detected!  Cannot add in such link.");
        EXPECT_EQ (box.icon, XMessageBoxPresenter::Icon::warning);
    }

    EXPECT_TRUE (modelOf (*b).XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_TRUE (b->XgetOutputIO (0)->getOutputLinks().isEmpty());
    // Black and a thickness of 1 are the unmarked look, so the loop marking has been taken back by
    // the time the drop returns.
    EXPECT_EQ (forward->getStrokeFill().colour, juce::Colours::black);
    EXPECT_EQ (forward->getStrokeType().getStrokeThickness(), 1.0f);
    EXPECT_FALSE (target->XisDropHighlighted());

    // Without the loop the same drag connects.
    forward->XdeleteDataModelLink();
    ASSERT_TRUE (target->isInterestedInDragSource (drag));
    target->itemDropped (drag);
    EXPECT_EQ (endsOf (*modelOf (*a).XgetInputPoint (0)), juce::String (modelOf (*b).XgetComponentID()) + ":0");
    EXPECT_EQ (presenter.shown.size(), 2u);
}

TEST_F (GUIPins, TheLoopWalkMarksTheCablesOnTheLoopAndUnmarksThemWithHighlightOff)
{
    auto* a = addModule ({ 40, 40, 100, 80 }, 1, 1, "A");
    auto* b = addModule ({ 200, 40, 100, 80 }, 1, 1, "B");
    auto* c = addModule ({ 360, 40, 100, 80 }, 1, 1, "C");
    auto* ab = connect (*a, 0, *b, 0);
    auto* bc = connect (*b, 0, *c, 0);

    // False means that the walk from A reached C. The second argument turns the marking on, and
    // both cables on the way become red and 4 thick.
    EXPECT_FALSE (a->XcheckSignalLoop (c, true, 1000001)) << "c lies downstream of a";
    EXPECT_EQ (ab->getStrokeFill().colour, juce::Colours::red);
    EXPECT_EQ (bc->getStrokeType().getStrokeThickness(), 4.0f);

    // Unmarking is another walk over the same cables with the marking off, and it too answers
    // false because the loop is still there. Each walk here is given a new mark.
    EXPECT_FALSE (a->XcheckSignalLoop (c, false, 1000002));
    EXPECT_EQ (ab->getStrokeFill().colour, juce::Colours::black);
    EXPECT_EQ (bc->getStrokeType().getStrokeThickness(), 1.0f);

    // C has no outgoing cable, so the walk ends without reaching A and has nothing to mark.
    EXPECT_TRUE (c->XcheckSignalLoop (a, true, 1000003));
    EXPECT_EQ (ab->getStrokeFill().colour, juce::Colours::black) << "no loop marks nothing";
}

//==============================================================================
TEST_F (GUIPins, PinsStandAlongTheEdgesAndTheComponentIsTallEnoughForThem)
{
    // A height of 30 is too little for three rows of pins, so the refresh has to raise it. The
    // inputs decide, being more than the outputs.
    auto* view = addModule ({ 20, 20, 100, 30 }, 3, 2, "M");

    EXPECT_EQ (view->getHeight(), 80) << "10 x (3 + 1) + 35, raised from 30";

    EXPECT_EQ (view->XgetInputIO (0)->getBounds(), juce::Rectangle<int> (3, 35, 15, 10));
    EXPECT_EQ (view->XgetInputIO (2)->getBounds(), juce::Rectangle<int> (3, 55, 15, 10));
    EXPECT_EQ (view->XgetOutputIO (0)->getBounds(), juce::Rectangle<int> (82, 35, 15, 10));
    EXPECT_EQ (view->XgetOutputIO (1)->getBounds(), juce::Rectangle<int> (82, 45, 15, 10));

    // Canvas positions add the view's origin (20, 20) to the pin's bounds. An output's cable end
    // lies 8 pixels beyond the pin's right edge, an input's at the left edge, and both 10 below
    // the pin's top: output 1 gives x 125 and y 75.
    int x = 0, y = 0;
    ASSERT_TRUE (view->XgetOutputPointContainerPosition (1, x, y));
    EXPECT_EQ (juce::Point<int> (x, y), juce::Point<int> (20 + 82 + 15 + 8, 20 + 45 + 10));
    ASSERT_TRUE (view->XgetInputPointContainerPosition (2, x, y));
    EXPECT_EQ (juce::Point<int> (x, y), juce::Point<int> (23, 85));

    ASSERT_TRUE (view->XgetOutputPointContainerStartPosition (1, x, y));
    EXPECT_EQ (juce::Point<int> (x, y), juce::Point<int> (102, 65)) << "the pin's corner";
    ASSERT_TRUE (view->XgetInputPointContainerStartPosition (0, x, y));
    EXPECT_EQ (juce::Point<int> (x, y), juce::Point<int> (23, 55));

    XLogCapture log;
    // With three inputs and two outputs, 3 and 2 are the first indices past the end. The methods
    // answer false for them.
    EXPECT_FALSE (view->XgetInputPointContainerStartPosition (3, x, y));
    EXPECT_FALSE (view->XgetOutputPointContainerPosition (2, x, y));
    EXPECT_TRUE (loggedAt (log, 1, "XGUIConnectivityComponent::XgetOutputPointContainerPosition: Error getting Output Point index:2"));

    auto& model = modelOf (*view);
    // A second view of the same model, so the matrix has the same two outputs. They take x 100 to
    // 112 and 113 to 125.
    auto* matrix = show<XMatrixComponent> (model);

    struct Case { int x; int output; };

    // An output of -1 stands for no pin, where the lookup must return null: 99 is left of the
    // margin and 126 is past the second column.
    for (const auto& c : { Case { 100, 0 }, Case { 112, 0 }, Case { 113, 1 }, Case { 99, -1 }, Case { 126, -1 } })
        EXPECT_EQ (matrix->XgetOutputIOAtPosition (c.x), c.output < 0 ? nullptr : matrix->XgetOutputIO (c.output)) << c.x;
}

TEST_F (GUIPins, PinLabelsAreDrawnBesideThePins)
{
    auto* view = addModule ({ 20, 20, 120, 60 }, 2, 1, "M");
    // The labels are set on the model after the view was built, so painting has to pick up the new
    // text.
    modelOf (*view).XgetInputPoint (0)->xsetLabel ("In");
    modelOf (*view).XgetOutputPoint (0)->xsetLabel ("Out");
    view->repaint();

    const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    // One bright pixel anywhere in the area counts as text. The limit of 0.8 leaves room for
    // antialiased glyphs that never reach full white.
    const auto whiteIn = [&image] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                    return true;

        return false;
    };

    // Input pins cover x 3 to 18, so this area starts at the pin's right edge. The output pin
    // starts at 120 - 3 - 15 = 102, where the next area ends. The second input's row begins at y
    // 45.
    EXPECT_TRUE (whiteIn ({ 18, 34, 30, 10 })) << "the input label, right of its pin";
    EXPECT_TRUE (whiteIn ({ 70, 34, 32, 10 })) << "the output label, left of its pin";
    EXPECT_FALSE (whiteIn ({ 18, 44, 40, 10 })) << "no label for the unlabelled input";
}

//==============================================================================
TEST_F (GUIPins, ARebuildKeepsThePinsOfPointsThatStayWithTheirCables)
{
    auto* a = addModule ({ 40, 40, 100, 80 }, 0, 2, "A");
    auto* c = addModule ({ 300, 40, 100, 80 }, 3, 0, "C");
    auto* first = c->XgetInputIO (0);
    auto* third = c->XgetInputIO (2);
    auto* firstCable = connect (*a, 0, *c, 0);
    auto* thirdCable = connect (*a, 1, *c, 2);

    journal.clear();
    // The points at 0 and 2 stay, so their pins must be the same objects after the rebuild, with
    // the third moving down to index 1. Only the pin of the removed point is reported.
    modelOf (*c).removeInput (1);
    c->XobtainDataFromModel();

    EXPECT_EQ (c->getInputCount(), 2);
    EXPECT_EQ (c->XgetInputIO (0), first);
    EXPECT_EQ (c->XgetInputIO (1), third);
    EXPECT_EQ (first->getInputLink(), firstCable);
    EXPECT_EQ (third->getInputLink(), thirdCable);
    EXPECT_EQ (count ("editor pin removed"), 1) << journal.joinIntoString (", ");

    // The new point stands at index 0, where the rebuild meets a pin of another point at once.
    // Both old pins are therefore dropped and all three made afresh, which brings the removals to
    // 1 + 2 = 3.
    modelOf (*c).insertInputAtFront();
    c->XobtainDataFromModel();

    ASSERT_EQ (c->getInputCount(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NE (c->XgetInputIO (i), nullptr);
        EXPECT_NE (c->XgetInputIO (i), first);
        EXPECT_NE (c->XgetInputIO (i), third);
        EXPECT_EQ (c->XgetInputIO (i)->getModelIO(), modelOf (*c).XgetInputPoint (i));
    }

    EXPECT_EQ (count ("editor pin removed"), 3) << "the walk stops at the first pin of another point";
    EXPECT_TRUE (a->XgetOutputIO (0)->getOutputLinks().isEmpty()) << "no pin keeps a cable of a removed pin";
}

TEST_F (GUIPins, APointWithoutCanvasClassLeavesAGapAndAtMost256PinsAreBuilt)
{
    auto* view = addModule ({ 40, 40, 100, 80 }, 2, 0, "M");
    // The view was built with two inputs before this point was added, so the rebuild below has to
    // be asked for.
    modelOf (*view).addPointWithoutCanvas (XIO::input);

    XLogCapture log;
    view->XobtainDataFromModel();

    // The point without a pin still counts and keeps its index with a null pin, so pin indices go
    // on matching point indices.
    EXPECT_EQ (view->getInputCount(), 3);
    EXPECT_NE (view->XgetInputIO (1), nullptr);
    EXPECT_EQ (view->XgetInputIO (2), nullptr);
    EXPECT_TRUE (loggedAt (log, 1, "XGUIConnectivityComponent::xreConstructIOPoints: Error creating GUI IO object"));

    auto* large = addModule ({ 40, 200, 100, 80 }, 300, 0, "L");
    // Of the 300 points the first 256 get pins, so 255 is the last valid index and 256 answers
    // null.
    EXPECT_EQ (large->getInputCount(), 256);
    EXPECT_NE (large->XgetInputIO (255), nullptr);
    EXPECT_EQ (large->XgetInputIO (256), nullptr);
}

//==============================================================================
TEST (GUICardPins, EachSlotCardsPinsGetALabelAndARefusedCardKeepsTheSlot)
{
    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    XFakeMessageBoxPresenter presenter;
    XCardDeviceFixture fixture;
    // The creator gets its context as a void pointer, which dynamic_cast cannot start from, so it
    // is first cast back to XBaseObject and then tested for XComponent.
    XScopedClassRegistration pins { "XGUISystemAudioIO", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XGUIIO> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
    } };

    auto* device = fixture.add (CardTestDefinitions::limitedRack);
    // Slot indices count from 0 while the label and tooltip count from 1, so index 2 is shown as
    // S3.
    ASSERT_TRUE (device->XsetSlotCardByID (2, CardTestDefinitions::audioIn8));
    device->setPosition (10, 10);
    device->setSize (200, 160);

    // Declared after the fixture that owns the device, the view is destroyed before the model it
    // shows.
    XGUICardConnectivityComponent view (device);
    view.XobjectInitialize();
    view.XrefreshFromDataModel();

    ASSERT_EQ (view.getInputSlotLabels().size(), 1);
    auto* label = view.getInputSlotLabels()[0];
    EXPECT_EQ (label->getText(), "S3");
    // The label starts at x 100 - 29 = 71 and ends at 99, just left of the view's middle, with its
    // top at y 35 where the pins start.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (200 / 2 - 29, 35, 28, 79));
    EXPECT_EQ (label->getTooltip(), "Option Card Slot 3: " + device->XgetSlotCardName (2));
    EXPECT_TRUE (device->XgetSlotCardName (2).isNotEmpty());
    EXPECT_EQ (view.getLabelColour(), juce::Colours::black);

    // Together with the card already in the rack this one would pass the limit of 8 that the
    // message names, so the setter answers false and shows one box.
    EXPECT_FALSE (view.XsetPropertyValue (XGUICardConnectivityComponent::firstSlotProperty, "Audio In 4"));
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, "Number of Analog Input points has reached device maximum limit of 8. "
                                           "Cannot add in card with more Analog points.");
    // Slot 0 held no card before the attempt, so its name has to be empty still.
    EXPECT_TRUE (device->XgetSlotCardName (0).isEmpty()) << "the slot keeps its card";
}
