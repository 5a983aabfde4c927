/*
 * Passes requests for boxes and file choosers on to one registered presenter, kept as a single
 * process-wide pointer. The free functions look the presenter up anew on each call, and without
 * one they log the text as an error and return the answer that changes nothing. Choosing a file to
 * save does more: it completes the name with the pattern's extension and may ask its own question
 * before going back to the chooser.
 */
#include "foundation/XMessageBoxPresenter.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"

#include <atomic>

namespace
{
    // Not owned: the pointer is only swapped and read here, never deleted. The atomic covers the
    // pointer, not the lifetime of the object behind it.
    std::atomic<XMessageBoxPresenter*> registered { nullptr };

    /** The registered presenter; logs what could not be shown when there is none. */
    XMessageBoxPresenter* presenterFor (const char* origin, const juce::String& message)
    {
        if (auto* presenter = XMessageBoxPresenter::getInstance())
            return presenter;

        // Logged at XlogError, so a ScopedErrorCount alive on this thread counts the box that was
        // not shown, even when the log filter drops the line.
        XUtility::XlogMessageString (XUtility::XlogError,
                                     juce::String (origin) + ": No message box presenter, not shown: " + message);
        return nullptr;
    }

    bool showThroughPresenter (const char* origin, XMessageBoxPresenter::Icon icon,
                               XMessageBoxPresenter::Buttons buttons, const juce::String& message)
    {
        if (auto* presenter = presenterFor (origin, message))
            return presenter->showMessageBox (icon, buttons, message);

        // The same value as the second button, so a caller's question counts as declined.
        return false;
    }

    juce::File chooseThroughPresenter (const char* origin, XMessageBoxPresenter::FileMode mode, const juce::String& title,
                                       const juce::File& folder, const juce::String& pattern)
    {
        // A chooser has no message, so its title is what the log shows when there is no presenter.
        if (auto* presenter = presenterFor (origin, title))
            return presenter->chooseFile (mode, title, folder, pattern);

        return {};
    }

    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;

    namespace MessageRows
    {
        constexpr int replaceQuestion = 199;
        constexpr int filesExist = 208;
    }

    /** Whether the user lets an existing file that the chooser never showed be replaced. */
    bool mayReplace (const juce::File& file)
    {
        // The question is put together from one message row, the full path in quotes and a second
        // row.
        const auto& texts = XTextLookup::XgetInstance();
        return XshowQuestionYesNoBox (texts.XgetMessageText (MessageRows::filesExist) + "\"" + file.getFullPathName()
                                      + "\"" + texts.XgetMessageText (MessageRows::replaceQuestion));
    }
}

juce::String extensionOfPattern (const juce::String& pattern)
{
    const auto first = pattern.upToFirstOccurrenceOf (";", false, false).trim();

    // The length test refuses a bare "*.", and the character test refuses wildcards and a second
    // dot, so "*.*" and "*.tar.gz" both give an empty result. For "*.wav;*.aif" only "*.wav" is
    // looked at, giving ".wav".
    if (! first.startsWith ("*.") || first.length() < 3 || first.substring (2).containsAnyOf ("*?."))
        return {};

    return first.substring (1);
}

juce::File withExtensionOfPattern (const juce::File& file, const juce::String& pattern)
{
    const auto extension = extensionOfPattern (pattern);

    // Any extension counts, not just the pattern's: with "*.pjxml", "song" becomes "song.pjxml"
    // but "song.v2" stays as it is.
    if (extension.isEmpty() || file.getFileExtension().isNotEmpty())
        return file;

    return juce::File (file.getFullPathName() + extension);
}

XMessageBoxPresenter* XMessageBoxPresenter::setInstance (XMessageBoxPresenter* presenter) noexcept
{
    // The swap is one atomic step, and the caller can register the returned presenter again later.
    return registered.exchange (presenter);
}

XMessageBoxPresenter* XMessageBoxPresenter::getInstance() noexcept
{
    return registered.load();
}

bool XMessageBoxPresenter::showWarningNotice (const juce::String& message, NoticeGone whenGone)
{
    showMessageBox (Icon::warning, Buttons::ok, message);

    // This runs before the function returns, so whatever the callback uses must be ready before
    // the notice is requested. An empty callback is skipped because calling an empty std::function
    // throws.
    if (whenGone != nullptr)
        whenGone (true);

    return true;
}

void XshowInformationBox (const juce::String& message)
{
    showThroughPresenter ("XshowInformationBox", Icon::information, Buttons::ok, message);
}

bool XshowWarningOkCancelBox (const juce::String& message)
{
    return showThroughPresenter ("XshowWarningOkCancelBox", Icon::warning, Buttons::okCancel, message);
}

void showWarningBox (const juce::String& message)
{
    showThroughPresenter ("showWarningBox", Icon::warning, Buttons::ok, message);
}

bool showWarningNotice (const juce::String& message, XMessageBoxPresenter::NoticeGone whenGone)
{
    // Without a presenter whenGone is never called, so a caller must go by the false result and
    // not wait for the callback.
    if (auto* presenter = presenterFor ("showWarningNotice", message))
        return presenter->showWarningNotice (message, std::move (whenGone));

    return false;
}

bool XshowQuestionYesNoBox (const juce::String& message)
{
    return showThroughPresenter ("XshowQuestionYesNoBox", Icon::question, Buttons::yesNo, message);
}

bool XshowQuestionOkCancelBox (const juce::String& message)
{
    return showThroughPresenter ("XshowQuestionOkCancelBox", Icon::question, Buttons::okCancel, message);
}

// The answer is not a yes/no value: noAnswer is 2, so a plain truth test would take "No" for
// agreement.
int XshowQuestionYesNoCancelBox (const juce::String& message)
{
    // Cancel, not the second button: "No" often means "go on without saving".
    if (auto* presenter = presenterFor ("XshowQuestionYesNoCancelBox", message))
        return presenter->showYesNoCancelBox (message);

    return XMessageBoxPresenter::cancelAnswer;
}

bool XshowTextInputBox (const juce::String& title, const juce::String& message, juce::String& text, bool isPassword)
{
    // Only the presenter writes to text; without one it keeps the caller's value.
    if (auto* presenter = presenterFor ("XshowTextInputBox", message))
        return presenter->showTextInputBox (title, message, text, isPassword);

    return false;
}

// Shows "Yes" and "No" despite its name, the same box as XshowQuestionYesNoBox; only the origin in
// the log differs.
bool XshowOkCancelQuestionBox (const juce::String& message)
{
    return showThroughPresenter ("XshowOkCancelQuestionBox", Icon::question, Buttons::yesNo, message);
}

bool XshowOkCancelWarningBox (const juce::String& message)
{
    return showThroughPresenter ("XshowOkCancelWarningBox", Icon::warning, Buttons::okCancel, message);
}

juce::File chooseFileToOpen (const juce::String& title, const juce::File& folder, const juce::String& pattern)
{
    return chooseThroughPresenter ("chooseFileToOpen", XMessageBoxPresenter::FileMode::open, title, folder, pattern);
}

juce::File chooseFileToSave (const juce::String& title, const juce::File& folder, const juce::String& pattern)
{
    // Repeats only after a "No" to the replace question. Without a presenter the chooser gives a
    // default File, which ends the loop on the first pass.
    for (;;)
    {
        const auto chosen = chooseThroughPresenter ("chooseFileToSave", XMessageBoxPresenter::FileMode::save,
                                                    title, folder, pattern);
        // Has to come before the extension is added, which would otherwise be appended to an empty
        // path.
        if (chosen == juce::File())
            return {};

        // The chooser asked about the name as typed; a file that only the added extension
        // reaches is asked about here, and No goes back to the chooser.
        const auto target = withExtensionOfPattern (chosen, pattern);

        // The order keeps the question rare: a name left unchanged was the chooser's to confirm,
        // and a target that does not exist replaces nothing. Typing "song" when "song.pjxml"
        // exists is the case that asks.
        if (target == chosen || ! target.existsAsFile() || mayReplace (target))
            return target;
    }
}

juce::File chooseDirectory (const juce::String& title, const juce::File& folder)
{
    return chooseThroughPresenter ("chooseDirectory", XMessageBoxPresenter::FileMode::directory, title, folder, {});
}
