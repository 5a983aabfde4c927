#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A window's menu bar whose tinted title follows the pointer also across
    modal states.

    The framework's bar tints the title under the pointer (XLookAndFeel draws
    the tint apart from the full highlight of an open menu) and learns that
    the pointer left only from a mouse-exit, which it never gets while a modal
    component (a dialog, the busy notice) blocks it: the title then stayed
    tinted after the dialog closed, as if a menu were about to open. This bar
    looks again a few times a second while the pointer was last seen over it,
    and lets go of the tint once the pointer is elsewhere, or a modal
    component other than one of its menus blocks it.

    Owned by the window (DocumentWindow::setMenuBarComponent). Message thread.
*/
class PointerTrackingMenuBar final : public juce::MenuBarComponent
{
public:
    explicit PointerTrackingMenuBar (juce::MenuBarModel* menuModel);
    ~PointerTrackingMenuBar() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void handleCommandMessage (int commandId) override;

    /** How often it looks at the pointer while a title may be tinted. */
    static constexpr int checkIntervalMs = 100;

private:
    /** The bar's own base is a timer already, for its own use. */
    struct PointerCheck final : public juce::Timer
    {
        explicit PointerCheck (PointerTrackingMenuBar& barToCheck) : bar (barToCheck) {}
        void timerCallback() override       { bar.checkPointer(); }
        PointerTrackingMenuBar& bar;
    };

    void checkPointer();

    /** Whether the pointer is over the bar, and nothing but one of its menus blocks it. */
    bool isPointerHere();

    void clearTint();

    PointerCheck pointerCheck { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointerTrackingMenuBar)
};
