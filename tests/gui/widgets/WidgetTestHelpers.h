#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs the message loop until the condition holds or the time is up; true when it holds. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Runs the message loop for a while, for checks that something does not happen. */
inline void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/**
    A one-shot timer that notes when it fired. The framework's timers can
    fire a few milliseconds early or, on a busy machine, late; a delay is
    checked against one of these started at the same moment, which is early
    or late with it.
*/
class ReferenceTimer final : private juce::Timer
{
public:
    explicit ReferenceTimer (int milliseconds) { startTimer (milliseconds); }

    bool hasFired() const noexcept  { return firedAt > 0; }
    double getFiredAt() const noexcept { return firedAt; }

private:
    void timerCallback() override
    {
        firedAt = juce::Time::getMillisecondCounterHiRes();
        stopTimer();
    }

    double firedAt = 0;
};

/** A mouse event of the desktop's main mouse at a point of the component. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

/** Clicks the left button (or the buttons given, with their modifier keys) at a
    point of a component that is on the desktop, through its window as a user's
    click arrives: it also moves the focus, and the mouse listeners of the
    component under the point and of its parents hear it. */
inline void clickThroughWindow (juce::Component& component, juce::Point<int> position,
                                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);

    const auto inPeer = peer->getComponent().getLocalPoint (&component, position).toFloat();
    const auto time = (juce::int64) juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;

    // The framework takes the keys held from the modifiers it last saw, as it does when a key goes down.
    const juce::ScopedValueSetter<juce::ModifierKeys> keysHeld (juce::ModifierKeys::currentModifiers,
                                                                 buttons.withoutMouseButtons());
    peer->handleMouseEvent (mouse, inPeer, buttons, 1.0f, 0.0f, time);
    peer->handleMouseEvent (mouse, inPeer, buttons.withoutMouseButtons(), 1.0f, 0.0f, time + 10);
}

/** True when some pixel of the area is darker than half grey (text drawn in black on a light background). */
inline bool hasDarkPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() > 128 && pixel.getBrightness() < 0.5f)
                return true;
        }

    return false;
}
