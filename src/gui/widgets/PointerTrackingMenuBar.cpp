/*
 * Lets go of a menu title's tint when the pointer has gone without a mouse-exit reaching the bar.
 * The mouse and command handlers first pass their event to the framework's bar, which may set the
 * tint, and then start a timer. On each tick checkPointer asks isPointerHere; once that is false
 * it stops the timer and feeds the bar a made-up exit.
 */
#include "gui/widgets/PointerTrackingMenuBar.h"

namespace
{
    // The framework names the window of a pop-up menu so.
    const juce::String menuWindowName ("menu");
}

PointerTrackingMenuBar::PointerTrackingMenuBar (juce::MenuBarModel* menuModel)
    : juce::MenuBarComponent (menuModel)
{
}

PointerTrackingMenuBar::~PointerTrackingMenuBar()
{
    pointerCheck.stopTimer();
}

void PointerTrackingMenuBar::mouseEnter (const juce::MouseEvent& e)
{
    juce::MenuBarComponent::mouseEnter (e);
    pointerCheck.startTimer (checkIntervalMs);
}

void PointerTrackingMenuBar::mouseMove (const juce::MouseEvent& e)
{
    juce::MenuBarComponent::mouseMove (e);
    // Each event restarts the interval, so the first check comes 100 ms after the last movement
    // and then repeats while the pointer rests on the bar.
    pointerCheck.startTimer (checkIntervalMs);
}

void PointerTrackingMenuBar::mouseUp (const juce::MouseEvent& e)
{
    juce::MenuBarComponent::mouseUp (e);
    pointerCheck.startTimer (checkIntervalMs);
}

void PointerTrackingMenuBar::handleCommandMessage (int commandId)
{
    // A menu closed: the bar tints the title under the pointer again, which may be elsewhere by now.
    juce::MenuBarComponent::handleCommandMessage (commandId);
    pointerCheck.startTimer (checkIntervalMs);
}

bool PointerTrackingMenuBar::isPointerHere()
{
    // The position alone is not enough: reallyContains also fails where another component or
    // window covers the bar.
    if (! isShowing() || ! reallyContains (getMouseXYRelative().toFloat(), true))
        return false;

    auto* modal = juce::Component::getCurrentlyModalComponent();
    // An open menu is modal and blocks the bar too, but its title must stay lit, so it is let
    // through by its window name before the blocking test.
    return modal == nullptr || modal->getName() == menuWindowName || ! isCurrentlyBlockedByAnotherModalComponent();
}

void PointerTrackingMenuBar::checkPointer()
{
    if (isPointerHere())
        return;

    // The next mouse event or closing menu starts it again.
    pointerCheck.stopTimer();
    clearTint();
}

void PointerTrackingMenuBar::clearTint()
{
    // The bar's own exit handling, from a place on no title: nothing is under the pointer.
    const juce::Point<float> nowhere (-1.0f, -1.0f);
    const auto now = juce::Time::getCurrentTime();
    juce::MenuBarComponent::mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), nowhere,
                                                         juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                                         juce::MouseInputSource::defaultOrientation,
                                                         juce::MouseInputSource::defaultRotation,
                                                         juce::MouseInputSource::defaultTiltX,
                                                         juce::MouseInputSource::defaultTiltY, this, this, now, nowhere,
                                                         now, 0, false));
}
