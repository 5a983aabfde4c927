/*
 * Runs the boxes built by MessageBoxWindows and turns their modal results into the caller's
 * answers. A box that must be answered runs a modal loop here and is deleted by its unique_ptr
 * when the call returns. The two notices are released from that pointer, entered as modal and left
 * to delete themselves, so the call returns while they are still up.
 */
#include "gui/widgets/GuiMessageBoxPresenter.h"

#include "gui/widgets/MessageBoxWindows.h"

bool GuiMessageBoxPresenter::showMessageBox (Icon icon, Buttons buttons, const juce::String& message)
{
    auto window = MessageBoxWindows::createMessageBox (icon, buttons, message);

    if (icon == Icon::information && buttons == Buttons::ok)
    {
        // The last argument makes the framework delete the window when its modal state ends, so
        // the unique_ptr has to let go of it first. The true returned next does not wait for Ok.
        window.release()->enterModalState (true, nullptr, true);
        return true;
    }

    return window->runModalLoop() != 0;
}

bool GuiMessageBoxPresenter::showWarningNotice (const juce::String& message, NoticeGone whenGone)
{
    auto* window = MessageBoxWindows::createMessageBox (Icon::warning, Buttons::ok, message).release();

    // Its one button, Return and Escape give 1; a box the framework ends because it no longer shows gives 0.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([whenGone] (int result)
    {
        if (whenGone != nullptr)
            whenGone (result != 0);
    }), true);

    if (window->isShowing())
        return true;

    // A box that is not on the screen must not hold the input of the windows that are.
    window->exitModalState (0);
    // whenGone is still called, with false, when the framework finishes the modal state from the
    // message loop.
    return false;
}

int GuiMessageBoxPresenter::showYesNoCancelBox (const juce::String& message)
{
    return MessageBoxWindows::createYesNoCancelBox (message)->runModalLoop();
}

bool GuiMessageBoxPresenter::showTextInputBox (const juce::String& title, const juce::String& message,
                                               juce::String& text, bool isPassword)
{
    auto window = MessageBoxWindows::createTextInputBox (title, message, text, isPassword);

    if (window->runModalLoop() == 0)
        return false;

    // Reached only after Ok: a cancelled box leaves the caller's string untouched.
    text = window->getTextEditorContents (MessageBoxWindows::userInputName);
    return true;
}

juce::File GuiMessageBoxPresenter::chooseFile (FileMode mode, const juce::String& title,
                                               const juce::File& folder, const juce::String& pattern)
{
    juce::FileChooser chooser (title, folder, pattern);

    const bool chosen = mode == FileMode::save      ? chooser.browseForFileToSave (true)
                      : mode == FileMode::directory ? chooser.browseForDirectory()
                                                    : chooser.browseForFileToOpen();
    // An empty File tells the caller that the chooser was cancelled.
    return chosen ? chooser.getResult() : juce::File();
}
