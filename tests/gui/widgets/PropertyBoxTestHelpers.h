#pragma once

#include "WidgetTestHelpers.h"
#include "gui/widgets/XPropertyInputBox.h"

#include <gtest/gtest.h>

/** Runs the message loop long enough to deliver what the widgets posted. */
inline void settle()
{
    pumpFor (10);
}

/** Presses a key on the editor as the keyboard does, then delivers what it
    posted. What was posted before is delivered first, as it is before a user
    can press anything (the framework's editor puts back a text set with
    notification when that notice comes after a keystroke). */
inline void press (juce::TextEditor& editor, const juce::KeyPress& key)
{
    settle();
    editor.keyPressed (key);
    settle();
}

/** Types the characters one by one where the caret is, each keystroke settled. */
inline void type (juce::TextEditor& editor, const juce::String& text)
{
    for (auto c : text)
        press (editor, juce::KeyPress ((int) c, {}, c));
}

/** A window on the desktop showing a box, with a second editor to move the focus to. */
class BoxWindow
{
public:
    explicit BoxWindow (XPropertyInputBox& box, juce::Rectangle<int> bounds = { 10, 10, 200, 20 })
    {
        window.addAndMakeVisible (box.XgetComponent());
        box.XsetBounds (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        box.XsetVisible (true);
        other.setBounds (10, bounds.getBottom() + 20, 200, 20);
        window.addAndMakeVisible (other);
        window.setSize (bounds.getRight() + 20, other.getBottom() + 10);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        pumpUntil ([this] { return window.isShowing(); });
    }

    /** Gives an editor of the box the focus and waits out its select-all delay,
        so that typing goes where the caret is. A longer timer started with it
        fires after it, also when a busy machine delays both. */
    void focus (juce::TextEditor& editor)
    {
        editor.grabKeyboardFocus();
        const ReferenceTimer afterSelectAll (100);
        pumpUntil ([&afterSelectAll] { return afterSelectAll.hasFired(); }, 5000);
        settle();
    }

    /** Gives the focus to the other editor and delivers the box's focus loss. */
    void focusElsewhere()
    {
        other.grabKeyboardFocus();
        settle();
    }

    juce::Component window;
    juce::TextEditor other;
};

/** The colour of one pixel of a component as drawn. */
inline juce::Colour pixelOf (juce::Component& component, juce::Point<int> at)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).getPixelAt (at.x, at.y);
}
