/*
 * Sends made-up mouse events to a drag thumb and checks what its owner is told, then checks the
 * geometry and redrawing of a rubber band. The thumb's owner writes each action to the fixture's
 * journal, so a gesture is compared as a list of lines. The last test needs a real desktop window
 * and a running message loop, since it counts actual paints.
 */
#include "CanvasTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"

#include "gui/canvas/XGUIRectangle.h"
#include "gui/canvas/XGUIThumb.h"

#include <gtest/gtest.h>

namespace
{
    class Thumb : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        juce::StringArray journal;
    };

    /** A mouse event on the component that was pressed at one point and is now at another. */
    juce::MouseEvent eventFrom (juce::Component& component, juce::Point<float> pressedAt, juce::Point<float> now,
                                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const auto time = juce::Time::getCurrentTime();
        // Both positions are relative to the component itself. The last value marks the event as a
        // drag once the pointer has left the press point.
        return { juce::Desktop::getInstance().getMainMouseSource(), now, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, time, pressedAt, time, 1, now != pressedAt };
    }

    /** Counts the paints of a window, to tell whether a child was redrawn. */
    class PaintCounter final : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            ++paints;
            // The band is a child of this window and is not opaque, so redrawing it makes the
            // window paint below it first, which raises the count.
            g.fillAll (juce::Colours::white);
        }

        int paints = 0;
    };
}

//==============================================================================
TEST_F (Thumb, LeftButtonGesturesReachTheOwnerMeasuredFromThePressPoint)
{
    XTestCanvasObject owner (nullptr, journal);
    XGUIThumb thumb (XGUIThumb::bottomLeft, juce::Colours::red, 8, 8, &owner);
    thumb.setTag (3);
    const juce::Point<float> press (2.0f, 2.0f);

    thumb.mouseDown (eventFrom (thumb, press, press));
    thumb.mouseDrag (eventFrom (thumb, press, press + juce::Point<float> (4.7f, 2.2f)));
    thumb.mouseDrag (eventFrom (thumb, press, press + juce::Point<float> (-1.4f, -0.6f)));
    thumb.mouseUp (eventFrom (thumb, press, press + juce::Point<float> (-1.4f, -0.6f)));

    // The second number is 0 for the press, 2 for a drag and 1 for the release; then come the
    // distances and the tag. Distances are rounded, 4.7 to 5 and -0.6 to -1, and count from the
    // press point, so the second drag gives -1 and not -6. The release reports 0 0 wherever the
    // pointer is.
    EXPECT_EQ (journal, (juce::StringArray { "thumb 2 0 0 0 3", "thumb 2 2 5 2 3", "thumb 2 2 -1 -1 3", "thumb 2 1 0 0 3" }));
}

TEST_F (Thumb, OtherButtonsAndAGoneOwnerGiveNoAction)
{
    auto owner = std::make_unique<XTestCanvasObject> (nullptr, journal);
    XGUIThumb thumb (XGUIThumb::move, juce::Colours::red, 8, 8, owner.get());
    const juce::Point<float> press (2.0f, 2.0f), moved (9.0f, 9.0f);

    for (auto buttons : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
    {
        thumb.mouseDown (eventFrom (thumb, press, press, buttons));
        thumb.mouseDrag (eventFrom (thumb, press, moved, buttons));
        thumb.mouseUp (eventFrom (thumb, press, moved, buttons));
    }

    EXPECT_TRUE (journal.isEmpty()) << journal.joinIntoString (", ");

    // The thumb was given a plain pointer and must notice that its owner is gone. Left-button
    // events are used now, since these would otherwise be reported.
    owner.reset();
    thumb.mouseDown (eventFrom (thumb, press, press));
    thumb.mouseDrag (eventFrom (thumb, press, moved));
    thumb.mouseUp (eventFrom (thumb, press, moved));

    EXPECT_TRUE (journal.isEmpty()) << journal.joinIntoString (", ");
}

TEST_F (Thumb, IsPlacedByItsCornerAndShowsTheCursorOfItsType)
{
    using C = juce::MouseCursor;
    // Types 7 and 16 have no cursor of their own and fall back to the parent's, although 16 is
    // next to 17, which has one.
    const std::pair<int, C::StandardCursorType> cases[] {
        { 0, C::TopLeftCornerResizeCursor }, { 1, C::TopRightCornerResizeCursor },
        { 2, C::BottomLeftCornerResizeCursor }, { 3, C::BottomRightCornerResizeCursor },
        { 4, C::LeftRightResizeCursor }, { 5, C::UpDownResizeCursor }, { 6, C::UpDownLeftRightResizeCursor },
        { 17, C::PointingHandCursor }, { 7, C::ParentCursor }, { 16, C::ParentCursor }
    };

    for (const auto& [type, cursor] : cases)
    {
        XGUIThumb thumb (type, juce::Colours::red, 8, 8, nullptr);
        EXPECT_TRUE (thumb.getMouseCursor() == C (cursor)) << "type " << type;
        // The tag is -1 until setTag is called.
        EXPECT_EQ (thumb.getTag(), -1);
    }

    juce::Component canvas;
    XGUIThumb thumb (XGUIThumb::topLeft, juce::Colours::red, 8, 8, nullptr);
    canvas.addAndMakeVisible (thumb);
    thumb.XsetThumbPosition (30, 40);

    EXPECT_EQ (thumb.getBounds(), juce::Rectangle<int> (30, 40, 8, 8));
    EXPECT_EQ (thumb.getComponentAt (juce::Point<int> (4, 4)), &thumb) << "the thumb takes clicks";
}

//==============================================================================
TEST_F (Thumb, TheRubberBandKeepsItsRectangleAsGivenAndAddsTheStoredOffset)
{
    XGUIRectangle band;

    EXPECT_EQ (band.getStrokeFill(), juce::FillType (juce::Colours::red));
    EXPECT_FLOAT_EQ (band.getStrokeType().getStrokeThickness(), 2.0f);
    EXPECT_EQ (band.getFill(), juce::FillType (juce::Colours::transparentBlack));

    band.XsetRectangle (10, 10, -20, 5);
    EXPECT_EQ (band.getStoredRectangle(), juce::Rectangle<int> (10, 10, -20, 5));
    // A negative width is kept: the right edge is 10 - 20 = -10, left of the left edge.
    EXPECT_EQ (band.getRectangle().topRight, juce::Point<float> (-10.0f, 10.0f)) << "corners are not reordered";
    EXPECT_EQ (band.getRectangle().bottomLeft, juce::Point<float> (10.0f, 15.0f));

    // The current rectangle becomes the offset, and all four values are added: 1 + 10, 2 + 10, 3 -
    // 20 and 4 + 5 give 11, 12, -17 and 9.
    band.XstoreOffset();
    band.XsetRectangleWithOffset (1, 2, 3, 4);
    EXPECT_EQ (band.getStoredRectangle(), juce::Rectangle<int> (11, 12, -17, 9));

    band.XclearOffset();
    band.XsetRectangleWithOffset (1, 2, 3, 4);
    EXPECT_EQ (band.getStoredRectangle(), juce::Rectangle<int> (1, 2, 3, 4));

    band.XsetOutline (juce::Colours::blue, 1.0f);
    EXPECT_EQ (band.getStrokeFill(), juce::FillType (juce::Colours::blue));
    EXPECT_FLOAT_EQ (band.getStrokeType().getStrokeThickness(), 1.0f);
}

TEST_F (Thumb, TheSameRubberBandTwiceIsDrawnOnce)
{
    PaintCounter window;
    window.setBounds (100, 100, 200, 150);
    window.addToDesktop (0);
    window.setVisible (true);
    XGUIRectangle band;
    window.addAndMakeVisible (band);
    // The first paint has to arrive before the band changes, or the next wait could be satisfied
    // by it.
    ASSERT_TRUE (pumpUntil ([&] { return window.paints > 0; }));

    band.XsetRectangle (10, 10, 50, 40);
    ASSERT_TRUE (pumpUntil ([&] { return window.paints > 1; }));
    // Lets late paints arrive before the counter is set to zero.
    pumpFor (150);

    window.paints = 0;
    band.XsetRectangle (10, 10, 50, 40);
    // Red at thickness 2 is the band's initial outline, so this call changes nothing either.
    band.XsetOutline (juce::Colours::red, 2.0f);
    pumpFor (150);
    EXPECT_EQ (window.paints, 0);

    // A width of 60 instead of 50 must paint again, which also shows that the zero above did not
    // come from a window that had stopped painting.
    band.XsetRectangle (10, 10, 60, 40);
    EXPECT_TRUE (pumpUntil ([&] { return window.paints > 0; })) << "a changed rectangle is drawn";
}
