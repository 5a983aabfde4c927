/*
 * Covers a window's content with a modal veil and turns clicks, keys and blocked input into a
 * brief flash. The refusals meet in refuseInput, which starts a timer; paint uses the flash colour
 * for as long as that timer runs.
 */
#include "gui/widgets/BusyNotice.h"

#include "gui/widgets/XLookAndFeel.h"

BusyNotice::BusyNotice (const juce::String& noticeText)
    : text (noticeText)
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::WaitCursor);
    bar.setMouseCursor (juce::MouseCursor::WaitCursor);
    // Clicks on the bar fall through to the notice, whose mouseDown refuses them.
    bar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bar);
}

BusyNotice::~BusyNotice()
{
    dismiss();
}

void BusyNotice::showOver (juce::Component& content)
{
    refusedInputs = 0;
    content.addAndMakeVisible (this);
    setBounds (content.getLocalBounds());
    toFront (false);

    // Keys come to it only when it is on screen; otherwise there is no focus to take.
    enterModalState (content.isShowing());
    juce::MouseCursor::showWaitCursor();
}

void BusyNotice::dismiss()
{
    stopTimer();

    if (isCurrentlyModal (false))
        exitModalState (0);

    // Having a parent is the sign of being shown, so a second call, such as the destructor's after
    // a dismissal, does not hide the wait cursor again.
    if (auto* content = getParentComponent())
    {
        content->removeChildComponent (this);
        juce::MouseCursor::hideWaitCursor();
    }
}

void BusyNotice::refuseInput()
{
    ++refusedInputs;
    getLookAndFeel().playAlertSound();
    // Starting a running timer restarts its count, so repeated refusals prolong the flash.
    startTimer (flashMs);
    repaint();
}

//==============================================================================
void BusyNotice::paint (juce::Graphics& g)
{
    g.fillAll (isTimerRunning() ? flashColour : veilColour);

    // The text ends just above the bar, which sits under the middle.
    const juce::Rectangle<int> textArea (20, 0, getWidth() - 40, getHeight() / 2 + barHeight / 2);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (XLookAndFeel::fontHeightHuge));
    g.drawFittedText (text, textArea, juce::Justification::centredBottom, 4);
}

void BusyNotice::resized()
{
    const auto width = juce::jmin (barWidth, getWidth() - 40);
    // At a height of 600 the text area ends at 310 and the bar starts at 320, leaving 10 pixels
    // between them.
    bar.setBounds ((getWidth() - width) / 2, getHeight() / 2 + barHeight, width, barHeight);
}

void BusyNotice::parentSizeChanged()
{
    if (auto* content = getParentComponent())
        setBounds (content->getLocalBounds());
}

void BusyNotice::mouseDown (const juce::MouseEvent&)
{
    refuseInput();
}

bool BusyNotice::keyPressed (const juce::KeyPress&)
{
    refuseInput();
    return true;
}

void BusyNotice::inputAttemptWhenModal()
{
    refuseInput();
}

void BusyNotice::timerCallback()
{
    // Stopped before the repaint, because paint takes a running timer to mean a flash.
    stopTimer();
    repaint();
}
