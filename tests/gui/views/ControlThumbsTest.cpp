/*
 * Drives slider thumbs, graph thumbs and a combo box with synthetic mouse events and checks what
 * they report, draw and let through. Slider thumbs report to a widget whose bench keeps a journal,
 * and graph thumbs report to a recording owner, so most tests compare whole lists of journal
 * lines, including their order. Later drags wait in a shared mouse-move filter, so timing tests
 * pump the message loop before reading the journal again. Reading the journal empties it, and each
 * check therefore covers just what happened since the previous read. The benches delete the filter
 * instance when they end, so no waiting drag reaches the next test.
 */
#include "ControlWidgetTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"

#include "gui/views/ControlGraphThumbOwner.h"
#include "gui/views/XControlComboBox.h"
#include "gui/views/XControlGraphThumb.h"
#include "gui/views/XControlSliderThumb.h"

#include "XLogCapture.h"

namespace
{
    using M = juce::ModifierKeys;

    const M ctrlLeft (M::leftButtonModifier | M::ctrlModifier);

    /** A widget in design mode with a thumb of a kind on it. */
    struct ThumbBench : ControlWidgetBench
    {
        // The setup itself may write to the journal, so the last step empties it and a test starts
        // from a clean list. The thumb keeps to 30 by 30 at (10, 5) of the widget, and the
        // coordinates in the hit and tint tests depend on that.
        explicit ThumbBench (int kind, bool readOnly = false)
        {
            makeWidget (0);
            thumb = std::make_unique<XControlSliderThumb> (kind, widget.get(), readOnly);
            thumb->setThumbSize (30, 30);
            thumb->setThumbPosition (10, 5);
            widget->addAndMakeVisible (*thumb);
            takeCalls();
        }

        // The thumb goes first, while the widget it was given and the filter both still exist. The
        // widget belongs to the base class and is destroyed after this body.
        ~ThumbBench()
        {
            thumb.reset();
            XMouseMoveEventFilter::XdeleteInstance();
        }

        // Builds an event whose press position is always `press`, so the drag distance a thumb
        // sees is `now - press`, whatever events came before. A drag to `press + (0, 16)` is thus
        // a move of 16 down.
        juce::MouseEvent at (juce::Point<float> now, M modifiers = M::leftButtonModifier, int clicks = 1)
        {
            return mouseEvent (*thumb, now, modifiers, clicks, press);
        }

        /** The widget's lines of the journal (its thumb actions and child events). */
        juce::StringArray widgetCalls()
        {
            juce::StringArray lines;

            for (const auto& line : takeCalls())
                if (line.startsWith ("widget "))
                    lines.add (line.fromFirstOccurrenceOf ("widget ", false, false));

            return lines;
        }

        // The middle of the 30 by 30 thumb, so a press also lands inside the circle of a rotary
        // kind.
        const juce::Point<float> press { 15.0f, 15.0f };
        std::unique_ptr<XControlSliderThumb> thumb;
    };

    /** The graph widget's side of its thumbs, noted in a journal. */
    struct RecordingGraphOwner final : public ControlGraphThumbOwner
    {
        // Writes action, type, item, band, x and y in that order. Action 0 is a press, 2 a drag
        // and 1 a release, as the expected lists below show.
        void XgraphThumbAction (int action, int type, int item, int band, double x, double y) override
        {
            calls.add ("action " + juce::StringArray { juce::String (action), juce::String (type), juce::String (item),
                                                       juce::String (band), juce::String (x), juce::String (y) }
                                       .joinIntoString (" "));
        }

        // The value goes to its own array instead of the text line, so tests can compare it with a
        // tolerance while still checking the order of the calls as strings.
        void XgraphThumbValueChanged (int type, int item, int band, double value) override
        {
            values.add (value);
            calls.add ("value " + juce::String (type) + " " + juce::String (item) + " " + juce::String (band));
        }

        juce::StringArray calls;
        juce::Array<double> values;
    };

    /** The shared style for as long as it lives. */
    struct SharedStyle
    {
        SharedStyle()   { XGUIStyle::XbuildSharedResources(); }
        ~SharedStyle()  { XGUIStyle::XreleaseSharedResources(); }
    };

    /** A graph thumb of a type centred on (150, 50) of a parent, enlarged. */
    struct GraphThumbBench
    {
        // The 4 and 2 are the item and band that come back in every journal line, as in "action 0
        // 0 4 2 150 50". The thumb is centred before it is enlarged, and enlarging has to keep
        // that centre.
        explicit GraphThumbBench (int type, bool readOnly = false)
            : thumb (type, &owner, readOnly, 4, 2)
        {
            parent.setSize (400, 200);
            parent.addAndMakeVisible (thumb);
            thumb.setCentre (150, 50);
            thumb.setEnlarged (true);
        }

        ~GraphThumbBench()
        {
            XMouseMoveEventFilter::XdeleteInstance();
        }

        // Unlike the slider bench, the press position is passed in, because a graph thumb acts
        // differently when pressed on its point or on one of its handles.
        juce::MouseEvent at (juce::Point<float> pressed, juce::Point<float> now, int clicks = 1)
        {
            return ControlWidgetBench::mouseEvent (thumb, now, M::leftButtonModifier, clicks, pressed);
        }

        // Members are destroyed in reverse order, so the thumb goes before its parent, its owner
        // and the shared style, and JUCE shuts down last. Keep the thumb at the end, as its
        // constructor also takes the address of the owner.
        juce::ScopedJuceInitialiser_GUI gui;
        SharedStyle style;
        RecordingGraphOwner owner;
        juce::Component parent;
        XControlGraphThumb thumb;
    };
}

//==============================================================================
TEST (ControlSliderThumb, TheClickCountSetsHowFinelyADragMoves)
{
    struct Case
    {
        const char* name;
        int kind, clicks;
        const char* expected;
    };

    // Every case drags 16 down, so the fourth number shows the divisor: 16 / 1 = 16 for one click,
    // 16 / 8 = 2 for two and 16 / 16 = 1 for three. A text dial bar already divides by 8 on a
    // single click.
    const Case cases[] {
        { "single click", XControlSliderThumb::verticalKnob, 1, "thumb 7 2 0 16 0" },
        { "double click", XControlSliderThumb::verticalKnob, 2, "thumb 7 2 0 2 0" },
        { "triple click", XControlSliderThumb::verticalKnob, 3, "thumb 7 2 0 1 0" },
        { "text dial bar, single click", XControlSliderThumb::textDialBar, 1, "thumb 10 2 0 2 0" },
    };

    for (const auto& c : cases)
    {
        ThumbBench bench (c.kind);
        bench.thumb->mouseDown (bench.at (bench.press, M::leftButtonModifier, c.clicks));
        // This event carries a click count of 1 even in the double and triple cases, so the scale
        // has to be the one fixed at the press.
        bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (0.0f, 16.0f)));

        const auto calls = bench.widgetCalls();
        ASSERT_EQ (calls.size(), 2) << c.name;
        EXPECT_EQ (calls[0], "thumb " + juce::String (c.kind) + " 0 0 0 1") << c.name;
        EXPECT_EQ (calls[1], c.expected) << c.name;
    }
}

TEST (ControlSliderThumb, APressedThumbIsTintedByItsDragScale)
{
    struct Case
    {
        int clicks;
        juce::Colour expected;
    };

    // A plain press tints pink, the finer scales red, and the finest is the more opaque of the two
    // reds.
    const Case cases[] {
        { 1, juce::Colour (0xFFFFC0CB).withAlpha (0.4f) },
        { 2, juce::Colours::red.withAlpha (0.3f) },
        { 3, juce::Colours::red.withAlpha (0.5f) },
    };

    for (const auto& c : cases)
    {
        ThumbBench bench (XControlSliderThumb::compactDial);
        // Half of a width of 30 tints up to x = 15, so x = 5 lies inside the tint and x = 25
        // outside it.
        bench.thumb->setFraction (0.5f);
        bench.thumb->mouseDown (bench.at (bench.press, M::leftButtonModifier, c.clicks));

        const auto image = bench.thumb->createComponentSnapshot (bench.thumb->getLocalBounds());
        EXPECT_TRUE (closeColours (image.getPixelAt (5, 15), c.expected)) << c.clicks << " clicks";
        EXPECT_EQ (image.getPixelAt (25, 15).getAlpha(), 0) << "beyond the fraction";

        bench.thumb->mouseUp (bench.at (bench.press));
        // The release has to take the tint away again, leaving the thumb fully transparent at the
        // same spot.
        EXPECT_EQ (bench.thumb->createComponentSnapshot (bench.thumb->getLocalBounds()).getPixelAt (5, 15).getAlpha(), 0);
    }
}

TEST (ControlSliderThumb, TheFirstDragGoesStraightAndLaterOnesThroughTheFilterLatestOnly)
{
    ThumbBench bench (XControlSliderThumb::verticalKnob);
    // Shift raises the last number of the press line from 1 to 100, but leaves the drag scale
    // alone: the drag of 4 arrives as 4.
    bench.thumb->mouseDown (bench.at (bench.press, M (M::leftButtonModifier | M::shiftModifier)));
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (0.0f, 4.0f)));
    EXPECT_EQ (bench.widgetCalls(), (juce::StringArray { "thumb 7 0 0 0 100", "thumb 7 2 0 4 0" }));

    // The move to 8 is replaced in the filter by the move to (2.4, 12) before it is delivered.
    // Distances count from the press, not from the last report, so dropping a move loses nothing,
    // and 2.4 arrives as the whole number 2.
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (0.0f, 8.0f)));
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (2.4f, 12.0f)));
    EXPECT_TRUE (bench.widgetCalls().isEmpty()) << "waiting in the filter";

    // The first wait ends when the filter delivers something. The extra 80 ms would let a second
    // delivery show up, so the single line proves that the move to 8 was dropped.
    ASSERT_TRUE (pumpUntil ([&] { return bench.journal.size() > 0; }));
    pumpFor (80);
    EXPECT_EQ (bench.widgetCalls(), juce::StringArray ("thumb 7 2 2 12 0"));

    bench.thumb->mouseUp (bench.at (bench.press));
    EXPECT_EQ (bench.widgetCalls(), juce::StringArray ("thumb 7 1 0 0 0"));
    EXPECT_FALSE (bench.thumb->isPressed());
}

TEST (ControlSliderThumb, AReleaseDeliversTheDragStillWaitingFirst)
{
    ThumbBench bench (XControlSliderThumb::horizontalKnob);
    bench.thumb->mouseDown (bench.at (bench.press));
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (3.0f, 0.0f)));
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (9.0f, 0.0f)));
    // The move to 3 went straight to the widget and the move to 9 is still waiting. The release
    // must send it before its own line, or the widget would end the gesture at 3 and get the 9
    // after the release.
    bench.thumb->mouseUp (bench.at (bench.press + juce::Point<float> (9.0f, 0.0f)));

    EXPECT_EQ (bench.widgetCalls(), (juce::StringArray { "thumb 8 0 0 0 1", "thumb 8 2 3 0 0", "thumb 8 2 9 0 0",
                                                         "thumb 8 1 0 0 0" }));
    // Pumping past the release shows that the flushed drag was also taken out of the filter and
    // isn't delivered twice.
    pumpFor (100);
    EXPECT_TRUE (bench.widgetCalls().isEmpty()) << "nothing left in the filter";
}

TEST (ControlSliderThumb, WithCtrlHeldGesturesGoToTheWidgetsDesignGestures)
{
    ThumbBench bench (XControlSliderThumb::verticalKnob);
    bench.thumb->mouseDown (bench.at (bench.press, ctrlLeft));
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (0.0f, 6.0f), ctrlLeft));
    bench.thumb->mouseUp (bench.at (bench.press + juce::Point<float> (0.0f, 6.0f), ctrlLeft));

    // Child codes 1, 3 and 0 stand for press, drag and release. No thumb line appears, so the
    // gesture moves the widget in the design and leaves its value alone, and the thumb never
    // counts as pressed.
    EXPECT_EQ (bench.widgetCalls(), (juce::StringArray { "child 1", "child 3", "child 0" }));
    EXPECT_FALSE (bench.thumb->isPressed());
}

TEST (ControlSliderThumb, AReadOnlyThumbShowsTheStopCursorAndTakesNoAction)
{
    ThumbBench bench (XControlSliderThumb::rotaryDial, true);
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE (XGUIStyle::getStopCursor(), nullptr);
    EXPECT_EQ (bench.thumb->getMouseCursor(), *XGUIStyle::getStopCursor());

    // On a controllable thumb a double click would set the scale to 8. Here it has to stay 1,
    // which shows that the press was turned away before any state changed.
    bench.thumb->mouseDown (bench.at (bench.press, M::leftButtonModifier, 2));
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (0.0f, 6.0f)));
    bench.thumb->mouseUp (bench.at (bench.press));
    EXPECT_TRUE (bench.widgetCalls().isEmpty());
    EXPECT_EQ (bench.thumb->getDragScale(), 1);

    // Lifting the read-only state brings back the cursor of the kind, so the stop cursor isn't
    // fixed at construction.
    bench.thumb->XsetNonControllable (false);
    EXPECT_EQ (bench.thumb->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

TEST (ControlSliderThumb, AClickOutsideARotaryKnobsCircleFallsThroughToTheWidget)
{
    ThumbBench bench (XControlSliderThumb::rotaryDial);
    // The thumb's centre is at (10 + 15, 5 + 15) = (25, 20) of the widget. The point (11, 6) is
    // (1, 1) in the thumb, about 19.8 from its centre and so outside the radius of 15, and the
    // click reaches the design overlay beneath.
    EXPECT_EQ (bench.widget->getComponentAt (25, 20), bench.thumb.get()) << "the centre";
    EXPECT_EQ (bench.widget->getComponentAt (11, 6), bench.widget->getShownOverlay (XControlSelectThumb::design))
        << "the corner of the thumb";

    // A knob that isn't rotary takes clicks over its whole rectangle, corners included.
    ThumbBench square (XControlSliderThumb::verticalKnob);
    EXPECT_TRUE (square.thumb->hitTest (1, 1));
}

TEST (ControlSliderThumb, AThumbDeletedWhilePressedLeavesNothingInTheFilter)
{
    ThumbBench bench (XControlSliderThumb::verticalKnob);
    bench.thumb->mouseDown (bench.at (bench.press));
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (0.0f, 4.0f)));
    // This second move is the one left waiting in the filter. The first was delivered at once and
    // is dropped with the journal on the next line.
    bench.thumb->mouseDrag (bench.at (bench.press + juce::Point<float> (0.0f, 8.0f)));
    bench.takeCalls();

    // Deleting the thumb has to withdraw its waiting move, or the filter would later call into a
    // destroyed object. Pumping for 120 ms gives such a call time to happen.
    bench.thumb.reset();
    pumpFor (120);
    EXPECT_TRUE (bench.widgetCalls().isEmpty());
}

TEST (ControlSliderThumb, AnInvalidKindIsLoggedAndStaysInert)
{
    ThumbBench bench (XControlSliderThumb::verticalKnob);
    // The capture has to exist before the thumb is built, since the first message comes from the
    // constructor.
    XLogCapture log (1);
    XControlSliderThumb invalid (17, bench.widget.get(), false);
    EXPECT_TRUE (log.hasMessage ("XControlSliderThumb->XControlSliderThumb: Invalid thumb type!"));
    EXPECT_EQ (invalid.getMouseCursor(), juce::MouseCursor());

    invalid.XsetNonControllable (true);
    EXPECT_TRUE (log.hasMessage ("XControlSliderThumb->XsetNonControllable: Invalid thumb type!"));

    // Without a size the snapshot would be empty and paint() wouldn't run, so its message could
    // never appear.
    invalid.setThumbSize (20, 20);
    invalid.createComponentSnapshot (invalid.getLocalBounds());
    EXPECT_TRUE (log.hasMessage ("XControlSliderThumb->paint: Invalid thumb type!"));

    bench.takeCalls();
    invalid.mouseDown (bench.mouseEvent (invalid, { 5.0f, 5.0f }));
    invalid.mouseUp (bench.mouseEvent (invalid, { 5.0f, 5.0f }));
    EXPECT_TRUE (bench.widgetCalls().isEmpty());
}

//==============================================================================
TEST (ControlGraphThumb, EnlargingWidensThePointAndItsHandles)
{
    struct Case
    {
        int type;
        int enlargedWidth;
    };

    // Types 0 and 2 grow from 40 to 42 wide, while 3 to 5 make room for handles at 200. The height
    // stays 40 and the centre stays at (150, 50): 150 - 42 / 2 = 129 for the left edge of a point,
    // 150 - 200 / 2 = 50 with handles.
    for (const auto& c : { Case { 0, 42 }, Case { 2, 42 }, Case { 3, 200 }, Case { 4, 200 }, Case { 5, 200 } })
    {
        GraphThumbBench bench (c.type);
        EXPECT_EQ (bench.thumb.getBounds(), juce::Rectangle<int> (150 - c.enlargedWidth / 2, 30, c.enlargedWidth, 40)) << c.type;

        bench.thumb.setEnlarged (false);
        EXPECT_EQ (bench.thumb.getBounds(), juce::Rectangle<int> (130, 30, 40, 40)) << c.type;
    }
}

TEST (ControlGraphThumb, TheHandleOffsetFollowsTheBandwidthValue)
{
    GraphThumbBench bench (3);

    // The offset is the distance of each handle from the centre and runs from 30 to 85, as 30 + 55
    // * value. For 0.5 that is 57.5, which is cut to 57.
    for (const auto& [value, offset] : { std::pair<double, int> { 1.0, 85 }, { 0.5, 57 }, { 0.0, 30 } })
    {
        bench.thumb.setBandwidthValue (value);
        EXPECT_EQ (bench.thumb.getHandleOffset(), offset) << value;
    }

    GraphThumbBench plain (1);
    // Type 1 has no handles, so setting a value leaves the offset at 50.
    plain.thumb.setBandwidthValue (1.0);
    EXPECT_EQ (plain.thumb.getHandleOffset(), 50) << "a point without handles";
}

TEST (ControlGraphThumb, DraggingAHandleSetsTheValueClampedToZeroToOne)
{
    struct Case
    {
        const char* name;
        float handleX;
        float dx;
        double expected;
    };

    // Offset 85: the handles sit at x 15 and 185 of the 200-wide thumb.
    const Case cases[] {
        { "right handle dragged right", 185.0f, 10.0f, 45.0 / 55.0 },
        { "left handle dragged right, clamped", 15.0f, 10.0f, 1.0 },
        { "left handle dragged left", 15.0f, -10.0f, 45.0 / 55.0 },
        { "right handle dragged far left, clamped", 185.0f, -80.0f, 1.0 },
        { "right handle dragged far right, clamped", 185.0f, 70.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        GraphThumbBench bench (3);
        bench.thumb.setBandwidthValue (1.0);
        const juce::Point<float> handle (c.handleX, 20.0f);

        bench.thumb.mouseDown (bench.at (handle, handle));
        bench.thumb.mouseDrag (bench.at (handle, handle + juce::Point<float> (c.dx, 0.0f)));
        bench.thumb.mouseUp (bench.at (handle, handle + juce::Point<float> (c.dx, 0.0f)));

        // Pressing a handle sends no action, unlike pressing the point: the drag sends a value and
        // the release closes the gesture. Setting the value from outside in the setup isn't
        // reported back either, otherwise an extra value line would come first.
        EXPECT_EQ (bench.owner.calls, (juce::StringArray { "value 3 4 2", "action 1 3 4 2 0 0" })) << c.name;
        ASSERT_EQ (bench.owner.values.size(), 1) << c.name;
        EXPECT_NEAR (bench.owner.values[0], c.expected, 1e-9) << c.name;
    }
}

TEST (ControlGraphThumb, ThePointReportsItsPressDragsAndReleaseToTheGraph)
{
    GraphThumbBench bench (0);
    // The middle of the enlarged point, which is 42 wide and 40 high.
    const juce::Point<float> centre (21.0f, 20.0f);

    bench.thumb.mouseDown (bench.at (centre, centre, 2));
    EXPECT_TRUE (bench.thumb.isPressed());
    bench.thumb.mouseDrag (bench.at (centre, centre + juce::Point<float> (8.0f, -16.0f)));
    bench.thumb.mouseUp (bench.at (centre, centre));

    // The press reports the thumb's centre in its parent, (150, 50), not the mouse position. The
    // double click set the scale to 8, so the drag of (8, -16) arrives as (1, -2). The release
    // sends zeros and resets the scale to 1.
    EXPECT_EQ (bench.owner.calls, (juce::StringArray { "action 0 0 4 2 150 50", "action 2 0 4 2 1 -2", "action 1 0 4 2 0 0" }));
    EXPECT_FALSE (bench.thumb.isPressed());
    EXPECT_EQ (bench.thumb.getDragScale(), 1);
}

TEST (ControlGraphThumb, OnlyThePointAndItsHandlesAnswerTheMouse)
{
    GraphThumbBench withHandles (4);
    // At value 0 the offset is 30, so in a thumb 200 wide the handles are centred on x = 70 and x
    // = 130. The point at x = 180 is still inside the bounds but 50 past the right handle, and
    // mustn't take the mouse.
    withHandles.thumb.setBandwidthValue (0.0);
    EXPECT_TRUE (withHandles.thumb.hitTest (100, 20)) << "centre";
    EXPECT_TRUE (withHandles.thumb.hitTest (70, 20)) << "left handle";
    EXPECT_TRUE (withHandles.thumb.hitTest (130, 35)) << "right handle";
    EXPECT_FALSE (withHandles.thumb.hitTest (180, 20)) << "beyond the right handle";

    withHandles.thumb.setEnlarged (false);
    // Shrunk to 40 by 40, the thumb answers inside a circle of radius 20 around (20, 20). The
    // point (20, 39) is 19 away, while (1, 1) is almost 27 away.
    EXPECT_TRUE (withHandles.thumb.hitTest (20, 39));
    EXPECT_FALSE (withHandles.thumb.hitTest (1, 1)) << "outside the circle";

    GraphThumbBench point (1);
    EXPECT_TRUE (point.thumb.hitTest (21, 39));
    EXPECT_FALSE (point.thumb.hitTest (21 + 21, 20));
}

TEST (ControlGraphThumb, AReadOnlyThumbShowsTheStopCursorAndTakesNoAction)
{
    GraphThumbBench bench (2, true);
    EXPECT_EQ (bench.thumb.getMouseCursor(), *XGUIStyle::getStopCursor());

    const juce::Point<float> centre (21.0f, 20.0f);
    bench.thumb.mouseDown (bench.at (centre, centre));
    bench.thumb.mouseDrag (bench.at (centre, centre + juce::Point<float> (5.0f, 5.0f)));
    bench.thumb.mouseUp (bench.at (centre, centre));
    EXPECT_TRUE (bench.owner.calls.isEmpty());

    GraphThumbBench movable (2);
    EXPECT_EQ (movable.thumb.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor));
}

// The parts are set up one by one here, because the log capture must come after JUCE is
// initialised and before the thumb is constructed.
TEST (ControlGraphThumb, ATypeBeyondFiveIsLogged)
{
    juce::ScopedJuceInitialiser_GUI gui;
    SharedStyle style;
    XLogCapture log (1);
    RecordingGraphOwner owner;
    XControlGraphThumb invalid (6, &owner, false, 0, 0);
    EXPECT_TRUE (log.hasMessage ("XControlGraphThumb->XControlGraphThumb: Invalid thumb type!"));
    EXPECT_EQ (invalid.getMouseCursor(), juce::MouseCursor());

    invalid.mouseDown (ControlWidgetBench::mouseEvent (invalid, { 20.0f, 20.0f }));
    invalid.mouseUp (ControlWidgetBench::mouseEvent (invalid, { 20.0f, 20.0f }));
    EXPECT_TRUE (owner.calls.isEmpty());
}

//==============================================================================
TEST (ControlComboBox, ACtrlPressGoesToTheWidgetsDesignGestures)
{
    ControlWidgetBench bench;
    auto& widget = bench.makeWidget (0);
    XControlComboBox box (&widget);
    widget.addAndMakeVisible (box);
    box.setBounds (0, 0, 60, 20);
    box.addItem ("One", 1);
    bench.takeCalls();

    box.mouseDown (bench.mouseEvent (box, { 5.0f, 5.0f }, ctrlLeft));
    // The whole journal is read, since "toggle" and "move begin" don't carry the widget prefix.
    // With Ctrl the press toggles the selection, where a plain design press selects, and the combo
    // box must not open its popup as well.
    EXPECT_EQ (bench.takeCalls(), (juce::StringArray { "widget child 1", "toggle", "move begin" }));
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_TRUE (box.getName().isEmpty());
}
