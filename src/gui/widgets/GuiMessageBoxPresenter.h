#pragma once

#include "foundation/XMessageBoxPresenter.h"

/**
    The message-box presenter of the running application: the framework's
    alert windows and file chooser (see MessageBoxWindows for titles, buttons
    and keys). The shell registers one at start-up.

    Every box except the information and warning notices runs a modal loop
    and returns the answer; meanwhile timers, repaints and other windows'
    callbacks keep running. The notices are shown modally but return at once.
    Message thread only.
*/
class GuiMessageBoxPresenter final : public XMessageBoxPresenter
{
public:
    bool showMessageBox (Icon icon, Buttons buttons, const juce::String& message) override;
    int showYesNoCancelBox (const juce::String& message) override;

    /** The box is modal (nothing beneath it takes input) without a loop of
        its own; it deletes itself once it has gone. */
    bool showWarningNotice (const juce::String& message, NoticeGone whenGone) override;
    bool showTextInputBox (const juce::String& title, const juce::String& message,
                           juce::String& text, bool isPassword) override;

    /** The platform's file chooser where it has one, else the framework's
        own (which, like the platform's, offers only existing files to open). */
    juce::File chooseFile (FileMode mode, const juce::String& title,
                           const juce::File& folder, const juce::String& pattern) override;
};
