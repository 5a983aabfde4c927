#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    How code below the GUI asks the user something: a modal box with an icon,
    a message and its buttons, a line of text to edit, or a file to open or
    save. The boxes themselves belong to the GUI libraries above the
    foundation; the application shell registers its presenter once at
    start-up, and everything else goes through the free functions below.

    The GUI form takes the title from the icon (information: "Application
    Information", question: "Please Select", warning: "Warning Detected!") and
    the button texts from the button set ("Ok", "Ok" and "Cancel", "Yes" and
    "No"), all from the interface text table in the current language. The
    message is passed in as it is shown: callers look it up in the message
    table first.

    Message thread only: every box but the information notice blocks the
    caller until it is answered. With no presenter registered nothing is shown,
    the message is logged at XlogError and the answer is the one that changes
    nothing: false (the second button), Cancel, the caller's text unchanged,
    no file.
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

    /** The answers of the Yes/No/Cancel question. */
    enum YesNoCancel
    {
        cancelAnswer = 0,
        yesAnswer = 1,
        noAnswer = 2
    };

    enum class FileMode
    {
        open,   // one existing file
        save,       // a new or existing file; choosing an existing one asks before overwriting
        directory   // an existing folder; the pattern is not used
    };

    virtual ~XMessageBoxPresenter() = default;

    /** Shows the box and returns true when the first button (Ok or Yes) was
        chosen; false for the second button or when the box was closed. An
        information box with only "Ok" is a notice: it returns true at once
        and stays on screen until the user dismisses it. */
    virtual bool showMessageBox (Icon icon, Buttons buttons, const juce::String& message) = 0;

    /** A question with "Yes", "No" and "Cancel": yesAnswer, noAnswer, or
        cancelAnswer for Cancel and Escape. */
    virtual int showYesNoCancelBox (const juce::String& message) = 0;

    /** Called once a warning notice has gone: true when the user dismissed
        it with its button (or Return or Escape), false when it went without
        that (closed by the window system or taken off the screen). */
    using NoticeGone = std::function<void (bool dismissedByUser)>;

    /** A warning with "Ok" alone that does not block the caller: it stays on
        screen until the user dismisses it, and whenGone runs then (message
        thread). True when the box is on the screen now; false when it could
        not be shown (a box that was made is taken away, and whenGone may
        still be called, with false). This base shows the blocking box and
        calls whenGone on its answer before it returns. */
    virtual bool showWarningNotice (const juce::String& message, NoticeGone whenGone);

    /** One line of text to edit, with "Ok" and "Cancel". On Ok, text becomes
        the edited text and the answer is true; otherwise text is left as it
        was. A password box shows bullets instead of the characters. */
    virtual bool showTextInputBox (const juce::String& title, const juce::String& message,
                                   juce::String& text, bool isPassword) = 0;

    /** Asks for a file (or, in directory mode, a folder), starting in folder and listing the files that match
        pattern ("*.pjxml"); returns it, or a default File when nothing was chosen. */
    virtual juce::File chooseFile (FileMode mode, const juce::String& title,
                                   const juce::File& folder, const juce::String& pattern) = 0;

    /** Makes the presenter the one every box goes to (null: none) and returns
        the one registered before. The presenter must outlive its use. */
    static XMessageBoxPresenter* setInstance (XMessageBoxPresenter* presenter) noexcept;

    /** The registered presenter, or null. */
    static XMessageBoxPresenter* getInstance() noexcept;
};

//==============================================================================
/** A notice under "Application Information" with "Ok"; returns before the user dismisses it. */
void XshowInformationBox (const juce::String& message);

/** A warning with "Ok" and "Cancel" under "Warning Detected!"; true for "Ok". */
bool XshowWarningOkCancelBox (const juce::String& message);

/** A warning with "Ok" alone under "Warning Detected!", for a refusal that
    leaves the user nothing to choose; returns once it is dismissed. */
void showWarningBox (const juce::String& message);

/** The warning notice of XMessageBoxPresenter::showWarningNotice; without a
    presenter it is logged, not shown, and false. */
bool showWarningNotice (const juce::String& message, XMessageBoxPresenter::NoticeGone whenGone);

/** A question with "Yes" and "No" under "Please Select"; true for "Yes". */
bool XshowQuestionYesNoBox (const juce::String& message);

/** A question with "Ok" and "Cancel" under "Please Select"; true for "Ok". */
bool XshowQuestionOkCancelBox (const juce::String& message);

/** A question with "Yes", "No" and "Cancel" under "Please Select": 1 for
    "Yes", 2 for "No", 0 for "Cancel" or Escape. */
int XshowQuestionYesNoCancelBox (const juce::String& message);

/** One line of text to edit under the given title; true, with text replaced
    by the edit, on "Ok"; false, with text untouched, otherwise. */
bool XshowTextInputBox (const juce::String& title, const juce::String& message,
                        juce::String& text, bool isPassword);

/** A question with "Yes" and "No" under the title "Please Select"; true for "Yes". */
bool XshowOkCancelQuestionBox (const juce::String& message);

/** A warning with "Ok" and "Cancel" under the title "Warning Detected!"; true for "Ok". */
bool XshowOkCancelWarningBox (const juce::String& message);

/** An existing file chosen by the user, or a default File when none was. */
juce::File chooseFileToOpen (const juce::String& title, const juce::File& folder, const juce::String& pattern);

/** A file to write chosen by the user (an existing one only after the user
    agreed to overwrite it), or a default File when none was. A name chosen
    without an extension gets the pattern's (see withExtensionOfPattern), as
    the platform's own chooser gives it; when that reaches an existing file,
    the user is asked whether to replace it, and No offers the chooser again. */
juce::File chooseFileToSave (const juce::String& title, const juce::File& folder, const juce::String& pattern);

/** The extension a file pattern names, with its dot: ".pjxml" for "*.pjxml"
    (the first of several separated by ';'); empty for "*", "*.*" and any
    pattern that names no single extension. */
juce::String extensionOfPattern (const juce::String& pattern);

/** The file with the pattern's extension added when its name has none;
    otherwise the file as it is. */
juce::File withExtensionOfPattern (const juce::File& file, const juce::String& pattern);

/** An existing folder chosen by the user, or a default File when none was. */
juce::File chooseDirectory (const juce::String& title, const juce::File& folder);
