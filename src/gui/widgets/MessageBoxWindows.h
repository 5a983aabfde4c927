#pragma once

#include "foundation/XMessageBoxPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The alert windows of the standard boxes, built but not yet shown, with no
    owner component (they centre on the screen). Titles and button texts are
    rows of the interface text table in the current language.

    Keys: a one-button box takes Return and Escape; a two-button box gives
    the first button on Return and the second on Escape; the Yes/No/Cancel
    box gives Cancel on Escape.

    Results when run: 1 for the first button of every box (Ok, Yes), 0 for
    Cancel, No of the Yes/No box, and Escape; the Yes/No/Cancel box gives 2
    for No.

    Each box is laid out for a screen, by default the user area of the main
    display, as the framework lays out a box that stands there: at most seven
    tenths of its width. The framework draws the text beside the icon, in a
    column narrower than the one it laid the text out for; the message is
    therefore broken into lines, between words, that fit that narrower column.
*/
namespace MessageBoxWindows
{
    /** The name of the text input box's editor. */
    inline constexpr const char* userInputName = "UserInput";

    /** The user area of the main display, where a box without an owner stands. */
    juce::Rectangle<int> getMainScreenArea();

    std::unique_ptr<juce::AlertWindow> createMessageBox (XMessageBoxPresenter::Icon icon,
                                                         XMessageBoxPresenter::Buttons buttons,
                                                         const juce::String& message,
                                                         juce::Rectangle<int> screen = getMainScreenArea());

    std::unique_ptr<juce::AlertWindow> createYesNoCancelBox (const juce::String& message,
                                                             juce::Rectangle<int> screen = getMainScreenArea());

    /** A question box with an editor named userInputName holding text, and
        "Ok" and "Cancel"; a password editor shows every character as U+2022. */
    std::unique_ptr<juce::AlertWindow> createTextInputBox (const juce::String& title, const juce::String& message,
                                                           const juce::String& text, bool isPassword,
                                                           juce::Rectangle<int> screen = getMainScreenArea());
}
