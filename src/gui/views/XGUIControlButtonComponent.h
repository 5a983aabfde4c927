#pragma once

#include "gui/views/XGUIControlComponent.h"

#include <functional>

class XControlButtonComponent;

/**
    The panel widget of a button (XControlButtonComponent): a push, toggle or
    momentary button in thirteen looks (BUTTON_TYPE), drawn by itself.

    A press and release send one or two values through the model: a push
    button sends its configured VALUE on release, when the effective limits
    hold it (an unset VALUE, -1, on a 0..1 parameter is not sent); a toggle
    button sends the
    maximum when the value is at the minimum, else the minimum; a momentary
    button sends its on value (the maximum, the minimum with REVERSE) on
    press and its off value on release, but stays on for at least the hold
    time, and while held with a repeat time it goes off and on again: off
    phases of the hold time, on phases of the period P (the larger of the
    repeat time and twice the hold time) less the hold time.

    The momentary times come from a monotonic clock that a test may inject;
    the widget's timer wakes it at the next deadline. Image looks show the
    model's image data, else its named image, else "BlankImage_png". An
    unknown type is logged and sends nothing. A read-only button shows the
    stop cursor and takes no action.

    Message thread only; the timer stops with the widget.
*/
class XGUIControlButtonComponent : public XGUIControlComponent,
                                   public juce::Timer
{
public:
    /** Milliseconds of a clock that never goes back. */
    using Clock = std::function<juce::int64()>;

    /** The clock defaults to the system's millisecond counter. */
    explicit XGUIControlButtonComponent (XComponent* dataModel, Clock clock = {});
    ~XGUIControlButtonComponent() override;

    //==============================================================================
    /** The base initialisation; pressed and the times cleared, then the
        model read as XobtainDataFromModel does. */
    void XobjectInitialize() override;

    /** The type, off colour, times and images, the base part, the cursor and
        the look's fill. */
    void XobtainDataFromModel() override;

    /** The model's rows, then the "Detail Config" row (DetailConfigRow)
        when its parameter calls for one. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The model first; the "Detail Config" row opens its dialog. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    void xcontrolMouseDown (const juce::MouseEvent& event) override;
    void xcontrolMouseUp (const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;

    /** The momentary timing at the deadline the timer was set for. */
    void timerCallback() override;

    //==============================================================================
    int getButtonType() const noexcept              { return buttonType; }
    bool isPressed() const noexcept                 { return pressed; }
    int getHoldTime() const noexcept                { return holdTime; }
    int getRepeatTime() const noexcept              { return repeatTime; }
    const juce::Image& getOnImage() const noexcept  { return onImage; }

    /** Whether the look shows the button on. */
    bool isOn() const;

private:
    XControlButtonComponent* getButton() const;
    int onValue() const;
    int offValue() const;
    int currentValue() const;
    int period() const noexcept                     { return juce::jmax (repeatTime, 2 * holdTime); }
    void sendValue (int value);
    void startTimerUntil (juce::int64 deadline, juce::int64 now);
    void pressMomentary();
    void releaseMomentary();
    void readImages (XControlButtonComponent& button);
    void applyLookFill();
    juce::Rectangle<float> getBorderArea() const;

    Clock clock;
    int buttonType = 0;
    bool pressed = false;
    juce::Image onImage;
    int holdTime = 50, repeatTime = 0;
    juce::Colour offColour;
    juce::int64 holdDeadline = 0, nextOnTime = 0, offTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlButtonComponent)
};
