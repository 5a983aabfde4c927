#pragma once

#include <juce_core/juce_core.h>

/**
    How code below the GUI asks the user something: a modal box with an icon,
    a message and one or two buttons. The box itself belongs to the GUI
    libraries above the foundation; the application shell registers its
    presenter once at start-up, and everything else goes through the free
    functions below.

    The GUI form takes the title from the icon (question: "Please Select",
    warning: "Warning Detected!") and the button texts from the button set
    ("Ok", "Ok" and "Cancel", "Yes" and "No"), all from the interface text
    table in the current language. The message is passed in as it is shown:
    callers look it up in the message table first.

    Message thread only: a box blocks the caller until it is answered. With no
    presenter registered nothing is shown, the message is logged at XlogError
    and the answer is false, as if the second button had been chosen.
*/
class XMessageBoxPresenter
{
public:
    enum class Icon
    {
        information,
        question,
        warning
    };

    enum class Buttons
    {
        ok,
        okCancel,
        yesNo
    };

    virtual ~XMessageBoxPresenter() = default;

    /** Shows the box and returns true when the first button (Ok or Yes) was
        chosen; false for the second button or when the box was closed. */
    virtual bool showMessageBox (Icon icon, Buttons buttons, const juce::String& message) = 0;

    /** Makes the presenter the one every box goes to (null: none) and returns
        the one registered before. The presenter must outlive its use. */
    static XMessageBoxPresenter* setInstance (XMessageBoxPresenter* presenter) noexcept;

    /** The registered presenter, or null. */
    static XMessageBoxPresenter* getInstance() noexcept;
};

/** A question with "Yes" and "No" under the title "Please Select"; true for "Yes". */
bool XshowOkCancelQuestionBox (const juce::String& message);

/** A warning with "Ok" and "Cancel" under the title "Warning Detected!"; true for "Ok". */
bool XshowOkCancelWarningBox (const juce::String& message);
