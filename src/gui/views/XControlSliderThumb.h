#pragma once

#include "gui/views/ControlThumbDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class XGUISizableComponent;

/**
    A knob, rotary dial, value bar, arrow button or scale button of a dial
    widget: one class for every thumb kind (Kind). It never changes a value
    itself: a left press, the drags and the release become the owner's
    XperformThumbAction (kind, 0 press / 2 drag / 1 release, dx, dy, press
    argument), and it draws the fraction, colours and scale selection the
    owner gives it.

    Drags are distances from the press point divided by the drag scale that
    the click count sets (1 for a single click, 8 for a double, 16 for a
    triple; the text-dial bar eight times that), and travel through the
    shared mouse filter (ControlThumbDrag). With Ctrl held a gesture goes to
    the owner's design gestures instead (XhandleChildMouseEvent), and so does
    a press of the menu button, which opens the owner's menu. A read-only
    thumb shows the stop cursor and takes no action; a press outside the
    circle of a rotary knob falls through to the widget.

    A child of its owner, which places, sizes and deletes it, possibly while
    it is pressed; a thumb whose owner has gone ignores gestures. An invalid
    kind is logged and the thumb stays inert. Message thread only.
*/
class XControlSliderThumb final : public XMouseFilterEventListener,
                                  public juce::DrawableRectangle
{
public:
    enum Kind
    {
        verticalKnob = 7,
        horizontalKnob = 8,
        rotaryDial = 9,
        textDialBar = 10,
        compactDial = 11,
        upButton = 12,
        downButton = 13,
        scaleOne = 14,
        scaleFive = 15,
        scaleTen = 16,
        customVerticalKnob = 18,
        customHorizontalKnob = 19,
        customRotaryDial = 20
    };

    /** Press arguments of the press action: 100 with Shift held, else 1. */
    static constexpr int shiftPress = 100;
    static constexpr int plainPress = 1;

    XControlSliderThumb (int kind, XGUISizableComponent* owner, bool readOnly);

    //==============================================================================
    /** Knob and rail colours of the custom kinds (defaults ff555555 and white). */
    void setColours (juce::Colour knob, juce::Colour rail);

    /** The thumb's size; the arrow buttons rebuild their arrow. */
    void setThumbSize (int width, int height);

    /** The thumb's top left corner in the owner. */
    void setThumbPosition (int x, int y);

    /** Where the value lies between the limits, 0 to 1. */
    void setFraction (float newFraction);

    /** Marks a scale button as the chosen one. */
    void setScaleSelected (bool isSelected);

    /** Read-only: the stop cursor and no action. */
    void XsetNonControllable (bool isReadOnly);

    int getKind() const noexcept                { return kind; }
    bool isPressed() const noexcept             { return pressed; }
    int getDragScale() const noexcept           { return dragScale; }
    float getFraction() const noexcept          { return fraction; }

    //==============================================================================
    /** Rotary knobs only inside their circle; the others everywhere. */
    bool hitTest (int x, int y) override;

    void paint (juce::Graphics& g) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Runs onDoubleClick, unless read-only. */
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** What a double click on the thumb does besides its finer drag (the
        compact dial edits its value text with it); nothing when empty. */
    std::function<void()> onDoubleClick;

    /** A drag move (ControlThumbDrag::moveAction) for the owner. */
    void XfilteredMouseEvent (int eventKind, int dx, int dy, int unused1, int unused2) override;

private:
    bool isValidKind() const noexcept;
    void updateCursor();
    void updateBounds();
    void rebuildArrow();
    void paintKnob (juce::Graphics& g, bool horizontal) const;
    void paintRotary (juce::Graphics& g, juce::Colour discColour, bool gradientCentre) const;
    void paintScaleButton (juce::Graphics& g) const;
    void paintPressed (juce::Graphics& g) const;

    const int kind;
    juce::Component::SafePointer<XGUISizableComponent> owner;
    bool readOnly;
    int x = 0, y = 0, width = 0, height = 0;
    float fraction = 0.0f;
    bool pressed = false;
    bool scaleSelected = false;
    juce::Path arrow;
    int dragScale = 1;
    juce::Colour knobColour { 0xFF555555 };
    juce::Colour railColour { 0xFFFFFFFF };
    ControlThumbDrag drag { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlSliderThumb)
};
