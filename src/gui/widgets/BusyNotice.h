#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A notice laid over a window's content while the window is busy with work
    the user has to wait for: a dark veil, a text in the middle, a progress
    bar under it, and the wait cursor.

    While it shows it is modal, so that nothing beneath it can be used: a
    click anywhere in the window (its menu bar too) and every key are refused
    where the user sees it, the veil flashing briefly with the alert sound,
    and none of them changes anything beneath.

    The progress bar's fill is a fraction from 0 to 1; a negative fraction
    shows a bar that only moves, for work of unknown length.

    Owned by whoever shows it; it must outlive its time on screen. Message
    thread only.
*/
class BusyNotice final : public juce::Component,
                         private juce::Timer
{
public:
    explicit BusyNotice (const juce::String& text);
    ~BusyNotice() override;

    /** Covers the whole of the content, shows the wait cursor, takes the
        keyboard focus and becomes modal. */
    void showOver (juce::Component& content);

    /** Ends the modal state and leaves the content; the cursor is the
        content's own again. */
    void dismiss();

    void setProgress (double fraction) noexcept     { progress = fraction; }
    double getProgress() const noexcept             { return progress; }

    /** Refuses an attempt to use the window: flashes and sounds the alert. */
    void refuseInput();

    /** How many attempts were refused since it last showed. */
    int getRefusedInputCount() const noexcept       { return refusedInputs; }

    /** Whether the flash of a refusal is on screen now. */
    bool isFlashing() const noexcept                { return isTimerRunning(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Keeps covering the content when the window is resized. */
    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override;

    /** The veil's colour, and the lighter one it flashes to. */
    static inline const juce::Colour veilColour { juce::Colours::black.withAlpha (0.6f) };
    static inline const juce::Colour flashColour { juce::Colours::black.withAlpha (0.3f) };

    static constexpr int flashMs = 150;
    static constexpr int barWidth = 300;
    static constexpr int barHeight = 20;

private:
    void timerCallback() override;

    juce::String text;
    double progress = -1.0;
    juce::ProgressBar bar { progress };
    int refusedInputs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusyNotice)
};
