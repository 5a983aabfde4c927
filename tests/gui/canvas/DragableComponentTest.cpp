/*
 * Checks which calls a draggable canvas component makes when it is pressed, dragged, released or
 * double-clicked, and which of them reach its listener. The fixture ties a model, the component
 * and a recording listener to one journal, so the order of the journal lines is the order of the
 * calls. Two tests hand ready-made mouse events straight to the component; the last sends input
 * through a real window, because JUCE has to start a drag there. Drag state and style resources
 * are shared beyond a single test, so the fixture's destructor resets the one and releases the
 * other.
 */
#include "CanvasTestObjects.h"
#include "XComponentTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"

#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XNamedComponent.h"

#include <gtest/gtest.h>

namespace
{
    using XTestNamed = XWholeElement<XNamedComponent>;
    using M = juce::ModifierKeys;

    class GUIDragableComponent : public ::testing::Test
    {
    protected:
        GUIDragableComponent()
        {
            XGUIStyle::XbuildSharedResources();
            model.XobjectInitialize();
            model.setSize (100, 50);
            component.XobjectInitialize();
            component.XrefreshFromDataModel();
            component.XaddGUIComponentListener (&editor);
        }

        ~GUIDragableComponent() override
        {
            // The flag outlives the fixture, so a drag test that stops early would otherwise leave
            // the next test with a drag in progress.
            CanvasDragState::componentDragInProgress() = false;
            XGUIStyle::XreleaseSharedResources();
        }

        /** What the gesture made the component and its listener do, without the listener's name. */
        juce::StringArray run (const std::function<void()>& gesture)
        {
            journal.clear();
            gesture();
            juce::StringArray calls;

            // A line such as "editor select" comes out as "select", while "control down" lacks the
            // prefix, gives an empty remainder and is kept whole.
            for (const auto& line : journal)
                calls.add (line.fromFirstOccurrenceOf ("editor ", false, false).isEmpty() ? line
                                                                                           : line.fromFirstOccurrenceOf ("editor ", false, false));
            return calls;
        }

        juce::MouseEvent event (juce::Point<float> now, M modifiers = M::leftButtonModifier)
        {
            const auto time = juce::Time::getCurrentTime();
            // The press point stays at (20, 20) as the mouse-down position, so a current point of
            // (25, 20) reads as a drag by (5, 0). The last argument marks the event as dragged
            // whenever the two points differ.
            return { juce::Desktop::getInstance().getMainMouseSource(), now, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &component, &component, time, press, time, 1, now != press };
        }

        // Members are built in this order and destroyed in reverse: JUCE must be running before a
        // component exists, and the journal and model must outlive the component that refers to
        // them.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::StringArray journal;
        XTestNamed model;
        XTestDragableComponent component { &model, journal };
        XRecordingGUIComponentListener editor { "editor", journal };
        const juce::Point<float> press { 20.0f, 20.0f };
    };
}

//==============================================================================
TEST_F (GUIDragableComponent, TheModeAndCtrlDecideWhereGesturesGo)
{
    struct Case
    {
        const char* name;
        int mode;
        bool selected;
        int gesture;   // 0 down, 1 up, 2 drag, 3 double click
        M modifiers;
        juce::StringArray expected;
    };

    // With ctrl held, mode 1 falls back to the moving gestures: the press toggles the selection
    // and begins a move, the drag moves and the release ends the move.
    const auto ctrlLeft = M (M::leftButtonModifier | M::ctrlModifier);

    const Case cases[] {
        { "design press", 0, false, 0, M::leftButtonModifier, { "select", "move begin" } },
        { "operating press", 1, false, 0, M::leftButtonModifier, { "control down", "operate press" } },
        { "operating press with ctrl", 1, false, 0, ctrlLeft, { "toggle", "move begin" } },
        { "operating press on a selected widget", 1, true, 0, M::leftButtonModifier, { "control down", "operate press" } },
        { "operating right press on a selected widget", 1, true, 0, M::rightButtonModifier, { "select" } },
        // The menu button never operates: a press selects (and opens the menu), its release does nothing more.
        { "operating right press", 1, false, 0, M::rightButtonModifier, { "select" } },
        { "operating release", 1, false, 1, M::leftButtonModifier, { "control up" } },
        { "operating right release on a selected widget", 1, true, 1, M::rightButtonModifier, {} },
        { "operating right release", 1, false, 1, M::rightButtonModifier, {} },
        { "operating right drag", 1, false, 2, M::rightButtonModifier, {} },
        { "operating right double click", 1, false, 3, M::rightButtonModifier, {} },
        { "operating release with ctrl", 1, false, 1, ctrlLeft, { "move end" } },
        { "design drag", 0, false, 2, M::leftButtonModifier, { "move by 5 0 0 0" } },
        { "operating drag", 1, false, 2, M::leftButtonModifier, { "control drag" } },
        { "operating drag with ctrl", 1, false, 2, ctrlLeft, { "move by 5 0 0 0" } },
        { "operating double click", 1, false, 3, M::leftButtonModifier, { "control double click" } },
        { "design double click", 0, false, 3, M::leftButtonModifier, { "open" } },
    };

    for (const auto& c : cases)
    {
        component.XsetOperatingMode (c.mode, 1);
        component.XGUIComponent::XsetSelected (c.selected);
        // Each gesture gets the same event, 5 pixels right of the press; only the moving drags
        // show that distance, as "move by 5 0 0 0".
        const auto e = event (press + juce::Point<float> (5.0f, 0.0f), c.modifiers);

        const auto calls = run ([&]
        {
            switch (c.gesture)
            {
                case 0:  component.mouseDown (e); break;
                case 1:  component.mouseUp (e); break;
                case 2:  component.mouseDrag (e); break;
                default: component.mouseDoubleClick (e); break;
            }
        });

        EXPECT_EQ (calls, c.expected) << c.name << ": " << calls.joinIntoString (", ");
    }
}

TEST_F (GUIDragableComponent, ChildEventsActAsDesignGestures)
{
    const auto e = event (press + juce::Point<float> (5.0f, 0.0f));

    // The numbers select the gesture: 1 is a press, 3 a drag, 2 a double click and 0 a release; 9
    // is none of these and must do nothing.
    component.XsetOperatingMode (0, 1);
    EXPECT_EQ (run ([&] { component.XhandleChildMouseEvent (1, e); }), (juce::StringArray { "select", "move begin" }));
    EXPECT_EQ (run ([&] { component.XhandleChildMouseEvent (3, e); }), juce::StringArray ("move by 5 0 0 0"));
    EXPECT_EQ (run ([&] { component.XhandleChildMouseEvent (2, e); }), juce::StringArray ("child double click"));
    EXPECT_EQ (run ([&] { component.XhandleChildMouseEvent (0, e); }), juce::StringArray ("move end"));
    EXPECT_EQ (run ([&] { component.XhandleChildMouseEvent (9, e); }), juce::StringArray());

    component.XsetOperatingMode (1, 1);
    EXPECT_EQ (run ([&] { component.XhandleChildMouseEvent (2, e); }), juce::StringArray ("open"));
}

TEST_F (GUIDragableComponent, ADragInMode2CarriesThisAndTheSelectedComponentsOnce)
{
    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    window.addAndMakeVisible (component);
    component.setBounds (10, 10, 100, 50);
    component.XsetOperatingMode (2, 1);

    XTestNamed otherModel;
    otherModel.XobjectInitialize();
    XTestDragableComponent other (&otherModel, journal);
    // Only the other component is in the listener's selection. The expected list still starts with
    // the pressed one, so the drag itself puts it there.
    editor.selection.add (&other);

    // A real press and drag through the window: a drag only starts from a dragging mouse.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    // In the window's coordinates the component covers x 10 to 110 and y 10 to 60, so (40, 30)
    // lands on it, and so does the later point (55, 30).
    const juce::Point<float> at (40.0f, 30.0f);
    peer->handleMouseEvent (source, at, M(), 1.0f, 0.0f, time);
    peer->handleMouseEvent (source, at, M::leftButtonModifier, 1.0f, 0.0f, time + 10);
    journal.clear();
    peer->handleMouseEvent (source, at + juce::Point<float> (15.0f, 0.0f), M::leftButtonModifier, 1.0f, 0.0f, time + 20);

    EXPECT_EQ (journal, juce::StringArray ("editor collect"));
    EXPECT_EQ (CanvasDragState::getDraggedComponents(), (juce::Array<XGUIComponent*> { &component, &other }));
    EXPECT_TRUE (component.isDragAndDropActive());
    auto* payload = XDragAndDropData::fromDescription (component.getCurrentDragDescription());
    ASSERT_NE (payload, nullptr);
    EXPECT_EQ (payload->XgetKind(), CanvasDragState::componentsDragKind);
    // The addresses are compared: the payload points at the shared list itself and holds no copy
    // of it.
    EXPECT_EQ (payload->XgetObject(), &CanvasDragState::getDraggedComponents());

    journal.clear();
    component.XstartSelectionDrag();
    EXPECT_TRUE (journal.isEmpty()) << "a second start before the release does nothing";

    // No button in the modifiers means the release. The message loop then gets 50 ms to finish the
    // drag before the flag is read.
    peer->handleMouseEvent (source, at + juce::Point<float> (15.0f, 0.0f), M(), 1.0f, 0.0f, time + 30);
    pumpFor (50);
    EXPECT_FALSE (CanvasDragState::componentDragInProgress()) << "the release ends it";
    window.removeChildComponent (&component);
}
