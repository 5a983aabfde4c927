#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What a dialog's content answers when its window is closed by the close
    button, or by Escape where Escape closes it, instead of by the content
    itself; the content may store what its own Cancel stores first. Content
    without it answers 0 then. The dialog base implements it.
*/
class DialogDismissResult
{
public:
    virtual ~DialogDismissResult() = default;

    virtual int getDismissResult() = 0;
};

/**
    Shows content in a new modal dialog window centred on the screen and
    returns at once. Content larger than the screen is made smaller, so that
    the window fits it (DialogWindowFitting). The window never owns the content: the caller keeps it
    alive while the window can show it (dialogs are long-lived singletons).
    The window deletes itself when it is dismissed; the content survives.

    The content ends the dialog by ending its window's modal state with a
    result. When resultId is 1 or more, that result reaches every
    XModalDialogResultListener with resultId; with 0 or less nobody hears of it.

    Message thread only.
*/
void XlaunchAsyncModalDialog (juce::Component* content, const juce::String& title,
                              bool resizable, bool escapeCloses, int resultId);

/**
    Takes content out of the dialog window that shows it, if any, and
    deletes that window without a result reaching anybody: for content about
    to be deleted while still on screen. Message thread only.
*/
void XcloseDialogWindowWithoutResult (juce::Component& content);
